#include "midi_out.h"

#include <unordered_set>

#include "midi_out_backend.h"

namespace {

constexpr int32_t kNoPortIndex = -1;
constexpr const char* kThroughPortPrefix = "Midi Through";  // ALSA's port that only forwards

constexpr uint8_t kSustainPedal = 64;
constexpr uint8_t kResetAllControllers = 121;
constexpr uint8_t kAllNotesOff = 123;

// Controllers a reset sets to 0 on every channel, in order: the sustain pedal first, as a held
// pedal would keep notes sounding through All Notes Off; then Reset All Controllers, which keeps
// volume, pan and program; then All Notes Off.
constexpr uint8_t kResetControllers[] = {kSustainPedal, kResetAllControllers, kAllNotesOff};

// Every open handle. A handle is used only after it is found here, and its device lock is taken
// before the registry lock is let go; closing removes it under both locks. So a send can never
// reach a device that is being freed, and a garbage pointer is never dereferenced.
struct Registry {
    std::mutex lock;
    std::unordered_set<const MidiOut*> live;
};

// Never destroyed, so a handle closed during the process's exit still finds it.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

struct DeviceEntry {
    std::string name;
    MidiOutKind kind;       // SystemPort or Synth
    int32_t portIndex;      // SystemPort: its place in the system's list when it was scanned
    std::string soundfont;  // Synth: the soundfont file
};

// The list users see, made on first use and kept until midi_out_rescan.
struct DeviceList {
    std::mutex lock;
    bool scanned = false;
    std::vector<DeviceEntry> entries;
};

DeviceList& device_list() {
    static DeviceList* instance = new DeviceList;
    return *instance;
}

// Copies the list, scanning the system first if that has not happened yet.
std::vector<DeviceEntry> current_devices() {
    DeviceList& list = device_list();
    std::lock_guard<std::mutex> guard(list.lock);
    if (!list.scanned) {
        list.entries.clear();
        std::vector<std::string> ports = system_port_names();
        for (size_t i = 0; i < ports.size(); ++i) {
            list.entries.push_back(DeviceEntry{ports[i], MidiOutKind::SystemPort, static_cast<int32_t>(i), ""});
        }
        std::string soundfont = synth_soundfont_path();
        if (!soundfont.empty()) {
            list.entries.push_back(DeviceEntry{synth_device_name(soundfont), MidiOutKind::Synth, kNoPortIndex, soundfont});
        }
        list.scanned = true;
    }
    return list.entries;
}

// The device's lock, held, when `out` is an open handle; an empty lock otherwise. While it waits
// for a device that is busy, operations on other devices wait too; every operation is short
// (a message, or one block of rendered sound), so this costs little and keeps closing simple.
std::unique_lock<std::mutex> lock_live(const MidiOut* out) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    if (out == nullptr || reg.live.count(out) == 0) {
        return std::unique_lock<std::mutex>();
    }
    return std::unique_lock<std::mutex>(out->lock);
}

MidiOut* make_handle(MidiOutKind kind) {
    MidiOut* out = new MidiOut;
    out->kind = kind;
    out->port = nullptr;
    out->synth = nullptr;
    out->capture = nullptr;
    return out;
}

MidiOut* register_handle(MidiOut* out) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    reg.live.insert(out);
    return out;
}

MidiOut* open_entry(const DeviceEntry& entry) {
    if (entry.kind == MidiOutKind::SystemPort) {
        SystemPort* port = system_port_open(entry.name, entry.portIndex);
        if (port == nullptr) {
            return nullptr;
        }
        MidiOut* out = make_handle(MidiOutKind::SystemPort);
        out->port = port;
        return register_handle(out);
    }
    Synth* synth = synth_open_live(entry.soundfont);
    if (synth == nullptr) {
        return nullptr;
    }
    MidiOut* out = make_handle(MidiOutKind::Synth);
    out->synth = synth;
    return register_handle(out);
}

bool is_through_port(const DeviceEntry& entry) {
    return entry.kind == MidiOutKind::SystemPort && entry.name.rfind(kThroughPortPrefix, 0) == 0;
}

// The default output, the first of these that opens:
//   1. a system port other than ALSA's Midi Through: a hardware synthesizer or a software one
//      (FluidSynth, TiMidity…) that the user has running, in the system's port order;
//   2. the built-in synthesizer;
//   3. the null device, so that the default always opens.
MidiOut* open_default() {
    std::vector<DeviceEntry> devices = current_devices();
    for (const DeviceEntry& entry : devices) {
        if (entry.kind == MidiOutKind::SystemPort && !is_through_port(entry)) {
            if (MidiOut* out = open_entry(entry)) {
                return out;
            }
        }
    }
    for (const DeviceEntry& entry : devices) {
        if (entry.kind == MidiOutKind::Synth) {
            if (MidiOut* out = open_entry(entry)) {
                return out;
            }
        }
    }
    return midi_out_open_null();
}

