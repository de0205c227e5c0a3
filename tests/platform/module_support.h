// The output modules as the build tree holds them, for tests that ask a backend directly.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend_module.h"
#include "midi_out_backend.h"

// The built-in synthesizer's devices as its module lists them: none when no General MIDI
// soundfont is installed.
inline std::vector<MidiOutDevice> synth_module_devices() {
    std::string problem;
    const MidiOutBackend* synth = backend_module_load(backend_module_folders(), kSynthModuleFile, &problem);
    EXPECT_NE(synth, nullptr) << problem;
    return synth != nullptr ? synth->list() : std::vector<MidiOutDevice>{};
}
