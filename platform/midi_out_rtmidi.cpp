// The system's MIDI ports: the ALSA sequencer's through RtMidi and, while a JACK server runs, its
// MIDI ports through the program's one JACK client (jack_link.h). Outputs and the sources of input
// alike, and JACK's transport. Listing and opening print nothing, also where the system has no
// MIDI at all.
#include <atomic>
#include <bitset>
#include <algorithm>
#include <memory>
#include <mutex>
#include <type_traits>

#include <rtmidi/RtMidi.h>
#if defined(__linux__)
#include <alsa/asoundlib.h>

#include "jack_link.h"
#endif

#include "alsa_silence.h"
#include "backend_module.h"
#include "midi_message.h"
#include "midi_out_backend.h"

namespace {

constexpr const char* kClientName = "tonewerk";
constexpr const char* kInputPortName = "input";
constexpr const char* kThroughPortPrefix = "Midi Through";  // ALSA's port that only forwards
constexpr const char* kJackSuffix = " (JACK)";
constexpr const char* kOwnAlsaPortName = "tonewerk input (ALSA)";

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

// The systems this module reaches through RtMidi, in listing order. JACK's ports follow them.
struct SystemApi {
    MidiSystem system;
    RtMidi::Api api;
    bool (*present)();
    const char* ownPortName;
};

#if defined(__linux__)
const SystemApi kSystems[] = {
    {MidiSystem::kAlsa, RtMidi::LINUX_ALSA, sequencer_present, kOwnAlsaPortName},
};
#else
bool always_present() { return true; }
const SystemApi kSystems[] = {
    {MidiSystem::kNone, RtMidi::UNSPECIFIED, always_present, "tonewerk input"},
};
#endif

const SystemApi* system_of(MidiSystem system) {
    for (const SystemApi& api : kSystems)
        if (api.system == system) return &api;
    return nullptr;
}

// A port of this program (an output, or the input port), which is never offered as a source or
// a destination of its own.
bool own_port(const std::string& name) {
    return name.rfind(kClientName, 0) == 0;
}

struct SystemPort {
    std::unique_ptr<RtMidiOut> rtmidi;
    void* jackOutput = nullptr;  // a JACK port's instead of RtMidi's
    bool failed;  // set by note_rtmidi_error
    // Notes this program turned on and not yet off, by channel, for a reset that works also on
    // devices that ignore All Notes Off.
    std::bitset<kMidiKeys> sounding[kMidiChannels];
};

SystemPort* port_of(void* state) {
    return static_cast<SystemPort*>(state);
}

// A fresh RtMidi object of the system with its error callback in place, or null where the system
// is not there.
template <typename Port>
std::unique_ptr<Port> make_rtmidi(const SystemApi& api, const char* clientName, bool* failed) {
    if (!api.present()) {
        return nullptr;
    }
    try {
        auto rtmidi = std::make_unique<Port>(api.api, clientName);
        rtmidi->setErrorCallback(note_rtmidi_error, failed);
        return rtmidi;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

// Every port of every system, in the system's order, leaving out this program's own. ALSA's
// Midi Through only forwards, so it is never the default: a default output should make sound,
// and a default input should be played.
template <typename Port>
std::vector<MidiOutDevice> list_ports(bool jackMayBeDefault) {
    std::vector<MidiOutDevice> ports;
    for (const SystemApi& api : kSystems) {
        bool failed = false;
        std::unique_ptr<Port> rtmidi = make_rtmidi<Port>(api, kClientName, &failed);
        if (!rtmidi) continue;
        unsigned count = rtmidi->getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            std::string name = rtmidi->getPortName(i);
            if (own_port(name)) continue;
            bool through = name.rfind(kThroughPortPrefix, 0) == 0;
            ports.push_back(MidiOutDevice{name, name, static_cast<int32_t>(i), !through, api.system, false});
        }
    }
#if defined(__linux__)
    for (const std::string& name : jack_link_ports(std::is_same<Port, RtMidiOut>::value)) {
        ports.push_back(MidiOutDevice{name + kJackSuffix, name, -1, jackMayBeDefault, MidiSystem::kJack, false});
    }
#endif
    return ports;
}

// Outputs. A JACK port is never the default: where JACK runs, its server chooses what sounds.
// The program's own output port comes last, for other programs to connect to it.
std::vector<MidiOutDevice> system_port_list() {
    std::vector<MidiOutDevice> outputs = list_ports<RtMidiOut>(false);
#if defined(__linux__)
    const std::string own = jack_link_own_port(true);
    if (!own.empty()) outputs.push_back(MidiOutDevice{own + kJackSuffix, "", -1, false, MidiSystem::kJack, true});
#endif
    return outputs;
}

// The port called `name`, at `index` when it is still there, else wherever it moved; `count`
// when it is gone.
template <typename Port>
unsigned find_port(Port& rtmidi, const std::string& name, int32_t index) {
    unsigned count = rtmidi.getPortCount();
    if (index >= 0 && static_cast<unsigned>(index) < count && rtmidi.getPortName(index) == name) {
        return static_cast<unsigned>(index);
    }
    for (unsigned i = 0; i < count; ++i) {
        if (rtmidi.getPortName(i) == name) return i;
    }
    return count;
}

void* system_port_open(const MidiOutDevice* device) {
    if (device == nullptr) return nullptr;
    auto port = std::make_unique<SystemPort>();
    port->failed = false;
#if defined(__linux__)
    if (device->system == MidiSystem::kJack) {
        port->jackOutput = jack_link_open_output(device->address);
        return port->jackOutput != nullptr ? port.release() : nullptr;
    }
#endif
    const SystemApi* api = system_of(device->system);
    if (api == nullptr) {
        return nullptr;
    }
    port->rtmidi = make_rtmidi<RtMidiOut>(*api, kClientName, &port->failed);
    if (!port->rtmidi) {
        return nullptr;
    }
    unsigned chosen = find_port(*port->rtmidi, device->address, device->index);
    if (chosen == port->rtmidi->getPortCount()) {
        return nullptr;
    }
    port->rtmidi->openPort(chosen, kClientName);
    if (port->failed || !port->rtmidi->isPortOpen()) {
        return nullptr;
    }
    return port.release();
}

void send_bytes(SystemPort* port, const unsigned char* bytes, size_t size) {
#if defined(__linux__)
    if (port->jackOutput != nullptr) {
        jack_link_send(port->jackOutput, bytes, size);
        return;
    }
#endif
    port->rtmidi->sendMessage(bytes, size);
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
    send_bytes(port, bytes, static_cast<size_t>(1 + ShortMessageDataBytes(status)));
}

// A note off for every note that this program left sounding on the port, then the controllers.
void system_port_reset(void* state) {
    SystemPort* port = port_of(state);
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (int key = 0; key < kMidiKeys; ++key) {
            if (port->sounding[channel][key]) {
                unsigned char off[3] = {ChannelStatus(kNoteOffStatus, channel), static_cast<unsigned char>(key), 0};
                send_bytes(port, off, sizeof off);
            }
        }
        port->sounding[channel].reset();
    }
    send_controller_reset(system_port_send, state);
}

void system_port_close(void* state) {
#if defined(__linux__)
    if (port_of(state)->jackOutput != nullptr) jack_link_close_output(port_of(state)->jackOutput);
#endif
    delete port_of(state);
}

// An input: the source's messages arrive through RtMidi's callback on RtMidi's own thread (ALSA)
// or JACK's process thread (jack_link.h). Under ALSA a second, unopened RtMidi object of the same
// system looks for the source, so that the open one is never used from two threads.
struct OwnPort;

struct InputPort {
    void* jackInput = nullptr;  // a JACK port's instead of RtMidi's
    OwnPort* own = nullptr;     // the program's own port, shared with other inputs
    std::unique_ptr<RtMidiIn> rtmidi;
    std::unique_ptr<RtMidiIn> watcher;  // ALSA's; none for its own port, which cannot vanish
    std::string source;
    bool failed;
    MidiInDeliver deliver;
    void* user;
};

// Runs on the input's thread.
void on_input(double secondsSincePrevious, std::vector<unsigned char>* message, void* user) {
    auto* port = static_cast<InputPort*>(user);
    if (message != nullptr && !message->empty()) {
        port->deliver(port->user, secondsSincePrevious, message->data(), message->size());
    }
}

// The program's own port of a system of RtMidi's, open from the first listing for the rest of
// the process, so that other programs can connect to it at any time; the inputs that choose it
// take what arrives while they are open.
struct OwnPort {
    std::mutex openLock;
    std::unique_ptr<RtMidiIn> rtmidi;
    bool failed = false;
    std::mutex lock;  // held by each delivery, and while an input joins or leaves
    std::vector<InputPort*> inputs;
};

// Never destroyed: the port stays open until the process ends.
OwnPort& own_port_of(const SystemApi& api) {
    static auto* ports = new OwnPort[sizeof kSystems / sizeof kSystems[0]];
    return ports[&api - kSystems];
}

void on_own_input(double secondsSincePrevious, std::vector<unsigned char>* message, void* user) {
    auto* own = static_cast<OwnPort*>(user);
    if (message == nullptr || message->empty()) return;
    std::lock_guard<std::mutex> guard(own->lock);
    for (InputPort* port : own->inputs) port->deliver(port->user, secondsSincePrevious, message->data(), message->size());
}

bool open_own_port(const SystemApi& api) {
    OwnPort& own = own_port_of(api);
    std::lock_guard<std::mutex> guard(own.openLock);
    if (own.rtmidi) return true;
    own.failed = false;
    std::unique_ptr<RtMidiIn> rtmidi = make_rtmidi<RtMidiIn>(api, kClientName, &own.failed);
    if (!rtmidi) return false;
    rtmidi->ignoreTypes(false, true, true);
    rtmidi->setCallback(on_own_input, &own);
    rtmidi->openVirtualPort(kInputPortName);
    if (own.failed) return false;
    own.rtmidi = std::move(rtmidi);
    return true;
}

// Sources first, then the program's own port of each system that is there.
std::vector<MidiOutDevice> system_input_list() {
    std::vector<MidiOutDevice> inputs = list_ports<RtMidiIn>(true);
    for (const SystemApi& api : kSystems) {
        if (open_own_port(api)) inputs.push_back(MidiOutDevice{api.ownPortName, "", -1, false, api.system, true});
    }
#if defined(__linux__)
    const std::string own = jack_link_own_port(false);
    if (!own.empty()) inputs.push_back(MidiOutDevice{own + kJackSuffix, "", -1, false, MidiSystem::kJack, true});
#endif
    return inputs;
}

void* system_input_open(const MidiOutDevice* device, MidiInDeliver deliver, void* user) {
    if (device == nullptr || deliver == nullptr) return nullptr;
    auto port = std::make_unique<InputPort>();
    port->failed = false;
    port->deliver = deliver;
    port->user = user;
    port->source = device->address;
#if defined(__linux__)
    if (device->system == MidiSystem::kJack) {
        port->jackInput = jack_link_open_input(device->address, deliver, user);
        return port->jackInput != nullptr ? port.release() : nullptr;
    }
#endif
    const SystemApi* api = system_of(device->system);
    if (api == nullptr) return nullptr;
    if (device->ownPort) {
        if (!open_own_port(*api)) return nullptr;
        OwnPort& own = own_port_of(*api);
        port->own = &own;
        std::lock_guard<std::mutex> guard(own.lock);
        own.inputs.push_back(port.get());
        return port.release();
    }
    port->rtmidi = make_rtmidi<RtMidiIn>(*api, kClientName, &port->failed);
    if (!port->rtmidi) {
        return nullptr;
    }
    // System exclusive is kept; clock and active sensing are never wanted.
    port->rtmidi->ignoreTypes(false, true, true);
    port->rtmidi->setCallback(on_input, port.get());
    unsigned chosen = find_port(*port->rtmidi, device->address, device->index);
    if (chosen == port->rtmidi->getPortCount()) {
        return nullptr;
    }
    port->watcher = make_rtmidi<RtMidiIn>(*api, "tonewerk-watch", &port->failed);
    if (!port->watcher) {
        return nullptr;
    }
    port->rtmidi->openPort(chosen, kInputPortName);
    if (port->failed) {
        return nullptr;
    }
    return port.release();
}

bool system_input_present(void* state) {
    auto* port = static_cast<InputPort*>(state);
#if defined(__linux__)
    if (port->jackInput != nullptr) return jack_link_input_present(port->jackInput);
#endif
    if (!port->watcher) return true;
    return find_port(*port->watcher, port->source, -1) != port->watcher->getPortCount();
}

// Destroying the RtMidi object closes its client, which waits for a delivery that is running.
void system_input_close(void* state) {
    auto* port = static_cast<InputPort*>(state);
    if (port->own != nullptr) {
        // No delivery runs once the input is off the list.
        std::lock_guard<std::mutex> guard(port->own->lock);
        port->own->inputs.erase(std::remove(port->own->inputs.begin(), port->own->inputs.end(), port), port->own->inputs.end());
    }
#if defined(__linux__)
    if (static_cast<InputPort*>(state)->jackInput != nullptr) jack_link_close_input(static_cast<InputPort*>(state)->jackInput);
#endif
    delete static_cast<InputPort*>(state);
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
    system_input_list,     // list_inputs
    system_input_open,     // open_input
    system_input_present,  // input_present
    system_input_close,    // close_input
#if defined(__linux__)
    &kJackTransport,  // transport
#else
    nullptr,
#endif
};

}  // namespace

// The module's entry (backend_module.h).
extern "C" __attribute__((visibility("default"))) const MidiOutBackend* tonewerk_midi_out_backend(uint32_t version) {
    return version == kMidiOutModuleVersion ? &kSystemPortBackend : nullptr;
}
