// The decoder window: a song's plain-text listing (decoder_listing.h) in a resizable window with
// a fixed-pitch font. The text can be selected and copied (Ctrl+C), searched (Ctrl+F, then F3
// for the next hit) and saved as a text file (Ctrl+S).
#pragma once

#include "tonewerk_engine.h"

#include <string>

enum DecoderResult : int { kDecoderNotShown = 0, kDecoderClosed = 2 };

// Shows the listing of `song`, read from `songPath` (empty for a song never saved), and returns
// when the window is closed; the window is modal. With a null song it first asks for a file and
// lists that one, opened without an output and closed afterwards. File dialogs start in
// `folder`, or beside the song's file. The listing is built a piece at a time while the window
// is open, with its progress in the title; the first screen shows at once. kDecoderNotShown
// when no file was chosen or it could not be read.
int ShowDecoder(MidiSong* song, const std::string& songPath, const std::string& folder);
