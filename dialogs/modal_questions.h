// Modal questions to the user: message boxes and the open and save file dialogs. Tests switch on a script: questions are then answered
// from a queue and logged, and no window appears.
#pragma once

#include <string>
#include <vector>

enum class ModalButtons { Ok, YesNo, YesNoCancel };
enum class ModalIcon { Information, Question, Warning, Error };
// Answers keep the numbers of the system they were first written for.
enum ModalAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

// The default button is the last one for YesNo (No) and YesNoCancel (Cancel). Closing the box
// answers Cancel, or No for a box without Cancel, or OK for a box with OK alone.
int ModalMessage(const std::string& text, const std::string& caption, ModalButtons buttons,
                 ModalIcon icon);

// File dialogs. `filters` holds description/pattern pairs ("MIDI files", "*.mid;*.midi").
// `start` is the file or folder to start in. Saving asks before overwriting a file and adds
// `defaultExtension` to a name without one. False when the user cancels.
bool ModalOpenFile(const std::string& title, const std::string& start,
                   const std::vector<std::string>& filters, std::string* chosen);
bool ModalSaveFile(const std::string& title, const std::string& start,
                   const std::vector<std::string>& filters, const std::string& defaultExtension,
                   std::string* chosen);
// The pairs in the dialog's own filter notation: "MIDI files\t*.{mid,midi}\nAll files\t*".
std::string ModalFilterText(const std::vector<std::string>& filters);

// Scripting for tests. A message box takes the next queued button answer, a file dialog the
// next queued file (an empty file cancels), and an unscripted question gets Cancel.
struct ModalScriptAnswer {
    int button = kAnswerCancel;
    std::string file;
};
struct ModalRecord {
    enum Kind { Message, OpenFile, SaveFile } kind;
    std::string text;     // message text or dialog start
    std::string caption;  // message caption or dialog title
    ModalIcon icon = ModalIcon::Information;
};
void ModalScript(const std::vector<ModalScriptAnswer>& answers);
void ModalScriptEnd();
// Every question asked since ModalScript, in order.
const std::vector<ModalRecord>& ModalScriptLog();
