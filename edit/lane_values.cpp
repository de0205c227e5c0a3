/*
 * Changes a track's velocities, pitch bends or controller changes by working on a copy of its
 * events and handing the result to the song between BeginEdit and EndEdit. Painting a tick
 * rewrites what it finds there or inserts one event. A drawn line enters through SetLaneLine,
 * which checks lane, ticks and track and then either rewrites velocities within the copy or
 * rebuilds the event list. Both ways take their values from ValueAlong, which spreads the line's
 * end values by LineShare. The line helpers open no edit themselves, so they must run inside
 * SetLaneLine's bracket.
 */
#include "lane_values.h"

#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "grid.h"
#include "meter_map.h"
#include "midi_message.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool OnLane(const MidiEvent& event, ControllerLane lane) {
    // Must come first: an event that is no channel message may hold a block pointer in its data
    // instead of data bytes.
    if (!IsChannelStatus(event.status)) return false;
    const uint8_t kind = StatusKind(event.status);
    if (lane == kLanePitchBend) return kind == kPitchBendStatus;
    // The test for lane >= 0 keeps kLaneVelocity (-2) from matching, so the velocity lane owns no
    // events here.
    return lane >= 0 && kind == kControlChangeStatus && event.data.bytes[0] == lane;
}

// The channel the track plays on at the tick: that of its last channel message up to the tick,
// else of its program changes, else 0.
int LaneChannel(uint16_t track, int64_t tick) {
    const int channel = LastChannelUpTo(track, tick);
    return channel >= 0 ? channel : std::max(FindTrackChannelState(track, -1).channel, 0);
}

// A pitch bend or controller change of the lane; `value` is the bend (0-16383) or 0-127.
MidiEvent LaneEvent(ControllerLane lane, int channel, int64_t tick, int value) {
    // The channel is or-ed into the status and the tick is narrowed to 32 bits, so callers must
    // pass a channel of 0-15 and a tick they have checked. A bend goes low seven bits first: 8192
    // becomes the bytes 0 and 64.
    MidiEvent event{};
    event.tick = static_cast<uint32_t>(tick);
    event.length = 2;
    const bool bend = lane == kLanePitchBend;
    event.status = static_cast<uint8_t>((bend ? kPitchBendStatus : kControlChangeStatus) | channel);
    event.data.bytes[0] = static_cast<uint8_t>(bend ? value & kDataByteMask : lane);
    event.data.bytes[1] = static_cast<uint8_t>(bend ? value >> 7 : value);
    return event;
}

constexpr int kMaxLaneValue = 127;
constexpr int kMiddleLaneValue = 64;
constexpr int kMiddleBend = 8192, kMaxBend = 16383;

// The line's value at the tick between `from` and `to`, the values at its ends, rounded and
// kept within low..high.
int ValueAlong(const LaneLine& line, int64_t tick, int from, int to, int low, int high) {
    // From 100 to 50 at a share of 0.5 this gives 75. The clamp also catches end values outside
    // the lane's range, which SetLaneLine does not check.
    const long value = std::lround(from + (to - from) * LineShare(line, tick));
    return static_cast<int>(std::clamp<long>(value, low, high));
}

bool SetLineVelocities(uint16_t track, const LaneLine& line) {
    // A line may be drawn from right to left. The sorted ends bound the span, while `line` itself
    // keeps its direction for the values.
    const int64_t first = std::min(line.fromTick, line.toTick), last = std::max(line.fromTick, line.toTick);
    NoteSpanCopy notes(g_document.song, track);
    // Asked without regard to the line's span, so a selected note outside it still keeps
    // unselected notes under the line from changing.
    const bool anyMarked = notes.AnySelected();
    bool changed = false;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        MidiEvent& on = notes.On(s);
        if ((anyMarked && !on.mark) || on.tick < first || on.tick > last) continue;
        // Velocity 0 would make the note-on a note-off.
        const int velocity = ValueAlong(line, on.tick, line.fromValue, line.toValue, 1, kMaxLaneValue);
        if (velocity == on.data.bytes[1]) continue;
        on.data.bytes[1] = static_cast<uint8_t>(velocity);
        changed = true;
    }
    // Velocities are changed in place, so the copy still holds the track's other events and can
    // replace them all at once.
    if (changed) EditReplaceEvents(track, notes.copy.count, notes.copy.events);
    return changed;
}

// The ticks a controller line writes at, in order: its two ends and the grid's lines between.
std::vector<int64_t> LinePoints(int64_t first, int64_t last, int grid) {
    // With a step of 24 ticks from a bar at 0, a line from 10 to 50 gives 10, 24, 48, 50. The
    // strict comparisons below keep an end that lies on a grid line from appearing twice, and a
    // line of one tick gives one point.
    std::vector<int64_t> points{first};
    if (GridValueOf(grid).noteValue == 0) {
        for (int64_t tick = first + 1; tick < last; ++tick) points.push_back(tick);
    } else {
        std::vector<int64_t> lines;
        GridLinesIn(CurrentMeterMap(), grid, first, last, &lines);
        for (int64_t tick : lines)
            if (first < tick && tick < last) points.push_back(tick);
    }
    if (last > first) points.push_back(last);
    return points;
}

