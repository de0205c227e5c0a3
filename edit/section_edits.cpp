#include "section_edits.h"

#include "edit_bracket.h"
#include "engine_copies.h"
#include "meter_map.h"
#include "midi_message.h"
#include "new_tracks.h"
#include "tick_scaling.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace {

constexpr uint8_t kTimeSignatureType = 0x58;
constexpr uint8_t kKeySignatureType = 0x59;
// The kinds of event whose last one at or before a tick is in force there.
constexpr uint8_t kStateTypes[] = {MIDI_META_TEMPO, kTimeSignatureType, kKeySignatureType};
constexpr uint64_t kStateFlags = MIDI_FLAG_TEMPO | MIDI_FLAG_TIME_SIGNATURE | MIDI_FLAG_KEY_SIGNATURE;
// What the meter map reads where no time signature stands: 4/4 with the usual metronome bytes.
const std::vector<uint8_t> kPlainTimeSignature = {4, 2, 24, 8};
constexpr int kQuartersPerWhole = 4;
constexpr uint64_t kLastTick = UINT32_MAX;
// Orders of events at one tick of one track: the song's own first, then what the edit adds.
constexpr uint64_t kClipOrder = uint64_t{1} << 32, kAddedOrder = uint64_t{2} << 32;

MidiSong* Song() { return g_document.song; }

uint32_t TrackCount() {
    const uint64_t count = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
    return count == MIDI_FAILURE ? 0 : static_cast<uint32_t>(count);
}

// The engine's order of a track's events: by tick, and at one tick by rank.
bool Before(const MidiEvent& a, const MidiEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return SameTickRank(a.status, IsBlockStatus(a.status) ? 0 : a.data.bytes[1]) <
           SameTickRank(b.status, IsBlockStatus(b.status) ? 0 : b.data.bytes[1]);
}

bool IsStateType(uint8_t status) {
    return std::find(std::begin(kStateTypes), std::end(kStateTypes), status) != std::end(kStateTypes);
}

