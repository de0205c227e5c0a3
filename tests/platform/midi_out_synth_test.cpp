#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "midi_out.h"
#include "module_support.h"

namespace {

constexpr int32_t kRate = 22050;
// Silence: no sample above one step of 16 bits. Sounding: well above it.
constexpr float kSilence = 1.0f / 32768;
constexpr float kSounding = 500.0f / 32768;
constexpr uint32_t kOrganOnChannel0 = 0x0010C0;  // an organ holds its note as long as it is on

float peak(const std::vector<float>& samples) {
    float highest = 0;
    for (float sample : samples) {
        highest = std::max(highest, std::fabs(sample));
    }
    return highest;
}

std::vector<float> render(MidiOut* out, int32_t frames) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    EXPECT_TRUE(midi_out_synth_render(out, frames, samples.data()));
    return samples;
}

class SynthRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (synth_module_devices().empty()) {
            GTEST_SKIP() << "no General MIDI soundfont installed";
        }
        out = midi_out_open_synth_render(kRate);
        ASSERT_NE(out, nullptr);
    }
    void TearDown() override { midi_out_close(out); }
    MidiOut* out = nullptr;
};

TEST_F(SynthRenderTest, IsSilentUntilANotePlays) {
    // Undithered: far below one step of 16 bits, so no noise that a gain could raise.
    EXPECT_LT(peak(render(out, kRate / 10)), kSilence / 100);
    midi_out_send(out, 0x0000C0);  // piano
    midi_out_send(out, 0x643C90);  // middle C, velocity 100
    EXPECT_GT(peak(render(out, kRate / 2)), kSounding);
}

TEST_F(SynthRenderTest, ResetSilencesNotesEvenUnderTheSustainPedal) {
    midi_out_send(out, kOrganOnChannel0);
    midi_out_send(out, 0x7F40B0);  // sustain pedal down
    midi_out_send(out, 0x643C90);
    midi_out_send(out, 0x003C80);  // released, but held by the pedal
    render(out, 3 * kRate);
    EXPECT_GT(peak(render(out, kRate / 10)), kSounding);

    midi_out_reset(out);
    render(out, 3 * kRate);  // release and reverb die away
    EXPECT_LE(peak(render(out, kRate / 10)), kSilence);
}

TEST_F(SynthRenderTest, NoteOnWithVelocityZeroEndsTheNote) {
    midi_out_send(out, kOrganOnChannel0);
    midi_out_send(out, 0x643C90);
    render(out, 3 * kRate);
    EXPECT_GT(peak(render(out, kRate / 10)), kSounding);
    midi_out_send(out, 0x003C90);
    render(out, 3 * kRate);
    EXPECT_LE(peak(render(out, kRate / 10)), kSilence);
}

TEST_F(SynthRenderTest, RefusesNonsenseRenders) {
    float samples[4] = {};
    EXPECT_FALSE(midi_out_synth_render(out, 0, samples));
    EXPECT_FALSE(midi_out_synth_render(out, -5, samples));
    EXPECT_FALSE(midi_out_synth_render(out, 2, nullptr));
}

TEST(SynthRenderOpenTest, RefusesRatesTheSynthesizerCannotRun) {
    const int32_t rates[] = {0, -44100, 7999, 96001};
    for (int32_t rate : rates) {
        EXPECT_EQ(midi_out_open_synth_render(rate), nullptr) << rate;
    }
}

TEST(SynthRenderOpenTest, OnlyTheRenderingSynthesizerRenders) {
    MidiOut* others[] = {midi_out_open_null(), midi_out_open_capture()};
    float samples[2 * 8] = {};
    for (MidiOut* out : others) {
        EXPECT_FALSE(midi_out_synth_render(out, 8, samples));
        midi_out_close(out);
    }
}

}  // namespace
