#include "song_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "clock.h"
#include "midi_out.h"
#include "song_file.h"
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

RenderResult Failure(const std::string& why) {
    RenderResult result{};
    result.ok = false;
    result.error = why;
    return result;
}

// The synthesizer's sound multiplied by `gain`, rounded to 16 bits and cut at full scale; returns
// how many samples were cut. The gain works on the undithered sound, so silence stays silent.
uint64_t ToSixteenBits(const std::vector<float>& sound, double gain, std::vector<int16_t>& samples) {
    uint64_t clipped = 0;
    samples.resize(sound.size());
    for (size_t i = 0; i < sound.size(); ++i) {
        const long scaled = std::lround(sound[i] * gain * kFullScale);
        if (scaled > INT16_MAX || scaled < INT16_MIN) ++clipped;
        samples[i] = static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
    }
    return clipped;
}

float Peak(const std::vector<float>& sound) {
    float peak = 0;
    for (float sample : sound) peak = std::max(peak, std::fabs(sample));
    return peak;
}

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
    return peak;
}

}  // namespace

double RenderDecayedLevel() { return std::pow(10.0, kRenderDecayedDbfs / 20); }

bool StepEndedSong(const std::vector<CapturedMessage>& sent) {
    return !sent.empty() && sent.back().reset;
}

namespace {

// One rendering of the song; without `wavPath` the sound is only measured.
RenderResult RenderPass(const char* songPath, const char* wavPath, int32_t rateHz, double gain,
                        const std::atomic<bool>& interrupted) {
    // Every step is then exactly one millisecond of sound, however fast the rendering runs.
    ManualClock manualClock;
    const OpenedSong opened = OpenSongForTool(songPath);
    if (!opened.song) return Failure(opened.error);
    MidiSong* song = opened.song;
    MidiOut* synth = midi_out_open_synth_render(rateHz);
    if (synth == nullptr) {
        MidiClose(song);
        std::string problem = midi_out_synth_unavailable();
        return Failure(problem.empty() ? "the built-in synthesizer needs a General MIDI soundfont (for example the "
                                  "package timgm6mb-soundfont)"
                                : problem);
    }
    // The song plays into a capture device and each step's messages go on to the synthesizer
    // from there: that is how the renderer sees which step ended the song, also when it is the
    // first (the position is 0 before and after it).
    MidiOut* capture = midi_out_open_capture();
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture));
    WavWriter* wav = wavPath ? wav_open(wavPath, rateHz) : nullptr;
    if (wavPath && wav == nullptr) {
        MidiClose(song);
        midi_out_close(synth);
        return Failure(std::string("cannot write \"") + wavPath + "\"");
    }

    const double decayedLevel = RenderDecayedLevel();
    uint64_t clipped = 0;
    int loudest = 0;
    std::vector<float> sound;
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
        sound.resize(frames * kStereo);
        ok = frames == 0 || midi_out_synth_render(synth, static_cast<int32_t>(frames), sound.data());
        // The sound as written decays: a song raised by the gain rings out longer.
        if (ended) quietUs = Peak(sound) * gain <= decayedLevel ? quietUs + kStepUs : 0;
        clipped += ToSixteenBits(sound, gain, samples);
        ok = ok && (frames == 0 || !wav || wav_write(wav, samples.data(), static_cast<int32_t>(frames)));
        framesDone += frames;
        loudest = std::max(loudest, Peak(samples));
    }
    MidiClose(song);
    midi_out_close(synth);
    if (!ok || interrupted) {
        if (wav) wav_discard(wav);
        return Failure(interrupted ? "interrupted; nothing written" : "writing the sound failed");
    }
    if (wav && !wav_close(wav)) return Failure(std::string("cannot write \"") + wavPath + "\"");
    RenderResult result{};
    result.ok = true;
    result.soundUs = soundUs;
    result.warning = opened.warning;
    result.clippedSamples = clipped;
    if (loudest > 0) result.peakDbfs = 20 * std::log10(loudest / kFullScale);
    return result;
}

}  // namespace

RenderResult RenderSong(const char* songPath, const char* wavPath, int32_t rateHz, double gain,
                        const std::atomic<bool>& interrupted) {
    if (gain <= 0) {
        // The level: a first rendering measures the loudest sample, the second is raised so that
        // it peaks at kRenderAutoPeakDbfs. The synthesizer renders the same song the same way.
        const RenderResult measured = RenderPass(songPath, nullptr, rateHz, 1.0, interrupted);
        if (!measured.ok) return measured;
        gain = measured.peakDbfs > -1000 ? std::pow(10.0, (kRenderAutoPeakDbfs - measured.peakDbfs) / 20) : 1.0;
    }
    return RenderPass(songPath, wavPath, rateHz, gain, interrupted);
}
