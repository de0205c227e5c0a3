// How late the player sends the messages around the jump of a looped range against those far
// from it: a song of 8 tracks (a note-on or note-off every 20 ticks each, staggered) plays in real
// time to the capture device with a one-second range looped over and over. Each message is
// matched to its ideal time (the range's passes follow each other without a gap) and counted in
// one of three groups: the last 50 ms before a jump, the first 50 ms after one, and the rest.
// The range's ends fall where no note sounds, so the jump sends nothing of its own. With
// EVENTS_BEFORE, a ninth track holds that many control changes (channel 16) before the range, all
// of which the jump's chase has to take into account.
//
// Usage: loop_jump [SECONDS] [EVENTS_BEFORE]   (defaults 60 and 0)
#include "bench_songs.h"
#include "bench_timing.h"
#include "midi_message.h"
#include "midi_out.h"
#include "tonewerk_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t kDivision = 480;  // at the default tempo a tick is 1041.7 us
constexpr int kTracks = 8;
constexpr uint32_t kNoteTicks = 20;
constexpr uint32_t kLoopStart = 960, kLoopEnd = 1920;  // one second, from the second second
constexpr uint32_t kSongTicks = 4800;
constexpr double kTickUs = 500000.0 / kDivision;
constexpr double kNearUs = 50000;  // how close to a jump a message counts as near it

MidiSong* LoopSong(uint32_t eventsBefore) {
    MidiSong* song = nullptr;
    MidiCreate(MIDI_DEVICE_NONE, kDivision, &song);
    for (int t = 0; t < kTracks; ++t) {
        MidiInsertTrack(song, t);
        const std::vector<MidiEvent> events = AlternatingNoteEvents(t, kNoteTicks, kSongTicks);
        MidiInsertTrackEvents(song, t, static_cast<uint32_t>(events.size()), events.data());
    }
    // Last, so that the notes go first at each tick.
    if (eventsBefore > 0) {
        MidiInsertTrack(song, kTracks);
        std::vector<MidiEvent> events(eventsBefore);
        for (uint32_t i = 0; i < eventsBefore; ++i) {
            MidiEvent& e = events[i];
            e.tick = static_cast<uint32_t>(uint64_t{i} * kLoopStart / eventsBefore);
            e.status = ChannelStatus(kControlChangeStatus, 15);
            e.length = 2;
            e.data.bytes[0] = 1;
            e.data.bytes[1] = static_cast<uint8_t>(i & 0x7F);
        }
        MidiInsertTrackEvents(song, kTracks, eventsBefore, events.data());
    }
    MidiSet(song, MIDI_SONG_LOOP, 1);
    MidiSet(song, MIDI_SONG_LOOP_START, kLoopStart);
    MidiSet(song, MIDI_SONG_LOOP_END, kLoopEnd);
    return song;
}

// The ticks of a channel's messages as the loop plays them, pass after pass, with their ideal
// times: up to the range's end at first, then the range again and again.
struct Ideal {
    std::vector<uint32_t> ticks;
    std::vector<double> micros;
};

Ideal IdealOfChannel(int channel, double seconds) {
    Ideal ideal;
    std::vector<uint32_t> ticks;
    for (uint32_t tick = channel * 2; tick < kSongTicks; tick += kNoteTicks) ticks.push_back(tick);
    const double loopUs = (kLoopEnd - kLoopStart) * kTickUs;
    for (int pass = 0; pass * loopUs < seconds * 1e6 + loopUs; ++pass) {
        for (uint32_t tick : ticks) {
            if (tick >= kLoopEnd || (pass > 0 && tick < kLoopStart)) continue;
            ideal.ticks.push_back(tick);
            const double passStartUs = pass == 0 ? 0 : (kLoopEnd - kLoopStart) * kTickUs + (pass - 1) * loopUs;
            ideal.micros.push_back(passStartUs + tick * kTickUs);
        }
    }
    return ideal;
}

void Print(const char* what, const Spread& s) {
    std::printf("  %-34s %6zu messages   median %6.0f us   p99 %6.0f us   max %6.0f us\n", what, s.count, s.median,
                s.p99, s.max);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    if (seconds < 3) seconds = 3;
    const uint32_t eventsBefore = argc > 2 ? static_cast<uint32_t>(std::atol(argv[2])) : 0;
    MidiSong* song = LoopSong(eventsBefore);
    MidiOut* out = midi_out_open_capture();
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    midi_out_clear_captured(out);
    MidiPlay(song);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    MidiSuspend(song, 0);  // the capture is read with no step running
    const std::vector<CapturedMessage> captured = midi_out_captured(out);
    MidiStop(song);

    // Playback starts at the first step, which sends the events at tick 0: that is time 0.
    double startMicros = -1;
    std::vector<Ideal> ideal;
    for (int t = 0; t < kTracks; ++t) ideal.push_back(IdealOfChannel(t, seconds));
    std::vector<size_t> next(kTracks, 0);
    std::vector<double> beforeJump, afterJump, elsewhere;
    int jumps = 0;
    const double loopUs = (kLoopEnd - kLoopStart) * kTickUs;
    for (const CapturedMessage& m : captured) {
        const uint8_t status = static_cast<uint8_t>(m.message);
        const int channel = StatusChannel(status);
        if (m.reset || !IsNoteStatus(status) || channel >= kTracks) continue;
        if (startMicros < 0) startMicros = static_cast<double>(m.timeMicros);
        if (next[channel] >= ideal[channel].ticks.size()) continue;
        const size_t i = next[channel]++;
        const double idealUs = ideal[channel].micros[i];
        const double lateUs = static_cast<double>(m.timeMicros) - startMicros - idealUs;
        // Where the message stands in its pass: before the range's end, after its start.
        const double beforeEndUs = (kLoopEnd - ideal[channel].ticks[i]) * kTickUs;
        const double afterStartUs = (static_cast<double>(ideal[channel].ticks[i]) - kLoopStart) * kTickUs;
        const bool repeated = idealUs >= kLoopEnd * kTickUs;
        if (beforeEndUs <= kNearUs) beforeJump.push_back(lateUs);
        else if (repeated && afterStartUs < kNearUs) afterJump.push_back(lateUs);
        else elsewhere.push_back(lateUs);
        if (repeated && channel == 0 && ideal[channel].ticks[i] == kLoopStart) ++jumps;
    }
    MidiClose(song);
    std::printf("a %.0f s range looped for %.0f s (%d jumps), %d tracks, %u events before the range, lateness "
                "against the ideal time:\n",
                loopUs / 1e6, seconds, jumps, kTracks, eventsBefore);
    Print("last 50 ms before a jump", SpreadOf(beforeJump));
    Print("first 50 ms after a jump", SpreadOf(afterJump));
    Print("everything else", SpreadOf(elsewhere));
    return 0;
}
