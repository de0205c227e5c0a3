#include "lane_values.h"

#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"

#include <algorithm>
#include <vector>

namespace {

bool OnLane(const MidiEvent& event, ControllerLane lane) {
    if (!IsChannelStatus(event.status)) return false;
    const uint8_t kind = StatusKind(event.status);
    if (lane == kLanePitchBend) return kind == kPitchBendStatus;
    return lane >= 0 && kind == kControlChangeStatus && event.data.bytes[0] == lane;
}

}  // namespace

void SetLaneValue(uint16_t track, ControllerLane lane, int64_t tick, int value) {
    MidiSong* song = g_document.song;
    if (value < 0 || value > 127 || tick < 0 || tick > UINT32_MAX) return;
    if (MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT) == MIDI_FAILURE) return;
    EventCopy copy(song, track);
    bool changed = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        MidiEvent& event = copy.events[i];
        if (event.tick != tick) continue;
        if (lane == kLaneVelocity) {
            // A note-on of velocity 0 ends a note; it keeps doing so.
            if (IsChannelStatus(event.status) && StatusKind(event.status) == kNoteOnStatus && value > 0 &&
                event.data.bytes[1] != 0) {
                event.data.bytes[1] = static_cast<uint8_t>(value);
                changed = true;
            }
        } else if (OnLane(event, lane)) {
            if (lane == kLanePitchBend) event.data.bytes[0] = 0;
            event.data.bytes[1] = static_cast<uint8_t>(value);
            changed = true;
        }
    }
    BeginEdit();
    if (changed) {
        EditReplaceEvents(track, copy.count, copy.events);
    } else if (lane != kLaneVelocity) {
        // The channel the track plays on there: that of its last channel message up to the
        // tick, else of its program changes, else 0.
        int channel = LastChannelUpTo(track, tick);
        if (channel < 0) channel = std::max(FindTrackChannelState(track, -1).channel, 0);
        MidiEvent added{};
        added.tick = static_cast<uint32_t>(tick);
        added.length = 2;
        added.status = static_cast<uint8_t>((lane == kLanePitchBend ? kPitchBendStatus : kControlChangeStatus) | channel);
        added.data.bytes[0] = static_cast<uint8_t>(lane == kLanePitchBend ? 0 : lane);
        added.data.bytes[1] = static_cast<uint8_t>(value);
        EditInsertEvents(track, 1, &added);
    }
    EndEdit();
}

void EraseLaneEvents(uint16_t track, ControllerLane lane, int64_t tick) {
    if (lane == kLaneVelocity || tick < 0 || tick > UINT32_MAX || TrackEventCount(g_document.song, track) == 0) return;
    const EventCopy copy(g_document.song, track);
    BeginEdit();
    // From the last, so that the indices of those still to go stay put.
    for (uint32_t i = copy.count; i-- > 0;)
        if (copy.events[i].tick == tick && OnLane(copy.events[i], lane)) EditRemoveEvents(track, i, i, MIDI_UNIT_INDEX);
    EndEdit();
}
