// The built-in synthesizer's device as users see it: found from the system's General MIDI
// soundfont alone, without FluidSynth, so that listing it does not load the synthesizer's module
// (which loads FluidSynth and the audio libraries behind it, tens of milliseconds of a start).
#pragma once

#include <string>
#include <vector>

#include "midi_out_backend.h"

// Path of the system's General MIDI soundfont, or "" when none is installed.
std::string synth_soundfont_path();

// One device where a soundfont is installed, none otherwise. It comes after the system's ports,
// which are the better default when the user has a synthesizer running.
std::vector<MidiOutDevice> synth_devices();
