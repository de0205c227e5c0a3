#include "command_table.h"

#include "appearance_settings.h"
#include "combo_values.h"
#include "controls.h"
#include "decoder_window.h"
#include "division_combo.h"
#include "document.h"
#include "edit_bracket.h"
#include "event_list_window.h"
#include "file_commands.h"
#include "file_facts.h"
#include "filter_window.h"
#include "help_window.h"
#include "idle_loop.h"
#include "input_commands.h"
#include "marker_window.h"
#include "midi_function_windows.h"
#include "midi_functions.h"
#include "modal_questions.h"
#include "note_fields.h"
#include "note_operations.h"
#include "quantize_window.h"
#include "resolution_change.h"
#include "section_commands.h"
#include "text_resources.h"
#include "toolbar_state.h"
#include "track_commands.h"
#include "transport_sync.h"
#include "undo_history.h"
#include "undo_history_window.h"
#include "velocity_window.h"
#include "view.h"
#include "zoom.h"

#include <FL/Fl.H>

#include <string>

namespace {

MidiSong* Song() { return g_document.song; }

void Play() { MidiPlay(Song()); }
void Pause() { MidiPause(Song()); }
// Stop also ends a take, with the song stopped.
void Stop() {
    if (Recording()) EndRecording(true);
    MidiStop(Song());
}

void ToggleMute() {
    const uint64_t muted = MidiTrackGet(Song(), g_view.currentTrack, MIDI_TRACK_MUTED);
    MidiTrackSet(Song(), g_view.currentTrack, MIDI_TRACK_MUTED, muted == 0 ? 1 : 0);
}

// Solo belongs to the track, as mute does; several tracks may be soloed.
void ToggleSolo() {
    const uint64_t soloed = MidiTrackGet(Song(), g_view.currentTrack, MIDI_TRACK_SOLOED);
    MidiTrackSet(Song(), g_view.currentTrack, MIDI_TRACK_SOLOED, soloed == 0 ? 1 : 0);
}

void ToggleTrackList() { ShowTrackList(!g_view.trackListShown); }
void ToggleOtherTracks() { ShowOtherTracks(!g_view.otherTracksShown); }
void ToggleOverview() { ShowOverview(!g_view.overviewShown); }

void ToggleLoop() { MidiSet(Song(), MIDI_SONG_LOOP, MidiGet(Song(), MIDI_SONG_LOOP) == 0 ? 1 : 0); }

void Save() { SaveSong(g_document.currentPath); }
void SaveAs() { SaveSong(""); }
void New() { NewSong(); }
// A page that is not there is named in a message rather than shown as the view's error.
void OpenPage(const std::string& relative) {
    const std::string path = DataFile(relative);
    if (file_is_regular(path))
        ShowHelpPage(path);
    else
        ModalMessage(UiString(kUiHelpPageMissing) + "\n\n" + path, UiString(kUiProgramName), ModalButtons::Ok,
                     ModalIcon::Warning);
}

void OpenHelp() { OpenPage("help.html"); }
void OpenDocumentation() { OpenPage("documentation/index.html"); }

void ShowAbout() {
    ModalMessage(UiString(kUiAboutText), UiString(kUiAboutCaption), ModalButtons::Ok, ModalIcon::Information);
}

void Cut() { CutSelection(g_view.currentTrack); }
void Copy() { CopySelection(g_view.currentTrack); }
void Paste() { PasteClipboard(g_view.currentTrack); }
void Delete() { DeleteSelection(g_view.currentTrack); }
void SelectAll() { SelectAllNotes(g_view.currentTrack); }
void TransposeUp() { MoveNotes(g_view.currentTrack, 0, 1); }
void TransposeDown() { MoveNotes(g_view.currentTrack, 0, -1); }
void OctaveUp() { MoveNotes(g_view.currentTrack, 0, 12); }
void OctaveDown() { MoveNotes(g_view.currentTrack, 0, -12); }

void ChooseTrack() {
    const int entry = SelectedEntry(kComboTrack);
    if (entry >= 0) SelectTrack(static_cast<uint32_t>(entry));
}

void ChooseDevice() {
    if (SelectedEntry(kComboDevice) >= 0) SelectOutputDevice();
}

void ChooseZoom() {
    const int entry = SelectedEntry(kComboZoom);
    if (entry >= 0) SetZoomPercent(ComboValue(kComboZoom, entry));
}

// A division picked from the box changes the resolution, rescaling the song unless Shift is
// held. Text typed into the box is not taken: the box shows the song's division again.
void ChooseDivision() {
    const int entry = SelectedEntry(kComboDivision);
    Fl_Widget* combo = Control(kComboDivision);
    const int32_t division = ComboValue(kComboDivision, entry);
    const bool picked = entry >= 0 && combo && DivisionText(combo) == std::to_string(division) + UiString(kUiTicks);
    int32_t scrollTick = g_view.scrollTick;
    if (picked && ChangeResolution(static_cast<uint32_t>(division), !Fl::event_state(FL_SHIFT), &scrollTick))
        SetScrollTick(scrollTick);
    RefreshToolbar();
}

void OpenFilter() { OpenFilterWindow(HomeFolder()); }
void OpenDecoder() { ShowDecoder(Song(), g_document.currentPath, HomeFolder()); }

void ChooseLane() {
    const int entry = SelectedEntry(kComboLane);
    if (entry >= 0) SetControllerLane(static_cast<ControllerLane>(ComboValue(kComboLane, entry)));
}

void ChooseGrid() {
    const int entry = SelectedEntry(kComboGrid);
    if (entry >= 0) SetGrid(static_cast<GridId>(ComboValue(kComboGrid, entry)));
}

// The keyboard goes back to the piano roll, where Q quantizes with what the window chose.
void OpenQuantize() {
    OpenQuantizeWindow(MainWindow(), g_view.grid, g_view.currentTrack);
    FocusView();
}

// Shaping velocities and controllers: the lane's line tool and its curve, and the velocity window
// for the current track; the keyboard then goes back to the piano roll.
void ToggleLineTool() { g_view.lineTool = !g_view.lineTool; }
void ToggleCurvedLines() { g_view.curvedLines = !g_view.curvedLines; }
void OpenVelocity() {
    OpenVelocityWindow(MainWindow(), g_view.currentTrack);
    FocusView();
}

void UndoStep() { Undo(); }
void RedoStep() { Redo(); }
void ZoomIn() { ZoomTimeAtPlayLine(1); }
void ZoomOut() { ZoomTimeAtPlayLine(-1); }
void TallerKeys() { ZoomKeys(1); }
void ShorterKeys() { ZoomKeys(-1); }

// The MIDI functions that ask for numbers open their window for the current track; the keyboard
// then goes back to the piano roll.
void RunMidiFunction(void (*open)(Fl_Window*, uint16_t)) {
    open(MainWindow(), g_view.currentTrack);
    FocusView();
}

// What the shell does after a command: the buttons show the player's and the tools' state,
// and the view is repainted.
enum After : unsigned { kAfterNothing = 0, kAfterButtons = 1, kAfterRepaint = 2 };

struct Command {
    int id;
    void (*run)();
    unsigned after;
};

constexpr Command kCommands[] = {
    {kCmdNew, New, kAfterRepaint},
    {kCmdOpen, OpenSong, kAfterRepaint},
    {kCmdSave, Save, kAfterRepaint},
    {kCmdSaveAs, SaveAs, kAfterRepaint},
    {kCmdPlay, Play, kAfterButtons | kAfterRepaint},
    {kCmdRewind, RewindSong, kAfterRepaint},
    {kCmdPause, Pause, kAfterButtons | kAfterRepaint},
    {kCmdToEnd, GoToSongEnd, kAfterRepaint},
    {kCmdStop, Stop, kAfterButtons | kAfterRepaint},
    {kCmdMute, ToggleMute, kAfterButtons | kAfterRepaint},
    {kCmdSolo, ToggleSolo, kAfterButtons | kAfterRepaint},
    {kCmdLoop, ToggleLoop, kAfterButtons | kAfterRepaint},
    {kCmdAddTrack, AddTrack, kAfterRepaint},
    {kCmdRemoveTrack, RemoveCurrentTrack, kAfterRepaint},
    {kCmdCopyright, EditCopyright, kAfterRepaint},
    {kCmdTrackName, EditTrackName, kAfterRepaint},
    {kCmdTrackNumber, EditTrackNumber, kAfterNothing},
    {kCmdInstrumentName, EditInstrumentName, kAfterRepaint},
    {kCmdHelp, OpenHelp, kAfterRepaint},
    {kCmdAbout, ShowAbout, kAfterRepaint},
    {kCmdDocumentation, OpenDocumentation, kAfterRepaint},
    {kCmdCut, Cut, kAfterRepaint},
    {kCmdCopy, Copy, kAfterNothing},
    {kCmdPaste, Paste, kAfterRepaint},
    {kCmdDelete, Delete, kAfterRepaint},
    {kCmdSelectAll, SelectAll, kAfterRepaint},
    {kCmdTransposeUp, TransposeUp, kAfterRepaint},
    {kCmdTransposeDown, TransposeDown, kAfterRepaint},
    {kCmdOctaveUp, OctaveUp, kAfterRepaint},
    {kCmdOctaveDown, OctaveDown, kAfterRepaint},
    {kCmdFilter, OpenFilter, kAfterRepaint},
    {kCmdDecoder, OpenDecoder, kAfterRepaint},
    {kComboTrack, ChooseTrack, kAfterButtons | kAfterRepaint},
    {kComboDevice, ChooseDevice, kAfterButtons | kAfterRepaint},  // thru follows the output
    {kComboZoom, ChooseZoom, kAfterRepaint},
    {kComboDivision, ChooseDivision, kAfterRepaint},
    {kComboLane, ChooseLane, kAfterRepaint},
    {kComboGrid, ChooseGrid, kAfterRepaint},
    {kCmdQuantize, OpenQuantize, kAfterRepaint},
    {kCmdUndo, UndoStep, kAfterNothing},
    {kCmdRedo, RedoStep, kAfterNothing},
    {kCmdExportAudio, ExportSongAudio, kAfterButtons | kAfterRepaint},
    {kCmdZoomIn, ZoomIn, kAfterButtons | kAfterRepaint},
    {kCmdZoomOut, ZoomOut, kAfterButtons | kAfterRepaint},
    {kCmdTallerKeys, TallerKeys, kAfterRepaint},
    {kCmdShorterKeys, ShorterKeys, kAfterRepaint},
    {kCmdQuit, RequestClose, kAfterNothing},
    {kCmdSettings, OpenSettings, kAfterRepaint},
    {kCmdTransportOff, [] { ChooseTransportMode(TransportMode::kOff); }, kAfterNothing},
    {kCmdTransportFollow, [] { ChooseTransportMode(TransportMode::kFollow); }, kAfterButtons},
    {kCmdTransportLead, [] { ChooseTransportMode(TransportMode::kLead); }, kAfterButtons},
    {kCmdMidiClock, ToggleClockOut, kAfterNothing},
    {kCmdTrackList, ToggleTrackList, kAfterButtons | kAfterRepaint},
    {kCmdOtherTracks, ToggleOtherTracks, kAfterButtons | kAfterRepaint},
    {kCmdOverview, ToggleOverview, kAfterButtons | kAfterRepaint},
    {kComboInput, ChooseInputDevice, kAfterButtons},
    {kCmdRecord, ToggleRecord, kAfterButtons | kAfterRepaint},
    {kCmdThru, ToggleThru, kAfterButtons},
    {kCmdMetronome, ToggleMetronome, kAfterButtons},
    {kCmdStepInput, ToggleStepInput, kAfterButtons | kAfterRepaint},
    // The time range (the player's loop follows it, loop_range.h) and the markers.
    {kCmdRangeStart, SetRangeStartAtPlayPosition, kAfterRepaint},
    {kCmdRangeEnd, SetRangeEndAtPlayPosition, kAfterRepaint},
    {kCmdClearRange, ClearTimeRange, kAfterRepaint},
    {kCmdPreviousMarker, GoToPreviousStop, kAfterRepaint},
    {kCmdNextMarker, GoToNextStop, kAfterRepaint},
    {kCmdAddMarker, AddMarkerAtPlayPosition, kAfterRepaint},
    {kCmdMarkerList, [] { ShowMarkerList([](uint32_t tick) { GoToTick(tick); }); }, kAfterNothing},
    // The event list and the undo history: windows of their own beside the main one.
    {kCmdEventList, [] { ShowEventList(MainWindow(), []() -> uint32_t { return g_view.currentTrack; }); },
     kAfterNothing},
    {kCmdUndoHistory, [] { ShowUndoHistory(MainWindow()); }, kAfterNothing},
    // Track operations and the drum mark (track_commands.h).
    {kCmdDuplicateTrack, DuplicateCurrentTrack, kAfterRepaint},
    {kCmdMergeTracks, MergeChosenTracks, kAfterRepaint},
    {kCmdSplitByChannel, SplitCurrentTrackByChannel, kAfterRepaint},
    {kCmdSplitByKey, SplitCurrentTrackByKey, kAfterRepaint},
    {kCmdDrumTrack, ToggleDrumTrack, kAfterButtons | kAfterRepaint},
    // Lines in the lane and the velocity window.
    {kCmdLineTool, ToggleLineTool, kAfterNothing},
    {kCmdCurvedLines, ToggleCurvedLines, kAfterNothing},
    {kCmdVelocity, OpenVelocity, kAfterRepaint},
    {kCmdCycleReplaces, TogglePassReplaces, kAfterNothing},
    // The note fields and the MIDI functions. Select the Same Key takes the keys of the selected
    // notes, or the key under the pointer when none is selected.
    {kCmdNoteFields, [] { ShowNoteFields(!NoteFieldsShown()); }, kAfterButtons | kAfterRepaint},
    {kCmdHumanize, [] { RunMidiFunction(OpenHumanizeWindow); }, kAfterRepaint},
    {kCmdLegato, [] { LegatoNotes(g_view.currentTrack); }, kAfterRepaint},
    {kCmdFixedLength, [] { RunMidiFunction(OpenFixedLengthWindow); }, kAfterRepaint},
    {kCmdTransposeBy, [] { RunMidiFunction(OpenTransposeWindow); }, kAfterRepaint},
    {kCmdSelectKeys, [] { RunMidiFunction(OpenSelectKeysWindow); }, kAfterRepaint},
    {kCmdSelectVelocities, [] { RunMidiFunction(OpenSelectVelocitiesWindow); }, kAfterRepaint},
    {kCmdSelectChannel, [] { RunMidiFunction(OpenSelectChannelWindow); }, kAfterRepaint},
    {kCmdSelectSameKey, [] { SelectSameKeys(g_view.currentTrack, g_view.mouseKey); }, kAfterRepaint},
    // Section edits across every track: the range's time, bars at the play position, the
    // section clipboard (section_commands.h).
    {kCmdInsertBars, InsertBarsAtPlayPosition, kAfterRepaint},
    {kCmdInsertRangeTime, InsertRangeTime, kAfterRepaint},
    {kCmdDeleteRangeTime, DeleteRangeTime, kAfterRepaint},
    {kCmdCopyRange, CopyRange, kAfterNothing},
    {kCmdCutRange, CutRange, kAfterRepaint},
    {kCmdPasteRangeInsert, PasteRangeInsertingTime, kAfterRepaint},
    {kCmdPasteRangeOver, PasteRangeOver, kAfterRepaint},
};


const Command* FindCommand(int id) {
    for (const Command& command : kCommands)
        if (command.id == id) return &command;
    return nullptr;
}

}  // namespace

void RunCommand(int id) {
    if (id < 0 || id > kLastCommand || !MainWindow()) return;
    // Buttons 0-17 and the boxes hand the keyboard back to the piano roll.
    if (id <= kCmdInstrumentName || IsComboBox(id)) FocusView();
    unsigned after = kAfterRepaint;
    if (const Command* command = FindCommand(id)) {
        // The undo steps that the command makes without naming them take its menu label.
        SetCommandStepName(UiString(CommandLabel(id)).c_str());
        command->run();
        SetCommandStepName(nullptr);
        after = command->after;
    } else if (id >= kModeSelect && id <= kModeLast) {
        g_view.noteLengthMode = static_cast<NoteLengthMode>(id);
        after = kAfterButtons | kAfterRepaint;
    } else if (id >= kCategoryProgram && id <= kCategoryOther) {
        g_view.eventCategory = static_cast<EventCategory>(id);
        after = kAfterButtons | kAfterRepaint;
    }
    if (after & kAfterButtons) UpdateButtonStates();
    if (after & kAfterRepaint) RequestRedraw();
    KeepFollowing();
}
