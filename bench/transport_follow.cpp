// JACK's transport followed: on a server of the program's own (dummy driver), the transport
// rolls through a song of one note every sixteenth (125 ms, each with a key of its own) while the
// editor follows it with the song's output on a probe client's input port; ROUNDS times the probe
// locates the transport elsewhere in the song. For each locate, the first note from the new place
// that reaches the probe, against its time on the transport (the cycle in which the transport
// rolls from the new place, plus the note's distance from it): in microseconds and in periods of
// the server. A note the song reaches only after its start is left out, and the next one counts. The window's loop runs as the program's does.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" transport_follow [ROUNDS] [PERIOD_FRAMES]
//   (defaults 20 and 256)
#include "../tests/platform/jack_server.h"
#include "document.h"
#include "meter_map.h"
#include "editor_bench_support.h"
#include "midi_in.h"
#include "midi_out.h"
#include "transport_sync.h"
#include "view.h"

#include <FL/Fl.H>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kNotes = 2000;  // 250 s of sixteenths
constexpr uint32_t kSixteenthTicks = 24;
constexpr double kSixteenthSeconds = 0.125;

uint8_t KeyOf(int note) { return static_cast<uint8_t>(24 + note % 80); }

// Notes after the target that may come first (those the song reached only after they began are
// not played).
constexpr int kFollowing = 8;

// A client that moves the transport when asked and notes when it rolls and when notes come.
class Probe {
public:
    Probe() {
        jack_status_t status;
        client_ = jack_client_open("probe", JackNoStartServer, &status);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~Probe() { jack_client_close(client_); }
    uint32_t rate() const { return jack_get_sample_rate(client_); }
    uint32_t period() const { return jack_get_buffer_size(client_); }
    void Stop() { jack_transport_stop(client_); }
    void Start() { jack_transport_start(client_); }
    // Locates to `frame`, where note `note` starts; the times below are cleared for it.
    void Locate(jack_nframes_t frame, int note) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            target_ = frame;
            note_ = note;
            rolledMicros_ = 0;
            noteMicros_ = 0;
        }
        jack_transport_locate(client_, frame);
    }
    // The locate's times once both came: when the transport rolled from the target, and when
    // the first of the notes that follow there arrived, with how many sixteenths after the target
    // that note stands.
    bool Times(jack_time_t* rolled, jack_time_t* note, int* sixteenths) {
        std::lock_guard<std::mutex> guard(lock_);
        *rolled = rolledMicros_;
        *note = noteMicros_;
        *sixteenths = sixteenths_;
        return rolledMicros_ != 0 && noteMicros_ != 0;
    }
    bool Rolling() { return jack_transport_query(client_, nullptr) == JackTransportRolling; }

private:
    static int Process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<Probe*>(user);
        const jack_nframes_t start = jack_last_frame_time(self->client_);
        jack_position_t position;
        const bool rolling = jack_transport_query(self->client_, &position) == JackTransportRolling;
        void* in = jack_port_get_buffer(self->in_, frames);
        std::lock_guard<std::mutex> guard(self->lock_);
        if (rolling && self->rolledMicros_ == 0 && position.frame == self->target_)
            self->rolledMicros_ = jack_frames_to_time(self->client_, start);
        for (uint32_t i = 0; i < jack_midi_get_event_count(in) && self->rolledMicros_ != 0 && self->noteMicros_ == 0; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) != 0 || event.size != 3 || (event.buffer[0] & 0xF0) != 0x90 ||
                event.buffer[2] == 0)
                continue;
            for (int k = 0; k < kFollowing; ++k) {
                if (event.buffer[1] != KeyOf(self->note_ + k)) continue;
                self->noteMicros_ = jack_frames_to_time(self->client_, start + event.time);
                self->sixteenths_ = k;
            }
        }
        return 0;
    }
    jack_client_t* client_;
    jack_port_t* in_;
    std::mutex lock_;
    jack_nframes_t target_ = 0;
    int note_ = 0, sixteenths_ = 0;
    jack_time_t rolledMicros_ = 0, noteMicros_ = 0;
};

