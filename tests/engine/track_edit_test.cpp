/*
 * Checks how tracks are inserted, removed, swapped, soloed and numbered, and how events are
 * inserted into a track, removed from it and copied out. Most tests build a small song, make one
 * change through the engine's calls and compare the whole track, its end-of-track event included,
 * with a written-out list. Inserting follows one of two orders held by the song: sorted, the
 * default, or as given. The edits return the number of events the track holds afterwards, not the
 * number added or removed, and 0 for a refusal.
 */
#include "engine_support.h"

namespace {

// Makes a song of 96 ticks a quarter note with one track. The events go in by the default sorted
// order, so the track ends with an end-of-track event at the tick of its last event, or at tick 0
// when the list is empty. The results of the calls are not checked here; a failure shows in the
// caller's comparisons.
Song SongWithTrack(const std::vector<Ev>& events) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    Insert(song.get(), 0, events);
    return song;
}

TEST(Tracks, InsertAndRemoveByPosition) {
    Song song = NewSong(96);
    // A track can go in at a position up to the current count, so an empty song accepts only
    // position 0.
    EXPECT_EQ(MidiInsertTrack(song.get(), 1), 0);
    ASSERT_EQ(MidiInsertTrack(song.get(), 0), 1);
    Insert(song.get(), 0, {Msg1(5, 0xC0, 1)});
    ASSERT_EQ(MidiInsertTrack(song.get(), 1), 1);  // appends
    ASSERT_EQ(MidiInsertTrack(song.get(), 0), 1);  // in front: the others move up
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), 3u);
    // A new track is not empty: it holds its end-of-track event at tick 0.
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{EndOfTrack(0)}));
    EXPECT_EQ(Events(song.get(), 1), (std::vector<Ev>{Msg1(5, 0xC0, 1), EndOfTrack(5)}));
    // Two new tracks with one end each, and the track with a program change and its end: 1 + 1 + 2
    // = 4.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_EVENT_COUNT), 4u);
    // Removing needs a track at the position, so with three tracks 3 is refused, though it would
    // be valid for an insert.
    EXPECT_EQ(MidiRemoveTrack(song.get(), 3), 0);
    ASSERT_EQ(MidiRemoveTrack(song.get(), 0), 1);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(5, 0xC0, 1), EndOfTrack(5)}));
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_EVENT_COUNT), 3u);
}

// Solo and mute belong to the track: each step moves the soloed and the muted track, the
// number each ends at, or no solo when the soloed track went.
TEST(Tracks, SoloAndMuteMoveWithTheirTracks) {
    struct Case {
        const char* name;
        void (*change)(MidiSong*);
        uint64_t soloAt, mutedAt;
    };
    // Each case starts with three tracks, track 1 soloed and track 2 muted. An insert at 0 moves
    // them to 2 and 3, a remove at 0 to 0 and 1. Setting the position of track 1 to 2 exchanges
    // the two, so the solo ends at 2 and the mute at 1.
    const Case cases[] = {
        {"insert before", [](MidiSong* s) { MidiInsertTrack(s, 0); }, 2, 3},
        {"remove before", [](MidiSong* s) { MidiRemoveTrack(s, 0); }, 0, 1},
        {"remove the soloed", [](MidiSong* s) { MidiRemoveTrack(s, 1); }, MIDI_FAILURE, 1},
        {"swap", [](MidiSong* s) { MidiTrackSet(s, 1, MIDI_TRACK_POSITION, 2); }, 2, 1},
    };
    for (const Case& c : cases) {
        Song song = NewSong(96);
        for (int i = 0; i < 3; ++i) MidiInsertTrack(song.get(), 0);
        MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, 1);
        MidiTrackSet(song.get(), 2, MIDI_TRACK_MUTED, 1);
        c.change(song.get());
        EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_SOLO_TRACK), c.soloAt) << c.name;
        const uint64_t count = MidiGet(song.get(), MIDI_SONG_TRACK_COUNT);
        for (uint32_t t = 0; t < count; ++t) {
            // Asking each track as well as the song catches a flag left behind on the old
            // position. Where soloAt is MIDI_FAILURE, every track must answer 0.
            EXPECT_EQ(MidiTrackGet(song.get(), t, MIDI_TRACK_SOLOED), t == c.soloAt ? 1u : 0u) << c.name << t;
            EXPECT_EQ(MidiTrackGet(song.get(), t, MIDI_TRACK_MUTED), t == c.mutedAt ? 1u : 0u) << c.name << t;
        }
    }
}

