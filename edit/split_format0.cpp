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
        ++nextTrack;
    }
    EndEdit();
}
