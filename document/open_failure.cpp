/*
 * Builds the message for a song that failed to open by checking the file again, since the caller
 * passes only its path. The check's problem picks the reason, and FileFailureText puts the path
 * and heading before it.
 */
#include "open_failure.h"

#include "midi_file_check.h"
#include "text_resources.h"

namespace {

std::string DamagedAt(const MidiFileCheck& check) {
    return check.problem == MidiFileProblem::kDamaged ? UiString(kUiDamagedAt) + std::to_string(check.damagedAtByte)
                                                      : std::string();
}

}  // namespace

std::string OpenFailureText(const std::string& path) {
    const MidiFileCheck check = check_midi_file(path);
    // The one case with a system error to pass on, so it leaves before the reasons below.
    if (check.problem == MidiFileProblem::kUnreadable) return FileFailureText(kUiOpenFailed, path, check.systemError);
    std::string why;
    switch (check.problem) {
    case MidiFileProblem::kEmpty: why = UiString(kUiEmptyFile); break;
    case MidiFileProblem::kNotAFile: why = UiString(kUiNotAFile); break;
    case MidiFileProblem::kNotMidi: why = UiString(kUiNotMidiFile); break;
    case MidiFileProblem::kHeaderCutShort: why = UiString(kUiHeaderCutShort); break;
    case MidiFileProblem::kDamaged: why = DamagedAt(check); break;
    // Its chunk headers are sound: what failed was making room for its events.
    case MidiFileProblem::kNone:
    // kUnreadable has already returned above; it stands here so that the switch names each
    // problem.
    case MidiFileProblem::kUnreadable: why = UiString(kUiNoMemoryToRead); break;
    }
    return FileFailureText(kUiOpenFailed, path, 0) + "\n" + why;
}

// Reads the file anew at each call.
std::string DamagedAtText(const std::string& path) { return DamagedAt(check_midi_file(path)); }