// A tempo or signature, where it stands and its bytes.
struct StateEvent {
    uint32_t tick;
    uint32_t track;
    uint64_t order;  // its place among the track's events at its tick
    uint8_t type;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> BlockBytes(const MidiEvent& event) {
    if (!event.data.block) return {};
    return std::vector<uint8_t>(event.data.block, event.data.block + event.length);
}

// Every tempo and signature of the song, read through the event filter.
std::vector<StateEvent> ReadStateEvents() {
    std::vector<StateEvent> found;
    for (uint32_t track = 0; track < TrackCount(); ++track) {
        const uint32_t count = TrackEventCount(Song(), track);
        if (count == 0) continue;
        const FilterCopy records(Song(), track, 0, count - 1, MIDI_UNIT_INDEX, kStateFlags);
        for (uint32_t r = 0; r < records.count; ++r) {
            const uint64_t index = static_cast<uint64_t>(records.records[r].first);
            const EventCopy one(Song(), track, index, index);
            if (one.count == 1)
                found.push_back({one.events[0].tick, track, index, one.events[0].status, BlockBytes(one.events[0])});
        }
    }
    return found;
}

// The event of the type in force at `tick`: the last at or before it; at one tick a later
// track's wins, as in the meter map. Null when none is.
const StateEvent* InForce(const std::vector<StateEvent>& events, uint8_t type, uint32_t tick) {
    const StateEvent* last = nullptr;
    for (const StateEvent& e : events) {
        if (e.type != type || e.tick > tick) continue;
        const bool later = !last || e.tick > last->tick ||
                           (e.tick == last->tick &&
                            (e.track > last->track || (e.track == last->track && e.order > last->order)));
        if (later) last = &e;
    }
    return last;
}

// The state in force at `fromTick` before the edit is put at `atTick` after it where it would
// otherwise differ there, or, with `onlyWhereNone`, where nothing of its type would be in force.
struct Keep {
    uint32_t fromTick, atTick;
    bool onlyWhereNone;
};

using ClipTracks = std::vector<std::vector<MidiEvent>>;

// One section edit over every track.
struct Plan {
    // Cleared: [clearFrom, clearTo) on every track, or with `clearClipTracksOnly` on the tracks
    // that the clip brings events to.
    uint32_t clearFrom = 0, clearTo = 0;
    bool clearClipTracksOnly = false;
    // Every event at or after shiftFrom moves by shiftBy ticks.
    uint64_t shiftFrom = UINT64_MAX;
    int64_t shiftBy = 0;
    // Events pasted by track, their ticks counted from clipAt.
    const ClipTracks* clip = nullptr;
    uint32_t clipAt = 0;
    std::vector<Keep> keeps;
    // Events put in as they are.
    std::vector<StateEvent> extras;
};

bool ClipHolds(const Plan& plan, uint32_t track) {
    return plan.clip && track < plan.clip->size() && !(*plan.clip)[track].empty();
}

bool Clears(const Plan& plan, uint32_t track) {
    return plan.clearTo > plan.clearFrom && (!plan.clearClipTracksOnly || ClipHolds(plan, track));
}

bool Cleared(const Plan& plan, uint32_t tick) { return tick >= plan.clearFrom && tick < plan.clearTo; }

uint32_t Moved(const Plan& plan, uint32_t tick) {
    return tick >= plan.shiftFrom ? static_cast<uint32_t>(int64_t{tick} + plan.shiftBy) : tick;
}

MidiEvent EventOf(const StateEvent& state) {
    MidiEvent event{};
    event.tick = state.tick;
    event.status = state.type;
    event.length = static_cast<uint8_t>(std::min<size_t>(state.bytes.size(), 255));
    // The engine copies the bytes; the event only lends them.
    event.data.block = event.length ? const_cast<uint8_t*>(state.bytes.data()) : nullptr;
    return event;
}

// Adds to plan.extras the tempo and signatures that the keeps ask for.
void AddKeeps(Plan& plan, const std::vector<StateEvent>& before) {
    std::vector<StateEvent> after;
    for (const StateEvent& e : before) {
        if (Clears(plan, e.track) && Cleared(plan, e.tick)) continue;
        after.push_back(e);
        after.back().tick = Moved(plan, e.tick);
    }
    for (uint32_t track = 0; plan.clip && track < plan.clip->size(); ++track) {
        const std::vector<MidiEvent>& events = (*plan.clip)[track];
        for (uint32_t i = 0; i < events.size(); ++i)
            if (IsStateType(events[i].status))
                after.push_back({plan.clipAt + events[i].tick, track, kClipOrder + i, events[i].status,
                                 BlockBytes(events[i])});
    }
    for (const StateEvent& e : plan.extras) after.push_back(e);
    std::vector<StateEvent> kept;
    for (const Keep& keep : plan.keeps)
        for (uint8_t type : kStateTypes) {
            const StateEvent* was = InForce(before, type, keep.fromTick);
            if (!was) continue;
            const StateEvent* now = InForce(after, type, keep.atTick);
            if (now && (keep.onlyWhereNone || now->bytes == was->bytes)) continue;
            kept.push_back(*was);
            kept.back().tick = keep.atTick;
            kept.back().order = kAddedOrder;
        }
    plan.extras.insert(plan.extras.end(), kept.begin(), kept.end());
}

// Which events of a track belong to a note with an end: the note-on knows it has one, the end
// knows its note's start. The filter pairs each key's ends with its starts in turn; a note
// without an end runs to the track's last event, which then is no end of its own.
struct NoteEnds {
    std::vector<uint8_t> hasEnd;      // by index: a note-on whose note ends
    std::vector<int64_t> startOfEnd;  // by index: the start tick of the note it ends, or -1
    NoteEnds(const EventCopy& copy, const FilterCopy& spans) : hasEnd(copy.count, 0), startOfEnd(copy.count, -1) {
        for (uint32_t s = 0; s < spans.count; ++s) {
            const size_t first = static_cast<size_t>(spans.records[s].first);
            const size_t last = static_cast<size_t>(spans.records[s].last);
            const MidiEvent& on = copy.events[first];
            const MidiEvent& end = copy.events[last];
            // A note without an end names the track's last event, which may end another key.
            if (last == first || !IsNoteStatus(end.status) || end.data.bytes[0] != on.data.bytes[0] ||
                startOfEnd[last] >= 0)
                continue;
            hasEnd[first] = 1;
            startOfEnd[last] = on.tick;
        }
    }
};

// The track's events are changed in the engine's own copy of them, which then goes back: the
// events that stay are moved to its front, those that go to its back, so that every block is
// still held once and released with the copy.
struct KeptEvents {
    MidiEvent* events;
    uint32_t count = 0;
    void Keep(uint32_t index, uint32_t tick) {
        events[index].tick = tick;
        if (index != count) std::swap(events[count], events[index]);
        ++count;
    }
    // A file may hold the events of one tick in another order than the engine's; sorting each
    // tick's events alone gives what sorting the whole track would, at the cost of one pass.
    void SortEachTick() {
        for (uint32_t first = 0, next = 0; first < count; first = next) {
            for (next = first + 1; next < count && events[next].tick == events[first].tick;) ++next;
            if (next - first > 1 && !std::is_sorted(events + first, events + next, Before))
                std::stable_sort(events + first, events + next, Before);
        }
    }
};

// Keeps the cleared track's events that stay, moved as the plan says; the ends of notes cut at
// the cleared time's start go to `added`. Whether any event changed.
bool ClearTrack(const Plan& plan, const NoteSpanCopy& notes, KeptEvents* kept, std::vector<MidiEvent>* added) {
    const NoteEnds ends(notes.copy, notes.spans);
    bool changed = false;
    for (uint32_t i = 0; i < notes.copy.count; ++i) {
        const MidiEvent& event = notes.copy.events[i];
        const uint32_t tick = event.tick;
        const int64_t noteStart = ends.startOfEnd[i];
        if (noteStart >= 0 && noteStart < plan.clearFrom && tick >= plan.clearFrom) {
            // A note from before the cleared time ends where that time begins.
            added->push_back(event);
            added->back().tick = plan.clearFrom;
            changed = changed || tick != plan.clearFrom;
        } else if (event.status == MIDI_META_END_OF_TRACK && Cleared(plan, tick)) {
            changed = changed || tick != plan.clearFrom;
            kept->Keep(i, plan.clearFrom);
        } else if (Cleared(plan, noteStart >= 0 ? static_cast<uint32_t>(noteStart) : tick)) {
            changed = true;  // in the cleared time, or the end of a note that starts there
        } else {
            changed = changed || Moved(plan, tick) != tick;
            kept->Keep(i, Moved(plan, tick));
        }
    }
    return changed;
}

bool IsNoteEnd(const MidiEvent& event) {
    return StatusKind(event.status) == kNoteOffStatus ||
           (StatusKind(event.status) == kNoteOnStatus && event.data.bytes[1] == 0);
}

// Keeps the track's events moved as the plan says. Where time is inserted, the ends at the
// insert point of notes begun before it stay, in `added`. Whether any event moved.
bool MoveTrack(const Plan& plan, uint32_t track, const EventCopy& copy, KeptEvents* kept,
               std::vector<MidiEvent>* added) {
    const auto endsHere = [&plan](const MidiEvent& event) {
        return plan.shiftBy > 0 && plan.shiftFrom > 0 && event.tick == plan.shiftFrom && IsNoteEnd(event);
    };
    // The notes are paired only where an end lies at the insert point.
    std::optional<FilterCopy> spans;
    std::optional<NoteEnds> ends;
    if (std::any_of(copy.events, copy.events + copy.count, endsHere)) {
        spans.emplace(Song(), track, copy, MIDI_FILTER_NOTE_SPAN);
        ends.emplace(copy, *spans);
    }
    bool changed = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        const uint32_t tick = copy.events[i].tick;
        if (ends && endsHere(copy.events[i]) && ends->startOfEnd[i] >= 0 && ends->startOfEnd[i] < tick) {
            added->push_back(copy.events[i]);
            continue;
        }
        changed = changed || Moved(plan, tick) != tick;
        kept->Keep(i, Moved(plan, tick));
    }
    return changed;
}

