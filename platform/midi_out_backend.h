// Inside the MIDI output layer: the table of functions that each kind of device (a backend)
// fills in its own file, and the little the backends share. midi_out.cpp keeps one table and one
// state pointer per open device; a backend never reaches back into it, which lets the system
// ports and the synthesizer live in modules of their own (backend_module.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "captured_message.h"

// Which MIDI system a port belongs to.
enum class MidiSystem : uint8_t { kAlsa, kJack, kNone };

// A device that a backend offers to users: an output, or for inputs a source.
struct MidiOutDevice {
    std::string name;       // as users see it
    std::string address;    // what the backend finds it by again: a port's name, a soundfont file
    int32_t index;          // a port's place in the system's list when it was scanned, else -1
    bool defaultCandidate;  // may be opened as the default output (or input)
    MidiSystem system = MidiSystem::kNone;
    bool ownPort = false;   // the program's own input port, which other programs connect to
};

// What an open input hands on, on the backend's own thread: one message or several (a backend
// may pass running status or a system-exclusive message whole), and the seconds since the
// previous delivery by the system's own clock, or a negative number when it has none.
using MidiInDeliver = void (*)(void* user, double secondsSincePrevious, const uint8_t* bytes, size_t size);

struct MidiTransportState;
struct MidiTimeline;

// JACK's transport as the module of the system's ports reaches it (midi_transport.h).
struct MidiTransportBackend {
    bool (*query)(MidiTransportState* state);
    void (*start)();
    void (*stop)();
    void (*locate)(double positionSeconds);
    void (*watch)(void (*wake)(void* user), void* user);
    // Null lets go of leading.
    bool (*lead)(const MidiTimeline* timeline);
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
    // Optional, all or none: the sources of MIDI input in their listing order; opening one (its
    // messages go to `deliver` until it is closed; null when it is gone or refuses); whether the
    // source of an open input is still there; closing it, which returns only once no delivery
    // runs any more.
    std::vector<MidiOutDevice> (*list_inputs)();
    void* (*open_input)(const MidiOutDevice* device, MidiInDeliver deliver, void* user);
    bool (*input_present)(void* state);
    void (*close_input)(void* state);
    // Optional: the transport of the system's ports.
    const MidiTransportBackend* transport;
};

// Built into the output layer. The system's ports (midi_out_rtmidi.cpp) and the built-in
// synthesizer (midi_out_synth.cpp) are modules, reached through their kMidiOutModuleEntry.
extern const MidiOutBackend kCaptureBackend;  // midi_out_capture.cpp: records for tests
extern const MidiOutBackend kNullBackend;     // midi_out_null.cpp: ignores everything

// The controller half of a reset, through the backend's own send: on every channel the sustain
// pedal goes up, then Reset All Controllers and All Notes Off.
void send_controller_reset(void (*send)(void* state, uint32_t message), void* state);

// The module of the system's ports, loaded on first use (midi_out.cpp); null, with the reason in
// *problem, when it cannot be loaded.
const MidiOutBackend* system_port_backend(std::string* problem);
