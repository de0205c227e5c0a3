// The song's meter: its time signatures as a map from tick to bar and beat, kept beside the
// engine's tempo map. A beat is one note of the signature's denominator (6/8 counts six
// eighths); 4/4 holds before the first signature and in a song without one. A signature starts
// a new bar where it stands, so one that does not fall on a bar line cuts the bar before it
// short. A signature the program cannot read repeats the meter in force before it. Bars and
// beats count from 0; people count from 1.
//
// Bars, beats and grid steps are exact fractions of a tick: line n of a run of equal steps lies
// round(n * step) ticks from the run's start (an exact half rounds down), so lines never drift.
// Where steps are shorter than a tick (division 1) several bars or beats can start on one tick:
// the tick belongs to the last of them, and they make one line, named after the last bar and
// the first beat (so a bar line stays a bar line).
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>
#include <vector>

// Ticks beyond this count as this one and negative ticks as 0: it keeps every product of the
// map's arithmetic inside 64 bits.
constexpr int64_t kLastMeterTick = int64_t{1} << 53;
int64_t ClampMeterTick(int64_t tick);

// A length of `num` / `den` ticks, both positive. The arithmetic stays inside 64 bits while
// the offsets times `den` stay below 2^61: any tick with a bar's or beat's `den` (at most 64),
// offsets within a bar with anything finer.
struct TickFraction {
    int64_t num;
    int64_t den;
};
// The tick of line `n` (n >= 0) of steps of `step`, counted from the run's start.
inline int64_t LineOffset(int64_t n, TickFraction step) { return (2 * n * step.num + step.den - 1) / (2 * step.den); }
// The last line at or before `offset` ticks (0 to kLastMeterTick) from the run's start.
inline int64_t LastLineAtOrBefore(int64_t offset, TickFraction step) {
    return (2 * step.den * offset + step.den) / (2 * step.num);
}

// A time signature as the map reads it; a numerator outside 1-255 or an exponent outside 0-6
// is unreadable.
struct MeterChange {
    int64_t tick;
    int numerator;            // beats of a bar
    int denominatorExponent;  // a beat is a whole note / 2^exponent
};

// The bars of one meter, from its signature to the next.
struct MeterSegment {
    int64_t startTick;
    int64_t firstBar;  // the bar that starts at startTick
    int numerator;
    int denominatorExponent;
};

struct MeterMap {
    int64_t division = 1;  // ticks per quarter note, 1 to 65535
    // By tick, the first at tick 0; never empty. Without signatures, 4/4.
    std::vector<MeterSegment> segments = {{0, 0, 4, 2}};
};

struct MeterPosition {
    int64_t bar;
    int64_t beat;  // within the bar
    int64_t tickInBeat;
};

struct BarSpan {
    int64_t bar;
    int64_t startTick;
    int64_t endTick;  // the next bar's start, after startTick
    int numerator;
    int denominatorExponent;
};

// A bar line (beat 0) or beat line.
struct MeterLine {
    int64_t tick;
    int64_t bar;
    int64_t beat;
};

// The map of these signatures, in any order; of several at one tick the last one counts.
MeterMap MakeMeterMap(int64_t division, std::vector<MeterChange> changes);
// The map of the song's time signatures on every track (a later track's wins at a shared tick),
// read through the engine's event filter.
MeterMap BuildMeterMap(MidiSong* song);

MeterPosition MeterPositionAt(const MeterMap& map, int64_t tick);
// The tick where the bar starts; bars before 0 start at 0.
int64_t BarStartTick(const MeterMap& map, int64_t bar);
// The bar that holds the tick.
BarSpan BarAt(const MeterMap& map, int64_t tick);
// The length of a beat at the tick, in ticks (a fraction where the beat is not whole ticks).
double BeatTicksAt(const MeterMap& map, int64_t tick);
// Every bar that overlaps fromTick to toTick (both included), in order; `bars` is cleared
// first. Costs the bars plus one search of the signatures.
void BarsIn(const MeterMap& map, int64_t fromTick, int64_t toTick, std::vector<BarSpan>* bars);
// Every bar and beat line from fromTick to toTick (both included), one per tick, in order;
// `lines` is cleared first. Costs the lines plus one search of the signatures.
void MeterLinesIn(const MeterMap& map, int64_t fromTick, int64_t toTick, std::vector<MeterLine>* lines);

// The map of the document's song as of the last rebuild; 4/4 before the first.
const MeterMap& CurrentMeterMap();
// Reads the map again from the document's song. Call it after every change of the song: each
// edit step that changed it (the outermost EndEdit), undo and redo, opening a song, a new song,
// a change of division.
void RebuildMeterMap();
