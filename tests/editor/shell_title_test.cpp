/*
 * Builds the expected title from the same UI texts the program uses, so a changed wording does not
 * break the tests. One test takes a new song marked unsaved, the other an opened file with several
 * pointer positions.
 */
#include "shell_support.h"

#include <FL/Fl_Window.H>

namespace {

class TitleTest : public EditorTest {};

TEST_F(TitleTest, NewChangedSongShowsUntitledModifiedAndZeroTimes) {
    g_document.saved = false;
    UpdateTitle();
    std::string expected = UiString(38) + " [" + UiString(57) + UiString(44) +
                           "] - 00:00:000/00:00:000 - 0/0" + UiString(43);
    EXPECT_EQ(TitleText(), expected);
    EXPECT_STREQ(MainWindow()->label(), expected.c_str());
}

TEST_F(TitleTest, OpenedSongShowsFileNameAndMouseTime) {
    // Division 96 at 120 quarter notes per minute: tick 12504 is 65.125 s; one note ends at 12600.
    std::string path = WriteSong("two notes.mid", Smf(1, 96, {Hex("00 90 3C 40  E2 38 80 3C 00  00 FF 2F 00")}));
    // The delta time E2 38 is 0x62 * 128 + 0x38 = 12600 ticks, or 65.625 s.
    ASSERT_TRUE(OpenSongFile(path));
    struct Case {
        int32_t mouseTick;
        std::string times, ticks;
    };
    // A pointer left of the song's start counts as tick 0.
    const Case cases[] = {
        {12504, "01:05:125", "12504"},
        {-5, "00:00:000", "0"},
        {0, "00:00:000", "0"},
    };
    for (const Case& c : cases) {
        g_view.mouseTick = c.mouseTick;
        EXPECT_EQ(TitleText(), UiString(38) + " [two notes.mid] - " + c.times + "/01:05:625 - " + c.ticks +
                                   "/12600" + UiString(43))
            << c.mouseTick;
    }
}

}  // namespace
