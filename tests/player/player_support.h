// A song on the manual clock with a capture device, stepped by hand.
#pragma once

#include "engine_support.h"

#include "clock.h"
#include "midi_out.h"

inline uint32_t Short(uint8_t status, uint8_t d0, uint8_t d1 = 0) { return status | (d0 << 8) | (d1 << 16); }

class ManualSong : public testing::Test {
protected:
    void SetUp() override {
        clock_use_manual(true);
        song = NewSong(96);
        out = midi_out_open_capture();
        MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out));
    }
    void TearDown() override {
        song.reset();
        clock_use_manual(false);
    }
    void AddTrack(const std::vector<Ev>& events) {
        uint32_t t = static_cast<uint32_t>(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT));
        MidiInsertTrack(song.get(), t);
        MidiSuspend(song.get(), 1);
        Insert(song.get(), t, events);
        MidiResume(song.get(), 1);
    }
    // Moves the clock on and runs one step.
    int32_t Step(uint64_t micros) {
        clock_manual_advance(micros);
        return MidiNext(song.get());
    }
    // Channel messages received since the last call; resets and All Sound Off left out.
    std::vector<uint32_t> Notes() {
        std::vector<uint32_t> messages;
        for (const CapturedMessage& m : midi_out_captured(out))
            if (!m.reset && (m.message & 0xFFFF) != (0xB0 | (m.message & 0x0F)) + (120 << 8)) messages.push_back(m.message);
        midi_out_clear_captured(out);
        return messages;
    }
    double PositionTicks() { return static_cast<double>(MidiGet(song.get(), MIDI_SONG_POSITION_TICKS)); }

    Song song;
    MidiOut* out = nullptr;
};
