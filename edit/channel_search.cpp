/*
 * Finds which channel, bank and program hold at a tick by replaying a track's events from its
 * start, with ClassifyChannelEvent as the step that folds one event into a running state. One
 * search follows a single track, another follows one channel through every track. Program changes
 * can also be gathered once into a list, which ProgramChannelAt then searches for many ticks. The
 * replays stop at the first event past the tick, so they rely on events in tick order.
 */
#include "channel_search.h"

#include "document.h"
#include "engine_copies.h"
#include "midi_message.h"

#include <algorithm>

namespace {

bool IsProgramChange(const MidiEvent& event) {
    return IsChannelStatus(event.status) && StatusKind(event.status) == kProgramChangeStatus;
}

// The state of a whole track is asked for at every update of the buttons and every note played
// on the keyboard column: it is kept for the events it was read from, which the track's change
// number names (no other track of the process, in any song, has the same).
struct WholeTrackState {
    // Matches no track: FindTrackChannelState returns on MIDI_FAILURE before it compares, so the
    // first request always reads the events.
    uint64_t changeId = MIDI_FAILURE;
    TrackChannelState state;
};
WholeTrackState g_wholeTrack;

// Until a program change is met, the channel is that of the latest event, or -1 if that event has
// none; afterwards only program changes set it. A note on channel 2, a program change on 5 and a
// note on 7 give 5.
TrackChannelState ReadTrackChannelState(uint16_t track, int64_t tick) {
    TrackChannelState result;
    const EventCopy copy(g_document.song, track);
    // Tick -1 reads as the largest unsigned tick: every event counts.
    const uint64_t limit = static_cast<uint64_t>(tick);
    bool programSeen = false;
    for (uint32_t i = 0; i < copy.count && copy.events[i].tick <= limit; ++i) {
        const MidiEvent& event = copy.events[i];
        TrackChannelState step = result;
        // ClassifyChannelEvent leaves the channel alone for an event without one, so the earlier
        // channel is cleared first.
        step.channel = -1;
        ClassifyChannelEvent(event, step);
        result.bankMsb = step.bankMsb, result.bankLsb = step.bankLsb, result.program = step.program;
        const bool programChange = IsProgramChange(event);
        if (programChange) programSeen = true;
        if (programChange || !programSeen) result.channel = step.channel;
    }
    return result;
}

}  // namespace

// Writes only what the event tells and keeps the rest, so a caller can pass the same state from
// event to event.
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
    if (tick >= 0) return ReadTrackChannelState(track, tick);
    const uint64_t changeId = MidiTrackGet(g_document.song, track, MIDI_TRACK_CHANGE_ID);
    if (changeId == MIDI_FAILURE) return TrackChannelState{};
    if (changeId != g_wholeTrack.changeId) g_wholeTrack = WholeTrackState{changeId, ReadTrackChannelState(track, tick)};
    return g_wholeTrack.state;
}

// A negative tick finds nothing here, whereas FindTrackChannelState takes it as the whole track.
int LastChannelUpTo(uint16_t track, int64_t tick) {
    if (tick < 0) return -1;
    const EventCopy copy(g_document.song, track);
    int channel = -1;
    for (uint32_t i = 0; i < copy.count && copy.events[i].tick <= static_cast<uint64_t>(tick); ++i)
        if (IsChannelStatus(copy.events[i].status)) channel = StatusChannel(copy.events[i].status);
    return channel;
}

// Tracks are replayed one after another, not merged by time: a match at tick 0 of track 2 replaces
// one at tick 960 of track 1. Any control change on the channel is enough for true, and `program`
// then keeps its default if no program change was met.
bool FindChannelProgram(int channel, int64_t tick, TrackChannelState* found) {
    *found = TrackChannelState{};
    MidiSong* song = g_document.song;
    TrackChannelState running;
    bool any = false;
    const uint64_t limit = static_cast<uint64_t>(tick);  // -1 reads as every tick
    for (uint32_t track = 0; song && track < MidiGet(song, MIDI_SONG_TRACK_COUNT); ++track) {
        const EventCopy copy(song, track);
        for (uint32_t i = 0; i < copy.count && copy.events[i].tick <= limit; ++i) {
            const MidiEvent& event = copy.events[i];
            const uint8_t kind = StatusKind(event.status);
            if (!IsChannelStatus(event.status) || (kind != kControlChangeStatus && kind != kProgramChangeStatus))
                continue;
            ClassifyChannelEvent(event, running);
            if (running.channel != channel) continue;
            // `running` also takes in other channels' events, so its program is copied only when
            // this channel's own program change has just set it.
            if (kind == kProgramChangeStatus) found->program = running.program;
            found->channel = channel;
            found->bankMsb = running.bankMsb;
            found->bankLsb = running.bankLsb;
            any = true;
        }
    }
    return any;
}

ProgramChanges ProgramChangesIn(const MidiEvent* events, uint32_t count) {
    ProgramChanges programs;
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsProgramChange(events[i])) continue;
        programs.ticks.push_back(events[i].tick);
        programs.channels.push_back(StatusChannel(events[i].status));
    }
    return programs;
}

ProgramChanges FindProgramChanges(uint16_t track) {
    MidiSong* song = g_document.song;
    ProgramChanges programs;
    const uint32_t count = TrackEventCount(song, track);
    // Without this return, count - 1 would wrap around to the largest index.
    if (count == 0) return programs;
    const FilterCopy found(song, track, 0, count - 1, MIDI_UNIT_INDEX, MIDI_FLAG_PROGRAM_CHANGE);
    for (uint32_t p = 0; p < found.count; ++p) {
        const uint32_t index = static_cast<uint32_t>(found.records[p].first);
        programs.ticks.push_back(static_cast<uint32_t>(MidiEventGet(song, track, index, MIDI_EVENT_TICK)));
        programs.channels.push_back(StatusChannel(static_cast<uint8_t>(MidiEventGet(song, track, index, MIDI_EVENT_STATUS))));
    }
    return programs;
}

// Takes the last change at or before `tick`, and -1 before the first. With ticks 0, 480, 480 on
// channels 0, 3, 4, tick 479 gives 0 and tick 480 gives 4.
int ProgramChannelAt(const ProgramChanges& programs, uint32_t tick) {
    const auto after = std::upper_bound(programs.ticks.begin(), programs.ticks.end(), tick);
    return after == programs.ticks.begin() ? -1 : programs.channels[static_cast<size_t>(after - programs.ticks.begin() - 1)];
}

// Testing for a channel status is left to the caller. False means the event was on that channel
// already and is unchanged.
bool SetEventChannel(MidiEvent& event, int channel) {
    const uint8_t status = ChannelStatus(StatusKind(event.status), channel);
    if (status == event.status) return false;
    event.status = status;
    return true;
}
