// Snapping to the grid through the toolkit's own events: a drawn note, moved notes, a resized
// end and a strip event land on the 1/16 grid, and with Alt held where the pointer is; Q
// quantizes.
#include "view_test_support.h"

#include "meta_texts.h"
#include "note_operations.h"
#include "quantize.h"
#include "quantize_window.h"
#include "undo_history.h"

#include <tuple>

namespace {

constexpr uint8_t kKeyA = 60, kKeyB = 62, kDrawnKey = 70;

struct Span {
    int64_t start, end;
    bool operator==(const Span& o) const { return start == o.start && end == o.end; }
};
std::ostream& operator<<(std::ostream& os, const Span& s) { return os << s.start << ".." << s.end; }

class SnappingTest : public ViewTest {
protected:
    // Real pointer events reach the view where the window has it, below the whole toolbar.
    void SetUp() override {
        viewTop_ = kToolbarHeight;
        ViewTest::SetUp();
        ShowMainWindow();
    }
    void TearDown() override {
        Fl::e_state = 0;
        ViewTest::TearDown();
    }
    // Note A at tick 10, off the grid, and note B at one quarter, each an eighth long and
    // selected, and a text at one quarter; the grid 1/16; nothing to undo.
    void UseFixture(uint32_t division) {
        const uint32_t d = division;
        UseSong(d, {NoteOn(10, kKeyA, 90), NoteOff(10 + d / 2, kKeyA), NoteOn(d, kKeyB, 90), NoteOff(d + d / 2, kKeyB),
                    Text(d, 0x01, "verse")});
        SelectAllNotes(0);
        ClearHistory();
        SetGrid(kGrid16);
        before_ = Body();
    }
    // The pixel whose tick is exactly `tick` where one is, else the pixel of the tick.
    static int X(int tick) {
        for (int x = TickToX(tick) - 1; x <= TickToX(tick) + 2; ++x)
            if (XToTick(x) == tick) return x;
        return TickToX(tick);
    }
    static int Y(int key) { return KeyToY(key) + 5; }
    static int StripY() { return g_view.strip.top + 5; }
    // A press at one place and its release at another, with the modifier keys of `state`.
    static void Drag(int fromTick, int fromY, int toTick, int toY, int state) {
        SendMouse(FL_PUSH, X(fromTick), fromY, state);
        SendMouse(FL_DRAG, X(toTick), toY, state);
        SendMouse(FL_RELEASE, X(toTick), toY, state);
    }
    // The first note of the key.
    Span NoteOf(uint8_t key) const {
        Span span{-1, -1};
        for (const Ev& e : Body()) {
            const bool on = (e.status & 0xF0) == 0x90 && e.data[1] > 0;
            if (e.status < 0x80 || e.status > 0x9F || e.data[0] != key) continue;
            if (on && span.start < 0) span.start = e.tick;
            else if (!on && span.start >= 0 && span.end < 0) span.end = e.tick;
        }
        return span;
    }
    int64_t TextTick() const {
        for (const Ev& e : Body())
            if (e.status == 0x01) return e.tick;
        return -1;
    }
    // The action was one undo step, and undoing it brings the fixture back.
    void ExpectOneStep() { ExpectStep(before_, Body()); }
    std::vector<Ev> before_;
};

// At divisions 96, 480 and 1000 (a 1/16 grid step of 24, 120 and 250 ticks; at zoom 100 a
// pixel is 1, 5 and about 10 ticks), each action from the fixture, snapped and with Alt held.
TEST_F(SnappingTest, ActionsLandOnTheGridUnlessAltIsHeld) {
    struct Row {
        uint32_t division;
        int drawAt, drawnAt;        // a quarter note drawn with the pointer at drawAt
        int dragBy, aLandsAt;       // A and B selected, dragged from inside B: A lands, B keeps its distance
        int endTo, endLandsAt;      // B's end dragged
        int shrinkTo, shrunkEndAt;  // B's end dragged near its start: it ends one step after it
        int textTo, textLandsAt;    // the text dragged in the strip
    };
    const Row rows[] = {
        {96, 201, 192, 96, 96, 158, 168, 103, 120, 209, 216},
        {480, 1020, 960, 480, 480, 790, 840, 515, 600, 1045, 1080},
        {1000, 2104, 2000, 1000, 1000, 1645, 1750, 1072, 1250, 2177, 2250},
    };
    for (const Row& row : rows) {
        const int d = static_cast<int>(row.division);
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(testing::Message() << "division " << d << (alt ? ", Alt held" : ", snapped"));
            const int state = alt ? FL_ALT : 0;
            {
                SCOPED_TRACE("drawn note");
                UseFixture(row.division);
                g_view.noteLengthMode = NoteLengthMode{kModeFirstLength + 3};  // a quarter note
                Drag(row.drawAt, Y(kDrawnKey), row.drawAt, Y(kDrawnKey), state);
                const int start = alt ? row.drawAt : row.drawnAt;
                EXPECT_EQ(NoteOf(kDrawnKey), (Span{start, start + d}));
                ExpectOneStep();
            }
            {
                SCOPED_TRACE("moved notes");
                UseFixture(row.division);
                Drag(d + d / 4, Y(kKeyB), d + d / 4 + row.dragBy, Y(kKeyB), state);
                const int a = alt ? 10 + row.dragBy : row.aLandsAt;
                EXPECT_EQ(NoteOf(kKeyA), (Span{a, a + d / 2}));
                EXPECT_EQ(NoteOf(kKeyB), (Span{a - 10 + d, a - 10 + d + d / 2}));
                ExpectOneStep();
            }
            {
                SCOPED_TRACE("resized end");
                UseFixture(row.division);
                Drag(d + d / 2, Y(kKeyB), row.endTo, Y(kKeyB), state);
                EXPECT_EQ(NoteOf(kKeyB), (Span{d, alt ? row.endTo : row.endLandsAt}));
                ExpectOneStep();
            }
            {
                SCOPED_TRACE("end dragged onto the start's line");
                UseFixture(row.division);
                Drag(d + d / 2, Y(kKeyB), row.shrinkTo, Y(kKeyB), state);
                EXPECT_EQ(NoteOf(kKeyB), (Span{d, alt ? row.shrinkTo : row.shrunkEndAt}));
                ExpectOneStep();
            }
            {
                SCOPED_TRACE("strip event");
                UseFixture(row.division);
                g_view.eventCategory = kCategoryText;
                Drag(d, StripY(), row.textTo, StripY(), state);
                EXPECT_EQ(TextTick(), alt ? row.textTo : row.textLandsAt);
                ExpectOneStep();
            }
        }
    }
}

