// The desktop program through the toolkit's own events: the menu bar, keys that work after
// every box, zoom by the wheel and the keys, and scrolling with nothing selected.
#include "view_test_support.h"

#include "combo_values.h"
#include "division_combo.h"
#include "menu_bar.h"
#include "note_fields.h"
#include "note_operations.h"
#include "recent_files.h"
#include "settings.h"
#include "shortcuts.h"

#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Bar.H>

#include <cmath>
#include <set>

namespace {

constexpr uint8_t kKeyA = 60, kKeyB = 64;

class DesktopKeysTest : public ViewTest {
protected:
    // Real events reach the view where the window has it, below the menu bar and the toolbar.
    void SetUp() override {
        viewTop_ = kToolbarHeight;
        ViewTest::SetUp();
        ShowMainWindow();
        UseSong(96, {NoteOn(0, kKeyA, 90), NoteOff(96, kKeyA), NoteOn(192, kKeyB, 90), NoteOff(288, kKeyB)});
        ClearHistory();
    }
    void TearDown() override {
        Fl::e_state = 0;
        Fl::e_dx = Fl::e_dy = 0;
        ViewTest::TearDown();
    }
    // The keys of the two notes, in order.
    std::vector<int> Keys() const {
        std::vector<int> keys;
        for (const Ev& e : Body())
            if ((e.status & 0xF0) == 0x90) keys.push_back(e.data[0]);
        return keys;
    }
    static int SendWheel(int x, int y, int dx, int dy, int state) {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_dx = dx;
        Fl::e_dy = dy;
        Fl::e_state = state;
        return Fl::handle(FL_MOUSEWHEEL, MainWindow());
    }
    // The menu item that runs command `id`, or null.
    static const Fl_Menu_Item* ItemOf(int id) {
        RebuildMenuBar();
        const Fl_Menu_Item* items = MainMenuBar()->menu();
        for (int i = 0; i < MainMenuBar()->size(); ++i)
            if (items[i].label() && items[i].callback() && items[i].user_data() == reinterpret_cast<void*>(intptr_t{id}))
                return &items[i];
        return nullptr;
    }
};

// Every command of the toolbar and every command of the menu alone has one entry, with its
// label and the key that runs it shown.
TEST_F(DesktopKeysTest, TheMenuBarHoldsEveryCommandWithItsKey) {
    for (int id = 0; id <= kLastCommand; ++id) {
        if (!IsButton(id) && id < kFirstMenuOnly) continue;
        SCOPED_TRACE(id);
        const Fl_Menu_Item* item = ItemOf(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label(), UiString(CommandLabel(id)));
        EXPECT_FALSE(UiString(CommandLabel(id)).empty());
        EXPECT_EQ(item->shortcut(), CommandShortcut(id));
    }
    const std::pair<int, int> shown[] = {
        {kCmdSave, FL_CTRL | 's'},  {kCmdSaveAs, FL_CTRL | FL_SHIFT | 's'}, {kCmdUndo, FL_CTRL | 'z'},
        {kCmdRedo, FL_CTRL | FL_SHIFT | 'z'}, {kCmdExportAudio, FL_CTRL | 'e'}, {kCmdDocumentation, FL_F + 1},
        {kCmdZoomIn, FL_CTRL | '='}, {kCmdCopy, FL_CTRL | 'c'}, {kCmdDelete, FL_Delete}, {kCmdPlay, ' '},
        {kCmdTransposeUp, FL_Up}, {kCmdTransposeDown, FL_Down}, {kCmdOctaveUp, FL_Page_Up},
        {kCmdOctaveDown, FL_Page_Down}, {kQuantizeNowEntry, 'q'},
    };
    for (const auto& [id, key] : shown) EXPECT_EQ(CommandShortcut(id), key) << id;
    // Q has an entry of its own beside the quantize settings.
    const Fl_Menu_Item* quantize = ItemOf(kQuantizeNowEntry);
    ASSERT_NE(quantize, nullptr);
    EXPECT_EQ(quantize->label(), UiString(kUiQuantizeTitle));
    EXPECT_EQ(quantize->shortcut(), 'q');
}

// The menu's Quantize does what Q does: the notes of the track to the grid, as one step.
TEST_F(DesktopKeysTest, TheQuantizeEntryDoesWhatQDoes) {
    const std::vector<Ev> song = {NoteOn(5, kKeyA, 90), NoteOff(90, kKeyA), NoteOn(200, kKeyB, 90), NoteOff(290, kKeyB)};
    Use(song);
    SetGrid(kGrid16);
    FocusView();
    EXPECT_TRUE(SendKey('q'));
    const std::vector<Ev> byKey = Body();
    EXPECT_NE(byKey, song);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Body(), song);
    MainMenuBar()->picked(ItemOf(kQuantizeNowEntry));
    EXPECT_EQ(Body(), byKey);
    EXPECT_EQ(g_document.history.undo.size(), 1u);
}

