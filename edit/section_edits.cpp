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
#include <utility>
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

// The engine's order of a track's events: by tick, and at one tick by rank. A lambda, which the
// sorts and merges of a whole track inline, unlike a pointer to a function.
const auto Before = [](const MidiEvent& a, const MidiEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return SameTickRank(a.status, IsBlockStatus(a.status) ? 0 : a.data.bytes[1]) <
           SameTickRank(b.status, IsBlockStatus(b.status) ? 0 : b.data.bytes[1]);
};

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

// The tempo and signatures of the song at or before `untilTick`, read through the event filter.
std::vector<StateEvent> ReadStateEvents(uint64_t untilTick) {
    std::vector<StateEvent> found;
    for (uint32_t track = 0; track < TrackCount(); ++track) {
        const FilterCopy records(Song(), track, 0, untilTick, MIDI_UNIT_TICKS, kStateFlags);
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

// The last tick before the edit whose tempo and signatures the keeps need to know: those in force
// where each keep takes them from, and those that stand at or before its place after the edit,
// which a deletion brings there from as far as its length later.
uint64_t KeepsReach(const Plan& plan) {
    uint64_t reach = 0;
    for (const Keep& keep : plan.keeps)
        reach = std::max({reach, uint64_t{keep.fromTick},
                          keep.atTick + static_cast<uint64_t>(std::max<int64_t>(0, -plan.shiftBy))});
    return reach;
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

constexpr uint32_t kNoPartner = UINT32_MAX;
constexpr uint32_t kMostSoundingNotes = 128;  // of one key, as the event filter holds them

// The notes of a track's copy that start before `untilTick`, paired in one pass as the event
// filter pairs them (MIDI_FILTER_NOTE_SPAN): each key's ends, whatever their channel, end its
// sounding notes oldest first, and a key holds at most kMostSoundingNotes, so that a further
// note-on is no note. The filter runs a note without an end to the track's last event, which so
// ends the oldest of them when it is a note event of their key that ends no other note. The pass
// stops once every note begun before `untilTick` has ended: the edits read the later notes by
// their own ticks alone.
struct NotePairs {
    const MidiEvent* events;
    // By index: the end of a note-on whose note ends, the note-on of an end, else kNoPartner. An
    // end comes after its note-on.
    std::vector<uint32_t> partner;

    NotePairs(const EventCopy& copy, uint32_t untilTick) : events(copy.events), partner(copy.count, kNoPartner) {
        std::vector<uint32_t> sounding(size_t{kMidiKeys} * kMostSoundingNotes);  // a ring of each key's
        uint32_t oldest[kMidiKeys] = {}, count[kMidiKeys] = {};
        uint32_t soundingBefore = 0;  // notes begun before untilTick that have not ended
        const auto endOldest = [&](uint8_t key, uint32_t end) {
            const uint32_t on = sounding[key * kMostSoundingNotes + oldest[key]];
            partner[on] = end;
            partner[end] = on;
            oldest[key] = (oldest[key] + 1) % kMostSoundingNotes;
            --count[key];
            if (events[on].tick < untilTick) --soundingBefore;
        };
        uint32_t i = 0;
        for (; i < copy.count && (copy.events[i].tick < untilTick || soundingBefore > 0); ++i) {
            const MidiEvent& event = copy.events[i];
            const uint8_t key = event.data.bytes[0];
            if (!IsNoteStatus(event.status) || key >= kMidiKeys) continue;
            if (StatusKind(event.status) == kNoteOnStatus && event.data.bytes[1] != 0) {
                if (count[key] == kMostSoundingNotes) continue;
                sounding[key * kMostSoundingNotes + (oldest[key] + count[key]++) % kMostSoundingNotes] = i;
                if (event.tick < untilTick) ++soundingBefore;
            } else if (count[key] > 0) {
                endOldest(key, i);
            }
        }
        if (i < copy.count || copy.count == 0) return;
        const uint32_t last = copy.count - 1;
        const uint8_t key = copy.events[last].data.bytes[0];
        if (IsNoteStatus(copy.events[last].status) && key < kMidiKeys && partner[last] == kNoPartner &&
            count[key] > 0 && sounding[key * kMostSoundingNotes + oldest[key]] != last)
            endOldest(key, last);
    }
    bool IsNote(uint32_t index) const { return partner[index] != kNoPartner; }
    // The start tick of the note the event ends, or -1.
    int64_t StartOfEnd(uint32_t index) const {
        return partner[index] < index ? int64_t{events[partner[index]].tick} : -1;
    }
};

// The track's events after the edit, put in place as they come: the kept ones in the track's
// order at their new ticks, and the added ones, sorted apart, merged in, so that the engine gets
// the track in its order and need not sort it again. A file may hold the events of one tick in
// another order than the engine's: each tick's kept events are sorted alone, which gives what
// sorting the whole track would, before the added events of that tick join them.
struct TrackBuilder {
    std::vector<MidiEvent>& events;
    const std::vector<MidiEvent>& added;  // in the engine's order
    size_t nextAdded = 0;
    // The kept events of the latest tick, from events[tickStart] on.
    bool inTick = false;
    uint32_t tick = 0;
    size_t tickStart = 0;
    bool tickSorted = true;

    void Keep(const MidiEvent& event, uint32_t atTick) {
        if (inTick && atTick != tick) FinishTick();
        if (!inTick) {
            while (nextAdded < added.size() && added[nextAdded].tick < atTick) events.push_back(added[nextAdded++]);
            inTick = true;
            tick = atTick;
            tickStart = events.size();
            tickSorted = true;
        }
        events.push_back(event);
        events.back().tick = atTick;
        const size_t n = events.size();
        tickSorted = tickSorted && (n - tickStart < 2 || !Before(events[n - 1], events[n - 2]));
    }
    void FinishTick() {
        const auto first = events.begin() + static_cast<std::ptrdiff_t>(tickStart);
        if (!tickSorted) std::stable_sort(first, events.end(), Before);
        const size_t keptEnd = events.size();
        while (nextAdded < added.size() && added[nextAdded].tick == tick) events.push_back(added[nextAdded++]);
        if (events.size() > keptEnd)
            std::inplace_merge(first, events.begin() + static_cast<std::ptrdiff_t>(keptEnd), events.end(), Before);
        inTick = false;
    }
    void Finish() {
        if (inTick) FinishTick();
        events.insert(events.end(), added.begin() + static_cast<std::ptrdiff_t>(nextAdded), added.end());
        nextAdded = added.size();
    }
};

// An event added to the track at `tick`.
void Add(std::vector<MidiEvent>* added, const MidiEvent& event, uint32_t tick) {
    added->push_back(event);
    added->back().tick = tick;
}

// Whether the event ends a note begun before the cleared time that reaches into it: the note
// ends where that time begins.
bool IsCutEnd(const Plan& plan, const NotePairs& notes, uint32_t index) {
    const int64_t noteStart = notes.StartOfEnd(index);
    return noteStart >= 0 && noteStart < plan.clearFrom && notes.events[index].tick >= plan.clearFrom;
}

// The ends of the notes cut at the cleared time's start, there, in the track's order. They end
// notes begun before that time, which the pairing holds.
void AddCutEnds(const Plan& plan, const EventCopy& copy, const NotePairs& notes, std::vector<MidiEvent>* added) {
    std::vector<uint32_t> ends;
    for (uint32_t i = 0; i < copy.count && copy.events[i].tick < plan.clearFrom; ++i)
        if (notes.IsNote(i) && IsCutEnd(plan, notes, notes.partner[i])) ends.push_back(notes.partner[i]);
    std::sort(ends.begin(), ends.end());
    for (uint32_t end : ends) Add(added, copy.events[end], plan.clearFrom);
}

// Builds the cleared track's events that stay, moved as the plan says; the cut note ends are
// among the added events. Whether any event changed.
bool ClearTrack(const Plan& plan, const EventCopy& copy, const NotePairs& notes, TrackBuilder* built) {
    bool changed = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        const MidiEvent& event = copy.events[i];
        const uint32_t tick = event.tick;
        const int64_t noteStart = notes.StartOfEnd(i);
        if (IsCutEnd(plan, notes, i)) {
            changed = changed || tick != plan.clearFrom;
        } else if (event.status == MIDI_META_END_OF_TRACK && Cleared(plan, tick)) {
            changed = changed || tick != plan.clearFrom;
            built->Keep(event, plan.clearFrom);
        } else if (Cleared(plan, noteStart >= 0 ? static_cast<uint32_t>(noteStart) : tick)) {
            changed = true;  // in the cleared time, or the end of a note that starts there
        } else {
            changed = changed || Moved(plan, tick) != tick;
            built->Keep(event, Moved(plan, tick));
        }
    }
    return changed;
}

bool IsNoteEnd(const MidiEvent& event) {
    return StatusKind(event.status) == kNoteOffStatus ||
           (StatusKind(event.status) == kNoteOnStatus && event.data.bytes[1] == 0);
}

// The events at the insert point, where time is inserted, as indices [first, second): the ones
// that may end a note begun before it, which then stays. None when the plan inserts no time.
using IndexRange = std::pair<uint32_t, uint32_t>;
IndexRange AtInsertPoint(const Plan& plan, const EventCopy& copy) {
    if (plan.shiftBy <= 0 || plan.shiftFrom == 0 || plan.shiftFrom > kLastTick) return {0, 0};
    const uint32_t tick = static_cast<uint32_t>(plan.shiftFrom);
    const MidiEvent* begin = copy.events;
    const MidiEvent* end = copy.events + copy.count;
    const MidiEvent* first =
        std::lower_bound(begin, end, tick, [](const MidiEvent& e, uint32_t t) { return e.tick < t; });
    const MidiEvent* last =
        std::upper_bound(first, end, tick, [](uint32_t t, const MidiEvent& e) { return t < e.tick; });
    return {static_cast<uint32_t>(first - begin), static_cast<uint32_t>(last - begin)};
}

// Whether the event at the insert point ends a note begun before it, and so stays there.
bool StaysAtInsertPoint(const NotePairs& notes, uint32_t index) {
    const int64_t noteStart = notes.StartOfEnd(index);
    return IsNoteEnd(notes.events[index]) && noteStart >= 0 && noteStart < notes.events[index].tick;
}

// Builds the track's events moved as the plan says; the note ends that stay at the insert point
// (paired in `notes` where there are any) are among the added events. Whether any event moved.
bool MoveTrack(const Plan& plan, const EventCopy& copy, IndexRange insertPoint, const NotePairs* notes,
               TrackBuilder* built) {
    bool changed = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        const uint32_t tick = copy.events[i].tick;
        if (notes && i >= insertPoint.first && i < insertPoint.second && StaysAtInsertPoint(*notes, i)) continue;
        changed = changed || Moved(plan, tick) != tick;
        built->Keep(copy.events[i], Moved(plan, tick));
    }
    return changed;
}

// Applies the plan to one track, putting the built events in place of its events; the copy they
// came from goes to the undo step. False when the track stays as it was. `room` holds the
// track's events after the edit; the tracks use it in turn, so that a large song's memory for
// them is made ready once.
bool ApplyToTrack(const Plan& plan, uint32_t track, std::vector<MidiEvent>& room, bool* failed) {
    // A track that ends before the first tick the plan changes, and gets nothing, stays as it is
    // without a copy of its events.
    const bool clears = Clears(plan, track);
    const uint64_t firstChanged = clears ? std::min<uint64_t>(plan.clearFrom, plan.shiftFrom) : plan.shiftFrom;
    const uint64_t end = MidiTrackGet(Song(), track, MIDI_TRACK_END_TICK);
    const bool getsEvents = ClipHolds(plan, track) ||
                            std::any_of(plan.extras.begin(), plan.extras.end(),
                                        [track](const StateEvent& extra) { return extra.track == track; });
    if (end != MIDI_FAILURE && end < firstChanged && !getsEvents) return false;
    EventCopy copy(Song(), track);
    // The events the edit adds, known before the kept ones are put in place. Notes are paired
    // where the edit cuts them, and where an end lies at the insert point.
    std::vector<MidiEvent> added;
    std::optional<NotePairs> notes;
    const IndexRange insertPoint = AtInsertPoint(plan, copy);
    if (clears) {
        // A note begun at or after the cleared time's end, and its end, stay or go as any event there.
        notes.emplace(copy, plan.clearTo);
        AddCutEnds(plan, copy, *notes, &added);
    } else if (std::any_of(copy.events + insertPoint.first, copy.events + insertPoint.second, IsNoteEnd)) {
        notes.emplace(copy, static_cast<uint32_t>(plan.shiftFrom));
        for (uint32_t i = insertPoint.first; i < insertPoint.second; ++i)
            if (StaysAtInsertPoint(*notes, i)) added.push_back(copy.events[i]);
    }
    if (ClipHolds(plan, track))
        for (MidiEvent event : (*plan.clip)[track]) {
            event.tick += plan.clipAt;
            added.push_back(event);
        }
    for (const StateEvent& extra : plan.extras)
        if (extra.track == track) added.push_back(EventOf(extra));
    std::stable_sort(added.begin(), added.end(), Before);
    // Every event of the copy is kept or added at most once.
    room.clear();
    room.reserve(size_t{copy.count} + added.size());
    TrackBuilder built{room, added};
    const bool changed = clears ? ClearTrack(plan, copy, *notes, &built)
                                : MoveTrack(plan, copy, insertPoint, notes ? &*notes : nullptr, &built);
    built.Finish();
    if (!changed && added.empty()) return false;
    *failed = !EditReplaceEvents(track, static_cast<uint32_t>(room.size()), room.data(), &copy) || *failed;
    return true;
}

// The latest tick of the song, end-of-track events included; 0 for an empty song.
uint64_t SongEndTick() {
    const uint64_t end = MidiGet(Song(), MIDI_SONG_END_TICK);
    return end == MIDI_FAILURE ? 0 : end;
}

// Makes the plan one edit step, adding tracks up to `tracksNeeded`.
SectionResult Apply(Plan& plan, uint32_t tracksNeeded = 0) {
    if (!plan.keeps.empty()) AddKeeps(plan, ReadStateEvents(KeepsReach(plan)));
    BeginEdit();
    bool failed = false, changed = false;
    while (!failed && TrackCount() < tracksNeeded) {
        failed = !EditInsertTrack(TrackCount());
        changed = true;
    }
    std::vector<MidiEvent> room;
    for (uint32_t track = 0; !failed && track < TrackCount(); ++track)
        changed = ApplyToTrack(plan, track, room, &failed) || changed;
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
    EventCopy copy(Song(), track);
    const NotePairs notes(copy, toTick);
    std::vector<MidiEvent> section;
    for (uint32_t i = 0; i < copy.count; ++i) {
        MidiEvent& event = copy.events[i];
        int64_t tick = -1;
        if (notes.IsNote(i)) {
            // The events of a note with an end go where the note, cut to the range, starts and ends.
            const uint32_t other = notes.partner[i];
            const bool isStart = i < other;
            const uint32_t start = isStart ? event.tick : copy.events[other].tick;
            const uint32_t end = isStart ? copy.events[other].tick : event.tick;
            if (start < toTick && (start >= fromTick || end > fromTick))
                tick = isStart ? std::max(start, fromTick) - fromTick : std::min(end, toTick) - fromTick;
        } else if (event.tick >= fromTick && event.tick < toTick && event.status != MIDI_META_END_OF_TRACK) {
            tick = event.tick - fromTick;
        }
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
        const std::vector<StateEvent> state = ReadStateEvents(at);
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
