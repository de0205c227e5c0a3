#include "edit_bracket.h"

#include "change_notice.h"
#include "document.h"
#include "meter_map.h"
#include "text_resources.h"
#include "track_snapshot.h"
#include "ui_strings.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the open bracket has done to the song so far.
struct OpenEdit {
    int depth = 0;
    bool failed = false;
    MidiSong* song = nullptr;       // the song at the outermost begin
    uint32_t tracksBefore = 0;
    // Index before the bracket of each track now (-1: added since); empty while no track was
    // added, removed or moved.
    std::vector<int32_t> origin;
    std::map<int32_t, TrackSnapshot> before;  // tracks as they were, by index before the bracket
    bool divisionChanged = false;
    uint32_t divisionBefore = 0;
    std::string name;  // the step's, empty until a begin names it
};
OpenEdit g_edit;
std::string g_commandStepName;

int32_t OriginOf(uint32_t track) {
    if (g_edit.origin.empty()) return static_cast<int32_t>(track);
    return track < g_edit.origin.size() ? g_edit.origin[track] : -1;
}

void NoteStructureChange() {
    if (!g_edit.origin.empty()) return;
    g_edit.origin.resize(g_edit.tracksBefore);
    for (uint32_t i = 0; i < g_edit.tracksBefore; ++i) g_edit.origin[i] = static_cast<int32_t>(i);
}

// Copies the track as it was before the bracket, the first time the bracket touches it, or keeps
// `now`, the caller's copy of it as it is. False when the copy failed: the change must not
// happen then, as it could not be undone.
bool Touch(uint32_t track, EventCopy* now = nullptr) {
    const int32_t origin = OriginOf(track);
    if (origin < 0 || g_edit.before.count(origin)) return true;
    TrackSnapshot snapshot;
    const bool kept = now ? AdoptTrackCopy(g_edit.song, track, now, &snapshot)
                          : CaptureTrack(g_edit.song, track, &snapshot);
    if (!kept) {
        g_edit.failed = true;
        return false;
    }
    g_edit.before.emplace(origin, std::move(snapshot));
    return true;
}

uint64_t EndOf(uint32_t track) { return MidiTrackGet(g_edit.song, track, MIDI_TRACK_END_EVENT_TICK); }

// Where the given events end the track: at their last end-of-track event, else at `end`.
uint64_t GivenEnd(uint32_t count, const MidiEvent* events, uint64_t end) {
    for (uint32_t i = count; i-- > 0;)
        if (events[i].status == MIDI_META_END_OF_TRACK) return events[i].tick;
    return end;
}

// The engine leaves a track's end at its last event after every insertion or removal; an edit
// puts it back at `end` unless an event now lies past it. A track without an end keeps none.
void KeepEnd(uint32_t track, uint64_t end) {
    if (end >= MIDI_TRACK_NO_END || EndOf(track) >= end) return;
    g_edit.failed = g_edit.failed || MidiTrackSet(g_edit.song, track, MIDI_TRACK_END_EVENT_TICK, end) == MIDI_FAILURE;
}

// The step from the state before the bracket to the song now. True when the two differ.
bool BuildStep(EditStep* step) {
    const uint64_t count = MidiGet(g_edit.song, MIDI_SONG_TRACK_COUNT);
    const uint32_t tracksNow = count == MIDI_FAILURE ? 0 : static_cast<uint32_t>(count);
    const bool structural = !g_edit.origin.empty();
    bool changed = structural && tracksNow != g_edit.tracksBefore;
    for (uint32_t t = 0; t < tracksNow; ++t) {
        const int32_t origin = OriginOf(t);
        TrackSlot slot;
        slot.songIndex = static_cast<int32_t>(t);
        slot.otherIndex = origin;
        auto found = origin >= 0 ? g_edit.before.find(origin) : g_edit.before.end();
        if (found != g_edit.before.end()) {
            if (TrackMatches(g_edit.song, t, found->second)) {
                ReleaseSnapshot(found->second);
            } else {
                slot.content = std::move(found->second);
                slot.hasContent = true;
            }
            g_edit.before.erase(found);
        }
        changed = changed || slot.hasContent || slot.songIndex != slot.otherIndex;
        // Without a change of structure only the tracks whose content changed need a place.
        if (structural || slot.hasContent) step->slots.push_back(std::move(slot));
    }
    // What is left was removed.
    for (auto& [origin, snapshot] : g_edit.before) {
        TrackSlot slot;
        slot.otherIndex = origin;
        slot.content = std::move(snapshot);
        slot.hasContent = true;
        step->slots.push_back(std::move(slot));
        changed = true;
    }
    g_edit.before.clear();
    const uint64_t division = MidiGet(g_edit.song, MIDI_SONG_DIVISION);
    step->songDivision = step->otherDivision = division == MIDI_FAILURE ? 0 : static_cast<uint32_t>(division);
    if (g_edit.divisionChanged) step->otherDivision = g_edit.divisionBefore;
    changed = changed || step->songDivision != step->otherDivision;
    step->bytes = StepBytes(*step);
    return changed;
}

void Record(EditStep&& step) {
    EditHistory& history = g_document.history;
    for (EditStep& dropped : history.redo) {
        history.bytes -= dropped.bytes;
        ReleaseStep(dropped);
    }
    history.redo.clear();
    step.stateId = history.nextStateId++;
    history.bytes += step.bytes;
    history.undo.push_back(std::move(step));
    // The newest step stays, however large.
    while (history.undo.size() > 1 &&
           (history.undo.size() > kHistoryStepLimit || history.bytes > kHistoryByteLimit)) {
        EditStep& oldest = history.undo.front();
        history.baseStateId = oldest.stateId;
        history.bytes -= oldest.bytes;
        ReleaseStep(oldest);
        history.undo.pop_front();
    }
}