// A track's number follows it through inserts, removes and swaps; no other track, of this song
// or another, read or made, has it; and it can be given back to a track.
TEST(Tracks, NumbersFollowTheirTracks) {
    struct Case {
        const char* name;
        void (*change)(MidiSong*);
        std::vector<int> after;  // which of the three first tracks stands at each place; -1: a new one
    };
    const Case cases[] = {
        {"insert before", [](MidiSong* s) { MidiInsertTrack(s, 0); }, {-1, 0, 1, 2}},
        {"remove before", [](MidiSong* s) { MidiRemoveTrack(s, 0); }, {1, 2}},
        {"swap", [](MidiSong* s) { MidiTrackSet(s, 0, MIDI_TRACK_POSITION, 2); }, {2, 1, 0}},
    };
    // A second song, read from a file, stays open during the cases, so its track numbers must
    // differ from those of the songs made below.
    Song other = OpenBytes(Smf(1, 96, {Bytes{}, Bytes{}}));
    ASSERT_TRUE(other);
    for (const Case& c : cases) {
        Song song = NewSong(96);
        for (int i = 0; i < 3; ++i) MidiInsertTrack(song.get(), 0);
        std::vector<uint64_t> first;
        for (uint32_t t = 0; t < 3; ++t) first.push_back(MidiTrackGet(song.get(), t, MIDI_TRACK_ID));
        std::vector<uint64_t> all = first;
        for (uint32_t t = 0; t < 2; ++t) all.push_back(MidiTrackGet(other.get(), t, MIDI_TRACK_ID));
        // Sorting puts equal numbers side by side, where adjacent_find sees them, and puts the
        // smallest first, so one look at the front shows that none of the five is 0.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << c.name;
        EXPECT_NE(all.front(), 0u) << c.name;
        c.change(song.get());
        ASSERT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), c.after.size()) << c.name;
        for (uint32_t t = 0; t < c.after.size(); ++t) {
            const uint64_t id = MidiTrackGet(song.get(), t, MIDI_TRACK_ID);
            // A track that was there before must still have its number at its new place; a new one
            // must have a number that none of the five tracks seen so far has.
            if (c.after[t] >= 0) EXPECT_EQ(id, first[static_cast<size_t>(c.after[t])]) << c.name << t;
            else EXPECT_EQ(std::count(all.begin(), all.end(), id), 0) << c.name << t;
        }
    }
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    const uint64_t own = MidiTrackGet(song.get(), 0, MIDI_TRACK_ID);
    // 0 and MIDI_FAILURE cannot be track numbers. A successful set returns the number the track
    // had, so the refused calls must also have left it unchanged for the next one to return own.
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_ID, 0), MIDI_FAILURE);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_ID, MIDI_FAILURE), MIDI_FAILURE);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_ID, 77), own);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_ID), 77u);
}

TEST(Tracks, SeveralTracksCanBeSoloedAndSongSoloSolosOne) {
    Song song = NewSong(96);
    for (int i = 0; i < 3; ++i) MidiInsertTrack(song.get(), 0);
    EXPECT_EQ(MidiTrackSet(song.get(), 2, MIDI_TRACK_SOLOED, 1), 0u);
    // Any value but 0 solos the track, and it reads back as 1, not as 7.
    EXPECT_EQ(MidiTrackSet(song.get(), 1, MIDI_TRACK_SOLOED, 7), 0u);
    // Tracks 1 and 2 are both soloed now; the song reports the lower one, although it was soloed
    // later.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_SOLO_TRACK), 1u);
    EXPECT_EQ(MidiTrackGet(song.get(), 1, MIDI_TRACK_SOLOED), 1u);
    // Setting the solo through the song returns the track reported before and clears the solo of
    // the others, which the next check shows for track 2.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_SOLO_TRACK, 0), 1u);
    EXPECT_EQ(MidiTrackGet(song.get(), 2, MIDI_TRACK_SOLOED), 0u);
    EXPECT_EQ(MidiTrackSet(song.get(), 0, MIDI_TRACK_SOLOED, 0), 1u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_SOLO_TRACK), MIDI_FAILURE);
}

