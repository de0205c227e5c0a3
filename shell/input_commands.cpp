#include "input_commands.h"

#include "change_notice.h"
#include "channel_search.h"
#include "controls.h"
#include "document.h"
#include "idle_loop.h"
#include "meter_map.h"
#include "metronome.h"
#include "midi_in.h"
#include "midi_message.h"
#include "modal_questions.h"
#include "note_preview.h"
#include "recording.h"
#include "settings.h"
#include "step_input.h"
#include "text_resources.h"
#include "view.h"

#include <FL/Fl.H>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// How often a take looks for its source while it records.
constexpr double kSourceCheckSeconds = 0.25;
// A take is drawn at most this often as it grows, however fast messages come.
constexpr double kTakeFrameSeconds = 1.0 / 60;
// The count-in's first click comes this long after the key, so that it is never cut short.
constexpr int64_t kCountInLeadMicros = 100000;

struct InputState {
    MidiIn* in = nullptr;
    int32_t device = kMidiInNone;  // the source open, or kMidiInNone
    bool thru = true;
    bool metronome = false;
    bool recording = false;
    bool passReplaces = false;  // a cycle's pass that records takes the place of the passes before
    Take take;
    size_t drawnEvents = 0;  // the take's events when it was last drawn
    uint64_t lostReported = 0;  // messages lost in floods that the user has been told of
    std::vector<MidiInMessage> arrived;
    ClickPlan followed;  // what the metronome follows while no take runs
};

InputState g_input;

MidiOut* SongOutput() {
    const uint64_t handle = MidiGet(g_document.song, MIDI_SONG_OUTPUT);
    return handle == MIDI_FAILURE ? nullptr : reinterpret_cast<MidiOut*>(static_cast<uintptr_t>(handle));
}

void Tell(const std::string& text) {
    ModalMessage(text, UiString(kUiRecordingCaption), ModalButtons::Ok, ModalIcon::Information);
}

bool SameMeter(const MeterMap& a, const MeterMap& b) {
    if (a.division != b.division || a.segments.size() != b.segments.size()) return false;
    for (size_t i = 0; i < a.segments.size(); ++i) {
        const MeterSegment &x = a.segments[i], &y = b.segments[i];
        if (x.startTick != y.startTick || x.numerator != y.numerator || x.denominatorExponent != y.denominatorExponent)
            return false;
    }
    return true;
}

// The metronome as the toggle asks for it, following the song's play position; started again
// only for another song or other signatures.
void FollowWithMetronome(bool restart) {
    if (!g_input.metronome) {
        StopClicks();
        return;
    }
    const bool current = ClicksRunning() && g_input.followed.song == g_document.song &&
                         SameMeter(g_input.followed.meter, CurrentMeterMap());
    if (current && !restart) return;
    g_input.followed = ClickPlan{};
    g_input.followed.song = g_document.song;
    g_input.followed.meter = CurrentMeterMap();
    StartClicks(g_input.followed);
}

// Step input from the input's notes; a length must be chosen.
void StepFromInput(const MidiInMessage& message) {
    const std::vector<uint8_t>& b = message.bytes;
    if (!g_stepInput.on || b.size() != 3 || !IsNoteStatus(b[0]) || StepLengthTicks() == 0) return;
    const bool down = StatusKind(b[0]) == kNoteOnStatus && b[2] != 0;
    if (down) {
        StepKeyDown(b[1], b[2]);
    } else {
        StepKeyUp(b[1], StepLengthTicks());
    }
}

// Runs on the GUI thread, woken by the input's thread when messages wait.
void TakeArrivals(void*) {
    if (g_input.in == nullptr) return;
    g_input.arrived.clear();
    midi_in_read(g_input.in, &g_input.arrived);
    for (const MidiInMessage& message : g_input.arrived) {
        if (g_input.recording) RecordMessage(&g_input.take, message);
        StepFromInput(message);
    }
    const uint64_t lost = midi_in_overflowed(g_input.in);
    if (lost > g_input.lostReported) {
        g_input.lostReported = lost;
        Tell(UiString(kUiInputOverflow) + std::to_string(lost));
    }
}

