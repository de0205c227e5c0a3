#include "transport_sync.h"

#include "change_notice.h"
#include "document.h"
#include "idle_loop.h"
#include "input_commands.h"
#include "meter_map.h"
#include "midi_in.h"
#include "midi_out.h"
#include "midi_transport.h"
#include "modal_questions.h"
#include "settings.h"
#include "text_resources.h"
#include "transport_timeline.h"
#include "view.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPollSeconds = 0.01;
// Without a server, a look now and then for one that came back.
constexpr double kAbsentPollSeconds = 1.0;
// The song and the transport run on clocks of their own and the transport moves a period at a
// time: a difference below this is no move.
constexpr double kLeastJumpSeconds = 0.1;
constexpr double kJumpPeriods = 4;
constexpr double kMicrosPerSecond = 1e6;
const char* const kModeNames[] = {"off", "follow", "lead"};
constexpr const char* kDefaultOutputName = "default";

struct Sync {
    TransportMode mode = TransportMode::kOff;
    bool running = false;
    bool present = false;      // a server answered at the last look
    bool goneTold = false;     // the user heard the server went, since it last answered
    bool leadRefused = false;  // another program leads; told once
    bool polling = false;      // a look is under way (a message it shows runs the loop)
    double settleUntilSeconds = 0;  // the transport is taking what the song told it
    double jumpSeconds = kLeastJumpSeconds;
    double periodSeconds = 0;
    uint64_t transportMoves = 0;  // the transport's count of moves at the last look
    // The song as last seen, to tell the user's own moves from its progress.
    MidiSong* song = nullptr;
    bool songPlaying = false;
    double songSeconds = 0;
    double seenAtSeconds = 0;
    // What the lead's bars and beats were made from.
    MidiSong* timelineSong = nullptr;
    uint64_t timelineChange = 0;
};

Sync g_sync;

MidiSong* Song() { return g_document.song; }
double NowSeconds() { return static_cast<double>(midi_in_now_micros()) / kMicrosPerSecond; }
bool SongPlaying() { return MidiGet(Song(), MIDI_SONG_STATE) == MIDI_STATE_PLAYING; }
double SongSeconds() { return static_cast<double>(MidiGet(Song(), MIDI_SONG_POSITION_TIME)) / kMicrosPerSecond; }

void Tell(int text) { ModalMessage(UiString(text), UiString(kUiTransportCaption), ModalButtons::Ok, ModalIcon::Information); }

void Remember() {
    g_sync.song = Song();
    g_sync.songPlaying = SongPlaying();
    g_sync.songSeconds = SongSeconds();
    g_sync.seenAtSeconds = NowSeconds();
}

// Where the song would be, had nothing moved it since it was last seen.
double ExpectedSongSeconds() {
    return g_sync.songSeconds + (g_sync.songPlaying ? NowSeconds() - g_sync.seenAtSeconds : 0);
}

// The transport moved (whoever moved it): the song goes where it is and plays or pauses with it.
void FollowTransport(const MidiTransportState& transport) {
    const bool playing = SongPlaying();
    const double apartSeconds = std::abs(transport.positionSeconds - SongSeconds());
    // Rolling along, the two clocks may drift apart a little; a start, a stop or a locate puts the
    // song where the transport is (within the period the transport moves by).
    const bool moved = transport.moves != g_sync.transportMoves || playing != transport.rolling;
    g_sync.transportMoves = transport.moves;
    const bool jumped = apartSeconds > (moved ? g_sync.periodSeconds : g_sync.jumpSeconds);
    if (!jumped && playing == transport.rolling) return;
    if (Recording()) {
        EndRecording(false);
        Tell(kUiTakeEndedByTransport);
    }
    if (jumped) {
        if (playing) MidiSilence(Song());
        MidiSet(Song(), MIDI_SONG_POSITION_TIME, static_cast<uint64_t>(std::llround(transport.positionSeconds * kMicrosPerSecond)));
    }
    if (transport.rolling && !SongPlaying()) MidiPlay(Song());
    if (!transport.rolling && SongPlaying()) MidiPause(Song());
    NotifyChange(kNoticeButtons | kNoticeRedraw);
    KeepFollowing();
}

// The song moved on its own (the user's play, pause, stop or a click; its end; a loop): the
// transport goes with it.
void LeadTransport(const MidiTransportState& transport) {
    const bool playing = SongPlaying();
    const double seconds = SongSeconds();
    const bool moved = std::abs(seconds - ExpectedSongSeconds()) > g_sync.jumpSeconds || g_sync.song != Song();
    if (moved || playing != g_sync.songPlaying) midi_transport_locate(seconds);
    if (playing && !transport.rolling) midi_transport_start();
    if (!playing && transport.rolling) midi_transport_stop();
    // A locate and a start may come a cycle apart: meanwhile the transport is not taken for a
    // move of its own.
    g_sync.settleUntilSeconds = NowSeconds() + g_sync.jumpSeconds;
}

