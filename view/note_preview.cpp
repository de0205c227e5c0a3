/*
 * Sounds single keys on the song's MIDI output and turns typed letters into piano keys. A letter's
 * semitone is added to a base octave taken from the view's scroll position, and g_heldLetters
 * pairs the press with its release. Sound is held back during a drag or while the song plays, but
 * step input still gets the letters.
 */
#include "note_preview.h"

#include "channel_search.h"
#include "document.h"
#include "midi_message.h"
#include "midi_out.h"
#include "step_input.h"
#include "view_state.h"

#include <map>

namespace {

constexpr uint8_t kPreviewVelocity = 64;
constexpr uint8_t kFullLevel = 127, kCentre = 64;

// The key each held piano letter sounds.
std::map<int, int> g_heldLetters;

MidiOut* Output() {
    const uint64_t handle = MidiGet(g_document.song, MIDI_SONG_OUTPUT);
    if (handle == MIDI_FAILURE) return nullptr;
    return reinterpret_cast<MidiOut*>(static_cast<uintptr_t>(handle));
}

bool MaySound() {
    return g_view.dragState == kDragNone && MidiGet(g_document.song, MIDI_SONG_STATE) != MIDI_STATE_PLAYING;
}

// Rounds down to a multiple of 12: position 67 gives 60 / 12 * 12 = 60, and position 70 gives 57 /
// 12 * 12 = 48.
int BaseKey() { return (127 - g_view.keyPosition) / 12 * 12; }


uint8_t OrZero(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value); }

}  // namespace

int64_t StepLengthTicks() {
    if (g_view.noteLengthMode < kModeFirstLength || g_view.noteLengthMode > kModeLast) return 0;
    return NoteLengthTicks(g_view.noteLengthMode, g_document.divisionCache);
}

void AllSoundOff() {
    if (!MaySound()) return;
    MidiOut* out = Output();
    for (int channel = 0; channel < kMidiChannels; ++channel)
        midi_out_send(out, ShortMessageWord(ChannelStatus(kControlChangeStatus, channel), kAllSoundOffController, 0));
}

void PreviewNoteOn(int key) {
    if (!MaySound() || key < 0 || key >= kMidiKeys) return;
    const TrackChannelState state = FindTrackChannelState(g_view.currentTrack, -1);
    if (state.channel < 0) return;
    MidiOut* out = Output();
    const uint8_t control = ChannelStatus(kControlChangeStatus, state.channel);
    // The order matters: a bank select takes effect only with the program change after it, and the
    // note has to follow both to sound with that program.
    const uint32_t messages[] = {
        ShortMessageWord(control, kBankSelectMsbController, OrZero(state.bankMsb)),
        ShortMessageWord(control, kBankSelectLsbController, OrZero(state.bankLsb)),
        ShortMessageWord(control, kVolumeController, kFullLevel),
        ShortMessageWord(control, kPanController, kCentre),
        ShortMessageWord(control, kExpressionController, kFullLevel),
        ShortMessageWord(ChannelStatus(kProgramChangeStatus, state.channel), OrZero(state.program)),
        ShortMessageWord(ChannelStatus(kNoteOnStatus, state.channel), static_cast<uint8_t>(key), kPreviewVelocity),
    };
    for (uint32_t message : messages) midi_out_send(out, message);
}

int KeyToSemitone(int letter) {
    static const char kLetters[] = "AWSEDFTGYHUJKOLP";
    for (int s = 0; kLetters[s]; ++s)
        if (kLetters[s] == letter) return s;
    return -1;
}

void PianoLetterDown(int letter) {
    const int semitone = KeyToSemitone(letter);
    if (semitone < 0 || g_heldLetters.count(letter)) return;  // held down: the key repeats
    const int key = semitone + BaseKey();
    // Kept because the view may scroll before the release, and the note-off must name the key that
    // was started, not one counted from the new base.
    g_heldLetters[letter] = key;
    if (StepLengthTicks() > 0) StepKeyDown(key, kPreviewVelocity);
    PreviewNoteOn(key);
}

void PianoLetterUp(int letter) {
    auto held = g_heldLetters.find(letter);
    if (held == g_heldLetters.end()) return;
    const int key = held->second;
    g_heldLetters.erase(held);
    // Comes before the sound check, so that step input learns of the release even when no note-off
    // is sent.
    StepKeyUp(key, StepLengthTicks());
    if (!MaySound() || key >= kMidiKeys) return;
    const int channel = FindTrackChannelState(g_view.currentTrack, -1).channel;
    if (channel < 0) return;
    midi_out_send(Output(), ShortMessageWord(ChannelStatus(kNoteOffStatus, channel), static_cast<uint8_t>(key), 0));
}

// A release that arrives after this finds no entry and does nothing.
void ForgetPianoLetters() { g_heldLetters.clear(); }
