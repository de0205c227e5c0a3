/*
 * Turns a song's time signatures into a sorted list of segments and answers tick, bar and beat
 * questions from it. BuildMeterMap gathers the signatures track by track, and MakeMeterMap sorts
 * them and numbers the bars. The lookups clamp their tick, find its segment by binary search and
 * compute the bar with the header's fraction arithmetic. The document's own map is one global,
 * replaced whole by RebuildMeterMap and read through CurrentMeterMap.
 */
#include "meter_map.h"

#include "document.h"
#include "engine_copies.h"
#include "signature_bytes.h"

#include <algorithm>

namespace {

constexpr int64_t kMaxDivision = 65535;
constexpr int kQuartersPerWhole = 4;

MeterMap g_meterMap = MakeMeterMap(kNewSongDivision, {});

// A numerator of 0 must not reach a segment: its bar would have no length, and LastLineAtOrBefore
// would divide by zero.
bool Readable(const MeterChange& change) {
    return change.numerator >= 1 && change.numerator <= kMaxNumerator && change.denominatorExponent >= 0 &&
           change.denominatorExponent <= kMaxDenominatorExponent;
}

// At 480 ticks per quarter an eighth (exponent 3) is 1920/8, so 240 ticks. The fraction is kept
// unreduced and undivided so that no rounding builds up.
TickFraction BeatStep(const MeterMap& map, int exponent) {
    return {kQuartersPerWhole * map.division, int64_t{1} << exponent};
}

TickFraction BarStep(const MeterMap& map, int numerator, int exponent) {
    return {numerator * kQuartersPerWhole * map.division, int64_t{1} << exponent};
}

// Needs a tick of 0 or more. The first segment starts at 0, so the search then never returns
// begin(); a negative tick would make the index wrap.
size_t SegmentIndexAt(const MeterMap& map, int64_t tick) {
    const auto after = std::upper_bound(map.segments.begin(), map.segments.end(), tick,
                                        [](int64_t t, const MeterSegment& segment) { return t < segment.startTick; });
    return static_cast<size_t>(after - map.segments.begin()) - 1;
}

// The bar of segment `s` that holds `tick` (a tick of that segment).
BarSpan BarInSegment(const MeterMap& map, size_t s, int64_t tick) {
    const MeterSegment& segment = map.segments[s];
    const TickFraction bar = BarStep(map, segment.numerator, segment.denominatorExponent);
    const int64_t k = LastLineAtOrBefore(tick - segment.startTick, bar);
    int64_t end = segment.startTick + LineOffset(k + 1, bar);
    // The next signature cuts this bar short, so the end is the nearer of the regular bar line and
    // that signature.
    if (s + 1 < map.segments.size()) end = std::min(end, map.segments[s + 1].startTick);
    return {segment.firstBar + k, segment.startTick + LineOffset(k, bar), end, segment.numerator,
            segment.denominatorExponent};
}

}  // namespace

int64_t ClampMeterTick(int64_t tick) { return std::min(std::max<int64_t>(tick, 0), kLastMeterTick); }

MeterMap MakeMeterMap(int64_t division, std::vector<MeterChange> changes) {
    MeterMap map;
    map.division = std::min(std::max<int64_t>(division, 1), kMaxDivision);
    for (MeterChange& change : changes) change.tick = ClampMeterTick(change.tick);
    // The sort must be stable: changes at one tick keep their input order, and the loop below lets
    // the last of them overwrite the others.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const MeterChange& a, const MeterChange& b) { return a.tick < b.tick; });
    for (const MeterChange& change : changes) {
        MeterSegment& last = map.segments.back();
        const int numerator = Readable(change) ? change.numerator : last.numerator;
        const int exponent = Readable(change) ? change.denominatorExponent : last.denominatorExponent;
        // Also how a signature at tick 0 replaces the default 4/4. The segment's firstBar stays
        // right, since it depends only on the segments before it.
        if (change.tick == last.startTick) {
            last.numerator = numerator;
            last.denominatorExponent = exponent;
            continue;
        }
        const BarSpan cut = BarInSegment(map, map.segments.size() - 1, change.tick);
        // A signature on a bar line keeps that bar's number; one inside a bar starts the next. In
        // 4/4 at division 480, a signature at 2400 cuts bar 1 (from 1920) and starts bar 2.
        const int64_t firstBar = cut.startTick == change.tick ? cut.bar : cut.bar + 1;
        map.segments.push_back({change.tick, firstBar, numerator, exponent});
    }
    return map;
}

