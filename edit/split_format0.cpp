#include "split_format0.h"

#include "document.h"
#include "edit_bracket.h"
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
    MidiSong* song = g_document.song;
    uint64_t total = MidiTrackGet(song, 0, MIDI_TRACK_EVENT_COUNT);
    MidiEvent* events = nullptr;
    uint32_t count = 0;
    if (total != MIDI_FAILURE && total > 0)
        count = MidiGetTrackEvents(song, 0, 0, total - 1, MIDI_UNIT_INDEX, &events);
    // A track that could not be copied stays as it is rather than being lost.
    if (count == 0) return;
    BeginEdit();
    EditRemoveTrack(0);

    uint32_t nextTrack = 0;
    for (int channel = kNoChannel; channel < kMidiChannels; ++channel) {
        std::vector<MidiEvent> collected;
        for (uint32_t i = 0; i < count; ++i)
            if (ChannelOf(events[i]) == channel) collected.push_back(events[i]);
        if (collected.empty()) continue;
        EditInsertTrack(nextTrack);
        EditInsertEvents(nextTrack, static_cast<uint32_t>(collected.size()), collected.data());
        ++nextTrack;
    }
    EndEdit();
    MidiCleanEvents(count, events);
}
