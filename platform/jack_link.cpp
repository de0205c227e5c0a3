#include "jack_link.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "midi_transport.h"

namespace {

constexpr const char* kClientName = "tonewerk";
constexpr const char* kOwnInputName = "input";
constexpr const char* kOwnOutputName = "output";
// Room for what a chase of every channel's controllers sends at once, and then some.
constexpr size_t kQueuedMessages = 16384;

// Set on JACK's process thread while it runs.
thread_local bool t_inProcess = false;
// The stamp of a message sent from the process thread itself.
constexpr uint64_t kAtOnce = 0;

// One short message waiting for the process thread, stamped on JACK's clock when it was sent.
struct QueuedMessage {
    uint64_t sentMicros;
    uint8_t size;
    uint8_t bytes[3];
};

struct Output {
    uint64_t generation;      // of the client it was opened on
    jack_port_t* port;        // the own output port, or one of its own
    bool ownsPort;
    jack_ringbuffer_t* queue;
    jack_nframes_t lastOffset = 0;  // within the current cycle, for a port of its own
};

struct Input {
    uint64_t generation;
    jack_port_t* port;
    bool ownsPort;
    std::string source;  // empty: the own input port
    MidiInDeliver deliver;
    void* user;
    bool stamped = false;  // lastMicros holds a delivery's time
    jack_time_t lastMicros = 0;
};

struct Link {
    // Held by every call from the program's threads: the client's life and the port lists.
    std::mutex lock;
    // Held by the process thread for its whole cycle, and by changes of the lists it reads.
    std::mutex processLock;
    jack_client_t* client = nullptr;
    std::string serverName;  // the one JACK_DEFAULT_SERVER named when the client opened
    uint64_t generation = 0;
    std::atomic<bool> gone{false};
    jack_port_t* ownInput = nullptr;
    jack_port_t* ownOutput = nullptr;
    jack_nframes_t ownOutputLastOffset = 0;
    std::vector<Output*> outputs;
    std::vector<Input*> inputs;
    unsigned nextPortNumber = 1;
    bool quieted = false;

    // The transport as the process thread last saw it, to tell moves.
    jack_transport_state_t lastState = JackTransportStopped;
    jack_nframes_t expectedFrame = 0;
    bool seen = false;
    std::atomic<uint64_t> moves{0};
    std::atomic<MidiTransportWake> wake{nullptr};
    std::atomic<void*> wakeUser{nullptr};

    // What the transport is led with; the timebase callback only tries its lock.
    std::mutex timelineLock;
    std::unique_ptr<MidiTimeline> timeline;
    bool leading = false;
};

// Never destroyed: JACK's threads may still reach it while the process exits.
Link& link() {
    static Link* instance = new Link;
    return *instance;
}

// The client goes when the process ends normally, before the sanitizers' checks and the
// library's own end: JACK's threads stop with it.
struct CloseAtExit {
    ~CloseAtExit();
};
CloseAtExit g_closeAtExit;

void quiet_jack(const char*) {}

std::string named_server() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr ? name : "";
}

void call_wake(Link& l) {
    MidiTransportWake wake = l.wake.load();
    if (wake != nullptr) wake(l.wakeUser.load());
}

void write_outputs(Link& l, jack_nframes_t frames, jack_nframes_t cycleStart, jack_nframes_t periodFrames) {
    void* ownBuffer = jack_port_get_buffer(l.ownOutput, frames);
    jack_midi_clear_buffer(ownBuffer);
    l.ownOutputLastOffset = 0;
    for (Output* out : l.outputs) {
        void* buffer = out->ownsPort ? jack_port_get_buffer(out->port, frames) : ownBuffer;
        jack_nframes_t& lastOffset = out->ownsPort ? out->lastOffset : l.ownOutputLastOffset;
        if (out->ownsPort) {
            jack_midi_clear_buffer(buffer);
            lastOffset = 0;
        }
        QueuedMessage message;
        while (jack_ringbuffer_peek(out->queue, reinterpret_cast<char*>(&message), sizeof message) == sizeof message) {
            // One period after it was sent, each message as far apart from the others as when
            // it was sent: one due in a later cycle waits for it (a process thread that runs
            // late in its cycle sees messages sent after the cycle began). What thru sends from
            // this thread goes at once.
            jack_nframes_t offset = 0;
            if (message.sentMicros != kAtOnce) {
                const jack_nframes_t due = jack_time_to_frames(l.client, message.sentMicros) + periodFrames;
                offset = due - cycleStart;
                if (offset > (1u << 31)) offset = 0;  // due before this cycle
                if (offset >= frames) break;
            }
            offset = std::max(offset, lastOffset);
            // What does not fit the port's buffer waits for the next cycle.
            if (jack_midi_event_write(buffer, offset, message.bytes, message.size) != 0) break;
            lastOffset = offset;
            jack_ringbuffer_read_advance(out->queue, sizeof message);
        }
    }
}

