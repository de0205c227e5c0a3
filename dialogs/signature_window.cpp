#include "signature_window.h"

#include "appearance.h"
#include "dialog_button.h"
#include "document.h"
#include "engine_copies.h"
#include "menu_entries.h"
#include "meter_map.h"
#include "number_field.h"
#include "signatures.h"
#include "text_resources.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Client layout, in pixels at a UI scale of 100 %: a row of the two kinds, the time signature's two rows, the key's
// two rows, the buttons. The number fields end where their up-down buttons begin.
constexpr int kWidth = 248, kHeight = 156;
constexpr int kLeft = 4, kHalfWidth = 120, kFullWidth = 240;
constexpr int kLabelWidth = 152, kControlLeft = 160, kControlWidth = 84;
constexpr int kKindTop = 4, kNumeratorTop = 28, kDenominatorTop = 52, kKeyTop = 76, kModeTop = 100;
constexpr int kRowHeight = 20;
constexpr int kButtonTop = 128;
constexpr int kOkLeft = 112;
constexpr int kFontSize = 12;
constexpr int kMaxSharps = 7;  // the key list runs from seven flats to seven sharps

enum Kind : int { kTimeKind = 0, kKeyKind = 1 };

struct SignatureForm {
    Fl_Window* window = nullptr;
    Fl_Round_Button* kinds[2] = {};
    Fl_Group* kindRows[2] = {};  // the rows of each kind, usable while it is chosen
    NumberField* numerator = nullptr;
    NumberField* denominator = nullptr;
    Fl_Choice* key = nullptr;
    MenuEntries keyEntries;
    Fl_Round_Button* minor = nullptr;
    uint16_t track = 0;
    int64_t tick = 0;
    bool there[2] = {};      // a readable signature of each kind stands at the tick
    bool eitherKind = false;  // the user chooses the kind
    bool changed = false;
};

bool IsPowerOfTwo(int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

void StepNumerator(NumberField* field, int direction) {
    field->ShowNumber(std::clamp<int64_t>(field->Number() + direction, 1, kMaxNumerator));
}

// The next power of two up or down, 1 to 64; a typed number between two steps to one of them.
void StepDenominator(NumberField* field, int direction) {
    const int64_t value = field->Number();
    int64_t stepped = value;
    for (int exponent = 0; exponent <= kMaxDenominatorExponent; ++exponent) {
        const int64_t power = int64_t{1} << exponent;
        if (direction < 0 && power < value) stepped = power;
        if (direction > 0 && power > value) {
            stepped = power;
            break;
        }
    }
    if (stepped != value) field->ShowNumber(stepped);
}

// The keys of the mode, from seven flats to seven sharps, with the one shown kept.
void FillKeys(SignatureForm& form) {
    const int shown = form.key->value();
    std::vector<std::string> names;
    for (int sharps = -kMaxSharps; sharps <= kMaxSharps; ++sharps) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(static_cast<int8_t>(sharps)),
                                  static_cast<uint8_t>(form.minor->value() ? 1 : 0)};
        names.push_back(KeySignatureLabel(bytes, sizeof bytes));
    }
    form.key->menu(FillMenuEntries(form.keyEntries, names));
    form.key->value(shown);
}

// The title says what OK does with the kind chosen: changes the signature of that kind at the
// tick, or inserts one; where the user chooses the kind and none of either stands, it inserts
// a signature.
int Title(const SignatureForm& form, int kind) {
    if (form.eitherKind && !form.there[kTimeKind] && !form.there[kKeyKind]) return kUiInsertSignature;
    if (kind == kTimeKind) return form.there[kTimeKind] ? kUiChangeTimeSignature : kUiInsertTimeSignature;
    return form.there[kKeyKind] ? kUiChangeKeySignature : kUiInsertKeySignature;
}

void ShowKind(SignatureForm& form, int kind) {
    form.window->copy_label(UiString(Title(form, kind)).c_str());
    form.kinds[kind]->setonly();
    for (int other = 0; other < 2; ++other) {
        if (other == kind) form.kindRows[other]->activate();
        else form.kindRows[other]->deactivate();
    }
}

void OnKind(Fl_Widget* widget, void* data) {
    SignatureForm& form = *static_cast<SignatureForm*>(data);
    ShowKind(form, widget == form.kinds[kKeyKind] ? kKeyKind : kTimeKind);
}

void OnMode(Fl_Widget*, void* data) { FillKeys(*static_cast<SignatureForm*>(data)); }

// Numbers the time signature cannot hold are refused; the change is one edit.
void OnOk(Fl_Widget*, void* data) {
    SignatureForm& form = *static_cast<SignatureForm*>(data);
    const uint64_t stateBefore = CurrentStateId(g_document.history);
    if (form.kinds[kTimeKind]->value()) {
        if (!form.numerator->InRange()) {
            form.numerator->Refuse();
            return;
        }
        if (!form.denominator->InRange() || !IsPowerOfTwo(form.denominator->Number())) {
            form.denominator->Refuse();
            return;
        }
        PlaceTimeSignature(form.track, form.tick, static_cast<int>(form.numerator->Number()),
                           static_cast<int>(form.denominator->Number()));
    } else {
        const KeySignature key{form.key->value() - kMaxSharps, form.minor->value() != 0};
        PlaceKeySignature(form.track, form.tick, key);
    }
    form.changed = CurrentStateId(g_document.history) != stateBefore;
    form.window->hide();
}

// Cancel, Escape and the window's close button.
void OnCancel(Fl_Widget*, void* data) { static_cast<SignatureForm*>(data)->window->hide(); }

