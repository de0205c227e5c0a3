// The system's monotonic clock in nanoseconds, for the clock and the timer inside this layer.
// It ignores the manual clock: the timer always sleeps on real time.
#pragma once

#include <cstdint>

uint64_t monotonic_nanos();
