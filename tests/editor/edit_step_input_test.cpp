#include "view_test_support.h"

#include "edit_bracket.h"
#include "note_preview.h"
#include "step_input.h"
#include "undo_history.h"

namespace {

constexpr int64_t kQuarter = 96;

// One thing the player does: a key down or up, or a step back.
struct Action {
    enum Kind { kDown, kUp, kBack } kind;
    int key;
};

struct StepCase {
    const char* what;
    int64_t startTick;
    std::vector<Action> actions;
    std::vector<Ev> notes;  // the track afterwards
    int64_t position;       // the step position afterwards, also the song's play position
    size_t undoSteps;
};

class StepInputTest : public ViewTest {
protected:
    void TearDown() override {
        EndStepInput();
        ViewTest::TearDown();
    }
};

TEST_F(StepInputTest, KeysAddNotesChordsAndStepsBack) {
    using A = Action;
    const StepCase cases[] = {
        {"one key after another", 0, {{A::kDown, 60}, {A::kUp, 60}, {A::kDown, 62}, {A::kUp, 62}},
         {NoteOn(0, 60, 100), NoteOn(96, 60, 0), NoteOn(96, 62, 100), NoteOn(192, 62, 0)}, 192, 2},
        {"keys held together are one chord, put in when the last is let go", 96,
         {{A::kDown, 60}, {A::kDown, 64}, {A::kUp, 60}, {A::kDown, 67}, {A::kUp, 64}, {A::kUp, 67}},
         {NoteOn(96, 60, 100), NoteOn(96, 64, 100), NoteOn(96, 67, 100), NoteOn(192, 60, 0), NoteOn(192, 64, 0),
          NoteOn(192, 67, 0)},
         192, 1},
        {"a step back takes the last chord away and plays again from its start", 0,
         {{A::kDown, 60}, {A::kUp, 60}, {A::kDown, 64}, {A::kDown, 67}, {A::kUp, 64}, {A::kUp, 67}, {A::kBack, 0},
          {A::kDown, 65}, {A::kUp, 65}},
         {NoteOn(0, 60, 100), NoteOn(96, 60, 0), NoteOn(96, 65, 100), NoteOn(192, 65, 0)}, 192, 4},
        {"a step back with no step made moves back a length, not before 0", 150, {{A::kBack, 0}, {A::kBack, 0}},
         {}, 0, 0},
        {"a key let go that was never pressed does nothing", 0, {{A::kUp, 60}}, {}, 0, 0},
    };
    for (const StepCase& c : cases) {
        Use({});
        BeginStepInput(0, c.startTick);
        for (const Action& a : c.actions) {
            if (a.kind == Action::kDown) StepKeyDown(a.key, 100);
            if (a.kind == Action::kUp) StepKeyUp(a.key, kQuarter);
            if (a.kind == Action::kBack) StepBack(kQuarter);
        }
        EXPECT_EQ(Body(), c.notes) << c.what;
        EXPECT_EQ(g_stepInput.positionTick, c.position) << c.what;
        if (!c.actions.empty() && c.actions.back().kind != Action::kUp) continue;
        EXPECT_EQ(MidiGet(Song(), MIDI_SONG_POSITION_TICKS), static_cast<uint64_t>(c.position)) << c.what;
        EXPECT_EQ(g_document.history.undo.size(), c.undoSteps) << c.what;
    }
}

// The piano letters play into step input as the input's keys do, with the chosen length: A and
// D held together (four semitones apart) make one chord.
TEST_F(StepInputTest, PianoLettersStepWithTheChosenLength) {
    Use({});
    g_view.noteLengthMode = static_cast<NoteLengthMode>(kModeFirstLength + 2);
    const int64_t length = StepLengthTicks();
    ASSERT_GT(length, 0);
    BeginStepInput(0, 0);
    for (int event : {FL_KEYBOARD, FL_KEYUP}) {
        for (int key : {'a', 'd'}) {
            Fl::e_keysym = key;
            Fl::e_state = 0;
            Fl::handle(event, MainWindow());
        }
    }
    const std::vector<Ev> body = Body();
    ASSERT_EQ(body.size(), 4u);
    const uint8_t key = body[0].data[0];
    const uint32_t end = static_cast<uint32_t>(length);
    EXPECT_EQ(body, (std::vector<Ev>{NoteOn(0, key, 64), NoteOn(0, key + 4, 64), NoteOn(end, key, 0),
                                     NoteOn(end, key + 4, 0)}));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    // Backspace takes the chord away again.
    Fl::e_keysym = FL_BackSpace;
    Fl::handle(FL_KEYBOARD, MainWindow());
    EXPECT_TRUE(Body().empty());
}

// Three tracks; step input on the middle one makes a step, the song changes around it, and it
// makes another step and takes it back again.
TEST_F(StepInputTest, StepInputFollowsItsTrack) {
    struct FollowCase {
        const char* what;
        void (*meanwhile)();
        int32_t into;  // the track holding the steps afterwards; -1: step input ended
    };
    const FollowCase cases[] = {
        {"an earlier track removed", [] { EditRemoveTrack(0); }, 0},
        {"a track inserted before it", [] { EditInsertTrack(0); }, 2},
        {"swapped with the last", [] { EditSwapTracks(1, 2); }, 2},
        {"its track removed: step input ends and adds nothing", [] { EditRemoveTrack(1); }, -1},
        {"its track removed, and that undone", [] { EditRemoveTrack(1); Undo(); }, 1},
    };
    for (const FollowCase& c : cases) {
        Use({});
        ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
        ASSERT_EQ(MidiInsertTrack(Song(), 2), 1);
        BeginStepInput(1, 0);
        StepKeyDown(60, 100);
        StepKeyUp(60, kQuarter);
        c.meanwhile();
        StepKeyDown(62, 100);
        StepKeyUp(62, kQuarter);
        EXPECT_EQ(g_stepInput.on, c.into >= 0) << c.what;
        EXPECT_EQ(StepInputTrack(), c.into) << c.what;
        const std::vector<Ev> twoSteps = {NoteOn(0, 60, 100), NoteOn(96, 60, 0), NoteOn(96, 62, 100), NoteOn(192, 62, 0)};
        for (uint32_t t = 0; t < TrackCount(); ++t)
            EXPECT_EQ(Body(t), static_cast<int32_t>(t) == c.into ? twoSteps : std::vector<Ev>{}) << c.what << ", track " << t;
        if (c.into < 0) continue;
        EXPECT_TRUE(StepBack(kQuarter)) << c.what;
        EXPECT_EQ(Body(static_cast<uint32_t>(c.into)), (std::vector<Ev>{NoteOn(0, 60, 100), NoteOn(96, 60, 0)})) << c.what;
    }
}

// A new song ends step input: Backspace then takes nothing from the new song, even a note that
// matches the last step.
TEST_F(StepInputTest, ANewSongEndsStepInput) {
    Use({});
    BeginStepInput(0, 0);
    StepKeyDown(60, 100);
    StepKeyUp(60, kQuarter);
    ModalScript({ModalScriptAnswer{kAnswerNo, ""}});
    RunCommand(kCmdNew);
    EXPECT_FALSE(g_stepInput.on);
    const std::vector<Ev> note = {NoteOn(0, 60, 100), NoteOn(96, 60, 0)};
    ASSERT_GT(Insert(Song(), 0, note), 0u);
    SendKey(FL_BackSpace);
    std::vector<Ev> notes;
    for (const Ev& e : Body()) if ((e.status & 0xF0) == 0x90) notes.push_back(e);
    EXPECT_EQ(notes, note);
}

}  // namespace