TEST(InsertEvents, SortsByTickThenKind) {
    // The list is given out of order on purpose. At tick 100 the meta event must come first, then
    // the program change, the note-offs and the note-ons. The note-offs come out by status, 0x80
    // before 0x81, but the two 0x90 events keep their given order, 60 before 55, so the key plays
    // no part in sorting.
    Song song = SongWithTrack({
        Msg(100, 0x90, 60, 100),
        Msg(100, 0x81, 62, 0),
        Msg1(100, 0xC0, 3),
        Meta(100, 0x01, Bytes{'x'}),
        Msg(100, 0x90, 55, 100),
        Msg(100, 0x80, 70, 0),
        Msg(50, 0x92, 1, 1),
    });
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{
                                          Msg(50, 0x92, 1, 1),
                                          Meta(100, 0x01, Bytes{'x'}),
                                          Msg1(100, 0xC0, 3),
                                          Msg(100, 0x80, 70, 0),
                                          Msg(100, 0x81, 62, 0),
                                          Msg(100, 0x90, 60, 100),
                                          Msg(100, 0x90, 55, 100),
                                          EndOfTrack(100),
                                      }));
}

TEST(InsertEvents, SystemExclusiveComesBeforeTheChannelMessagesAtItsTick) {
    // A system exclusive message can reset what channel messages set, so it has to come before
    // them. The data starts with the length, as 05 for the five bytes that follow it. The 0xF7
    // event must stay right behind the 0xF0 it continues, or the message would be torn apart.
    Song song = SongWithTrack({
        Msg(0, 0x90, 60, 100),
        Msg1(0, 0xC0, 3),
        Ev{0, 0xF0, Hex("05 7E 7F 09 01 F7")},  // General MIDI on: resets the programs
        Msg(0, 0xB0, 0, 1),
        Ev{0, 0xF0, Hex("02 43 10")},
        Ev{0, 0xF7, Hex("02 4C F7")},  // continues the message before it
        Meta(0, 0x03, Bytes{'P'}),
    });
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{
                                          Meta(0, 0x03, Bytes{'P'}),
                                          Ev{0, 0xF0, Hex("05 7E 7F 09 01 F7")},
                                          Ev{0, 0xF0, Hex("02 43 10")},
                                          Ev{0, 0xF7, Hex("02 4C F7")},
                                          Msg(0, 0xB0, 0, 1),
                                          Msg1(0, 0xC0, 3),
                                          Msg(0, 0x90, 60, 100),
                                          EndOfTrack(0),
                                      }));
}

// At one tick the kinds stand in their order, and events of one status, or meta events of any
// type, keep the order they stand in: the track's own first, then the given ones as given.
struct SameTickCase {
    const char* what;
    std::vector<Ev> own, given, expected;
};

