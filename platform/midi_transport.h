// JACK's transport, through the program's one JACK client (the one that holds its MIDI ports
// under JACK): whether the transport rolls and where it stands, starting, stopping and moving
// it, a wake when anything moves it, and leading it with bars, beats and tempo from a song's
// timeline. Every function is safe from any thread and does nothing (or answers false) where no
// JACK server runs or the module of the system's ports cannot be loaded.
#pragma once

#include <cstdint>
#include <vector>

struct MidiTransportState {
    bool rolling = false;
    double positionSeconds = 0;  // the transport's frame over the server's rate
    uint32_t frameRate = 0;
    uint32_t periodFrames = 0;
    uint64_t moves = 0;  // starts, stops and jumps seen so far, by whoever made them
};

bool midi_transport_query(MidiTransportState* state);
void midi_transport_start();
void midi_transport_stop();
void midi_transport_locate(double positionSeconds);

// Runs on one of JACK's threads when the transport starts, stops or jumps (whoever moved it), and
// when the server goes away; it must only ask its reader to look. Null stops the wakes.
using MidiTransportWake = void (*)(void* user);
void midi_transport_watch(MidiTransportWake wake, void* user);

// A song's time as the transport's bars and beats need it: stretches of one tempo, from their
// start in seconds and ticks, and stretches of one meter, from their start tick and bar (bars
// counted from 0).
struct MidiTempoStretch {
    double fromSeconds;
    double fromTick;
    double microsPerQuarter;
};
struct MidiMeterStretch {
    double fromTick;
    int32_t fromBar;
    int32_t beatsPerBar;
    int32_t beatUnit;  // 4: a quarter note
};
struct MidiTimeline {
    double ticksPerQuarter = 0;
    std::vector<MidiTempoStretch> tempos;  // by start, the first from 0
    std::vector<MidiMeterStretch> meters;  // by start; none: 4/4 throughout
};

// Where `seconds` falls in a timeline: bar and beat from 1, the tick in the beat from 0.
struct MidiBarBeat {
    int32_t bar = 1;
    int32_t beat = 1;
    int32_t tick = 0;
    double barStartTick = 0;
    int32_t beatsPerBar = 4;
    int32_t beatUnit = 4;
    double ticksPerBeat = 0;
    double beatsPerMinute = 120;
};
MidiBarBeat midi_timeline_bar_beat(const MidiTimeline& timeline, double seconds);

// Leads the transport's bars, beats and tempo from `timeline` (a newer one replaces the older);
// false where no server answers or another program leads it. midi_transport_stop_leading lets
// go.
bool midi_transport_lead(const MidiTimeline& timeline);
void midi_transport_stop_leading();
