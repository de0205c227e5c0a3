// Edits of a section of the song's time across every track: inserting empty time or bars,
// deleting time, and copying, cutting and pasting a range with its time. Each change is one
// edit step (edit_bracket.h) over every track it changes.
//
// What moves: every event at or after the place where time is inserted or deleted, on every
// track, end-of-track events included. Notes are cut where time is cut: a note that starts
// before a cleared range and reaches into it ends at the range's start; a note that starts
// inside goes, also when it ends after the range. A note that crosses an insert point keeps its
// start and is held through the new time; one that ends there keeps its end. Tempo, time and
// key signatures in force where the song goes on after an edit stay in force there: where the
// edit would change them, a copy of the one that was in force is put there.
#pragma once

#include "document.h"

#include <cstdint>

enum class SectionResult {
    kDone,
    kUnchanged,     // nothing stood where the edit would change the song
    kEmptyClip,     // no section copied yet
    kPastLastTick,  // an event would move past the last tick a song holds (2^32 - 1)
    kTooManyTracks, // the paste needs more tracks than a song holds
    kFailed,        // the engine refused; the song is as it was
};

// Inserts `lengthTicks` of empty time at `atTick`. At tick 0, where nothing stands before the
// song's start, the tempo and signatures of tick 0 stay there too (a copy stays while the
// originals move with what follows), so that the new time plays as the song began.
SectionResult InsertTime(uint32_t atTick, uint32_t lengthTicks);

// Where InsertBars puts its bars and how long they are: `bars` bars of the meter in force just
// before the bar that holds `tick` (at tick 0, the meter of tick 0), from that bar's start.
struct BarInsertion {
    uint32_t atTick;
    uint64_t lengthTicks;
};
BarInsertion BarsToInsert(uint32_t tick, uint32_t bars);

// Inserts `bars` whole bars at the start of the bar that holds `tick` (BarsToInsert). A time
// signature at that bar's start moves with what follows, and the new bars keep the meter before
// it. Where that signature had cut the bar before it short, a copy of the earlier meter's
// signature is put at the insert point, so that the new bars start on a bar line of their own
// and every bar stays whole.
SectionResult InsertBars(uint32_t tick, uint32_t bars);

// Removes the range's time on every track: its events go and everything after it moves left by
// the range's length. A range reaching past the song's end removes up to the end.
SectionResult DeleteTime(const TimeRange& range);

// Copies the range of every track into the document's section clipboard: notes, controllers,
// programs, system exclusive, tempo, signatures, markers and texts, not end-of-track events.
// Notes crossing the range's edges are cut to it. kUnchanged when the range is empty.
SectionResult CopySection(const TimeRange& range);
// Copies the range, then deletes its time.
SectionResult CutSection(const TimeRange& range);

enum class PasteMode {
    kInsertTime,  // the section's time is inserted at the paste point first
    kOver,        // the section's time is cleared on each track the section brings events to
};
// Pastes the section clipboard at `atTick` (exactly, no grid), its ticks rescaled from the
// division it was copied at to the song's. Clipboard track n goes to track n; tracks the song
// lacks are added, up to the last clipboard track that holds events.
SectionResult PasteSection(uint32_t atTick, PasteMode mode);
