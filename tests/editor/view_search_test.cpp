/*
 * Checks the channel, bank and program found in a track's events by FindTrackChannelState, and
 * what ClassifyChannelEvent takes from a single event. A tick of -1 asks about the whole track,
 * another tick about the events up to it, and -1 in a result field means that nothing was found.
 * Channels count from 0, as in the low four bits of a status byte.
 */
#include "view_test_support.h"

#include "edit_bracket.h"

namespace {

TEST_F(ViewTest, TrackChannelState) {
    struct Case {
        const char* name;
        std::vector<Ev> events;
        int64_t tick;
        TrackChannelState expected;
    };
    // Over the whole track a program change decides the channel: the first row gives 9 although
    // its notes are on channel 3. Its bank of 0 is a real value, unlike the -1 of the half that
    // was not sent.
    const Case cases[] = {
        {"program change after a bank select",
         {Msg(0, 0xB9, 0, 0), Msg1(0, 0xC9, 25), NoteOn(10, 60, 100, 3), NoteOff(20, 60, 3)}, -1, {9, 0, -1, 25}},
        {"no program change: the end of track is no channel message",
         {NoteOn(10, 60, 100, 3), NoteOff(20, 60, 3)}, -1, {-1, -1, -1, -1}},
        {"no program change, up to a note", {NoteOn(10, 60, 100, 3), NoteOff(20, 60, 3)}, 15, {3, -1, -1, -1}},
        {"up to a tick before the second program",
         {Msg1(0, 0xC1, 10), Msg1(100, 0xC2, 20), Msg(200, 0xB2, 7, 1)}, 50, {1, -1, -1, 10}},
        {"the whole track", {Msg1(0, 0xC1, 10), Msg1(100, 0xC2, 20), Msg(200, 0xB2, 7, 1)}, -1, {2, -1, -1, 20}},
        {"banks on any channel", {Msg(0, 0xB4, 0, 5), Msg(0, 0xB4, 32, 7), Msg1(10, 0xC1, 3)}, -1, {1, 5, 7, 3}},
        {"nothing before the tick", {Msg1(100, 0xC1, 3)}, 50, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseSong(96, c.events);
        const TrackChannelState state = FindTrackChannelState(0, c.tick);
        EXPECT_EQ(state.channel, c.expected.channel);
        EXPECT_EQ(state.bankMsb, c.expected.bankMsb);
        EXPECT_EQ(state.bankLsb, c.expected.bankLsb);
        EXPECT_EQ(state.program, c.expected.program);
    }
}

// The whole track's state follows every change of its events, their undo, and other tracks.
TEST_F(ViewTest, TrackChannelStateFollowsEdits) {
    UseSong(96, {Msg1(0, 0xC2, 10), NoteOn(10, 60, 100, 2), NoteOff(20, 60, 2)});
    // The new track has no channel events, so it must still report -1 after track 0 is edited.
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    EXPECT_EQ(FindTrackChannelState(0, -1).channel, 2);
    // At tick 30 this comes after the program change at 0, so channel 5 and program 40 hold until
    // the undo.
    const MidiEvent program = {0, 0, 30, 0xC5, 1, 0, {{40, 0, 0, 0}}};
    ASSERT_NE(EditInsertEvents(0, 1, &program), 0u);
    EXPECT_EQ(FindTrackChannelState(0, -1).channel, 5);
    EXPECT_EQ(FindTrackChannelState(0, -1).program, 40);
    EXPECT_EQ(FindTrackChannelState(1, -1).channel, -1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(FindTrackChannelState(0, -1).channel, 2);
    EXPECT_EQ(FindTrackChannelState(0, -1).program, 10);
}

TEST_F(ViewTest, TrackChannelStateOfAMissingTrack) {
    const TrackChannelState state = FindTrackChannelState(7, -1);
    EXPECT_EQ(state.channel, -1);
    EXPECT_EQ(state.program, -1);
}

TEST(ViewSearch, ClassifyChannelEventWritesOnlyWhatTheEventCarries) {
    struct Case {
        Ev event;
        TrackChannelState expected;  // from a state of 1, 2, 3, 4
    };
    // Four different starting values reveal a field overwritten by mistake. Controllers 0 and 32
    // set one bank half each, controller 7 and a note just the channel, and meta and system
    // exclusive events nothing.
    const Case cases[] = {
        {Msg(0, 0xB5, 0, 9), {5, 9, 3, 4}},   {Msg(0, 0xB5, 32, 9), {5, 2, 9, 4}},
        {Msg(0, 0xB5, 7, 9), {5, 2, 3, 4}},   {Msg1(0, 0xCF, 9), {15, 2, 3, 9}},
        {Msg(0, 0x90, 0, 9), {0, 2, 3, 4}},   {Meta(0, 0x51, {1, 2, 3}), {1, 2, 3, 4}},
        {Ev{0, 0xF0, {0xF7}}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EventArray array({c.event});
        TrackChannelState state{1, 2, 3, 4};
        ClassifyChannelEvent(array.events[0], state);
        EXPECT_EQ(state.channel, c.expected.channel) << c.event;
        EXPECT_EQ(state.bankMsb, c.expected.bankMsb) << c.event;
        EXPECT_EQ(state.bankLsb, c.expected.bankLsb) << c.event;
        EXPECT_EQ(state.program, c.expected.program) << c.event;
    }
}

}  // namespace