bool SetLineEvents(uint16_t track, ControllerLane lane, const LaneLine& line, int grid) {
    const int64_t first = std::min(line.fromTick, line.toTick), last = std::max(line.fromTick, line.toTick);
    const bool bend = lane == kLanePitchBend;
    // The ends are converted before the values between are worked out, so a bend moves in 14-bit
    // steps rather than in the lane's 128.
    const int from = bend ? BendOfLaneValue(line.fromValue) : line.fromValue;
    const int to = bend ? BendOfLaneValue(line.toValue) : line.toValue;
    const int high = bend ? kMaxBend : kMaxLaneValue;
    const int channel = LaneChannel(track, first);
    const EventCopy copy(g_document.song, track);
    // The track's other events (their blocks stay the copy's), then the line's.
    std::vector<MidiEvent> events;
    events.reserve(copy.count);
    for (uint32_t i = 0; i < copy.count; ++i) {
        const MidiEvent& event = copy.events[i];
        if (!(event.tick >= first && event.tick <= last && OnLane(event, lane))) events.push_back(event);
    }
    // No value is -1, so the first point is written whatever the lane held before the line. A
    // level line therefore writes one event, at its start.
    int written = -1;
    for (int64_t tick : LinePoints(first, last, grid)) {
        const int value = ValueAlong(line, tick, from, to, 0, high);
        if (value == written) continue;
        events.push_back(LaneEvent(lane, channel, tick, value));
        written = value;
    }
    // The kept events still point to blocks owned by `copy`, which has to live until this call is
    // done.
    return EditReplaceEvents(track, static_cast<uint32_t>(events.size()), events.data());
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
            // Clearing the low byte gives an existing bend the value a newly added one would get:
            // 127 becomes 127 << 7 = 16256, while a drawn line reaches 16383.
            if (lane == kLanePitchBend) event.data.bytes[0] = 0;
            event.data.bytes[1] = static_cast<uint8_t>(value);
            changed = true;
        }
    }
    BeginEdit();
    // A matching event counts as changed even if it had this value already, and on whatever
    // channel, so no second event is added beside it.
    if (changed) {
        EditReplaceEvents(track, copy.count, copy.events);
    } else if (lane != kLaneVelocity) {
        // A click sets the bend's upper seven bits, as the lane shows a bend.
        const int laneValue = lane == kLanePitchBend ? value << 7 : value;
        const MidiEvent added = LaneEvent(lane, LaneChannel(track, tick), tick, laneValue);
        EditInsertEvents(track, 1, &added);
    }
    EndEdit();
}

// The copy serves to find the indices; the removals act on the song one by one, within one bracket
// so that they form one edit.
void EraseLaneEvents(uint16_t track, ControllerLane lane, int64_t tick) {
    if (lane == kLaneVelocity || tick < 0 || tick > UINT32_MAX || TrackEventCount(g_document.song, track) == 0) return;
    const EventCopy copy(g_document.song, track);
    BeginEdit();
    // From the last, so that the indices of those still to go stay put.
    for (uint32_t i = copy.count; i-- > 0;)
        if (copy.events[i].tick == tick && OnLane(copy.events[i], lane)) EditRemoveEvents(track, i, i, MIDI_UNIT_INDEX);
    EndEdit();
}

double LineShare(const LaneLine& line, int64_t tick) {
    // Avoids a division by zero; a line of one tick thus takes its toValue.
    if (line.toTick == line.fromTick) return 1;
    const double ticks = static_cast<double>(line.toTick - line.fromTick);
    // Both differences change sign for a line drawn leftwards, so the share still grows from
    // fromTick: from 100 to 0, tick 75 gives 0.25. Curved, that becomes 0.15625.
    const double share = std::clamp(static_cast<double>(tick - line.fromTick) / ticks, 0.0, 1.0);
    return line.curved ? share * share * (3 - 2 * share) : share;
}

int BendOfLaneValue(int value) {
    value = std::clamp(value, 0, kMaxLaneValue);
    // Two straight pieces, because 64 steps lie below the middle and 63 above. Each lower step is
    // 128; above, multiplying before dividing makes 65 give 8322 and 127 exactly 16383.
    if (value <= kMiddleLaneValue) return value * (kMiddleBend / kMiddleLaneValue);
    return kMiddleBend + (value - kMiddleLaneValue) * (kMaxBend - kMiddleBend) / (kMaxLaneValue - kMiddleLaneValue);
}

bool SetLaneLine(uint16_t track, ControllerLane lane, const LaneLine& line, int grid) {
    const int64_t first = std::min(line.fromTick, line.toTick), last = std::max(line.fromTick, line.toTick);
    const bool known = lane == kLaneVelocity || lane == kLanePitchBend || (lane >= 0 && lane <= kMaxLaneValue);
    // The tick limits protect the later narrowing to 32 bits. These checks come before BeginEdit,
    // so a refused call opens no edit.
    if (!known || first < 0 || last > UINT32_MAX) return false;
    if (MidiTrackGet(g_document.song, track, MIDI_TRACK_EVENT_COUNT) == MIDI_FAILURE) return false;
    BeginEdit();
    const bool changed = lane == kLaneVelocity ? SetLineVelocities(track, line) : SetLineEvents(track, lane, line, grid);
    EndEdit();
    return changed;
}
