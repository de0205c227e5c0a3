// tonewerk-play: lists the MIDI outputs, plays a song on one of them with a progress line, or
// renders it through the built-in synthesizer to a WAV file without any sound device.
// It reaches the song only through the engine's exported functions.
#include "midi_out.h"
#include "song_file.h"
#include "song_render.h"
#include "tonewerk_engine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <signal.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
// A run that a signal stopped exits as the shell reports a process the signal ended.
constexpr int kExitBySignal = 128;
constexpr uint64_t kMicrosPerSecond = 1000000;
constexpr uint64_t kSecondsPerHour = 3600;
constexpr int32_t kMaxRateHz = 384000;

// Written by the signal handler and read by the code it interrupts, hence atomic. Play polls
// `interrupted` in its loop, and Render passes it on to RenderSong.
std::atomic<bool> interrupted{false};
std::atomic<int> stopSignal{0};

void OnStopSignal(int signal) {
    // The number is stored before the flag, so code that sees `interrupted` set also finds the
    // signal that InterruptedExit needs.
    stopSignal = signal;
    interrupted = true;
}

// Ctrl+C, `kill` and `timeout` (SIGTERM) and a closed terminal (SIGHUP) all stop the same
// way: what is playing stops, and a render removes what it began.
void CatchStopSignals() {
    // The braces zero sa_flags too, so the handler stays installed: a second Ctrl+C sets the same
    // flags again and does not end the process.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143. Call it only once `interrupted` is set,
// as `stopSignal` is 0 before that.
int InterruptedExit() { return kExitBySignal + stopSignal; }

void Usage() {
    std::fprintf(stderr,
                 "usage: tonewerk-play --list | --version | --help\n"
                 "       tonewerk-play [--device ID] [--loop] FILE.mid\n"
                 "       tonewerk-play --render OUT.wav [--rate HZ] [--gain FACTOR|auto] [--max-length SECONDS] FILE.mid\n"
                 "Device -1 (the default) picks a synthesizer port, else the built-in synthesizer.\n"
                 "--gain multiplies the rendered samples; the default, auto, makes the song peak at\n"
                 "-3 dBFS. Samples beyond full scale are cut and counted.\n"
                 "A song longer than --max-length (3600 seconds unless given) is not rendered.\n");
}

// Minutes, seconds and tenths, cut and not rounded: 75250000 microseconds are 752 tenths, shown as
// 1:15.2. Minutes run on past 59, so one hour reads 60:00.0.
std::string Clock(uint64_t micros) {
    char text[32];
    uint64_t tenths = micros / 100000;
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                  static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
    return text;
}

// A length as hours, minutes and seconds.
std::string HoursClock(uint64_t micros) {
    // The fraction is dropped: 3661900000 microseconds count as 3661 seconds and read 1:01:01.
    const uint64_t seconds = micros / kMicrosPerSecond;
    char text[48];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / kSecondsPerHour),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return text;
}

int ListDevices() {
    // Trying every module first leaves out of the list the devices that could not be opened.
    const std::vector<std::string> problems = midi_out_unavailable();
    int32_t count = midi_out_count();
    std::printf("%4d  %s\n", kMidiOutDefault, "default output");
    // The number printed is the one --device takes.
    for (int32_t id = 0; id < count; ++id) std::printf("%4d  %s\n", id, midi_out_name(id).c_str());
    if (count == 0) std::printf("      (no MIDI outputs found: the default output is silent)\n");
    for (const std::string& problem : problems) std::printf("      unavailable: %s\n", problem.c_str());
    return 0;
}

// Messages go to stderr, apart from the progress on stdout. A null result has already been
// reported; otherwise the caller must end with MidiClose.
MidiSong* OpenSong(const char* file) {
    const OpenedSong opened = OpenSongForTool(file);
    if (!opened.song) std::fprintf(stderr, "tonewerk-play: %s\n", opened.error.c_str());
    if (!opened.warning.empty()) std::fprintf(stderr, "tonewerk-play: warning: %s\n", opened.warning.c_str());
    return opened.song;
}

