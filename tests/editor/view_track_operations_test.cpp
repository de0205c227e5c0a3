// The track list's choice of several tracks, its drag that moves a track and the merge of the
// chosen tracks; drum tracks: their mark, their hits drawn without lengths, and a click that
// adds or removes a hit.
#include "view_test_support.h"

#include "drum_tracks.h"
#include "meta_texts.h"
#include "modal_window_support.h"
#include "settings.h"
#include "track_list.h"
#include "track_list_menu.h"
#include "track_operations.h"
#include "track_summaries.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Widget.H>

#include <algorithm>
#include <cstdlib>

namespace {

class TrackListChoiceTest : public ViewTest {
protected:
    // Real pointer events reach the list where the window has it, below the whole toolbar.
    void SetUp() override {
        viewTop_ = kToolbarHeight;
        ViewTest::SetUp();
    }
    void TearDown() override {
        Fl::e_state = 0;
        ViewTest::TearDown();
    }
    // A song of division 96 with a named track per name, the list shown.
    void UseNamedTracks(const std::vector<std::string>& names) {
        std::vector<Bytes> bodies;
        for (const std::string& name : names) bodies.push_back(Hex(MetaHex(0x03, name) + " 00 90 3C 40  10 80 3C 00  00 FF 2F 00"));
        ASSERT_TRUE(OpenSongFile(WriteSong("named.mid", Smf(1, 96, bodies))));
        g_view.trackListShown = true;
        ResizeView(viewTop_, kTestWidth, kTestHeight);
        ShowMainWindow();
    }
    static int MiddleX(uint32_t track) {
        const ViewRect r = TrackListCellRect(track, kCellRow);
        return (r.left + r.right) / 2;
    }
    static int MiddleY(uint32_t track) {
        const ViewRect r = TrackListCellRect(track, kCellRow);
        return (r.top + r.bottom) / 2;
    }
    static void Click(uint32_t track, int state) {
        SendMouse(FL_PUSH, MiddleX(track), MiddleY(track), state);
        SendMouse(FL_RELEASE, MiddleX(track), MiddleY(track), state);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (uint32_t t = 0; t < TrackCount(); ++t) names.push_back(ReadMetaText(static_cast<uint16_t>(t), MIDI_FLAG_TRACK_NAME));
        return names;
    }
};

// A plain click chooses one track; Ctrl-click adds a track or leaves one out (never the last);
// Shift-click chooses the run from the last track clicked; a key chooses one again.
TEST_F(TrackListChoiceTest, CtrlAndShiftClicksChooseSeveralTracks) {
    UseNamedTracks({"A", "B", "C", "D", "E", "F"});
    struct Step {
        uint32_t track;
        int state;
        std::vector<uint32_t> chosen;
        uint32_t current;
    } steps[] = {
        {1, 0, {1}, 1},
        {3, FL_CTRL, {1, 3}, 3},
        {4, FL_CTRL, {1, 3, 4}, 4},
        {3, FL_CTRL, {1, 4}, 4},     // left out; the current track stays
        {4, FL_CTRL, {1}, 1},        // the current track left out: the first chosen is current
        {1, FL_CTRL, {1}, 1},        // the last chosen stays
        {4, FL_SHIFT, {1, 2, 3, 4}, 4},
        {2, FL_SHIFT, {1, 2}, 2},    // from the same first track
        {5, FL_CTRL, {1, 2, 5}, 5},
        {0, 0, {0}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "track " << s.track << ", state " << s.state);
        Click(s.track, s.state);
        EXPECT_EQ(ChosenTracks(), s.chosen);
        EXPECT_EQ(g_view.currentTrack, s.current);
        for (uint32_t t = 0; t < TrackCount(); ++t)
            EXPECT_EQ(TrackChosen(t), std::find(s.chosen.begin(), s.chosen.end(), t) != s.chosen.end()) << t;
    }
    Click(2, FL_CTRL);
    ASSERT_EQ(ChosenTracks(), (std::vector<uint32_t>{0, 2}));
    Fl::focus(TrackListWidget());
    SendKey(FL_Down);
    EXPECT_EQ(ChosenTracks(), (std::vector<uint32_t>{3}));
}

// The right button on a row opens the track menu over the chosen tracks: on a row not chosen,
// its track alone; on a chosen row, the choice as it is.
TEST_F(TrackListChoiceTest, TheRightButtonOpensTheMenuOverTheChosenTracks) {
    UseNamedTracks({"A", "B", "C"});
    static std::vector<std::vector<uint32_t>> opened;
    opened.clear();
    SetTrackListMenu([](int, int) { opened.push_back(ChosenTracks()); });
    auto rightClick = [](uint32_t track) {
        Fl::e_x = Fl::e_x_root = MiddleX(track);
        Fl::e_y = Fl::e_y_root = MiddleY(track);
        Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
        Fl::e_state = FL_BUTTON3;
        Fl::handle(FL_PUSH, MainWindow());
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, MainWindow());
    };
    Click(0, 0);
    Click(1, FL_CTRL);
    rightClick(2);
    rightClick(2);
    Click(1, FL_CTRL);
    rightClick(1);
    SetTrackListMenu(ShowTrackListMenu);
    EXPECT_EQ(opened, (std::vector<std::vector<uint32_t>>{{2}, {2}, {1, 2}}));
    EXPECT_TRUE(g_document.history.undo.empty());
}

