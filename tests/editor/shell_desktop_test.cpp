/*
 * Checks how the program meets the desktop around it: command line arguments, dropped files,
 * keyboard shortcuts, and songs that cannot be read or can be read in part. The first two tests
 * call the parsing functions directly and need no window. The others use the EditorTest fixture
 * and feed FLTK events to the main window or open files, then check the document, the title and
 * the log of dialogs. Dialog answers are scripted before the action that may ask for them.
 */
#include "shell_support.h"

#include "command_line.h"
#include "help_window.h"
#include "shortcuts.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cerrno>
#include <cstring>

namespace {

TEST(CommandLineTest, ReadsAFileHelpVersionAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> args;
        std::string file, error;
        bool help, version, quit;
    };
    // After "--" a name that begins with a dash is taken as a file. When a second file is given,
    // the first is kept in the result and the error is set beside it.
    const Case cases[] = {
        {{}, "", "", false, false, false},
        {{"song.mid"}, "song.mid", "", false, false, false},
        {{"--", "-odd name.mid"}, "-odd name.mid", "", false, false, false},
        {{"--help"}, "", "", true, false, false},
        {{"-h"}, "", "", true, false, false},
        {{"--version"}, "", "", false, true, false},
        {{"--quit-after-first-paint", "--open", "a.mid"}, "a.mid", "", false, false, true},
        {{"--open", "a.mid", "b.mid"}, "a.mid", "only one file can be opened", false, false, false},
        {{"--colour"}, "", "unknown option --colour", false, false, false},
    };
    for (const Case& c : cases) {
        // The first argument is the program's own name, which the parser must pass over: with no
        // others, the file stays empty.
        std::vector<const char*> argv = {"tonewerk"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(c.file + c.error);
        EXPECT_EQ(line.file, c.file);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.quitAfterFirstPaint, c.quit);
    }
}

TEST(DroppedPathTest, FileUrisAndPathsAreDecoded) {
    // A URI loses its line ending and has %20 turned back into a space. Its host must be empty or
    // localhost; another host or scheme gives an empty path, and a plain path comes back
    // unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"file:///home/me/My%20Song.mid\r\n", "/home/me/My Song.mid"},
        {"file://localhost/tmp/a.mid", "/tmp/a.mid"},
        {"/tmp/plain path.mid", "/tmp/plain path.mid"},
        {"file://elsewhere/tmp/a.mid", ""},
        {"https://example.org/a.mid", ""},
        {"", ""},
    };
    for (const auto& [line, path] : cases) EXPECT_EQ(DroppedPath(line), path) << line;
}

class DesktopTest : public EditorTest {};

TEST_F(DesktopTest, ADropOpensTheFirstFileAfterTheSaveQuestion) {
    const std::string path = WriteSong("dropped song.mid", Smf(1, 16, {Hex(MetaHex(0x03, "Dropped") + " 00 FF 2F 00")}));
    RunCommand(kCmdAddTrack);  // something to lose
    // Answering No gives up the added track and lets the drop go on, which is why one track is
    // expected at the end.
    ModalScript({ModalScriptAnswer{kAnswerNo, ""}});
    // The web address comes first and yields no path, so the file on the second line is the first
    // that can be opened.
    std::string uris = "https://example.org/x.mid\nfile://" + path + "\n";
    // The search resumes at the replacement, which contains no space, so the loop ends once the
    // spaces are gone.
    for (size_t at = 0; (at = uris.find(' ', at)) != std::string::npos;) uris.replace(at, 1, "%20");
    // The drop as the window receives it: accepted, then its text pasted.
    EXPECT_EQ(MainWindow()->handle(FL_DND_ENTER), 1);
    EXPECT_EQ(MainWindow()->handle(FL_DND_RELEASE), 1);
    // FLTK keeps just this pointer, so uris must stay alive and unchanged until the paste has been
    // handled.
    Fl::e_text = const_cast<char*>(uris.c_str());
    Fl::e_length = static_cast<int>(uris.size());
    EXPECT_EQ(MainWindow()->handle(FL_PASTE), 1);
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    ASSERT_EQ(ModalScriptLog().size(), 1u);  // the save question
    EXPECT_EQ(g_document.currentPath, path);
    EXPECT_EQ(TrackCount(), 1u);
}

