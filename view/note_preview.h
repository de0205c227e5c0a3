// Sounding keys at once, without the player: a press on the keyboard column, a drag along it,
// or a piano letter of the computer keyboard. Messages go straight to the song's output, on the
// current track's channel with its bank and program, and only while the view is at rest and the
// player is not playing.
#pragma once

#include <cstdint>

// The chosen note length in ticks, with which step input adds notes; 0 while the select tool
// is chosen.
int64_t StepLengthTicks();
// All Sound Off on every channel.
void AllSoundOff();
// Sounds `key` (0-127) with velocity 64 after the track's bank, program, volume, pan and
// expression; a track without a channel message sounds nothing, and so does a key outside 0-127.
void PreviewNoteOn(int key);
// The semitone above the keyboard's base note that a letter key plays (A 0, W 1, S 2, E 3,
// D 4, F 5, T 6, G 7, Y 8, H 9, U 10, J 11, K 12, O 13, L 14, P 15), -1 for any other key.
int KeyToSemitone(int letter);
// A piano letter pressed and released; `letter` is the upper-case letter. The release ends the
// note that the press sounded, whatever the key position is by then.
void PianoLetterDown(int letter);
void PianoLetterUp(int letter);
// Forgets the held letters: the keyboard went elsewhere, and their releases will not come.
void ForgetPianoLetters();