// Each message with the time since the input's previous one, from the times JACK gives their
// frames (a server's frames need not keep pace with the clock exactly).
void read_inputs(Link& l, jack_nframes_t frames, jack_nframes_t cycleStart) {
    for (Input* in : l.inputs) {
        void* buffer = jack_port_get_buffer(in->port, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
            const jack_time_t micros = jack_frames_to_time(l.client, cycleStart + event.time);
            const double since = in->stamped ? static_cast<double>(micros - in->lastMicros) / 1e6 : -1.0;
            in->stamped = true;
            in->lastMicros = micros;
            in->deliver(in->user, since, event.buffer, event.size);
        }
    }
}

// A start, a stop or a jump wakes the watcher; rolling on by a period does not.
void watch_transport(Link& l, jack_nframes_t frames) {
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(l.client, &position);
    const bool moved = !l.seen || state != l.lastState || position.frame != l.expectedFrame;
    if (moved && l.seen) ++l.moves;
    l.seen = true;
    l.lastState = state;
    l.expectedFrame = position.frame + (state == JackTransportRolling ? frames : 0);
    if (moved) call_wake(l);
}

// Runs on JACK's process thread.
int on_process(jack_nframes_t frames, void* user) {
    Link& l = *static_cast<Link*>(user);
    std::lock_guard<std::mutex> guard(l.processLock);
    const jack_nframes_t cycleStart = jack_last_frame_time(l.client);
    // Inputs first: what thru sends on while they deliver leaves in this cycle.
    t_inProcess = true;
    read_inputs(l, frames, cycleStart);
    t_inProcess = false;
    write_outputs(l, frames, cycleStart, jack_get_buffer_size(l.client));
    watch_transport(l, frames);
    return 0;
}

// Runs in the process thread when the transport asks the leader where it stands.
void on_timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void* user) {
    Link& l = *static_cast<Link*>(user);
    std::unique_lock<std::mutex> held(l.timelineLock, std::try_to_lock);
    if (!held || !l.timeline || position->frame_rate == 0) return;
    const MidiBarBeat at = midi_timeline_bar_beat(*l.timeline, static_cast<double>(position->frame) / position->frame_rate);
    position->valid = JackPositionBBT;
    position->bar = at.bar;
    position->beat = at.beat;
    position->tick = at.tick;
    position->bar_start_tick = at.barStartTick;
    position->beats_per_bar = static_cast<float>(at.beatsPerBar);
    position->beat_type = static_cast<float>(at.beatUnit);
    position->ticks_per_beat = at.ticksPerBeat;
    position->beats_per_minute = at.beatsPerMinute;
}

void close_client(Link& l) {
    jack_client_close(l.client);
    std::lock_guard<std::mutex> guard(l.processLock);
    l.client = nullptr;
    l.ownInput = l.ownOutput = nullptr;
    l.outputs.clear();
    l.inputs.clear();
    l.seen = false;
    l.leading = false;
}

// Runs on a thread of JACK's when the server goes. The client is closed by the next question
// asked of JACK (ensure_client), not from here, where it may not be, nor from a thread started
// here: JACK's library may still hold its locks while this thread finishes.
void on_shutdown(void* user) {
    Link& l = *static_cast<Link*>(user);
    l.gone = true;
    call_wake(l);
}

