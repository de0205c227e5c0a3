/*
 * Checks the arithmetic on MIDI status bytes: whether a short message can carry a status, how many
 * data bytes follow it, and how kind, channel and data are split and packed. Many of the values
 * sit at the edges of a range, such as 0x7F and 0x80, where a wrong comparison would show.
 */
#include <gtest/gtest.h>

#include "midi_message.h"

namespace {

TEST(ShortMessageTest, DataBytesFollowTheStatusByte) {
    struct Case {
        uint8_t status;
        bool carried;  // a short message can carry it
        int dataBytes;
    };
    const Case cases[] = {
        {0x00, false, 0}, {0x7F, false, 0},                                     // data bytes, no status
        {0x80, true, 2},  {0x9F, true, 2},  {0xA5, true, 2}, {0xB0, true, 2},  // notes, key pressure, controllers
        {0xC3, true, 1},  {0xDF, true, 1},                                      // program, channel pressure
        {0xE0, true, 2},                                                        // pitch bend
        {0xF0, false, 0}, {0xF7, false, 0},                                     // system exclusive cannot be short
        {0xF1, true, 1},  {0xF2, true, 2},  {0xF3, true, 1}, {0xF6, true, 0},  // system common
        {0xF4, false, 0}, {0xF5, false, 0}, {0xF9, false, 0}, {0xFD, false, 0},  // undefined
        {0xF8, true, 0},  {0xFA, true, 0},  {0xFE, true, 0}, {0xFF, true, 0},  // real time
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShortMessageStatus(c.status), c.carried) << std::hex << int{c.status};
        // A count of 0 is ambiguous: 0xF6 is carried without data, 0xF0 is not carried at all.
        // Hence both functions are checked for each status.
        EXPECT_EQ(ShortMessageDataBytes(c.status), c.dataBytes) << std::hex << int{c.status};
    }
}

TEST(ShortMessageTest, ChannelStatusesSplitIntoKindAndChannelAndBack) {
    EXPECT_FALSE(IsChannelStatus(0x7F));
    EXPECT_TRUE(IsChannelStatus(0x80));
    EXPECT_TRUE(IsChannelStatus(0xEF));
    EXPECT_FALSE(IsChannelStatus(0xF0));
    EXPECT_TRUE(IsNoteStatus(0x8F));
    EXPECT_TRUE(IsNoteStatus(0x90));
    EXPECT_FALSE(IsNoteStatus(0xA0));
    EXPECT_EQ(StatusKind(0x9C), kNoteOnStatus);
    EXPECT_EQ(StatusChannel(0x9C), 12);
    EXPECT_EQ(ChannelStatus(kPitchBendStatus, kMidiChannels - 1), 0xEF);
    // The status takes the lowest byte and the data bytes go above it: 0x93, 0x3C, 0x64 become
    // 0x643C93.
    EXPECT_EQ(ShortMessageWord(ChannelStatus(kNoteOnStatus, 3), 0x3C, 0x64), 0x643C93u);
    EXPECT_EQ(ShortMessageWord(kTuneRequestStatus), 0xF6u);
}

}  // namespace
