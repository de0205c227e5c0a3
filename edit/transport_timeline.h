// The song's time as JACK's transport needs it to show bars, beats and tempo: its tempo
// stretches from the engine's tempo map and its meters from the meter map.
#pragma once

#include "meter_map.h"
#include "midi_transport.h"
#include "tonewerk_engine.h"

MidiTimeline SongTimeline(MidiSong* song, const MeterMap& meter);