// A quarter note drawn at division 1 (a whole note is 4 ticks) and at division 32767 two
// billion ticks into the song starts on the line at or before the pointer.
TEST_F(SnappingTest, DivisionOneAndFarTicks) {
    struct Case {
        uint32_t division;
        GridId grid;
        int64_t scrollTick;
        int pointerX;
        Span drawn;
    };
    const Case cases[] = {
        {1, kGrid1, 0, 96 + 6 * 96 + 40, {4, 5}},  // the pointer in tick 6
        {32767, kGrid4, 2000000000, 500, {2000130447, 2000130447 + 32767}},  // 7447 ticks past a quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.division);
        UseSong(c.division, {});
        SetGrid(c.grid);
        SetScrollTick(c.scrollTick);
        g_view.noteLengthMode = NoteLengthMode{kModeFirstLength + 3};
        SendMouse(FL_PUSH, c.pointerX, Y(kDrawnKey));
        SendMouse(FL_RELEASE, c.pointerX, Y(kDrawnKey));
        EXPECT_EQ(NoteOf(kDrawnKey), c.drawn);
    }
}

// A text added with a click lands on the nearest line; a click on a text edits it where it
// stands, off the grid or not.
TEST_F(SnappingTest, StripClicksAddOnTheGridAndEditInPlace) {
    UseFixture(96);
    g_view.eventCategory = kCategoryText;
    AnswerNextInputBox(BoxAnswer::OkButton, "bridge");
    Drag(295, StripY(), 295, StripY(), 0);
    std::string text;
    EXPECT_TRUE(ReadMetaBytesAt(0, 288, MIDI_FLAG_TEXT, &text));
    EXPECT_EQ(text, "bridge");

    UseSong(96, {Text(101, 0x01, "verse")});
    SetGrid(kGrid16);
    g_view.eventCategory = kCategoryText;
    AnswerNextInputBox(BoxAnswer::OkButton, "chorus");
    Drag(101, StripY(), 101, StripY(), 0);
    EXPECT_TRUE(ReadMetaBytesAt(0, 101, MIDI_FLAG_TEXT, &text));
    EXPECT_EQ(text, "chorus");
}

