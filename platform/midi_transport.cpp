/*
 * Passes each transport call on to the backend of the system's ports, which is fetched anew for
 * every call; without one, querying and leading answer false and the other calls do nothing.
 */
#include "midi_transport.h"

#include <string>

#include "midi_out_backend.h"

namespace {

// The transport of the module of the system's ports; null where it has none or cannot load.
const MidiTransportBackend* transport() {
    // The text of the problem is dropped here, so callers learn only that there is no transport.
    std::string problem;
    const MidiOutBackend* backend = system_port_backend(&problem);
    return backend != nullptr ? backend->transport : nullptr;
}

}  // namespace

bool midi_transport_query(MidiTransportState* state) {
    const MidiTransportBackend* jack = transport();
    return jack != nullptr && state != nullptr && jack->query(state);
}

void midi_transport_start() {
    if (const MidiTransportBackend* jack = transport()) jack->start();
}

void midi_transport_stop() {
    if (const MidiTransportBackend* jack = transport()) jack->stop();
}

void midi_transport_locate(double positionSeconds) {
    if (const MidiTransportBackend* jack = transport()) jack->locate(positionSeconds);
}

void midi_transport_watch(MidiTransportWake wake, void* user) {
    if (const MidiTransportBackend* jack = transport()) jack->watch(wake, user);
}

bool midi_transport_lead(const MidiTimeline& timeline) {
    const MidiTransportBackend* jack = transport();
    return jack != nullptr && jack->lead(&timeline);
}

void midi_transport_stop_leading() {
    // Letting go uses the same backend entry as leading, with null in place of a timeline.
    if (const MidiTransportBackend* jack = transport()) jack->lead(nullptr);
}
