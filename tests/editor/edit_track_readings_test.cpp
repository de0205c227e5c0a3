// Tracks read a step at a time: what is read in part shows every note reaching into the part
// exactly, and the whole, read in bounded steps, equals one pass of the event filter.
#include "view_test_support.h"

#include "engine_copies.h"
#include "controls.h"
#include "idle_loop.h"
#include "track_list.h"
#include "track_summaries.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

namespace {

using SpanTuple = std::tuple<uint32_t, uint32_t, uint8_t>;

// The notes as the event filter pairs them over the whole track.
std::vector<SpanTuple> FilterSpans(MidiSong* song, uint32_t track) {
    const NoteSpanCopy notes(song, track);
    std::vector<SpanTuple> result;
    for (uint32_t s = 0; s < notes.spans.count; ++s)
        result.emplace_back(notes.On(s).tick, std::max(notes.On(s).tick, notes.Partner(s).tick), notes.On(s).data.bytes[0]);
    return result;
}

std::vector<SpanTuple> Tuples(const TrackSpans& spans) {
    std::vector<SpanTuple> result;
    for (const NoteSpan& s : spans.spans) result.emplace_back(s.startTick, s.endTick, s.key);
    return result;
}

// The notes sounding at `tick`, by start and key.
std::vector<std::pair<uint32_t, uint8_t>> Reaching(const std::vector<SpanTuple>& spans, uint32_t tick) {
    std::vector<std::pair<uint32_t, uint8_t>> result;
    for (const auto& [start, end, key] : spans)
        if (start <= tick && end >= tick) result.emplace_back(start, key);
    std::sort(result.begin(), result.end());
    return result;
}

class TrackReadingsTest : public ViewTest {};

// Several steps' worth of events on a few keys, so that notes of a key overlap across the
// steps' edges, note-ons of velocity 0 end notes, a key holds more notes than the filter pairs,
// some notes never end, and the program change that decides the channel comes late.
struct LongTrack {
    std::vector<Ev> events{Text(0, 0x03, "long"), NoteOn(0, 70, 90, 2)};
    uint32_t lastTick = 0, notes = 1;
    LongTrack() {
        std::mt19937 random(7);
        for (int i = 0; i < 45000; ++i) {
            lastTick += random() % 3;
            const uint8_t key = static_cast<uint8_t>(60 + random() % 4);
            switch (random() % 4) {
            case 0: events.push_back(NoteOff(lastTick, key, 2)); break;
            case 1: events.push_back(NoteOn(lastTick, key, 0, 2)); break;
            default: events.push_back(NoteOn(lastTick, key, 100, 2)), ++notes; break;
            }
        }
        for (int i = 0; i < 140; ++i) events.push_back(NoteOn(lastTick, 50, 80, 2)), ++notes;
        events.push_back(Msg1(lastTick / 2, 0xC5, 33));  // the first program change, on channel 6
    }
};

TEST_F(TrackReadingsTest, ReadInStepsAsTheFilterPairs) {
    const LongTrack track;
    const uint32_t tick = track.lastTick, notes = track.notes;
    Use(track.events);
    const std::vector<SpanTuple> whole = FilterSpans(Song(), 0);
    ASSERT_GT(TrackEventCount(Song(), 0), 40000u);

    // Read in part: the notes reaching a tick are those of the whole, none is longer than the
    // longest, and those before the first that may reach the tick end before it.
    for (const uint32_t at : {0u, 5u, tick / 3, tick / 2}) {
        const TrackSpans& part = TrackNoteSpansThrough(0, at);
        EXPECT_EQ(Reaching(Tuples(part), at), Reaching(whole, at)) << at;
        for (const NoteSpan& s : part.spans) {
            EXPECT_GE(s.endTick, s.startTick);
            EXPECT_LE(s.endTick - s.startTick, part.longestTicks);
        }
        // What the view draws from: no note before the first found reaches the tick.
        for (auto s = part.spans.begin(); s != FirstReaching(part, at); ++s) EXPECT_LT(s->endTick, at) << at;
    }
    EXPECT_TRUE(TracksReadInPart());
    EXPECT_LT(TrackSummarySoFar(0).noteCount, notes);

    // The rest in bounded steps, then exactly the filter's pairing and the whole summary.
    int steps = 0;
    while (ReadTracksStep(1000)) ASSERT_LT(++steps, 1000);
    EXPECT_GT(steps, 10);
    EXPECT_FALSE(TracksReadInPart());
    const TrackSpans& read = TrackNoteSpans(0);
    EXPECT_EQ(Tuples(read), whole);
    uint32_t longest = 0;
    for (const auto& [start, end, key] : whole) longest = std::max(longest, end - start);
    EXPECT_EQ(read.longestTicks, longest);
    const TrackSummary& summary = TrackSummaryOf(0);
    EXPECT_EQ(summary.name, "long");
    EXPECT_EQ(summary.noteCount, notes);
    EXPECT_EQ(summary.channel, 5);
    EXPECT_EQ(summary.program, 33);
    EXPECT_EQ(summary.channels, (1u << 2) | (1u << 5));
}

// The event loop's idle passes read the rest, and the track list then shows the track whole. The
// window is hidden, so that the passes do not wait for its paint.
TEST_F(TrackReadingsTest, IdlePassesReadTheRestAndShowItWhole) {
    const LongTrack track;
    Use(track.events);
    MainWindow()->hide();
    ASSERT_TRUE(TracksReadInPart());
    EXPECT_NE(TrackListRow(0).notes, std::to_string(track.notes));
    RequestRedraw();
    for (int pass = 0; pass < 100 && (ReadingTracks() || RedrawPending()); ++pass) Fl::wait(0);
    EXPECT_FALSE(ReadingTracks());
    EXPECT_FALSE(TracksReadInPart());
    EXPECT_EQ(TrackListRow(0).notes, std::to_string(track.notes));
    EXPECT_EQ(Tuples(TrackNoteSpans(0)), FilterSpans(Song(), 0));
}

}  // namespace
