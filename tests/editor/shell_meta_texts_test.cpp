/*
 * Checks how a track's meta events are read, replaced, inserted and removed through one access
 * function, and how tracks get their sequence numbers. A test writes a small song from hex bytes
 * and opens it, which makes it the document's current song, then edits or reads it and looks at
 * the resulting events by index. Several tests also check the document's saved flag, which a
 * change clears and a mere read or a failed search leaves set.
 */
#include "shell_support.h"

#include "event_kinds.h"
#include "meta_texts.h"

namespace {

class MetaTextsTest : public EditorTest {
protected:
    // Opens a one-track format-1 song with the given track body (hex).
    void OpenTrack(const std::string& body) {
        // The end of track is appended here, so a body passed in must not hold one.
        ASSERT_TRUE(OpenSongFile(WriteSong("meta.mid", Smf(1, 16, {Hex(body + " 00 FF 2F 00")}))));
    }
    // The end-of-track event counts too: a note on and a note off give 3.
    uint64_t Count(uint16_t track = 0) const { return MidiTrackGet(Song(), track, MIDI_TRACK_EVENT_COUNT); }
    uint64_t Tick(uint32_t index) const { return MidiEventGet(Song(), 0, index, MIDI_EVENT_TICK); }
    uint64_t Status(uint32_t index) const { return MidiEventGet(Song(), 0, index, MIDI_EVENT_STATUS); }
};

TEST_F(MetaTextsTest, ReplaceOverTheWholeTrackMovesTheNameToTickZero) {
    OpenTrack("00 90 3C 40  83 60 FF 03 03 \"Old\"  00 80 3C 00");  // name at tick 480
    ASSERT_EQ(Count(), 4u);
    uint8_t text[] = "New";
    // The length 3 leaves out the terminating zero of the array.
    EXPECT_EQ(AccessMetaEvent(kMetaReplace, 0, kWholeTrack, MIDI_FLAG_TRACK_NAME, text, 3), 1);
    // Still note on, name, note off and end of track: the old name was replaced, not joined by a
    // second one.
    EXPECT_EQ(Count(), 4u);
    EXPECT_EQ(Status(0), 0x03u);
    EXPECT_EQ(Tick(0), 0u);
    EXPECT_EQ(EventData(0, 0), Hex("\"New\""));
    EXPECT_FALSE(g_document.saved);
}

TEST_F(MetaTextsTest, ReplaceWithoutAnEventAddsOne) {
    OpenTrack("00 90 3C 40  10 80 3C 00");
    uint8_t text[] = "Piano";
    EXPECT_EQ(AccessMetaEvent(kMetaReplace, 0, kWholeTrack, MIDI_FLAG_INSTRUMENT_NAME, text, 5), 1);
    EXPECT_EQ(Count(), 4u);
    EXPECT_EQ(ReadMetaText(0, MIDI_FLAG_INSTRUMENT_NAME), "Piano");
}

TEST_F(MetaTextsTest, ReadReturnsAllBytesOfALongNameZeroTerminated) {
    std::string name(255, 'n');
    // The length 81 7F is 1 * 128 + 127 = 255.
    OpenTrack("00 FF 03 81 7F \"" + name + "\"");
    uint8_t buffer[256];
    // Filled with a nonzero value, so the zero found at index 255 must have been written by the
    // read.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    EXPECT_EQ(AccessMetaEvent(kMetaRead, 0, kWholeTrack, MIDI_FLAG_TRACK_NAME, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), name);
    EXPECT_EQ(buffer[255], 0);

    // A smaller buffer gets only as many bytes as it holds.
    uint8_t small[8] = {};
    // Passing 7 of the 8 bytes keeps the last one zero, which ends the string compared below.
    EXPECT_EQ(AccessMetaEvent(kMetaRead, 0, kWholeTrack, MIDI_FLAG_TRACK_NAME, small, 7), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small)), std::string(7, 'n'));
    EXPECT_TRUE(g_document.saved);
}