// A pick from a menu runs its command, as the toolkit runs it; the switches show their state.
TEST_F(DesktopKeysTest, APickFromTheMenuRunsItsCommand) {
    MainMenuBar()->picked(ItemOf(kCmdAddTrack));
    EXPECT_EQ(TrackCount(), 2u);
    MainMenuBar()->picked(ItemOf(kCmdUndo));
    EXPECT_EQ(TrackCount(), 1u);
    MainMenuBar()->picked(ItemOf(kCmdZoomIn));
    EXPECT_EQ(g_view.zoomPercent, 140);
    EXPECT_FALSE(ItemOf(kCmdLoop)->value());
    MainMenuBar()->picked(ItemOf(kCmdLoop));
    EXPECT_TRUE(ButtonChecked(kCmdLoop));
    EXPECT_TRUE(ItemOf(kCmdLoop)->value());
    EXPECT_TRUE(ItemOf(kModeSelect)->value());
}

// The ten newest files, newest first, under File; a pick opens one.
TEST_F(DesktopKeysTest, RecentFilesAreOfferedNewestFirst) {
    std::vector<std::string> paths;
    for (int k = 0; k < 12; ++k) {
        paths.push_back(WriteSong("song" + std::to_string(k) + ".mid", Smf(1, 96, {Hex("00 FF 2F 00")})));
        ASSERT_TRUE(OpenSongFile(paths.back()));
    }
    ASSERT_TRUE(OpenSongFile(paths[5]));  // again: it moves to the front
    const std::vector<std::string> recent = RecentFiles();
    ASSERT_EQ(recent.size(), kRecentFileCount);
    EXPECT_EQ(recent[0], paths[5]);
    EXPECT_EQ(recent[1], paths[11]);
    EXPECT_EQ(recent[9], paths[2]);
    RebuildMenuBar();
    const Fl_Menu_Item* first = MainMenuBar()->find_item(
        (UiString(kUiMenuFile) + "/" + UiString(kUiRecentFiles) + "/&1  " + paths[5]).c_str());
    ASSERT_NE(first, nullptr);
    const Fl_Menu_Item* second = first->next();
    ASSERT_NE(second, nullptr);
    MainMenuBar()->picked(second);
    EXPECT_EQ(g_document.currentPath, paths[11]);
}

// After any box was used, and while the focus stays in it, the editor's keys act: Ctrl+A
// selects every note and Up moves them.
TEST_F(DesktopKeysTest, KeysActAfterEveryBox) {
    struct Case {
        int box;
        bool picked;  // a pick from the list, else the box only has the focus
    };
    const Case cases[] = {{kComboTrack, true},  {kComboTrack, false}, {kComboZoom, true}, {kComboZoom, false},
                          {kComboDivision, true}, {kComboLane, true}, {kComboLane, false}, {kComboGrid, true},
                          {kComboGrid, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Use({NoteOn(0, kKeyA, 90), NoteOff(96, kKeyA), NoteOn(192, kKeyB, 90), NoteOff(288, kKeyB)});
        Fl_Widget* box = Control(c.box);
        if (c.box == kComboDivision) box = static_cast<Fl_Input_Choice*>(box)->menubutton();
        box->take_focus();
        if (c.picked) Control(c.box)->do_callback();
        EXPECT_TRUE(SendKey('a', FL_CTRL));
        EXPECT_TRUE(SendKey(FL_Up));
        EXPECT_EQ(Keys(), (std::vector<int>{kKeyA + 1, kKeyB + 1}));
    }
}

// A box that takes text keeps the keys it types: Space goes into a box of the note fields rather
// than playing the song; Ctrl+Z still undoes.
TEST_F(DesktopKeysTest, ATextBoxKeepsTheKeysItTypes) {
    Use({NoteOn(0, kKeyA, 90), NoteOff(96, kKeyA)});
    RunCommand(kCmdNoteFields);
    ASSERT_TRUE(NoteFieldsShown());
    EXPECT_TRUE(SendKey('a', FL_CTRL));
    EXPECT_TRUE(SendKey(FL_Up));
    PaintView();
    Fl_Input* box = NoteFieldBox(kNoteVelocity);
    box->value("");
    ASSERT_TRUE(box->take_focus());
    Fl::e_keysym = ' ';
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>(" ");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, MainWindow());
    EXPECT_NE(MidiGet(Song(), MIDI_SONG_STATE), MIDI_STATE_PLAYING);
    EXPECT_STREQ(box->value(), " ");
    EXPECT_TRUE(SendKey('z', FL_CTRL));
    EXPECT_EQ(Keys(), (std::vector<int>{kKeyA}));
    RunCommand(kCmdNoteFields);
}