CloseAtExit::~CloseAtExit() {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    // One whose server went is left: closing it may wait on the library's own threads.
    if (l.client != nullptr && !l.gone) close_client(l);
}

bool take_lead(Link& l) {
    if (jack_set_timebase_callback(l.client, 1, on_timebase, &l) != 0) return false;
    l.leading = true;
    return true;
}

// The client, opened where a server answers; with l.lock held. One whose server went is closed
// first: JACK's library frees the clients of a server that went when another client opens, so a
// close after that would free it twice.
bool ensure_client(Link& l) {
    if (l.client != nullptr && (l.gone || l.serverName != named_server())) close_client(l);
    if (l.client != nullptr) return true;
    l.gone = false;
    if (!l.quieted) {
        // Before any client of the program's exists, so no JACK thread reads them meanwhile.
        jack_set_error_function(quiet_jack);
        jack_set_info_function(quiet_jack);
        l.quieted = true;
    }
    jack_status_t status;
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_port_t* input = jack_port_register(client, kOwnInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_port_t* output = jack_port_register(client, kOwnOutputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (input == nullptr || output == nullptr) {
        jack_client_close(client);
        return false;
    }
    l.client = client;
    l.ownInput = input;
    l.ownOutput = output;
    l.serverName = named_server();
    ++l.generation;
    jack_set_process_callback(client, on_process, &l);
    jack_on_shutdown(client, on_shutdown, &l);
    if (jack_activate(client) != 0) {
        close_client(l);
        return false;
    }
    if (l.timeline) take_lead(l);
    return true;
}

std::string own_port_name(Link& l, bool output) {
    return jack_port_name(output ? l.ownOutput : l.ownInput);
}

jack_port_t* register_port(Link& l, bool output) {
    const std::string name = std::string(output ? "output-" : "input-") + std::to_string(l.nextPortNumber++);
    return jack_port_register(l.client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                              output ? JackPortIsOutput : JackPortIsInput, 0);
}

bool live(const Link& l, uint64_t generation) {
    return l.client != nullptr && !l.gone && generation == l.generation;
}

template <typename T>
void remove_from(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Transport.

bool transport_query(MidiTransportState* state) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!ensure_client(l)) return false;
    jack_position_t position;
    const jack_transport_state_t now = jack_transport_query(l.client, &position);
    state->rolling = now == JackTransportRolling || now == JackTransportStarting;
    state->frameRate = jack_get_sample_rate(l.client);
    state->periodFrames = jack_get_buffer_size(l.client);
    state->positionSeconds = state->frameRate > 0 ? static_cast<double>(position.frame) / state->frameRate : 0;
    state->moves = l.moves;
    return true;
}

void transport_start() {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (ensure_client(l)) jack_transport_start(l.client);
}

void transport_stop() {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (ensure_client(l)) jack_transport_stop(l.client);
}

void transport_locate(double positionSeconds) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!ensure_client(l)) return;
    const double frame = std::max(0.0, positionSeconds) * jack_get_sample_rate(l.client);
    jack_transport_locate(l.client, static_cast<jack_nframes_t>(std::min(frame, 4294967295.0)));
}

void transport_watch(void (*wake)(void*), void* user) {
    Link& l = link();
    l.wake = nullptr;
    l.wakeUser = user;
    l.wake = wake;
}

bool transport_lead(const MidiTimeline* timeline) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    {
        std::lock_guard<std::mutex> held(l.timelineLock);
        l.timeline = timeline != nullptr ? std::make_unique<MidiTimeline>(*timeline) : nullptr;
    }
    if (timeline == nullptr) {
        if (l.client != nullptr && !l.gone && l.leading) jack_release_timebase(l.client);
        l.leading = false;
        return true;
    }
    if (!ensure_client(l)) return false;
    return l.leading || take_lead(l);
}

}  // namespace

const MidiTransportBackend kJackTransport = {
    transport_query, transport_start, transport_stop, transport_locate, transport_watch, transport_lead,
};