TEST_F(MetaTextsTest, ATextLongerThanAMetaEventHoldsIsCutTo255Bytes) {
    OpenTrack("00 90 3C 40  10 80 3C 00");
    ReplaceMetaText(0, MIDI_FLAG_TEXT, std::string(300, 't'));
    EXPECT_EQ(ReadMetaText(0, MIDI_FLAG_TEXT), std::string(255, 't'));
}

TEST_F(MetaTextsTest, ReadAndRemoveOfAMissingKindFindNothing) {
    OpenTrack("00 90 3C 40  10 80 3C 00");
    uint8_t buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(AccessMetaEvent(kMetaRead, 0, kWholeTrack, MIDI_FLAG_LYRIC, buffer, sizeof buffer), 0);
    // A read that finds nothing still clears the buffer.
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(4, 0));
    EXPECT_EQ(AccessMetaEvent(kMetaRemove, 0, 0, MIDI_FLAG_LYRIC, nullptr, 0), 0);
    EXPECT_TRUE(g_document.saved);
}

TEST_F(MetaTextsTest, InsertOfAnEmptyTextAddsAnEventOfLengthZero) {
    OpenTrack("00 90 3C 40  10 80 3C 00");
    EXPECT_EQ(AccessMetaEvent(kMetaInsert, 0, 8, MIDI_FLAG_MARKER, nullptr, 0), 1);
    ASSERT_EQ(Count(), 4u);
    // Tick 8 lies between the note on at 0 and the note off at 16, hence index 1.
    EXPECT_EQ(Status(1), 0x06u);
    EXPECT_EQ(Tick(1), 8u);
    EXPECT_EQ(MidiEventGet(Song(), 0, 1, MIDI_EVENT_LENGTH), 0u);
}

TEST_F(MetaTextsTest, RemoveAtATickTakesOnlyTheFirstOfTwo) {
    OpenTrack("00 90 3C 40  08 FF 06 01 \"A\"  00 FF 06 01 \"B\"  08 80 3C 00");
    EXPECT_EQ(AccessMetaEvent(kMetaRemove, 0, 8, MIDI_FLAG_MARKER, nullptr, 0), 1);
    ASSERT_EQ(Count(), 4u);
    EXPECT_EQ(EventData(0, 1), Hex("\"B\""));
    EXPECT_FALSE(g_document.saved);
}

TEST_F(MetaTextsTest, RemoveWithTheOtherKindsWordTakesWhicheverComesFirst) {
    OpenTrack("00 90 3C 40  08 FF 59 02 00 00  00 F0 03 7E 7F F7  08 80 3C 00");
    EXPECT_EQ(AccessMetaEvent(kMetaRemove, 0, 8, kOtherEventFlags, nullptr, 0), 1);
    ASSERT_EQ(Count(), 4u);
    // The key signature came first at tick 8 and went, so the system-exclusive message moves up to
    // index 1.
    EXPECT_EQ(Status(1), 0xF0u);
}

TEST_F(MetaTextsTest, RenumberGivesEveryTrackItsIndexAtTickZero) {
    // The tracks start with a wrong number at tick 0, a wrong number at tick 16, and none.
    ASSERT_TRUE(OpenSongFile(WriteSong("three.mid", Smf(1, 16, {
        Hex("00 FF 00 02 00 07  00 FF 2F 00"),
        Hex("10 FF 00 02 00 09  00 FF 2F 00"),
        Hex("00 FF 2F 00")}))));
    RenumberTracks();
    for (uint16_t track = 0; track < 3; ++track) {
        MidiFilterRecord* records = nullptr;
        // The range reaches past tick 16, so an old number left behind there would make the count
        // 2.
        uint32_t found = MidiFilterTrackEvents(Song(), track, 0, 1000, MIDI_UNIT_TICKS, MIDI_FLAG_SEQUENCE_NUMBER,
                                               &records);
        ASSERT_EQ(found, 1u) << track;
        // Taken out before the record buffer is freed.
        uint32_t index = static_cast<uint32_t>(records[0].first);
        MidiFreeBuffer(records);
        EXPECT_EQ(MidiEventGet(Song(), track, index, MIDI_EVENT_TICK), 0u);
        EXPECT_EQ(EventData(track, index), Bytes({0x00, static_cast<uint8_t>(track)}));
    }
}

}  // namespace
