/*
 * Keeps named settings in memory as a map from each name to an ordered list of values, and moves
 * them between that map, a text file and the live view. Loading parses the file into a separate
 * map and takes it over only when every line is good, so a damaged file never leaves half its
 * settings behind. Saving writes the whole map through a temporary file. The view and window
 * functions copy state into the map and, on the way back, check most numbers before use, since the
 * file can hold anything. Changing a setting touches memory only: it reaches the disk with the
 * next SaveSettings.
 */
#include "settings.h"

#include "atomic_file.h"
#include "controls.h"
#include "document.h"
#include "drum_tracks.h"
#include "midi_out.h"
#include "user_folders.h"
#include "view.h"
#include "zoom.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Window.H>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Compared with the file's first line exactly, so changing this text makes every settings file
// already written count as foreign.
constexpr const char* kFirstLine = "tonewerk settings 1";
// A settings file is a few kilobytes; anything far larger is not one.
constexpr size_t kLargestFile = 1 << 20;
constexpr int kLargestPanel = 4000;  // pixels

// A name without values has no entry here: Parse adds a name together with a value, and
// SetSettingValues erases one that gets an empty list.
std::map<std::string, std::vector<std::string>> g_settings;

// Applied both on loading and on setting, so no name can hold "=" or a line break, which would
// change how its line is read back. The cast is needed because isalnum is undefined for negative
// char values.
bool ValidName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return false;
    return true;
}

void Ignore(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "tonewerk: ignoring the settings in %s: %s\n", path.c_str(), why.c_str());
}

// The settings of `text`, or false (with `why`) when it is not a whole settings file.
bool Parse(const std::string& text, std::map<std::string, std::vector<std::string>>* settings, std::string* why) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (number == 1) {
            if (line != kFirstLine) return *why = "it is not a settings file of this program", false;
            continue;
        }
        // Only the first "=" divides the line: "a=b=c" gives the name "a" and the value "b=c".
        // Without any, substr takes the whole line and the test below refuses it, which also means
        // that one blank line spoils the file.
        const size_t equals = line.find('=');
        const std::string name = line.substr(0, equals);
        if (equals == std::string::npos || !ValidName(name) || line.find('\0') != std::string::npos)
            return *why = "damaged at line " + std::to_string(number), false;
        (*settings)[name].push_back(line.substr(equals + 1));
    }
    if (number == 0) return *why = "the file is empty", false;
    return true;
}

}  // namespace

std::string SettingsPath() {
    const std::string folder = UserFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? folder : folder + "/settings.txt";
}

// The old settings go first, so every early return below leaves none held.
void LoadSettings() {
    g_settings.clear();
    const std::string path = SettingsPath();
    if (path.empty()) return;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file is the normal case on a first run and passes without a message.
        if (errno != ENOENT) Ignore(path, std::strerror(errno));
        return;
    }
    std::string text;
    char buffer[4096];
    // Reading stops once the text has passed the limit, so a huge file costs at most one buffer
    // more than kLargestFile before it is refused below.
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() <= kLargestFile) text.append(buffer, size_t(got));
    // Taken before close, which may set errno itself; it counts only when the last read failed.
    const int reason = errno;
    close(fd);
    if (got < 0) return Ignore(path, std::strerror(reason));
    if (text.size() > kLargestFile) return Ignore(path, "it is far too large for one");
    std::map<std::string, std::vector<std::string>> settings;
    std::string why;
    if (!Parse(text, &settings, &why)) return Ignore(path, why);
    g_settings = std::move(settings);
}

// Each step of the write runs only when the one before succeeded, and the commit comes last, so a
// failure on the way does not replace the file with a partial one.
bool SaveSettings() {
    const std::string path = SettingsPath();
    if (path.empty()) return false;
    std::string text = std::string(kFirstLine) + "\n";
    // A value with a line break is left out. Its second half would be read back as a line of its
    // own, and without a "=" it would make Parse refuse the whole file.
    for (const auto& [name, values] : g_settings)
        for (const std::string& value : values)
            if (value.find('\n') == std::string::npos) text += name + "=" + value + "\n";
    AtomicFile file;
    const bool written = MakeUserFolder(path.substr(0, path.rfind('/'))) &&
                         atomic_file_begin(path.c_str(), true, &file) &&
                         atomic_file_write(file, text.data(), text.size()) && atomic_file_commit(&file);
    if (!written) {
        // Read before the file is abandoned, since that cleanup may overwrite errno.
        const int reason = errno;
        if (file.fd >= 0) atomic_file_abandon(&file);
        std::fprintf(stderr, "tonewerk: could not keep the settings in %s: %s\n", path.c_str(), std::strerror(reason));
    }
    return written;
}

void ClearSettings() { g_settings.clear(); }

std::string Setting(const std::string& name) {
    const std::vector<std::string>& values = SettingValues(name);
    return values.empty() ? std::string() : values.front();
}

// The whole text must be the number: "12" gives 12, while "12px" and an empty value give the
// fallback. errno catches what overflows a long, and the INT32 limits catch what fits a 64-bit
// long but not an int.
int SettingNumber(const std::string& name, int fallback) {
    const std::string text = Setting(name);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int>(value);
}

