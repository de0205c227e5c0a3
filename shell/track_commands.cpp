/*
 * Carries out the commands on tracks and their texts: each asks or informs the user where needed,
 * has the song changed, and brings the toolbar up to date. Removing and moving a track are
 * bracketed here with BeginEdit and EndEdit, with the renumbering inside the bracket. Duplicating,
 * merging and splitting are left to operations that return a result, which Finish turns into a new
 * current track or a message. Most commands work on g_view.currentTrack.
 */
#include "track_commands.h"

#include "controls.h"
#include "document.h"
#include "drum_tracks.h"
#include "edit_bracket.h"
#include "input_box.h"
#include "meta_texts.h"
#include "modal_questions.h"
#include "new_tracks.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "track_list.h"
#include "track_operations.h"
#include "view.h"

#include <cstdlib>
#include <vector>

namespace {

MidiSong* Song() { return g_document.song; }

// InputBox takes the present text and hands back the edited one in the same string. Anything but
// OK leaves the song's text as it was.
void EditText(uint16_t track, uint64_t flag, int titleLine, int promptLine) {
    std::string text = ReadMetaText(track, flag);
    if (InputBox(MainWindow(), UiString(titleLine), UiString(promptLine), text, kMaxMetaBytes) == kInputBoxOk)
        ReplaceMetaText(track, flag, text);
    RefreshToolbar();
}

// The command's own label serves as the caption of the message.
void Tell(int line, int command) {
    ModalMessage(UiString(line), UiString(CommandLabel(command)), ModalButtons::Ok, ModalIcon::Information);
}

// Says why an operation was not done; with it done, `current` becomes the current track.
void Finish(TrackOperationResult result, int command, uint32_t current) {
    // Several commands share a result, so the command decides the wording: nothing to split means
    // no notes when splitting by key, but no channels when splitting by channel. kFailed shows no
    // message, and the current track changes only on kDone.
    switch (result) {
    case TrackOperationResult::kDone: SelectTrack(current); break;
    case TrackOperationResult::kTooManyTracks:
        Tell(command == kCmdDuplicateTrack ? kUiTooManyTracks : kUiTooManyTracksToSplit, command);
        break;
    case TrackOperationResult::kNothingToSplit:
        Tell(command == kCmdSplitByKey ? kUiNoNotesToSplit : kUiNoChannelsToSplit, command);
        break;
    case TrackOperationResult::kTooFewTracks: Tell(kUiMergeNeedsTwo, command); break;
    case TrackOperationResult::kFailed: break;
    }
    RefreshToolbar();
}

}  // namespace

void AddTrack() {
    const uint64_t count = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
    // A failed count is not mistaken for a full song; the attempt is then left to
    // AppendNamedTrack, whose negative result means that no track is selected.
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
    // The last track is never removed. This is checked only after the question has been answered
    // with yes.
    if (MidiGet(Song(), MIDI_SONG_TRACK_COUNT) == 1) {
        ModalMessage(UiString(kUiLastTrack), UiString(kUiLastTrackCaption), ModalButtons::Ok,
                     ModalIcon::Information);
        return;
    }
    BeginEdit();
    EditRemoveTrack(g_view.currentTrack);
    // The number stays the same but now stands for another track: with track 1 of 0 to 3 removed,
    // the former track 2 is on show.
    SelectTrack(g_view.currentTrack);
    // Done before EndEdit, so that the new numbers belong to the same edit as the removal.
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
    // The entry is used as a track index counted from 0: in a song of four tracks, 3 is the
    // highest accepted.
    if (target >= MidiGet(Song(), MIDI_SONG_TRACK_COUNT)) {
        ModalMessage(UiString(kUiNoSuchTrack), UiString(kUiError), ModalButtons::Ok, ModalIcon::Information);
        return;
    }
    BeginEdit();
    EditSwapTracks(g_view.currentTrack, target);
    // The view follows the moved track to its new place; the track that stood there has taken the
    // old one.
    SelectTrack(target);
    RenumberTracks();
    EndEdit();
    RefreshToolbar();
}

void DuplicateCurrentTrack() {
    // Read before the operation runs, so that track + 1, the track to show afterwards, is counted
    // from the original even if the current track changes meanwhile.
    const uint32_t track = g_view.currentTrack;
    Finish(DuplicateTrack(track), kCmdDuplicateTrack, track + 1);
}

void MergeChosenTracks() {
    const std::vector<uint32_t> chosen = ChosenTracks();
    // The first chosen track becomes current after the merge. The test for an empty choice is
    // needed because front() on an empty vector is undefined.
    Finish(MergeTracks(chosen), kCmdMergeTracks, chosen.empty() ? 0 : chosen.front());
}

void SplitCurrentTrackByChannel() {
    const uint32_t track = g_view.currentTrack;
    Finish(SplitTrackByChannel(track), kCmdSplitByChannel, track + 1);
}

void SplitCurrentTrackByKey() {
    // As with the duplicate, the track after the one split is shown when the split is done.
    const uint32_t track = g_view.currentTrack;
    Finish(SplitTrackByKey(track), kCmdSplitByKey, track + 1);
}

void ToggleDrumTrack() { MarkDrumTrack(g_view.currentTrack, !IsDrumTrack(g_view.currentTrack)); }