int Play(const char* file, int32_t device, bool loop) {
    MidiSong* song = OpenSong(file);
    if (song == nullptr) return kExitError;
    MidiOut* out = nullptr;
    if (!midi_out_open(device, &out)) {
        std::fprintf(stderr, "tonewerk-play: cannot open output %d\n", device);
        // The song is already open here, so this early return has to close it.
        MidiClose(song);
        return kExitError;
    }
    MidiSet(song, MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    MidiSet(song, MIDI_SONG_LOOP, loop ? 1 : 0);
    // Until this call a signal ends the process at once; afterwards it only sets the flags, which
    // is why the loop below has to poll them.
    CatchStopSignals();
    const std::string lengthText = Clock(MidiGet(song, MIDI_SONG_LENGTH));
    const bool terminal = isatty(STDOUT_FILENO);
    MidiPlay(song);
    // No position falls in second -1, so the first pass prints a line even at 0:00.0.
    int lastSecond = -1;
    while (!interrupted && MidiGet(song, MIDI_SONG_STATE) == MIDI_STATE_PLAYING) {
        uint64_t positionMicros = MidiGet(song, MIDI_SONG_POSITION_TIME);
        if (terminal) {
            // The carriage return rewrites the line in place. The trailing blank wipes the digit
            // left over when the text gets one character shorter, as when a loop jumps from
            // 10:00.0 back to 0:00.0. With no newline to push the text out, the flush below is
            // needed.
            std::printf("\r%s / %s ", Clock(positionMicros).c_str(), lengthText.c_str());
            std::fflush(stdout);
        } else if (static_cast<int>(positionMicros / kMicrosPerSecond) != lastSecond) {
            // Without a terminal the loop still polls about 20 times a second, but a line is
            // printed only when the whole second changes, which keeps a log short.
            lastSecond = static_cast<int>(positionMicros / kMicrosPerSecond);
            std::printf("%s / %s\n", Clock(positionMicros).c_str(), lengthText.c_str());
        }
        // This pause also sets how late a signal or the end of the song is noticed: about 50
        // milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    MidiStop(song);
    if (terminal) std::printf("\n");
    MidiClose(song);
    return interrupted ? InterruptedExit() : 0;
}

// Takes the options by value, so that the progress callback can be added without touching the
// caller's copy. Errors and warnings come back in the result and are printed here, not through
// OpenSong.
int Render(const char* file, const char* wavPath, RenderOptions options) {
    CatchStopSignals();
    // On a terminal the line of progress is rewritten in place, as while playing.
    bool progressShown = false;
    if (isatty(STDOUT_FILENO)) {
        options.progress = [&](uint64_t renderedUs, uint64_t songUs) {
            std::printf("\rrendering %s / %s ", Clock(renderedUs).c_str(), Clock(songUs).c_str());
            std::fflush(stdout);
            progressShown = true;
        };
    }
    const RenderResult result = RenderSong(file, wavPath, options, interrupted);
    // Ends the progress line, so that the messages below start on a line of their own.
    if (progressShown) std::printf("\n");
    if (!result.warning.empty()) std::fprintf(stderr, "tonewerk-play: warning: %s\n", result.warning.c_str());
    if (result.tooLong) {
        // Rounded up, so that the suggested limit is not shorter than the song: 3600000001
        // microseconds give 3601, while exactly 3600000000 give 3600.
        const uint64_t seconds = (result.songUs + kMicrosPerSecond - 1) / kMicrosPerSecond;
        std::fprintf(stderr,
                     "tonewerk-play: \"%s\" reads as %s long, longer than the %s that --max-length allows; "
                     "give --max-length %llu to render it\n",
                     file, HoursClock(result.songUs).c_str(), HoursClock(options.maxLengthUs).c_str(),
                     static_cast<unsigned long long>(seconds));
        return kExitError;
    }
    if (!result.ok) {
        std::fprintf(stderr, "tonewerk-play: %s\n", result.error.c_str());
        // The flag is looked at only after a failure: a signal that comes once the render has
        // succeeded leaves the exit code at 0.
        return interrupted ? InterruptedExit() : kExitError;
    }
    if (result.silent) {
        std::printf("%s: %s of sound, silent\n", wavPath, Clock(result.soundUs).c_str());
    } else {
        std::printf("%s: %s of sound, peak %.1f dBFS\n", wavPath, Clock(result.soundUs).c_str(), result.peakDbfs);
    }
    if (result.clippedSamples)
        std::fprintf(stderr, "tonewerk-play: warning: %llu samples were beyond full scale and cut; try a lower --gain\n",
                     static_cast<unsigned long long>(result.clippedSamples));
    return 0;
}

// Zero stands for auto, which is why a typed 0 is refused along with negative numbers. `gain` is
// written only on success.
bool ParseGain(const char* text, double* gain) {
    if (std::strcmp(text, "auto") == 0) {
        *gain = 0;
        return true;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Refuses text without a number and text with something after it, such as "1.5x". Writing
    // !(value > 0) instead of value <= 0 also refuses "nan", which strtod accepts; "inf" fails the
    // upper limit.
    if (end == text || *end != '\0' || !(value > 0) || value > 1000) return false;
    *gain = value;
    return true;
}

bool ParseSeconds(const char* text, uint64_t* micros) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    // The upper limit keeps the conversion in range: 1e12 seconds are 1e18 microseconds, below the
    // roughly 1.8e19 a uint64_t holds.
    if (end == text || *end != '\0' || !(seconds > 0) || seconds > 1e12) return false;
    *micros = static_cast<uint64_t>(seconds * kMicrosPerSecond);
    return true;
}

bool ParseInt(const char* text, int32_t* value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // "48000Hz" is refused because `end` stops at the H. The range is tested on the long, before
    // the cast could lose bits.
    if (end == text || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t device = kMidiOutDefault;
    RenderOptions render;
    bool loop = false, list = false;
    const char* wav = nullptr;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value, such as a final --rate, matches no branch of its own and
        // ends in the usage message with exit code 2.
        bool hasValue = i + 1 < argc;
        if (arg == "--list") {
            list = true;
        } else if (arg == "--loop") {
            loop = true;
        } else if (arg == "--device" && hasValue) {
            // Stepping `i` takes the value out of the scan, so the -1 in "--device -1" is not read
            // as an option.
            if (!ParseInt(argv[++i], &device)) return Usage(), kExitUsage;
        } else if (arg == "--rate" && hasValue) {
            if (!ParseInt(argv[++i], &render.rateHz) || render.rateHz <= 0 || render.rateHz > kMaxRateHz)
                return Usage(), kExitUsage;
        } else if (arg == "--gain" && hasValue) {
            if (!ParseGain(argv[++i], &render.gain)) return Usage(), kExitUsage;
        } else if (arg == "--max-length" && hasValue) {
            if (!ParseSeconds(argv[++i], &render.maxLengthUs)) return Usage(), kExitUsage;
        } else if (arg == "--render" && hasValue) {
            wav = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (arg == "--version") {
            std::printf("tonewerk-play %s\n", TONEWERK_VERSION);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && file == nullptr) {
            // Points into argv because `arg` lasts for one turn of the loop only. A second file
            // name fails the null test above and gets the usage message.
            file = argv[i];
        } else {
            Usage();
            return kExitUsage;
        }
    }
    // Acted on after the whole scan, so a bad argument is refused even beside --list, and a file
    // named with it is ignored.
    if (list) return ListDevices();
    if (file == nullptr) return Usage(), kExitUsage;
    // --device and --loop have no effect on a render, nor do the render options on playing.
    return wav != nullptr ? Render(file, wav, render) : Play(file, device, loop);
}
