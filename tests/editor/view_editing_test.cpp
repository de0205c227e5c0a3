#include "view_test_support.h"

#include "meta_texts.h"
#include "modal_window_support.h"
#include "signatures.h"
#include "midi_out.h"
#include "note_operations.h"
#include "note_preview.h"
#include "undo_history.h"

#include <FL/Fl.H>

#include <tuple>

namespace {

// Three notes at division 96 and zoom 100, where a tick is a pixel: A 0-48 key 60, B 96-144
// key 62, C 200-300 key 64.
const std::vector<Ev> kThreeNotes = {NoteOn(0, 60, 90),  NoteOff(48, 60),  NoteOn(96, 62, 90),
                                     NoteOff(144, 62), NoteOn(200, 64, 90), NoteOff(300, 64)};

using NoteList = std::vector<std::tuple<uint32_t, int, int>>;  // tick, status, key

class EditingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        Fl::e_state = 0;
        Use(kThreeNotes);
    }
    void TearDown() override {
        Fl::e_state = 0;
        ViewTest::TearDown();
    }
    // The client point in the middle of key `key`'s row at `tick`.
    static int X(int tick) { return TickToX(tick); }
    static int Y(int key) { return KeyToY(key) + 5; }
    void Press(int tick, int key, int state = 0) {
        Fl::e_state = state;
        OnMouseMove(X(tick), Y(key), false, false);
        OnLeftButtonDown(X(tick), Y(key));
    }
    void DragTo(int tick, int key) { OnMouseMove(X(tick), Y(key), true, false); }
    void Click(int tick, int key, int state = 0) {
        Press(tick, key, state);
        OnLeftButtonUp();
        Fl::e_state = 0;
    }
    // Which of the three notes (by note-on order) are selected, as a string like "A-C".
    std::string Selected() const {
        std::string result;
        char name = 'A';
        for (const Ev& e : Events(Song(), 0)) {
            if ((e.status & 0xF0) != 0x90) continue;
            result += e.mark ? name : '-';
            ++name;
        }
        return result;
    }
    NoteList Notes() const {
        NoteList notes;
        for (const Ev& e : Events(Song(), 0))
            if (e.status >= 0x80 && e.status <= 0x9F) notes.emplace_back(e.tick, e.status, e.data[0]);
        return notes;
    }
};

TEST_F(EditingTest, SelectionFollowsClicksAndModifiers) {
    struct Step {
        int tick, key, state;
        const char* selected;
        int dragState;  // at the press
    };
    const Step steps[] = {
        {24, 60, 0, "A--", kDragMove},           // a plain click selects one note
        {120, 62, FL_SHIFT, "AB-", kDragMove},   // Shift adds
        {96, 62, 0, "AB-", kDragResize},         // on a selected note's start: the rest stays
        {24, 60, FL_CTRL, "-B-", kDragMove},     // Ctrl takes one away
        {150, 70, 0, "---", kDragRubberBand},    // empty space clears
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.selected);
        Press(step.tick, step.key, step.state);
        EXPECT_EQ(g_view.dragState, step.dragState);
        EXPECT_EQ(Selected(), step.selected);
        OnLeftButtonUp();
        Fl::e_state = 0;
    }
    EXPECT_FALSE(CanUndo());  // selecting is no edit
}

TEST_F(EditingTest, ABandSelectsTheNotesWhollyInsideIt) {
    Press(90, 66);
    DragTo(310, 63);
    EXPECT_EQ(g_view.dragState, kDragRubberBand);
    EXPECT_EQ(Selected(), "--C");  // B lies below the band, A before it
    DragTo(310, 60);
    EXPECT_EQ(Selected(), "-BC");
    OnLeftButtonUp();
    EXPECT_EQ(g_view.dragState, kDragNone);
}