bool RunUntil(bool (*done)(void*), void* data, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done(data)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Fl::wait(0.001);
    }
    return true;
}

// The document's song becomes one track of a note every sixteenth, each of its own key.
void UseSixteenths() {
    MidiSong* song = nullptr;
    MidiCreate(MIDI_DEVICE_NONE, 96, &song);
    MidiInsertTrack(song, 0);
    std::vector<MidiEvent> events;
    for (int i = 0; i < kNotes; ++i) {
        MidiEvent on = {};
        on.tick = static_cast<uint32_t>(i) * kSixteenthTicks;
        on.status = 0x90;
        on.length = 2;
        on.data.bytes[0] = KeyOf(i);
        on.data.bytes[1] = 100;
        MidiEvent off = on;
        off.tick += kSixteenthTicks / 2;
        off.data.bytes[1] = 0;
        events.push_back(on);
        events.push_back(off);
    }
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data());
    MidiClose(g_document.song);
    g_document.song = song;
    RebuildMeterMap();
    ResetViewForSong();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int periodFrames = argc > 2 ? std::atoi(argv[2]) : 256;
    jack_test::Server server("tonewerk-bench-" + std::to_string(getpid()), periodFrames);
    if (!server.problem().empty()) {
        std::fprintf(stderr, "transport_follow: %s\n", server.problem().c_str());
        return 1;
    }
    if (!ShowBenchWindow(1, "transport_follow")) return 1;
    UseSixteenths();
    Probe probe;
    const int32_t id = jack_test::OutputCalled("probe:in (JACK)");
    MidiOut* out = nullptr;
    if (id < 0 || !midi_out_open(id, &out)) {
        std::fprintf(stderr, "transport_follow: the probe's port did not open\n");
        return 1;
    }
    MidiSet(g_document.song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    ChooseTransportMode(TransportMode::kFollow);
    probe.Locate(0, 0);
    probe.Start();
    RunUntil([](void*) { return MidiGet(g_document.song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING; }, nullptr, 5);
    const double periodMicros = 1e6 * probe.period() / probe.rate();
    std::vector<double> latencies;
    int skipped = 0;
    for (int round = 0; round < rounds; ++round) {
        RunUntil([](void*) { return false; }, nullptr, 0.3);
        // Far from where the song plays, on a sixteenth, where a note of its own key starts.
        const int note = 400 + 37 * round;
        probe.Locate(static_cast<jack_nframes_t>(note * kSixteenthSeconds * probe.rate()), note);
        auto both = [](void* p) {
            jack_time_t a, b;
            int k;
            return static_cast<Probe*>(p)->Times(&a, &b, &k);
        };
        jack_time_t rolled = 0, arrived = 0;
        int sixteenths = 0;
        if (!RunUntil(both, &probe, 5)) {
            std::fprintf(stderr, "transport_follow: round %d: no note came\n", round);
            continue;
        }
        probe.Times(&rolled, &arrived, &sixteenths);
        skipped += sixteenths;
        latencies.push_back(static_cast<double>(arrived) - static_cast<double>(rolled) - sixteenths * kSixteenthSeconds * 1e6);
    }
    probe.Stop();
    ChooseTransportMode(TransportMode::kOff);
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) return 1;
    const double median = latencies[latencies.size() / 2], worst = latencies.back();
    std::printf("JACK dummy driver, %u Hz, %u frames a period (%.0f us); %zu locates while rolling\n", probe.rate(),
                probe.period(), periodMicros, latencies.size());
    std::printf("first note after a locate, against its time on the transport: median %.0f us (%.2f periods), "
                "slowest %.0f us (%.2f periods); notes missed at the new place: %d\n",
                median, median / periodMicros, worst, worst / periodMicros, skipped);
    return 0;
}
