// Inside the module of the system's ports: the program's one JACK client. It is opened when JACK
// is first asked about and holds the program's own ports, "input" and "output", for as long as
// its server runs, so other programs can connect to them at any time; it adds a port for each
// other program's port the program opens, and reaches the transport.
//
// Outputs are written by one thread at a time (the output layer's device lock sees to that) into
// a queue that JACK's process thread empties once a period, each message placed one period after
// the moment it was sent, so the period adds latency but no jitter; what thru sends from the
// process thread itself leaves in the same cycle. Inputs deliver on JACK's process thread, each
// message with the time JACK gives its frame. When the server goes, every port opened on the
// client stays a handle that does nothing; the next question asked of JACK closes the client
// (before it opens another, which would free it under the program's feet) and opens a new one
// where a server runs again. A client also follows the server that JACK_DEFAULT_SERVER names.
#pragma once

#include <string>
#include <vector>

#include "midi_out_backend.h"

// Full names of the MIDI ports of other clients: destinations, or else sources.
std::vector<std::string> jack_link_ports(bool destinations);
// The full name of the program's own input or output port; empty where no server answers.
std::string jack_link_own_port(bool output);

// An output to `destination` (a port of the program's own connected to it), or to the program's
// own output port when `destination` is empty. Null when there is no server or no such port.
void* jack_link_open_output(const std::string& destination);
void jack_link_send(void* output, const uint8_t* bytes, size_t size);
void jack_link_close_output(void* output);

// An input from `source` (a port of the program's own connected from it), or from the program's
// own input port when `source` is empty.
void* jack_link_open_input(const std::string& source, MidiInDeliver deliver, void* user);
// Whether the source (the server, for the own port) is still there.
bool jack_link_input_present(void* input);
// When it returns, no delivery runs and none will.
void jack_link_close_input(void* input);

extern const MidiTransportBackend kJackTransport;
