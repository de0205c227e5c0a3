/*
 * Checks the list of output devices and opening by id, on whatever devices the machine happens to
 * have. Valid ids run from 0 to midi_out_count() - 1, and kMidiOutDefault stands apart from them
 * as a request that has to open something.
 */
#include <gtest/gtest.h>

#include "midi_out.h"
#include "module_support.h"

namespace {

TEST(MidiOutDevicesTest, ListingIsStableAndNamesEveryDevice) {
    int32_t count = midi_out_count();
    ASSERT_GE(count, 0);
    EXPECT_EQ(midi_out_count(), count);
    for (int32_t id = 0; id < count; ++id) {
        EXPECT_FALSE(midi_out_name(id).empty()) << "device " << id;
    }
    EXPECT_EQ(midi_out_name(-1), "");
    EXPECT_EQ(midi_out_name(count), "");
}

TEST(MidiOutDevicesTest, TheBuiltInSynthesizerComesLastWhenASoundfontIsInstalled) {
    if (synth_module_devices().empty()) {
        GTEST_SKIP() << "no General MIDI soundfont installed";
    }
    int32_t count = midi_out_count();
    ASSERT_GE(count, 1);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the rest of the name may vary.
    EXPECT_EQ(midi_out_name(count - 1).rfind("Built-in synthesizer (FluidSynth, ", 0), 0u) << midi_out_name(count - 1);
}

TEST(MidiOutDevicesTest, ScanningAndOpeningPrintNothing) {
    // The capture redirects the process's output descriptors, so text printed directly by an audio
    // library is caught too.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    midi_out_rescan();
    int32_t count = midi_out_count();
    for (int32_t id = 0; id < count; ++id) {
        MidiOut* out = nullptr;
        // A listed device may fail to open, for instance when it is busy; that is no failure here,
        // as only printed text counts.
        if (midi_out_open(id, &out)) {
            midi_out_reset(out);
            midi_out_close(out);
        }
    }
    MidiOut* fallback = nullptr;
    midi_out_open(kMidiOutDefault, &fallback);
    midi_out_close(fallback);
    std::string printed = testing::internal::GetCapturedStdout();
    printed += testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
}

TEST(MidiOutDevicesTest, TheDefaultAlwaysOpens) {
    MidiOut* out = nullptr;
    ASSERT_TRUE(midi_out_open(kMidiOutDefault, &out));
    EXPECT_TRUE(midi_out_is_open(out));
    midi_out_send(out, 0x0040B0);  // harmless: sustain off on channel 0
    midi_out_close(out);
}

TEST(MidiOutDevicesTest, IdsThatNameNoDeviceOpenNothing) {
    // A marker that is compared but never followed: a failed open must leave the caller's pointer
    // as it was, not set it to null.
    MidiOut* const untouched = reinterpret_cast<MidiOut*>(static_cast<uintptr_t>(0x1234));
    const int32_t ids[] = {kMidiOutNone, -3, midi_out_count(), 1000000};
    for (int32_t id : ids) {
        MidiOut* out = untouched;
        EXPECT_FALSE(midi_out_open(id, &out)) << "id " << id;
        EXPECT_EQ(out, untouched) << "id " << id;
    }
    EXPECT_FALSE(midi_out_open(kMidiOutDefault, nullptr));
}

}  // namespace
