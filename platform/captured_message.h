// One entry of what a capture device received (see midi_out.h), in a header of its own so the
// capture backend can fill it without the output layer's public side.
#pragma once

#include <cstdint>

struct CapturedMessage {
    uint32_t message;
    bool reset;
    int64_t timeMicros;  // monotonic clock reading when the message arrived
};
