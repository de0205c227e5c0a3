#include "track_commands.h"

#include "controls.h"
#include "document.h"
#include "edit_bracket.h"
#include "input_box.h"
#include "meta_texts.h"
#include "modal_questions.h"
#include "new_tracks.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "view.h"

#include <cstdlib>

namespace {

MidiSong* Song() { return g_document.song; }

void EditText(uint16_t track, uint64_t flag, int titleLine, int promptLine) {
    std::string text = ReadMetaText(track, flag);
    if (InputBox(MainWindow(), UiString(titleLine), UiString(promptLine), text, kMaxMetaBytes) == kInputBoxOk)
        ReplaceMetaText(track, flag, text);
    RefreshToolbar();
}

}  // namespace

void AddTrack() {
    const uint64_t count = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
    if (count != MIDI_FAILURE && count >= kMaxSongTracks) {
        ModalMessage(UiString(kUiTooManyTracks), UiString(CommandLabel(kCmdAddTrack)), ModalButtons::Ok,
                     ModalIcon::Information);
        return;
    }
    const int32_t track = AppendNamedTrack();
    if (track >= 0) SelectTrack(static_cast<uint32_t>(track));
    RefreshToolbar();
}

void RemoveCurrentTrack() {
    if (ModalMessage(UiString(kUiRemoveQuestion), UiString(kUiRemoveCaption), ModalButtons::YesNo,
                     ModalIcon::Warning) != kAnswerYes)
        return;
    if (MidiGet(Song(), MIDI_SONG_TRACK_COUNT) == 1) {
        ModalMessage(UiString(kUiLastTrack), UiString(kUiLastTrackCaption), ModalButtons::Ok,
                     ModalIcon::Information);
        return;
    }
    BeginEdit();
    EditRemoveTrack(g_view.currentTrack);
    SelectTrack(g_view.currentTrack);
    RenumberTracks();
    EndEdit();
    RefreshToolbar();
}

void EditCopyright() { EditText(0, MIDI_FLAG_COPYRIGHT, kUiCopyrightTitle, kUiCopyrightPrompt); }

void EditTrackName() {
    EditText(g_view.currentTrack, MIDI_FLAG_TRACK_NAME, kUiTrackNameTitle, kUiTrackNamePrompt);
}

void EditInstrumentName() {
    EditText(g_view.currentTrack, MIDI_FLAG_INSTRUMENT_NAME, kUiInstrumentTitle, kUiInstrumentPrompt);
}

void EditTrackNumber() {
    uint8_t buffer[kMaxMetaBytes + 1] = {};
    long number = -1;
    if (AccessMetaEvent(kMetaRead, g_view.currentTrack, kWholeTrack, MIDI_FLAG_SEQUENCE_NUMBER, buffer,
                        sizeof buffer))
        number = (buffer[0] << 8) | buffer[1];
    std::string text = std::to_string(number);
    if (InputBox(MainWindow(), UiString(kUiTrackNumberTitle), UiString(kUiTrackNumberPrompt), text,
                 kMaxMetaBytes) != kInputBoxOk) {
        RefreshToolbar();
        return;
    }
    const uint16_t target = static_cast<uint16_t>(std::strtoll(text.c_str(), nullptr, 10));
    if (target >= MidiGet(Song(), MIDI_SONG_TRACK_COUNT)) {
        ModalMessage(UiString(kUiNoSuchTrack), UiString(kUiError), ModalButtons::Ok, ModalIcon::Information);
        return;
    }
    BeginEdit();
    EditSwapTracks(g_view.currentTrack, target);
    SelectTrack(target);
    RenumberTracks();
    EndEdit();
    RefreshToolbar();
}