// Sends on a device whose lock the caller holds.
void send_locked(MidiOut* out, uint32_t message) {
    switch (out->kind) {
    case MidiOutKind::SystemPort:
        system_port_send(out->port, message);
        break;
    case MidiOutKind::Synth:
        synth_send(out->synth, message);
        break;
    case MidiOutKind::Capture:
        capture_record(out->capture, message, false);
        break;
    case MidiOutKind::Null:
        break;
    }
}

void free_handle(MidiOut* out) {
    switch (out->kind) {
    case MidiOutKind::SystemPort:
        system_port_close(out->port);
        break;
    case MidiOutKind::Synth:
        synth_close(out->synth);
        break;
    case MidiOutKind::Capture:
        capture_close(out->capture);
        break;
    case MidiOutKind::Null:
        break;
    }
    delete out;
}

}  // namespace

int short_message_length(uint8_t status) {
    constexpr uint8_t kSystemMessages = 0xF0;
    if (status < kNoteOffStatus) {
        return 0;
    }
    if (status < kSystemMessages) {
        uint8_t kind = status & kStatusKindMask;
        return kind == kProgramChangeStatus || kind == kChannelPressureStatus ? 2 : 3;
    }
    switch (status) {
    case 0xF1:  // time code quarter frame
    case 0xF3:  // song select
        return 2;
    case 0xF2:  // song position
        return 3;
    case 0xF6:  // tune request
    case 0xF8:  // clock
    case 0xFA:  // start
    case 0xFB:  // continue
    case 0xFC:  // stop
    case 0xFE:  // active sensing
    case 0xFF:  // system reset
        return 1;
    default:  // system exclusive and the undefined statuses
        return 0;
    }
}

int32_t midi_out_count() {
    return static_cast<int32_t>(current_devices().size());
}

std::string midi_out_name(int32_t id) {
    std::vector<DeviceEntry> devices = current_devices();
    if (id < 0 || static_cast<size_t>(id) >= devices.size()) {
        return "";
    }
    return devices[static_cast<size_t>(id)].name;
}

void midi_out_rescan() {
    DeviceList& list = device_list();
    std::lock_guard<std::mutex> guard(list.lock);
    list.scanned = false;
}

bool midi_out_open(int32_t id, MidiOut** out) {
    if (out == nullptr) {
        return false;
    }
    MidiOut* opened = nullptr;
    if (id == kMidiOutDefault) {
        opened = open_default();
    } else if (id >= 0) {
        std::vector<DeviceEntry> devices = current_devices();
        if (static_cast<size_t>(id) < devices.size()) {
            opened = open_entry(devices[static_cast<size_t>(id)]);
        }
    }
    if (opened == nullptr) {
        return false;
    }
    *out = opened;
    return true;
}

MidiOut* midi_out_open_null() {
    return register_handle(make_handle(MidiOutKind::Null));
}

MidiOut* midi_out_open_capture() {
    MidiOut* out = make_handle(MidiOutKind::Capture);
    out->capture = capture_open();
    return register_handle(out);
}

MidiOut* midi_out_open_synth_render(int32_t sampleRate) {
    std::string soundfont = synth_soundfont_path();
    if (soundfont.empty()) {
        return nullptr;
    }
    Synth* synth = synth_open_render(soundfont, sampleRate);
    if (synth == nullptr) {
        return nullptr;
    }
    MidiOut* out = make_handle(MidiOutKind::Synth);
    out->synth = synth;
    return register_handle(out);
}

bool midi_out_synth_render(MidiOut* out, int32_t frames, int16_t* interleavedStereo) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (!held || out->kind != MidiOutKind::Synth) {
        return false;
    }
    return synth_render(out->synth, frames, interleavedStereo);
}

bool midi_out_is_open(const MidiOut* out) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    return out != nullptr && reg.live.count(out) != 0;
}

void midi_out_send(MidiOut* out, uint32_t message) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (held) {
        send_locked(out, message);
    }
}

void midi_out_reset(MidiOut* out) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (!held) {
        return;
    }
    if (out->kind == MidiOutKind::Capture) {
        capture_record(out->capture, 0, true);
        return;
    }
    if (out->kind == MidiOutKind::SystemPort) {
        system_port_release_notes(out->port);
    }
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (uint8_t controller : kResetControllers) {
            send_locked(out, (kControlChangeStatus | channel) | uint32_t{controller} << kFirstDataShift);
        }
    }
}

void midi_out_close(MidiOut* out) {
    {
        Registry& reg = registry();
        std::lock_guard<std::mutex> guard(reg.lock);
        if (out == nullptr || reg.live.erase(out) == 0) {
            return;
        }
        // Waits for an operation that found the handle before it left the registry.
        std::lock_guard<std::mutex> drained(out->lock);
    }
    free_handle(out);
}

std::vector<CapturedMessage> midi_out_captured(const MidiOut* out) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (!held || out->kind != MidiOutKind::Capture) {
        return {};
    }
    return capture_entries(out->capture);
}

void midi_out_clear_captured(MidiOut* out) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (held && out->kind == MidiOutKind::Capture) {
        capture_clear(out->capture);
    }
}