// Runs on the input's thread: only asks the GUI thread to read.
void WakeForArrivals(void*) { Fl::awake(TakeArrivals, nullptr); }

// About 60 times a second while a take runs: the count-in's notes go in at the downbeat, and the
// take is drawn when it grew, or while keys are held (their notes grow with time). While the
// song plays, following it draws the take already.
void ShowTake(void*) {
    if (!g_input.recording) return;
    TakeReached(&g_input.take, midi_in_now_micros());
    // Every change that shows adds events; held keys' notes grow with time.
    const bool grew = g_input.take.events.size() != g_input.drawnEvents || g_input.take.held.any();
    g_input.drawnEvents = g_input.take.events.size();
    if (grew && !FollowingPlayback()) RequestRedraw();
    // From now, not from when this was due: a drawing slower than a frame leaves time between.
    Fl::add_timeout(kTakeFrameSeconds, ShowTake);
}

// The input box's entries: no input, then every source there is now.
void FillInputBox() {
    const std::string problem = midi_in_unavailable();
    std::vector<std::string> entries{problem.empty() ? UiString(kUiNoInput) : UiString(kUiInputsUnavailable) + problem};
    for (int32_t device = 0; device < midi_in_count(); ++device) entries.push_back(midi_in_name(device));
    SetComboEntries(kComboInput, entries);
}

void OpenInput(int32_t device) {
    EndRecording(false);
    midi_in_close(g_input.in);
    g_input.in = nullptr;
    g_input.device = kMidiInNone;
    if (device == kMidiInNone) return;
    g_input.in = midi_in_open(device, WakeForArrivals, nullptr);
    if (g_input.in == nullptr) {
        Tell(UiString(kUiInputFailed) + "\n\n" + midi_in_name(device));
        return;
    }
    g_input.device = device;
    g_input.lostReported = 0;
    NotifyChange(kNoticeButtons);
}

// Four times a second while a take runs. A source that went away (unplugged, or its sound
// server ended) ends the take, which keeps what was played; the user is told, and the box lists
// what is there now, with no input chosen. The input closes before the listing: JACK's library
// frees every client of a server that ended when another client opens, as listing does.
void CheckSource(void*) {
    if (!g_input.recording) return;
    if (midi_in_source_present(g_input.in)) {
        Fl::repeat_timeout(kSourceCheckSeconds, CheckSource);
        return;
    }
    // The take ends, with what is still queued, as the input closes below.
    const std::string name = midi_in_name(g_input.device);
    midi_in_rescan();
    OpenInput(kMidiInNone);
    FillInputBox();
    SelectEntry(kComboInput, 0);
    Tell(UiString(kUiInputVanished) + "\n\n" + name);
}

}  // namespace

void ListInputDevices() {
    g_input.passReplaces = Setting("cycle") == "replace";
    FillInputBox();
    OpenInput(midi_in_default());
    SelectEntry(kComboInput, g_input.device + 1);
}

void ChooseInputDevice() {
    const int entry = SelectedEntry(kComboInput);
    if (entry < 0 || entry - 1 == g_input.device) return;
    OpenInput(entry - 1);
    SelectEntry(kComboInput, g_input.device + 1);
}

bool Recording() { return g_input.recording; }

void ToggleRecord() {
    if (g_input.recording) {
        EndRecording(false);
        return;
    }
    MidiSong* song = g_document.song;
    const uint64_t position = MidiGet(song, MIDI_SONG_POSITION_TICKS);
    uint32_t startTick = position == MIDI_FAILURE ? 0 : static_cast<uint32_t>(position);
    MidiPause(song);
    // With a range, a looping song records cycles over it, else the range is a punch; both
    // count in before the range, a punch from earlier where the song stands before it.
    TakeRange range;
    if (RangeChosen(g_document.range)) {
        range = TakeRange{g_document.range.startTick, g_document.range.endTick, MidiGet(song, MIDI_SONG_LOOP) != 0,
                          g_input.passReplaces};
        if (range.cycle || startTick >= range.startTick) {
            startTick = range.startTick;
            MidiSet(song, MIDI_SONG_POSITION_TICKS, startTick);
        }
    }
    const ClickPlan plan =
        CountInPlan(song, CurrentMeterMap(), startTick, midi_in_now_micros(), kCountInLeadMicros);
    const RecordMode mode = Fl::event_state(FL_SHIFT) ? RecordMode::kReplace : RecordMode::kMerge;
    g_input.take = BeginTake(song, g_view.currentTrack, mode, startTick, plan.playMicros, range);
    g_input.recording = true;
    g_input.drawnEvents = 0;
    ShowTakeInProgress(&g_input.take);
    StartClicks(plan);
    Fl::add_timeout(kTakeFrameSeconds, ShowTake);
    if (g_input.in != nullptr) Fl::add_timeout(kSourceCheckSeconds, CheckSource);
    NotifyChange(kNoticeButtons);
}

