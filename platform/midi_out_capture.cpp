#include "clock.h"
#include "midi_out_backend.h"

struct CaptureLog {
    std::vector<CapturedMessage> entries;
};

namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;

// Whole seconds and the rest apart, so that a nanosecond counter hours into the run cannot
// overflow when scaled to microseconds.
int64_t now_micros() {
    uint64_t counter = clock_counter();
    uint64_t frequency = clock_frequency();
    uint64_t micros = counter / frequency * kMicrosPerSecond + counter % frequency * kMicrosPerSecond / frequency;
    return static_cast<int64_t>(micros);
}

}  // namespace

CaptureLog* capture_open() {
    return new CaptureLog;
}

void capture_record(CaptureLog* log, uint32_t message, bool reset) {
    log->entries.push_back(CapturedMessage{message, reset, now_micros()});
}

std::vector<CapturedMessage> capture_entries(const CaptureLog* log) {
    return log->entries;
}

void capture_clear(CaptureLog* log) {
    log->entries.clear();
}

void capture_close(CaptureLog* log) {
    delete log;
}
