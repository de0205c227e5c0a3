#include "midi_in.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

#include "midi_message.h"
#include "midi_out.h"
#include "midi_out_backend.h"
#include "monotonic_clock.h"

namespace {

constexpr int64_t kNanosPerMicro = 1000;
constexpr double kMicrosPerSecond = 1e6;
// A system stamp that puts a message further back than this is not believed: the arrival
// itself is nearer the truth (a stamp can only add up the gaps between the messages it passed).
constexpr int64_t kMaxStampLagMicros = 5000;
// A system-exclusive message longer than this is dropped rather than held without end.
constexpr size_t kMaxSysExBytes = 1 << 20;
constexpr uint8_t kFirstRealTimeStatus = 0xF8;

// Splits a byte stream into whole messages. Used by one delivering thread at a time.
struct Splitter {
    uint8_t runningStatus = 0;  // 0: none
    std::vector<uint8_t> pending;
    bool inSysEx = false;
};

}  // namespace

struct MidiIn {
    const MidiOutBackend* backend = nullptr;  // null for a feed device
    void* state = nullptr;
    MidiInWake wake = nullptr;
    void* wakeUser = nullptr;

    // Touched only by the delivering thread.
    Splitter splitter;
    int64_t lastStampMicros = -1;

    mutable std::mutex lock;  // guards the queue and the two words below it
    std::deque<MidiInMessage> queue;
    bool wakePending = false;
    uint64_t overflowed = 0;
    std::atomic<bool> vanished{false};  // a feed device's source went away
    std::atomic<MidiOut*> thruOut{nullptr};
    std::atomic<int> thruChannel{0};
};

namespace {

// Sends a channel message on to the thru output, on its channel.
void pass_thru(MidiIn* in, const std::vector<uint8_t>& bytes) {
    MidiOut* out = in->thruOut.load();
    if (out == nullptr || !IsChannelStatus(bytes[0])) return;
    const uint8_t status = ChannelStatus(StatusKind(bytes[0]), in->thruChannel.load());
    midi_out_send(out, ShortMessageWord(status, bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0));
}

// Passes one whole message on and queues it; runs on the delivering thread.
void enqueue(MidiIn* in, int64_t timeMicros, std::vector<uint8_t> bytes) {
    pass_thru(in, bytes);
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(in->lock);
        if (in->queue.size() >= kMidiInQueueCapacity) {
            ++in->overflowed;
            return;
        }
        in->queue.push_back(MidiInMessage{timeMicros, std::move(bytes)});
        wake = !in->wakePending;
        in->wakePending = true;
    }
    if (wake && in->wake != nullptr) in->wake(in->wakeUser);
}

// Clock and active sensing say only that a source is alive.
bool unwanted_real_time(uint8_t byte) {
    return byte == kClockStatus || byte == kActiveSensingStatus;
}

void split(MidiIn* in, int64_t timeMicros, const uint8_t* bytes, size_t size) {
    Splitter& s = in->splitter;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = bytes[i];
        if (byte >= kFirstRealTimeStatus) {
            // Real-time bytes may come anywhere, even inside another message, and change nothing.
            if (!unwanted_real_time(byte)) enqueue(in, timeMicros, {byte});
            continue;
        }
        if (s.inSysEx) {
            if (byte == kSysExEscapeStatus) {
                s.pending.push_back(byte);
                enqueue(in, timeMicros, std::move(s.pending));
                s.pending.clear();
                s.inSysEx = false;
                continue;
            }
            if (!IsStatusByte(byte)) {
                if (s.pending.size() < kMaxSysExBytes) s.pending.push_back(byte);
                continue;
            }
            // A status cuts a system-exclusive message short: what came is not a whole message.
            s.pending.clear();
            s.inSysEx = false;
        }
        if (byte == kSysExStatus) {
            s.pending.assign(1, byte);
            s.inSysEx = true;
            s.runningStatus = 0;
            continue;
        }
        if (IsStatusByte(byte)) {
            s.pending.assign(1, byte);
            // Only channel messages leave a running status; system common ones end it.
            s.runningStatus = IsChannelStatus(byte) ? byte : 0;
        } else if (s.pending.empty()) {
            if (s.runningStatus == 0) continue;  // a stray data byte
            s.pending.assign({s.runningStatus, byte});
        } else {
            s.pending.push_back(byte);
        }
        const uint8_t status = s.pending[0];
        if (s.pending.size() == static_cast<size_t>(1 + ShortMessageDataBytes(status))) {
            enqueue(in, timeMicros, std::move(s.pending));
            s.pending.clear();
        }
    }
}