// Leading, the transport's bars and beats follow the song's tempo map and meter.
void KeepTimeline() {
    const uint64_t change = MidiGet(Song(), MIDI_SONG_CHANGE_ID);
    if (g_sync.timelineSong == Song() && g_sync.timelineChange == change) return;
    g_sync.timelineSong = Song();
    g_sync.timelineChange = change;
    if (midi_transport_lead(SongTimeline(Song(), CurrentMeterMap()))) return;
    if (!g_sync.leadRefused) {
        g_sync.leadRefused = true;
        Tell(kUiTransportLedElsewhere);
    }
}

void Look();

void Poll(void*) {
    Fl::remove_timeout(Poll);
    if (!g_sync.running) return;
    if (g_sync.polling) {
        Fl::add_timeout(kPollSeconds, Poll);
        return;
    }
    g_sync.polling = true;
    Look();
    g_sync.polling = false;
}

// Asks the window's thread to look; runs on a thread of JACK's.
void WakeFromJack(void*) { Fl::awake(Poll, nullptr); }

// The song's moves go to the transport, then the transport's moves come to the song: a wake
// from JACK and the regular look both come here. A new song is the song's own move.
void Look() {
    MidiTransportState transport;
    if (!midi_transport_query(&transport)) {
        if (g_sync.present && !g_sync.goneTold) {
            g_sync.goneTold = true;
            Tell(kUiJackServerGone);
        }
        g_sync.present = false;
        g_sync.timelineSong = nullptr;
        Fl::add_timeout(kAbsentPollSeconds, Poll);
        return;
    }
    g_sync.periodSeconds = transport.periodFrames / std::max<double>(transport.frameRate, 1);
    g_sync.jumpSeconds = std::max(kLeastJumpSeconds, kJumpPeriods * g_sync.periodSeconds);
    if (g_sync.mode == TransportMode::kLead) KeepTimeline();
    if (!g_sync.present) {
        // A server found, at start or again: the song joins the transport where it stands.
        g_sync.present = true;
        g_sync.goneTold = false;
        FollowTransport(transport);
    } else if (g_sync.song != Song() || SongPlaying() != g_sync.songPlaying ||
               std::abs(SongSeconds() - ExpectedSongSeconds()) > g_sync.jumpSeconds) {
        LeadTransport(transport);
    } else if (NowSeconds() >= g_sync.settleUntilSeconds) {
        FollowTransport(transport);
    }
    Remember();
    Fl::add_timeout(kPollSeconds, Poll);
}

void Run(bool on) {
    if (on == g_sync.running) return;
    g_sync.running = on;
    if (on) {
        g_sync.present = false;
        midi_transport_watch(WakeFromJack, nullptr);
        Poll(nullptr);
    } else {
        midi_transport_watch(nullptr, nullptr);
        Fl::remove_timeout(Poll);
    }
}

std::string OutputName(int32_t device) { return device >= 0 ? midi_out_name(device) : kDefaultOutputName; }

}  // namespace

void StartTransportSync() {
    const std::string name = Setting("transport");
    TransportMode mode = TransportMode::kOff;
    for (int k = 0; k < 3; ++k)
        if (name == kModeNames[k]) mode = static_cast<TransportMode>(k);
    g_sync.mode = mode;
    Run(mode != TransportMode::kOff);
}

void StopTransportSync() {
    if (g_sync.mode == TransportMode::kLead) midi_transport_stop_leading();
    Run(false);
}

TransportMode CurrentTransportMode() { return g_sync.mode; }

void ChooseTransportMode(TransportMode mode) {
    if (g_sync.mode == TransportMode::kLead && mode != TransportMode::kLead) midi_transport_stop_leading();
    g_sync.mode = mode;
    g_sync.leadRefused = false;
    g_sync.timelineSong = nullptr;
    SetSetting("transport", kModeNames[static_cast<int>(mode)]);
    Run(mode != TransportMode::kOff);
}

bool ClockOutChosen(int32_t device) {
    const std::vector<std::string>& outputs = SettingValues("clock");
    return std::find(outputs.begin(), outputs.end(), OutputName(device)) != outputs.end();
}

void ToggleClockOut() {
    const std::string name = OutputName(g_document.outputDevice);
    std::vector<std::string> outputs = SettingValues("clock");
    const bool on = !ClockOutChosen(g_document.outputDevice);
    if (on) {
        outputs.push_back(name);
    } else {
        outputs.erase(std::remove(outputs.begin(), outputs.end(), name), outputs.end());
    }
    SetSettingValues("clock", outputs);
    MidiSet(Song(), MIDI_SONG_CLOCK_OUT, on ? 1 : 0);
}
