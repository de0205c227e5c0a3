// Markers to move around: the keys step the play position to the markers of any track, or to
// the bar lines where none lies that way; the marker list shows them with their places and jumps
// to the one chosen; M adds one at the play position, as one undo step.
#include "view_test_support.h"

#include "change_notice.h"
#include "marker_window.h"
#include "markers.h"
#include "undo_history.h"

#include <FL/Fl_Window.H>

namespace {

// Division 96 in 4/4: a bar is 384 ticks. A marker on each of two tracks, and a second one at
// the first's tick.
class MarkersTest : public ViewTest {
protected:
    // Keys reach the view where the window has it, below the whole toolbar.
    void SetUp() override {
        viewTop_ = kToolbarHeight;
        ViewTest::SetUp();
        ShowMainWindow();
        Use({Text(96, 0x06, "verse"), NoteOn(100, 60, 90), NoteOff(200, 60)});
        MidiInsertTrack(Song(), 1);
        Insert(Song(), 1, {Text(288, 0x06, "chorus"), Text(96, 0x06, "")});
        RebuildMeterMap();
        NotifyChange(kNoticeTracks);
    }
    void TearDown() override {
        DestroyMarkerListWindow();
        ViewTest::TearDown();
    }
    uint64_t PlayPosition() const { return MidiGet(Song(), MIDI_SONG_POSITION_TICKS); }
};

TEST_F(MarkersTest, TheSongsMarkersComeInTheOrderOfTime) {
    const std::vector<SongMarker> markers = ReadSongMarkers(Song());
    ASSERT_EQ(markers.size(), 3u);
    const struct {
        uint32_t tick;
        uint16_t track;
        const char* name;
    } expected[] = {{96, 0, "verse"}, {96, 1, ""}, {288, 1, "chorus"}};
    for (size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i].tick, expected[i].tick) << i;
        EXPECT_EQ(markers[i].track, expected[i].track) << i;
        EXPECT_EQ(markers[i].name, expected[i].name) << i;
    }
}

// Comma steps back, period on; each from where the play position stands.
TEST_F(MarkersTest, KeysStepToTheMarkersOrElseTheBarLines) {
    const struct {
        uint64_t from;
        uint64_t previous, next;
    } cases[] = {
        {0, 0, 96},    {50, 0, 96},     {96, 0, 288},   {200, 96, 288},
        {288, 96, 384}, {300, 288, 384}, {384, 288, 768}, {800, 288, 1152},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        MidiSet(Song(), MIDI_SONG_POSITION_TICKS, c.from);
        EXPECT_TRUE(SendKey(','));
        EXPECT_EQ(PlayPosition(), c.previous);
        MidiSet(Song(), MIDI_SONG_POSITION_TICKS, c.from);
        EXPECT_TRUE(SendKey('.'));
        EXPECT_EQ(PlayPosition(), c.next);
    }
    // The commands do as the keys, and the view follows a position it does not show.
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 800);
    SetScrollTick(5000);
    RunCommand(kCmdNextMarker);
    EXPECT_EQ(PlayPosition(), 1152u);
    EXPECT_EQ(g_view.scrollTick, 1152);
    // Without markers the bar lines alone; from a bar line back to the bar before.
    Use({NoteOn(0, 60, 90), NoteOff(900, 60)});
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 500);
    const struct {
        int command;
        uint64_t position;
    } steps[] = {{kCmdPreviousMarker, 384}, {kCmdNextMarker, 768}, {kCmdPreviousMarker, 384}, {kCmdPreviousMarker, 0}};
    for (const auto& s : steps) {
        RunCommand(s.command);
        EXPECT_EQ(PlayPosition(), s.position);
    }
    EXPECT_EQ(g_document.history.undo.size(), 0u);  // moving the play position is no edit
}

// The list shows bar.beat.tick and the name of each marker; choosing one moves the play position
// there; it follows an edit and a song without markers.
TEST_F(MarkersTest, TheListShowsPlacesAndNamesAndJumps) {
    RunCommand(kCmdMarkerList);
    ASSERT_NE(MarkerListWindow(), nullptr);
    EXPECT_TRUE(MarkerListWindow()->shown());
    EXPECT_EQ(MarkerListLines(), (std::vector<std::string>{"1.2.0\tverse", "1.2.0\t", "1.4.0\tchorus"}));
    ChooseMarkerListLine(2);
    EXPECT_EQ(PlayPosition(), 288u);
    ChooseMarkerListLine(0);
    EXPECT_EQ(PlayPosition(), 96u);
    AddMarker(0, 390, "outro");
    EXPECT_EQ(MarkerListLines().back(), "2.1.6\toutro");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(MarkerListLines().size(), 3u);
    Use({});
    NotifyChange(kNoticeTracks);
    EXPECT_TRUE(MarkerListLines().empty());
}

// M asks for the name and adds the marker at the play position in the current track, one undo
// step; Cancel adds nothing.
TEST_F(MarkersTest, MAddsANamedMarkerAtThePlayPosition) {
    ShowMainWindow();
    FocusView();
    SelectTrack(1);
    MidiSet(Song(), MIDI_SONG_POSITION_TICKS, 200);
    const std::vector<Ev> before = Events(Song(), 1);
    AnswerNextInputBox(BoxAnswer::CancelButton, "bridge");
    EXPECT_TRUE(SendKey('m'));
    EXPECT_EQ(Events(Song(), 1), before);
    EXPECT_TRUE(g_document.history.undo.empty());

    AnswerNextInputBox(BoxAnswer::OkButton, "bridge");
    EXPECT_TRUE(SendKey('m'));
    const std::vector<SongMarker> markers = ReadSongMarkers(Song());
    ASSERT_EQ(markers.size(), 4u);
    EXPECT_EQ(markers[2].tick, 200u);
    EXPECT_EQ(markers[2].track, 1);
    EXPECT_EQ(markers[2].name, "bridge");
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Events(Song(), 1), before);
}

}  // namespace
