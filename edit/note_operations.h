// The note edits of one track: select all, copy, cut, paste, delete, move (and transpose) and
// resize. The selection is each event's mark word. Every change is one undo step.
#pragma once

#include <cstdint>

// Marks every note-on and note-off of the track and unmarks every other event. No edit.
void SelectAllNotes(uint16_t track);
// Puts copies of the marked events in the clipboard, with the division they were copied at;
// false, with the clipboard as it was, when nothing is marked.
bool CopySelection(uint16_t track);
void CutSelection(uint16_t track);
// Inserts the clipboard at the play position, its ticks scaled from the clipboard's division to
// the song's; afterwards exactly the pasted events are marked, and they take the channel of the
// program change in force where they land.
void PasteClipboard(uint16_t track);
// Removes the marked events.
void DeleteSelection(uint16_t track);
// Moves the marked notes (every note when none is marked) by the deltas. A note that would
// start before tick 0 or leave keys 0-127 stays where it is. Moved notes take the channel of
// the last program change at or before them.
void MoveNotes(uint16_t track, int32_t tickDelta, int32_t keyDelta);
// Drags the marked note starts or ends that lie at `anchorTick` to `mouseTick`; a start dragged
// past its end turns the note around.
void ResizeNotes(uint16_t track, int32_t anchorTick, int32_t mouseTick);
// Adds one unselected note of velocity 64 (its end a note-on of velocity 0) on the channel of
// the track's last channel message at or before `tick` (0 when there is none). A note before
// tick 0 or outside keys 0-127 is refused; a length below 1 tick becomes 1.
bool InsertNote(uint16_t track, int64_t tick, int key, int64_t lengthTicks);
