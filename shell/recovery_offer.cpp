/*
 * Goes through the left copies one question at a time, until a song is restored or no copy
 * remains. The answer settles that copy alone: it is adopted and loaded, deleted, or passed over.
 * When adopting or loading fails, the loop goes on to the next copy, so one bad copy does not end
 * the offers. If adopting found damage, a warning with the details follows the restore.
 */
#include "recovery_offer.h"

#include "file_commands.h"
#include "modal_questions.h"
#include "recovery_copy.h"
#include "text_resources.h"

#include <ctime>

namespace {

std::string TimeText(std::time_t time) {
    std::tm local {};
    char text[32];
    // With a four-digit year the text takes 16 characters and the closing null, well within the 32
    // bytes. When either call fails the result is empty, and the question shows its label with no
    // time after it.
    if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return std::string();
    return text;
}

std::string CopiedSongText(const LeftCopy& copy) {
    // The damage is tested first, so a path from an unreadable note is not shown as the song's.
    if (copy.noteDamaged) return UiString(kUiNoteUnreadable);
    return copy.songPath.empty() ? UiString(kUiUntitled) : copy.songPath;
}

// Says, as opening a damaged file does, how much of the copy could be read and where it is
// damaged, and that the song restored is tied to no file.
void TellRestoredInPart(const LeftCopy& copy, const AdoptedCopy& adopted) {
    std::string text = UiString(kUiDamagedFile) + "\n\n" + copy.copyPath + "\n\n";
    if (adopted.readInPart) {
        if (!adopted.damagedAt.empty()) text += adopted.damagedAt + "\n";
        text += UiString(kUiTracksRead) + std::to_string(adopted.tracksRead) + UiString(kUiTracksOf) +
                std::to_string(adopted.tracksAnnounced) + "\n";
        if (adopted.cutShort) text += UiString(kUiCutShort);
    }
    // Independent of the part above: the song, the steps or both may be damaged, and each adds its
    // own text.
    if (adopted.stepsDamaged)
        text += UiString(kUiStepsDamagedAt) + std::to_string(adopted.stepsDamagedAtByte) + UiString(kUiStepsLeftOut);
    text += "\n\n" + UiString(kUiRestoredUntied);
    if (!copy.noteDamaged && !copy.songPath.empty()) text += "\n" + copy.songPath;
    ModalMessage(text, UiString(kUiProgramName), ModalButtons::Ok, ModalIcon::Warning);
}

}  // namespace

bool OfferLeftRecoveryCopies() {
    for (const LeftCopy& copy : LeftRecoveryCopies()) {
        const std::string text = UiString(kUiRestoreIntro) + "\n\n" + CopiedSongText(copy) + "\n" +
                                 UiString(kUiCopiedAt) + TimeText(copy.madeAt) + "\n\n" + UiString(kUiRestoreQuestion);
        switch (ModalMessage(text, UiString(kUiRestoreCaption), ModalButtons::YesNoCancel, ModalIcon::Question)) {
        case kAnswerYes: {
            const AdoptedCopy adopted = AdoptRecoveryCopy(copy);
            if (adopted.path.empty()) {
                ModalMessage(adopted.failure, UiString(kUiError), ModalButtons::Ok, ModalIcon::Error);
                continue;
            }
            // A song restored in part is tied to no file, so that saving it asks for a name.
            if (!RestoreSongFile(adopted.path, adopted.Damaged() || copy.noteDamaged ? std::string() : copy.songPath))
                continue;
            // Reached only once the song is loaded, since a failed load has already moved on to
            // the next copy.
            NoteRecoveryCopyCurrent();
            // A damaged note alone brings no second message: the question has already shown that
            // the note is unreadable.
            if (adopted.Damaged()) TellRestoredInPart(copy, adopted);
            return true;
        }
        case kAnswerNo: DiscardRecoveryCopy(copy); break;
        default: break;
        }
    }
    return false;
}
