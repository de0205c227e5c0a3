/*
 * Reads the arguments from left to right into one CommandLine and stops at the first one it
 * refuses, keeping the fields already set beside the error text.
 */
#include "command_line.h"

#include <cstdlib>
#include <cstring>

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnd = false;
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const char* arg = argv[i];
        // A value option standing last fails its own test and ends in the final branch, so a
        // trailing `--track` is reported as an unknown option.
        const bool hasValue = i + 1 < argc;
        // A lone "-" counts as a file name, and so does everything after "--": `-- -a.mid` opens
        // -a.mid.
        if (optionsEnd || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            if (!line.file.empty()) line.error = "only one file can be opened";
            else line.file = arg;
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            line.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.version = true;
        } else if (std::strcmp(arg, "--quit-after-first-paint") == 0) {
            line.quitAfterFirstPaint = true;
        } else if (hasValue && std::strcmp(arg, "--screenshot") == 0) {
            // The increment consumes the value, even one that begins with a dash, so the loop does
            // not read it again as a file or option.
            line.screenshot = argv[++i];
        } else if (hasValue && std::strcmp(arg, "--open") == 0) {
            if (!line.file.empty()) line.error = "only one file can be opened";
            else line.file = argv[++i];
        } else if (hasValue && std::strcmp(arg, "--track") == 0) {
            line.track = std::atoi(argv[++i]);
        } else {
            line.error = std::string("unknown option ") + arg;
        }
    }
    return line;
}

std::string UsageText() {
    return "Usage: tonewerk [FILE]\n"
           "An editor and player for Standard MIDI Files. Opens FILE, or starts with a new song.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n";
}
