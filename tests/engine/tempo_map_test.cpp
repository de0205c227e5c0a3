/*
 * Checks MidiQuery, which converts between ticks and microseconds along a song's tempo changes and
 * turns event flags into status codes. The conversion tests build songs of 96 ticks a quarter
 * note, or 1 for the overflow test, and a stretch without a tempo event runs at 500000
 * microseconds a quarter note.
 */
#include "engine_support.h"

namespace {

// One moment in both units; ticks and micros must convert into each other exactly, as the test
// asks both ways.
struct Conversion {
    const char* what;
    std::vector<std::vector<Ev>> tracks;
    uint64_t ticks, micros;
};

TEST(TempoMap, ConvertsBothWays) {
    // Time adds up stretch by stretch. In the last case 96 ticks at the default take 500000, 96 at
    // 1000000 take 1000000 and 96 at 250000 take 250000, together 1750000, though the changes
    // stand on two tracks.
    const Conversion cases[] = {
        {"default tempo", {}, 96, 500000},
        {"tempo at tick 0", {{Tempo(0, 600000)}}, 96, 600000},
        {"tempo change later", {{Tempo(192, 250000)}}, 288, 1250000},
        {"between two changes the earlier one counts",
         {{Tempo(0, 1000000), Tempo(96, 250000), Tempo(960, 1)}}, 144, 1125000},
        {"changes spread over tracks", {{Tempo(96, 1000000)}, {Tempo(192, 250000)}, {}}, 288, 1750000},
    };
    for (const Conversion& c : cases) {
        Song song = NewSong(96);
        for (size_t t = 0; t < c.tracks.size(); ++t) {
            MidiInsertTrack(song.get(), static_cast<uint32_t>(t));
            Insert(song.get(), static_cast<uint32_t>(t), c.tracks[t]);
        }
        EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, c.ticks), c.micros) << c.what;
        EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, c.micros), c.ticks) << c.what;
    }
}

TEST(TempoMap, TempoEventsThatCannotSetATempoArePassedOver) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    // One has a single data byte where a tempo needs three, the other a tempo of 0; the default
    // must stay in force.
    Insert(song.get(), 0, {Meta(0, MIDI_META_TEMPO, Bytes{0x01}), Tempo(0, 0)});
    EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, 96), 500000u);
    EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, 500000), 96u);
}

TEST(TempoMap, HugeValuesSaturateInsteadOfOverflowing) {
    Song song = NewSong(1);
    MidiInsertTrack(song.get(), 0);
    Insert(song.get(), 0, {Tempo(0, 0xFFFFFF)});
    // Each tick lasts 0xFFFFFF microseconds here, so the true product exceeds 64 bits and the
    // largest value stands in for it.
    EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, UINT64_MAX), UINT64_MAX);
}

TEST(Query, FlagsToStatusCodesAndUnsupportedPairs) {
    Song song = NewSong(96);
    // 0x30000 has two bits set and 0 has none, so neither names one status.
    struct {
        uint32_t result, given;
        uint64_t value, expected;
    } cases[] = {
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, MIDI_FLAG_TEMPO, 0x51},
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, MIDI_FLAG_SEQUENCE_NUMBER, 0x00},
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, MIDI_FLAG_ACTIVE_SENSING, 0xFE},
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, MIDI_FLAG_SYSTEM_EXCLUSIVE, 0xF0},
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, 0x30000, MIDI_FAILURE},
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, 0x10000000, MIDI_FAILURE},
        {MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, 0, MIDI_FAILURE},
        {MIDI_UNIT_TICKS, MIDI_UNIT_TICKS, 5, MIDI_FAILURE},
        {MIDI_UNIT_MICROSECONDS, MIDI_UNIT_MICROSECONDS, 5, MIDI_FAILURE},
        {MIDI_UNIT_FLAG, MIDI_UNIT_STATUS, 0x51, MIDI_FAILURE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidiQuery(song.get(), 0, c.result, c.given, c.value), c.expected) << c.result << "<-" << c.given << " " << c.value;
    EXPECT_EQ(MidiQuery(nullptr, 0, MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, MIDI_FLAG_TEMPO), MIDI_FAILURE);
}

}  // namespace
