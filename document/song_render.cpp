#include "song_render.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "atomic_file.h"
#include "clock.h"
#include "midi_out.h"
#include "song_file.h"
#include "tonewerk_engine.h"
#include "wav_writer.h"

namespace {

constexpr uint64_t kStepUs = 1000;  // one player step per millisecond of sound
constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kProgressEveryUs = kMicrosPerSecond;
// The most sound made in one call of the synthesizer.
constexpr uint64_t kRenderBatchUs = 100000;
constexpr int kStereo = 2;
constexpr double kFullScale = 32768;
// Samples read back from the scratch file at a time.
constexpr size_t kScratchChunkSamples = size_t{1} << 16;

// The manual clock for as long as a render runs, whatever way it ends.
struct ManualClock {
    ManualClock() { clock_use_manual(true); }
    ~ManualClock() { clock_use_manual(false); }
};

// Hands what one step sent on to the synthesizer; true when the step ended the song.
bool ForwardStep(const std::vector<CapturedMessage>& sent, MidiOut* synth) {
    for (const CapturedMessage& m : sent) {
        if (m.reset) {
            midi_out_reset(synth);
        } else {
            midi_out_send(synth, m.message);
        }
    }
    return StepEndedSong(sent);
}

void HearEveryTrack(MidiSong* song) {
    const uint64_t tracks = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    for (uint32_t track = 0; tracks != MIDI_FAILURE && track < tracks; ++track) {
        MidiTrackSet(song, track, MIDI_TRACK_MUTED, 0);
        MidiTrackSet(song, track, MIDI_TRACK_SOLOED, 0);
    }
}

RenderResult Failure(const std::string& why) {
    RenderResult result;
    result.error = why;
    return result;
}

std::string Quoted(const char* path) { return std::string("\"") + path + "\""; }

// The system's reason for the last failure, as errno holds it.
std::string CannotWrite(const char* path) { return "cannot write " + Quoted(path) + ": " + std::strerror(errno); }

float Peak(const float* sound, size_t count) {
    float peak = 0;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(sound[i]));
    return peak;
}

// The gain that takes the loudest sample to `level`. A song whose loudest sample is below the
// decayed level is silence to a 16-bit file (the synthesizer's own residue lies near -150 dBFS)
// and is not raised.
double AutomaticGain(float loudest, double level, double decayedLevel) {
    return loudest > decayedLevel ? level / loudest : 1.0;
}

// Where the sound goes: multiplied by the gain, rounded to 16 bits and cut at full scale, into
// the WAV file. The gain works on the undithered sound, so silence stays silent.
struct WavOutput {
    WavWriter* wav = nullptr;
    std::vector<int16_t> samples;
    uint64_t clipped = 0;  // samples beyond full scale
    long loudest = 0;      // the loudest sample written, as a magnitude

    bool Write(const float* sound, size_t count, double gain) {
        samples.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const long scaled = std::lround(sound[i] * gain * kFullScale);
            if (scaled > INT16_MAX || scaled < INT16_MIN) ++clipped;
            samples[i] = static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX));
            loudest = std::max(loudest, std::labs(long{samples[i]}));
        }
        return count == 0 || wav_write(wav, samples.data(), static_cast<int32_t>(count / kStereo));
    }
};