TEST_F(EditingTest, DragsDoTheirEditOnReleaseAsOneStep) {
    struct Case {
        const char* name;
        int mode, pressTick, pressKey, dropTick, dropKey;
        NoteList expected;
    };
    const Case cases[] = {
        {"move", kModeSelect, 24, 60, 34, 62,
         {{10, 0x90, 62}, {58, 0x80, 62}, {96, 0x90, 62}, {144, 0x80, 62}, {200, 0x90, 64}, {300, 0x80, 64}}},
        {"resize the end", kModeSelect, 48, 60, 70, 60,
         {{0, 0x90, 60}, {70, 0x80, 60}, {96, 0x90, 62}, {144, 0x80, 62}, {200, 0x90, 64}, {300, 0x80, 64}}},
        // The end moves as far as the pointer, from where the press took it.
        {"resize the end from inside it", kModeSelect, 45, 60, 67, 60,
         {{0, 0x90, 60}, {70, 0x80, 60}, {96, 0x90, 62}, {144, 0x80, 62}, {200, 0x90, 64}, {300, 0x80, 64}}},
        {"resize the start from inside it", kModeSelect, 99, 62, 89, 62,
         {{0, 0x90, 60}, {48, 0x80, 60}, {86, 0x90, 62}, {144, 0x80, 62}, {200, 0x90, 64}, {300, 0x80, 64}}},
        {"insert an eighth", 34, 400, 70, 400, 70,
         {{0, 0x90, 60}, {48, 0x80, 60}, {96, 0x90, 62}, {144, 0x80, 62}, {200, 0x90, 64}, {300, 0x80, 64},
          {400, 0x90, 70}, {496, 0x90, 70}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use(kThreeNotes);
        g_view.noteLengthMode = static_cast<NoteLengthMode>(c.mode);
        Press(c.pressTick, c.pressKey);
        DragTo((c.pressTick + c.dropTick) / 2, c.pressKey);
        DragTo(c.dropTick, c.dropKey);
        OnLeftButtonUp();
        EXPECT_EQ(Notes(), c.expected);
        EXPECT_EQ(g_document.history.undo.size(), 1u);
        ASSERT_TRUE(Undo());
        EXPECT_EQ(Events(Song(), 0).size(), kThreeNotes.size() + 1);
    }
}

// A note's ends take a press a few pixels inside it at any zoom, a short note's outer thirds
// only, so that its middle still moves it; the pointer shows which.
TEST_F(EditingTest, TheEndsOfANoteTakeAPressAFewPixelsInside) {
    struct Case {
        double zoom;
        int endTick;       // of a note from tick 96 on key 62
        int offsetPixels;  // of the press, from the note's start
        DragState drag;
        int resizedEnd;    // the tick of the end a resize drags
    };
    const Case cases[] = {
        {100, 144, 0, kDragResize, 96},    {100, 144, 3, kDragResize, 96},   {100, 144, 4, kDragMove, -1},
        {100, 144, 44, kDragMove, -1},     {100, 144, 45, kDragResize, 144}, {100, 144, 48, kDragResize, 144},
        // Ten pixels a tick: the same four pixels, not a tick's width.
        {1000, 144, 3, kDragResize, 96},   {1000, 144, 4, kDragMove, -1},    {1000, 144, 477, kDragResize, 144},
        // Six pixels wide: two pixels for each end, the two between them to move it by.
        {100, 102, 1, kDragResize, 96},    {100, 102, 2, kDragMove, -1},     {100, 102, 4, kDragMove, -1},
        {100, 102, 5, kDragResize, 102},
        // Three pixels wide: its middle moves it.
        {50, 102, 1, kDragMove, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", end " << c.endTick << ", " << c.offsetPixels << " px");
        Use({NoteOn(96, 62, 90), NoteOff(static_cast<uint32_t>(c.endTick), 62)});
        const NoteList before = Notes();
        SetZoomPercent(c.zoom);
        SetScrollTick(90);
        UpdateViewScale();
        const int x = TickToX(96) + c.offsetPixels;
        OnMouseMove(x, Y(62), false, false);
        EXPECT_EQ(g_view.cursorIndex, c.drag == kDragMove ? 3 : 4);  // the size-all or the sideways arrows
        OnLeftButtonDown(x, Y(62));
        EXPECT_EQ(g_view.dragState, c.drag);
        if (c.drag == kDragResize) {
            EXPECT_EQ(g_view.resizedEndTick, c.resizedEnd);
        }
        OnLeftButtonUp();
        EXPECT_EQ(Notes(), before);  // a click changes nothing
    }
}

TEST_F(EditingTest, EscapeOrAReleaseOutsideTheWindowCancelsTheDrag) {
    const NoteList before = Notes();
    Press(24, 60);
    DragTo(60, 64);
    ASSERT_TRUE(OnKeyDown(kKeyEscape, false));
    OnLeftButtonUp();
    EXPECT_EQ(Notes(), before);

    Press(24, 60);
    DragTo(60, 64);
    OnMouseMove(X(70), Y(64), false, false);  // the button came up outside
    EXPECT_EQ(g_view.dragState, kDragNone);
    OnLeftButtonUp();
    EXPECT_EQ(Notes(), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditingTest, ADragPastTheRightEdgeScrollsSixPixelsPerMove) {
    Press(24, 60);
    OnMouseMove(g_view.notes.right - 2, Y(60), true, false);
    EXPECT_EQ(g_view.scrollTick, 6);
    OnMouseMove(g_view.notes.right - 2, Y(60), true, false);
    EXPECT_EQ(g_view.scrollTick, 12);
    EXPECT_EQ(g_view.mouseTick, XToTick(g_view.notes.right - 2));
}

TEST_F(EditingTest, InsertedNotesStayInsideTheSongAndTakeTheTracksChannel) {
    // The track plays on channel 3; a text after its last note must not hide that.
    Use({NoteOn(0, 60, 90, 3), NoteOff(10, 60, 3), Text(20, 0x01, "verse")});
    EXPECT_TRUE(InsertNote(0, 30, 64, 96));
    EXPECT_FALSE(InsertNote(0, -5, 64, 96));
    EXPECT_FALSE(InsertNote(0, 40, 128, 96));
    EXPECT_TRUE(InsertNote(0, 200, 65, 0));  // no length: one tick
    EXPECT_EQ(Notes(), (NoteList{{0, 0x93, 60}, {10, 0x83, 60}, {30, 0x93, 64}, {126, 0x93, 64},
                                 {200, 0x93, 65}, {201, 0x93, 65}}));
}

TEST_F(EditingTest, KeysMoveTheSelectionAndPickTheOctave) {
    struct Case {
        int key, state;
        NoteList expected;  // of note B, the one selected
    };
    const Case cases[] = {
        {kKeyUp, 0, {{96, 0x90, 63}, {144, 0x80, 63}}},
        {kKeyDown, 0, {{96, 0x90, 61}, {144, 0x80, 61}}},
        {kKeyPageUp, 0, {{96, 0x90, 74}, {144, 0x80, 74}}},
        {kKeyPageDown, 0, {{96, 0x90, 50}, {144, 0x80, 50}}},
        {kKeyLeft, 0, {{90, 0x90, 62}, {138, 0x80, 62}}},
        {kKeyRight, 0, {{102, 0x90, 62}, {150, 0x80, 62}}},
        {kKeyDelete, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Use(kThreeNotes);
        Click(120, 62);
        ASSERT_EQ(Selected(), "-B-");
        Fl::e_state = c.state;
        EXPECT_TRUE(OnKeyDown(c.key, false));
        NoteList b;
        for (const auto& note : Notes())
            if (std::get<2>(note) != 60 && std::get<2>(note) != 64) b.push_back(note);
        EXPECT_EQ(b, c.expected);
    }
    EXPECT_TRUE(OnKeyDown('5', false));
    EXPECT_EQ(g_view.keyPosition, 67);
    EXPECT_EQ(ScrollBar(kScrollVertical)->value(), 67);
}

TEST_F(EditingTest, ControlKeysCopyCutPasteAndSelectAll) {
    Click(120, 62);
    Fl::e_state = FL_CTRL;
    EXPECT_TRUE(OnKeyDown('X', false));
    EXPECT_EQ(Notes().size(), 4u);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 400);
    EXPECT_TRUE(OnKeyDown('V', false));
    EXPECT_EQ(std::get<0>(Notes()[4]), 400u);
    EXPECT_TRUE(OnKeyDown('A', false));
    EXPECT_EQ(Selected(), "ABC");
    Fl::e_state = 0;
    EXPECT_FALSE(OnKeyDown('C', false));  // C without Ctrl is nothing of the view's
    EXPECT_FALSE(OnKeyDown('Z', false));
}

// The preview goes straight to the song's output.
class PreviewTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        out_ = midi_out_open_capture();
    }
    void Attach() { MidiSet(Song(), MIDI_SONG_OUTPUT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(out_))); }
    std::vector<uint32_t> Sent() {
        std::vector<uint32_t> sent;
        for (const CapturedMessage& m : midi_out_captured(out_)) sent.push_back(m.message);
        midi_out_clear_captured(out_);
        return sent;
    }
    MidiOut* out_ = nullptr;
};

