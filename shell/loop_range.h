// The player's loop follows the song's time range (g_document.range).
#pragma once

// Gives the song the range as the part its loop plays (engine song properties
// MIDI_SONG_LOOP_START and MIDI_SONG_LOOP_END), the whole song while no range is chosen. Runs at
// every change notice, so the loop follows each change of the range, each edit and each song.
void KeepLoopRange();
