#include "song_render.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
// Buffers of sound on their way from one thread to the other: enough to ride out a slow write,
// few enough to keep the memory small. A buffer of rendered sound is handed on once it holds
// this many samples, so that the threads seldom wait for each other.
constexpr size_t kPipeDepth = 4;
constexpr size_t kHandOverSamples = size_t{1} << 16;
constexpr uint32_t kMagnitudeBits = 0x7fffffff;  // a float's bits without its sign
constexpr uint32_t kInfinityBits = 0x7f800000;   // above it, a NaN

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

// The loudest magnitude; a NaN counts for nothing. A float's magnitude orders as its bits do,
// which lets the compiler compare many samples at once.
float Peak(const float* sound, size_t count) {
    uint32_t loudestBits = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &sound[i], sizeof bits);
        loudestBits = std::max(loudestBits, bits & kMagnitudeBits);
    }
    if (loudestBits > kInfinityBits) {
        float peak = 0;
        for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(sound[i]));
        return peak;
    }
    float loudest;
    std::memcpy(&loudest, &loudestBits, sizeof loudest);
    return loudest;
}

// The gain that takes the loudest sample to `level`. A song whose loudest sample is below the
// decayed level is silence to a 16-bit file (the synthesizer's own residue lies near -150 dBFS)
// and is not raised.
double AutomaticGain(float loudest, double level, double decayedLevel) {
    return loudest > decayedLevel ? level / loudest : 1.0;
}

// Four samples at a time, as the processor's vector registers take them: rounding each one alone
// with std::lround took the longest part of writing a long song.
using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
using Ints4 = int32_t __attribute__((vector_size(16)));
// Beyond 16 bits either way, yet within 32: a sample this far out is cut to full scale anyway.
constexpr double kBeyondFullScale = 2 * kFullScale;

// Rounds four samples: halves away from zero, as std::lround does, and cut at full scale; counts
// those beyond it and keeps the loudest magnitude.
__attribute__((always_inline)) inline Ints4 RoundFour(const Doubles4& unbounded, Ints4* beyond, Ints4* loudest) {
    const Ints4 top = Ints4{} + INT16_MAX, bottom = Ints4{} + INT16_MIN;
    // A NaN becomes the least, as std::lround makes it.
    Doubles4 scaled = unbounded >= -kBeyondFullScale ? unbounded : -kBeyondFullScale;
    scaled = scaled <= kBeyondFullScale ? scaled : kBeyondFullScale;
    const Ints4 whole = __builtin_convertvector(scaled, Ints4);  // towards zero
    const Doubles4 fraction = scaled - __builtin_convertvector(whole, Doubles4);
    // A comparison gives -1 where it holds.
    Ints4 rounded = whole - __builtin_convertvector(fraction >= 0.5, Ints4) + __builtin_convertvector(fraction <= -0.5, Ints4);
    *beyond -= (rounded > top) | (rounded < bottom);
    rounded = rounded > top ? top : rounded;
    rounded = rounded < bottom ? bottom : rounded;
    const Ints4 magnitude = rounded < 0 ? -rounded : rounded;
    *loudest = magnitude > *loudest ? magnitude : *loudest;
    return rounded;
}

// Multiplies by the gain and rounds to 16 bits, four samples at a time; inlined into a version
// for each kind of processor, which all make the same samples.
__attribute__((always_inline)) inline void RoundSamplesHere(const float* sound, size_t count, double gain,
                                                            int16_t* samples, uint64_t* clipped, int* loudest) {
    constexpr size_t kLanes = 4;
    Ints4 beyond = {}, loudestSoFar = {};
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        Floats4 four;
        std::memcpy(&four, sound + i, sizeof four);
        const Ints4 rounded = RoundFour(__builtin_convertvector(four, Doubles4) * gain * kFullScale, &beyond, &loudestSoFar);
        for (size_t lane = 0; lane < kLanes; ++lane) samples[i + lane] = static_cast<int16_t>(rounded[lane]);
    }
    for (; i < count; ++i) {
        const Doubles4 one = {sound[i] * gain * kFullScale};
        samples[i] = static_cast<int16_t>(RoundFour(one, &beyond, &loudestSoFar)[0]);
    }
    for (size_t lane = 0; lane < kLanes; ++lane) {
        *clipped += static_cast<uint64_t>(beyond[lane]);
        *loudest = std::max(*loudest, loudestSoFar[lane]);
    }
}

void RoundSamplesAnywhere(const float* sound, size_t count, double gain, int16_t* samples, uint64_t* clipped,
                          int* loudest) {
    RoundSamplesHere(sound, count, gain, samples, clipped, loudest);
}

#if defined(__x86_64__)
// AVX2 takes the four samples in one register: some three times faster.
__attribute__((target("avx2"))) void RoundSamplesAvx2(const float* sound, size_t count, double gain, int16_t* samples,
                                                      uint64_t* clipped, int* loudest) {
    RoundSamplesHere(sound, count, gain, samples, clipped, loudest);
}
#endif