// The sound as the synthesizer made it, kept until the automatic gain is known.
class Scratch {
public:
    explicit Scratch(const char* besidePath) {
        const int fd = atomic_file_scratch(besidePath);
        if (fd >= 0 && (file_ = fdopen(fd, "w+b")) == nullptr) close(fd);
    }
    ~Scratch() {
        if (file_) std::fclose(file_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool ok() const { return file_ != nullptr; }
    bool Append(const float* sound, size_t count) { return std::fwrite(sound, sizeof *sound, count, file_) == count; }
    // Hands all of it, a chunk at a time, to `use`; false when reading or `use` failed.
    template <typename Use>
    bool ReadBack(const std::atomic<bool>& interrupted, Use use) {
        if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
        std::vector<float> chunk(kScratchChunkSamples);
        while (!interrupted) {
            const size_t got = std::fread(chunk.data(), sizeof(float), chunk.size(), file_);
            if (got > 0 && !use(chunk.data(), got)) return false;
            if (got < chunk.size()) return std::ferror(file_) == 0;
        }
        return true;
    }

private:
    std::FILE* file_ = nullptr;
};

}  // namespace

double RenderDecayedLevel() { return std::pow(10.0, kRenderDecayedDbfs / 20); }

bool StepEndedSong(const std::vector<CapturedMessage>& sent) {
    return !sent.empty() && sent.back().reset;
}

OpenedSong OpenSongForRender(const char* songPath) {
    // A song keeps the frequency of the clock it was read under.
    ManualClock manualClock;
    return OpenSongForTool(songPath);
}

RenderResult RenderSong(const char* songPath, const char* wavPath, const RenderOptions& options,
                        const std::atomic<bool>& interrupted) {
    return RenderOpenedSong(OpenSongForRender(songPath), wavPath, options, interrupted);
}

RenderResult RenderOpenedSong(const OpenedSong& opened, const char* wavPath, const RenderOptions& options,
                              const std::atomic<bool>& interrupted) {
    // Every step is then exactly one millisecond of sound, however fast the rendering runs.
    ManualClock manualClock;
    if (!opened.song) return Failure(opened.error);
    MidiSong* song = opened.song;
    if (options.everyTrack) HearEveryTrack(song);
    const uint64_t songUs = MidiGet(song, MIDI_SONG_LENGTH);
    if (songUs > options.maxLengthUs) {
        MidiClose(song);
        RenderResult refused = Failure("the song is too long");
        refused.tooLong = true;
        refused.songUs = songUs;
        refused.warning = opened.warning;
        return refused;
    }
    MidiOut* synth = midi_out_open_synth_render(options.rateHz);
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
    WavOutput out;
    out.wav = wav_open(wavPath, options.rateHz);
    const bool automatic = options.gain <= 0;
    std::unique_ptr<Scratch> scratch = automatic ? std::make_unique<Scratch>(wavPath) : nullptr;
    std::string failure;
    if (out.wav == nullptr) {
        failure = CannotWrite(wavPath);
    } else if (scratch && !scratch->ok()) {
        failure = "cannot keep the sound beside " + Quoted(wavPath) + " until its level is known: " + std::strerror(errno);
    }

    // With the automatic gain the tail ends by the gain that the loudest sample so far gives:
    // a louder one can only lower it, so the sound as written has decayed at least as far.
    const double autoLevel = std::pow(10.0, kRenderAutoPeakDbfs / 20);
    const double decayedLevel = RenderDecayedLevel();
    float loudest = 0;
    std::vector<float> sound;
    // Steps are played as they come, and their sound is made later, many steps in one call: the
    // synthesizer renders a run of steps far faster so (on all its cores, with fewer hand-overs
    // between its threads) and to the same samples, as long as every message still reaches it
    // where its step begins. A run ends before a step that sends something, after a batch's
    // length, and in the tail, where each step's level decides whether the sound goes on, after
    // a batch of steps that may be more than the tail needs.
    struct PendingStep {
        uint32_t frames;
        bool afterEnd;  // the song had ended before the step began: a step of the tail
        bool atEnd;     // the step's level counts for the tail (the step that ended the song too)
    };
    std::vector<PendingStep> pending;
    uint64_t framesDone = 0, playedUs = 0, soundUs = 0, tailUs = 0, quietUs = 0;
    bool ended = false, done = false;
    auto tailOver = [&] { return ended && (quietUs >= kRenderDecayWindowUs || tailUs >= kRenderMaxTailUs); };
    auto makePending = [&] {
        size_t frames = 0;
        for (const PendingStep& step : pending) frames += step.frames;
        sound.resize(frames * kStereo);
        if (frames > 0 && !midi_out_synth_render(synth, static_cast<int32_t>(frames), sound.data())) {
            failure = "the built-in synthesizer failed";
            return;
        }
        const float* samples = sound.data();
        for (const PendingStep& step : pending) {
            if (step.afterEnd && tailOver()) {
                done = true;  // the sound made past this point is not wanted
                break;
            }
            if (step.afterEnd) tailUs += kStepUs;
            const size_t count = size_t{step.frames} * kStereo;
            const float level = Peak(samples, count);
            loudest = std::max(loudest, level);
            if (step.atEnd) {
                const double gain = automatic ? AutomaticGain(loudest, autoLevel, decayedLevel) : options.gain;
                quietUs = level * gain <= decayedLevel ? quietUs + kStepUs : 0;
            }
            if (automatic ? !scratch->Append(samples, count) : !out.Write(samples, count, options.gain)) {
                failure = CannotWrite(wavPath);
                break;
            }
            samples += count;
            soundUs += kStepUs;
            if (options.progress && soundUs % kProgressEveryUs == 0) options.progress(soundUs, songUs);
        }
        pending.clear();
        if (tailOver()) done = true;
    };
    while (failure.empty() && !interrupted && !done) {
        const bool afterEnd = ended;
        if (!ended) {
            MidiNext(song);
            const std::vector<CapturedMessage> sent = midi_out_captured(capture);
            if (!sent.empty()) {
                midi_out_clear_captured(capture);
                makePending();  // the sound up to this step, before its messages
                ended = ForwardStep(sent, synth);
            }
        }
        clock_manual_advance(kStepUs);
        playedUs += kStepUs;
        const uint64_t frames = playedUs * static_cast<uint64_t>(options.rateHz) / kMicrosPerSecond - framesDone;
        framesDone += frames;
        pending.push_back(PendingStep{static_cast<uint32_t>(frames), afterEnd, ended});
        if (pending.size() * kStepUs >= kRenderBatchUs && failure.empty()) makePending();
    }
    MidiClose(song);
    midi_out_close(synth);
    if (failure.empty() && !interrupted && automatic) {
        const double gain = AutomaticGain(loudest, autoLevel, decayedLevel);
        bool written = true;
        if (!scratch->ReadBack(interrupted, [&](const float* chunk, size_t count) {
                return written = out.Write(chunk, count, gain);
            }))
            failure = written ? "cannot read back the sound kept beside " + Quoted(wavPath) + ": " + std::strerror(errno)
                              : CannotWrite(wavPath);
    }
    scratch.reset();
    if (!failure.empty() || interrupted) {
        wav_discard(out.wav);
        return Failure(interrupted ? "interrupted; nothing written" : failure);
    }
    if (!wav_close(out.wav)) return Failure(CannotWrite(wavPath));
    RenderResult result;
    result.ok = true;
    result.soundUs = soundUs;
    result.songUs = songUs;
    result.warning = opened.warning;
    result.clippedSamples = out.clipped;
    result.silent = out.loudest == 0;
    if (!result.silent) result.peakDbfs = 20 * std::log10(out.loudest / kFullScale);
    return result;
}
