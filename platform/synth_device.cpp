#include "synth_device.h"

#include "file_facts.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Where Debian and other distributions put a General MIDI soundfont, the system's chosen one first.
constexpr const char* kSoundfontPaths[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2",
};

// A SoundFont 2 file is a RIFF file of form "sfbk".
constexpr size_t kRiffHeaderBytes = 12;

bool is_soundfont(const char* path) {
    if (!file_is_regular(path)) return false;
    // POSIX reads, not a C++ stream: the streams would bring their locale machinery into the
    // engine library, and every program that loads it would pay for that.
    int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    char header[kRiffHeaderBytes] = {};
    const bool whole = read(file, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    close(file);
    return whole && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "sfbk", 4) == 0;
}

// The file name without folder and extension, resolving the system's "default" link first.
std::string soundfont_title(const std::string& path) {
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    size_t slash = target.rfind('/');
    std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

std::string synth_soundfont_path() {
    for (const char* path : kSoundfontPaths) {
        if (is_soundfont(path)) return path;
    }
    return "";
}

std::vector<MidiOutDevice> synth_devices() {
    std::string soundfont = synth_soundfont_path();
    if (soundfont.empty()) return {};
    std::string name = "Built-in synthesizer (FluidSynth, " + soundfont_title(soundfont) + ")";
    return {MidiOutDevice{name, soundfont, -1, true}};
}