void RoundSamples(const float* sound, size_t count, double gain, int16_t* samples, uint64_t* clipped, int* loudest) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return RoundSamplesAvx2(sound, count, gain, samples, clipped, loudest);
#endif
    RoundSamplesAnywhere(sound, count, gain, samples, clipped, loudest);
}

// The sound multiplied by the gain, rounded to 16 bits and cut at full scale. The gain works on
// the undithered sound, so silence stays silent.
struct SampleConverter {
    uint64_t clipped = 0;  // samples beyond full scale
    int loudest = 0;       // the loudest sample made, as a magnitude

    void Convert(const float* sound, size_t count, double gain, std::vector<int16_t>* into) {
        into->resize(count);
        RoundSamples(sound, count, gain, into->data(), &clipped, &loudest);
    }
};

bool WriteSamples(WavWriter* wav, const std::vector<int16_t>& samples) {
    return samples.empty() || wav_write(wav, samples.data(), static_cast<int32_t>(samples.size() / kStereo));
}

// Buffers that one thread fills and another empties, in the order they were filled, at most
// kPipeDepth at a time: the filler waits for an emptied buffer, the emptier for a filled one.
template <typename Buffer>
class Pipe {
public:
    Pipe() : slots_(kPipeDepth) {}
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // The next buffer to fill; null once the emptier has given up.
    Buffer* ToFill() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || filled_ - emptied_ < slots_.size(); });
        return stopped_ ? nullptr : &slots_[filled_ % slots_.size()];
    }
    void Filled() { Count(&filled_); }
    // The filler has filled its last buffer.
    void Finish() {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    // The next buffer to empty; null once the filler has finished and all is emptied.
    Buffer* ToEmpty() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return finished_ || filled_ > emptied_; });
        return filled_ > emptied_ ? &slots_[emptied_ % slots_.size()] : nullptr;
    }
    void Emptied() { Count(&emptied_); }
    // The emptier takes no more buffers.
    void Stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    void Count(size_t* counter) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++*counter;
        changed_.notify_all();
    }

    std::vector<Buffer> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t filled_ = 0, emptied_ = 0;
    bool finished_ = false, stopped_ = false;
};

// Runs `work` on a thread of its own until the object goes.
class Helper {
public:
    template <typename Work>
    explicit Helper(Work work) : thread_(work) {}
    ~Helper() { thread_.join(); }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

private:
    std::thread thread_;
};

