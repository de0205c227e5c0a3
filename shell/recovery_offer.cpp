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
    if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0)
        return std::string();
    return text;
}

}  // namespace

bool OfferLeftRecoveryCopies() {
    for (const LeftCopy& copy : LeftRecoveryCopies()) {
        const std::string text = UiString(kUiRestoreIntro) + "\n\n" +
                                 (copy.songPath.empty() ? UiString(kUiUntitled) : copy.songPath) + "\n" +
                                 UiString(kUiCopiedAt) + TimeText(copy.madeAt) + "\n\n" + UiString(kUiRestoreQuestion);
        switch (ModalMessage(text, UiString(kUiRestoreCaption), ModalButtons::YesNoCancel, ModalIcon::Question)) {
        case kAnswerYes: {
            const std::string adopted = AdoptRecoveryCopy(copy);
            if (adopted.empty() || !RestoreSongFile(adopted, copy.songPath)) continue;
            NoteRecoveryCopyCurrent();
            return true;
        }
        case kAnswerNo: DiscardRecoveryCopy(copy); break;
        default: break;
        }
    }
    return false;
}