TEST(InsertEvents, AtOneTickEventsKeepTheOrderTheirMeaningNeeds) {
    // Controllers 101 and 100 choose a registered parameter, then 6 and 38 write its value.
    // Sorting these by controller number would put 6 first and write the value before the
    // parameter is chosen, so events of one status must not be reordered by their data.
    const Ev rpnMsb = Msg(0, 0xB0, 101, 0), rpnLsb = Msg(0, 0xB0, 100, 0), data = Msg(0, 0xB0, 6, 12),
             dataFine = Msg(0, 0xB0, 38, 0);
    // The last case holds notes of velocity 0, which MIDI treats as note-offs: 60 and 48 with
    // status 0x90 move before the sounding 64 and 72, yet after the 0x81 event because of their
    // status. In the bank select case the controllers move ahead of the program change but stay 32
    // before 0, as given.
    const SameTickCase cases[] = {
        {"a pitch-bend range set by RPN", {}, {rpnMsb, rpnLsb, data, dataFine}, {rpnMsb, rpnLsb, data, dataFine}},
        {"an NRPN",
         {},
         {Msg(0, 0xB1, 99, 1), Msg(0, 0xB1, 98, 8), Msg(0, 0xB1, 6, 64)},
         {Msg(0, 0xB1, 99, 1), Msg(0, 0xB1, 98, 8), Msg(0, 0xB1, 6, 64)}},
        {"the given after the track's own", {rpnMsb, rpnLsb}, {data, dataFine}, {rpnMsb, rpnLsb, data, dataFine}},
        {"a bank select before its program change",
         {},
         {Msg1(0, 0xC0, 5), Msg(0, 0xB0, 32, 1), Msg(0, 0xB0, 0, 2)},
         {Msg(0, 0xB0, 32, 1), Msg(0, 0xB0, 0, 2), Msg1(0, 0xC0, 5)}},
        {"a name after a text, lyrics in order",
         {Meta(0, 0x01, Bytes{'t'})},
         {Meta(0, 0x05, Bytes{'l', 'a'}), Meta(0, 0x03, Bytes{'N'}), Meta(0, 0x05, Bytes{'l', 'a'}),
          Meta(0, 0x05, Bytes{'-'})},
         {Meta(0, 0x01, Bytes{'t'}), Meta(0, 0x05, Bytes{'l', 'a'}), Meta(0, 0x03, Bytes{'N'}),
          Meta(0, 0x05, Bytes{'l', 'a'}), Meta(0, 0x05, Bytes{'-'})}},
        {"note-offs, silent note-ons among them, before note-ons",
         {Msg(0, 0x90, 64, 90)},
         {Msg(0, 0x90, 60, 0), Msg(0, 0x90, 72, 80), Msg(0, 0x81, 40, 0), Msg(0, 0x90, 48, 0)},
         {Msg(0, 0x81, 40, 0), Msg(0, 0x90, 60, 0), Msg(0, 0x90, 48, 0), Msg(0, 0x90, 64, 90),
          Msg(0, 0x90, 72, 80)}},
    };
    for (const SameTickCase& c : cases) {
        // The track's own events go in with a first call and the given ones with a second, so the
        // comparison also shows how a later insert merges with events already there.
        Song song = SongWithTrack(c.own);
        Insert(song.get(), 0, c.given);
        std::vector<Ev> expected = c.expected;
        expected.push_back(EndOfTrack(0));
        EXPECT_EQ(Events(song.get(), 0), expected) << c.what;
    }
}

TEST(InsertEvents, TextsAtOneTickKeepTheirOrder) {
    // The letters are neither in rising nor in falling order, so sorting by the text or turning
    // the list round would show.
    Song song = SongWithTrack({Meta(0, 0x05, Bytes{'b'}), Meta(0, 0x05, Bytes{'a'}), Meta(0, 0x05, Bytes{'c'})});
    std::vector<Ev> events = Events(song.get(), 0);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].data, Bytes{'b'});
    EXPECT_EQ(events[1].data, Bytes{'a'});
    EXPECT_EQ(events[2].data, Bytes{'c'});
}

TEST(InsertEvents, EndOfTrackFollowsTheLastEventAndGivenEndsAreDropped) {
    // A delta time has seven bits to a byte: 86 20 is 6 * 128 + 32 = 800.
    Bytes file = Smf(1, 96, {Hex("00 C0 01  86 20 FF 2F 00")});  // end at tick 800
    Song song = OpenBytes(file);
    ASSERT_TRUE(song);
    // Neither the old end at 800 nor the given one at 5000 survives; the track gets one end at its
    // last event, 700. The result 3 counts the whole track: two program changes and that end.
    EXPECT_EQ(Insert(song.get(), 0, {Msg1(700, 0xC0, 2), EndOfTrack(5000)}), 3u);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(0, 0xC0, 1), Msg1(700, 0xC0, 2), EndOfTrack(700)}));
}

