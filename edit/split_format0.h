// Turns the one track of a song read from a format-0 file into one track of meta and system
// events followed by one track per channel that has events, in ascending channel order.
#pragma once

// Works on track 0 of the current song, as one edit (edit_bracket.h), so it leaves the song
// marked unsaved; opening a file, which splits it, marks it saved again.
void SplitFormat0();
