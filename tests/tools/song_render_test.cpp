#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "midi_out.h"
#include "song_file.h"
#include "song_render.h"
#include "test_support.h"

namespace {

constexpr int32_t kRateHz = 22050;
constexpr size_t kWavHeaderBytes = 44;

CapturedMessage Sent(uint32_t message) { return CapturedMessage{message, false, 0}; }
CapturedMessage Reset() { return CapturedMessage{0, true, 0}; }

TEST(StepEndedSongTest, OnlyAStepThatEndsInAResetEndedTheSong) {
    const CapturedMessage noteOff = Sent(0x403C80), soundOff = Sent(0x0078B0);
    const struct {
        const char* what;
        std::vector<CapturedMessage> sent;
        bool ended;
    } cases[] = {
        {"a step that sends nothing", {}, false},
        {"an ordinary step", {noteOff, Sent(0x0000C0)}, false},
        {"the song's own All Sound Off", {soundOff}, false},
        {"the step that ends the song", {noteOff, soundOff, Reset()}, true},
        {"a song that ends at once", {soundOff, Reset()}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(StepEndedSong(c.sent), c.ended) << c.what;
}

TEST(StepEndedSongTest, DecayedMeansAtMostOneStepOf16Bits) {
    EXPECT_EQ(RenderDecayedPeak(), 1);  // 1 / 32768 is -90.3 dBFS
}

// The rendered sound as peaks of 10 ms blocks, and its length.
struct Rendered {
    RenderResult result;
    std::vector<int> blockPeaks;
};

Rendered Render(const Bytes& song, bool interrupt = false, double gain = 1.0) {
    ScratchDir dir;
    WriteFile(dir.File("song.mid"), song);
    std::atomic<bool> interrupted{interrupt};
    Rendered rendered{RenderSong(dir.File("song.mid").c_str(), dir.File("out.wav").c_str(), kRateHz, gain, interrupted), {}};
    if (!rendered.result.ok) {
        EXPECT_FALSE(FileExists(dir.File("out.wav")));
        return rendered;
    }
    Bytes wav = ReadFile(dir.File("out.wav"));
    const size_t blockFrames = kRateHz / 100;
    for (size_t at = kWavHeaderBytes; at < wav.size(); at += blockFrames * 4) {
        int peak = 0;
        for (size_t i = at; i + 1 < wav.size() && i < at + blockFrames * 4; i += 2)
            peak = std::max(peak, std::abs(int{static_cast<int16_t>(wav[i] | wav[i + 1] << 8)}));
        rendered.blockPeaks.push_back(peak);
    }
    return rendered;
}

class SongRenderTest : public testing::Test {
protected:
    void SetUp() override {
        MidiOut* synth = midi_out_open_synth_render(kRateHz);
        if (synth == nullptr) GTEST_SKIP() << "no built-in synthesizer: " << midi_out_synth_unavailable();
        midi_out_close(synth);
    }
};

constexpr size_t kBlocksPerSecond = 100;

// Division 96 at the default tempo: a tick is 5.2 ms, 96 ticks half a second. Program 101 has a
// release of some seconds.
const Bytes kLongRelease = Smf(1, 96, {Hex(R"(
    00 C0 65         # program 101
    00 90 3C 64      # middle C
    60 80 3C 40      # released after half a second: the song's last message
    00 FF 2F 00      # end of track
)")});

TEST_F(SongRenderTest, TheReleaseRingsOutUntilItHasDecayedBelowMinus90Dbfs) {
    Rendered rendered = Render(kLongRelease);
    ASSERT_TRUE(rendered.result.ok) << rendered.result.error;
    const std::vector<int>& peaks = rendered.blockPeaks;
    const size_t lastMessage = kBlocksPerSecond / 2;
    const size_t window = kRenderDecayWindowUs * kBlocksPerSecond / 1000000;
    ASSERT_GT(peaks.size(), lastMessage + 2 * kBlocksPerSecond + window);
    // Still sounding two seconds after the last message, where a fixed two-second tail ended.
    EXPECT_GT(*std::max_element(peaks.begin() + lastMessage + 2 * kBlocksPerSecond, peaks.end() - window), 1);
    EXPECT_LE(*std::max_element(peaks.end() - window, peaks.end()), RenderDecayedPeak());
    EXPECT_GT(peaks[peaks.size() - window - 1], RenderDecayedPeak());  // it stops as soon as it decayed
    EXPECT_LE(rendered.result.soundUs, 500000 + kRenderMaxTailUs);
}

TEST_F(SongRenderTest, ASongThatEndsAtOnceRendersOnlyTheSilenceThatShowsIt) {
    const Bytes songs[] = {
        Smf(1, 96, {}),                     // no tracks
        Smf(1, 96, {Hex("00 FF 2F 00")}),   // an end of track at tick 0
    };
    for (const Bytes& song : songs) {
        Rendered rendered = Render(song);
        ASSERT_TRUE(rendered.result.ok) << rendered.result.error;
        EXPECT_EQ(rendered.result.soundUs, kRenderDecayWindowUs);
    }
}

TEST_F(SongRenderTest, TheAutomaticGainPeaksAtItsLevelAndAGivenGainScales) {
    const Rendered plain = Render(kLongRelease);
    const Rendered automatic = Render(kLongRelease, false, 0);
    const Rendered doubled = Render(kLongRelease, false, 2.0);
    for (const Rendered* rendered : {&plain, &automatic, &doubled}) ASSERT_TRUE(rendered->result.ok);
    EXPECT_NEAR(automatic.result.peakDbfs, kRenderAutoPeakDbfs, 0.01);
    EXPECT_EQ(automatic.result.clippedSamples, 0u);
    EXPECT_NEAR(doubled.result.peakDbfs - plain.result.peakDbfs, 6.02, 0.01);
    EXPECT_EQ(*std::max_element(doubled.blockPeaks.begin(), doubled.blockPeaks.end()),
              std::min(32767, 2 * *std::max_element(plain.blockPeaks.begin(), plain.blockPeaks.end())));
}

TEST_F(SongRenderTest, AGainLeavesTheTailAsLongAsTheSynthesizerRingsOut) {
    // A gain raises the synthesizer's dithering noise too: measured after it, the sound would
    // never fall below -90 dBFS and every tail would run its ten seconds.
    const Rendered plain = Render(kLongRelease);
    for (double gain : {0.0, 16.0}) {
        const Rendered raised = Render(kLongRelease, false, gain);
        ASSERT_TRUE(raised.result.ok) << gain;
        EXPECT_EQ(raised.result.soundUs, plain.result.soundUs) << gain;
    }
}

TEST(SongFileTest, ReasonsForFilesThatCannotBeReadAndWarningsForDamagedOnes) {
    ScratchDir dir;
    WriteFile(dir.File("text.mid"), Bytes{'h', 'i'});
    Bytes damaged = Smf(1, 96, {Hex("00 C0 01")});
    damaged[11] = 4;
    WriteFile(dir.File("damaged.mid"), damaged);
    WriteFile(dir.File("whole.mid"), Smf(1, 96, {Hex("00 C0 01")}));
    const struct {
        std::string path, error, warning;
    } cases[] = {
        {dir.File("missing.mid"), "No such file or directory", ""},
        {dir.path(), "Is a directory", ""},
        {dir.File("text.mid"), "not a Standard MIDI File", ""},
        {dir.File("damaged.mid"), "", "1 of 4 tracks read"},
        {dir.File("whole.mid"), "", ""},
    };
    for (const auto& c : cases) {
        OpenedSong opened = OpenSongForTool(c.path.c_str());
        EXPECT_EQ(opened.song == nullptr, !c.error.empty()) << c.path;
        if (!c.error.empty()) {
            EXPECT_NE(opened.error.find(c.error), std::string::npos) << opened.error;
        }
        if (c.warning.empty()) {
            EXPECT_TRUE(opened.warning.empty()) << opened.warning;
        } else {
            EXPECT_NE(opened.warning.find(c.warning), std::string::npos) << opened.warning;
        }
        MidiClose(opened.song);
    }
}

TEST_F(SongRenderTest, AnInterruptedRenderWritesNothing) {
    Rendered rendered = Render(kLongRelease, true);
    EXPECT_FALSE(rendered.result.ok);
    EXPECT_EQ(rendered.result.error, "interrupted; nothing written");
}

}  // namespace
