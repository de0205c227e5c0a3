// MIDI through JACK's dummy driver, in one run on a server of its own (no sound card):
//  1. thru latency: a message into tonewerk's input port until it leaves tonewerk's output port,
//     against a bare client that copies its input to its output in its process callback;
//  2. recorded times: the arrival times the input stamps on 1,000 notes, against the times the
//     notes were sent;
//  3. a song played out to a JACK port: when each message arrives, against its ideal time;
//  4. MIDI clock of a song at 120 beats a minute: the time of the frame each pulse lands on,
//     against a grid of pulses 1/48 s apart from the first (its jitter, which a drum machine
//     hears).
// A probe client sends and receives; its times are JACK's clock at the cycle it sent or received
// in, so every latency counts whole cycles of the server's period as well as the path's own cost.
//
//   jack_input [NOTES] [PERIOD_FRAMES]        (defaults 1000 and 64, at 48 kHz)
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../tests/platform/jack_server.h"
#include "bench_timing.h"
#include "midi_in.h"
#include "midi_out.h"
#include "tonewerk_engine.h"

namespace {

constexpr std::chrono::milliseconds kGap{5};  // between the notes sent

void Print(const char* what, const Spread& f, size_t count) {
    std::printf("%-44s median %8.1f us   p99 %8.1f us   max %8.1f us   (%zu)\n", what, f.median, f.p99, f.max, count);
}

// A client that copies every event of its input to its output, in the same cycle.
class Bare {
public:
    Bare() {
        jack_status_t status;
        client_ = jack_client_open("bare", JackNoStartServer, &status);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~Bare() { jack_client_close(client_); }

private:
    static int Process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<Bare*>(user);
        void* in = jack_port_get_buffer(self->in_, frames);
        void* out = jack_port_get_buffer(self->out_, frames);
        jack_midi_clear_buffer(out);
        for (jack_nframes_t i = 0; i < jack_midi_get_event_count(in); ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0) jack_midi_event_write(out, event.time, event.buffer, event.size);
        }
        return 0;
    }
    jack_client_t* client_;
    jack_port_t* in_;
    jack_port_t* out_;
};

// Sends `notes` note-ons, kGap apart, and returns each one's latency to the probe's input.
std::vector<double> RoundTrips(jack_test::Client& probe, int notes) {
    const size_t before = probe.Taken().size();
    const size_t sentBefore = probe.SentTimes().size();
    for (int i = 0; i < notes; ++i) {
        probe.Send({0x90, static_cast<uint8_t>(i % 128), 100});
        std::this_thread::sleep_for(kGap);
    }
    probe.WaitFor(before + static_cast<size_t>(notes));
    const std::vector<jack_test::Received> received = probe.Taken();
    const std::vector<uint64_t> sent = probe.SentTimes();
    std::vector<double> latencies;
    for (size_t i = 0; i + before < received.size() && i + sentBefore < sent.size(); ++i)
        latencies.push_back(static_cast<double>(received[i + before].timeMicros) -
                            static_cast<double>(sent[i + sentBefore]));
    return latencies;
}

using jack_test::InputCalled;
using jack_test::OutputCalled;

}  // namespace

// A client that notes the time of the frame of every clock pulse that reaches its input (JACK's
// time of a frame: the dummy driver's frames need not keep pace with the clock exactly).
class ClockProbe {
public:
    ClockProbe() {
        jack_status_t status;
        client_ = jack_client_open("clock", JackNoStartServer, &status);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        micros_.reserve(1 << 16);
        jack_set_process_callback(client_, Process, this);
        jack_activate(client_);
    }
    ~ClockProbe() { jack_client_close(client_); }
    std::vector<jack_time_t> Micros() {
        std::lock_guard<std::mutex> guard(lock_);
        return micros_;
    }

private:
    static int Process(jack_nframes_t frames, void* user) {
        auto* self = static_cast<ClockProbe*>(user);
        void* in = jack_port_get_buffer(self->in_, frames);
        const jack_nframes_t start = jack_last_frame_time(self->client_);
        std::lock_guard<std::mutex> guard(self->lock_);
        for (uint32_t i = 0; i < jack_midi_get_event_count(in); ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, in, i) == 0 && event.size == 1 && event.buffer[0] == 0xF8)
                self->micros_.push_back(jack_frames_to_time(self->client_, start + event.time));
        }
        return 0;
    }
    jack_client_t* client_;
    jack_port_t* in_;
    std::mutex lock_;
    std::vector<jack_time_t> micros_;
};

// Plays a song of `seconds` at 120 beats a minute with MIDI clock to the clock probe, and prints
// how far each pulse lands from a grid 1/48 s apart that starts at the first.
void ClockJitter(double seconds) {
    ClockProbe probe;
    MidiSong* song = nullptr;
    MidiCreate(MIDI_DEVICE_NONE, 960, &song);
    MidiInsertTrack(song, 0);
    MidiEvent end[2] = {};
    end[0].status = 0x90;
    end[0].length = 2;
    end[0].data.bytes[0] = 60;
    end[1] = end[0];
    end[1].tick = static_cast<uint32_t>(seconds * 2 * 960);
    end[1].data.bytes[1] = 0;
    MidiInsertTrackEvents(song, 0, 2, end);
    MidiOut* out = nullptr;
    midi_out_open(OutputCalled("clock:in (JACK)"), &out);
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    MidiSet(song, MIDI_SONG_CLOCK_OUT, 1);
    MidiPlay(song);
    while (MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING) std::this_thread::sleep_for(kGap);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<jack_time_t> micros = probe.Micros();
    std::vector<double> jitter;
    for (size_t k = 0; k < micros.size(); ++k) {
        const double ideal = static_cast<double>(micros[0]) + 1e6 / 48.0 * static_cast<double>(k);
        jitter.push_back(std::abs(static_cast<double>(micros[k]) - ideal));
    }
    Print("clock pulse - its place on a 1/48 s grid", SpreadOf(jitter), jitter.size());
    MidiClose(song);
}

