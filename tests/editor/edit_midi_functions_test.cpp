/*
 * Runs the note functions (legato, fixed length, transpose, humanize and selecting by value) on
 * small songs and compares the track afterwards. Functions with one exact result are table cases:
 * a song before, a call, and the song after. Humanize scatters values by a seed, so its notes are
 * matched by key and checked against limits, and its repeatability is tested separately. A note's
 * mark stands for its selection: the editing functions work on the marked notes when there are
 * some and otherwise on the whole track, while the selecting functions change marks and leave the
 * undo history empty.
 */
#include "view_test_support.h"

#include "midi_functions.h"

#include <functional>
#include <map>

namespace {

// A note is selected by marking both its note-on and its note-off, so the songs wrap the two
// alike.
Ev Marked(Ev event) {
    event.mark = 1;
    return event;
}

struct FunctionCase {
    const char* name;
    // The call may hold its own EXPECT on the result, as the transpose cases do; a failure there
    // counts for the running test.
    std::function<void()> run;
    // The list before may be in any convenient order, but the one after has to be in the order the
    // engine gives back.
    std::vector<Ev> before, after;
};

// In the first case the note at 0 is drawn out to 48 and not to 24, because the start at 24 is on
// channel 1. In the chord case both notes at 0 end at 48, since a start at the same tick doesn't
// count, and the note from 48 to 90 is cut back to 60. Transposing is all or nothing: 120 + 8
// passes 127, so key 60 stays as well, while 7 - 7 = 0 is still a key.
const FunctionCase kFunctionCases[] = {
    {"LegatoEndsEachNoteAtTheNextStartOfItsChannel", [] { LegatoNotes(0); },
     // Channel 1's only note keeps its length, as does the last note of channel 0.
     {NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(24, 70, 90, 1), NoteOff(30, 70, 1), NoteOn(48, 62, 90),
      NoteOff(60, 62), NoteOn(96, 64, 90), NoteOff(100, 64)},
     {NoteOn(0, 60, 90), NoteOn(24, 70, 90, 1), NoteOff(30, 70, 1), NoteOff(48, 60), NoteOn(48, 62, 90),
      NoteOff(96, 62), NoteOn(96, 64, 90), NoteOff(100, 64)}},
    {"LegatoEndsAChordAtTheNextLaterStartAndShortensAnOverlap", [] { LegatoNotes(0); },
     {NoteOn(0, 60, 90), NoteOn(0, 64, 90), NoteOff(10, 60), NoteOff(20, 64), NoteOn(48, 67, 90), NoteOn(60, 72, 90),
      NoteOff(90, 67), NoteOff(99, 72)},
     {NoteOn(0, 60, 90), NoteOn(0, 64, 90), NoteOff(48, 60), NoteOff(48, 64), NoteOn(48, 67, 90), NoteOff(60, 67),
      NoteOn(60, 72, 90), NoteOff(99, 72)}},
    {"LegatoOfTheSelectionLooksOnlyAtSelectedStarts", [] { LegatoNotes(0); },
     {Marked(NoteOn(0, 60, 90)), Marked(NoteOff(10, 60)), NoteOn(20, 62, 90), NoteOff(30, 62),
      Marked(NoteOn(48, 64, 90)), Marked(NoteOff(50, 64))},
     {Marked(NoteOn(0, 60, 90)), NoteOn(20, 62, 90), NoteOff(30, 62), Marked(NoteOff(48, 60)),
      Marked(NoteOn(48, 64, 90)), Marked(NoteOff(50, 64))}},
    {"FixedLengthGivesEveryNoteTheLength", [] { FixNoteLengths(0, 24); },
     {NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(48, 62, 80), NoteOff(100, 62)},
     {NoteOn(0, 60, 90), NoteOff(24, 60), NoteOn(48, 62, 80), NoteOff(72, 62)}},
    {"FixedLengthBelowOneTickIsOneTick", [] { FixNoteLengths(0, 0); },
     {NoteOn(5, 60, 90), NoteOff(10, 60)}, {NoteOn(5, 60, 90), NoteOff(6, 60)}},
    {"FixedLengthOfTheSelectionOnly", [] { FixNoteLengths(0, 30); },
     {NoteOn(0, 60, 90), NoteOff(10, 60), Marked(NoteOn(48, 62, 80)), Marked(NoteOff(100, 62))},
     {NoteOn(0, 60, 90), NoteOff(10, 60), Marked(NoteOn(48, 62, 80)), Marked(NoteOff(78, 62))}},
    {"TransposeByMovesEveryNote", [] { EXPECT_EQ(TransposeNotesBy(0, -7), TransposeResult::kDone); },
     {NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(0, 7, 90), NoteOff(10, 7)},
     {NoteOn(0, 53, 90), NoteOn(0, 0, 90), NoteOff(10, 53), NoteOff(10, 0)}},
    {"TransposeByOfTheSelectionOnly", [] { EXPECT_EQ(TransposeNotesBy(0, 5), TransposeResult::kDone); },
     {NoteOn(0, 60, 90), NoteOff(10, 60), Marked(NoteOn(20, 64, 90)), Marked(NoteOff(30, 64))},
     {NoteOn(0, 60, 90), NoteOff(10, 60), Marked(NoteOn(20, 69, 90)), Marked(NoteOff(30, 69))}},
    {"TransposeByRefusesWhenANoteWouldLeaveTheKeys",
     [] { EXPECT_EQ(TransposeNotesBy(0, 8), TransposeResult::kOutOfRange); },
     {NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(0, 120, 90), NoteOff(10, 120)},
     {NoteOn(0, 60, 90), NoteOn(0, 120, 90), NoteOff(10, 60), NoteOff(10, 120)}},
    {"TransposeByNothingMovesNothing", [] { EXPECT_EQ(TransposeNotesBy(0, 0), TransposeResult::kNothingMoved); },
     {NoteOn(0, 60, 90), NoteOff(10, 60)}, {NoteOn(0, 60, 90), NoteOff(10, 60)}},
};

// ViewTest brings the GoogleTest base already, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second one.
class MidiFunction : public ViewTest, public ::testing::WithParamInterface<FunctionCase> {};

TEST_P(MidiFunction, ChangesTheNotesAsOneStep) {
    const FunctionCase& c = GetParam();
    Use(c.before);
    // Some cases list one note's end at 10 before another note's start at 0, so c.before itself
    // would not match what the track holds.
    const std::vector<Ev> before = Body();  // in the engine's order
    c.run();
    ExpectStep(before, c.after);
}

INSTANTIATE_TEST_SUITE_P(Functions, MidiFunction, ::testing::ValuesIn(kFunctionCases),
                         [](const ::testing::TestParamInfo<FunctionCase>& info) { return info.param.name; });

class MidiFunctions : public ViewTest {};

// A note as humanize leaves it, found by its key (each note of the song has its own).
struct NoteSeen {
    // -1 means that no such event was seen, which a real tick or velocity can't be.
    int64_t start = -1, end = -1;
    int velocity = -1;
};
// Two notes of one key would overwrite each other here, so this serves only songs in which each
// key occurs once.
std::map<int, NoteSeen> NotesByKey(const std::vector<Ev>& events) {
    std::map<int, NoteSeen> notes;
    for (const Ev& e : events) {
        NoteSeen& note = notes[e.data[0]];
        // A note-on of velocity 0 is a note-off in MIDI and goes to the other branch.
        if ((e.status & 0xF0) == 0x90 && e.data[1] != 0) {
            note.start = e.tick;
            note.velocity = e.data[1];
        } else {
            note.end = e.tick;
        }
    }
    return notes;
}

// Notes at and near tick 0, near the velocity limits, and one a tick long.
const std::vector<Ev> kHumanizeSong = {
    NoteOn(0, 60, 1),     NoteOff(30, 60),  NoteOn(3, 61, 127),  NoteOff(40, 61), NoteOn(100, 62, 64),
    NoteOff(101, 62),     NoteOn(200, 63, 64), NoteOff(296, 63), NoteOn(400, 64, 2), NoteOff(410, 64),
    NoteOn(500, 65, 126), NoteOff(600, 65),
};

struct HumanizeCase {
    const char* name;
    // In order: the most ticks a start may move, the most a velocity may change, and the seed.
    HumanizeSettings settings;
};

// The last case allows moves longer than the 600-tick song and velocity changes over the full
// range, so results are likely to run into the limits at tick 0, 1 and 127.
const HumanizeCase kHumanizeCases[] = {
    {"StartsOnly", {50, 0, 1}},
    {"VelocitiesOnly", {0, 20, 2}},
    {"Both", {30, 10, 3}},
    {"WiderThanTheSong", {1000, 127, 4}},
};

class Humanize : public ViewTest, public ::testing::WithParamInterface<HumanizeCase> {};

// The exact values depend on the seed, so the test checks bounds instead. A limit of 0 makes them
// exact: in StartsOnly the velocity may differ by 0 at most.
TEST_P(Humanize, StaysWithinTheLimitsAndNeverLosesANote) {
    const HumanizeSettings& s = GetParam().settings;
    Use(kHumanizeSong);
    const std::map<int, NoteSeen> before = NotesByKey(Body());
    EXPECT_TRUE(HumanizeNotes(0, s));
    const std::map<int, NoteSeen> after = NotesByKey(Body());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, was] : before) {
        SCOPED_TRACE(key);
        // at() throws for a key that is gone, so a lost or altered key fails the test instead of
        // reading as an empty note.
        const NoteSeen& now = after.at(key);
        EXPECT_GE(now.start, 0);
        EXPECT_LE(std::abs(now.start - was.start), s.startTicks);
        // The end moves along with the start, so the length survives even where the start is held
        // at tick 0. The note from 100 to 101 must keep its single tick.
        EXPECT_EQ(now.end - now.start, std::max<int64_t>(was.end - was.start, 1));
        EXPECT_LE(std::abs(now.velocity - was.velocity), s.velocity);
        EXPECT_GE(now.velocity, 1);
        EXPECT_LE(now.velocity, 127);
    }
    // However many notes moved, one undo has to take them all back.
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Limits, Humanize, ::testing::ValuesIn(kHumanizeCases),
                         [](const ::testing::TestParamInfo<HumanizeCase>& info) { return info.param.name; });

