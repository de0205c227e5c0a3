/*
 * Brings the toolbar's buttons and boxes and the window title in line with the song and the view.
 * Updates read the song, g_document and g_view afresh; the only copy kept here is the title last
 * shown. Change notices arrive in OnChangeNotice, once ListenForChanges has registered it, and
 * each notice bit leads to the smallest update that serves it, while a change of the tracks leads
 * to RefreshToolbar, which redoes everything. Setting a button here changes its look and does not
 * run its command.
 */
#include "toolbar_state.h"

#include "change_notice.h"
#include "combo_values.h"
#include "controls.h"
#include "division_combo.h"
#include "document.h"
#include "drum_tracks.h"
#include "idle_loop.h"
#include "input_commands.h"
#include "loop_range.h"
#include "note_fields.h"
#include "text_resources.h"
#include "track_summaries.h"
#include "transport_sync.h"
#include "view.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <vector>

namespace {

// Lets UpdateTitle leave the window alone while the text stays the same.
std::string g_shownTitle;

MidiSong* Song() { return g_document.song; }

// A track's name and instrument, as the track list shows them.
std::string TrackEntry(uint16_t track) {
    // The summary may still be incomplete while the tracks are being read; kNoticeTracksRead fills
    // the box again as more is known.
    const TrackSummary& summary = TrackSummarySoFar(track);
    const std::string instrument = TrackInstrumentText(summary);
    return instrument.empty() ? summary.name : summary.name + " (" + instrument + ")";
}

// A division that is not among the box's entries is shown as text instead, its number followed by
// the word for ticks.
void ShowDivision() {
    const int entry = ComboEntry(kComboDivision, g_document.divisionCache);
    if (entry >= 0) {
        SelectEntry(kComboDivision, entry);
    } else if (Fl_Widget* combo = Control(kComboDivision)) {
        ShowDivisionText(combo, std::to_string(g_document.divisionCache) + UiString(kUiTicks));
    }
}

// The track box anew with the tracks as far as read (track_summaries.h), keeping its choice.
void RefreshTrackEntries() {
    // A failed query is not taken for a count: the box then ends up without tracks.
    const uint64_t trackCount = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
    std::vector<std::string> tracks;
    for (uint32_t track = 0; trackCount != MIDI_FAILURE && track < trackCount; ++track)
        tracks.push_back(TrackEntry(static_cast<uint16_t>(track)));
    // The entries come first, since the choice refers to a position among them.
    SetComboEntries(kComboTrack, tracks);
    SelectEntry(kComboTrack, g_view.currentTrack);
}

// The notices are bits and several can arrive at once, so each is tested on its own. The loop
// range is looked after on every call, before anything is shown.
void OnChangeNotice(unsigned notices) {
    KeepLoopRange();
    if (notices & kNoticeTracks) {
        RefreshToolbar();  // covers every other notice
        return;
    }
    if (notices & kNoticeTracksRead) RefreshTrackEntries();
    if (notices & kNoticeScrollRanges) UpdateScrollRanges();
    if (notices & kNoticeButtons) UpdateButtonStates();
    if (notices & kNoticeTitle) UpdateTitle();
    if (notices & kNoticeRedraw) RequestRedraw();
}

}  // namespace

// IsButton guards the cast, which is not checked at run time, and ids without a control are
// skipped, so callers may pass whole ranges of ids. FLTK's value() does not call the button's
// callback.
void SetButtonCheck(int id, bool checked) {
    if (!IsButton(id) || !Control(id)) return;
    static_cast<Fl_Button*>(Control(id))->value(checked ? 1 : 0);
}

// Commands whose state is held elsewhere are answered from there, whether or not they have a
// button. For the others the pressed look is the answer, so it is only as fresh as the last update
// of the buttons.
bool ButtonChecked(int id) {
    switch (id) {
    case kCmdTransportOff: return CurrentTransportMode() == TransportMode::kOff;
    case kCmdTransportFollow: return CurrentTransportMode() == TransportMode::kFollow;
    case kCmdTransportLead: return CurrentTransportMode() == TransportMode::kLead;
    case kCmdMidiClock: return ClockOutChosen(g_document.outputDevice);
    case kCmdNoteFields: return NoteFieldsShown();
    case kCmdDrumTrack: return IsDrumTrack(g_view.currentTrack);
    case kCmdLineTool: return g_view.lineTool;
    case kCmdCurvedLines: return g_view.curvedLines;
    case kCmdCycleReplaces: return InputToggleOn(kCmdCycleReplaces);
    default: break;
    }
    if (!IsButton(id) || !Control(id)) return false;
    return static_cast<Fl_Button*>(Control(id))->value() != 0;
}

