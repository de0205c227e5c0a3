/*
 * Checks that the calls taking an output handle cope with handles that are null, made up or
 * already closed, and with a close that falls among another thread's sends. expect_inert runs one
 * handle through these calls and is shared by the tests of bad handles.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "midi_out.h"

namespace {

// Every call with a handle that is not open must do nothing and report failure or emptiness.
void expect_inert(MidiOut* handle) {
    EXPECT_FALSE(midi_out_is_open(handle));
    midi_out_send(handle, 0x403C90);
    midi_out_reset(handle);
    midi_out_clear_captured(handle);
    EXPECT_TRUE(midi_out_captured(handle).empty());
    // Room for 8 frames of two channels, so the refusal can come only from the handle and not from
    // the arguments.
    float samples[2 * 8] = {};
    EXPECT_FALSE(midi_out_synth_render(handle, 8, samples));
    midi_out_close(handle);
}

TEST(MidiOutRegistryTest, NullAndNeverOpenedHandlesAreIgnored) {
    // One made-up handle points at readable zeroed memory, the other at an arbitrary address. A
    // handle must be recognized without being followed, since reading through the second would
    // probably crash.
    alignas(MidiOut*) unsigned char notADevice[64] = {};
    MidiOut* garbage[] = {
        nullptr,
        reinterpret_cast<MidiOut*>(notADevice),
        reinterpret_cast<MidiOut*>(static_cast<uintptr_t>(0xDEADBEEF)),
    };
    for (MidiOut* handle : garbage) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
        expect_inert(handle);
    }
}

TEST(MidiOutRegistryTest, ClosedHandlesAreIgnored) {
    MidiOut* opened[] = {midi_out_open_capture(), midi_out_open_null()};
    for (MidiOut* handle : opened) {
        ASSERT_TRUE(midi_out_is_open(handle));
        midi_out_close(handle);
        expect_inert(handle);  // also closes it a second time
    }
}

TEST(MidiOutRegistryTest, NullDeviceAcceptsEverythingAndKeepsNothing) {
    MidiOut* out = midi_out_open_null();
    ASSERT_TRUE(midi_out_is_open(out));
    midi_out_send(out, 0x403C90);
    midi_out_reset(out);
    EXPECT_TRUE(midi_out_captured(out).empty());
    midi_out_close(out);
}

TEST(MidiOutRegistryTest, CloseWhileAnotherThreadSendsIsSafe) {
    for (int round = 0; round < 20; ++round) {
        MidiOut* out = midi_out_open_capture();
        std::atomic<bool> started{false};
        std::thread sender([out, &started] {
            started = true;
            for (int i = 0; i < 2000; ++i) {
                midi_out_send(out, 0x90);
                midi_out_reset(out);
            }
        });
        // Without this wait the close could come before the sender has even started, and the two
        // would seldom overlap.
        while (!started) {
            std::this_thread::yield();
        }
        midi_out_close(out);
        // The sender holds a reference to this round's flag, so it must end before the round does.
        sender.join();
        EXPECT_FALSE(midi_out_is_open(out));
    }
}

}  // namespace