void SetSetting(const std::string& name, const std::string& value) { SetSettingValues(name, {value}); }

// The reference points into the map, or to a shared empty list for an unknown name. It must not be
// kept across a change of that name, a load or a clear.
const std::vector<std::string>& SettingValues(const std::string& name) {
    static const std::vector<std::string> kNone;
    const auto found = g_settings.find(name);
    return found == g_settings.end() ? kNone : found->second;
}

// An invalid name is dropped silently. An empty list removes the name, whereas SetSetting with an
// empty string keeps one empty value, saved as "name=".
void SetSettingValues(const std::string& name, const std::vector<std::string>& values) {
    if (!ValidName(name)) return;
    if (values.empty()) g_settings.erase(name);
    else g_settings[name] = values;
}

// The outputs are written only when the result is true.
bool RememberedWindowPlace(int* x, int* y, int* width, int* height) {
    std::istringstream place(Setting("window"));
    int left = 0, top = 0, w = 0, h = 0;
    if (!(place >> left >> top >> w >> h) || w <= 0 || h <= 0) return false;
    // A place from another screen: the window goes where the window manager puts it, whole.
    int screenX, screenY, screenW, screenH;
    Fl::screen_work_area(screenX, screenY, screenW, screenH);
    if (w > screenW || h > screenH) return false;
    // A window that fits but would stick out is centred. On a work area of 1920 by 1080 at 0,0, a
    // window of 1200 by 800 remembered at x 1000 would end at 2200, so it goes to 360,140.
    const bool onScreen = left >= screenX && top >= screenY && left + w <= screenX + screenW && top + h <= screenY + screenH;
    *x = onScreen ? left : screenX + (screenW - w) / 2;
    *y = onScreen ? top : screenY + (screenH - h) / 2;
    *width = w;
    *height = h;
    return true;
}

void KeepWindowAndView(const Fl_Window& window) {
    SetSetting("window", std::to_string(window.x()) + " " + std::to_string(window.y()) + " " +
                             std::to_string(window.w()) + " " + std::to_string(window.h()));
    SetSetting("zoom", std::to_string(static_cast<int>(g_view.zoomPercent)));
    SetSetting("keyzoom", std::to_string(static_cast<int>(g_view.keyZoomPercent)));
    SetSetting("grid", std::to_string(g_view.grid));
    const int32_t device = g_document.outputDevice;
    // The name is kept, not the number, because RememberedOutputDevice searches for it in the list
    // of the next run, where the order may differ. An id outside the list is stored as an empty
    // name, which reads back as the default.
    SetSetting("output", device >= 0 && device < midi_out_count() ? midi_out_name(device) : std::string());
    // Entry 0 of the input box is no input.
    const auto* input = static_cast<const Fl_Choice*>(Control(kComboInput));
    const int entry = input ? input->value() : -1;
    SetSetting("input", entry > 0 && input->text(entry) ? input->text(entry) : "");
    SetSetting("panel.tracklist", std::to_string(g_view.trackListWidth));
    SetSetting("panel.lane", std::to_string(g_view.laneHeight));
}

void ApplyRememberedView() {
    // The present zoom is the fallback, so a missing setting changes nothing. A stored 105 is
    // taken; 103 is not.
    const int zoom = SettingNumber("zoom", static_cast<int>(g_view.zoomPercent));
    // The box offers 5 to 1000 in steps of 5: anything else is not taken.
    if (zoom >= 5 && zoom <= 1000 && zoom % 5 == 0) SetZoomPercent(zoom);
    SetKeyZoomPercent(SettingNumber("keyzoom", static_cast<int>(g_view.keyZoomPercent)));
    const int grid = SettingNumber("grid", g_view.grid);
    // The range is checked before the cast, so that no number outside the grids becomes a GridId.
    if (grid >= kGridOff && grid < kGridOff + kGridCount) SetGrid(static_cast<GridId>(grid));
    SetDrumHitGrid(SettingNumber("drumhit", DrumHitGrid()));
    // The layout keeps the panels within the window; these only keep out what no screen has.
    g_view.trackListWidth = std::clamp(SettingNumber("panel.tracklist", g_view.trackListWidth), 0, kLargestPanel);
    // A stored -20 becomes 0 and 9000 becomes 4000.
    g_view.laneHeight = std::clamp(SettingNumber("panel.lane", g_view.laneHeight), 0, kLargestPanel);
}

// FLTK's size() counts the terminating item too, hence the - 1: a box of three entries has size 4,
// and entries 1 and 2 are compared. Of two inputs with the same name the first is found.
int RememberedInputEntry() {
    const std::string name = Setting("input");
    const auto* input = static_cast<const Fl_Choice*>(Control(kComboInput));
    for (int entry = 1; !name.empty() && input != nullptr && entry < input->size() - 1; ++entry)
        if (input->text(entry) != nullptr && name == input->text(entry)) return entry;
    return -1;
}

// As with the input, the first of several devices with the same name wins, and an empty name skips
// the search.
int RememberedOutputDevice() {
    const std::string name = Setting("output");
    for (int32_t device = 0; !name.empty() && device < midi_out_count(); ++device)
        if (midi_out_name(device) == name) return device;
    return kMidiOutDefault;
}
