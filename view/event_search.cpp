/*
 * Works out the channel, bank and program a track uses by replaying its events from the start.
 * ClassifyChannelEvent folds one event into a running state, and FindTrackChannelState feeds it
 * the track's events up to a tick. The note preview takes its channel and sound from the result.
 */
#include "view.h"

namespace {

constexpr uint8_t kFirstChannelStatus = 0x80, kLastChannelStatus = 0xEF;
constexpr uint8_t kControlChange = 0xB0, kProgramChange = 0xC0;
constexpr uint8_t kBankSelectMsb = 0, kBankSelectLsb = 32;

uint8_t StatusKind(uint8_t status) { return status & 0xF0; }

}  // namespace

// Fields the event does not touch keep their values: status 0xB2 with bytes 0 and 5 sets channel 2
// and bankMsb 5, and leaves the program alone.
void ClassifyChannelEvent(const MidiEvent& event, TrackChannelState& state) {
    if (event.status < kFirstChannelStatus || event.status > kLastChannelStatus) return;
    state.channel = event.status & 0x0F;
    const uint8_t* bytes = event.data.bytes;
    if (StatusKind(event.status) == kControlChange) {
        if (bytes[0] == kBankSelectMsb) state.bankMsb = bytes[1];
        if (bytes[0] == kBankSelectLsb) state.bankLsb = bytes[1];
    } else if (StatusKind(event.status) == kProgramChange) {
        state.program = bytes[0];
    }
}

TrackChannelState FindTrackChannelState(uint16_t track, int64_t tick) {
    TrackChannelState result;
    MidiSong* song = g_editor.song;
    const uint64_t count = song ? MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT) : 0;
    // An empty track must stop here, as count - 1 below would wrap round to the largest unsigned
    // value.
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
        const bool programChange = events[i].status >= kFirstChannelStatus && events[i].status <= kLastChannelStatus &&
                                   StatusKind(events[i].status) == kProgramChange;
        if (programChange) programSeen = true;
        // After a program change on channel 3, notes on channel 5 leave the channel at 3; only
        // another program change moves it.
        if (programChange || !programSeen) result.channel = step.channel;
    }
    if (n) MidiCleanEvents(n, events);
    return result;
}
