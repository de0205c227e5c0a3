/*
 * Builds chords from played keys and steps through the track, with all its state in g_stepInput.
 * StepKeyDown gathers keys in `held` and `chord`; StepKeyUp empties `held` and, at the last key,
 * inserts the chord and records its events in `steps`; StepBack pops that record and takes the
 * same events out again. Both of these look the track up by its id through FollowTrack before they
 * edit, because its position may have changed since the last key.
 */
#include "step_input.h"

#include "change_notice.h"
#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "track_identity.h"

#include <algorithm>

StepInputState g_stepInput;

namespace {

MidiEvent NoteEvent(int64_t tick, int channel, int key, int velocity) {
    MidiEvent event = {};
    // The cast relies on StepKeyUp, which has checked that the step's start plus its length fits
    // 32 bits.
    event.tick = static_cast<uint32_t>(tick);
    event.status = ChannelStatus(kNoteOnStatus, channel);
    event.length = 2;
    event.data.bytes[0] = static_cast<uint8_t>(key);
    event.data.bytes[1] = static_cast<uint8_t>(velocity);
    return event;
}

// Events are compared by content, not by index, since other edits may have shifted the indices
// since the step went in.
bool SameNote(const MidiEvent& event, const MidiEvent& wanted) {
    return event.tick == wanted.tick && event.status == wanted.status && event.data.bytes[0] == wanted.data.bytes[0] &&
           event.data.bytes[1] == wanted.data.bytes[1];
}

// The chord's notes, each a note-on and a note-on of velocity 0 at its end, on the channel the
// track plays at the tick.
std::vector<MidiEvent> ChordEvents(uint16_t track, int64_t tick, int64_t lengthTicks, const std::vector<StepNote>& notes) {
    const int channel = std::max(LastChannelUpTo(track, tick), 0);
    std::vector<MidiEvent> events;
    for (const StepNote& note : notes) {
        events.push_back(NoteEvent(tick, channel, note.key, note.velocity));
        events.push_back(NoteEvent(tick + lengthTicks, channel, note.key, 0));
    }
    return events;
}

// Takes the first event matching each of `added` out of the track.
bool RemoveAdded(uint16_t track, const std::vector<MidiEvent>& added) {
    EventCopy copy(g_document.song, track);
    // Each added event may claim one event of the track, so if an identical note stands at the
    // same tick, only one of the two is removed.
    std::vector<bool> taken(added.size(), false);
    std::vector<MidiEvent> kept;
    for (uint32_t i = 0; i < copy.count; ++i) {
        bool drop = false;
        for (size_t a = 0; a < added.size() && !drop; ++a) {
            if (!taken[a] && SameNote(copy.events[i], added[a])) taken[a] = drop = true;
        }
        if (!drop) kept.push_back(copy.events[i]);
    }
    // When nothing matches, because the notes were changed or deleted meanwhile, no edit is made.
    if (kept.size() == copy.count) return false;
    return EditReplaceEvents(track, static_cast<uint32_t>(kept.size()), kept.data());
}

void ShowPosition(int64_t tick) {
    BeginEdit();
    MidiSet(g_document.song, MIDI_SONG_POSITION_TICKS, static_cast<uint64_t>(tick));
    EndEdit();
}

// Where the track stands now; when it is gone, step input ends and its button shows that.
int32_t FollowTrack() {
    const int32_t track = StepInputTrack();
    if (track < 0 && g_stepInput.on) {
        EndStepInput();
        NotifyChange(kNoticeButtons);
    }
    return track;
}

}  // namespace

void BeginStepInput(uint16_t track, int64_t tick) {
    g_stepInput = StepInputState{};
    g_stepInput.on = true;
    // If there is no such track the id is 0, which TrackWithId never finds, so step input ends at
    // its next use.
    g_stepInput.trackId = TrackId(g_document.song, track);
    g_stepInput.positionTick = std::max<int64_t>(tick, 0);
}

void EndStepInput() { g_stepInput = StepInputState{}; }

int32_t StepInputTrack() { return g_stepInput.on ? TrackWithId(g_document.song, g_stepInput.trackId) : -1; }

void StepKeyDown(int key, int velocity) {
    StepInputState& s = g_stepInput;
    // A key already held is ignored, so a repeated press adds no second note to the chord.
    if (!s.on || key < 0 || key >= kMidiKeys || std::count(s.held.begin(), s.held.end(), key)) return;
    s.held.push_back(key);
    // Velocity is at least 1, because ChordEvents uses velocity 0 to mark a note's end.
    s.chord.push_back(StepNote{key, std::clamp(velocity, 1, 127)});
}

bool StepKeyUp(int key, int64_t lengthTicks) {
    StepInputState& s = g_stepInput;
    auto held = std::find(s.held.begin(), s.held.end(), key);
    if (!s.on || held == s.held.end()) return false;
    s.held.erase(held);
    // A key let go early stays in `chord` and goes in with the others; only `held` decides when
    // the step is complete.
    if (!s.held.empty()) return false;
    const int64_t length = std::max<int64_t>(lengthTicks, 1);
    if (s.positionTick + length > UINT32_MAX) return false;
    const int32_t track = FollowTrack();
    if (track < 0) return false;
    const std::vector<MidiEvent> events = ChordEvents(static_cast<uint16_t>(track), s.positionTick, length, s.chord);
    EditInsertEvents(static_cast<uint32_t>(track), static_cast<uint32_t>(events.size()), events.data());
    s.steps.push_back(StepInputState::Step{s.positionTick, events});
    s.chord.clear();
    s.positionTick += length;
    ShowPosition(s.positionTick);
    return true;
}

bool StepBack(int64_t lengthTicks) {
    StepInputState& s = g_stepInput;
    if (!s.on || !s.held.empty()) return false;
    const int32_t track = FollowTrack();
    if (track < 0) return false;
    if (s.steps.empty()) {
        // With no recorded step only the position moves: from tick 100 back by 240 gives 0, not
        // -140.
        const int64_t back = std::max<int64_t>(s.positionTick - std::max<int64_t>(lengthTicks, 1), 0);
        const bool moved = back != s.positionTick;
        s.positionTick = back;
        ShowPosition(back);
        return moved;
    }
    // Copied, not referenced, because pop_back destroys the element.
    const StepInputState::Step step = s.steps.back();
    s.steps.pop_back();
    // The result is not used: the position goes back even when the notes are already gone from the
    // track.
    RemoveAdded(static_cast<uint16_t>(track), step.added);
    s.positionTick = step.tick;
    ShowPosition(step.tick);
    return true;
}