TEST_F(PreviewTest, AKeyOfTheKeyboardColumnSoundsWithTheTracksProgram) {
    Use({Msg(0, 0xB9, 0, 0), Msg1(0, 0xC9, 25), NoteOn(0, 60, 90, 9), NoteOff(10, 60, 9)});
    Attach();
    OnLeftButtonDown(40, Y(60));
    EXPECT_EQ(Sent(), (std::vector<uint32_t>{0x0000B9, 0x0020B9, 0x7F07B9, 0x400AB9, 0x7F0BB9, 0x19C9, 0x403C99}));
    OnMouseMove(40, Y(62), true, false);  // a new key: all sound off first
    const std::vector<uint32_t> sent = Sent();
    ASSERT_EQ(sent.size(), 16u + 7u);
    EXPECT_EQ(sent[0], 0x78B0u);
    EXPECT_EQ(sent.back(), 0x403E99u);
}

TEST_F(PreviewTest, PianoLettersSoundOnceAndTheirReleaseEndsTheirOwnNote) {
    Use({Msg1(0, 0xC2, 0), NoteOn(0, 60, 90, 2), NoteOff(10, 60, 2)});
    Attach();
    ASSERT_EQ(g_view.keyPosition, 64);
    EXPECT_TRUE(OnKeyDown('A', false));
    const std::vector<uint32_t> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), 0x403C92u);
    EXPECT_TRUE(OnKeyDown('A', true));  // held: no second note
    EXPECT_TRUE(Sent().empty());
    OnKeyDown('9', false);  // another octave while the letter is held
    OnKeyUp('A');
    EXPECT_EQ(Sent(), std::vector<uint32_t>{0x3C82});
    SetKeyPosition(0);  // letters from key 120: P would be 135
    OnKeyDown('P', false);
    OnKeyUp('P');
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PreviewTest, NothingSoundsWhileTheSongPlays) {
    Use({Msg1(0, 0xC0, 1), NoteOn(4000, 60, 90), NoteOff(4100, 60)});
    Attach();
    MidiPlay(Song());
    OnKeyDown('A', false);
    OnKeyUp('A');
    OnMouseMove(40, Y(60), false, false);
    MidiStop(Song());
    for (uint32_t message : Sent()) EXPECT_NE(message & 0xF0, 0x90u) << std::hex << message;
}

