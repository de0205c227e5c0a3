/*
 * Turns a time in seconds into a song's bar, beat and tick: the tempo stretch in force at that
 * time gives the tick, and the meter stretch in force at that tick splits it into bars and beats.
 */
#include <algorithm>
#include <cmath>

#include "midi_transport.h"

namespace {

constexpr double kMicrosPerMinute = 60e6;
constexpr int32_t kQuarterUnit = 4;

}  // namespace

MidiBarBeat midi_timeline_bar_beat(const MidiTimeline& timeline, double seconds) {
    MidiBarBeat at;
    if (timeline.ticksPerQuarter <= 0 || timeline.tempos.empty()) return at;
    seconds = std::max(0.0, seconds);
    // upper_bound finds the first stretch that starts after the time, so the one before it holds,
    // and a time exactly on a start belongs to the new stretch. This needs the list sorted by
    // start.
    auto tempo = std::upper_bound(timeline.tempos.begin(), timeline.tempos.end(), seconds,
                                  [](double s, const MidiTempoStretch& t) { return s < t.fromSeconds; });
    const MidiTempoStretch& stretch = tempo == timeline.tempos.begin() ? *tempo : *(tempo - 1);
    // With 480 ticks and 500000 microseconds per quarter from 0, 2.25 seconds gives tick 2160; in
    // 4/4 that is bar 2, beat 1, tick 240.
    const double tick = stretch.fromTick + std::max(0.0, seconds - stretch.fromSeconds) * 1e6 /
                                               stretch.microsPerQuarter * timeline.ticksPerQuarter;
    MidiMeterStretch meter{0, 0, 4, kQuarterUnit};
    auto found = std::upper_bound(timeline.meters.begin(), timeline.meters.end(), tick,
                                  [](double t, const MidiMeterStretch& m) { return t < m.fromTick; });
    if (found != timeline.meters.begin()) meter = *(found - 1);
    meter.beatsPerBar = std::max(1, meter.beatsPerBar);
    meter.beatUnit = std::max(1, meter.beatUnit);

    at.beatsPerBar = meter.beatsPerBar;
    at.beatUnit = meter.beatUnit;
    at.ticksPerBeat = timeline.ticksPerQuarter * kQuarterUnit / meter.beatUnit;
    // Ticks are whole in the song; a beat counted from an exact tick never falls a hair short.
    const double sinceMeter = std::max(0.0, tick - meter.fromTick);
    const int64_t beats = static_cast<int64_t>(std::floor(sinceMeter / at.ticksPerBeat + 1e-9));
    const int64_t bars = beats / meter.beatsPerBar;
    at.bar = static_cast<int32_t>(meter.fromBar + bars + 1);
    at.beat = static_cast<int32_t>(beats % meter.beatsPerBar + 1);
    at.barStartTick = meter.fromTick + static_cast<double>(bars * meter.beatsPerBar) * at.ticksPerBeat;
    // The 1e-9 above can count a beat that is a hair short; the remainder is then just below zero
    // and floors to -1, hence the clamp.
    at.tick = std::max(0, static_cast<int32_t>(std::floor(sinceMeter - static_cast<double>(beats) * at.ticksPerBeat)));
    at.beatsPerMinute = kMicrosPerMinute / stretch.microsPerQuarter;
    return at;
}
