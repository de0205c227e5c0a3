// Inside the MIDI output layer: the device record behind a MidiOut handle and the free functions
// that each backend defines in its own file. The null device needs none: it ignores everything.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "midi_out.h"

// Status bytes of channel messages, channel 0; the channel is the low nibble.
constexpr uint8_t kNoteOffStatus = 0x80;
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kKeyPressureStatus = 0xA0;
constexpr uint8_t kControlChangeStatus = 0xB0;
constexpr uint8_t kProgramChangeStatus = 0xC0;
constexpr uint8_t kChannelPressureStatus = 0xD0;
constexpr uint8_t kPitchBendStatus = 0xE0;
constexpr uint8_t kStatusKindMask = 0xF0;
constexpr uint8_t kStatusChannelMask = 0x0F;
constexpr uint8_t kDataByteMask = 0x7F;
constexpr int kMidiChannels = 16;
// Where a short message word keeps its data bytes (the status is in the low byte).
constexpr int kFirstDataShift = 8;
constexpr int kSecondDataShift = 16;

enum class MidiOutKind { SystemPort, Synth, Null, Capture };

struct SystemPort;  // midi_out_rtmidi.cpp
struct Synth;       // midi_out_synth.cpp
struct CaptureLog;  // midi_out_capture.cpp

struct MidiOut {
    MidiOutKind kind;
    SystemPort* port;     // kind SystemPort, else null
    Synth* synth;         // kind Synth, else null
    CaptureLog* capture;  // kind Capture, else null
    // Held by every operation on the device; see midi_out.cpp for how it meets the registry.
    mutable std::mutex lock;
};

// Bytes that a short message with this status byte takes on the wire; 0 for what a short
// message cannot carry (data bytes without a status, system exclusive, undefined statuses).
int short_message_length(uint8_t status);

// System MIDI ports through RtMidi (the ALSA sequencer on Linux). Listing and opening print
// nothing, also where the system has no MIDI at all.
std::vector<std::string> system_port_names();
// Opens the port listed as `name` at `index`, or, if the ports moved since, the first port of
// that name. Null when it is gone or refuses.
SystemPort* system_port_open(const std::string& name, int32_t index);
void system_port_send(SystemPort* port, uint32_t message);
// Sends a note off for every note that this program left sounding on the port.
void system_port_release_notes(SystemPort* port);
void system_port_close(SystemPort* port);

// The built-in General MIDI synthesizer on FluidSynth.
// Path of the system's General MIDI soundfont, or "" when none is installed.
std::string synth_soundfont_path();
std::string synth_device_name(const std::string& soundfont);
// Plays through the system's audio output; null (everything freed) when there is none.
Synth* synth_open_live(const std::string& soundfont);
// Makes sound only through synth_render.
Synth* synth_open_render(const std::string& soundfont, int32_t sampleRate);
void synth_send(Synth* synth, uint32_t message);
// False for a live synthesizer, whose sound goes to the audio output.
bool synth_render(Synth* synth, int32_t frames, int16_t* interleavedStereo);
void synth_close(Synth* synth);

// The capture device's record.
CaptureLog* capture_open();
void capture_record(CaptureLog* log, uint32_t message, bool reset);
std::vector<CapturedMessage> capture_entries(const CaptureLog* log);
void capture_clear(CaptureLog* log);
void capture_close(CaptureLog* log);

// Stops the ALSA library from printing its own error messages; safe to call any number of times.
void alsa_silence_errors();
