// The keyboard on the piano roll: selected notes move with the arrows (which scroll the view
// when none is selected), Q quantizes, digits pick the octave, letters play like a piano.
#include "view.h"

#include "change_notice.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "note_operations.h"
#include "note_preview.h"
#include "quantize.h"
#include "quantize_window.h"
#include "step_input.h"
#include "text_resources.h"
#include "zoom.h"

#include <FL/Fl.H>

namespace {

constexpr int kOctave = 12;
constexpr int kStepsPerQuarter = 16;  // Left and Right move by a sixteenth of a quarter note

void Move(int32_t tickDelta, int32_t keyDelta) { MoveNotes(g_view.currentTrack, tickDelta, keyDelta); }

bool Ctrl() { return Fl::event_state(FL_CTRL) != 0; }

// The range and marker keys work without Ctrl, Alt or Meta only.
bool Plain() { return Fl::event_state(FL_CTRL | FL_ALT | FL_META) == 0; }

bool AnyNoteMarked(uint16_t track) {
    const EventCopy copy(g_document.song, track);
    for (uint32_t i = 0; i < copy.count; ++i)
        if (copy.events[i].mark != 0 && IsNoteStatus(copy.events[i].status)) return true;
    return false;
}

// An arrow or page key: moves the selected notes, or with none selected scrolls the view (up
// and down by a key or an octave, sideways by a tenth of the view).
void MoveOrScroll(int key, int32_t sixteenth) {
    struct Step {
        int key;
        int32_t tickDelta, keyDelta;
        int scrollRequest;  // of the vertical bar; -1 scrolls time
        int tenths;
    };
    static constexpr Step kSteps[] = {
        {kKeyPageUp, 0, kOctave, kScrollPageUp, 0},  {kKeyPageDown, 0, -kOctave, kScrollPageDown, 0},
        {kKeyUp, 0, 1, kScrollLineUp, 0},            {kKeyDown, 0, -1, kScrollLineDown, 0},
        {kKeyLeft, -1, 0, -1, -1},                   {kKeyRight, 1, 0, -1, 1},
    };
    for (const Step& step : kSteps) {
        if (step.key != key) continue;
        const bool marked = AnyNoteMarked(g_view.currentTrack);
        if (marked && step.tickDelta != 0) {
            // Moves in time have no command of their own to name their step.
            SetCommandStepName(UiString(kUiStepMoveNotes).c_str());
            Move(step.tickDelta * sixteenth, 0);
            SetCommandStepName(nullptr);
        } else if (marked) {
            Move(0, step.keyDelta);
        } else if (step.scrollRequest >= 0)
            OnVerticalScroll(step.scrollRequest, g_view.keyPosition);
        else
            ScrollTimeByTenths(step.tenths);
    }
}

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
        ClearTimeRange();
        break;
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: MoveOrScroll(key, sixteenth); break;
    case kKeyEnd: GoToSongEnd(); break;
    case kKeyHome: RewindSong(); break;
    case kKeyDelete: DeleteSelection(track); break;
    case kKeyBackspace:
        // Step input steps back; otherwise the key is not the view's.
        if (!g_stepInput.on) return false;
        StepBack(StepLengthTicks());
        break;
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
    case kKeyOpenBracket:
    case kKeyCloseBracket:
    case kKeyComma:
    case kKeyPeriod:
        if (!Plain()) return false;
        if (key == kKeyOpenBracket) SetRangeStartAtPlayPosition();
        else if (key == kKeyCloseBracket) SetRangeEndAtPlayPosition();
        else if (key == kKeyComma) GoToPreviousStop();
        else GoToNextStop();
        break;
    case 'M':
        // M is no piano letter. A held M asks once.
        if (!Plain()) return false;
        if (!repeat) AddMarkerAtPlayPosition();
        break;
    case 'Q':
        // Ctrl+Q is the shell's; Q is no piano letter. A held Q quantizes once, as a strength
        // below 100 % would pull the notes further with every repeat.
        if (Fl::event_state(FL_CTRL | FL_ALT | FL_META)) return false;
        if (!repeat) QuantizeCurrentTrack();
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

void QuantizeCurrentTrack() { QuantizeNotes(g_view.currentTrack, QuantizeSettingsForRun(g_view.grid)); }
