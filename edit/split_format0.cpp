#include "split_format0.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"

#include <vector>

namespace {

constexpr int kNoChannel = -1;

// The channel of a channel message, kNoChannel for meta and system events.
int ChannelOf(const MidiEvent& event) {
    return IsChannelStatus(event.status) ? StatusChannel(event.status) : kNoChannel;
}

}  // namespace

void SplitFormat0() {
    const EventCopy copy(g_document.song, 0);
    // A track that could not be copied stays as it is rather than being lost.
    if (copy.count == 0) return;
    // Every track made of the one keeps its mute and solo.
    const uint64_t muted = MidiTrackGet(g_document.song, 0, MIDI_TRACK_MUTED);
    const uint64_t soloed = MidiTrackGet(g_document.song, 0, MIDI_TRACK_SOLOED);
    BeginEdit();
    EditRemoveTrack(0);

    uint32_t nextTrack = 0;
    for (int channel = kNoChannel; channel < kMidiChannels; ++channel) {
        std::vector<MidiEvent> collected;
        for (uint32_t i = 0; i < copy.count; ++i)
            if (ChannelOf(copy.events[i]) == channel) collected.push_back(copy.events[i]);
        if (collected.empty()) continue;
        EditInsertTrack(nextTrack);
        EditInsertEvents(nextTrack, static_cast<uint32_t>(collected.size()), collected.data());
        MidiTrackSet(g_document.song, nextTrack, MIDI_TRACK_MUTED, muted == 1 ? 1 : 0);
        MidiTrackSet(g_document.song, nextTrack, MIDI_TRACK_SOLOED, soloed == 1 ? 1 : 0);
        ++nextTrack;
    }
    EndEdit();
}
