// The note fields: a row above the lane with the selected notes' start (bar.beat.tick, counted
// from 1.1.0), length (ticks), key, velocity and channel (1-16), each a range such as "60-64"
// where the notes differ. A value typed into a box and Enter sets every selected note; "+n" or
// "-n" changes each by n (ticks for start and length). Each change is one edit. The boxes are
// empty while nothing is selected.
#pragma once

#include "selected_notes.h"
#include "view_state.h"

class Fl_Input;

// Made as a child of the window being built, as the view's other widgets; the window deletes
// it, ForgetNoteFields then drops the pointers.
void CreateNoteFields();
void ForgetNoteFields();
// Shows or hides the row; the view lays itself out again.
void ShowNoteFields(bool shown);
bool NoteFieldsShown();
// The height the layout gives the row: 0 while hidden.
int NoteFieldsHeight();
// Puts the row in `area` (client coordinates), shown while the note fields are.
void PlaceNoteFields(const ViewRect& area);
// The boxes follow the song and the selection; the paint calls it. While the song plays they
// follow edits of the track only, so that following the play position reads no track.
void RefreshNoteFields();
// A property's box, for typing into it.
Fl_Input* NoteFieldBox(NoteProperty property);
