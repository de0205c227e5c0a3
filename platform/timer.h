// A periodic timer on a thread of its own: the player's step runs on it about once a millisecond.
// Each tick is due one period after the previous one was due, on the monotonic clock, so lateness
// never adds up; after a stall it goes on at the next period still ahead instead of catching up
// with a burst of ticks. A tick may name when it wants the next one (the player: when its next
// message falls due); the periods then count from that wake.
#pragma once

#include <cstdint>

struct PeriodicTimer;

// Longest period accepted, 1000 seconds, as long as any system multimedia timer allows.
constexpr uint64_t kTimerMaxPeriodMicros = 1000000000;

// What a tick is handed: where to name when it wants the next tick, as a monotonic time in
// nanoseconds (clock_timer_nanos); 0, the value it starts with, names nothing (see timer_next_wake).
using TimerTick = bool (*)(void* user, uint64_t* wantedWakeNanos);

// Starts a timer whose first tick comes one period from now. `tick` runs on the timer thread,
// never on the caller's; returning false ends the thread. Null when the period is 0 or above
// kTimerMaxPeriodMicros, or when the thread cannot be made. Every timer that started must be
// given to timer_stop once, also after it ended by itself, to free it.
PeriodicTimer* timer_start(uint64_t periodMicros, TimerTick tick, void* user);

// Asks the thread to end, waits until it has (a tick under way finishes first) and frees the
// timer. Null does nothing. Must not be called from the tick itself.
void timer_stop(PeriodicTimer* timer);

// The monotonic clock reading (nanoseconds, the real clock_counter's units) from which the
// deadlines count: while no tick names a wake, tick n is due at origin + n periods. For
// measuring lateness.
uint64_t timer_origin_nanos(const PeriodicTimer* timer);

// False once the thread has ended by itself or has been asked to end.
bool timer_running(const PeriodicTimer* timer);

// The deadline after the one at `previousNanos`: the next multiple of the period from the origin
// that lies after `nowNanos`, and never before the previous deadline plus one period.
uint64_t timer_next_deadline(uint64_t originNanos, uint64_t periodNanos, uint64_t previousNanos, uint64_t nowNanos);

// When the next tick is due: the period's deadline, or the wanted wake (0: none) if it comes before
// the deadline or less than half a period after it. The half period lets one tick serve both
// when the wanted wake follows the deadline closely, instead of two ticks in a row.
uint64_t timer_next_wake(uint64_t deadlineNanos, uint64_t periodNanos, uint64_t wantedWakeNanos);
