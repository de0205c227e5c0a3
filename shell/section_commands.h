// The Edit menu's section commands (edit/section_edits.h): time inserted, deleted, copied, cut
// and pasted across every track, each change one undo step. The range is the document's; the
// bars and pastes go to the play position. What cannot be done is said in a message.
#pragma once

// Asks how many bars, and inserts them at the start of the bar of the play position.
void InsertBarsAtPlayPosition();
void InsertRangeTime();
void DeleteRangeTime();
void CopyRange();
void CutRange();
void PasteRangeInsertingTime();
void PasteRangeOver();
