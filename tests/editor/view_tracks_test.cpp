// Every track in view: the track list, the other tracks' notes behind the current one, mute and
// solo that stay with their tracks, the overview, the lane splitter and the percussion keys.
#include "view_test_support.h"

#include "meta_texts.h"
#include "split_format0.h"
#include "track_list.h"
#include "track_summaries.h"
#include "view_internal.h"

#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <functional>

namespace {

class TracksTest : public ViewTest {
protected:
    // Real pointer events reach the view and the list where the window has them, below the
    // whole toolbar.
    void SetUp() override {
        viewTop_ = kToolbarHeight;
        ViewTest::SetUp();
    }
    void TearDown() override {
        Fl::e_state = 0;
        ViewTest::TearDown();
    }
    // A song of division 96 with one track per entry, put in view as a new song is.
    void UseTracks(const std::vector<std::vector<Ev>>& tracks) {
        UseSong(96, {});
        for (uint32_t t = 1; t < tracks.size(); ++t) ASSERT_EQ(MidiInsertTrack(Song(), t), 1);
        for (uint32_t t = 0; t < tracks.size(); ++t)
            if (!tracks[t].empty()) {
                ASSERT_GT(Insert(Song(), t, tracks[t]), 0u);
            }
        ClearHistory();
        ResetViewForSong();
        UpdateViewScale();
    }
    void ShowList() {
        g_view.trackListShown = true;
        ResizeView(viewTop_, kTestWidth, kTestHeight);
        ShowMainWindow();
    }
    static void Click(const ViewRect& r) {
        SendMouse(FL_PUSH, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMouse(FL_RELEASE, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static void Type(const char* text) {
        Fl::e_keysym = static_cast<unsigned char>(text[0]);
        Fl::e_state = 0;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = static_cast<int>(std::strlen(text));
        Fl::handle(FL_KEYBOARD, MainWindow());
    }
    static Ev Name(const std::string& name) { return Text(0, 0x03, name); }
    // The middle of a key's row at a tick, in the note area.
    static int X(int tick) { return TickToX(tick) + 1; }
    static int Y(int key) { return KeyToY(key) + static_cast<int>(g_view.pixelsPerKey) / 2; }
};

// Names, channels as the user counts them, instruments (a drum kit or "Drums" on channel 10,
// "Channel n" without a program, none without channel) and notes with a velocity.
TEST_F(TracksTest, ListRowsOfASmallSong) {
    UseTracks({
        {Name("Conductor"), Tempo(0, 500000)},
        {Name("Piano right"), Msg1(0, 0xC0, 0), NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(20, 62, 0)},
        {Name("Kit"), Msg1(0, 0xC9, 0), NoteOn(0, 38, 90, 9), NoteOff(10, 38, 9)},
        {NoteOn(0, 36, 90, 9), NoteOff(10, 36, 9)},
        {Text(0, 0x03, std::string("Bass\0hidden", 11)), Msg(0, 0xB2, 7, 100), NoteOn(0, 40, 80, 1)},
    });
    struct Row {
        std::string number, name, channels, instrument, notes;
    };
    const Row expected[] = {
        {"0", "Conductor", "", "", "0"},
        {"1", "Piano right", "1", "Acoustic Grand Piano", "1"},
        {"2", "Kit", "10", "Standard Kit", "1"},
        {"3", "", "10", UiString(kUiDrums), "1"},
        {"4", "Bass", "2,3", UiString(kUiChannelPrefix) + "3", "1"},
    };
    for (uint32_t t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        const TrackRow row = TrackListRow(t);
        EXPECT_EQ(row.number, expected[t].number);
        EXPECT_EQ(row.name, expected[t].name);
        EXPECT_EQ(row.channels, expected[t].channels);
        EXPECT_EQ(row.instrument, expected[t].instrument);
        EXPECT_EQ(row.notes, expected[t].notes);
    }
    // A song opens on its first track with notes, not on its conductor track.
    EXPECT_EQ(g_view.currentTrack, 1);
    // Rows follow an edit and its undo at once.
    ReplaceMetaText(0, MIDI_FLAG_TRACK_NAME, "Tempo");
    EXPECT_EQ(TrackListRow(0).name, "Tempo");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(TrackListRow(0).name, "Conductor");
}

// A click on a row, Up and Down, and typing part of a name choose the current track; the
// list keeps its keys, which never reach the piano roll's notes.
TEST_F(TracksTest, ListChoosesTracksByClickKeysAndName) {
    UseTracks({{Name("Intro")}, {Name("Piano right"), NoteOn(0, 60, 90), NoteOff(10, 60)},
               {Name("Bass")}, {Name("Strings")}});
    ShowList();
    Click(TrackListCellRect(2, kCellRow));
    EXPECT_EQ(g_view.currentTrack, 2);
    struct Step {
        int key;
        const char* text;
        int track;
    } steps[] = {{FL_Down, nullptr, 3}, {FL_Down, nullptr, 3}, {FL_Up, nullptr, 2}, {0, "pia", 1}, {0, "str", 3}};
    for (const Step& s : steps) {
        if (s.text) {
            // Typed one letter at a time, as a user types a name.
            for (const char* c = s.text; *c; ++c) Type(std::string(1, *c).c_str());
        } else {
            SendKey(s.key);
        }
        EXPECT_EQ(g_view.currentTrack, s.track) << s.key << (s.text ? s.text : "");
    }
    EXPECT_EQ(Body(1), (std::vector<Ev>{Name("Piano right"), NoteOn(0, 60, 90), NoteOff(10, 60)}));
}

// Solo and mute stay with their tracks when a track takes another's number, is removed and
// comes back with undo, and the list's switches set them.
TEST_F(TracksTest, MuteAndSoloFollowTheirTrack) {
    UseTracks({{Name("Bass")}, {Name("Piano right")}, {Name("Drums")}});
    ShowList();
    auto soloed = [this]() {
        std::string names;
        for (uint32_t t = 0; t < TrackCount(); ++t)
            if (MidiTrackGet(Song(), t, MIDI_TRACK_SOLOED) == 1) names += ReadMetaText(t, MIDI_FLAG_TRACK_NAME) + ";";
        return names;
    };
    auto muted = [this]() {
        std::string names;
        for (uint32_t t = 0; t < TrackCount(); ++t)
            if (MidiTrackGet(Song(), t, MIDI_TRACK_MUTED) == 1) names += ReadMetaText(t, MIDI_FLAG_TRACK_NAME) + ";";
        return names;
    };
    SelectTrack(1);
    RunCommand(kCmdSolo);
    Click(TrackListCellRect(0, kCellMute));
    EXPECT_TRUE(ButtonChecked(kCmdSolo));
    struct Step {
        const char* what;
        std::function<void()> act;
        const char *soloed, *muted;
        uint32_t current;
    };
    const Step steps[] = {
        {"Piano right takes number 2",
         [] {
             AnswerNextInputBox(BoxAnswer::OkButton, "2");
             RunCommand(kCmdTrackNumber);
         },
         "Piano right;", "Bass;", 2},
        {"Bass takes number 2",
         [] {
             SelectTrack(0);
             AnswerNextInputBox(BoxAnswer::OkButton, "2");
             RunCommand(kCmdTrackNumber);
         },
         "Piano right;", "Bass;", 2},
        {"Piano right is removed",
         [] {
             SelectTrack(0);
             ModalScript({ModalScriptAnswer{kAnswerYes, ""}});
             RunCommand(kCmdRemoveTrack);
         },
         "", "Bass;", 0},
        {"undo", [] { Undo(); }, "Piano right;", "Bass;", 0},
        {"undo", [] { Undo(); }, "Piano right;", "Bass;", 0},
        {"redo", [] { Redo(); }, "Piano right;", "Bass;", 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(soloed(), s.soloed) << s.what;
        EXPECT_EQ(muted(), s.muted) << s.what;
        EXPECT_EQ(MidiGet(Song(), MIDI_SONG_SOLO_TRACK) == MIDI_FAILURE, std::string(s.soloed).empty()) << s.what;
        EXPECT_EQ(g_view.currentTrack, s.current) << s.what;
        PaintView();
    }
    Click(TrackListCellRect(0, kCellMute));
    EXPECT_EQ(muted(), "Piano right;Bass;");
}

// The tracks made of a format-0 song's one track keep its mute and solo, and undo gives the one
// track back with them.
TEST_F(TracksTest, SplitTracksKeepMuteAndSolo) {
    UseTracks({{NoteOn(0, 60, 90), NoteOff(10, 60), NoteOn(0, 36, 90, 9), NoteOff(10, 36, 9)}});
    MidiTrackSet(Song(), 0, MIDI_TRACK_MUTED, 1);
    MidiTrackSet(Song(), 0, MIDI_TRACK_SOLOED, 1);
    SplitFormat0();
    ASSERT_EQ(TrackCount(), 3u);  // the end of track, channel 1, channel 10
    for (uint32_t t = 0; t < 3; ++t) {
        EXPECT_EQ(MidiTrackGet(Song(), t, MIDI_TRACK_MUTED), 1u) << t;
        EXPECT_EQ(MidiTrackGet(Song(), t, MIDI_TRACK_SOLOED), 1u) << t;
    }
    ASSERT_TRUE(Undo());
    ASSERT_EQ(TrackCount(), 1u);
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_MUTED), 1u);
    EXPECT_EQ(MidiTrackGet(Song(), 0, MIDI_TRACK_SOLOED), 1u);
}

// The other tracks' notes lie behind the current track's, lighter, in their own colours; hidden,
// they leave the note area white. A click on one switches tracks and selects it; a click on a
// note of the current track does not.
TEST_F(TracksTest, OtherTracksAreDrawnAndAClickTakesTheirTrack) {
    UseTracks({
        {NoteOn(0, 60, 90), NoteOff(96, 60)},
        {NoteOn(0, 64, 90, 3), NoteOff(96, 64, 3), NoteOn(0, 60, 90, 3), NoteOff(96, 60, 3)},
    });
    ASSERT_EQ(g_view.currentTrack, 0);
    ASSERT_NE(LightTrackColour(1), LightTrackColour(0));
    struct Case {
        bool shown;
        int key;
        uint32_t colour;
    } cases[] = {
        {true, 64, LightTrackColour(1)}, {true, 60, kBlue}, {false, 64, kWhite}, {false, 60, kBlue},
    };
    for (const Case& c : cases) {
        ShowOtherTracks(c.shown);
        PaintView();
        EXPECT_EQ(Pixel(X(48), Y(c.key)), c.colour) << c.shown << " " << c.key;
    }
    ShowOtherTracks(true);
    ShowMainWindow();
    SendMouse(FL_PUSH, X(48), Y(60));
    SendMouse(FL_RELEASE, X(48), Y(60));
    EXPECT_EQ(g_view.currentTrack, 0);
    SendMouse(FL_PUSH, X(48), Y(64));
    SendMouse(FL_RELEASE, X(48), Y(64));
    EXPECT_EQ(g_view.currentTrack, 1);
    EXPECT_EQ(MidiEventGet(Song(), 1, 0, MIDI_EVENT_MARK), 1u);  // the note at key 64
    EXPECT_EQ(MidiEventGet(Song(), 1, 1, MIDI_EVENT_MARK), 0u);  // the note at key 60
}

// The overview shows where each track has notes and moves the view by its frame; the splitter
// sizes the lane and hides it at the bottom; the keyboard column ends with the note area and
// names the percussion keys on channel 10.
TEST_F(TracksTest, OverviewSplitterAndPercussionKeys) {
    UseTracks({{NoteOn(0, 38, 90, 9), NoteOff(960, 38, 9)}, {NoteOn(9600, 60, 90), NoteOff(19200, 60)}});
    ShowOverview(true);
    ShowMainWindow();
    UpdateViewScale();
    PaintView();
    const ViewRect o = g_view.overview;
    ASSERT_GT(o.bottom, o.top);
    EXPECT_EQ(g_view.ruler.top, o.bottom);
    const int width = o.right - o.left;
    const int row0 = o.top + 2, row1 = o.bottom - 4;
    EXPECT_EQ(Pixel(o.left + 1, row0), TrackColour(0));
    EXPECT_NE(Pixel(o.left + width * 3 / 4, row0), TrackColour(0));
    EXPECT_EQ(Pixel(o.left + width * 3 / 4, row1), TrackColour(1));
    SendMouse(FL_PUSH, o.left + width / 2, o.top + 5);
    SendMouse(FL_RELEASE, o.left + width / 2, o.top + 5);
    EXPECT_EQ(g_view.scrollTick, 19200 / 2 - g_view.visibleTicks / 2);

    EXPECT_EQ(g_view.keyboard.bottom, g_view.notes.bottom);
    // The splitter's middle follows the pointer.
    const ViewRect s = g_view.laneSplitter;
    const int middle = s.top + ScrollBarWidth() / 2, bottom = g_view.lane.bottom;
    SendMouse(FL_PUSH, s.left + 10, middle);
    SendMouse(FL_DRAG, s.left + 10, middle - 100);
    EXPECT_EQ(g_view.lane.bottom - g_view.lane.top, kTestLaneHeight + 100);
    SendMouse(FL_DRAG, s.left + 10, bottom - 2);
    SendMouse(FL_RELEASE, s.left + 10, bottom - 2);
    EXPECT_EQ(g_view.lane.top, g_view.lane.bottom);
    EXPECT_EQ(g_view.notes.bottom, bottom - ScrollBarWidth());

    // Key 38, "Acoustic Snare", shows its name in red on the drum track only.
    SetKeyPosition(127 - 38);
    for (uint16_t track : {0, 1}) {
        SelectTrack(track);
        UpdateViewScale();
        PaintView();
        // Text is smoothed: its pixels are red blended with the key's white.
        const ViewRect& k = g_view.keyboard;
        int reddish = 0;
        for (int y = KeyToY(38) + 1; y < KeyToY(38) + 10; ++y)
            for (int x = k.left; x < k.right; ++x) {
                const uint32_t p = Pixel(x, y);
                reddish += (p >> 16 & 0xFF) > (p >> 8 & 0xFF) + 64;
            }
        EXPECT_EQ(reddish > 20, track == 0) << reddish;
    }
}

// The window's own pixels of a widget's place, as the screen shows them.
std::vector<uchar> WindowPixels(const Fl_Widget& widget) {
    MainWindow()->make_current();
    std::vector<uchar> pixels(static_cast<size_t>(widget.w() * widget.h() * 3));
    fl_read_image(pixels.data(), widget.x(), widget.y(), widget.w(), widget.h());
    return pixels;
}

// Wherever the splitter takes them, the scroll bars show as a window drawn afresh shows them.
TEST_F(TracksTest, TheScrollBarsShowWhereTheSplitterTakesThem) {
    UseTracks({{NoteOn(0, 60, 90), NoteOff(960, 60)}});
    ShowMainWindow();
    // The window on the screen, drawn whole, before the splitter moves.
    MainWindow()->wait_for_expose();
    MainWindow()->redraw();
    Fl::check();
    for (int pixels : {-100, 60}) {
        SCOPED_TRACE(pixels);
        const ViewRect s = g_view.laneSplitter;
        const int middle = s.top + ScrollBarWidth() / 2;
        SendMouse(FL_PUSH, s.left + 10, middle);
        SendMouse(FL_DRAG, s.left + 10, middle + pixels);
        SendMouse(FL_RELEASE, s.left + 10, middle + pixels);
        Fl::check();
        const Fl_Scrollbar& horizontal = *ScrollBar(kScrollHorizontal);
        const Fl_Scrollbar& vertical = *ScrollBar(kScrollVertical);
        const std::vector<uchar> seen = WindowPixels(horizontal), seenVertical = WindowPixels(vertical);
        MainWindow()->redraw();
        Fl::check();
        EXPECT_TRUE(seen == WindowPixels(horizontal));
        EXPECT_TRUE(seenVertical == WindowPixels(vertical));
    }
}

// A song of as many tracks as a song can hold: the last row reads, and the view paints with
// every other track behind the current one.
TEST_F(TracksTest, AllTracksASongCanHold) {
    std::vector<Bytes> bodies(65535, Hex("00 FF 2F 00"));
    bodies[0] = Hex("00 90 3C 5A 0A 80 3C 00 00 FF 2F 00");
    ASSERT_TRUE(OpenSongFile(WriteSong("many.mid", Smf(1, 96, bodies))));
    ASSERT_EQ(TrackCount(), 65535u);
    EXPECT_EQ(g_view.currentTrack, 0);
    ASSERT_GT(Insert(Song(), 65534, {Text(0, 0x03, std::string(300, 'x')), NoteOn(0, 64, 90), NoteOff(10, 64)}), 0u);
    EXPECT_EQ(TrackListRow(65534).number, "65534");
    EXPECT_EQ(TrackListRow(65534).name.size(), 255u);  // a meta event's length field holds one byte
    SelectTrack(70000);
    EXPECT_EQ(g_view.currentTrack, 65534);
    ShowList();
    PaintView();
    EXPECT_EQ(Pixel(X(5), Y(60)), LightTrackColour(0));
}

}  // namespace
