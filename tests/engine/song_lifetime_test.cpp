/*
 * Pins down what a new song reports, what calls return for a handle that is closed or never was a
 * song, and who releases an event array. Each test makes its own song or arrays, so none depends
 * on another having run.
 */
#include "engine_support.h"

namespace {

TEST(Lifetime, CreateRefusesDivisionZeroAndSetsDefaults) {
    MidiSong* song = nullptr;
    EXPECT_EQ(MidiCreate(MIDI_DEVICE_NONE, 0, &song), 0);
    // 0x10000 is one more than 16 bits can hold, so cutting it to 16 bits would give 0. Both
    // refusals must leave the caller's pointer as it was.
    EXPECT_EQ(MidiCreate(MIDI_DEVICE_NONE, 0x10000, &song), 0);
    EXPECT_EQ(song, nullptr);
    ASSERT_EQ(MidiCreate(MIDI_DEVICE_NONE, 16, &song), 1);
    EXPECT_EQ(MidiGet(song, MIDI_SONG_TRACK_COUNT), 0u);
    // With the default tempo of 500000 microseconds a quarter note and 16 ticks in it, one tick
    // takes 500000 / 16 = 31250.
    EXPECT_EQ(MidiGet(song, MIDI_SONG_TICK_TIME), 31250u);
    EXPECT_EQ(MidiGet(song, MIDI_SONG_TEMPO), 500000u);
    EXPECT_EQ(MidiGet(song, MIDI_SONG_TIMER_PERIOD), 1000u);
    EXPECT_EQ(MidiGet(song, MIDI_SONG_NOTIFY_ARMED), 1u);
    EXPECT_EQ(MidiGet(song, MIDI_SONG_READY), 1u);
    EXPECT_EQ(MidiClose(song), 1);
}

TEST(Lifetime, ClosedAndGarbageHandlesGetTheFailureValue) {
    MidiSong* song = nullptr;
    ASSERT_EQ(MidiCreate(MIDI_DEVICE_NONE, 96, &song), 1);
    ASSERT_EQ(MidiClose(song), 1);
    alignas(16) static unsigned char garbage[4096];
    // A closed song, null, zeroed memory that holds no song, and an address too low to be one:
    // each call below must fail without a crash.
    MidiSong* bad[] = {song, nullptr, reinterpret_cast<MidiSong*>(garbage), reinterpret_cast<MidiSong*>(uintptr_t{8})};
    for (MidiSong* h : bad) {
        EXPECT_EQ(MidiClose(h), 0);
        EXPECT_EQ(MidiGet(h, MIDI_SONG_TRACK_COUNT), MIDI_FAILURE);
        EXPECT_EQ(MidiSet(h, MIDI_SONG_LOOP, 1), MIDI_FAILURE);
        EXPECT_EQ(MidiTrackGet(h, 0, MIDI_TRACK_EVENT_COUNT), MIDI_FAILURE);
        EXPECT_EQ(MidiEventGet(h, 0, 0, MIDI_EVENT_TICK), MIDI_FAILURE);
        EXPECT_EQ(MidiInsertTrack(h, 0), 0);
        EXPECT_EQ(MidiRemoveTrack(h, 0), 0);
        EXPECT_EQ(MidiInsertTrackEvents(h, 0, 0, nullptr), 0u);
        EXPECT_EQ(MidiGetTrackEvents(h, 0, 0, 1, MIDI_UNIT_TICKS, nullptr), 0u);
        EXPECT_EQ(MidiFilterTrackEvents(h, 0, 0, 1, MIDI_UNIT_TICKS, 1, nullptr), 0u);
        EXPECT_EQ(MidiEncode(h, "/tmp/never.mid", 1), 0);
        EXPECT_EQ(MidiSuspend(h, 1), 0);
        EXPECT_EQ(MidiResume(h, 1), 0);
        EXPECT_EQ(MidiSilence(h), 0);
    }
}

TEST(Lifetime, ByteOrder) {
    EXPECT_EQ(btldw(0x4D546864u), 0x6468544Du);
    EXPECT_EQ(btlw(0x0001u), 0x0100u);
    // Only the low 16 bits count: 0x1234 becomes 0x3412 and 0xABCD is dropped.
    EXPECT_EQ(btlw(0xABCD1234u), 0x3412u);
}

TEST(Lifetime, CleanEventsReleasesBlocksAndArrays) {
    // Run under AddressSanitizer, a leak or a double free here fails the test program.
    auto* inlineOnly = static_cast<MidiEvent*>(std::calloc(2, sizeof(MidiEvent)));
    inlineOnly[0].status = 0x90;
    inlineOnly[0].data.bytes[0] = 60;
    // The call takes the array itself, so it is not freed again here.
    EXPECT_EQ(MidiCleanEvents(2, inlineOnly), 2u);
    auto* metas = static_cast<MidiEvent*>(std::calloc(2, sizeof(MidiEvent)));
    metas[0].status = 0x01;
    metas[0].length = 3;
    metas[0].data.block = static_cast<uint8_t*>(std::calloc(3, 1));
    metas[1].status = MIDI_META_END_OF_TRACK;
    EXPECT_EQ(MidiCleanEvents(2, metas), 2u);
    // A count of 0 still releases the array.
    EXPECT_EQ(MidiCleanEvents(0, static_cast<MidiEvent*>(std::calloc(1, sizeof(MidiEvent)))), 0u);
    EXPECT_EQ(MidiFreeBuffer(nullptr), 0);
    EXPECT_NE(MidiFreeBuffer(std::calloc(4, 1)), 0);
}

}  // namespace
