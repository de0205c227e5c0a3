// Remembered settings, the help window, audio export and the failures the desktop program says.
#include "shell_support.h"

#include "help_window.h"
#include "midi_out.h"
#include "modal_window_support.h"
#include "settings.h"
#include "song_render.h"
#include "view.h"
#include "zoom.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Window.H>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Points the settings, and the export's temporary files, at the scratch folder for one test.
class DesktopSettingsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        for (const char* name : {"XDG_CONFIG_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? value : "");
            setenv(name, scratch_.path().c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        ClearSettings();
        EditorTest::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DesktopSettingsTest, SettingsAreWrittenAndReadBack) {
    EXPECT_EQ(SettingsPath(), scratch_.path() + "/tonewerk/settings.txt");
    MainWindow()->resize(20, 30, 800, 600);
    SetZoomPercent(250);
    SetKeyZoomPercent(140);
    SetGrid(kGrid8Triplet);
    g_view.laneHeight = 200;
    KeepWindowAndView(*MainWindow());
    SetSetting("folder", "/music/a=b");
    SetSettingValues("recent", {"/music/one.mid", "/music/two.mid"});
    SetSetting("panel.tracklist", "180");
    ASSERT_TRUE(SaveSettings());

    ClearSettings();
    SetZoomPercent(100);
    SetKeyZoomPercent(100);
    SetGrid(kGridOff);
    g_view.laneHeight = 129;
    LoadSettings();
    EXPECT_EQ(Setting("window"), "20 30 800 600");
    EXPECT_EQ(Setting("folder"), "/music/a=b");
    EXPECT_EQ(SettingValues("recent"), (std::vector<std::string>{"/music/one.mid", "/music/two.mid"}));
    EXPECT_EQ(SettingNumber("panel.tracklist", 0), 180);
    EXPECT_EQ(Setting("output"), "");
    ApplyRememberedView();
    EXPECT_EQ(g_view.zoomPercent, 250);
    EXPECT_EQ(g_view.keyZoomPercent, 140);
    EXPECT_EQ(g_view.grid, kGrid8Triplet);
    EXPECT_EQ(g_view.laneHeight, 200);
    int x, y, w, h;
    ASSERT_TRUE(RememberedWindowPlace(&x, &y, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

// A damaged or unreadable file gives no settings and a line on standard error; a missing one
// gives none and says nothing.
TEST_F(DesktopSettingsTest, ADamagedOrUnreadableFileIsIgnored) {
    struct Case {
        const char* name;
        const char* text;  // null: a folder stands where the file should
        const char* said;
    };
    const Case cases[] = {
        {"another kind of file", "[window]\nzoom=100\n", "not a settings file"},
        {"a line without a value", "tonewerk settings 1\nzoom=100\nwindow\n", "damaged at line 3"},
        {"a name of other characters", "tonewerk settings 1\nzo om=100\n", "damaged at line 2"},
        {"empty", "", "empty"},
        {"a folder", nullptr, std::strerror(EISDIR)},
        {"missing", "", ""},
    };
    mkdir((scratch_.path() + "/tonewerk").c_str(), 0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = SettingsPath();
        std::remove(path.c_str());
        rmdir(path.c_str());
        if (c.text == nullptr) mkdir(path.c_str(), 0700);
        else if (c.said[0] != '\0') WriteFile(path, Bytes(c.text, c.text + std::strlen(c.text)));
        SetSetting("zoom", "300");
        testing::internal::CaptureStderr();
        LoadSettings();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Setting("zoom"), "");
        if (c.said[0] == '\0') {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_NE(said.find(path), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

// F1's guide shows in the program's own window; every link of the guide leads to a page (and
// an anchor) that is there, and Back returns.
TEST_F(DesktopSettingsTest, TheHelpWindowShowsTheGuideWhoseLinksAllLead) {
    const std::string folder = std::string(TONEWERK_DATA) + "/documentation/";
    const std::vector<std::string> pages = {std::string(TONEWERK_DATA) + "/help.html", folder + "index.html",
                                            folder + "tracks.html", folder + "input.html"};
    const std::regex link("href=\"([^\"#:]*)(#([^\"]*))?\"");
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const std::string text = ReadText(page);
        ASSERT_FALSE(text.empty());
        for (auto at = std::sregex_iterator(text.begin(), text.end(), link); at != std::sregex_iterator(); ++at) {
            const std::string file = (*at)[1].str(), anchor = (*at)[3].str();
            const std::string target = file.empty() ? page : page.substr(0, page.rfind('/') + 1) + file;
            SCOPED_TRACE(target + "#" + anchor);
            const std::string targetText = ReadText(target);
            EXPECT_FALSE(targetText.empty());
            if (!anchor.empty()) {
                EXPECT_NE(targetText.find("name=\"" + anchor + "\""), std::string::npos);
            }
        }
    }
    ShowHelpPage(pages[1]);
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->shown());
    EXPECT_EQ(HelpPageShown(), pages[1]);
    ShowHelpPage(pages[2]);
    EXPECT_EQ(HelpPageShown(), pages[2]);
    EXPECT_TRUE(HelpGoBack());
    EXPECT_EQ(HelpPageShown(), pages[1]);
    EXPECT_FALSE(HelpGoBack());
}

// A click of the help view's own at client (x, y) of the help window, as the toolkit sends it.
void ClickHelp(int x, int y) {
    Fl::e_x = Fl::e_x_root = x;
    Fl::e_y = Fl::e_y_root = y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    Fl::e_state = FL_BUTTON1;
    Fl::handle(FL_PUSH, HelpWindow());
    Fl::event_is_click(1);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, HelpWindow());
}

// Back returns to where the reader was: after a link to an anchor of the same page, and to the
// place on a page left for another, scrolled as it was.
TEST_F(DesktopSettingsTest, BackReturnsToWhereTheReaderWas) {
    std::string body = "<html><body><a href=\"#end\">Down to the end of this page</a>";
    for (int line = 0; line < 200; ++line) body += "<p>Line " + std::to_string(line) + "</p>";
    body += "<p><a name=\"end\">The end</a></p></body></html>";
    const std::string page = scratch_.File("page.html"), other = scratch_.File("other.html");
    for (const std::string& path : {page, other}) std::ofstream(path) << body;
    ShowHelpPage(page);
    Fl_Widget* back = ButtonLabelled(HelpWindow(), UiString(kUiBack));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->active());
    Fl::flush();

    // The link stands at the top left of the page, in its first line.
    const Fl_Widget* view = NthWidget<Fl_Help_View>(HelpWindow(), 0);
    ASSERT_NE(view, nullptr);
    ClickHelp(view->x() + 30, view->y() + 8);
    EXPECT_EQ(HelpPageShown(), page);
    EXPECT_GT(HelpTopLine(), 1000);
    EXPECT_TRUE(back->active());
    back->do_callback();
    EXPECT_EQ(HelpPageShown(), page);
    EXPECT_EQ(HelpTopLine(), 0);
    EXPECT_FALSE(back->active());

    ShowHelpPage(page + "#end");
    const int endLine = HelpTopLine();
    ShowHelpPage(other);
    EXPECT_EQ(HelpTopLine(), 0);
    EXPECT_TRUE(HelpGoBack());
    EXPECT_EQ(HelpPageShown(), page);
    EXPECT_EQ(HelpTopLine(), endLine);
    EXPECT_TRUE(HelpGoBack());
    EXPECT_EQ(HelpTopLine(), 0);
    EXPECT_FALSE(HelpGoBack());
}

// How the export window is answered once it is open: what it exports, and whether Cancel comes
// before Export or while the song renders.
enum class ExportAnswer { kExport, kCancelFirst, kCancelWhileRendering };
struct ExportAnswers {
    ExportAnswer answer = ExportAnswer::kExport;
    bool everyTrack = false;
    std::string temporaryFolder;
    int copiesWhileRendering = -1;  // files of the song's copy there while the song rendered
};
ExportAnswers g_export;

// A key to the window as the user presses it: to the widget with the focus, then as a shortcut.
void PressExportKey(Fl_Window* window, int key) {
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>(key == FL_Escape ? "\033" : "\r");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, window);
}

void CancelWhileRendering(void*) {
    g_export.copiesWhileRendering = 0;
    for (const auto& entry : std::filesystem::directory_iterator(g_export.temporaryFolder))
        g_export.copiesWhileRendering += entry.path().filename().string().find("tonewerk-export") != std::string::npos;
    PressExportKey(Fl::modal(), FL_Escape);
}

void AnswerExport(void*) {
    Fl_Window* window = Fl::modal();
    if (window == nullptr) return Fl::repeat_timeout(0.01, AnswerExport);
    if (g_export.answer == ExportAnswer::kCancelFirst) return PressExportKey(window, FL_Escape);
    NthWidget<Fl_Check_Button>(window, 0)->value(g_export.everyTrack ? 1 : 0);
    PressExportKey(window, FL_Enter);
    if (g_export.answer == ExportAnswer::kCancelWhileRendering) Fl::add_timeout(0, CancelWhileRendering);
}

// Whether every sample of a WAV file is 0.
bool SilentWav(const std::string& path) {
    const Bytes wav = ReadFile(path);
    const std::string data = "data";
    const auto at = std::search(wav.begin(), wav.end(), data.begin(), data.end());
    EXPECT_NE(at, wav.end()) << path;
    return at != wav.end() && std::all_of(at + 8, wav.end(), [](uint8_t byte) { return byte == 0; });
}

// Export writes the song as it sounds, muted tracks and those solo leaves out silent, or with
// the choice every track; Cancel, before Export or while the song renders, writes nothing at
// all. The copy of the song that the render plays is gone while it renders: a kill then leaves
// no file of it.
TEST_F(DesktopSettingsTest, ExportWritesWhatIsHeardOrEveryTrackOrWithCancelNothing) {
    MidiOut* synth = midi_out_open_synth_render(44100);
    if (synth == nullptr) GTEST_SKIP() << "no built-in synthesizer: " << midi_out_synth_unavailable();
    midi_out_close(synth);
    const std::string note = "00 90 3C 64  60 80 3C 00  00 FF 2F 00", empty = "00 FF 2F 00";
    // Ten minutes at 96 ticks a quarter: far more than a render does before Cancel.
    const std::string longSong = "00 90 3C 64  87 84 00 80 3C 00  00 FF 2F 00";
    struct Case {
        const char* name;
        std::vector<std::string> tracks;
        int muted, soloed;  // a track's index, or -1
        bool everyTrack;
        ExportAnswer answer;
        bool written, silent;
    };
    const Case cases[] = {
        {"a song written", {note}, -1, -1, false, ExportAnswer::kExport, true, false},
        {"a muted track unheard", {note}, 0, -1, false, ExportAnswer::kExport, true, true},
        {"a muted track with every track", {note}, 0, -1, true, ExportAnswer::kExport, true, false},
        {"a track that solo leaves out unheard", {note, empty}, -1, 1, false, ExportAnswer::kExport, true, true},
        {"solo with every track", {note, empty}, -1, 1, true, ExportAnswer::kExport, true, false},
        {"cancelled before it starts", {note}, -1, -1, false, ExportAnswer::kCancelFirst, false, false},
        {"a long song cancelled", {longSong}, -1, -1, false, ExportAnswer::kCancelWhileRendering, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> tracks;
        for (const std::string& track : c.tracks) tracks.push_back(Hex(track));
        ASSERT_TRUE(OpenSongFile(WriteSong(std::string(c.name) + ".mid", Smf(1, 96, tracks))));
        if (c.muted >= 0) MidiTrackSet(Song(), static_cast<uint32_t>(c.muted), MIDI_TRACK_MUTED, 1);
        if (c.soloed >= 0) MidiTrackSet(Song(), static_cast<uint32_t>(c.soloed), MIDI_TRACK_SOLOED, 1);
        const size_t entries = scratch_.EntryCount();
        const std::string wav = scratch_.File(std::string(c.name) + ".wav");
        ModalScript({ModalScriptAnswer{kAnswerOk, wav}});
        g_export = ExportAnswers{c.answer, c.everyTrack, scratch_.path()};
        Fl::add_timeout(0, AnswerExport);
        RunCommand(kCmdExportAudio);
        Fl::remove_timeout(AnswerExport);
        Fl::remove_timeout(CancelWhileRendering);
        ASSERT_EQ(ModalScriptLog().size(), 1u);  // the file dialog, and no failure
        EXPECT_EQ(ModalScriptLog()[0].kind, ModalRecord::SaveFile);
        EXPECT_EQ(FileExists(wav), c.written);
        EXPECT_EQ(scratch_.EntryCount(), entries + (c.written ? 1 : 0));
        if (c.written) {
            EXPECT_EQ(ReadText(wav).substr(0, 4), "RIFF");
            EXPECT_EQ(SilentWav(wav), c.silent);
            // Half a second of song and at most its tail: the song plays at its own speed.
            EXPECT_LT(std::filesystem::file_size(wav), (kRenderMaxTailUs / 1000000 + 1) * 44100 * 4);
        }
        if (c.answer == ExportAnswer::kCancelWhileRendering) {
            EXPECT_EQ(g_export.copiesWhileRendering, 0);
        }
    }
}

// An output that will not open is named with the reason, and the previous output stays.
TEST_F(DesktopSettingsTest, AnOutputThatWillNotOpenIsSaidAndThePreviousStays) {
    std::vector<std::string> entries{TipText(kComboDevice)};
    for (int32_t device = 0; device < midi_out_count(); ++device) entries.push_back(midi_out_name(device));
    entries.push_back("Gone");  // a device that went since the list was made
    SetComboEntries(kComboDevice, entries);
    const int32_t previous = g_document.outputDevice;
    const uint64_t output = MidiGet(Song(), MIDI_SONG_OUTPUT);
    SelectEntry(kComboDevice, static_cast<int>(entries.size()) - 1);
    RunCommand(kComboDevice);
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    const std::string& said = ModalScriptLog()[0].text;
    EXPECT_EQ(said.find(UiString(kUiOutputFailed)), 0u);
    EXPECT_NE(said.find(TipText(kComboDevice)), std::string::npos) << said;
    EXPECT_EQ(g_document.outputDevice, previous);
    EXPECT_EQ(SelectedEntry(kComboDevice), previous + 1 < 0 ? -1 : previous + 1);
    EXPECT_EQ(MidiGet(Song(), MIDI_SONG_OUTPUT), output);
}

// Save As to a place that cannot be written keeps the song's name in the title and its path.
TEST_F(DesktopSettingsTest, AFailedSaveAsKeepsTheTitleAndThePath) {
    const std::string path = WriteSong("kept.mid", Smf(1, 96, {Hex("00 FF 2F 00")}));
    ASSERT_TRUE(OpenSongFile(path));
    RunCommand(kCmdAddTrack);
    const std::string title = TitleText();
    ModalScript({ModalScriptAnswer{kAnswerOk, scratch_.File("no such folder/new.mid")}, ModalScriptAnswer{}});
    RunCommand(kCmdSaveAs);
    ASSERT_EQ(ModalScriptLog().size(), 2u);
    EXPECT_EQ(ModalScriptLog()[1].kind, ModalRecord::Message);
    EXPECT_EQ(g_document.currentPath, path);
    EXPECT_EQ(TitleText(), title);
    EXPECT_FALSE(g_document.saved);
}

}  // namespace
