// The song's tempo map: time conversion, the tempo with its tick time, and MidiQuery.
#include "song_model.h"

uint64_t TruncateToU64(double value) {
    // Written as a negated comparison because NaN fails every comparison and so ends here too.
    if (!(value > 0)) return 0;
    // As a double this limit rounds to 2^64, so every value that passes fits the cast below.
    if (value >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(value);
}

bool TempoEventValue(const MidiEvent& event, uint32_t* tempoUs) {
    if (event.length < 3 || event.data.block == nullptr) return false;
    const uint8_t* b = event.data.block;
    // Most significant byte first: 07 A1 20 gives 500000.
    uint32_t value = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
    if (value == 0) return false;
    *tempoUs = value;
    return true;
}

// Each tempo change that lies at or before the point ends the segment before it and starts the
// next. A change exactly at the point counts, so a point is always timed by the tempo set there.
TempoSegment FindTempoSegment(const MidiSong& song, SongTimeUnit unit, double point) {
    TempoSegment segment{0, 0, MidiSong::kDefaultTempoUs, false};
    for (const MidiTempoEntry& entry : song.tempoIndex) {
        const MidiEvent& event = song.tracks[entry.track].events[entry.event];
        uint32_t tempoUs;
        // An unusable event leaves the current segment running, as if it were not in the index.
        if (!TempoEventValue(event, &tempoUs)) continue;
        // At 500000 and division 480, a change at tick 960 ends a span of 1000000 microseconds.
        double spanUs = static_cast<double>(segment.tempoUs) * (event.tick - segment.startTicks) / song.division;
        bool past = unit == SongTimeUnit::Ticks ? event.tick > point : spanUs > point - segment.startUs;
        // Stopping here relies on the index being sorted by tick, as later entries cannot lie
        // nearer.
        if (past) break;
        segment = TempoSegment{static_cast<double>(event.tick), segment.startUs + spanUs, tempoUs, true};
    }
    return segment;
}

// With tempo 500000 up to tick 960, 250000 after it and division 480, tick 1440 gives 1000000 +
// 480 * 250000 / 480 = 1250000.
double TicksToMicros(const MidiSong& song, double ticks) {
    TempoSegment segment = FindTempoSegment(song, SongTimeUnit::Ticks, ticks);
    return segment.startUs + (ticks - segment.startTicks) * segment.tempoUs / song.division;
}

double MicrosToTicks(const MidiSong& song, double micros) {
    TempoSegment segment = FindTempoSegment(song, SongTimeUnit::Us, micros);
    // The divisor is never 0: the default tempo is not, and TempoEventValue rejects a zero.
    return segment.startTicks + (micros - segment.startUs) * song.division / segment.tempoUs;
}

void SetTempo(MidiSong& song, uint32_t tempoUs) {
    song.tempoUs = tempoUs;
    song.tickTimeUs = static_cast<double>(tempoUs) / song.division;
}

uint64_t FlagToStatusCode(uint64_t flag) {
    for (const KindFlag& entry : kKindFlags)
        if (entry.flag == flag) return entry.code;
    // Flags must match exactly, so several combined in one value end here.
    return kFailure;
}

extern "C" MIDIEXPORT uint64_t MIDIAPI MidiQuery(MidiSong* handle, uint32_t, uint32_t resultUnit,
                                                 uint32_t givenUnit, uint64_t value) {
    // Holds the song's lock until return, so the index cannot change during the walk. Even the
    // flag lookup, which reads no song data, needs a live handle.
    SongHandle song(handle);
    if (!song) return kFailure;
    // Truncation can lose a unit on a round trip: at 500000 and division 480, tick 1 gives 1041
    // microseconds, which converts back to tick 0.
    if (resultUnit == MIDI_UNIT_MICROSECONDS && givenUnit == MIDI_UNIT_TICKS)
        return TruncateToU64(TicksToMicros(*song, static_cast<double>(value)));
    if (resultUnit == MIDI_UNIT_TICKS && givenUnit == MIDI_UNIT_MICROSECONDS)
        return TruncateToU64(MicrosToTicks(*song, static_cast<double>(value)));
    if (resultUnit == MIDI_UNIT_STATUS && givenUnit == MIDI_UNIT_FLAG) return FlagToStatusCode(value);
    return kFailure;
}