// Puts the kept events, with `added` and what the plan adds to the track, in place of the
// track's events. The kept ones stand by tick, as the track did; the rest is sorted apart and
// merged in, so that the engine gets the track in its order and need not sort it again. False
// when the track stays as it was.
bool PutBack(const Plan& plan, uint32_t track, bool changed, KeptEvents& kept, std::vector<MidiEvent>& added,
             bool* failed) {
    if (ClipHolds(plan, track))
        for (MidiEvent event : (*plan.clip)[track]) {
            event.tick += plan.clipAt;
            added.push_back(event);
        }
    for (const StateEvent& extra : plan.extras)
        if (extra.track == track) added.push_back(EventOf(extra));
    if (!changed && added.empty()) return false;
    kept.SortEachTick();
    bool done = false;
    if (added.empty()) {
        done = EditReplaceEvents(track, kept.count, kept.events);
    } else {
        std::stable_sort(added.begin(), added.end(), Before);
        std::vector<MidiEvent> merged(kept.count + added.size());
        std::merge(kept.events, kept.events + kept.count, added.begin(), added.end(), merged.begin(), Before);
        done = EditReplaceEvents(track, static_cast<uint32_t>(merged.size()), merged.data());
    }
    *failed = *failed || !done;
    return true;
}

// Applies the plan to one track; false when the track stays as it was. Only a cleared track
// needs its notes paired.
bool ApplyToTrack(const Plan& plan, uint32_t track, bool* failed) {
    // A track that ends before the first tick the plan changes, and gets nothing, stays as it is
    // without a copy of its events.
    const bool clears = Clears(plan, track);
    const uint64_t firstChanged = clears ? std::min<uint64_t>(plan.clearFrom, plan.shiftFrom) : plan.shiftFrom;
    const uint64_t end = MidiTrackGet(Song(), track, MIDI_TRACK_END_TICK);
    const bool getsEvents = ClipHolds(plan, track) ||
                            std::any_of(plan.extras.begin(), plan.extras.end(),
                                        [track](const StateEvent& extra) { return extra.track == track; });
    if (end != MIDI_FAILURE && end < firstChanged && !getsEvents) return false;
    std::vector<MidiEvent> added;
    if (clears) {
        const NoteSpanCopy notes(Song(), track);
        KeptEvents kept{notes.copy.events};
        const bool changed = ClearTrack(plan, notes, &kept, &added);
        return PutBack(plan, track, changed, kept, added, failed);
    }
    const EventCopy copy(Song(), track);
    KeptEvents kept{copy.events};
    const bool changed = MoveTrack(plan, track, copy, &kept, &added);
    return PutBack(plan, track, changed, kept, added, failed);
}

