// The metronome: a click on every beat of the meter map, the first beat of each bar accented,
// sent through the song's output on channel 10 and never written into the song. It runs on a
// thread of its own, woken at each click's time, so the window's work never delays a click.
//
// Two ways to follow the song: the song's play position while it plays (plain playing), or a
// clock of its own that starts with the song (recording, which goes on past the song's end).
// Before either, a count-in may click a number of beats and then start the song on the beat.
#pragma once

#include "meter_map.h"
#include "tonewerk_engine.h"

#include <cstdint>

// The clicks: key 76 (high wood block) for the first beat of a bar, 77 (low wood block) else.
constexpr int kClickChannel = 9;
constexpr uint8_t kAccentKey = 76, kBeatKey = 77;
constexpr uint8_t kAccentVelocity = 127, kBeatVelocity = 90;

struct ClickPlan {
    MidiSong* song = nullptr;
    MeterMap meter;
    // A count-in of `countInBeats` clicks `beatMicros` apart from `countInMicros` (the arrival
    // clock of midi_in.h), the first accented; the song then starts at `playMicros`.
    int countInBeats = 0;
    int64_t countInMicros = 0;
    double beatMicros = 0;
    int64_t playMicros = 0;
    // Follow the clock from playMicros, where the song stood at songStartUs; else the song's
    // play position.
    bool ownClock = false;
    uint64_t songStartUs = 0;
};

// Starts clicking (stopping what ran before). False when the thread cannot be made.
bool StartClicks(const ClickPlan& plan);
// Stops clicking; when it returns, no click is sent any more (a sounding click is ended).
void StopClicks();
bool ClicksRunning();
// The count-in's plan for `song` at `tick`: one bar of the meter there, at the tempo there,
// starting `leadMicros` from `nowMicros`.
ClickPlan CountInPlan(MidiSong* song, const MeterMap& meter, uint32_t tick, int64_t nowMicros, int64_t leadMicros);
