// Reading a song for the command-line tools, with the reason when it cannot be read and a
// warning when only part of it could be.
#pragma once

#include "tonewerk_engine.h"

#include <string>

struct OpenedSong {
    MidiSong* song = nullptr;  // null when it could not be read; the caller closes it
    std::string error;         // why not: the system's reason, no regular file, an empty file, no
                               // MIDI file, a header cut short, or the byte where the file is damaged
    std::string warning;       // for a damaged file: where, and how much of it was read
};

OpenedSong OpenSongForTool(const char* path);
