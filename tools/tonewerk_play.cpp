// tonewerk-play: lists the MIDI outputs, plays a song on one of them with a progress line, or
// renders it through the built-in synthesizer to a WAV file without any sound device.
// It reaches the song only through the engine's exported functions.
#include "clock.h"
#include "midi_out.h"
#include "tonewerk_engine.h"
#include "wav_writer.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;
constexpr uint64_t kRenderStepMicros = 1000;   // one player step per millisecond of sound
constexpr uint64_t kRenderTailMicros = 2000000;  // room for the last notes to ring out
constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr int32_t kDefaultRateHz = 44100;

std::atomic<bool> interrupted{false};

void OnInterrupt(int) { interrupted = true; }

void Usage() {
    std::fprintf(stderr,
                 "usage: tonewerk-play --list\n"
                 "       tonewerk-play [--device ID] [--loop] FILE.mid\n"
                 "       tonewerk-play --render OUT.wav [--rate HZ] FILE.mid\n"
                 "Device -1 (the default) picks a synthesizer port, else the built-in synthesizer.\n");
}

std::string Clock(uint64_t micros) {
    char text[32];
    uint64_t tenths = micros / 100000;
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
    return text;
}

int ListDevices() {
    int32_t count = midi_out_count();
    std::printf("%4d  %s\n", kMidiOutDefault, "default output");
    for (int32_t id = 0; id < count; ++id) std::printf("%4d  %s\n", id, midi_out_name(id).c_str());
    if (count == 0) std::printf("      (no MIDI outputs found: the default output is silent)\n");
    for (const std::string& problem : midi_out_unavailable()) std::printf("      unavailable: %s\n", problem.c_str());
    return 0;
}

MidiSong* OpenSong(const char* file) {
    MidiSong* song = nullptr;
    if (!MidiOpen(file, MIDI_DEVICE_NONE, &song)) {
        std::fprintf(stderr, "tonewerk-play: cannot read \"%s\": not a readable MIDI file\n", file);
        return nullptr;
    }
    return song;
}

int Play(const char* file, int32_t device, bool loop) {
    MidiSong* song = OpenSong(file);
    if (song == nullptr) return kExitError;
    MidiOut* out = nullptr;
    if (!midi_out_open(device, &out)) {
        std::fprintf(stderr, "tonewerk-play: cannot open output %d\n", device);
        MidiClose(song);
        return kExitError;
    }
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    MidiSet(song, MIDI_SONG_LOOP, loop ? 1 : 0);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const std::string lengthText = Clock(MidiGet(song, MIDI_SONG_LENGTH));
    const bool terminal = isatty(STDOUT_FILENO);
    MidiPlay(song);
    int lastSecond = -1;
    while (!interrupted && MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING) {
        uint64_t positionMicros = MidiGet(song, MIDI_SONG_POSITION_TIME);
        if (terminal) {
            std::printf("\r%s / %s ", Clock(positionMicros).c_str(), lengthText.c_str());
            std::fflush(stdout);
        } else if (static_cast<int>(positionMicros / kMicrosPerSecond) != lastSecond) {
            lastSecond = static_cast<int>(positionMicros / kMicrosPerSecond);
            std::printf("%s / %s\n", Clock(positionMicros).c_str(), lengthText.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    MidiStop(song);
    if (terminal) std::printf("\n");
    MidiClose(song);
    return interrupted ? kExitInterrupted : 0;
}

int Render(const char* file, const char* wavPath, int32_t rateHz) {
    // The manual clock makes every step exactly one millisecond of sound, however fast we run.
    clock_use_manual(true);
    MidiSong* song = OpenSong(file);
    if (song == nullptr) return kExitError;
    MidiOut* synth = midi_out_open_synth_render(rateHz);
    if (synth == nullptr) {
        std::string problem = midi_out_synth_unavailable();
        if (!problem.empty())
            std::fprintf(stderr, "tonewerk-play: %s\n", problem.c_str());
        else
            std::fprintf(stderr, "tonewerk-play: the built-in synthesizer needs a General MIDI soundfont "
                                 "(for example the package timgm6mb-soundfont)\n");
        MidiClose(song);
        return kExitError;
    }
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(synth));
    WavWriter* wav = wav_open(wavPath, rateHz);
    if (wav == nullptr) {
        std::fprintf(stderr, "tonewerk-play: cannot write \"%s\"\n", wavPath);
        MidiClose(song);
        return kExitError;
    }
    std::signal(SIGINT, OnInterrupt);
    std::vector<int16_t> samples;
    uint64_t framesDone = 0, microsDone = 0, tailLeftMicros = kRenderTailMicros;
    bool ok = true, ended = false;
    while (ok && !interrupted && tailLeftMicros > 0) {
        if (!ended) {
            uint64_t beforeMicros = MidiGet(song, MIDI_SONG_POSITION_TIME);
            MidiNext(song);
            // The step that ends the song rewinds it to the start.
            ended = MidiGet(song, MIDI_SONG_POSITION_TIME) < beforeMicros;
        } else {
            tailLeftMicros -= kRenderStepMicros;
        }
        clock_manual_advance(kRenderStepMicros);
        microsDone += kRenderStepMicros;
        uint64_t frames = microsDone * static_cast<uint64_t>(rateHz) / kMicrosPerSecond - framesDone;
        samples.resize(frames * 2);
        ok = frames == 0 || (midi_out_synth_render(synth, static_cast<int32_t>(frames), samples.data()) &&
                             wav_write(wav, samples.data(), static_cast<int32_t>(frames)));
        framesDone += frames;
    }
    MidiClose(song);
    if (!ok || interrupted) {
        wav_discard(wav);
        std::fprintf(stderr, "tonewerk-play: %s\n", interrupted ? "interrupted; nothing written" : "writing the sound failed");
        return interrupted ? kExitInterrupted : kExitError;
    }
    if (!wav_close(wav)) {
        std::fprintf(stderr, "tonewerk-play: cannot write \"%s\"\n", wavPath);
        return kExitError;
    }
    std::printf("%s: %s of sound\n", wavPath, Clock(microsDone).c_str());
    return 0;
}

bool ParseInt(const char* text, int32_t* value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t device = kMidiOutDefault, rateHz = kDefaultRateHz;
    bool loop = false, list = false;
    const char* wav = nullptr;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--list") {
            list = true;
        } else if (arg == "--loop") {
            loop = true;
        } else if (arg == "--device" && hasValue) {
            if (!ParseInt(argv[++i], &device)) return Usage(), kExitUsage;
        } else if (arg == "--rate" && hasValue) {
            if (!ParseInt(argv[++i], &rateHz)) return Usage(), kExitUsage;
        } else if (arg == "--render" && hasValue) {
            wav = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && file == nullptr) {
            file = argv[i];
        } else {
            Usage();
            return kExitUsage;
        }
    }
    if (list) return ListDevices();
    if (file == nullptr) return Usage(), kExitUsage;
    return wav != nullptr ? Render(file, wav, rateHz) : Play(file, device, loop);
}