// The latest tick of the song, end-of-track events included; 0 for an empty song.
uint64_t SongEndTick() {
    const uint64_t end = MidiGet(Song(), MIDI_SONG_END_TICK);
    return end == MIDI_FAILURE ? 0 : end;
}

// Makes the plan one edit step, adding tracks up to `tracksNeeded`.
SectionResult Apply(Plan& plan, uint32_t tracksNeeded = 0) {
    if (!plan.keeps.empty()) AddKeeps(plan, ReadStateEvents());
    BeginEdit();
    bool failed = false, changed = false;
    while (!failed && TrackCount() < tracksNeeded) {
        failed = !EditInsertTrack(TrackCount());
        changed = true;
    }
    for (uint32_t track = 0; !failed && track < TrackCount(); ++track)
        changed = ApplyToTrack(plan, track, &failed) || changed;
    EndEdit();
    return failed ? SectionResult::kFailed : changed ? SectionResult::kDone : SectionResult::kUnchanged;
}

bool FitsAfterInsert(uint32_t atTick, uint64_t lengthTicks) {
    const uint64_t end = SongEndTick();
    return end < atTick || end + lengthTicks <= kLastTick;
}

Plan InsertPlan(uint32_t atTick, uint64_t lengthTicks) {
    Plan plan;
    plan.shiftFrom = atTick;
    plan.shiftBy = static_cast<int64_t>(lengthTicks);
    if (atTick == 0) plan.keeps.push_back({0, 0, true});
    return plan;
}

// The section's events of one track, cut to the range, ticks from its start. Their blocks leave
// the copy: the section owns them.
std::vector<MidiEvent> CopyTrackRange(uint32_t track, uint32_t fromTick, uint32_t toTick) {
    NoteSpanCopy notes(Song(), track);
    EventCopy& copy = notes.copy;
    const NoteEnds ends(notes.copy, notes.spans);
    // Where each event of a note with an end goes, -1 for nowhere: the ends follow their starts.
    std::vector<int64_t> noteTick(copy.count, -1);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const size_t on = static_cast<size_t>(notes.spans.records[s].first);
        if (!ends.hasEnd[on]) continue;
        const uint32_t start = notes.On(s).tick, end = notes.Partner(s).tick;
        if (start >= toTick || (start < fromTick && end <= fromTick)) continue;
        noteTick[on] = std::max(start, fromTick) - fromTick;
        noteTick[static_cast<size_t>(notes.spans.records[s].last)] = std::min(end, toTick) - fromTick;
    }
    std::vector<MidiEvent> section;
    for (uint32_t i = 0; i < copy.count; ++i) {
        MidiEvent& event = copy.events[i];
        const bool ofNote = ends.hasEnd[i] || ends.startOfEnd[i] >= 0;
        int64_t tick = noteTick[i];
        if (!ofNote && event.tick >= fromTick && event.tick < toTick && event.status != MIDI_META_END_OF_TRACK)
            tick = event.tick - fromTick;
        if (tick < 0) continue;
        MidiEvent taken = event;
        taken.tick = static_cast<uint32_t>(tick);
        taken.mark = 0;
        section.push_back(taken);
        if (IsBlockStatus(event.status)) event.data.block = nullptr;
    }
    return section;
}

