// Writing a song to a WAV file through the built-in synthesizer, faster than real time and
// without any sound device: the player runs on the manual clock, one step per millisecond of sound.
//
// After the song's last message the sound rings out: the rendering goes on until the sound as
// written (after the gain) has decayed below -90 dBFS, at most kRenderMaxTailUs, so that no
// release or reverberation is cut and no silence is added.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "captured_message.h"

constexpr uint64_t kRenderMaxTailUs = 10000000;
// The sound counts as decayed once this long has passed with every sample at or below the level.
constexpr uint64_t kRenderDecayWindowUs = 100000;
constexpr double kRenderDecayedDbfs = -90;

// The built-in synthesizer's own level varies with the song, from about -25 dBFS for one
// instrument to near full scale for an orchestra; without a gain of its own a song is raised or
// lowered to peak here.
constexpr double kRenderAutoPeakDbfs = -3;

struct RenderResult {
    bool ok;
    uint64_t soundUs;    // length of the sound written
    std::string error;   // why it failed, for the user
    std::string warning;       // a damaged song rendered as far as it could be read
    uint64_t clippedSamples = 0;  // samples the gain took beyond full scale, cut to it
    double peakDbfs = -1000;      // the loudest sample written
};

// Renders `songPath` to `wavPath` at `rateHz` frames per second, every sample multiplied by
// `gain`; a gain of 0 or less finds the one that makes the song peak at kRenderAutoPeakDbfs
// (the song is then rendered twice). The WAV file replaces `wavPath` only when all of it was
// written. Setting `interrupted` stops it, writing nothing. Uses the manual clock (clock.h)
// while it runs.
RenderResult RenderSong(const char* songPath, const char* wavPath, int32_t rateHz, double gain,
                        const std::atomic<bool>& interrupted);

// Whether a player step that sent these messages ended the song: while a song renders, only the
// end of the song resets the output, as the last thing the step sends.
bool StepEndedSong(const std::vector<CapturedMessage>& sent);

// The level of kRenderDecayedDbfs as a fraction of full scale.
double RenderDecayedLevel();
