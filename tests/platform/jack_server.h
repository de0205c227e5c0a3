// A JACK server of a test's own on the dummy driver (no sound card), and a client that plays
// the other side of tonewerk's ports: a source that sends and a destination that receives.
// Shared by the input tests and the JACK benchmark.
#pragma once

#include <glob.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi_in.h"
#include "midi_out.h"

namespace jack_test {

inline void Quiet(const char*) {}

// The output listed as `name`, after listing the outputs again; -1 when none is.
inline int32_t OutputCalled(const std::string& name) {
    midi_out_rescan();
    for (int32_t id = 0; id < midi_out_count(); ++id)
        if (midi_out_name(id) == name) return id;
    return -1;
}

// The same for inputs; kMidiInNone when none is.
inline int32_t InputCalled(const std::string& name) {
    midi_in_rescan();
    for (int32_t id = 0; id < midi_in_count(); ++id)
        if (midi_in_name(id) == name) return id;
    return kMidiInNone;
}

inline bool ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Starts `jackd -n NAME -S -d dummy` and waits until it answers. The environment then points
// every JACK client of the process at it, until the server is stopped, when it points back where
// it pointed before (so a test may run a server of its own beside its suite's). Never hangs: a
// server that does not answer within the wait, or exits, leaves problem() saying so.
class Server {
public:
    explicit Server(const std::string& name, int periodFrames = 256) : name_(name) {
        if (const char* previous = std::getenv("JACK_DEFAULT_SERVER")) previousServer_ = previous;
        jack_set_error_function(Quiet);
        jack_set_info_function(Quiet);
        if (!ProgramOnPath("jackd")) {
            problem_ = "jackd is not installed (Debian package jackd2)";
            return;
        }
        const std::string period = std::to_string(periodFrames);
        pid_ = fork();
        if (pid_ == 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            // Synchronous (-S): the server waits for every client each cycle, so a client that a
            // busy machine makes late delays the cycle instead of losing what it wrote.
            execlp("jackd", "jackd", "-n", name.c_str(), "-r", "-S", "-d", "dummy", "-r", "48000", "-p",
                   period.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) {
            problem_ = "cannot start jackd";
            return;
        }
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                problem_ = "jackd exited at its start";
                return;
            }
            jack_status_t openStatus;
            if (jack_client_t* probe = jack_client_open("wait", JackNoStartServer, &openStatus)) {
                jack_client_close(probe);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        problem_ = "jackd did not answer within 10 s";
    }
    ~Server() {
        // The program's JACK client follows the environment: listing again lets go of this
        // server before it stops, so that it stops cleanly (a server stopped under a client may
        // stay in JACK's list of servers, which holds eight), and a later server of the process
        // is reached afresh (JACK's library serves one server a process at a time).
        Leave();
        midi_in_rescan();
        midi_out_rescan();
        midi_in_count();
        Stop();
        // Clients still open when their server stopped leave their semaphores behind.
        glob_t found{};
        const std::string pattern = "/dev/shm/jack_sem." + std::to_string(getuid()) + "_" + name_ + "_*";
        if (stoppedUnderClients_ && glob(pattern.c_str(), 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; ++i) unlink(found.gl_pathv[i]);
            globfree(&found);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    const std::string& problem() const { return problem_; }
    // Points the environment back where it pointed before, so that clients that follow it let
    // go of this server (which then stops without them).
    void Leave() {
        if (previousServer_.empty()) {
            unsetenv("JACK_DEFAULT_SERVER");
        } else {
            setenv("JACK_DEFAULT_SERVER", previousServer_.c_str(), 1);
        }
    }
    // Stops the server now, as `killall jackd` does, while clients may still be connected: they
    // hear it go. (A server killed outright would keep its place among the few a user may run.)
    void StopUnderClients() {
        stoppedUnderClients_ = true;
        Stop();
    }

private:
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 250 && !ended; ++i) {
            ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    std::string name_;
    std::string previousServer_;
    bool stoppedUnderClients_ = false;
    pid_t pid_ = -1;
    std::string problem_;
};

struct Received {
    std::vector<uint8_t> bytes;
    uint64_t timeMicros;  // JACK's clock (the monotonic clock) at the frame it arrived in
};

// A client with a MIDI port "out" (a source) and "in" (a destination). What Send queues goes out
// at the start of the next cycle; its time is taken there, on the same clock as Received.
class Client {
public:
    explicit Client(const std::string& name) {
        jack_status_t status;
        client_ = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client_ == nullptr) return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool ok() const { return client_ != nullptr && out_ != nullptr && in_ != nullptr; }
    void Close() {
        if (client_ != nullptr) jack_client_close(client_);
        client_ = nullptr;
    }
    std::string Name() const { return jack_get_client_name(client_); }
    // Tries again for a while: a port registered a moment ago may not be known to the server yet.
    // A connection carries from the cycle after the server took it: this returns once two of this
    // client's cycles have passed since.
    bool Connect(const std::string& from, const std::string& to) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (jack_connect(client_, from.c_str(), to.c_str()) == 0) return WaitCycles(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Waits (boundedly) until this client's process callback has run `count` more times.
    bool WaitCycles(uint64_t count) {
        const uint64_t until = cycles_ + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (cycles_ < until) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The server's transport, as any program moves and reads it.
    void Locate(double seconds) { jack_transport_locate(client_, static_cast<jack_nframes_t>(seconds * jack_get_sample_rate(client_))); }
    void Start() { jack_transport_start(client_); }
    void Stop() { jack_transport_stop(client_); }
    jack_transport_state_t Transport(jack_position_t* position) { return jack_transport_query(client_, position); }

    void Send(const std::vector<uint8_t>& bytes) {
        std::lock_guard<std::mutex> guard(lock_);
        pending_.push_back(bytes);
    }
    // Times at which each sent message left, in the order sent.
    std::vector<uint64_t> SentTimes() {
        std::lock_guard<std::mutex> guard(lock_);
        return sentMicros_;
    }
    std::vector<Received> Taken() {
        std::lock_guard<std::mutex> guard(lock_);
        return received_;
    }
    // Waits (boundedly) until at least `count` messages came in.
    bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (received_.size() >= count) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    // Runs on JACK's process thread.
    static int Process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<Client*>(user);
        ++self->cycles_;
        void* outBuffer = jack_port_get_buffer(self->out_, frames);
        void* inBuffer = jack_port_get_buffer(self->in_, frames);
        jack_midi_clear_buffer(outBuffer);
        const uint64_t now = jack_get_time();
        std::lock_guard<std::mutex> guard(self->lock_);
        // What does not fit the port's buffer this cycle waits for the next: nothing is dropped.
        size_t sent = 0;
        while (sent < self->pending_.size() &&
               jack_midi_event_write(outBuffer, 0, self->pending_[sent].data(), self->pending_[sent].size()) == 0) {
            self->sentMicros_.push_back(now);
            ++sent;
        }
        self->pending_.erase(self->pending_.begin(), self->pending_.begin() + static_cast<ptrdiff_t>(sent));
        const jack_nframes_t count = jack_midi_get_event_count(inBuffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, inBuffer, i) != 0) continue;
            self->received_.push_back(Received{std::vector<uint8_t>(event.buffer, event.buffer + event.size), now});
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::mutex lock_;
    std::deque<std::vector<uint8_t>> pending_;
    std::vector<uint64_t> sentMicros_;
    std::vector<Received> received_;
    std::atomic<uint64_t> cycles_{0};
};

}  // namespace jack_test