TEST(InsertEvents, CountZeroResortsAndLeavesOneEnd) {
    // The file has an end of track before its other events and a second one behind them, all at
    // tick 0, and the note stands before the program change.
    Song song = OpenBytes(Smf(1, 96, {Hex("00 FF 2F 00  00 90 3C 40  00 C0 01  00 FF 2F 00")}));
    ASSERT_TRUE(song);
    // With a count of 0 the null array is allowed, and the call still works on the track: it sorts
    // it and merges the two ends into one.
    EXPECT_EQ(MidiInsertTrackEvents(song.get(), 0, 0, nullptr), 3u);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(0, 0xC0, 1), Msg(0, 0x90, 0x3C, 0x40), EndOfTrack(0)}));
}

TEST(InsertEvents, CopiesTheCallersBlocksAndMarks) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    {
        Ev marked = Meta(0, 0x01, Bytes{'h', 'i'});
        marked.mark = 7;
        EventArray array({marked});
        MidiInsertTrackEvents(song.get(), 0, array.size(), array.data());
        // Writing to the block after the insert would change the song too if it had kept the
        // pointer. It must still read "hi" afterwards, with the mark 7 copied along.
        array.events[0].data.block[0] = 'X';  // the caller's block stays the caller's
    }
    Ev expected = Meta(0, 0x01, Bytes{'h', 'i'});
    expected.mark = 7;
    EXPECT_EQ(Events(song.get(), 0).front(), expected);
}

// A track as a file had it: its name after a text, a note before the program change at its
// tick, and its end past its last event.
const char* const kFileOrderTrack =
    "00 FF 01 01 \"a\"  00 FF 03 01 \"N\"  00 90 3C 40  00 C0 01  60 80 3C 00  83 00 FF 2F 00";

// Events to insert as given into the track of kFileOrderTrack, and what must then follow its four
// events at tick 0.
struct GivenCase {
    const char* what;
    std::vector<Ev> given;
    std::vector<Ev> after;  // the events of the track after the tick-0 events it had
};

TEST(InsertEvents, AsGivenKeepsTheGivenOrderAfterTheTracksOwnAndLeavesThatAlone) {
    // The sorted order would put the program change before the note; the as-given order must leave
    // these four where the file had them.
    const std::vector<Ev> atZero = {Meta(0, 0x01, Bytes{'a'}), Meta(0, 0x03, Bytes{'N'}), Msg(0, 0x90, 0x3C, 0x40),
                                    Msg1(0, 0xC0, 1)};
    const Ev noteOff = Msg(96, 0x80, 0x3C, 0);
    // The file's end stands at 96 + 3 * 128 = 480 and does not stay there in these cases. Without
    // a given end the track closes at its last event, 96 in the first two cases. A given end that
    // comes last keeps its tick, 500 in the third. One at 50 has events after it, so it stays as
    // an ordinary event and a new end is added at 100.
    const GivenCase cases[] = {
        {"at one tick after the track's own, in the order given",
         {Msg1(0, 0xC1, 2), Meta(0, 0x01, Bytes{'b'})},
         {Msg1(0, 0xC1, 2), Meta(0, 0x01, Bytes{'b'}), noteOff, EndOfTrack(96)}},
        {"by tick where the given ticks are out of order",
         {Msg1(50, 0xC1, 2), Msg1(10, 0xC1, 3)},
         {Msg1(10, 0xC1, 3), Msg1(50, 0xC1, 2), noteOff, EndOfTrack(96)}},
        {"a given end of track closes the track where it stands",
         {Msg1(100, 0xC1, 2), EndOfTrack(500)},
         {noteOff, Msg1(100, 0xC1, 2), EndOfTrack(500)}},
        {"an end of track before other events stays there, and another closes the track",
         {EndOfTrack(50), Msg1(100, 0xC1, 2)},
         {EndOfTrack(50), noteOff, Msg1(100, 0xC1, 2), EndOfTrack(100)}},
    };
    for (const GivenCase& c : cases) {
        Song song = OpenBytes(Smf(1, 96, {Hex(kFileOrderTrack)}));
        ASSERT_TRUE(song);
        // Setting returns the earlier value, which here also shows that a song read from a file
        // starts out sorted.
        EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_INSERT_ORDER, MIDI_INSERT_AS_GIVEN), unsigned{MIDI_INSERT_SORTED});
        std::vector<Ev> expected = atZero;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Insert(song.get(), 0, c.given), expected.size()) << c.what;
        EXPECT_EQ(Events(song.get(), 0), expected) << c.what;
    }
}