// The clip's events at the song's division: every tick scaled, and a note that would end on its
// start ends a tick later, so that none vanishes. The blocks stay the clip's.
ClipTracks ScaledClip(const SectionClip& clip, uint32_t division) {
    ClipTracks tracks = clip.tracks;
    const uint32_t from = static_cast<uint32_t>(clip.division);
    if (from == 0 || from == division) return tracks;
    std::vector<std::deque<uint32_t>> open(kMidiKeys);  // start ticks of each key's sounding notes
    for (std::vector<MidiEvent>& events : tracks) {
        for (std::deque<uint32_t>& starts : open) starts.clear();
        for (MidiEvent& event : events) {
            event.tick = static_cast<uint32_t>(
                std::min<uint64_t>(ScaleTicks(event.tick, division, from, TickRounding::HalfDown), kLastTick));
            if (!IsNoteStatus(event.status) || event.data.bytes[0] >= kMidiKeys) continue;
            std::deque<uint32_t>& starts = open[event.data.bytes[0]];
            if (StatusKind(event.status) == kNoteOnStatus && event.data.bytes[1] != 0) {
                starts.push_back(event.tick);
            } else if (!starts.empty()) {
                if (event.tick <= starts.front() && starts.front() < kLastTick) event.tick = starts.front() + 1;
                starts.pop_front();
            }
        }
    }
    return tracks;
}

uint32_t LastClipTrack(const ClipTracks& tracks) {
    uint32_t needed = 0;
    for (uint32_t t = 0; t < tracks.size(); ++t)
        if (!tracks[t].empty()) needed = t + 1;
    return needed;
}

uint64_t LastClipTick(const ClipTracks& tracks) {
    uint64_t last = 0;
    for (const std::vector<MidiEvent>& events : tracks)
        for (const MidiEvent& event : events) last = std::max<uint64_t>(last, event.tick);
    return last;
}

}  // namespace

SectionResult InsertTime(uint32_t atTick, uint32_t lengthTicks) {
    if (lengthTicks == 0) return SectionResult::kUnchanged;
    if (!FitsAfterInsert(atTick, lengthTicks)) return SectionResult::kPastLastTick;
    Plan plan = InsertPlan(atTick, lengthTicks);
    return Apply(plan);
}

BarInsertion BarsToInsert(uint32_t tick, uint32_t bars) {
    const MeterMap& map = CurrentMeterMap();
    const BarSpan bar = BarAt(map, tick);
    const BarSpan before = BarAt(map, bar.startTick > 0 ? bar.startTick - 1 : 0);
    const TickFraction step{before.numerator * kQuartersPerWhole * map.division,
                            int64_t{1} << before.denominatorExponent};
    return {static_cast<uint32_t>(bar.startTick), static_cast<uint64_t>(LineOffset(bars, step))};
}