TEST_F(DesktopTest, ShortcutsRunTheirCommandsWhereverTheFocusIs) {
    // The song lasts hours, so that it still plays when the test looks, however busy the machine.
    const std::string path =
        WriteSong("keys.mid", Smf(1, 16, {Hex(MetaHex(0x03, "Keys") + " FF FF 7F B0 07 64  00 FF 2F 00")}));
    // The delta FF FF 7F is 2097151 ticks; at 16 a quarter and the default half second a quarter,
    // that is about 18 hours.
    ASSERT_TRUE(OpenSongFile(path));
    ShowMainWindow();
    // A focused Fl_Choice opens its menu on the space bar, so the space presses below show that
    // the play shortcut wins over the widget.
    Control(kComboZoom)->take_focus();
    // Fills in the event globals that FLTK would set from a real key press, then dispatches the
    // key. The result is non-zero when something handled it.
    auto press = [](int key, int state) {
        Fl::e_keysym = key;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        return Fl::handle(FL_KEYBOARD, MainWindow());
    };
    RunCommand(kCmdAddTrack);
    EXPECT_TRUE(press('s', FL_CTRL));
    EXPECT_TRUE(g_document.saved);
    EXPECT_TRUE(press(' ', 0));
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_PLAYING));
    EXPECT_TRUE(press(' ', 0));
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_STATE), static_cast<uint64_t>(MIDI_STATE_PAUSED));
    ModalScript({});
    EXPECT_TRUE(press(FL_F + 1, 0));
    EXPECT_TRUE(ModalScriptLog().empty());
    EXPECT_NE(HelpPageShown().find("documentation/index.html"), std::string::npos);
    ModalScript({ModalScriptAnswer{kAnswerOk, ""}});  // the save dialog, cancelled
    EXPECT_TRUE(press('s', FL_CTRL | FL_SHIFT));
    EXPECT_EQ(ModalScriptLog().at(0).kind, ModalRecord::SaveFile);
    EXPECT_TRUE(press('n', FL_CTRL));
    EXPECT_TRUE(g_document.currentPath.empty());
    // The event state is global to the process, and a Ctrl left in it would reach the tests that
    // follow.
    Fl::e_state = 0;
}

TEST_F(DesktopTest, AFileThatCannotBeReadIsToldWithItsReason) {
    const std::string missing = scratch_.File("missing.mid");
    const std::string folder = scratch_.path();
    const std::string text = WriteSong("text.mid", Bytes{'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::string path, reason;
    };
    // The text file opens and reads without a system error, so it has no reason to compare and the
    // path alone is checked.
    const Case cases[] = {{missing, std::strerror(ENOENT)}, {folder, std::strerror(EISDIR)}, {text, ""}};
    for (const Case& c : cases) {
        ModalScript({});
        EXPECT_FALSE(OpenSongFile(c.path));
        ASSERT_EQ(ModalScriptLog().size(), 1u);
        const std::string& shown = ModalScriptLog()[0].text;
        EXPECT_EQ(shown.find(UiString(kUiOpenFailed)), 0u);
        EXPECT_NE(shown.find(c.path), std::string::npos);
        if (!c.reason.empty()) {
            EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        }
    }
}

TEST_F(DesktopTest, AFileReadOnlyInPartSaysHowMuchAndShowsModified) {
    Bytes missingTracks = Smf(1, 16, {Hex("00 C0 01")});
    // Bytes 10 and 11 of the header hold the track count, high byte first. The file now promises 3
    // tracks but contains 1.
    missingTracks[11] = 3;
    Bytes cutShort = Smf(1, 16, {Hex("00 C0 01"), Hex("00 90 3C 40  10 80 3C 00")});
    cutShort.resize(cutShort.size() - 2);  // the second track's last bytes are missing
    struct Case {
        const char* name;
        Bytes file;
        std::string read;
        bool cut;
    };
    const Case cases[] = {{"missing tracks", missingTracks, "1" + UiString(kUiTracksOf) + "3", false},
                          {"cut short", cutShort, "2" + UiString(kUiTracksOf) + "2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript({ModalScriptAnswer{kAnswerNo, ""}, ModalScriptAnswer{kAnswerOk, ""}});
        ASSERT_TRUE(OpenSongFile(WriteSong(std::string(c.name) + ".mid", c.file)));
        const std::vector<ModalRecord>& log = ModalScriptLog();
        ASSERT_FALSE(log.empty());
        // The last box is the one about damage; how many came before it is left open.
        const std::string& told = log.back().text;
        EXPECT_EQ(told.find(UiString(kUiDamagedFile)), 0u);
        EXPECT_NE(told.find(UiString(kUiTracksRead) + c.read), std::string::npos) << told;
        EXPECT_EQ(told.find(UiString(kUiCutShort)) != std::string::npos, c.cut);
        EXPECT_FALSE(g_document.saved);
        EXPECT_NE(TitleText().find(UiString(kUiModified)), std::string::npos);
    }
    // The document is still marked modified from the loop, so this also shows that opening a whole
    // file sets it back to saved, with no message.
    ModalScript({});
    ASSERT_TRUE(OpenSongFile(WriteSong("whole.mid", Smf(1, 16, {Hex("00 C0 01")}))));
    EXPECT_TRUE(ModalScriptLog().empty());
    EXPECT_TRUE(g_document.saved);
}

}  // namespace