// The drag outlines show where the release will put the notes.
TEST_F(SnappingTest, TheOutlinesShowTheSnappedPlace) {
    UseFixture(96);
    g_view.noteLengthMode = NoteLengthMode{kModeFirstLength + 3};
    OnMouseMove(X(201), Y(kDrawnKey), false, false);
    PaintView();
    // The dotted outline's left edge, between its top and bottom edges.
    const int top = KeyToY(kDrawnKey);
    EXPECT_GT(CountColour(X(192), top + 2, X(192) + 1, top + 9, kBlack), 2);
    EXPECT_EQ(CountColour(X(201), top + 2, X(201) + 1, top + 9, kBlack), 0);

    // A move drag of a note at 96 by 10 ticks: its outline stays on the line at 96, not at 106;
    // by 25 ticks it is on the next line, at 120, not at 121.
    UseSong(96, {NoteOn(96, kKeyB, 90), NoteOff(144, kKeyB)});
    SetGrid(kGrid16);
    const int rowTop = KeyToY(kKeyB);
    for (const auto& [to, snapped, unsnapped] : {std::tuple{130, 96, 106}, std::tuple{145, 120, 121}}) {
        SendMouse(FL_PUSH, X(120), Y(kKeyB));
        SendMouse(FL_DRAG, X(to), Y(kKeyB));
        PaintView();
        EXPECT_GT(CountColour(X(snapped), rowTop + 2, X(snapped) + 1, rowTop + 9, kBlack), 2) << to;
        EXPECT_EQ(CountColour(X(unsnapped), rowTop + 2, X(unsnapped) + 1, rowTop + 9, kBlack), 0) << to;
        SendKey(FL_Escape);
        SendMouse(FL_RELEASE, X(to), Y(kKeyB));
    }
    EXPECT_EQ(NoteOf(kKeyB), (Span{96, 144}));
}

// Q, no piano letter, quantizes the selected notes, or the whole track when none is selected,
// with the quantize settings of the run, as one step; with Alt it is not the view's.
TEST_F(SnappingTest, QQuantizesTheSelectionOrTheTrack) {
    for (const bool selectB : {true, false}) {
        SCOPED_TRACE(selectB ? "B selected" : "none selected");
        UseSong(96, {NoteOn(10, kKeyA, 90), NoteOff(40, kKeyA), NoteOn(100, kKeyB, 90), NoteOff(140, kKeyB)});
        SetGrid(kGrid16);
        if (selectB) Drag(120, Y(kKeyB), 120, Y(kKeyB), 0);
        ClearHistory();
        before_ = Body();
        EXPECT_EQ(SendKey('q'), 1);
        const std::vector<Ev> quantized = Body();
        if (selectB) {
            EXPECT_EQ(NoteOf(kKeyA), (Span{10, 40}));
        }
        ExpectOneStep();
        QuantizeNotes(0, QuantizeSettingsForRun(kGrid16));
        EXPECT_EQ(Body(), quantized);
        const QuantizeSettings settings = QuantizeSettingsForRun(kGrid16);
        if (settings.grid != kGridOff && settings.strengthPercent > 0) {
            EXPECT_NE(quantized, before_);
        }
    }
    ClearHistory();
    EXPECT_EQ(SendKey('q', FL_ALT), 0);
    EXPECT_FALSE(CanUndo());
}

}  // namespace
