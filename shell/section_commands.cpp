/*
 * Turns the section commands into calls on the section edits, taking the range and the play
 * position from the document. Commands that work on a range first check that one is chosen, and
 * stop with a message if not. The result of an edit goes through one function, which picks the
 * message and titles it with the command's label.
 */
#include "section_commands.h"

#include "control_ids.h"
#include "controls.h"
#include "document.h"
#include "input_box.h"
#include "modal_questions.h"
#include "section_edits.h"
#include "text_resources.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr long kMostBars = 9999;
constexpr int kBarFieldBytes = 8;

// The play position, held to what 32 bits can carry; when the engine cannot give it, the edit goes
// to tick 0.
uint32_t PlayTick() {
    const uint64_t position = MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS);
    return position == MIDI_FAILURE ? 0 : static_cast<uint32_t>(std::min<uint64_t>(position, UINT32_MAX));
}

void Tell(int line, int command, ModalIcon icon = ModalIcon::Information) {
    ModalMessage(UiString(line), UiString(CommandLabel(command)), ModalButtons::Ok, icon);
}

// Says why the command's edit was not made; a done or empty edit says nothing.
void TellResult(SectionResult result, int command) {
    switch (result) {
    case SectionResult::kEmptyClip: Tell(kUiNoSectionCopied, command); break;
    case SectionResult::kPastLastTick: Tell(kUiPastLastTick, command); break;
    case SectionResult::kTooManyTracks: Tell(kUiTooManyTracksToPaste, command); break;
    case SectionResult::kFailed: Tell(kUiSectionEditFailed, command, ModalIcon::Warning); break;
    case SectionResult::kDone:
    case SectionResult::kUnchanged: break;
    }
}

// The range, or a message that there is none.
bool HaveRange(int command) {
    if (RangeChosen(g_document.range)) return true;
    Tell(kUiNoRangeChosen, command);
    return false;
}

// The number of bars typed, or 0 for anything but a whole number of 1 to kMostBars.
long BarCount(const std::string& text) {
    // Four digits at most keep the conversion from overflowing, and the digit test refuses signs
    // and spaces. So "12" gives 12 and "0007" gives 7, while "-3", "1.5" and "12345" give 0.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    const long bars = std::stol(text);
    return bars <= kMostBars ? bars : 0;
}

}  // namespace

void InsertBarsAtPlayPosition() {
    std::string text = "1";
    // Zero stands for no valid count yet, which is why a typed 0 also brings the question back.
    long bars = 0;
    // A number out of range is refused and asked for again.
    while (bars == 0) {
        // Any answer but OK leaves before the song is touched.
        if (InputBox(MainWindow(), UiString(kUiInsertBarsTitle), UiString(kUiInsertBarsPrompt), text,
                     kBarFieldBytes) != kInputBoxOk)
            return;
        bars = BarCount(text);
        if (bars == 0) Tell(kUiBadBarCount, kCmdInsertBars);
    }
    TellResult(InsertBars(PlayTick(), static_cast<uint32_t>(bars)), kCmdInsertBars);
}

void InsertRangeTime() {
    if (!HaveRange(kCmdInsertRangeTime)) return;
    const TimeRange& range = g_document.range;
    // The new time is as long as the range and goes in at its start: a range from tick 960 to 2400
    // inserts 1440 ticks at 960.
    TellResult(InsertTime(range.startTick, range.endTick - range.startTick), kCmdInsertRangeTime);
}

void DeleteRangeTime() {
    if (HaveRange(kCmdDeleteRangeTime)) TellResult(DeleteTime(g_document.range), kCmdDeleteRangeTime);
}

void CopyRange() {
    if (HaveRange(kCmdCopyRange)) TellResult(CopySection(g_document.range), kCmdCopyRange);
}

void CutRange() {
    if (HaveRange(kCmdCutRange)) TellResult(CutSection(g_document.range), kCmdCutRange);
}

void PasteRangeInsertingTime() {
    // No range is needed here; an empty clip comes back as a result and is told like the other
    // refusals.
    TellResult(PasteSection(PlayTick(), PasteMode::kInsertTime), kCmdPasteRangeInsert);
}

void PasteRangeOver() { TellResult(PasteSection(PlayTick(), PasteMode::kOver), kCmdPasteRangeOver); }
