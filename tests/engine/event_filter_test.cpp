/*
 * Checks how the engine turns one track's events into filter records, each a kind with the indices
 * of its first and last event. Filter() builds a one-track song from hex bytes, runs the engine's
 * filter on it and returns the records as plain arrays that the tests compare. The bodies use
 * delta 0 throughout, so all events share tick 0 and only their indices tell them apart.
 */
#include "engine_support.h"

#include <array>

namespace {

using Records = std::vector<std::array<int64_t, 3>>;

// Loads one track of raw events (no end event is added) and filters its whole range.
Records Filter(const std::string& body, uint64_t flags, uint64_t from = 0, uint64_t to = ~0ull,
               uint32_t unit = MIDI_UNIT_TICKS) {
    Song song = OpenBytes(Smf(1, 96, {Hex(body)}));
    MidiFilterRecord* records = nullptr;
    uint32_t n = MidiFilterTrackEvents(song.get(), 0, from, to, unit, flags, &records);
    // Without a place for the records the call just counts them, and must reach the same number.
    EXPECT_EQ(MidiFilterTrackEvents(song.get(), 0, from, to, unit, flags, nullptr), n);
    Records out;
    for (uint32_t i = 0; i < n; ++i) out.push_back({int64_t(records[i].kind), records[i].first, records[i].last});
    // The buffer is the caller's to free, after its records are copied; it may stay null when
    // nothing was found.
    if (records) MidiFreeBuffer(records);
    return out;
}

constexpr int64_t kSpan = MIDI_FILTER_NOTE_SPAN;

// A single event gives a record whose first and last index are equal. The note at index 1 is left
// out, and the channel makes no difference.
TEST(Filter, ProgramChangesSingly) {
    EXPECT_EQ(Filter("00 C0 01  00 90 3C 40  00 C1 02", MIDI_FLAG_PROGRAM_CHANGE),
              (Records{{0x100000, 0, 0}, {0x100000, 2, 2}}));
}

// In the first case the note-on is event 3 and the note-off event 7; the program changes at 4 to 6
// do not cut the span.
TEST(Filter, NoteSpans) {
    struct {
        const char* what;
        const char* body;
        Records expected;
    } cases[] = {
        {"note-on to note-off", "00 C0 01  00 FF 01 00  00 C0 02  00 90 3C 40  00 C0 03 00 C0 04 00 C0 05  00 80 3C 00",
         {{kSpan, 3, 7}}},
        {"overlapping notes of one key end oldest first",
         "00 90 3C 40  00 90 3C 40  00 80 3C 00  00 80 3C 00", {{kSpan, 0, 2}, {kSpan, 1, 3}}},
        {"velocity zero ends a note", "00 90 3C 40  00 90 3C 00", {{kSpan, 0, 1}}},
        {"channels are not told apart", "00 91 3C 40  00 82 3C 00", {{kSpan, 0, 1}}},
        {"an unended note runs to the last event", "00 90 3C 40  00 C0 01", {{kSpan, 0, 1}}},
        {"a stray note-off is ignored", "00 80 3C 00  00 90 3E 40", {{kSpan, 1, 1}}},
        {"a key of 128 or more is passed over", "00 90 80 40  00 80 80 00", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Filter(c.body, MIDI_FILTER_NOTE_SPAN), c.expected) << c.what;
}

// The range limits where a note starts, not where it ends: the note at 1 is reported up to its
// note-off at 3, past the range's end.
TEST(Filter, ASecondPassOverARangeSeesOnlyNotesStartingInIt) {
    // Index range 1..2: the note-on at 0 is outside, so the note-off at 2 is ignored.
    EXPECT_EQ(Filter("00 90 3C 40  00 90 3E 40  00 80 3C 00  00 80 3E 00", MIDI_FILTER_NOTE_SPAN, 1, 2, MIDI_UNIT_INDEX),
              (Records{{kSpan, 1, 3}}));
}

// The note-ons are events 0 to 128 and the note-offs 129 to 257. Ending oldest first pairs 0 with
// 129 and 127 with 256; note-on 128 gets no record.
TEST(Filter, At129OpenNotesOfOneKeyTheLastIsNotReported) {
    std::string body;
    for (int i = 0; i < 129; ++i) body += "00 90 3C 40 ";
    for (int i = 0; i < 129; ++i) body += "00 80 3C 00 ";
    Records records = Filter(body, MIDI_FILTER_NOTE_SPAN);
    ASSERT_EQ(records.size(), 128u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(records[i], (std::array<int64_t, 3>{kSpan, i, 129 + i}));
}

TEST(Filter, TempoSegments) {
    std::string body;
    // Tempo events fall at 0, 10 and 20. A segment ends at the index of the next tempo, where the
    // next one begins, and the last runs to the final event, 29.
    for (int i = 0; i < 30; ++i) body += i % 10 == 0 ? "00 FF 51 03 07 A1 20 " : "00 C0 01 ";
    EXPECT_EQ(Filter(body, MIDI_FLAG_TEMPO), (Records{{0x400, 0, 10}, {0x400, 10, 20}, {0x400, 20, 29}}));
}

TEST(Filter, OtherAndAllListed) {
    const std::string body = "00 FF 51 03 07 A1 20  00 90 3C 40  00 80 3C 00  00 FF 7E 00  00 F7 01 00  00 F4";
    // A tempo counts as "other" as well, so just the two note events are missing here.
    EXPECT_EQ(Filter(body, MIDI_FILTER_OTHER),
              (Records{{MIDI_FILTER_OTHER, 0, 0}, {MIDI_FILTER_OTHER, 3, 3}, {MIDI_FILTER_OTHER, 4, 4}, {MIDI_FILTER_OTHER, 5, 5}}));
    EXPECT_EQ(Filter(body, MIDI_FILTER_ALL_LISTED),
              (Records{{int64_t(MIDI_FLAG_NOTE_ON), 1, 1}, {int64_t(MIDI_FLAG_NOTE_OFF), 2, 2}}));
    // With spans asked for, the note's two single records give way to one span.
    EXPECT_EQ(Filter(body, MIDI_FILTER_ALL_LISTED | MIDI_FILTER_NOTE_SPAN), (Records{{kSpan, 1, 2}}));
    // At one event a single record comes before the tempo segment.
    EXPECT_EQ(Filter(body, MIDI_FILTER_OTHER | MIDI_FLAG_TEMPO)[0], (std::array<int64_t, 3>{MIDI_FILTER_OTHER, 0, 0}));
    EXPECT_EQ(Filter(body, MIDI_FILTER_OTHER | MIDI_FLAG_TEMPO)[1], (std::array<int64_t, 3>{0x400, 0, 5}));
}

// The first range starts after its end; the second names index 1 in a track whose one event has
// index 0. Both give no records.
TEST(Filter, UnresolvableRangesFail) {
    EXPECT_EQ(Filter("00 C0 01", MIDI_FLAG_PROGRAM_CHANGE, 2, 1), Records{});
    EXPECT_EQ(Filter("00 C0 01", MIDI_FLAG_PROGRAM_CHANGE, 0, 1, MIDI_UNIT_INDEX), Records{});
}

}  // namespace
