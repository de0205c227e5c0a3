// Remembered settings, the help window, audio export and the failures the desktop program says.
#include "shell_support.h"

#include "help_window.h"
#include "midi_out.h"
#include "settings.h"
#include "view.h"
#include "zoom.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Presses Cancel of the export window (Escape, as the user would) once it is open.
void CancelExport(void*) {
    Fl_Window* window = Fl::modal();
    if (window == nullptr) return Fl::repeat_timeout(0.01, CancelExport);
    Fl::e_keysym = FL_Escape;
    Fl::e_state = 0;
    Fl::e_text = const_cast<char*>("\033");
    Fl::e_length = 1;
    Fl::handle(FL_KEYBOARD, window);
}

// Export writes the whole song, or with Cancel nothing at all: no WAV file, no temporary file.
TEST_F(DesktopSettingsTest, ExportWritesTheSongOrWithCancelNothing) {
    MidiOut* synth = midi_out_open_synth_render(44100);
    if (synth == nullptr) GTEST_SKIP() << "no built-in synthesizer: " << midi_out_synth_unavailable();
    midi_out_close(synth);
    struct Case {
        const char* name;
        std::string track;  // a note, then the track's end
        bool cancel;
    };
    const Case cases[] = {
        {"a short song written", "00 90 3C 64  60 80 3C 00  00 FF 2F 00", false},
        // Ten minutes at 96 ticks a quarter: far more than a render does before Cancel.
        {"a long song cancelled", "00 90 3C 64  87 84 00 80 3C 00  00 FF 2F 00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenSongFile(WriteSong(std::string(c.name) + ".mid", Smf(1, 96, {Hex(c.track)}))));
        const size_t entries = scratch_.EntryCount();
        const std::string wav = scratch_.File(std::string(c.name) + ".wav");
        ModalScript({ModalScriptAnswer{kAnswerOk, wav}});
        if (c.cancel) Fl::add_timeout(0, CancelExport);
        RunCommand(kCmdExportAudio);
        Fl::remove_timeout(CancelExport);
        ASSERT_EQ(ModalScriptLog().size(), 1u);  // the file dialog, and no failure
        EXPECT_EQ(ModalScriptLog()[0].kind, ModalRecord::SaveFile);
        EXPECT_EQ(FileExists(wav), !c.cancel);
        EXPECT_EQ(scratch_.EntryCount(), entries + (c.cancel ? 0 : 1));
        if (!c.cancel) {
            EXPECT_EQ(ReadText(wav).substr(0, 4), "RIFF");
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
