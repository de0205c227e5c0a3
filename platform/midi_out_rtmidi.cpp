#include <bitset>
#include <memory>

#include <rtmidi/RtMidi.h>
#if defined(__linux__)
#include <alsa/asoundlib.h>
#endif

#include "midi_out_backend.h"

namespace {

constexpr const char* kClientName = "tonewerk";
constexpr int kKeys = 128;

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

}  // namespace

struct SystemPort {
    std::unique_ptr<RtMidiOut> rtmidi;
    bool failed;  // set by note_rtmidi_error
    // Notes this program turned on and not yet off, by channel, for a reset that works also on
    // devices that ignore All Notes Off.
    std::bitset<kKeys> sounding[kMidiChannels];
};

namespace {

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

}  // namespace

std::vector<std::string> system_port_names() {
    std::vector<std::string> names;
    bool failed = false;
    std::unique_ptr<RtMidiOut> rtmidi = make_rtmidi(&failed);
    if (!rtmidi) {
        return names;
    }
    unsigned count = rtmidi->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        names.push_back(rtmidi->getPortName(i));
    }
    return names;
}

SystemPort* system_port_open(const std::string& name, int32_t index) {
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

void system_port_send(SystemPort* port, uint32_t message) {
    uint8_t status = static_cast<uint8_t>(message);
    int length = short_message_length(status);
    if (length == 0) {
        return;
    }
    // Data bytes keep 7 bits, so a stray high bit can never reach the device as a status.
    unsigned char bytes[3] = {status, static_cast<unsigned char>((message >> kFirstDataShift) & kDataByteMask),
                              static_cast<unsigned char>((message >> kSecondDataShift) & kDataByteMask)};
    uint8_t kind = status & kStatusKindMask;
    if (kind == kNoteOnStatus || kind == kNoteOffStatus) {
        bool on = kind == kNoteOnStatus && bytes[2] != 0;
        port->sounding[status & kStatusChannelMask][bytes[1]] = on;
    }
    port->rtmidi->sendMessage(bytes, static_cast<size_t>(length));
}

void system_port_release_notes(SystemPort* port) {
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (int key = 0; key < kKeys; ++key) {
            if (port->sounding[channel][key]) {
                unsigned char off[3] = {static_cast<unsigned char>(kNoteOffStatus | channel), static_cast<unsigned char>(key), 0};
                port->rtmidi->sendMessage(off, sizeof off);
            }
        }
        port->sounding[channel].reset();
    }
}

void system_port_close(SystemPort* port) {
    delete port;
}