MeterMap BuildMeterMap(MidiSong* song) {
    std::vector<MeterChange> changes;
    const uint64_t tracks = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; tracks != MIDI_FAILURE && track < tracks; ++track) {
        const uint32_t count = TrackEventCount(song, track);
        // Without this, count - 1 below would wrap around.
        if (count == 0) continue;
        const FilterCopy signatures(song, track, 0, count - 1, MIDI_UNIT_INDEX, MIDI_FLAG_TIME_SIGNATURE);
        // Signatures that stand next to each other in the track come in one copy.
        for (uint32_t r = 0, next = 0; r < signatures.count; r = next) {
            for (next = r + 1; next < signatures.count; ++next)
                if (signatures.records[next].first != signatures.records[next - 1].first + 1) break;
            const EventCopy run(song, track, static_cast<uint64_t>(signatures.records[r].first),
                                static_cast<uint64_t>(signatures.records[next - 1].first));
            for (uint32_t i = 0; i < run.count; ++i) {
                const MidiEvent& event = run.events[i];
                TimeSignature signature;
                const bool readable = ReadTimeSignature(event.data.block, event.length, &signature);
                // An unreadable signature goes in as 0, which Readable rejects, so it still starts
                // a bar but keeps the meter in force.
                changes.push_back({event.tick, readable ? signature.numerator : 0,
                                   readable ? signature.denominatorExponent : 0});
            }
        }
    }
    const uint64_t division = MidiGet(song, MIDI_SONG_DIVISION);
    return MakeMeterMap(division == MIDI_FAILURE ? 1 : static_cast<int64_t>(division), std::move(changes));
}

// In 6/8 at division 480, tick 2000 lies in bar 1 (from 1440) at offset 560, which gives beat 2
// and 80 ticks into it.
MeterPosition MeterPositionAt(const MeterMap& map, int64_t tick) {
    const BarSpan bar = BarAt(map, tick);
    const TickFraction beat = BeatStep(map, bar.denominatorExponent);
    const int64_t offset = ClampMeterTick(tick) - bar.startTick;
    // Beats shorter than a tick can put more of them before the bar's end than the bar holds.
    const int64_t j = std::min<int64_t>(LastLineAtOrBefore(offset, beat), bar.numerator - 1);
    return {bar.bar, j, offset - LineOffset(j, beat)};
}

int64_t BarStartTick(const MeterMap& map, int64_t bar) {
    if (bar <= 0) return 0;
    const auto after = std::upper_bound(map.segments.begin(), map.segments.end(), bar,
                                        [](int64_t b, const MeterSegment& segment) { return b < segment.firstBar; });
    const MeterSegment& segment = *(after - 1);
    const TickFraction step = BarStep(map, segment.numerator, segment.denominatorExponent);
    const int64_t n = bar - segment.firstBar;
    // Compares line counts before multiplying, because LineOffset could overflow for a very large
    // bar number.
    if (n > LastLineAtOrBefore(kLastMeterTick - segment.startTick, step)) return kLastMeterTick;
    return segment.startTick + LineOffset(n, step);
}

BarSpan BarAt(const MeterMap& map, int64_t tick) {
    const int64_t t = ClampMeterTick(tick);
    return BarInSegment(map, SegmentIndexAt(map, t), t);
}

double BeatTicksAt(const MeterMap& map, int64_t tick) {
    const MeterSegment& segment = map.segments[SegmentIndexAt(map, ClampMeterTick(tick))];
    const TickFraction beat = BeatStep(map, segment.denominatorExponent);
    // Can be below 1: eighths at division 1 give 0.5.
    return static_cast<double>(beat.num) / static_cast<double>(beat.den);
}

void BarsIn(const MeterMap& map, int64_t fromTick, int64_t toTick, std::vector<BarSpan>* bars) {
    bars->clear();
    // A range wholly before 0 is tested before clamping, which would otherwise turn it into tick 0
    // and return the first bar.
    if (toTick < fromTick || toTick < 0) return;
    const int64_t to = ClampMeterTick(toTick);
    int64_t tick = ClampMeterTick(fromTick);
    size_t s = SegmentIndexAt(map, tick);
    for (;;) {
        const BarSpan bar = BarInSegment(map, s, tick);
        bars->push_back(bar);
        if (bar.endTick > to) return;
        tick = bar.endTick;
        // One step is enough: a bar's end never passes the next segment's start, and no two
        // segments share a start.
        if (s + 1 < map.segments.size() && tick >= map.segments[s + 1].startTick) ++s;
    }
}

void MeterLinesIn(const MeterMap& map, int64_t fromTick, int64_t toTick, std::vector<MeterLine>* lines) {
    lines->clear();
    if (toTick < fromTick || toTick < 0) return;
    const int64_t from = ClampMeterTick(fromTick), to = ClampMeterTick(toTick);
    std::vector<BarSpan> bars;
    BarsIn(map, from, to, &bars);
    for (const BarSpan& bar : bars) {
        const TickFraction beat = BeatStep(map, bar.denominatorExponent);
        // The first beat at or after fromTick.
        int64_t j = from > bar.startTick ? LastLineAtOrBefore(from - bar.startTick - 1, beat) + 1 : 0;
        while (j < bar.numerator) {
            const int64_t offset = LineOffset(j, beat);
            const int64_t tick = bar.startTick + offset;
            // A bar cut short has fewer beats than its numerator, and a beat on endTick belongs to
            // the next bar's line.
            if (tick >= bar.endTick || tick > to) break;
            lines->push_back({tick, bar.bar, j});
            j = LastLineAtOrBefore(offset, beat) + 1;  // the beats that share this tick make one line
        }
    }
}

const MeterMap& CurrentMeterMap() { return g_meterMap; }

// Assigns to the same object, so references from CurrentMeterMap see the new map, but pointers or
// iterators into its segments must not be kept across this call.
void RebuildMeterMap() { g_meterMap = BuildMeterMap(g_document.song); }
