// The device that ignores everything: the default output where nothing else opens.
#include "midi_out_backend.h"

namespace {

// Open devices need a state that is not null; this one has nothing to keep.
char null_state;

void* null_open(const MidiOutDevice*) {
    return &null_state;
}

void null_send(void*, uint32_t) {}

void null_reset(void*) {}

void null_close(void*) {}

}  // namespace

const MidiOutBackend kNullBackend = {
    nullptr,     // list: never offered to users
    null_open,   // open
    nullptr,     // open_renderer
    null_send,   // send
    null_reset,  // reset
    nullptr,     // render
    nullptr,     // captured
    nullptr,     // clear_captured
    null_close,  // close
    nullptr,  // list_inputs, open_input, input_present, close_input: no inputs
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // transport
};
