// Scaling ticks from one time resolution to another.
#pragma once

#include <cstdint>

enum class TickRounding { Down, HalfDown };

// ticks × numerator ÷ denominator, exactly, in whole ticks: Down truncates; HalfDown rounds to
// the nearest tick with an exact half going down (1.5 gives 1, 4.5 gives 4). A result beyond
// 64 bits gives UINT64_MAX. `denominator` must not be 0.
uint64_t ScaleTicks(uint64_t ticks, uint32_t numerator, uint32_t denominator, TickRounding rounding);