TEST_F(MidiFunctions, HumanizeWithOneSeedGivesOneResultAndRedoGivesItBack) {
    Use(kHumanizeSong);
    const std::vector<Ev> before = Events(Song(), 0);
    ASSERT_TRUE(HumanizeNotes(0, HumanizeSettings{40, 30, 77}));
    const std::vector<Ev> humanized = Events(Song(), 0);
    EXPECT_NE(humanized, before);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Events(Song(), 0), before);
    // Redo has to give back the very values of the first run, not a fresh scattering.
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Events(Song(), 0), humanized);
    // The same seed again, on the same notes, does the same; another seed does otherwise.
    ASSERT_TRUE(Undo());
    // The undo before this call matters: the same seed repeats a result only from the same notes.
    ASSERT_TRUE(HumanizeNotes(0, HumanizeSettings{40, 30, 77}));
    EXPECT_EQ(Events(Song(), 0), humanized);
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(HumanizeNotes(0, HumanizeSettings{40, 30, 78}));
    EXPECT_NE(Events(Song(), 0), humanized);
}

TEST_F(MidiFunctions, HumanizeWithoutLimitsChangesNothing) {
    Use(kHumanizeSong);
    const std::vector<Ev> before = Body();
    // With both limits at 0 nothing can move, and the call says so by returning false.
    EXPECT_FALSE(HumanizeNotes(0, HumanizeSettings{0, 0, 5}));
    ExpectStep(before, before);
}

