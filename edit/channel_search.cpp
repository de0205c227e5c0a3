#include "channel_search.h"

#include "document.h"
#include "midi_message.h"

void ClassifyChannelEvent(const MidiEvent& event, TrackChannelState& state) {
    if (!IsChannelStatus(event.status)) return;
    state.channel = StatusChannel(event.status);
    const uint8_t* bytes = event.data.bytes;
    if (StatusKind(event.status) == kControlChangeStatus) {
        if (bytes[0] == kBankSelectMsbController) state.bankMsb = bytes[1];
        if (bytes[0] == kBankSelectLsbController) state.bankLsb = bytes[1];
    } else if (StatusKind(event.status) == kProgramChangeStatus) {
        state.program = bytes[0];
    }
}

TrackChannelState FindTrackChannelState(uint16_t track, int64_t tick) {
    TrackChannelState result;
    MidiSong* song = g_document.song;
    const uint64_t count = song ? MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT) : 0;
    if (count == 0 || count == MIDI_FAILURE) return result;
    MidiEvent* events = nullptr;
    const uint32_t n = MidiGetTrackEvents(song, track, 0, count - 1, MIDI_UNIT_INDEX, &events);
    // Tick -1 reads as the largest unsigned tick: every event counts.
    const uint64_t limit = static_cast<uint64_t>(tick);
    bool programSeen = false;
    for (uint32_t i = 0; i < n && events[i].tick <= limit; ++i) {
        TrackChannelState step = result;
        step.channel = -1;
        ClassifyChannelEvent(events[i], step);
        result.bankMsb = step.bankMsb, result.bankLsb = step.bankLsb, result.program = step.program;
        const bool programChange = IsChannelStatus(events[i].status) && StatusKind(events[i].status) == kProgramChangeStatus;
        if (programChange) programSeen = true;
        if (programChange || !programSeen) result.channel = step.channel;
    }
    if (n) MidiCleanEvents(n, events);
    return result;
}

int LastChannelUpTo(uint16_t track, int64_t tick) {
    MidiSong* song = g_document.song;
    const uint64_t count = song ? MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT) : 0;
    if (count == 0 || count == MIDI_FAILURE || tick < 0) return -1;
    MidiEvent* events = nullptr;
    const uint32_t n = MidiGetTrackEvents(song, track, 0, count - 1, MIDI_UNIT_INDEX, &events);
    int channel = -1;
    for (uint32_t i = 0; i < n && events[i].tick <= static_cast<uint64_t>(tick); ++i)
        if (IsChannelStatus(events[i].status)) channel = StatusChannel(events[i].status);
    if (n) MidiCleanEvents(n, events);
    return channel;
}

bool FindChannelProgram(int channel, int64_t tick, TrackChannelState* found) {
    *found = TrackChannelState{};
    MidiSong* song = g_document.song;
    TrackChannelState running;
    bool any = false;
    const uint64_t limit = static_cast<uint64_t>(tick);  // -1 reads as every tick
    for (uint32_t track = 0; song && track < MidiGet(song, MIDI_SONG_TRACK_COUNT); ++track) {
        const uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
        if (count == 0 || count == MIDI_FAILURE) continue;
        MidiEvent* events = nullptr;
        const uint32_t n = MidiGetTrackEvents(song, track, 0, count - 1, MIDI_UNIT_INDEX, &events);
        for (uint32_t i = 0; i < n && events[i].tick <= limit; ++i) {
            const uint8_t kind = StatusKind(events[i].status);
            if (!IsChannelStatus(events[i].status) || (kind != kControlChangeStatus && kind != kProgramChangeStatus))
                continue;
            ClassifyChannelEvent(events[i], running);
            if (running.channel != channel) continue;
            if (kind == kProgramChangeStatus) found->program = running.program;
            found->channel = channel;
            found->bankMsb = running.bankMsb;
            found->bankLsb = running.bankLsb;
            any = true;
        }
        if (n) MidiCleanEvents(n, events);
    }
    return any;
}