// The last readable key signature at or before `tick` on any track (of two at one tick, the
// later track's, as with time signatures); C major where there is none.
KeySignature KeyInForce(int64_t tick) {
    MidiSong* song = g_document.song;
    KeySignature inForce;
    int64_t inForceTick = -1;
    const uint64_t tracks = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; tracks != MIDI_FAILURE && track < tracks; ++track) {
        const FilterCopy keys(song, track, 0, static_cast<uint64_t>(tick), MIDI_UNIT_TICKS, MIDI_FLAG_KEY_SIGNATURE);
        for (uint32_t r = keys.count; r-- > 0;) {
            const uint64_t index = static_cast<uint64_t>(keys.records[r].first);
            const EventCopy event(song, track, index, index);
            KeySignature key;
            if (event.count == 0 || !ReadKeySignature(event.events[0].data.block, event.events[0].length, &key))
                continue;
            if (event.events[0].tick >= inForceTick) {
                inForce = key;
                inForceTick = event.events[0].tick;
            }
            break;
        }
    }
    return inForce;
}

void Label(int top, int text) { DialogLabel(Scaled(kLeft), top, Scaled(kLabelWidth), Scaled(kRowHeight), text); }

Fl_Round_Button* Radio(int x, int top, int label, Fl_Callback* callback, SignatureForm* form) {
    return DialogRadioButton(x, top, Scaled(kHalfWidth), Scaled(kRowHeight), label, callback, form);
}

// A group of its own: each set of radio buttons is one, and each kind's rows are enabled together.
Fl_Group* Rows(int top, int rows) {
    return DialogGroup(Scaled(kLeft), top, Scaled(kFullWidth), rows * Scaled(kRowHeight));
}

}  // namespace

bool OpenSignatureWindow(Fl_Window* owner, uint16_t track, int64_t tick, uint64_t kind) {
    if (owner == nullptr || tick < 0) return false;
    SignatureForm form;
    form.track = track;
    form.tick = tick;
    TimeSignature time;
    const bool timeThere = ReadTimeSignatureAt(track, tick, &time);
    if (!timeThere) {
        const BarSpan bar = BarAt(CurrentMeterMap(), tick);
        time.numerator = bar.numerator;
        time.denominatorExponent = bar.denominatorExponent;
    }
    KeySignature key;
    const bool keyThere = ReadKeySignatureAt(track, tick, &key);
    if (!keyThere) key = KeyInForce(tick);

    form.there[kTimeKind] = timeThere;
    form.there[kKeyKind] = keyThere;
    form.eitherKind = kind == 0;

    Fl_Double_Window window(Fl::w() / 2 - Scaled(kWidth) / 2, Fl::h() / 2 - Scaled(kHeight) / 2, Scaled(kWidth),
                            Scaled(kHeight));
    form.window = &window;
    Fl_Group* kinds = Rows(Scaled(kKindTop), 1);
    form.kinds[kTimeKind] = Radio(Scaled(kLeft), Scaled(kKindTop), kUiTimeSignatureKind, OnKind, &form);
    form.kinds[kKeyKind] =
        Radio(Scaled(kLeft) + Scaled(kHalfWidth), Scaled(kKindTop), kUiKeySignatureKind, OnKind, &form);
    kinds->end();
    // A window for one kind shows which; only a new signature can be of either.
    if (kind != 0) kinds->deactivate();

    const int spinWidth = Fl::scrollbar_size();
    form.kindRows[kTimeKind] = Rows(Scaled(kNumeratorTop), 2);
    Label(Scaled(kNumeratorTop), kUiBeatsPerBar);
    form.numerator = AddNumberField(Scaled(kControlLeft), Scaled(kNumeratorTop), Scaled(kControlWidth) - spinWidth,
                                    Scaled(kRowHeight), 1, kMaxNumerator,
                                    [&form](int direction) { StepNumerator(form.numerator, direction); });
    form.numerator->ShowNumber(time.numerator);
    Label(Scaled(kDenominatorTop), kUiBeatNote);
    form.denominator = AddNumberField(Scaled(kControlLeft), Scaled(kDenominatorTop), Scaled(kControlWidth) - spinWidth,
                                      Scaled(kRowHeight), 1, int64_t{1} << kMaxDenominatorExponent,
                                      [&form](int direction) { StepDenominator(form.denominator, direction); });
    form.denominator->ShowNumber(int64_t{1} << time.denominatorExponent);
    form.kindRows[kTimeKind]->end();

    form.kindRows[kKeyKind] = Rows(Scaled(kKeyTop), 2);
    Label(Scaled(kKeyTop), kUiKeyLabel);
    form.key = new Fl_Choice(Scaled(kControlLeft), Scaled(kKeyTop), Scaled(kControlWidth), Scaled(kRowHeight));
    form.key->textsize(Scaled(kFontSize));
    Radio(Scaled(kLeft), Scaled(kModeTop), kUiMajor, OnMode, &form)->value(key.minor ? 0 : 1);
    form.minor = Radio(Scaled(kLeft) + Scaled(kHalfWidth), Scaled(kModeTop), kUiMinor, OnMode, &form);
    form.minor->value(key.minor ? 1 : 0);
    form.kindRows[kKeyKind]->end();
    FillKeys(form);
    form.key->value(key.sharps + kMaxSharps);

    DialogOkCancel(kOkLeft, kButtonTop, OnOk, OnCancel, &form);
    window.callback(OnCancel, &form);
    window.end();
    window.set_modal();
    // A new signature where only a key signature stands starts as that one.
    const bool keyAlone = kind == 0 && keyThere && !timeThere;
    const int shownKind = kind == MIDI_FLAG_KEY_SIGNATURE || keyAlone ? kKeyKind : kTimeKind;
    ShowKind(form, shownKind);

    window.show();
    if (shownKind == kKeyKind) form.key->take_focus();
    else form.numerator->SelectAll();
    while (window.shown()) Fl::wait();
    return form.changed;
}