TEST_F(EditingTest, TheLaneSetsAndErasesValues) {
    Use({NoteOn(10, 60, 90), NoteOff(48, 60), Msg(96, 0xB1, 7, 100)});
    const int y = g_view.lane.top + 127 - 50;  // value 50
    OnMouseMove(X(10), y, false, false);
    OnLeftButtonDown(X(10), y);
    OnLeftButtonUp();
    EXPECT_EQ(Events(Song(), 0)[0].data[1], 50);  // the note's velocity
    SetControllerLane(ControllerLane{7});
    OnMouseMove(X(200), y, false, false);
    OnLeftButtonDown(X(200), y);  // no volume change there: one is added on the track's channel
    OnLeftButtonUp();
    EXPECT_EQ(Events(Song(), 0)[3], Msg(200, 0xB1, 7, 50));
    OnRightButtonDown(X(96), y);
    OnRightButtonUp();
    EXPECT_EQ(Events(Song(), 0).size(), 4u);  // the one at 96 is gone
    EXPECT_EQ(g_document.history.undo.size(), 3u);
}

TEST_F(EditingTest, TheStripAddsMovesAndRemovesTexts) {
    // A text of 300 bytes, as only a file can bring one.
    Bytes track = Hex("00 90 3C 5A  30 80 3C 00  02 FF 01 82 2C");
    track.insert(track.end(), 300, 'x');
    const Bytes end = Hex("00 FF 2F 00");
    track.insert(track.end(), end.begin(), end.end());
    ASSERT_TRUE(OpenSongFile(WriteSong("long-text.mid", Smf(1, 96, {track}))));
    g_view.eventCategory = kCategoryText;
    const int stripY = g_view.strip.top + 5;
    // A drag moves the text with every byte.
    OnMouseMove(X(50), stripY, false, false);
    OnLeftButtonDown(X(50), stripY);
    OnMouseMove(X(150), stripY, true, false);
    OnLeftButtonUp();
    std::string moved;
    ASSERT_TRUE(ReadMetaBytesAt(0, 150, MIDI_FLAG_TEXT, &moved));
    EXPECT_EQ(moved.size(), 300u);
    // A click where there is none asks for one.
    AnswerNextInputBox(BoxAnswer::OkButton, "chorus");
    OnMouseMove(X(250), stripY, false, false);
    OnLeftButtonDown(X(250), stripY);
    OnLeftButtonUp();
    std::string added;
    ASSERT_TRUE(ReadMetaBytesAt(0, 250, MIDI_FLAG_TEXT, &added));
    EXPECT_EQ(added, "chorus");
    // The right button removes it.
    OnRightButtonDown(X(250), stripY);
    OnRightButtonUp();
    EXPECT_FALSE(ReadMetaBytesAt(0, 250, MIDI_FLAG_TEXT, &added));
    EXPECT_EQ(g_document.history.undo.size(), 3u);
}