// Given events in order but for their last two are put in order, in either insert order, also
// after a track's own events.
TEST(InsertEvents, GivenEventsOutOfOrderOnlyAtTheirEndAreSorted) {
    const std::vector<Ev> own = {Msg(0, 0x90, 60, 100), Msg(96, 0x80, 60, 0)};
    // The ticks run 10, 20, 40, 30, so looking only at the first events would take the list for
    // sorted. The own events at 0 and 96 enclose them, so they must also be merged in between and
    // not just appended.
    const std::vector<Ev> given = {Msg(10, 0x90, 62, 100), Msg(20, 0x90, 64, 100), Msg(40, 0x80, 64, 0),
                                   Msg(30, 0x80, 62, 0)};
    // No two events share a tick here, so both orders must give the same track.
    for (const uint64_t order : {uint64_t{MIDI_INSERT_SORTED}, uint64_t{MIDI_INSERT_AS_GIVEN}}) {
        Song song = SongWithTrack(own);
        MidiSet(song.get(), MIDI_SONG_INSERT_ORDER, order);
        Insert(song.get(), 0, given);
        EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg(0, 0x90, 60, 100), Msg(10, 0x90, 62, 100),
                                                           Msg(20, 0x90, 64, 100), Msg(30, 0x80, 62, 0),
                                                           Msg(40, 0x80, 64, 0), Msg(96, 0x80, 60, 0),
                                                           EndOfTrack(96)}))
            << order;
    }
    // At one tick a note-off comes before a note-on in the engine's order.
    Song song = SongWithTrack({});
    // The ticks 0, 5, 5 are in order; only the kinds of the last two are not. Comparing ticks
    // alone would miss that the note-off has to move forward.
    Insert(song.get(), 0, {Msg(0, 0x90, 60, 100), Msg(5, 0x90, 61, 100), Msg(5, 0x80, 60, 0)});
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg(0, 0x90, 60, 100), Msg(5, 0x80, 60, 0),
                                                       Msg(5, 0x90, 61, 100), EndOfTrack(5)}));
}

TEST(InsertEvents, AsGivenPutsAWholeTrackBackExactly) {
    Song song = OpenBytes(Smf(1, 96, {Hex(kFileOrderTrack)}));
    ASSERT_TRUE(song);
    // This copy includes the end of track at tick 480, which is what lets the as-given insert
    // below restore the length of the track.
    const std::vector<Ev> before = Events(song.get(), 0);
    MidiRemoveTrack(song.get(), 0);
    MidiInsertTrack(song.get(), 0);
    MidiSet(song.get(), MIDI_SONG_INSERT_ORDER, MIDI_INSERT_AS_GIVEN);
    EXPECT_EQ(Insert(song.get(), 0, before), before.size());
    EXPECT_EQ(Events(song.get(), 0), before);

    // Sorted, the default, the same events come in the engine's order and end at the last one.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_INSERT_ORDER, MIDI_INSERT_SORTED), unsigned{MIDI_INSERT_AS_GIVEN});
    MidiRemoveTrack(song.get(), 0);
    MidiInsertTrack(song.get(), 0);
    // The same list, sorted, differs in two places: the program change moves before the note, and
    // the end comes back from 480 to 96, since given ends are dropped.
    Insert(song.get(), 0, before);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Meta(0, 0x01, Bytes{'a'}), Meta(0, 0x03, Bytes{'N'}),
                                                      Msg1(0, 0xC0, 1), Msg(0, 0x90, 0x3C, 0x40),
                                                      Msg(96, 0x80, 0x3C, 0), EndOfTrack(96)}));
    // A value that names no order is refused and leaves the current one in force.
    EXPECT_EQ(MidiSet(song.get(), MIDI_SONG_INSERT_ORDER, 2), MIDI_FAILURE);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_INSERT_ORDER), unsigned{MIDI_INSERT_SORTED});
}

TEST(InsertEvents, BadArgumentsFail) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    // The song has only track 0, so track 1 is refused even with nothing to insert.
    EXPECT_EQ(MidiInsertTrackEvents(song.get(), 1, 0, nullptr), 0u);
    // A null array is accepted only with a count of 0; with 3 the call must fail before reading
    // any event.
    EXPECT_EQ(MidiInsertTrackEvents(song.get(), 0, 3, nullptr), 0u);
}

