/*
 * Builds a MidiTimeline from the engine's tempo events and a meter map. The ticks of the tempo
 * events are gathered from all tracks and sorted, the engine converts each to a time, and the
 * tempo of each stretch follows from the times at its two ends.
 */
#include "transport_timeline.h"

#include "engine_copies.h"

#include <algorithm>

namespace {

constexpr double kMicrosPerSecond = 1e6;

// A failed conversion counts as time 0. At the end of a stretch that gives a length of zero or
// less, which SongTimeline skips.
double MicrosAt(MidiSong* song, uint64_t tick) {
    const uint64_t micros = MidiQuery(song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick);
    return micros == MIDI_FAILURE ? 0 : static_cast<double>(micros);
}

// The ticks where the tempo may change: the song's start and every tempo event of every track.
std::vector<uint64_t> TempoTicks(MidiSong* song) {
    std::vector<uint64_t> ticks{0};
    const uint64_t trackCount = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; track < trackCount; ++track) {
        const uint32_t events = TrackEventCount(song, track);
        // With no events, `events - 1` would wrap round to the largest uint32_t.
        if (events == 0) continue;
        const FilterCopy tempos(song, track, 0, events - 1, MIDI_UNIT_INDEX, MIDI_FLAG_TEMPO);
        for (uint32_t r = 0; r < tempos.count; ++r) {
            const uint64_t tick = MidiEventGet(song, track, static_cast<uint32_t>(tempos.records[r].first), MIDI_EVENT_TICK);
            if (tick != MIDI_FAILURE) ticks.push_back(tick);
        }
    }
    std::sort(ticks.begin(), ticks.end());
    // Tracks may have tempo events at the same tick; a duplicate would make a stretch of zero
    // ticks, and SongTimeline divides by that length.
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return ticks;
}

}  // namespace

MidiTimeline SongTimeline(MidiSong* song, const MeterMap& meter) {
    MidiTimeline timeline;
    const uint64_t division = MidiGet(song, MIDI_SONG_DIVISION);
    if (division == MIDI_FAILURE || division == 0) return timeline;
    timeline.ticksPerQuarter = static_cast<double>(division);
    std::vector<uint64_t> ticks = TempoTicks(song);
    // The tempo in force over each stretch, from the map's own times at its ends (a quarter note
    // past the last change for the last stretch).
    ticks.push_back(ticks.back() + division);
    std::vector<double> micros;
    for (uint64_t tick : ticks) micros.push_back(MicrosAt(song, tick));
    for (size_t i = 0; i + 1 < ticks.size(); ++i) {
        const uint64_t from = ticks[i], to = ticks[i + 1];
        const double fromMicros = micros[i];
        // At 480 ticks per quarter, a stretch from tick 0 to 960 that lasts 1,000,000 microseconds
        // gives 1,000,000 / 960 * 480 = 500,000 per quarter.
        const double perQuarter = (micros[i + 1] - fromMicros) / static_cast<double>(to - from) * division;
        if (perQuarter <= 0) continue;
        timeline.tempos.push_back({fromMicros / kMicrosPerSecond, static_cast<double>(from), perQuarter});
    }
    // The denominator is stored as a power of two: 6/8 has exponent 3, and 1 << 3 gives 8.
    for (const MeterSegment& segment : meter.segments)
        timeline.meters.push_back({static_cast<double>(segment.startTick), static_cast<int32_t>(segment.firstBar),
                                   segment.numerator, 1 << segment.denominatorExponent});
    return timeline;
}