std::vector<std::string> jack_link_ports(bool destinations) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    std::vector<std::string> names;
    if (!ensure_client(l)) return names;
    const char** ports = jack_get_ports(l.client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        destinations ? JackPortIsInput : JackPortIsOutput);
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i) {
        jack_port_t* port = jack_port_by_name(l.client, ports[i]);
        if (port != nullptr && !jack_port_is_mine(l.client, port)) names.push_back(ports[i]);
    }
    jack_free(ports);
    return names;
}

std::string jack_link_own_port(bool output) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    return ensure_client(l) ? own_port_name(l, output) : "";
}

void* jack_link_open_output(const std::string& destination) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!ensure_client(l)) return nullptr;
    jack_port_t* port = l.ownOutput;
    if (!destination.empty()) {
        if (jack_port_by_name(l.client, destination.c_str()) == nullptr) return nullptr;
        port = register_port(l, true);
        if (port == nullptr) return nullptr;
        if (jack_connect(l.client, jack_port_name(port), destination.c_str()) != 0) {
            jack_port_unregister(l.client, port);
            return nullptr;
        }
    }
    auto* out = new Output{l.generation, port, !destination.empty(), jack_ringbuffer_create(kQueuedMessages * sizeof(QueuedMessage))};
    std::lock_guard<std::mutex> process(l.processLock);
    l.outputs.push_back(out);
    return out;
}

// On the sending thread alone: nothing here touches the client, which may be gone.
void jack_link_send(void* output, const uint8_t* bytes, size_t size) {
    auto* out = static_cast<Output*>(output);
    if (size == 0 || size > 3 || jack_ringbuffer_write_space(out->queue) < sizeof(QueuedMessage)) return;
    QueuedMessage message{t_inProcess ? kAtOnce : jack_get_time(), static_cast<uint8_t>(size), {0, 0, 0}};
    std::memcpy(message.bytes, bytes, size);
    jack_ringbuffer_write(out->queue, reinterpret_cast<const char*>(&message), sizeof message);
}

void jack_link_close_output(void* output) {
    auto* out = static_cast<Output*>(output);
    Link& l = link();
    {
        std::lock_guard<std::mutex> guard(l.lock);
        if (live(l, out->generation)) {
            {
                std::lock_guard<std::mutex> process(l.processLock);
                remove_from(l.outputs, out);
            }
            if (out->ownsPort) jack_port_unregister(l.client, out->port);
        }
    }
    jack_ringbuffer_free(out->queue);
    delete out;
}

void* jack_link_open_input(const std::string& source, MidiInDeliver deliver, void* user) {
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!ensure_client(l)) return nullptr;
    jack_port_t* port = l.ownInput;
    if (!source.empty()) {
        if (jack_port_by_name(l.client, source.c_str()) == nullptr) return nullptr;
        port = register_port(l, false);
        if (port == nullptr) return nullptr;
        if (jack_connect(l.client, source.c_str(), jack_port_name(port)) != 0) {
            jack_port_unregister(l.client, port);
            return nullptr;
        }
    }
    auto* in = new Input{l.generation, port, !source.empty(), source, deliver, user};
    std::lock_guard<std::mutex> process(l.processLock);
    l.inputs.push_back(in);
    return in;
}

bool jack_link_input_present(void* input) {
    auto* in = static_cast<Input*>(input);
    Link& l = link();
    std::lock_guard<std::mutex> guard(l.lock);
    if (!live(l, in->generation)) return false;
    return in->source.empty() || jack_port_by_name(l.client, in->source.c_str()) != nullptr;
}

void jack_link_close_input(void* input) {
    auto* in = static_cast<Input*>(input);
    Link& l = link();
    {
        std::lock_guard<std::mutex> guard(l.lock);
        if (live(l, in->generation)) {
            {
                // Taken only between cycles: no delivery runs once the input is off the list.
                std::lock_guard<std::mutex> process(l.processLock);
                remove_from(l.inputs, in);
            }
            if (in->ownsPort) jack_port_unregister(l.client, in->port);
        }
    }
    delete in;
}
