#include "song_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "clock.h"
#include "midi_out.h"
#include "tonewerk_engine.h"
#include "wav_writer.h"

namespace {

constexpr uint64_t kStepUs = 1000;  // one player step per millisecond of sound
constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr int kStereo = 2;
constexpr double kFullScale = 32768;

// The manual clock for as long as a render runs, whatever way it ends.
struct ManualClock {
    ManualClock() { clock_use_manual(true); }
    ~ManualClock() { clock_use_manual(false); }
};

// Hands what one step sent on to the synthesizer; true when the step ended the song.
bool ForwardStep(MidiOut* capture, MidiOut* synth) {
    std::vector<CapturedMessage> sent = midi_out_captured(capture);
    midi_out_clear_captured(capture);
    for (const CapturedMessage& m : sent) {
        if (m.reset) {
            midi_out_reset(synth);
        } else {
            midi_out_send(synth, m.message);
        }
    }
    return StepEndedSong(sent);
}

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
    return peak;
}

}  // namespace

int RenderDecayedPeak() {
    return static_cast<int>(std::floor(kFullScale * std::pow(10.0, kRenderDecayedDbfs / 20)));
}

bool StepEndedSong(const std::vector<CapturedMessage>& sent) {
    return !sent.empty() && sent.back().reset;
}

RenderResult RenderSong(const char* songPath, const char* wavPath, int32_t rateHz, const std::atomic<bool>& interrupted) {
    // Every step is then exactly one millisecond of sound, however fast the rendering runs.
    ManualClock manualClock;
    MidiSong* song = nullptr;
    if (!MidiOpen(songPath, MIDI_DEVICE_NONE, &song))
        return {false, 0, std::string("cannot read \"") + songPath + "\": not a readable MIDI file"};
    MidiOut* synth = midi_out_open_synth_render(rateHz);
    if (synth == nullptr) {
        MidiClose(song);
        std::string problem = midi_out_synth_unavailable();
        return {false, 0,
                problem.empty() ? "the built-in synthesizer needs a General MIDI soundfont (for example the "
                                  "package timgm6mb-soundfont)"
                                : problem};
    }
    // The song plays into a capture device and each step's messages go on to the synthesizer
    // from there: that is how the renderer sees which step ended the song, also when it is the
    // first (the position is 0 before and after it).
    MidiOut* capture = midi_out_open_capture();
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture));
    WavWriter* wav = wav_open(wavPath, rateHz);
    if (wav == nullptr) {
        MidiClose(song);
        midi_out_close(synth);
        return {false, 0, std::string("cannot write \"") + wavPath + "\""};
    }

    const int decayedPeak = RenderDecayedPeak();
    std::vector<int16_t> samples;
    uint64_t framesDone = 0, soundUs = 0, tailUs = 0, quietUs = 0;
    bool ok = true, ended = false;
    while (ok && !interrupted && !(ended && (quietUs >= kRenderDecayWindowUs || tailUs >= kRenderMaxTailUs))) {
        if (ended) {
            tailUs += kStepUs;
        } else {
            MidiNext(song);
            ended = ForwardStep(capture, synth);
        }
        clock_manual_advance(kStepUs);
        soundUs += kStepUs;
        uint64_t frames = soundUs * static_cast<uint64_t>(rateHz) / kMicrosPerSecond - framesDone;
        samples.resize(frames * kStereo);
        ok = frames == 0 || (midi_out_synth_render(synth, static_cast<int32_t>(frames), samples.data()) &&
                             wav_write(wav, samples.data(), static_cast<int32_t>(frames)));
        framesDone += frames;
        if (ended) quietUs = Peak(samples) <= decayedPeak ? quietUs + kStepUs : 0;
    }
    MidiClose(song);
    midi_out_close(synth);
    if (!ok || interrupted) {
        wav_discard(wav);
        return {false, 0, interrupted ? "interrupted; nothing written" : "writing the sound failed"};
    }
    if (!wav_close(wav)) return {false, 0, std::string("cannot write \"") + wavPath + "\""};
    return {true, soundUs, ""};
}