// The arrival time of a delivery: the system's own stamp where it gives one and it is believable,
// else the moment it reached this thread.
int64_t arrival_micros(MidiIn* in, double secondsSincePrevious) {
    const int64_t now = midi_in_now_micros();
    int64_t time = now;
    if (secondsSincePrevious >= 0 && in->lastStampMicros >= 0) {
        const int64_t stamped = in->lastStampMicros + static_cast<int64_t>(secondsSincePrevious * kMicrosPerSecond);
        if (stamped <= now && now - stamped <= kMaxStampLagMicros) time = std::max(stamped, in->lastStampMicros);
    }
    in->lastStampMicros = time;
    return time;
}

// The backend's delivery; runs on the input's thread.
void deliver(void* user, double secondsSincePrevious, const uint8_t* bytes, size_t size) {
    auto* in = static_cast<MidiIn*>(user);
    split(in, arrival_micros(in, secondsSincePrevious), bytes, size);
}

struct InputList {
    std::mutex lock;
    bool scanned = false;
    std::vector<MidiOutDevice> devices;
};

InputList& input_list() {
    static InputList* instance = new InputList;
    return *instance;
}

// The list, made on first use.
std::vector<MidiOutDevice> current_inputs() {
    InputList& list = input_list();
    std::lock_guard<std::mutex> guard(list.lock);
    if (!list.scanned) {
        std::string problem;
        const MidiOutBackend* backend = system_port_backend(&problem);
        list.devices = backend != nullptr && backend->list_inputs != nullptr ? backend->list_inputs()
                                                                             : std::vector<MidiOutDevice>{};
        list.scanned = true;
    }
    return list.devices;
}

}  // namespace

int32_t midi_in_count() {
    return static_cast<int32_t>(current_inputs().size());
}

std::string midi_in_name(int32_t id) {
    std::vector<MidiOutDevice> inputs = current_inputs();
    return id >= 0 && static_cast<size_t>(id) < inputs.size() ? inputs[static_cast<size_t>(id)].name : "";
}

void midi_in_rescan() {
    InputList& list = input_list();
    std::lock_guard<std::mutex> guard(list.lock);
    list.scanned = false;
}

int32_t midi_in_default() {
    std::vector<MidiOutDevice> inputs = current_inputs();
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].defaultCandidate) return static_cast<int32_t>(i);
    int32_t own = kMidiInNone;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].ownPort && (own == kMidiInNone || inputs[i].system == MidiSystem::kJack)) own = static_cast<int32_t>(i);
    return own;
}

std::string midi_in_unavailable() {
    std::string problem;
    return system_port_backend(&problem) != nullptr ? "" : problem;
}

int64_t midi_in_now_micros() {
    return static_cast<int64_t>(monotonic_nanos()) / kNanosPerMicro;
}

MidiIn* midi_in_open(int32_t id, MidiInWake wake, void* user) {
    std::vector<MidiOutDevice> inputs = current_inputs();
    if (id < 0 || static_cast<size_t>(id) >= inputs.size()) return nullptr;
    std::string problem;
    const MidiOutBackend* backend = system_port_backend(&problem);
    if (backend == nullptr || backend->open_input == nullptr) return nullptr;
    auto* in = new MidiIn;
    in->backend = backend;
    in->wake = wake;
    in->wakeUser = user;
    in->state = backend->open_input(&inputs[static_cast<size_t>(id)], deliver, in);
    if (in->state == nullptr) {
        delete in;
        return nullptr;
    }
    return in;
}

MidiIn* midi_in_open_feed(MidiInWake wake, void* user) {
    auto* in = new MidiIn;
    in->wake = wake;
    in->wakeUser = user;
    return in;
}

void midi_in_feed(MidiIn* in, const uint8_t* bytes, size_t size, int64_t timeMicros) {
    if (in == nullptr || in->backend != nullptr) return;
    split(in, timeMicros, bytes, size);
}

void midi_in_feed_vanish(MidiIn* in) {
    if (in != nullptr && in->backend == nullptr) in->vanished = true;
}

void midi_in_set_thru(MidiIn* in, MidiOut* out, int channel) {
    if (in == nullptr) return;
    in->thruChannel = channel & kStatusChannelMask;
    in->thruOut = out;
}

size_t midi_in_read(MidiIn* in, std::vector<MidiInMessage>* messages) {
    if (in == nullptr) return 0;
    std::deque<MidiInMessage> taken;
    {
        std::lock_guard<std::mutex> guard(in->lock);
        taken.swap(in->queue);
        in->wakePending = false;
    }
    for (MidiInMessage& message : taken) messages->push_back(std::move(message));
    return taken.size();
}

uint64_t midi_in_overflowed(const MidiIn* in) {
    if (in == nullptr) return 0;
    std::lock_guard<std::mutex> guard(in->lock);
    return in->overflowed;
}

bool midi_in_source_present(MidiIn* in) {
    if (in == nullptr) return false;
    if (in->backend == nullptr) return !in->vanished;
    return in->backend->input_present(in->state);
}

void midi_in_close(MidiIn* in) {
    if (in == nullptr) return;
    if (in->backend != nullptr) in->backend->close_input(in->state);
    delete in;
}
