// Output backends that need big libraries (RtMidi, FluidSynth) live in modules of their own,
// loaded the first time one of their devices is listed or opened, so that a program that never
// does so (a command-line reader, a program linking the engine library) never loads them.
//
// A module is a shared object in a folder named "tonewerk" beside the library directory of the
// program or engine library that runs this code: installed, <libdir>/tonewerk beside
// libtonewerk-engine.so, reached from <bindir> as <bindir>/<bin-to-lib>/tonewerk; the build tree
// keeps the same shape. It exports kMidiOutModuleEntry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MidiOutBackend;

// Raised whenever MidiOutBackend or MidiOutDevice changes, so that a module left over from
// another build is refused instead of being called with the wrong layout.
constexpr uint32_t kMidiOutModuleVersion = 3;

// The function each module exports: its table when `version` is the one it was built for,
// else null.
constexpr const char* kMidiOutModuleEntry = "tonewerk_midi_out_backend";
using MidiOutModuleEntry = const MidiOutBackend* (*)(uint32_t version);

// The modules' file names.
constexpr const char* kSystemPortModuleFile = "midi-out-rtmidi.so";
constexpr const char* kSynthModuleFile = "midi-out-fluidsynth.so";

// The folders a module is looked for in, in order.
std::vector<std::string> backend_module_folders();

// The path of `fileName` in the first of `folders` that holds it; "" when none does.
std::string backend_module_path(const std::vector<std::string>& folders, const std::string& fileName);

// Loads `fileName` from the first of `folders` that holds it and returns its table; the module
// stays loaded for the life of the process. Null, with a reason users can act on in *problem,
// when no folder holds it or it cannot be loaded (a library it needs is missing, it is not a
// module of this program, or it was built for another version).
const MidiOutBackend* backend_module_load(const std::vector<std::string>& folders, const std::string& fileName,
                                          std::string* problem);