void FinishEdit() {
    EditStep step;
    const bool structural = !g_edit.origin.empty();
    const bool changed = BuildStep(&step);
    if (g_edit.failed) {
        ReplayStep(g_edit.song, step);
        ReleaseStep(step);
    } else if (changed) {
        step.name = !g_edit.name.empty() ? g_edit.name
                    : !g_commandStepName.empty() ? g_commandStepName : UiString(kUiStepEdit);
        Record(std::move(step));
        g_document.saved = false;
    } else {
        ReleaseStep(step);
    }
    unsigned notices = kNoticeRedraw | kNoticeScrollRanges | kNoticeTitle;
    if (structural || g_edit.divisionChanged) notices |= kNoticeTracks;
    if (!changed && !g_edit.failed) return;
    // The bars follow every step, before anyone repaints.
    RebuildMeterMap();
    NotifyChange(notices);
}

}  // namespace

void BeginEdit(const char* name) {
    if (g_edit.depth++ > 0) {
        if (name && g_edit.name.empty()) g_edit.name = name;
        return;
    }
    g_edit = OpenEdit{};
    g_edit.depth = 1;
    if (name) g_edit.name = name;
    g_edit.song = g_document.song;
    const uint64_t count = MidiGet(g_edit.song, MIDI_SONG_TRACK_COUNT);
    g_edit.tracksBefore = count == MIDI_FAILURE ? 0 : static_cast<uint32_t>(count);
    MidiSuspend(g_edit.song, 1);
    MidiSilence(g_edit.song);
}

void EndEdit() {
    if (g_edit.depth == 0 || --g_edit.depth > 0) return;
    FinishEdit();
    MidiResume(g_edit.song, 1);
    g_edit = OpenEdit{};
}

int EditDepth() { return g_edit.depth; }

void SetCommandStepName(const char* label) {
    g_commandStepName.clear();
    if (!label) return;
    // "&" underlines the next letter in a menu; "&&" is a "&" of the text.
    for (const char* c = label; *c; ++c) {
        if (*c == '&' && *++c == '\0') break;
        g_commandStepName += *c;
    }
    const std::string dots = "...";
    if (g_commandStepName.size() >= dots.size() &&
        g_commandStepName.compare(g_commandStepName.size() - dots.size(), dots.size(), dots) == 0)
        g_commandStepName.resize(g_commandStepName.size() - dots.size());
}

int32_t EditInsertTrack(uint32_t position) {
    BeginEdit();
    NoteStructureChange();
    const int32_t done = MidiInsertTrack(g_edit.song, position);
    if (done && position <= g_edit.origin.size())
        g_edit.origin.insert(g_edit.origin.begin() + position, -1);
    g_edit.failed = g_edit.failed || !done;
    EndEdit();
    return done;
}

int32_t EditRemoveTrack(uint32_t track) {
    BeginEdit();
    int32_t done = 0;
    if (Touch(track)) {
        NoteStructureChange();
        done = MidiRemoveTrack(g_edit.song, track);
        if (done && track < g_edit.origin.size()) g_edit.origin.erase(g_edit.origin.begin() + track);
        g_edit.failed = g_edit.failed || !done;
    }
    EndEdit();
    return done;
}

uint64_t EditSwapTracks(uint32_t track, uint32_t other) {
    BeginEdit();
    NoteStructureChange();
    const uint64_t result = MidiTrackSet(g_edit.song, track, MIDI_TRACK_POSITION, other);
    if (result != MIDI_FAILURE && track < g_edit.origin.size() && other < g_edit.origin.size())
        std::swap(g_edit.origin[track], g_edit.origin[other]);
    g_edit.failed = g_edit.failed || result == MIDI_FAILURE;
    EndEdit();
    return result;
}

uint32_t EditInsertEvents(uint32_t track, uint32_t count, const MidiEvent* events) {
    BeginEdit();
    uint32_t result = 0;
    if (Touch(track)) {
        const uint64_t end = GivenEnd(count, events, EndOf(track));
        result = MidiInsertTrackEvents(g_edit.song, track, count, events);
        g_edit.failed = g_edit.failed || result == 0;
        if (result) KeepEnd(track, end);
    }
    EndEdit();
    return result;
}

uint32_t EditRemoveEvents(uint32_t track, uint64_t from, uint64_t to, uint32_t unit) {
    BeginEdit();
    uint32_t result = 0;
    if (Touch(track)) {
        const uint64_t end = EndOf(track);
        result = MidiRemoveTrackEvents(g_edit.song, track, from, to, unit);
        KeepEnd(track, end);
    }
    EndEdit();
    return result;
}

bool EditReplaceEvents(uint32_t track, uint32_t count, const MidiEvent* events, EventCopy* now) {
    BeginEdit();
    bool done = false;
    if (Touch(track, now)) {
        const uint64_t end = GivenEnd(count, events, EndOf(track));
        done = ReplaceTrackEvents(g_edit.song, track, count, events);
        if (done) KeepEnd(track, end);
    }
    g_edit.failed = g_edit.failed || !done;
    EndEdit();
    return done;
}

uint64_t EditSetDivision(uint32_t division) {
    BeginEdit();
    const uint64_t old = MidiSet(g_edit.song, MIDI_SONG_DIVISION, division);
    if (old != MIDI_FAILURE && !g_edit.divisionChanged) {
        g_edit.divisionChanged = true;
        g_edit.divisionBefore = static_cast<uint32_t>(old);
    }
    g_edit.failed = g_edit.failed || old == MIDI_FAILURE;
    EndEdit();
    return old;
}

bool EditKeepMarks(uint32_t track) {
    BeginEdit();
    const bool kept = Touch(track);
    EndEdit();
    return kept;
}
