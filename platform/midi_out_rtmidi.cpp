// The system's MIDI ports through RtMidi (the ALSA sequencer on Linux). Listing and opening print
// nothing, also where the system has no MIDI at all.
#include <bitset>
#include <memory>

#include <rtmidi/RtMidi.h>
#if defined(__linux__)
#include <alsa/asoundlib.h>
#endif

#include "alsa_silence.h"
#include "backend_module.h"
#include "midi_message.h"
#include "midi_out_backend.h"

namespace {

constexpr const char* kClientName = "tonewerk";
constexpr const char* kThroughPortPrefix = "Midi Through";  // ALSA's port that only forwards

#if defined(__linux__)
constexpr RtMidi::Api kApi = RtMidi::LINUX_ALSA;  // JACK would try to reach a server and print
#else
constexpr RtMidi::Api kApi = RtMidi::UNSPECIFIED;
#endif

// RtMidi reports problems through this callback once it is installed, instead of printing and
// throwing; `user` points at a flag that the caller checks after each call it cares about.
void note_rtmidi_error(RtMidiError::Type type, const std::string&, void* user) {
    if (type != RtMidiError::WARNING && type != RtMidiError::DEBUG_WARNING) {
        *static_cast<bool*>(user) = true;
    }
}

// RtMidi prints before it throws when it cannot reach the sequencer, so look first, quietly.
bool sequencer_present() {
#if defined(__linux__)
    alsa_silence_errors();
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        return false;
    }
    snd_seq_close(sequencer);
#endif
    return true;
}

struct SystemPort {
    std::unique_ptr<RtMidiOut> rtmidi;
    bool failed;  // set by note_rtmidi_error
    // Notes this program turned on and not yet off, by channel, for a reset that works also on
    // devices that ignore All Notes Off.
    std::bitset<kMidiKeys> sounding[kMidiChannels];
};

SystemPort* port_of(void* state) {
    return static_cast<SystemPort*>(state);
}

// A fresh RtMidi output with its error callback in place, or null where there is no MIDI system.
std::unique_ptr<RtMidiOut> make_rtmidi(bool* failed) {
    if (!sequencer_present()) {
        return nullptr;
    }
    try {
        auto rtmidi = std::make_unique<RtMidiOut>(kApi, kClientName);
        rtmidi->setErrorCallback(note_rtmidi_error, failed);
        return rtmidi;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// Every port in the system's order. ALSA's Midi Through only forwards, so it is never the default:
// a default output should make sound.
std::vector<MidiOutDevice> system_port_list() {
    std::vector<MidiOutDevice> ports;
    bool failed = false;
    std::unique_ptr<RtMidiOut> rtmidi = make_rtmidi(&failed);
    if (!rtmidi) {
        return ports;
    }
    unsigned count = rtmidi->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = rtmidi->getPortName(i);
        bool through = name.rfind(kThroughPortPrefix, 0) == 0;
        ports.push_back(MidiOutDevice{name, name, static_cast<int32_t>(i), !through});
    }
    return ports;
}

// Opens the port at the device's index, or, if the ports moved since the scan, the first port of
// that name.
void* system_port_open(const MidiOutDevice* device) {
    if (device == nullptr) {
        return nullptr;
    }
    const std::string& name = device->address;
    int32_t index = device->index;
    auto port = std::make_unique<SystemPort>();
    port->failed = false;
    port->rtmidi = make_rtmidi(&port->failed);
    if (!port->rtmidi) {
        return nullptr;
    }
    unsigned count = port->rtmidi->getPortCount();
    unsigned chosen = count;
    if (index >= 0 && static_cast<unsigned>(index) < count && port->rtmidi->getPortName(index) == name) {
        chosen = static_cast<unsigned>(index);
    }
    for (unsigned i = 0; i < count && chosen == count; ++i) {
        if (port->rtmidi->getPortName(i) == name) {
            chosen = i;
        }
    }
    if (chosen == count) {
        return nullptr;
    }
    port->rtmidi->openPort(chosen, kClientName);
    if (port->failed || !port->rtmidi->isPortOpen()) {
        return nullptr;
    }
    return port.release();
}

void system_port_send(void* state, uint32_t message) {
    SystemPort* port = port_of(state);
    uint8_t status = static_cast<uint8_t>(message);
    if (!IsShortMessageStatus(status)) {
        return;
    }
    // Data bytes keep 7 bits, so a stray high bit can never reach the device as a status.
    unsigned char bytes[3] = {status, static_cast<unsigned char>((message >> kFirstDataShift) & kDataByteMask),
                              static_cast<unsigned char>((message >> kSecondDataShift) & kDataByteMask)};
    if (IsNoteStatus(status)) {
        bool on = StatusKind(status) == kNoteOnStatus && bytes[2] != 0;
        port->sounding[StatusChannel(status)][bytes[1]] = on;
    }
    port->rtmidi->sendMessage(bytes, static_cast<size_t>(1 + ShortMessageDataBytes(status)));
}

// A note off for every note that this program left sounding on the port, then the controllers.
void system_port_reset(void* state) {
    SystemPort* port = port_of(state);
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (int key = 0; key < kMidiKeys; ++key) {
            if (port->sounding[channel][key]) {
                unsigned char off[3] = {ChannelStatus(kNoteOffStatus, channel), static_cast<unsigned char>(key), 0};
                port->rtmidi->sendMessage(off, sizeof off);
            }
        }
        port->sounding[channel].reset();
    }
    send_controller_reset(system_port_send, state);
}

void system_port_close(void* state) {
    delete port_of(state);
}

const MidiOutBackend kSystemPortBackend = {
    system_port_list,   // list
    system_port_open,   // open
    nullptr,            // open_renderer
    system_port_send,   // send
    system_port_reset,  // reset
    nullptr,            // render
    nullptr,            // captured
    nullptr,            // clear_captured
    system_port_close,  // close
};

}  // namespace

// The module's entry (backend_module.h).
extern "C" __attribute__((visibility("default"))) const MidiOutBackend* tonewerk_midi_out_backend(uint32_t version) {
    return version == kMidiOutModuleVersion ? &kSystemPortBackend : nullptr;
}
