#include "split_format0.h"

#include "editor_state.h"

#include <vector>

namespace {

constexpr int kChannelCount = 16;
constexpr int kNoChannel = -1;

// The channel of a channel message, kNoChannel for meta and system events.
int ChannelOf(const MidiEvent& event) {
    if (event.status < 0x80 || event.status >= 0xF0) return kNoChannel;
    return event.status & 0x0F;
}

}  // namespace

void SplitFormat0() {
    MidiSong* song = g_editor.song;
    uint64_t total = MidiTrackGet(song, 0, MIDI_TRACK_EVENT_COUNT);
    MidiEvent* events = nullptr;
    uint32_t count = 0;
    if (total != MIDI_FAILURE && total > 0)
        count = MidiGetTrackEvents(song, 0, 0, total - 1, MIDI_UNIT_INDEX, &events);
    MidiRemoveTrack(song, 0);

    uint32_t nextTrack = 0;
    for (int channel = kNoChannel; channel < kChannelCount; ++channel) {
        std::vector<MidiEvent> collected;
        for (uint32_t i = 0; i < count; ++i)
            if (ChannelOf(events[i]) == channel) collected.push_back(events[i]);
        if (collected.empty()) continue;
        MidiInsertTrack(song, nextTrack);
        MidiInsertTrackEvents(song, nextTrack, static_cast<uint32_t>(collected.size()), collected.data());
        ++nextTrack;
    }
    if (count) MidiCleanEvents(count, events);
    g_editor.saved = false;
}