void UpdateButtonStates() {
    // The mode is stored as the id of its button, so at most one button of the range ends up
    // pressed. The event categories below work the same way; both need their ids to stay
    // consecutive.
    for (int id = kModeSelect; id <= kModeLast; ++id) SetButtonCheck(id, id == g_view.noteLengthMode);
    for (int id = kCategoryProgram; id <= kCategoryOther; ++id) SetButtonCheck(id, id == g_view.eventCategory);
    // Only the answer 1 presses the button; any other answer, a failure included, shows it
    // released.
    SetButtonCheck(kCmdMute, MidiTrackGet(Song(), g_view.currentTrack, MIDI_TRACK_MUTED) == 1);
    SetButtonCheck(kCmdSolo, MidiTrackGet(Song(), g_view.currentTrack, MIDI_TRACK_SOLOED) == 1);
    SetButtonCheck(kCmdTrackList, g_view.trackListShown);
    SetButtonCheck(kCmdOtherTracks, g_view.otherTracksShown);
    SetButtonCheck(kCmdOverview, g_view.overviewShown);
    // The track list chooses tracks too.
    SelectEntry(kComboTrack, g_view.currentTrack);
    SetButtonCheck(kCmdLoop, MidiGet(Song(), MIDI_SONG_LOOP) == 1);
    // Asked once, so that Play, Pause and Stop are set from the same answer even if the song stops
    // meanwhile.
    const uint64_t state = MidiGet(Song(), MIDI_SONG_STATE);
    SetButtonCheck(kCmdPlay, state == MIDI_STATE_PLAYING);
    SetButtonCheck(kCmdPause, state == MIDI_STATE_PAUSED);
    SetButtonCheck(kCmdStop, state == MIDI_STATE_STOPPED);
    for (int id = kCmdRecord; id <= kCmdStepInput; ++id) SetButtonCheck(id, InputToggleOn(id));
    FollowOutputAndTrack();
    // The wheel and the keys zoom as well as the box.
    SelectEntry(kComboZoom, ComboEntry(kComboZoom, static_cast<int>(g_view.zoomPercent)));
}

// SelectTrack has to come before the boxes and buttons, because the track box, Mute and Solo all
// go by the current track. Without a main window there is nothing to do.
void RefreshToolbar() {
    if (!MainWindow()) return;
    // A drag under way ends here, as the song may have changed beneath it.
    g_view.dragState = kDragNone;
    // An undone track addition takes away the track on show.
    SelectTrack(g_view.currentTrack);
    UpdateScrollRanges();
    RefreshTrackEntries();
    ShowDivision();
    // Entry 0 stands for the default output, whose id is -1, so device 0 is entry 1.
    SelectEntry(kComboDevice, g_document.outputDevice + 1);
    SelectEntry(kComboZoom, ComboEntry(kComboZoom, static_cast<int>(g_view.zoomPercent)));
    SelectEntry(kComboLane, ComboEntry(kComboLane, g_view.controllerLane));
    SelectEntry(kComboGrid, ComboEntry(kComboGrid, g_view.grid));

    UpdateButtonStates();
    UpdateTitle();
    FocusView();
    RequestRedraw();
}

std::string TitleText() {
    MidiSong* song = Song();
    std::string title = UiString(kUiProgramName) + " [";
    const std::string& path = g_document.currentPath;
    // "/songs/a.mid" gives "a.mid"; a path without a slash is taken whole, and an empty one shows
    // the text for an untitled song.
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    title += name.empty() ? UiString(kUiUntitled) : name;
    if (!g_document.saved) title += UiString(kUiModified);
    title += "] - ";

    const bool playing = MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING;
    // While the song plays the title shows the play position, otherwise the tick under the mouse.
    // A negative mouseTick leaves both at 0.
    uint64_t positionUs = 0, positionTicks = 0;
    if (playing) {
        positionUs = MidiGet(song, MIDI_SONG_POSITION_TIME);
        positionTicks = MidiGet(song, MIDI_SONG_POSITION_TICKS);
    } else if (g_view.mouseTick >= 0) {
        positionTicks = static_cast<uint64_t>(g_view.mouseTick);
        positionUs = MidiQuery(song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, positionTicks);
    }
    // A failed time query, from either branch, is shown as zero.
    if (positionUs == MIDI_FAILURE) positionUs = 0;
    title += FormatClockTime(positionUs) + "/" + FormatClockTime(MidiGet(song, MIDI_SONG_LENGTH));
    title += " - " + std::to_string(positionTicks) + "/" + std::to_string(MidiGet(song, MIDI_SONG_END_TICK));
    title += UiString(kUiTicks);
    return title;
}

void UpdateTitle() {
    Fl_Window* window = MainWindow();
    if (!window) return;
    const std::string title = TitleText();
    // The label is tested as well: a new window without one gets its title even when the text
    // equals the last one shown.
    if (title == g_shownTitle && window->label()) return;
    g_shownTitle = title;
    // The window needs its own copy, since the local string is gone after this call.
    window->copy_label(title.c_str());
}

void ListenForChanges() { SetChangeListener(OnChangeNotice); }