// In the other events' category a click on a readable time or key signature opens the
// signature window for it, a click where none of the category stands opens it for a new one
// (on the nearest grid line), a drag moves a signature and the right button removes it; a
// signature the program cannot read is left as it is.
TEST_F(EditingTest, TheStripEditsTimeAndKeySignatures) {
    Use({Meta(96, 0x58, {3, 2, 24, 8}), Meta(192, 0x59, {1, 0}), Meta(288, 0x58, {0, 2, 24, 8}),
         NoteOn(400, 60, 90), NoteOff(410, 60)});
    SetGrid(kGrid16);
    g_view.eventCategory = kCategoryOther;
    const int stripY = g_view.strip.top + 5;
    auto strip = [&](int fromTick, int toTick) {
        OnMouseMove(X(fromTick), stripY, false, false);
        OnLeftButtonDown(X(fromTick), stripY);
        OnMouseMove(X(toTick), stripY, true, false);
        OnLeftButtonUp();
    };
    // Which window a click opened, closed with `key`; empty when none opened.
    auto window = [&](int tick, int key) {
        std::string title;
        WhenModalOpens([&](Fl_Window* w) {
            title = w->label();
            PressKey(w, key);
        });
        strip(tick, tick);
        return ModalActed() ? title : std::string();
    };
    EXPECT_EQ(window(96, FL_Escape), UiString(kUiChangeTimeSignature));
    // Beside it, where the grid line nearest the click holds it, the window changes it too.
    EXPECT_EQ(window(100, FL_Escape), UiString(kUiChangeTimeSignature));
    EXPECT_EQ(window(192, FL_Escape), UiString(kUiChangeKeySignature));
    EXPECT_EQ(window(288, FL_Escape), "");
    EXPECT_EQ(window(250, FL_Enter), UiString(kUiInsertSignature));
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    TimeSignature added;
    ASSERT_TRUE(ReadTimeSignatureAt(0, 240, &added));  // the grid line nearest 250 in the 3/4 bar from 96
    EXPECT_EQ(added.numerator, 3);

    strip(96, 150);
    TimeSignature moved;
    EXPECT_TRUE(ReadTimeSignatureAt(0, 144, &moved));
    EXPECT_FALSE(ReadTimeSignatureAt(0, 96, &moved));
    strip(288, 350);  // unreadable: it stays
    for (int tick : {192, 288}) {
        OnRightButtonDown(X(tick), stripY);
        OnRightButtonUp();
    }
    const std::vector<Ev> expected = {Meta(144, 0x58, {3, 2, 24, 8}), Meta(240, 0x58, {3, 2, 24, 8}),
                                      NoteOn(400, 60, 90), NoteOff(410, 60)};
    EXPECT_EQ(Body(), expected);
    EXPECT_EQ(g_document.history.undo.size(), 4u);
}

