// Writing a song to a WAV file through the built-in synthesizer, faster than real time and
// without any sound device: the player runs on the manual clock, one step per millisecond of sound.
//
// After the song's last message the sound rings out: the rendering goes on until the sound as
// written (after the gain) has decayed below -90 dBFS, at most kRenderMaxTailUs, so that no
// release or reverberation is cut and no silence is added.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "captured_message.h"
#include "song_file.h"

constexpr uint64_t kRenderMaxTailUs = 10000000;
// The sound counts as decayed once this long has passed with every sample at or below the level.
constexpr uint64_t kRenderDecayWindowUs = 100000;
constexpr double kRenderDecayedDbfs = -90;

// The built-in synthesizer's own level varies with the song, from about -25 dBFS for one
// instrument to beyond full scale for an orchestra; without a gain of its own a song is raised
// or lowered to peak here.
constexpr double kRenderAutoPeakDbfs = -3;

// A song that reads as longer than this is rendered only when the caller allows more: a damaged
// file can read as thousands of hours long.
constexpr uint64_t kRenderDefaultMaxLengthUs = 3600000000;

struct RenderOptions {
    int32_t rateHz = 44100;
    // Multiplies every sample; 0 or less finds the gain that makes the song peak at
    // kRenderAutoPeakDbfs.
    double gain = 0;
    uint64_t maxLengthUs = kRenderDefaultMaxLengthUs;
    // Every track sounds, whatever its mute and solo switches (track properties 303 and 310);
    // otherwise the song sounds as they let it be heard.
    bool everyTrack = false;
    // Told, once a second of sound, how much is rendered and how long the song is (its tail not
    // counted), in microseconds.
    std::function<void(uint64_t renderedUs, uint64_t songUs)> progress;
};

struct RenderResult {
    bool ok = false;
    uint64_t soundUs = 0;          // length of the sound written
    uint64_t songUs = 0;           // length of the song, as read
    bool tooLong = false;          // refused: songUs is more than the options allow
    std::string error;             // why it failed, for the user
    std::string warning;           // a damaged song rendered as far as it could be read
    uint64_t clippedSamples = 0;   // samples the gain took beyond full scale, cut to it
    bool silent = true;            // every sample written is 0
    double peakDbfs = 0;           // the loudest sample written, when there is one
};

// Renders `songPath` to `wavPath`. The synthesizer renders the song once; with the automatic
// gain its sound waits, unrounded, in a file without a name beside the WAV file (gone however the
// process ends) until its loudest sample is known, so that the gain is found before any sample is
// rounded and no sample goes beyond full scale. The WAV file replaces `wavPath` only when all of
// it was written. Setting `interrupted` stops it, writing nothing. Uses the manual clock (clock.h)
// while it runs.
RenderResult RenderSong(const char* songPath, const char* wavPath, const RenderOptions& options,
                        const std::atomic<bool>& interrupted);
// Reads a song to render with RenderOpenedSong: on the manual clock, whose time the song then
// counts in. Uses the manual clock while it reads.
OpenedSong OpenSongForRender(const char* songPath);
// The same as RenderSong for a song OpenSongForRender read, which it closes: a song whose file
// is gone, or whose tracks' mute and solo switches were set.
RenderResult RenderOpenedSong(const OpenedSong& opened, const char* wavPath, const RenderOptions& options,
                              const std::atomic<bool>& interrupted);

// Whether a player step that sent these messages ended the song: while a song renders, only the
// end of the song resets the output, as the last thing the step sends.
bool StepEndedSong(const std::vector<CapturedMessage>& sent);

// The level of kRenderDecayedDbfs as a fraction of full scale.
double RenderDecayedLevel();
