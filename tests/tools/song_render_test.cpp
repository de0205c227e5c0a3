#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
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

// The rendered sound: the louder channel of each frame.
struct Rendered {
    RenderResult result;
    std::vector<int> framePeaks;

    // The loudest frame from `fromUs` to `toUs` of the sound, at the frames the renderer's
    // millisecond steps end on.
    int PeakBetween(uint64_t fromUs, uint64_t toUs) const {
        const size_t from = fromUs * kRateHz / 1000000, to = toUs * kRateHz / 1000000;
        return *std::max_element(framePeaks.begin() + from, framePeaks.begin() + to);
    }
};

Rendered Render(const Bytes& song, bool interrupt = false, double gain = 1.0, RenderOptions options = {}) {
    ScratchDir dir;
    WriteFile(dir.File("song.mid"), song);
    std::atomic<bool> interrupted{interrupt};
    options.rateHz = kRateHz;
    options.gain = gain;
    Rendered rendered{RenderSong(dir.File("song.mid").c_str(), dir.File("out.wav").c_str(), options, interrupted), {}};
    // Whatever the outcome, nothing else is left in the folder.
    EXPECT_EQ(dir.EntryCount(), rendered.result.ok ? 2u : 1u);
    if (!rendered.result.ok) {
        EXPECT_FALSE(FileExists(dir.File("out.wav")));
        return rendered;
    }
    Bytes wav = ReadFile(dir.File("out.wav"));
    auto sample = [&](size_t at) { return std::abs(int{static_cast<int16_t>(wav[at] | wav[at + 1] << 8)}); };
    for (size_t at = kWavHeaderBytes; at + 3 < wav.size(); at += 4)
        rendered.framePeaks.push_back(std::max(sample(at), sample(at + 2)));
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

// Division 96 at the default tempo: a tick is 5.2 ms, 96 ticks half a second. Program 101 has a
// release of some seconds.
const Bytes kLongRelease = Smf(1, 96, {Hex(R"(
    00 C0 65         # program 101
    00 90 3C 64      # middle C
    60 80 3C 40      # released after half a second: the song's last message
    00 FF 2F 00      # end of track
)")});

TEST_F(SongRenderTest, TheReleaseRingsOutUntilItHasDecayedBelowMinus90Dbfs) {
    // -90 dBFS is 1.04 steps of 16 bits: a decayed frame is written as 1 at most.
    const int decayed = static_cast<int>(std::lround(RenderDecayedLevel() * 32768));
    ASSERT_EQ(decayed, 1);
    for (double gain : {1.0, 16.0}) {
        Rendered rendered = Render(kLongRelease, false, gain);
        ASSERT_TRUE(rendered.result.ok) << rendered.result.error;
        const uint64_t lastMessageUs = 500000, endUs = rendered.result.soundUs, stepUs = 1000;
        ASSERT_GT(endUs, lastMessageUs + 2000000 + kRenderDecayWindowUs) << gain;
        // Still sounding two seconds after the last message, where a fixed two-second tail ended.
        EXPECT_GT(rendered.PeakBetween(lastMessageUs + 2000000, endUs - kRenderDecayWindowUs), decayed) << gain;
        EXPECT_LE(rendered.PeakBetween(endUs - kRenderDecayWindowUs, endUs), decayed) << gain;
        // It stops as soon as it decayed: the step before the quiet window was louder.
        EXPECT_GE(rendered.PeakBetween(endUs - kRenderDecayWindowUs - stepUs, endUs - kRenderDecayWindowUs), decayed)
            << gain;
        EXPECT_LE(endUs, lastMessageUs + kRenderMaxTailUs) << gain;
    }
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
    // 6.02 dB, within what rounding the peaks to 16 bits costs.
    EXPECT_NEAR(doubled.result.peakDbfs - plain.result.peakDbfs, 20 * std::log10(2.0), 0.02);
    // Each rounded to 16 bits from the same sound: one step apart at most.
    EXPECT_NEAR(*std::max_element(doubled.framePeaks.begin(), doubled.framePeaks.end()),
                std::min(32767, 2 * *std::max_element(plain.framePeaks.begin(), plain.framePeaks.end())), 1);
}

TEST_F(SongRenderTest, TheAutomaticGainWritesTheSoundOfAGivenGainInItsOrder) {
    // The kept sound comes back a chunk at a time, from more than one thread: every frame must
    // land where it was rendered. The automatic gain is then the given one's sound, scaled (and,
    // raised, ringing out longer).
    const Rendered given = Render(kLongRelease, false, 1.0), automatic = Render(kLongRelease, false, 0);
    ASSERT_TRUE(given.result.ok && automatic.result.ok);
    ASSERT_GE(automatic.framePeaks.size(), given.framePeaks.size());
    ASSERT_GT(given.framePeaks.size(), 3u * kRateHz) << "too short to come back in several chunks";
    const double scale = *std::max_element(automatic.framePeaks.begin(), automatic.framePeaks.end()) /
                         double(*std::max_element(given.framePeaks.begin(), given.framePeaks.end()));
    // Each file rounded once, and the scale taken from rounded peaks.
    const double rounding = scale + 1;
    for (size_t frame = 0; frame < given.framePeaks.size(); ++frame)
        ASSERT_NEAR(automatic.framePeaks[frame], scale * given.framePeaks[frame], rounding) << "frame " << frame;
}

TEST_F(SongRenderTest, ARaisedSongRingsOutLongerAndALoweredOneShorter) {
    // The tail ends when the sound as written has decayed, not the synthesizer's own.
    const Rendered plain = Render(kLongRelease), raised = Render(kLongRelease, false, 16.0),
                   lowered = Render(kLongRelease, false, 1.0 / 16);
    for (const Rendered* rendered : {&plain, &raised, &lowered}) ASSERT_TRUE(rendered->result.ok);
    EXPECT_GT(raised.result.soundUs, plain.result.soundUs);
    EXPECT_LT(lowered.result.soundUs, plain.result.soundUs);
}

TEST_F(SongRenderTest, AGainRaisesTheSoundAndNotNoise) {
    // Half a second of rest before the note: raised 64 times, it must stay silent, as it would
    // not if the gain worked on dithered 16-bit sound.
    const Bytes restThenNote = Smf(1, 96, {Hex(R"(
        00 C0 00         # piano
        60 90 3C 40      # middle C after half a second
        60 80 3C 40
        00 FF 2F 00
    )")});
    const Rendered raised = Render(restThenNote, false, 64.0);
    ASSERT_TRUE(raised.result.ok) << raised.result.error;
    EXPECT_EQ(raised.PeakBetween(0, 490000), 0);
    EXPECT_GT(raised.PeakBetween(500000, 1000000), 0);
}

TEST(SongFileTest, ReasonsForFilesThatCannotBeReadAndWarningsForDamagedOnes) {
    ScratchDir dir;
    WriteFile(dir.File("text.mid"), Bytes{'h', 'i'});
    WriteFile(dir.File("empty.mid"), Bytes{});
    const Bytes whole = Smf(1, 96, {Hex("00 C0 01")});  // 14 bytes of header, 11 of track
    WriteFile(dir.File("header.mid"), Bytes(whole.begin(), whole.begin() + 10));
    Bytes untimed = whole;
    untimed[13] = 0;  // division 0
    WriteFile(dir.File("untimed.mid"), untimed);
    Bytes damaged = whole;
    damaged[11] = 4;
    WriteFile(dir.File("damaged.mid"), damaged);
    WriteFile(dir.File("cut.mid"), Bytes(whole.begin(), whole.end() - 1));
    WriteFile(dir.File("whole.mid"), whole);
    const struct {
        std::string path, error, warning;
    } cases[] = {
        {dir.File("missing.mid"), "No such file or directory", ""},
        {dir.path(), "Is a directory", ""},
        {dir.File("text.mid"), "not a Standard MIDI File", ""},
        {dir.File("empty.mid"), "the file is empty", ""},
        {dir.File("header.mid"), "header is cut short", ""},
        {dir.File("untimed.mid"), "damaged at byte 12", ""},
        {dir.File("damaged.mid"), "", "damaged at byte 25 and could be read only in part: 1 of 4 tracks read"},
        {dir.File("cut.mid"), "", "damaged at byte 14 and could be read only in part: 1 of 1 tracks read, the end"},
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

TEST_F(SongRenderTest, TheAutomaticGainFindsItsLevelBeforeRoundingAndNeverClips) {
    // A soft note, whose few steps of 16 bits were too coarse to measure its level by, and
    // chords of loud brass on fifteen channels at full volume, beyond full scale at the
    // synthesizer's own level.
    const char* hexDigits = "0123456789ABCDEF";
    std::string chords = "00 FF 51 03 07 A1 20   # 120 beats per minute\n";
    for (int channel = 0; channel < 16; ++channel) {
        if (channel == 9) continue;  // drums
        const char c = hexDigits[channel];
        chords += std::string("00 C") + c + " 3D  00 B" + c + " 07 7F  00 B" + c + " 0B 7F";
        for (const char* key : {"24", "2B", "30", "37", "3C", "43", "48", "4F"}) chords += std::string("  00 9") + c + " " + key + " 7F";
        chords += "\n";
    }
    chords += "60 FF 2F 00";
    const struct {
        const char* what;
        Bytes song;
    } cases[] = {
        {"soft", Smf(1, 96, {Hex("00 90 3C 04  60 80 3C 40  00 FF 2F 00")})},
        {"loud", Smf(1, 96, {Hex(chords)})},
    };
    for (const auto& c : cases) {
        const Rendered automatic = Render(c.song, false, 0);
        ASSERT_TRUE(automatic.result.ok) << c.what << ": " << automatic.result.error;
        EXPECT_NEAR(automatic.result.peakDbfs, kRenderAutoPeakDbfs, 0.01) << c.what;
        EXPECT_EQ(automatic.result.clippedSamples, 0u) << c.what;
    }
    EXPECT_GT(Render(cases[1].song).result.clippedSamples, 0u) << "the loud song is not loud enough to show it";
}

TEST_F(SongRenderTest, TheSongIsRenderedOnceWithItsProgressTold) {
    for (double gain : {0.0, 1.0}) {
        std::vector<uint64_t> told;
        RenderOptions options;
        options.progress = [&](uint64_t renderedUs, uint64_t songUs) {
            told.push_back(renderedUs);
            EXPECT_EQ(songUs, 500000u);
        };
        const Rendered rendered = Render(kLongRelease, false, gain, options);
        ASSERT_TRUE(rendered.result.ok) << rendered.result.error;
        // A second of sound at a time, from the first to the last, once.
        ASSERT_EQ(told.size(), rendered.result.soundUs / 1000000) << gain;
        for (size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], (i + 1) * 1000000) << gain;
    }
}

TEST_F(SongRenderTest, ASongLongerThanAllowedIsRefusedWithItsLength) {
    RenderOptions options;
    options.maxLengthUs = 499999;
    const Rendered refused = Render(kLongRelease, false, 1.0, options);
    EXPECT_FALSE(refused.result.ok);
    EXPECT_TRUE(refused.result.tooLong);
    EXPECT_EQ(refused.result.songUs, 500000u);
    options.maxLengthUs = 500000;
    EXPECT_TRUE(Render(kLongRelease, false, 1.0, options).result.ok);
    // An hour unless told otherwise: a note held for 2^28 ticks is some 388 hours long.
    const Rendered endless = Render(Smf(1, 96, {Hex("00 90 3C 40  FF FF FF 7F 80 3C 40  00 FF 2F 00")}));
    EXPECT_TRUE(endless.result.tooLong);
    EXPECT_GT(endless.result.songUs, 388 * 3600000000ull);
}

TEST_F(SongRenderTest, ASilentSongIsToldSilent) {
    for (double gain : {0.0, 1.0}) {
        const Rendered rendered = Render(Smf(1, 96, {Hex("00 C0 00  60 FF 2F 00")}), false, gain);
        ASSERT_TRUE(rendered.result.ok) << rendered.result.error;
        EXPECT_TRUE(rendered.result.silent) << gain;
        EXPECT_EQ(*std::max_element(rendered.framePeaks.begin(), rendered.framePeaks.end()), 0) << gain;
    }
    EXPECT_FALSE(Render(kLongRelease).result.silent);
}

// A song read for rendering plays at its own speed, as its tracks' mute and solo switches let
// it be heard, or with every track when asked.
TEST_F(SongRenderTest, MuteAndSoloSilenceTracksUnlessEveryTrackIsAsked) {
    ScratchDir dir;
    WriteFile(dir.File("song.mid"), Smf(1, 96, {Hex("00 C0 65  00 90 3C 64  60 80 3C 40  00 FF 2F 00"), Hex("00 FF 2F 00")}));
    const struct {
        const char* what;
        uint32_t track, property;  // the switch turned on
        bool everyTrack, silent;
    } cases[] = {
        {"the note's track muted", 0, MIDI_TRACK_MUTED, false, true},
        {"the other track soloed", 1, MIDI_TRACK_SOLOED, false, true},
        {"the note's track soloed", 0, MIDI_TRACK_SOLOED, false, false},
        {"muted, every track", 0, MIDI_TRACK_MUTED, true, false},
        {"the other soloed, every track", 1, MIDI_TRACK_SOLOED, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OpenedSong opened = OpenSongForRender(dir.File("song.mid").c_str());
        ASSERT_NE(opened.song, nullptr) << opened.error;
        MidiTrackSet(opened.song, c.track, c.property, 1);
        RenderOptions options;
        options.rateHz = kRateHz;
        options.everyTrack = c.everyTrack;
        std::atomic<bool> interrupted{false};
        const RenderResult result = RenderOpenedSong(opened, dir.File("out.wav").c_str(), options, interrupted);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.silent, c.silent);
        EXPECT_EQ(result.songUs, 500000u);
        EXPECT_LE(result.soundUs, result.songUs + kRenderMaxTailUs);
    }
}

TEST_F(SongRenderTest, AnInterruptedRenderWritesNothing) {
    for (double gain : {0.0, 1.0}) {
        Rendered rendered = Render(kLongRelease, true, gain);
        EXPECT_FALSE(rendered.result.ok);
        EXPECT_EQ(rendered.result.error, "interrupted; nothing written");
    }
}

TEST_F(SongRenderTest, AFailedWriteNamesTheFileAndTheReason) {
    ScratchDir dir;
    WriteFile(dir.File("song.mid"), kLongRelease);
    std::atomic<bool> interrupted{false};
    const std::string wav = dir.File("no such folder/out.wav");
    const RenderResult result = RenderSong(dir.File("song.mid").c_str(), wav.c_str(), RenderOptions{}, interrupted);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot write \"" + wav + "\": No such file or directory");
}

}  // namespace