// The keys whose notes are selected, each note-on and its note-off marked alike.
std::vector<int> SelectedKeys(const std::vector<Ev>& events) {
    std::vector<int> keys;
    // A selected note adds 1 at its start and takes 1 away at its end, so a key balances at 0. Had
    // a function marked just the note-on, 1 would be left over.
    std::map<int, int> marks;
    for (const Ev& e : events) {
        const bool on = (e.status & 0xF0) == 0x90 && e.data[1] != 0;
        if (on && e.mark) keys.push_back(e.data[0]);
        marks[e.data[0]] += on ? e.mark : -e.mark;
    }
    for (const auto& [key, balance] : marks) EXPECT_EQ(balance, 0) << "key " << key;
    return keys;
}

// Four notes: keys 60, 64, 67, 60 with velocities 40, 80, 120, 100 on channels 0, 1, 2, 9;
// the note of key 64 starts selected.
const std::vector<Ev> kSelectionSong = {
    NoteOn(0, 60, 40),         NoteOff(10, 60),         Marked(NoteOn(20, 64, 80, 1)), Marked(NoteOff(30, 64, 1)),
    NoteOn(40, 67, 120, 2),    NoteOff(50, 67, 2),      NoteOn(60, 60, 100, 9),        NoteOff(70, 60, 9),
};

