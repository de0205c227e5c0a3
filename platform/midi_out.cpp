#include "midi_out.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "backend_module.h"
#include "midi_out_backend.h"
#include "synth_device.h"

// The device record behind a handle: the backend's table and the state its open returned.
struct MidiOut {
    const MidiOutBackend* backend;
    void* state;
    // Held by every operation on the device; see the registry below for how the two meet.
    mutable std::mutex lock;
};

namespace {

// A backend in a module of its own (backend_module.h), loaded on first use.
struct ModuleBackend {
    const char* fileName;
    const char* devices;  // what users miss without it
    // Lists the module's devices without loading it, where that can be done; null when only
    // the module itself can list them. The module is then loaded when one of them is opened.
    std::vector<MidiOutDevice> (*listUnloaded)();
    std::once_flag tried;
    std::atomic<bool> failed;  // tried, and could not be loaded
    const MidiOutBackend* backend;  // null until loaded, and when it could not be
    std::string problem;
};

enum ModuleId { kSystemPortModule, kSynthModule, kModuleCount };

// Never destroyed, so a device opened or closed during the process's exit still finds them.
ModuleBackend* modules() {
    static ModuleBackend* instance = new ModuleBackend[kModuleCount]{
        {kSystemPortModuleFile, "system MIDI ports", nullptr, {}, {false}, nullptr, ""},
        {kSynthModuleFile, "built-in synthesizer", synth_devices, {}, {false}, nullptr, ""},
    };
    return instance;
}

const MidiOutBackend* load_module(ModuleId id) {
    ModuleBackend& module = modules()[id];
    std::call_once(module.tried, [&module] {
        module.backend = backend_module_load(backend_module_folders(), module.fileName, &module.problem);
        module.failed = module.backend == nullptr;
    });
    return module.backend;
}

// The module's devices in listing order: loaded to list them, or listed without loading it while
// it is installed and has not failed to load.
std::vector<MidiOutDevice> module_devices(ModuleId id) {
    ModuleBackend& module = modules()[id];
    if (module.listUnloaded == nullptr) {
        const MidiOutBackend* backend = load_module(id);
        return backend != nullptr ? backend->list() : std::vector<MidiOutDevice>{};
    }
    if (module.failed || backend_module_path(backend_module_folders(), module.fileName).empty()) return {};
    return module.listUnloaded();
}

// Why a module could not be loaded, naming the devices it would have given; empty when it loaded.
std::string module_problem(ModuleId id) {
    if (load_module(id) != nullptr) return "";
    const ModuleBackend& module = modules()[id];
    return std::string(module.devices) + ": " + module.problem;
}

// The backends whose devices users see, in listing order. The default output is the first
// device that may be the default and opens, so this order is also the order of preference.
constexpr ModuleId kListedModules[] = {kSystemPortModule, kSynthModule};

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
    MidiOutDevice device;
    ModuleId module;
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
        for (ModuleId id : kListedModules) {
            for (MidiOutDevice& device : module_devices(id)) {
                list.entries.push_back(DeviceEntry{std::move(device), id});
            }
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

// A registered handle for what `backend` opened; null when it opened nothing.
MidiOut* register_handle(const MidiOutBackend* backend, void* state) {
    if (state == nullptr) {
        return nullptr;
    }
    MidiOut* out = new MidiOut;
    out->backend = backend;
    out->state = state;
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    reg.live.insert(out);
    return out;
}

// Null also when the device's module cannot be loaded (midi_out_unavailable says why).
MidiOut* open_entry(const DeviceEntry& entry) {
    const MidiOutBackend* backend = load_module(entry.module);
    return backend == nullptr ? nullptr : register_handle(backend, backend->open(&entry.device));
}

// The first device that may be the default and opens (see kListedBackends), else the null
// device, so that the default always opens.
MidiOut* open_default() {
    for (const DeviceEntry& entry : current_devices()) {
        if (entry.device.defaultCandidate) {
            if (MidiOut* out = open_entry(entry)) {
                return out;
            }
        }
    }
    return midi_out_open_null();
}

}  // namespace

int32_t midi_out_count() {
    return static_cast<int32_t>(current_devices().size());
}

std::string midi_out_name(int32_t id) {
    std::vector<DeviceEntry> devices = current_devices();
    if (id < 0 || static_cast<size_t>(id) >= devices.size()) {
        return "";
    }
    return devices[static_cast<size_t>(id)].device.name;
}

bool midi_out_default_unheard() {
    const std::vector<DeviceEntry> devices = current_devices();
    const bool jack = std::any_of(devices.begin(), devices.end(),
                                  [](const DeviceEntry& e) { return e.device.system == MidiSystem::kJack; });
    for (const DeviceEntry& entry : devices)
        if (entry.device.defaultCandidate) return jack && entry.device.system == MidiSystem::kAlsa;
    return false;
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
    return register_handle(&kNullBackend, kNullBackend.open(nullptr));
}

MidiOut* midi_out_open_capture() {
    return register_handle(&kCaptureBackend, kCaptureBackend.open(nullptr));
}

MidiOut* midi_out_open_synth_render(int32_t sampleRate) {
    const MidiOutBackend* synth = load_module(kSynthModule);
    return synth == nullptr ? nullptr : register_handle(synth, synth->open_renderer(sampleRate));
}

std::vector<std::string> midi_out_unavailable() {
    std::vector<std::string> problems;
    for (ModuleId id : kListedModules) {
        std::string problem = module_problem(id);
        if (!problem.empty()) problems.push_back(problem);
    }
    return problems;
}

const MidiOutBackend* system_port_backend(std::string* problem) {
    const MidiOutBackend* backend = load_module(kSystemPortModule);
    if (backend == nullptr) *problem = module_problem(kSystemPortModule);
    return backend;
}

std::string midi_out_synth_unavailable() {
    return module_problem(kSynthModule);
}

bool midi_out_synth_render(MidiOut* out, int32_t frames, float* interleavedStereo) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (!held || out->backend->render == nullptr) {
        return false;
    }
    return out->backend->render(out->state, frames, interleavedStereo);
}

bool midi_out_is_open(const MidiOut* out) {
    Registry& reg = registry();
    std::lock_guard<std::mutex> guard(reg.lock);
    return out != nullptr && reg.live.count(out) != 0;
}

void midi_out_send(MidiOut* out, uint32_t message) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (held) {
        out->backend->send(out->state, message);
    }
}

void midi_out_reset(MidiOut* out) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (held) {
        out->backend->reset(out->state);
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
    out->backend->close(out->state);
    delete out;
}

std::vector<CapturedMessage> midi_out_captured(const MidiOut* out) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (!held || out->backend->captured == nullptr) {
        return {};
    }
    return out->backend->captured(out->state);
}

void midi_out_clear_captured(MidiOut* out) {
    std::unique_lock<std::mutex> held = lock_live(out);
    if (held && out->backend->clear_captured != nullptr) {
        out->backend->clear_captured(out->state);
    }
}