// The sound as the synthesizer made it, kept until the automatic gain is known.
class Scratch {
public:
    explicit Scratch(const char* besidePath) : fd_(atomic_file_scratch(besidePath)) {}
    ~Scratch() {
        if (fd_ >= 0) close(fd_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool ok() const { return fd_ >= 0; }
    size_t samples() const { return samples_; }
    bool Append(const float* sound, size_t count) {
        const char* bytes = reinterpret_cast<const char*>(sound);
        for (size_t left = count * sizeof *sound; left > 0;) {
            const ssize_t wrote = write(fd_, bytes, left);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            bytes += wrote;
            left -= static_cast<size_t>(wrote);
        }
        samples_ += count;
        return true;
    }
    // The samples from `first` on, as many as `sound` holds or are left; false when reading failed.
    // Safe on several threads at once.
    bool Read(size_t first, std::vector<float>* sound) const {
        sound->resize(std::min(sound->size(), samples_ - std::min(first, samples_)));
        char* bytes = reinterpret_cast<char*>(sound->data());
        off_t at = static_cast<off_t>(first * sizeof(float));
        for (size_t left = sound->size() * sizeof(float); left > 0;) {
            const ssize_t got = pread(fd_, bytes, left, at);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) {
                errno = EIO;  // shorter than what was written to it
                return false;
            }
            bytes += got;
            at += got;
            left -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    size_t samples_ = 0;
};

// Reads the kept sound back, multiplied and rounded on two threads of their own (a chunk each in
// turn) while this one writes it into the WAV file in order; "" when all of it was written.
std::string WriteKeptSound(const Scratch& scratch, double gain, WavWriter* wav, SampleConverter* converter,
                           const char* wavPath, const std::atomic<bool>& interrupted) {
    constexpr size_t kRounders = 2;
    Pipe<std::vector<int16_t>> toWav[kRounders];
    SampleConverter converted[kRounders];
    std::string readFailure[kRounders], writeFailure;
    auto rounder = [&](size_t which) {
        return [&, which] {
            std::vector<float> sound;
            for (size_t first = which * kScratchChunkSamples; first < scratch.samples() && !interrupted;
                 first += kRounders * kScratchChunkSamples) {
                sound.resize(kScratchChunkSamples);
                if (!scratch.Read(first, &sound)) {
                    readFailure[which] = "cannot read back the sound kept beside " + Quoted(wavPath) + ": " + std::strerror(errno);
                    break;
                }
                std::vector<int16_t>* samples = toWav[which].ToFill();
                if (samples == nullptr) break;  // the writing stopped
                converted[which].Convert(sound.data(), sound.size(), gain, samples);
                toWav[which].Filled();
            }
            toWav[which].Finish();
        };
    };
    {
        Helper first(rounder(0)), second(rounder(1));
        for (size_t chunk = 0;; ++chunk) {
            Pipe<std::vector<int16_t>>& pipe = toWav[chunk % kRounders];
            const std::vector<int16_t>* samples = pipe.ToEmpty();
            if (samples == nullptr) break;
            if (!WriteSamples(wav, *samples)) {
                writeFailure = CannotWrite(wavPath);
                break;
            }
            pipe.Emptied();
        }
        for (Pipe<std::vector<int16_t>>& pipe : toWav) pipe.Stop();
    }
    for (const SampleConverter& part : converted) {
        converter->clipped += part.clipped;
        converter->loudest = std::max(converter->loudest, part.loudest);
    }
    if (!writeFailure.empty()) return writeFailure;
    return readFailure[0].empty() ? readFailure[1] : readFailure[0];
}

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
    WavWriter* wav = wav_open(wavPath, options.rateHz);
    SampleConverter converter;
    const bool automatic = options.gain <= 0;
    std::unique_ptr<Scratch> scratch = automatic ? std::make_unique<Scratch>(wavPath) : nullptr;
    std::string failure;
    if (wav == nullptr) {
        failure = CannotWrite(wavPath);
    } else if (scratch && !scratch->ok()) {
        failure = "cannot keep the sound beside " + Quoted(wavPath) + " until its level is known: " + std::strerror(errno);
    }

    // With the automatic gain the tail ends by the gain that the loudest sample so far gives:
    // a louder one can only lower it, so the sound as written has decayed at least as far.
    const double autoLevel = std::pow(10.0, kRenderAutoPeakDbfs / 20);
    const double decayedLevel = RenderDecayedLevel();
    float loudest = 0;
    // The rendered sound goes on to the scratch file, or rounded into the WAV file, on a thread of
    // its own, so that this thread only plays, renders and weighs what it rendered.
    struct Rendered {
        std::vector<float> room;  // grows to the most a buffer ever held, and stays
        size_t samples = 0;       // of the room, those holding sound
    };
    Pipe<Rendered> toSink;
    Rendered* filling = nullptr;  // the buffer the sound is rendered into
    std::string sinkFailure;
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
        if (filling == nullptr && (filling = toSink.ToFill()) == nullptr) {
            failure = sinkFailure;  // written before the sink stopped taking sound
            return;
        }
        std::vector<float>& room = filling->room;
        room.resize(std::max(room.size(), filling->samples + frames * kStereo));
        if (frames > 0 && !midi_out_synth_render(synth, static_cast<int32_t>(frames), room.data() + filling->samples)) {
            failure = "the built-in synthesizer failed";
            return;
        }
        const float* samples = room.data() + filling->samples;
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
            samples += count;
            soundUs += kStepUs;
            if (options.progress && soundUs % kProgressEveryUs == 0) options.progress(soundUs, songUs);
        }
        filling->samples = static_cast<size_t>(samples - room.data());
        if (filling->samples >= kHandOverSamples) {
            toSink.Filled();
            filling = nullptr;
        }
        pending.clear();
        if (tailOver()) done = true;
    };
    {
        Helper sink([&] {
            std::vector<int16_t> rounded;
            while (Rendered* sound = toSink.ToEmpty()) {
                bool kept;
                if (automatic) {
                    kept = scratch->Append(sound->room.data(), sound->samples);
                } else {
                    converter.Convert(sound->room.data(), sound->samples, options.gain, &rounded);
                    kept = WriteSamples(wav, rounded);
                }
                sound->samples = 0;
                if (!kept) {
                    sinkFailure = CannotWrite(wavPath);
                    toSink.Stop();
                    return;
                }
                toSink.Emptied();
            }
        });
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
        if (filling != nullptr) toSink.Filled();
        toSink.Finish();
    }
    if (failure.empty()) failure = sinkFailure;
    MidiClose(song);
    midi_out_close(synth);
    if (failure.empty() && !interrupted && automatic)
        failure = WriteKeptSound(*scratch, AutomaticGain(loudest, autoLevel, decayedLevel), wav, &converter, wavPath,
                                 interrupted);
    scratch.reset();
    if (!failure.empty() || interrupted) {
        wav_discard(wav);
        return Failure(interrupted ? "interrupted; nothing written" : failure);
    }
    if (!wav_close(wav)) return Failure(CannotWrite(wavPath));
    RenderResult result;
    result.ok = true;
    result.soundUs = soundUs;
    result.songUs = songUs;
    result.warning = opened.warning;
    result.clippedSamples = converter.clipped;
    result.silent = converter.loudest == 0;
    if (!result.silent) result.peakDbfs = 20 * std::log10(converter.loudest / kFullScale);
    return result;
}