// A range with both bounds included, and the number of events the track must hold after the
// removal. Where result is 0 the call refuses the range, and left is not compared.
struct RemoveCase {
    const char* what;
    uint64_t from, to;
    uint32_t unit;
    uint32_t result;
    std::vector<Ev> left;
};

TEST(RemoveEvents, Ranges) {
    const std::vector<Ev> track = {Msg1(0, 0xC0, 1), Msg(10, 0x90, 60, 1), Msg(20, 0x90, 62, 1), Msg(30, 0x90, 64, 1)};
    // The track has five events, its end at tick 30 being index 4, so index 5 is out of range. An
    // end inside the range is put back at the last event left, or at tick 0 if none is left. Cut
    // to 32 bits, 1 << 40 would be 0 and turn 25 to it into a reversed range. Ticks 11 to 19 lie
    // between events and succeed with all five left, but 31 to 40 lie past the end and fail.
    const RemoveCase cases[] = {
        {"whole track by index", 0, 4, MIDI_UNIT_INDEX, 1, {EndOfTrack(0)}},
        {"one note in the middle", 2, 2, MIDI_UNIT_INDEX, 4,
         {Msg1(0, 0xC0, 1), Msg(10, 0x90, 60, 1), Msg(30, 0x90, 64, 1), EndOfTrack(30)}},
        {"the last note and the end", 3, 4, MIDI_UNIT_INDEX, 4,
         {Msg1(0, 0xC0, 1), Msg(10, 0x90, 60, 1), Msg(20, 0x90, 62, 1), EndOfTrack(20)}},
        {"by ticks, both bounds included", 10, 20, MIDI_UNIT_TICKS, 3,
         {Msg1(0, 0xC0, 1), Msg(30, 0x90, 64, 1), EndOfTrack(30)}},
        {"ticks past 32 bits take everything from", 25, 1ull << 40, MIDI_UNIT_TICKS, 4,
         {Msg1(0, 0xC0, 1), Msg(10, 0x90, 60, 1), Msg(20, 0x90, 62, 1), EndOfTrack(20)}},
        {"an empty tick range removes nothing", 11, 19, MIDI_UNIT_TICKS, 5,
         {Msg1(0, 0xC0, 1), Msg(10, 0x90, 60, 1), Msg(20, 0x90, 62, 1), Msg(30, 0x90, 64, 1), EndOfTrack(30)}},
        {"reversed bounds", 3, 2, MIDI_UNIT_INDEX, 0, {}},
        {"index past the end", 0, 5, MIDI_UNIT_INDEX, 0, {}},
        {"microseconds are no unit for ranges", 0, 1, MIDI_UNIT_MICROSECONDS, 0, {}},
        {"ticks beyond every event", 31, 40, MIDI_UNIT_TICKS, 0, {}},
    };
    for (const RemoveCase& c : cases) {
        Song song = SongWithTrack(track);
        EXPECT_EQ(MidiRemoveTrackEvents(song.get(), 0, c.from, c.to, c.unit), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(Events(song.get(), 0), c.left) << c.what;
        }
    }
}

TEST(RemoveEvents, AnEmptyRangeStillPullsTheEndBack) {
    Song song = OpenBytes(Smf(1, 96, {Hex("00 C0 01  86 20 FF 2F 00")}));
    ASSERT_TRUE(song);
    // No event stands at tick 5 or 6, but the range begins before the end at 800, so the call
    // succeeds and moves the end to the last event, at tick 0.
    EXPECT_EQ(MidiRemoveTrackEvents(song.get(), 0, 5, 6, MIDI_UNIT_TICKS), 2u);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(0, 0xC0, 1), EndOfTrack(0)}));
}

