// The capture device: records every message and reset with its arrival time, for tests and the
// player's lateness benchmark.
#include <deque>

#include "clock.h"
#include "midi_out_backend.h"

namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;

// A deque, not a vector: a send never copies the whole log to grow it, which on a long
// recording would hold up the player for milliseconds and show as lateness that is not its own.
struct CaptureLog {
    std::deque<CapturedMessage> entries;
};

// Whole seconds and the rest apart, so that a nanosecond counter hours into the run cannot
// overflow when scaled to microseconds.
int64_t now_micros() {
    uint64_t counter = clock_counter();
    uint64_t frequency = clock_frequency();
    uint64_t micros = counter / frequency * kMicrosPerSecond + counter % frequency * kMicrosPerSecond / frequency;
    return static_cast<int64_t>(micros);
}

CaptureLog* log_of(void* state) {
    return static_cast<CaptureLog*>(state);
}

void* capture_open(const MidiOutDevice*) {
    return new CaptureLog;
}

void capture_send(void* state, uint32_t message) {
    log_of(state)->entries.push_back(CapturedMessage{message, false, now_micros()});
}

void capture_reset(void* state) {
    log_of(state)->entries.push_back(CapturedMessage{0, true, now_micros()});
}

std::vector<CapturedMessage> capture_entries(const void* state) {
    const std::deque<CapturedMessage>& entries = static_cast<const CaptureLog*>(state)->entries;
    return std::vector<CapturedMessage>(entries.begin(), entries.end());
}

void capture_clear(void* state) {
    log_of(state)->entries.clear();
}

void capture_close(void* state) {
    delete log_of(state);
}

}  // namespace

const MidiOutBackend kCaptureBackend = {
    nullptr,          // list: never offered to users
    capture_open,     // open
    nullptr,          // open_renderer
    capture_send,     // send
    capture_reset,    // reset
    nullptr,          // render
    capture_entries,  // captured
    capture_clear,    // clear_captured
    capture_close,    // close
    nullptr,  // list_inputs, open_input, input_present, close_input: no inputs
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // transport
};
