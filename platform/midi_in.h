// MIDI input: the sources of the system's MIDI (ALSA sequencer ports and, while a JACK server
// runs, JACK ports), the program's own input port that other programs connect to, and a feed
// device that tests (and benchmarks) put messages into by hand.
//
// A source's messages arrive on a thread of the input's own, are split into whole messages
// (running status resolved, a system-exclusive message kept whole from F0 to F7, clock and
// active sensing dropped), stamped with the time they arrived and queued. The queue is bounded:
// a flood that outruns the reader loses what does not fit and counts it. The reader, normally
// the GUI thread, takes them with midi_in_read; the wake function given at open is called from
// the input's thread when the queue stops being empty, so the reader need not poll.
//
// Handles are plain pointers owned by the caller; midi_in_close ends them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MidiIn;
struct MidiOut;

constexpr int32_t kMidiInNone = -1;

// At most this many messages wait for the reader.
constexpr size_t kMidiInQueueCapacity = 65536;

struct MidiInMessage {
    int64_t timeMicros;          // when it arrived, on the clock of midi_in_now_micros
    std::vector<uint8_t> bytes;  // status first; a system-exclusive message from F0 to F7
};

// Sources listed to users, ids 0 .. count-1, stable until midi_in_rescan. The first listing
// loads the module of the system's ports. The program's own port comes last, once for each
// system that is there.
int32_t midi_in_count();
std::string midi_in_name(int32_t id);
void midi_in_rescan();
// The first source that is not ALSA's Midi Through (nor the program's own port); without one, the
// program's own port (JACK's where a server runs); kMidiInNone when there is none.
int32_t midi_in_default();
// Why inputs are unavailable ("system MIDI ports: cannot load ..."); empty when the module loaded.
std::string midi_in_unavailable();

// The monotonic clock that stamps arrivals, in microseconds.
int64_t midi_in_now_micros();

using MidiInWake = void (*)(void* user);

// Opens source `id`; null when the id is unknown or the source is gone or refuses. `wake` may
// be null; it runs on the input's thread and must only ask the reader to read.
MidiIn* midi_in_open(int32_t id, MidiInWake wake, void* user);
// A device that receives only what midi_in_feed gives it.
MidiIn* midi_in_open_feed(MidiInWake wake, void* user);
// Hands raw bytes to a feed device as if its source sent them at `timeMicros`; any thread.
void midi_in_feed(MidiIn* in, const uint8_t* bytes, size_t size, int64_t timeMicros);
// Makes a feed device's source disappear, as a cable pulled out.
void midi_in_feed_vanish(MidiIn* in);

// Thru: every channel message that arrives is also sent at once, on the input's thread, to
// `out` on `channel` (0-15). A null `out` turns thru off. Any thread; the output may be closed
// meanwhile (a send to a closed output does nothing).
void midi_in_set_thru(MidiIn* in, MidiOut* out, int channel);

// Appends every queued message to *messages, oldest first, and returns how many.
size_t midi_in_read(MidiIn* in, std::vector<MidiInMessage>* messages);
// Messages lost since the device opened because the queue was full.
uint64_t midi_in_overflowed(const MidiIn* in);
// Whether the source is still there. The program's own port is while its system runs: under
// JACK it goes with the server.
bool midi_in_source_present(MidiIn* in);
// Stops the input; when it returns, no delivery runs and the wake function is not called again.
void midi_in_close(MidiIn* in);
