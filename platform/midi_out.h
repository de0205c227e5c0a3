// MIDI output devices: the system's ports, the built-in synthesizer, and two devices that
// are never listed to users: a null device and a capture device that records what it is sent.
//
// Handles are plain pointers. Every function accepts a handle that is null, closed or never
// opened and then does nothing (and returns false or an empty result), so a stale handle
// held by a song can never crash a send. All functions are safe to call from any thread;
// sends come from the player's timer thread while the GUI thread lists or opens devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "captured_message.h"

struct MidiOut;

constexpr int32_t kMidiOutDefault = -1;  // pick the best output that opens
constexpr int32_t kMidiOutNone = -2;     // no device at all

// Devices listed to users, ids 0 .. count-1, in a stable order for the life of the process
// unless midi_out_rescan() is called. The first listing loads the module of the system ports;
// the built-in synthesizer is listed from its soundfont while its module is installed, and its
// module loads when it is first opened. A kind of device whose module is missing or has failed
// to load is left out.
int32_t midi_out_count();
std::string midi_out_name(int32_t id);
void midi_out_rescan();
// Whether the default output would be a port of the ALSA sequencer while a JACK server runs:
// programs of JACK's hear nothing from it (unless the user bridges the two).
bool midi_out_default_unheard();

// Why kinds of devices are left out, one line each ("built-in synthesizer: cannot load ...");
// empty when every module loaded. Loads the modules if that has not happened yet, so that a
// listing made afterwards leaves out what could not be loaded.
std::vector<std::string> midi_out_unavailable();

// The same for the built-in synthesizer alone; empty when its module loaded.
std::string midi_out_synth_unavailable();

// Opens device `id` (or the default for kMidiOutDefault). False when the id is unknown or
// the device refuses; *out is then left alone.
bool midi_out_open(int32_t id, MidiOut** out);
MidiOut* midi_out_open_null();
MidiOut* midi_out_open_capture();

// The built-in synthesizer without audio output, for writing a song to a sound file: it makes
// sound only when midi_out_synth_render asks for it, and needs no sound card. Null when its
// module cannot be loaded (midi_out_unavailable says why), no General MIDI soundfont is
// installed, or the rate is outside 8000 .. 96000 frames per second.
MidiOut* midi_out_open_synth_render(int32_t sampleRate);
// Renders the next `frames` frames of a device from midi_out_open_synth_render as stereo, left
// sample first, full scale at -1 and 1. Floating point, undithered, so that a gain applied
// afterwards raises only the sound. False, with nothing written, for any other handle.
bool midi_out_synth_render(MidiOut* out, int32_t frames, float* interleavedStereo);

bool midi_out_is_open(const MidiOut* out);

// A short message: status in bits 0-7, first data byte in bits 8-15, second in bits 16-23.
void midi_out_send(MidiOut* out, uint32_t message);
// Turns off every sounding note on all 16 channels and returns the controllers to their
// defaults (sustain released, pitch bend centred; volume, pan and programs are kept).
void midi_out_reset(MidiOut* out);
void midi_out_close(MidiOut* out);

// What a capture device received, in order. A reset shows as one entry with `reset` set.
std::vector<CapturedMessage> midi_out_captured(const MidiOut* out);
void midi_out_clear_captured(MidiOut* out);