struct SelectionCase {
    const char* name;
    // Returns how many notes are selected afterwards, which has to match the size of keys.
    std::function<uint32_t()> select;
    std::vector<int> keys;  // of the notes selected afterwards, in track order
};

// Both ends of a range count: 61 to 67 takes key 67, and velocities 80 to 110 take the 80. The new
// selection replaces the old one, so OneKey drops the selected 64, and NoneInRange leaves nothing.
// In the last case the selected note's key, 64, goes before the 60 passed in.
const SelectionCase kSelectionCases[] = {
    {"KeysInRange", [] { return SelectNotesInRange(0, NoteValue::kKey, 61, 67); }, {64, 67}},
    {"OneKey", [] { return SelectNotesInRange(0, NoteValue::kKey, 60, 60); }, {60, 60}},
    {"VelocitiesInRange", [] { return SelectNotesInRange(0, NoteValue::kVelocity, 80, 110); }, {64, 60}},
    {"Channels", [] { return SelectNotesInRange(0, NoteValue::kChannel, 2, 9); }, {67, 60}},
    {"NoneInRange", [] { return SelectNotesInRange(0, NoteValue::kKey, 100, 127); }, {}},
    {"SameKeyAsTheSelectedNote", [] { return SelectSameKeys(0, 60); }, {64}},
};

class SelectNotes : public ViewTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectNotes, SelectsExactlyTheNotesAndMakesNoStep) {
    const SelectionCase& c = GetParam();
    Use(kSelectionSong);
    EXPECT_EQ(c.select(), c.keys.size());
    EXPECT_EQ(SelectedKeys(Body()), c.keys);
    // Selecting is no edit, so there must be nothing to undo.
    EXPECT_TRUE(g_document.history.undo.empty());
}

INSTANTIATE_TEST_SUITE_P(Ranges, SelectNotes, ::testing::ValuesIn(kSelectionCases),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(MidiFunctions, SelectSameKeyWithNoneSelectedTakesTheKeyGiven) {
    std::vector<Ev> song = kSelectionSong;
    // Takes away the selection that the shared song starts with, as a selected note would go
    // before the key passed in.
    for (Ev& e : song) e.mark = 0;
    Use(song);
    EXPECT_EQ(SelectSameKeys(0, 60), 2u);
    EXPECT_EQ(SelectedKeys(Body()), (std::vector<int>{60, 60}));
    // -1 passes no key. The two notes of key 60 selected just before supply it, and both are found
    // again.
    EXPECT_EQ(SelectSameKeys(0, -1), 2u);  // the selection now names the key
    for (Ev& e : song) e.mark = 0;
    Use(song);
    // With neither a selection nor a key there is nothing to look for, so the count is 0 and no
    // note gets selected.
    EXPECT_EQ(SelectSameKeys(0, -1), 0u);
    EXPECT_TRUE(SelectedKeys(Body()).empty());
}

}  // namespace
