#include "midi_function_windows.h"

#include "document.h"
#include "grid.h"
#include "grid_names.h"
#include "midi_functions.h"
#include "midi_message.h"
#include "modal_questions.h"
#include "number_dialog.h"
#include "text_resources.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kMaxDataValue = 127;
constexpr int64_t kMaxTypedTicks = 9999999;

// What the windows showed at their last OK, for the next time they open.
struct RunNumbers {
    int64_t humanizeTicks = 10, humanizeVelocity = 10;
    int64_t lengthEntry = kGrid16, lengthTicks = 120;  // entry 0 is the typed ticks, then the grid values
    int64_t semitones = 12, direction = 0;             // 0 up, 1 down
    std::pair<int64_t, int64_t> keys{60, 72}, velocities{1, 127}, channels{1, kMidiChannels};
};
RunNumbers g_run;

DialogRow Number(int label, int64_t minimum, int64_t maximum, int64_t value) {
    DialogRow row;
    row.label = label;
    row.minimum = minimum;
    row.maximum = maximum;
    row.value = value;
    return row;
}

DialogRow List(int label, std::vector<std::string> entries, int64_t chosen) {
    DialogRow row;
    row.label = label;
    row.entries = std::move(entries);
    row.value = chosen;
    return row;
}

// A grid value's length at the song's division, rounded to whole ticks.
int64_t GridLengthTicks(int grid) {
    return std::max<int64_t>(std::llround(GridStepTicks(grid, std::max(g_document.divisionCache, 1))), 1);
}

// Asks for a range (in either order) and selects the notes in it; `offset` is added to what the
// window shows (channels are shown from 1).
void SelectRange(Fl_Window* owner, uint16_t track, int title, int lowLabel, int highLabel, int64_t minimum,
                 int64_t maximum, std::pair<int64_t, int64_t>* remembered, NoteValue value, int offset) {
    std::vector<DialogRow> rows = {Number(lowLabel, minimum, maximum, remembered->first),
                                   Number(highLabel, minimum, maximum, remembered->second)};
    if (!AskNumbers(owner, title, rows)) return;
    *remembered = {rows[0].value, rows[1].value};
    const auto [low, high] = std::minmax(rows[0].value, rows[1].value);
    SelectNotesInRange(track, value, static_cast<int>(low) + offset, static_cast<int>(high) + offset);
}

}  // namespace

void OpenHumanizeWindow(Fl_Window* owner, uint16_t track) {
    std::vector<DialogRow> rows = {Number(kUiHumanizeStart, 0, kMaxHumanizeTicks, g_run.humanizeTicks),
                                   Number(kUiHumanizeVelocity, 0, kMaxDataValue, g_run.humanizeVelocity)};
    if (!AskNumbers(owner, kUiHumanizeTitle, rows)) return;
    g_run.humanizeTicks = rows[0].value;
    g_run.humanizeVelocity = rows[1].value;
    // A new seed each time: running it again gives another take, undo and redo the same one.
    std::random_device device;
    const uint64_t seed = (uint64_t{device()} << 32) | device();
    HumanizeNotes(track, HumanizeSettings{rows[0].value, static_cast<int>(rows[1].value), seed});
}

void OpenFixedLengthWindow(Fl_Window* owner, uint16_t track) {
    // Entry 0 takes the typed ticks; entry n is grid value n, so that the entries keep the grid's order.
    std::vector<std::string> entries = {UiString(kUiTypedTicks)};
    for (int grid = kGrid1; grid < kGridCount; ++grid) entries.push_back(GridName(grid));
    std::vector<DialogRow> rows = {List(kUiLengthLabel, std::move(entries), g_run.lengthEntry),
                                   Number(kUiTicksLabel, 1, kMaxTypedTicks, g_run.lengthTicks)};
    if (!AskNumbers(owner, kUiFixedLengthTitle, rows)) return;
    g_run.lengthEntry = rows[0].value;
    g_run.lengthTicks = rows[1].value;
    const int grid = static_cast<int>(rows[0].value);
    FixNoteLengths(track, grid == kGridOff ? rows[1].value : GridLengthTicks(grid));
}

void OpenTransposeWindow(Fl_Window* owner, uint16_t track) {
    std::vector<DialogRow> rows = {Number(kUiSemitonesLabel, 0, kMaxDataValue, g_run.semitones),
                                   List(kUiDirectionLabel, {UiString(kUiUp), UiString(kUiDown)}, g_run.direction)};
    if (!AskNumbers(owner, kUiTransposeTitle, rows)) return;
    g_run.semitones = rows[0].value;
    g_run.direction = rows[1].value;
    const int semitones = static_cast<int>(rows[1].value == 0 ? rows[0].value : -rows[0].value);
    if (TransposeNotesBy(track, semitones) == TransposeResult::kOutOfRange)
        ModalMessage(UiString(kUiTransposeOutOfRange), UiString(kUiTransposeTitle), ModalButtons::Ok,
                     ModalIcon::Warning);
}

void OpenSelectKeysWindow(Fl_Window* owner, uint16_t track) {
    SelectRange(owner, track, kUiSelectKeysTitle, kUiLowestKey, kUiHighestKey, 0, kMaxDataValue, &g_run.keys,
                NoteValue::kKey, 0);
}

void OpenSelectVelocitiesWindow(Fl_Window* owner, uint16_t track) {
    SelectRange(owner, track, kUiSelectVelocitiesTitle, kUiLowestVelocity, kUiHighestVelocity, 1, kMaxDataValue,
                &g_run.velocities, NoteValue::kVelocity, 0);
}

void OpenSelectChannelWindow(Fl_Window* owner, uint16_t track) {
    SelectRange(owner, track, kUiSelectChannelTitle, kUiLowestChannel, kUiHighestChannel, 1, kMidiChannels,
                &g_run.channels, NoteValue::kChannel, -1);
}