// The Track menu's merge takes the chosen tracks into the first of them, which becomes current.
TEST_F(TrackListChoiceTest, MergeTakesTheChosenTracks) {
    UseNamedTracks({"A", "B", "C", "D"});
    Click(3, 0);
    Click(1, FL_CTRL);
    RunCommand(kCmdMergeTracks);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(g_view.currentTrack, 1);
    EXPECT_EQ(ChosenTracks(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(TrackNoteSpans(1).spans.size(), 2u);
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

// A row dragged up or down moves its track there as one step, the tracks between shifting
// toward its old place, and it stays current; a drag past the last row takes it to the end.
TEST_F(TrackListChoiceTest, DraggingARowMovesItsTrack) {
    constexpr int kPastTheEnd = -1;
    struct Case {
        uint32_t from;
        int toRow;
        std::vector<std::string> names;
    } cases[] = {
        {0, 2, {"B", "C", "A", "D", "E"}},
        {4, 1, {"A", "E", "B", "C", "D"}},
        {1, kPastTheEnd, {"A", "C", "D", "E", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        UseNamedTracks({"A", "B", "C", "D", "E"});
        const int x = MiddleX(c.from);
        const int y = c.toRow == kPastTheEnd ? TrackListCellRect(4, kCellRow).bottom + 100 : MiddleY(c.toRow);
        SendMouse(FL_PUSH, x, MiddleY(c.from));
        SendMouse(FL_DRAG, x, (MiddleY(c.from) + y) / 2);
        SendMouse(FL_DRAG, x, y);
        SendMouse(FL_RELEASE, x, y);
        EXPECT_EQ(Names(), c.names);
        EXPECT_EQ(Names()[g_view.currentTrack], std::string(1, static_cast<char>('A' + c.from)));
        ASSERT_EQ(g_document.history.undo.size(), 1u);
        ASSERT_TRUE(Undo());
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    }
}

class DrumTrackTest : public ViewTest {
protected:
    void TearDown() override {
        SetDrumHitGrid(kGrid16);
        ViewTest::TearDown();
    }
    static int Y(int key) { return KeyToY(key) + static_cast<int>(g_view.pixelsPerKey) / 2; }
    void Click(int x, int key) {
        OnMouseMove(x, Y(key), false, false);
        OnLeftButtonDown(x, Y(key));
        OnLeftButtonUp();
    }
    // Blue pixels of the key's row from x on, `width` pixels wide.
    static int BlueIn(int x, int key, int width) {
        PaintView();
        return CountColour(x, KeyToY(key) + 1, x + width, KeyToY(key) + static_cast<int>(g_view.pixelsPerKey) - 1, kBlue);
    }
};

// The settings window's drum hit length: kept in the settings, shown again, and what the next
// run starts with.
TEST_F(DrumTrackTest, TheSettingsKeepTheHitLength) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = config ? config : "";
    setenv("XDG_CONFIG_HOME", scratch_.path().c_str(), 1);
    constexpr int kDrumHitChoice = 3;  // after the scale, the theme and middle C
    WhenModalOpens([](Fl_Window* window) {
        NthWidget<Fl_Choice>(window, kDrumHitChoice)->value(kGrid32 - 1);  // the entries start at 1/1
        PressKey(window, FL_Enter);
    });
    RunCommand(kCmdSettings);
    EXPECT_TRUE(ModalActed());
    EXPECT_EQ(DrumHitGrid(), kGrid32);
    EXPECT_EQ(DrumHitTicks(96), 12);
    std::string shown;
    WhenModalOpens([&shown](Fl_Window* window) {
        shown = NthWidget<Fl_Choice>(window, kDrumHitChoice)->text();
        PressKey(window, FL_Escape);
    });
    RunCommand(kCmdSettings);
    EXPECT_EQ(shown, "1/32");
    SetDrumHitGrid(kGrid16);
    ClearSettings();
    LoadSettings();
    ApplyRememberedView();
    EXPECT_EQ(DrumHitGrid(), kGrid32);
    ClearSettings();
    if (savedConfig.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// A track is a drum track on channel 10 or when marked so; the mark follows the track through
// a move and its undo, and is no change of the song.
TEST_F(DrumTrackTest, ChannelTenOrTheMarkMakesADrumTrack) {
    Use({NoteOn(0, 60, 90, 9), NoteOff(24, 60, 9)});
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    EXPECT_TRUE(IsDrumTrack(0));
    EXPECT_FALSE(IsDrumTrack(1));
    const Bytes before = EncodeBytes(Song());
    SelectTrack(1);
    RunCommand(kCmdDrumTrack);
    EXPECT_TRUE(IsDrumTrack(1));
    EXPECT_TRUE(ButtonChecked(kCmdDrumTrack));
    SelectTrack(0);
    RunCommand(kCmdDrumTrack);  // channel 10, marked as none
    EXPECT_FALSE(IsDrumTrack(0));
    EXPECT_FALSE(ButtonChecked(kCmdDrumTrack));
    EXPECT_EQ(EncodeBytes(Song()), before);
    EXPECT_TRUE(g_document.history.undo.empty());
    ASSERT_EQ(MoveTrack(1, 0), TrackOperationResult::kDone);
    EXPECT_TRUE(IsDrumTrack(0));
    EXPECT_FALSE(IsDrumTrack(1));
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(IsDrumTrack(1));
    EXPECT_FALSE(IsDrumTrack(0));
}

// A drum track's notes are hits drawn at their starts without their lengths, at any zoom;
// another track's notes show their lengths.
TEST_F(DrumTrackTest, HitsAreDrawnWithoutTheirLengths) {
    struct Case {
        uint8_t channel;
        double zoom;
        bool lengthShown;
    } cases[] = {{9, 100, false}, {9, 1000, false}, {0, 100, true}, {0, 1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << int(c.channel) << ", zoom " << c.zoom);
        Use({NoteOn(48, 60, 90, c.channel), NoteOff(240, 60, c.channel)});
        SetZoomPercent(c.zoom);
        UpdateViewScale();
        const int start = TickToX(48);
        EXPECT_GT(BlueIn(start - 2, 60, 5), 0);  // the hit or the note's start
        const int along = std::min(TickToX(144), g_view.notes.right - 2);
        EXPECT_EQ(BlueIn(along, 60, 2) > 0, c.lengthShown);
    }
    // At 5 % the hit is as wide as at any zoom: a diamond the row's height across.
    Use({NoteOn(480, 60, 90, 9), NoteOff(484, 60, 9)});
    const int wide100 = BlueIn(TickToX(480) - 20, 60, 40);
    SetZoomPercent(5);
    UpdateViewScale();
    EXPECT_EQ(BlueIn(TickToX(480) - 20, 60, 40), wide100);
    EXPECT_GE(wide100, static_cast<int>(g_view.pixelsPerKey));
}

// In a draw mode a click on a drum track adds a hit of the drum hit length on the grid line
// before it, and a click on a hit (on its diamond) removes it; each is one step.
TEST_F(DrumTrackTest, AClickAddsOrRemovesAHit) {
    struct Case {
        GridId hitLength;
        int pressTick;
        int offsetPixels;  // of the second click, from the hit's start
        uint32_t start, end;
    } cases[] = {
        {kGrid16, 100, 0, 96, 120},
        {kGrid8, 100, 3, 96, 144},
        {kGrid16Triplet, 50, -3, 48, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitLength);
        Use({Msg1(0, 0xC9, 0)});
        SetGrid(kGrid16);
        SetDrumHitGrid(c.hitLength);
        g_view.noteLengthMode = static_cast<NoteLengthMode>(kModeFirstLength + 2);  // a half note's mode
        Click(TickToX(c.pressTick) + 1, 60);
        EXPECT_EQ(Body(), (std::vector<Ev>{Msg1(0, 0xC9, 0), NoteOn(c.start, 60, 64, 9), NoteOn(c.end, 60, 0, 9)}));
        Click(TickToX(c.start) + c.offsetPixels, 60);
        EXPECT_EQ(Body(), (std::vector<Ev>{Msg1(0, 0xC9, 0)}));
        EXPECT_EQ(g_document.history.undo.size(), 2u);
        ASSERT_TRUE(Undo());
        EXPECT_EQ(Body().size(), 3u);
    }
    // Off the hit's diamond, or on another key, a click adds another hit.
    Use({Msg1(0, 0xC9, 0), NoteOn(96, 60, 90, 9), NoteOff(120, 60, 9)});
    g_view.noteLengthMode = static_cast<NoteLengthMode>(kModeFirstLength + 2);
    Click(TickToX(96), 62);
    Click(TickToX(96) + static_cast<int>(g_view.pixelsPerKey) + 2, 60);
    EXPECT_EQ(Body().size(), 7u);
}

}  // namespace
