#include "tick_scaling.h"

uint64_t ScaleTicks(uint64_t ticks, uint32_t numerator, uint32_t denominator, TickRounding rounding) {
    // In parts, so that nothing overflows: the remainder times the numerator fits 64 bits.
    const uint64_t quotient = ticks / denominator;
    const uint64_t part = ticks % denominator * numerator;
    if (numerator != 0 && quotient > (UINT64_MAX - part / denominator) / numerator) return UINT64_MAX;
    uint64_t scaled = quotient * numerator + part / denominator;
    const uint64_t remainder = part % denominator;
    if (rounding == TickRounding::HalfDown && remainder * 2 > denominator && scaled < UINT64_MAX) ++scaled;
    return scaled;
}