TEST(RemoveEvents, ATrackWithoutAnEndKeepsItsLastEventWhereItIs) {
    // The ticks are 0, 16 and 32, and the track data has no end-of-track event.
    Song song = OpenBytes(Smf(1, 96, {Hex("00 C0 01  10 C0 02  10 C0 03")}));
    ASSERT_TRUE(song);
    EXPECT_EQ(MidiRemoveTrackEvents(song.get(), 0, 1, 1, MIDI_UNIT_INDEX), 2u);
    // The last event stays at 32 when the one before it goes, because ticks count from the start
    // of the track and not from the event before. No end is added to a track that had none.
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(0, 0xC0, 1), Msg1(32, 0xC0, 3)}));
    // The 0 here is the number of events left, the same value a refusal gives, so the two checks
    // below are needed to show that the track was really emptied.
    EXPECT_EQ(MidiRemoveTrackEvents(song.get(), 0, 0, 1, MIDI_UNIT_INDEX), 0u);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_EVENT_COUNT), 0u);
    EXPECT_EQ(MidiTrackGet(song.get(), 0, MIDI_TRACK_END_TICK), 0u);
}

TEST(GetEvents, CopiesCountsAndEmptyRanges) {
    Song song = SongWithTrack({Meta(0, 0x03, Bytes{'T'}), Msg(10, 0x90, 60, 1)});
    // With a null pointer for the array the call only counts: the name, the note and the end make
    // 3. The upper bound may lie past the end of the track.
    EXPECT_EQ(MidiGetTrackEvents(song.get(), 0, 0, 100, MIDI_UNIT_TICKS, nullptr), 3u);
    MidiEvent* events = nullptr;
    // A count of 0 with an array differs from a refusal, so the caller has to release the array
    // even when it got no events.
    EXPECT_EQ(MidiGetTrackEvents(song.get(), 0, 1, 9, MIDI_UNIT_TICKS, &events), 0u);
    ASSERT_NE(events, nullptr);  // an empty array that the caller releases
    MidiCleanEvents(0, events);
    events = nullptr;
    ASSERT_EQ(MidiGetTrackEvents(song.get(), 0, 0, 0, MIDI_UNIT_INDEX, &events), 1u);
    ASSERT_NE(events[0].data.block, nullptr);
    // Changes the copy alone; if its block were the song's own, the last check would read 'X'
    // instead of 'T'.
    events[0].data.block[0] = 'X';
    MidiCleanEvents(1, events);  // releases the copy's block, not the song's
    EXPECT_EQ(Events(song.get(), 0)[0].data, Bytes{'T'});
}

TEST(GetEvents, LongBlocksSurviveTheEditorsCopyRemoveReinsertCycle) {
    Bytes text(700, 'q');
    // A different last byte makes a copy that was cut short or filled up with 'q' fail the
    // comparison.
    text[699] = '!';
    // The length 85 3C is 5 * 128 + 60 = 700, more than the event's length field reports.
    Bytes body = Hex("00 FF 01 85 3C");  // 700
    body.insert(body.end(), text.begin(), text.end());
    Bytes tail = Hex("00 90 3C 40  00 FF 2F 00");
    body.insert(body.end(), tail.begin(), tail.end());
    Song song = OpenBytes(Smf(1, 96, {body}));
    ASSERT_TRUE(song);
    std::vector<Ev> before = Events(song.get(), 0);

    MidiEvent* events = nullptr;
    uint32_t n = MidiGetTrackEvents(song.get(), 0, 0, 2, MIDI_UNIT_INDEX, &events);
    ASSERT_EQ(n, 3u);
    // The field stops at 255 for a text of 700 bytes, so code that copies a block must not take
    // its size from here. The comparison with before shows that the full text still comes through.
    EXPECT_EQ(events[0].length, 255);
    MidiRemoveTrack(song.get(), 0);
    MidiInsertTrack(song.get(), 0);
    // The array was copied out, so it outlives the removed track. Since the insert copies the
    // blocks again, the array can be released straight after it; releasing it first would leave
    // the insert reading freed memory.
    MidiInsertTrackEvents(song.get(), 0, n, events);
    MidiCleanEvents(n, events);

    EXPECT_EQ(Events(song.get(), 0), before);
    // Writing the song and reading it back shows that the long text is also stored with its whole
    // length.
    Song reread = OpenBytes(EncodeBytes(song.get()));
    EXPECT_EQ(Events(reread.get(), 0), before);
}

}  // namespace
