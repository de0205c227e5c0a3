// The program's arguments: tonewerk [FILE], --help, --version, and the hidden options that the
// documentation's screenshot and the start-up benchmark use.
#pragma once

#include <string>

struct CommandLine {
    std::string file;        // to open at start; empty for a new song
    bool help = false;
    bool version = false;
    std::string error;       // why the arguments were refused; empty when they were not
    // Hidden: --screenshot OUT.png [--track N] writes the window to OUT.png and quits;
    // --quit-after-first-paint quits once the window is painted. --open FILE is FILE.
    std::string screenshot;
    int track = 0;
    bool quitAfterFirstPaint = false;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);
// What --help prints.
std::string UsageText();