// The toolkit's own events, sent to the main window, reach the handlers: a press and release
// of the left button on a note, and keys to the piano roll, which took the focus.
TEST_F(EditingTest, ToolkitButtonsAndKeysReachTheHandlers) {
    ShowMainWindow();
    UpdateViewScale();
    SendMouse(FL_PUSH, X(120), Y(62));
    SendMouse(FL_RELEASE, X(120), Y(62));
    ASSERT_EQ(Selected(), "-B-");
    EXPECT_TRUE(SendKey(FL_Up));
    EXPECT_TRUE(SendKey(FL_Page_Down));
    EXPECT_EQ(std::get<2>(Notes()[2]), 51);
    EXPECT_TRUE(SendKey('a', FL_CTRL));
    EXPECT_EQ(Selected(), "ABC");
    EXPECT_TRUE(SendKey(FL_Delete));
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(SendKey('z', FL_CTRL));  // the shell's undo, wherever the focus is
    EXPECT_EQ(Notes().size(), 6u);
}

// The undo history names each step by what made it: a drag of the mouse, a drawn note, a key of
// the piano roll by the command it stands for.
TEST_F(EditingTest, MouseAndKeyStepsAreNamedByWhatMadeThem) {
    ShowMainWindow();
    UpdateViewScale();
    ClearHistory();
    Press(120, 62);
    DragTo(130, 63);
    OnLeftButtonUp();
    g_view.noteLengthMode = static_cast<NoteLengthMode>(kModeFirstLength + 2);
    Click(400, 70);
    g_view.noteLengthMode = kModeSelect;
    Click(120, 63);
    EXPECT_TRUE(SendKey(FL_Up));
    EXPECT_TRUE(SendKey(FL_Right));
    EXPECT_TRUE(SendKey(FL_Delete));
    std::vector<std::string> names;
    for (const EditStep& step : g_document.history.undo) names.push_back(step.name);
    const std::vector<std::string> expected = {UiString(kUiStepMoveNotes), UiString(kUiStepDrawNote),
                                               UiString(kUiFirstCommandLabel + kCmdTransposeUp),
                                               UiString(kUiStepMoveNotes), UiString(kUiFirstCommandLabel + kCmdDelete)};
    EXPECT_EQ(names, expected);
}

TEST_F(PreviewTest, UndoAndRedoKeysNeverSoundALetter) {
    Use({Msg1(0, 0xC0, 1), NoteOn(0, 60, 90), NoteOff(10, 60)});
    Attach();
    ShowMainWindow();
    FocusView();
    for (int key : {'z', 'y'}) {
        Fl::e_keysym = key;
        Fl::e_state = FL_CTRL;
        Fl::handle(FL_KEYBOARD, MainWindow());
        Fl::handle(FL_KEYUP, MainWindow());
    }
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