int main(int argc, char** argv) {
    const int notes = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int period = argc > 2 ? std::atoi(argv[2]) : 64;
    jack_test::Server server("tonewerk-bench-" + std::to_string(getpid()), period);
    if (!server.problem().empty()) {
        std::fprintf(stderr, "jack_input: %s\n", server.problem().c_str());
        return 1;
    }
    std::printf("JACK dummy driver, 48000 Hz, %d frames a period (%.0f us); %d notes, %lld ms apart\n", period,
                period * 1e6 / 48000, notes, static_cast<long long>(kGap.count()));

    jack_test::Client probe("probe");
    {
        Bare bare;
        probe.Connect("probe:out", "bare:in");
        probe.Connect("bare:out", "probe:in");
        Print("bare pass-through client", SpreadOf(RoundTrips(probe, notes)), static_cast<size_t>(notes));
    }

    MidiIn* in = midi_in_open(InputCalled("tonewerk:input (JACK)"), nullptr, nullptr);
    MidiOut* out = nullptr;
    if (in == nullptr || !midi_out_open(OutputCalled("probe:in (JACK)"), &out)) {
        std::fprintf(stderr, "jack_input: tonewerk's JACK ports did not open\n");
        return 1;
    }
    midi_in_set_thru(in, out, 0);
    probe.Connect("probe:out", "tonewerk:input");
    const size_t sentBefore = probe.SentTimes().size();
    Print("tonewerk thru (input port to output port)", SpreadOf(RoundTrips(probe, notes)), static_cast<size_t>(notes));

    // The same notes as the input stamped them: against the send times, taken from the first
    // note (the two clocks need not share an origin), and as they stand.
    std::vector<MidiInMessage> stamped;
    midi_in_read(in, &stamped);
    const std::vector<uint64_t> sent = probe.SentTimes();
    std::vector<double> fromFirst, absolute;
    for (size_t i = 0; i < stamped.size() && i + sentBefore < sent.size(); ++i) {
        const double sentUs = static_cast<double>(sent[i + sentBefore]);
        fromFirst.push_back(std::abs((stamped[i].timeMicros - stamped[0].timeMicros) - (sentUs - sent[sentBefore])));
        absolute.push_back(static_cast<double>(stamped[i].timeMicros) - sentUs);
    }
    Print("recorded time - sent time, from the first", SpreadOf(fromFirst), fromFirst.size());
    Print("recorded time - sent time", SpreadOf(absolute), absolute.size());
    midi_in_set_thru(in, nullptr, 0);
    midi_in_close(in);
    midi_out_close(out);

    // A song of `notes` notes, one every 5 ms at division 1000 and 200,000 us a quarter (a tick
    // of 200 us), played to the probe's input port.
    MidiSong* song = nullptr;
    MidiCreate(MIDI_DEVICE_NONE, 1000, &song);
    MidiInsertTrack(song, 0);
    std::vector<MidiEvent> events;
    for (int i = 0; i < notes; ++i) {
        MidiEvent event = {};
        event.tick = static_cast<uint32_t>(25 * (i + 4));
        event.status = 0x90;
        event.length = 2;
        event.data.bytes[0] = static_cast<uint8_t>(i % 128);
        event.data.bytes[1] = 100;
        events.push_back(event);
    }
    MidiEvent tempo = {};
    uint8_t tempoBytes[3] = {0x03, 0x0D, 0x40};  // 200,000 us a quarter
    tempo.status = MIDI_META_TEMPO;
    tempo.length = 3;
    tempo.data.block = tempoBytes;
    events.insert(events.begin(), tempo);
    MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data());
    MidiOut* songOut = nullptr;
    midi_out_open(OutputCalled("probe:in (JACK)"), &songOut);
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(songOut));
    const size_t receivedBefore = probe.Taken().size();
    const uint64_t startUs = jack_get_time();
    MidiPlay(song);
    while (MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING) std::this_thread::sleep_for(kGap);
    probe.WaitFor(receivedBefore + static_cast<size_t>(notes));
    const std::vector<jack_test::Received> played = probe.Taken();
    std::vector<double> lateness;
    size_t note = 0;
    for (size_t i = receivedBefore; i < played.size(); ++i) {
        if (played[i].bytes.size() != 3 || played[i].bytes[0] != 0x90 || played[i].bytes[2] == 0) continue;
        const double idealUs = static_cast<double>(startUs) + 5000.0 * static_cast<double>(note + 4);
        lateness.push_back(static_cast<double>(played[i].timeMicros) - idealUs);
        ++note;
    }
    Spread late = SpreadOf(lateness);
    // The song starts when the player's first step runs, after MidiPlay: the earliest arrival
    // shows how much of every figure that start is.
    const double earliest = lateness.empty() ? 0 : *std::min_element(lateness.begin(), lateness.end());
    Print("song to a JACK port: arrival - ideal time", late, lateness.size());
    std::printf("%-44s %8.1f us (the start's share of every figure above)\n", "  earliest", earliest);
    MidiClose(song);
    ClockJitter(10);
    return 0;
}
