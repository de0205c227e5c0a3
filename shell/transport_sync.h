// The song beside other programs: JACK's transport (setting "transport": off, follow or lead) and
// MIDI clock for the outputs that want it (setting "clock", one line per output's name).
//
// Following or leading, the song's own play, pause, stop and moves set the transport, and the
// transport's moves by any program (a start, a stop, a locate) move the song, with the player's
// chase; leading, the transport also shows the song's bars, beats and tempo. A locate while a
// take records ends the take. A server that goes leaves the song on its own clock, with a
// message; one that comes back is followed again. All on the GUI thread.
#pragma once

#include <cstdint>

enum class TransportMode { kOff, kFollow, kLead };

// From the setting; after the window's first paint, since it reaches the JACK server.
void StartTransportSync();
void StopTransportSync();
TransportMode CurrentTransportMode();
void ChooseTransportMode(TransportMode mode);

// Whether MIDI clock goes to output `device` (kMidiOutDefault for the default).
bool ClockOutChosen(int32_t device);
// Sends clock to the current output, or no longer.
void ToggleClockOut();