SectionResult InsertBars(uint32_t tick, uint32_t bars) {
    const BarInsertion insertion = BarsToInsert(tick, bars);
    if (insertion.lengthTicks == 0) return SectionResult::kUnchanged;
    if (insertion.lengthTicks > kLastTick || !FitsAfterInsert(insertion.atTick, insertion.lengthTicks))
        return SectionResult::kPastLastTick;
    Plan plan = InsertPlan(insertion.atTick, insertion.lengthTicks);
    const uint32_t at = insertion.atTick;
    if (at > 0) {
        // A signature at the insert point that cut the bar before it short: the new bars
        // restart the earlier meter on a bar line of their own.
        const std::vector<StateEvent> state = ReadStateEvents();
        const MeterMap& map = CurrentMeterMap();
        const auto segment = std::upper_bound(map.segments.begin(), map.segments.end(), int64_t{at} - 1,
                                              [](int64_t t, const MeterSegment& s) { return t < s.startTick; }) - 1;
        const TickFraction step{segment->numerator * kQuartersPerWhole * map.division,
                                int64_t{1} << segment->denominatorExponent};
        const int64_t offset = int64_t{at} - segment->startTick;
        const bool onBarLine = LineOffset(LastLineAtOrBefore(offset, step), step) == offset;
        const StateEvent* atPoint = InForce(state, kTimeSignatureType, at);
        if (!onBarLine && atPoint && atPoint->tick == at) {
            const StateEvent* earlier = InForce(state, kTimeSignatureType, at - 1);
            plan.extras.push_back({at, atPoint->track, kAddedOrder, kTimeSignatureType,
                                   earlier ? earlier->bytes : kPlainTimeSignature});
        }
    }
    return Apply(plan);
}

SectionResult DeleteTime(const TimeRange& range) {
    if (!RangeChosen(range)) return SectionResult::kUnchanged;
    Plan plan;
    plan.clearFrom = range.startTick;
    plan.clearTo = range.endTick;
    plan.shiftFrom = range.endTick;
    plan.shiftBy = -static_cast<int64_t>(range.endTick - range.startTick);
    plan.keeps.push_back({range.endTick, range.startTick, false});
    return Apply(plan);
}

SectionResult CopySection(const TimeRange& range) {
    if (!RangeChosen(range)) return SectionResult::kUnchanged;
    SectionClip clip;
    for (uint32_t track = 0; track < TrackCount(); ++track)
        clip.tracks.push_back(CopyTrackRange(track, range.startTick, range.endTick));
    clip.lengthTicks = range.endTick - range.startTick;
    const uint64_t division = MidiGet(Song(), MIDI_SONG_DIVISION);
    clip.division = division == MIDI_FAILURE ? g_document.divisionCache : static_cast<int32_t>(division);
    ReleaseSectionClip(g_document.sectionClip);
    g_document.sectionClip = std::move(clip);
    return SectionResult::kDone;
}

SectionResult CutSection(const TimeRange& range) {
    const SectionResult copied = CopySection(range);
    return copied == SectionResult::kDone ? DeleteTime(range) : copied;
}

SectionResult PasteSection(uint32_t atTick, PasteMode mode) {
    const SectionClip& clip = g_document.sectionClip;
    if (clip.lengthTicks == 0) return SectionResult::kEmptyClip;
    const uint64_t songDivision = MidiGet(Song(), MIDI_SONG_DIVISION);
    const uint32_t division = songDivision == MIDI_FAILURE ? static_cast<uint32_t>(clip.division)
                                                           : static_cast<uint32_t>(songDivision);
    const uint32_t tracksNeeded = LastClipTrack(clip.tracks);
    if (tracksNeeded > kMaxSongTracks) return SectionResult::kTooManyTracks;
    const ClipTracks tracks = ScaledClip(clip, division);
    const uint64_t lengthTicks = std::max<uint64_t>(
        1, clip.division > 0 ? ScaleTicks(clip.lengthTicks, division, static_cast<uint32_t>(clip.division),
                                          TickRounding::HalfDown)
                             : clip.lengthTicks);
    if (atTick + std::max(lengthTicks, LastClipTick(tracks)) > kLastTick) return SectionResult::kPastLastTick;
    Plan plan;
    plan.clip = &tracks;
    plan.clipAt = atTick;
    const uint32_t sectionEnd = static_cast<uint32_t>(atTick + lengthTicks);
    if (mode == PasteMode::kInsertTime) {
        if (!FitsAfterInsert(atTick, lengthTicks)) return SectionResult::kPastLastTick;
        plan.shiftFrom = atTick;
        plan.shiftBy = static_cast<int64_t>(lengthTicks);
        plan.keeps.push_back({atTick, sectionEnd, false});
        if (atTick == 0) plan.keeps.push_back({0, 0, true});
    } else {
        plan.clearFrom = atTick;
        plan.clearTo = sectionEnd;
        plan.clearClipTracksOnly = true;
        plan.keeps.push_back({sectionEnd, sectionEnd, false});
    }
    return Apply(plan, tracksNeeded);
}
