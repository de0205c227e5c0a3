// The performance counter: a monotonic clock in counts, with its frequency. Tests replace it
// with a manual clock that only moves when they move it, so the player runs deterministically.
#pragma once

#include <cstdint>

uint64_t clock_counter();    // current reading; never 0 on the real clock
uint64_t clock_frequency();  // counts per second

// A reading of the real clock as the periodic timer's monotonic nanoseconds, for asking the timer
// for a wake (timer.h); 0 while the manual clock is in use, whose readings are no real time.
uint64_t clock_timer_nanos(uint64_t counter);

// Switches every reader in the process to the manual clock (true) or back to the real one.
// The manual clock starts at 1 count and its frequency is 1,000,000 (one count per microsecond).
void clock_use_manual(bool manual);
void clock_manual_advance(uint64_t micros);
