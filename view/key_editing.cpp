// The keyboard on the piano roll: notes move with the arrows, Q quantizes, digits pick the
// octave, letters play like a piano.
#include "view.h"

#include "change_notice.h"
#include "note_operations.h"
#include "note_preview.h"
#include "quantize.h"
#include "quantize_window.h"

#include <FL/Fl.H>

namespace {

constexpr int kOctave = 12;
constexpr int kStepsPerQuarter = 16;  // Left and Right move by a sixteenth of a quarter note

void Move(int32_t tickDelta, int32_t keyDelta) { MoveNotes(g_view.currentTrack, tickDelta, keyDelta); }

bool Ctrl() { return Fl::event_state(FL_CTRL) != 0; }

// A letter that sounds as a piano key: not with Ctrl or Alt, which make it a command (Ctrl+A
// alone also plays, as it always has).
bool PlaysAsLetter(int key) {
    if (Fl::event_state(FL_ALT | FL_META)) return false;
    return !Ctrl() || key == 'A';
}

}  // namespace

bool OnKeyDown(int key, bool repeat) {
    ViewState& v = g_view;
    const uint16_t track = v.currentTrack;
    const int32_t sixteenth = g_document.divisionCache / kStepsPerQuarter;
    switch (key) {
    case kKeyEscape:
        v.dragState = kDragNone;
        v.anchorTick = v.anchorKey = -1;
        break;
    case kKeyPageUp: Move(0, kOctave); break;
    case kKeyPageDown: Move(0, -kOctave); break;
    case kKeyEnd: GoToSongEnd(); break;
    case kKeyHome: RewindSong(); break;
    case kKeyLeft: Move(-sixteenth, 0); break;
    case kKeyUp: Move(0, 1); break;
    case kKeyRight: Move(sixteenth, 0); break;
    case kKeyDown: Move(0, -1); break;
    case kKeyDelete: DeleteSelection(track); break;
    case 'C':
        if (!Ctrl()) return false;
        CopySelection(track);
        break;
    case 'V':
        if (!Ctrl()) return false;
        PasteClipboard(track);
        break;
    case 'X':
        if (!Ctrl()) return false;
        CutSelection(track);
        break;
    case 'Q':
        // Ctrl+Q is the shell's; Q is no piano letter. A held Q quantizes once, as a strength
        // below 100 % would pull the notes further with every repeat.
        if (Fl::event_state(FL_CTRL | FL_ALT | FL_META)) return false;
        if (!repeat) QuantizeNotes(track, QuantizeSettingsForRun(v.grid));
        break;
    default:
        if (key >= '0' && key <= '9') {
            // The digit d puts key 12 d near the middle and makes the letters start there.
            SetKeyPosition(127 - kOctave * (key - '0'));
            break;
        }
        const bool selectAll = key == 'A' && Ctrl();
        if (selectAll) SelectAllNotes(track);
        const bool letter = KeyToSemitone(key) >= 0 && PlaysAsLetter(key);
        if (letter && !repeat) PianoLetterDown(key);
        // A held letter repeats without a repaint; a key that is no letter is not the view's.
        if (!selectAll && (!letter || repeat)) return letter;
        break;
    }
    NotifyChange(kNoticeRedraw);
    return true;
}

void OnKeyUp(int key) { PianoLetterUp(key); }