// With nothing selected the arrows and the page keys scroll: up and down by a key or an
// octave, sideways by a tenth of the view. The toolbar's transpose buttons still move every note.
TEST_F(DesktopKeysTest, ArrowsScrollWhenNothingIsSelected) {
    const int tenth = g_view.visibleTicks / 10;
    struct Case {
        int key;
        int keyPositionDelta, scrollTickDelta;
    };
    const Case cases[] = {{FL_Up, -1, 0},        {FL_Down, 1, 0},     {FL_Page_Up, -12, 0},
                          {FL_Page_Down, 12, 0}, {FL_Right, 0, tenth}, {FL_Left, 0, 0}};
    SetScrollTick(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int keyPosition = g_view.keyPosition, scrollTick = g_view.scrollTick;
        EXPECT_TRUE(SendKey(c.key));
        EXPECT_EQ(g_view.keyPosition - keyPosition, c.keyPositionDelta);
        EXPECT_EQ(g_view.scrollTick - scrollTick, c.key == FL_Left ? -tenth : c.scrollTickDelta);
        EXPECT_EQ(Keys(), (std::vector<int>{kKeyA, kKeyB}));
    }
    RunCommand(kCmdTransposeUp);
    EXPECT_EQ(Keys(), (std::vector<int>{kKeyA + 1, kKeyB + 1}));
}

// Ctrl+wheel zooms time around the pointer, Ctrl+Shift+wheel the key height alone, Shift+wheel
// and the sideways wheel scroll time by a tenth of the view; Ctrl+plus and Ctrl+minus zoom
// around the play line. The zoom box follows.
TEST_F(DesktopKeysTest, ZoomByTheWheelAndTheKeys) {
    struct Case {
        const char* name;
        int dx, dy, state;  // a wheel turn, or with dx = dy = 0 the key in `state`'s low bits
        double zoom, keyZoom;
        bool scrolls;
    };
    const Case cases[] = {
        {"ctrl wheel up", 0, -1, FL_CTRL, 140, 100, false},
        {"ctrl wheel down", 0, 1, FL_CTRL, 100, 100, false},
        {"ctrl shift wheel up", 0, -1, FL_CTRL | FL_SHIFT, 100, 140, false},
        {"ctrl shift wheel down", 0, 1, FL_CTRL | FL_SHIFT, 100, 100, false},
        {"shift wheel", 0, 1, FL_SHIFT, 100, 100, true},
        {"sideways wheel", 1, 0, 0, 100, 100, true},
        {"ctrl plus", 0, 0, FL_CTRL | '=', 140, 100, false},
        {"ctrl minus", 0, 0, FL_CTRL | '-', 100, 100, false},
        {"ctrl keypad minus", 0, 0, FL_CTRL | (FL_KP + '-'), 70, 100, false},
    };
    const int x = (g_view.notes.left + g_view.notes.right) / 2, y = (g_view.notes.top + g_view.notes.bottom) / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetScrollTick(960);
        MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 1200);
        const int scrollTick = g_view.scrollTick, tenth = g_view.visibleTicks / 10;
        const double pointerTick = g_view.scrollTick + (x - g_view.notes.left) / g_view.pixelsPerTick;
        const int playX = TickToX(1200);
        for (int turn = 0; turn < std::abs(c.dy); ++turn)
            EXPECT_TRUE(SendWheel(x, y, 0, c.dy < 0 ? -1 : 1, c.state));
        if (c.dx != 0) {
            EXPECT_TRUE(SendWheel(x, y, c.dx, 0, c.state));
        }
        if (c.dx == 0 && c.dy == 0) {
            EXPECT_TRUE(SendKey(c.state & 0xFFFF, c.state & ~0xFFFF));
        }
        EXPECT_EQ(g_view.zoomPercent, c.zoom);
        EXPECT_EQ(g_view.keyZoomPercent, c.keyZoom);
        EXPECT_DOUBLE_EQ(g_view.pixelsPerKey, 11 * c.keyZoom / 100);
        EXPECT_EQ(SelectedEntry(kComboZoom), ComboEntry(kComboZoom, static_cast<int>(c.zoom)));
        if (c.scrolls) {
            EXPECT_EQ(g_view.scrollTick, scrollTick + tenth);
        } else if (c.dy != 0 && !(c.state & FL_SHIFT)) {
            EXPECT_NEAR(g_view.scrollTick + (x - g_view.notes.left) / g_view.pixelsPerTick, pointerTick, 1);
        } else if (c.dy == 0) {
            EXPECT_NEAR(TickToX(1200), playX, 1);
        }
    }
}

}  // namespace
