// Time conversion through the song's tempo map, and MidiQuery.
#include "song_model.h"

#include <cmath>

namespace {

constexpr double kDefaultTempo = MidiSong::kDefaultTempo;

}  // namespace

uint64_t TruncateToU64(double value) {
    if (!(value > 0)) return 0;
    if (value >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(value);
}

bool TempoEventValue(const MidiEvent& event, uint32_t* tempo) {
    if (event.length < 3 || event.data.block == nullptr) return false;
    const uint8_t* b = event.data.block;
    uint32_t value = (uint32_t{b[0]} << 16) | (uint32_t{b[1]} << 8) | b[2];
    if (value == 0) return false;
    *tempo = value;
    return true;
}

double TicksToMicros(const MidiSong& song, double ticks) {
    double start = 0, elapsed = 0, tempo = kDefaultTempo;
    for (const MidiTempoEntry& entry : song.tempoIndex) {
        const MidiEvent& event = song.tracks[entry.track].events[entry.event];
        if (event.tick > ticks) break;
        uint32_t value;
        if (!TempoEventValue(event, &value)) continue;
        elapsed += tempo * (event.tick - start) / song.division;
        tempo = value;
        start = event.tick;
    }
    return elapsed + (ticks - start) * tempo / song.division;
}

double MicrosToTicks(const MidiSong& song, double micros) {
    double start = 0, origin = 0, tempo = kDefaultTempo;
    for (const MidiTempoEntry& entry : song.tempoIndex) {
        const MidiEvent& event = song.tracks[entry.track].events[entry.event];
        uint32_t value;
        if (!TempoEventValue(event, &value)) continue;
        double span = tempo * (event.tick - start) / song.division;
        if (span > micros - origin) break;
        origin += span;
        tempo = value;
        start = event.tick;
    }
    return start + (micros - origin) * song.division / tempo;
}

uint64_t FlagToStatusCode(uint64_t flag) {
    for (const KindFlag& entry : kKindFlags)
        if (entry.flag == flag) return entry.code;
    return kFailure;
}

extern "C" MIDIEXPORT uint64_t MIDIAPI MidiQuery(MidiSong* handle, uint32_t, uint32_t resultUnit,
                                                 uint32_t givenUnit, uint64_t value) {
    SongHandle song(handle);
    if (!song) return kFailure;
    if (resultUnit == MIDI_UNIT_MICROSECONDS && givenUnit == MIDI_UNIT_TICKS)
        return TruncateToU64(TicksToMicros(*song, static_cast<double>(value)));
    if (resultUnit == MIDI_UNIT_TICKS && givenUnit == MIDI_UNIT_MICROSECONDS)
        return TruncateToU64(MicrosToTicks(*song, static_cast<double>(value)));
    if (resultUnit == MIDI_UNIT_STATUS && givenUnit == MIDI_UNIT_FLAG) return FlagToStatusCode(value);
    return kFailure;
}
