// The shared engine library exports the engine's C functions and nothing else.
#include "engine_support.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

namespace {

const std::vector<std::string> kExports = {
    "MidiOpen", "MidiCreate", "MidiClose", "MidiEncode", "MidiCleanEvents", "MidiFreeBuffer",
    "MidiPlay", "MidiStop", "MidiPause", "MidiNext", "MidiReset",
    "MidiSuspend", "MidiResume", "MidiSilence",
    "MidiInsertTrack", "MidiRemoveTrack", "MidiInsertTrackEvents", "MidiRemoveTrackEvents",
    "MidiGetTrackEvents", "MidiFilterTrackEvents",
    "MidiQuery", "MidiGet", "MidiSet", "MidiTrackGet", "MidiTrackSet", "MidiEventGet", "MidiEventSet",
    "btldw", "btlw",
};

TEST(SharedLibrary, ResolvesEveryExportedName) {
    void* library = dlopen(TONEWERK_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExports) EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;

    // Used through the library alone: a song made, given a track, measured and closed.
    using Create = int32_t (*)(int32_t, uint32_t, MidiSong**);
    using Insert = int32_t (*)(MidiSong*, uint32_t);
    using Get = uint64_t (*)(MidiSong*, uint32_t);
    using Close = int32_t (*)(MidiSong*);
    auto create = reinterpret_cast<Create>(dlsym(library, "MidiCreate"));
    auto insert = reinterpret_cast<Insert>(dlsym(library, "MidiInsertTrack"));
    auto get = reinterpret_cast<Get>(dlsym(library, "MidiGet"));
    auto close = reinterpret_cast<Close>(dlsym(library, "MidiClose"));
    MidiSong* song = nullptr;
    ASSERT_EQ(create(MIDI_DEVICE_NONE, 96, &song), 1);
    EXPECT_EQ(insert(song, 0), 1);
    EXPECT_EQ(get(song, MIDI_SONG_ENCODED_SIZE), 28u);
    EXPECT_EQ(close(song), 1);
    // The library stays loaded: unloading it would drop its handle registry without running
    // the registry's destructor under the leak checker's eyes.
}

TEST(SharedLibrary, ExportsNothingElse) {
    std::string command = std::string("nm -D --defined-only ") + TONEWERK_ENGINE_LIBRARY + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[400] = {};
        unsigned long long address;
        if (std::sscanf(line, "%llx %c %399s", &address, &type, name) == 3 && (type == 'T' || type == 'D' || type == 'B' || type == 'W' || type == 'V'))
            defined.push_back(name);
    }
    ASSERT_EQ(pclose(pipe), 0) << "nm failed";
    std::sort(defined.begin(), defined.end());
    std::vector<std::string> expected = kExports;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(defined, expected);
}

// The names (up to ".so") of the libraries the engine library may load: the C and C++ runtime,
// the ALSA library, and a sanitizer's runtime in the builds that use one. The output backends'
// libraries (RtMidi, FluidSynth and what they bring) are loaded only by output modules.
const std::vector<std::string> kAllowedLibraries = {
    "linux-vdso", "ld-linux-x86-64", "ld-linux-aarch64", "ld-linux", "libc", "libm", "libdl", "libpthread", "librt",
    "libstdc++", "libgcc_s", "libasound", "libasan", "libubsan", "libtsan",
};

// What `ldd` lists for a file: every library loaded with it, directly or not, by name.
std::vector<std::string> LoadedLibraries(const std::string& file) {
    std::vector<std::string> names;
    FILE* pipe = popen(("ldd " + file + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[512] = {};
        if (std::sscanf(line, " %511s", name) != 1) continue;
        std::string path = name;
        std::string base = path.substr(path.rfind('/') + 1);
        names.push_back(base.substr(0, base.find(".so")));
    }
    EXPECT_EQ(pclose(pipe), 0) << "ldd failed";
    return names;
}

TEST(SharedLibrary, LoadsOnlyTheRuntime) {
    std::vector<std::string> loaded = LoadedLibraries(TONEWERK_ENGINE_LIBRARY);
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "libc"), loaded.end()) << "ldd listed no C runtime";
    for (const std::string& name : loaded)
        EXPECT_NE(std::find(kAllowedLibraries.begin(), kAllowedLibraries.end(), name), kAllowedLibraries.end())
            << TONEWERK_ENGINE_LIBRARY << " loads " << name;
}

}  // namespace