void EndRecording(bool stopSong) {
    if (!g_input.recording) return;
    const int64_t stopMicros = midi_in_now_micros();
    StopClicks();
    Fl::remove_timeout(CheckSource);
    Fl::remove_timeout(ShowTake);
    TakeArrivals(nullptr);
    g_input.recording = false;
    ShowTakeInProgress(nullptr);
    if (stopSong) {
        MidiStop(g_document.song);
    } else {
        MidiPause(g_document.song);
    }
    // New and Open end a take before the song goes (EndTakeAndStepInput); a take of another song
    // than the document's has nowhere to go.
    int32_t newTrack = -1;
    if (g_input.take.song == g_document.song && !FinishTake(&g_input.take, stopMicros, &newTrack)) newTrack = -1;
    g_input.take = Take{};
    FollowWithMetronome(true);
    NotifyChange(kNoticeButtons);
    RequestRedraw();
    KeepFollowing();
    if (newTrack >= 0) {
        SelectTrack(static_cast<uint32_t>(newTrack));
        Tell(UiString(kUiTakeInNewTrack));
    }
}

void EndTakeAndStepInput() {
    EndRecording(false);
    if (!g_stepInput.on) return;
    EndStepInput();
    NotifyChange(kNoticeButtons);
}

void TogglePassReplaces() {
    g_input.passReplaces = !g_input.passReplaces;
    SetSetting("cycle", g_input.passReplaces ? "replace" : "merge");
    NotifyChange(kNoticeButtons);
}

void ToggleThru() {
    g_input.thru = !g_input.thru;
    NotifyChange(kNoticeButtons);
}

void ToggleMetronome() {
    g_input.metronome = !g_input.metronome;
    if (!g_input.recording) FollowWithMetronome(true);
    NotifyChange(kNoticeButtons);
}

void ToggleStepInput() {
    if (g_stepInput.on) {
        EndStepInput();
    } else {
        const uint64_t position = MidiGet(g_document.song, MIDI_SONG_POSITION_TICKS);
        BeginStepInput(g_view.currentTrack, position == MIDI_FAILURE ? 0 : static_cast<int64_t>(position));
    }
    NotifyChange(kNoticeButtons);
}

bool InputToggleOn(int id) {
    switch (id) {
    case kCmdRecord: return g_input.recording;
    case kCmdThru: return g_input.thru;
    case kCmdMetronome: return g_input.metronome;
    case kCmdStepInput: return g_stepInput.on;
    case kCmdCycleReplaces: return g_input.passReplaces;
    default: return false;
    }
}

void FollowOutputAndTrack() {
    const int channel = std::max(FindTrackChannelState(g_view.currentTrack, -1).channel, 0);
    midi_in_set_thru(g_input.in, g_input.thru ? SongOutput() : nullptr, channel);
    // A new song, or new signatures, for the metronome to follow.
    if (g_input.metronome && !g_input.recording) FollowWithMetronome(false);
}

// A take under way is dropped: the window is going, and the song with it.
void CloseInput() {
    ShowTakeInProgress(nullptr);
    StopClicks();
    Fl::remove_timeout(CheckSource);
    Fl::remove_timeout(ShowTake);
    EndStepInput();
    midi_in_close(g_input.in);
    g_input = InputState{};
}
