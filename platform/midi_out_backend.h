// Inside the MIDI output layer: the table of functions that each kind of device (a backend)
// fills in its own file, and the little the backends share. midi_out.cpp keeps one table and one
// state pointer per open device; a backend never reaches back into it, which lets the system
// ports and the synthesizer live in modules of their own (backend_module.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "captured_message.h"

// A device that a backend offers to users.
struct MidiOutDevice {
    std::string name;       // as users see it
    std::string address;    // what the backend finds it by again: a port's name, a soundfont file
    int32_t index;          // a port's place in the system's list when it was scanned, else -1
    bool defaultCandidate;  // may be opened as the default output
};

// `state` is what the backend's open returned. Pointers said to be optional may be null.
struct MidiOutBackend {
    // The devices offered to users, in their listing order. Optional: a backend without it
    // is opened only by its own function (midi_out_open_null, midi_out_open_capture).
    std::vector<MidiOutDevice> (*list)();
    // Opens one of the listed devices, or the only device of a backend that lists none
    // (`device` null). Null when it is gone or refuses.
    void* (*open)(const MidiOutDevice* device);
    // Optional: opens a device that makes sound only when render asks for it; null when it cannot.
    void* (*open_renderer)(int32_t sampleRateHz);
    // A short message: status in bits 0-7, first data byte in bits 8-15, second in bits 16-23.
    void (*send)(void* state, uint32_t message);
    // Turns off every sounding note and returns the controllers to their defaults.
    void (*reset)(void* state);
    // Optional: the next frames of stereo, left sample first, full scale at -1 and 1; false with
    // nothing written when this device does not render on request.
    bool (*render)(void* state, int32_t frames, float* interleavedStereo);
    // Optional, both or neither: what the device received, and forgetting it.
    std::vector<CapturedMessage> (*captured)(const void* state);
    void (*clear_captured)(void* state);
    void (*close)(void* state);
};

// Built into the output layer. The system's ports (midi_out_rtmidi.cpp) and the built-in
// synthesizer (midi_out_synth.cpp) are modules, reached through their kMidiOutModuleEntry.
extern const MidiOutBackend kCaptureBackend;  // midi_out_capture.cpp: records for tests
extern const MidiOutBackend kNullBackend;     // midi_out_null.cpp: ignores everything

// The controller half of a reset, through the backend's own send: on every channel the sustain
// pedal goes up, then Reset All Controllers and All Notes Off.
void send_controller_reset(void (*send)(void* state, uint32_t message), void* state);
