/*
 * Checks which short messages the engine sends when a song is silenced, resumed, edited, soloed or
 * muted. CapturedSong gives a song a capture device as its output, and Sent() returns the messages
 * gathered since the last call and empties the device. Tests therefore call Sent() once after
 * their setup, so that the next call shows the step under test alone.
 */
#include "engine_support.h"

#include "midi_out.h"

namespace {

// Packs the status in the lowest byte and the data bytes above it: Short(0xB1, 7, 90) is 0x5A07B1.
uint32_t Short(uint8_t status, uint8_t d0, uint8_t d1 = 0) { return status | (d0 << 8) | (d1 << 16); }
uint32_t SoundOff(int channel) { return Short(static_cast<uint8_t>(0xB0 + channel), 120, 0); }

// A song whose output is a capture device; Sent() drains what it received.
struct CapturedSong {
    Song song = NewSong(96);
    // The song owns this output once it is set and closes it, so nothing here does.
    MidiOut* out = midi_out_open_capture();
    CapturedSong() { MidiSet(song.get(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(out)); }
    std::vector<uint32_t> Sent() {
        std::vector<uint32_t> messages;
        for (const CapturedMessage& m : midi_out_captured(out)) messages.push_back(m.message);
        midi_out_clear_captured(out);
        return messages;
    }
};

TEST(OutputControl, SilenceSendsSixteenAllSoundOffs) {
    CapturedSong s;
    EXPECT_EQ(MidiSilence(s.song.get()), 1);
    std::vector<uint32_t> expected;
    for (int channel = 0; channel < 16; ++channel) expected.push_back(SoundOff(channel));
    EXPECT_EQ(s.Sent(), expected);
}

TEST(OutputControl, ResumeChasesProgramThenBendThenControllersInOrder) {
    CapturedSong s;
    MidiInsertTrack(s.song.get(), 0);
    // While the song is suspended, the inserts below send nothing.
    MidiSuspend(s.song.get(), 1);
    Insert(s.song.get(), 0, {
                                Msg(0, 0xB1, 7, 100), Msg(0, 0xB1, 1, 20), Msg(5, 0xE1, 0x10, 0x40),
                                Msg1(6, 0xC1, 9), Msg(7, 0xB1, 7, 90), Msg1(8, 0xC0, 3),
                                Msg(10, 0x91, 60, 100), Msg(10, 0xB0, 10, 64),  // at the position: left for the player
                            });
    MidiSet(s.song.get(), MIDI_SONG_POSITION_TICKS, 10);
    s.Sent();
    MidiResume(s.song.get(), 1);
    // Programs come first by channel, then the bend, then controllers by number. Of controller 7's
    // values 100 and 90 only the later is sent.
    EXPECT_EQ(s.Sent(), (std::vector<uint32_t>{Short(0xC0, 3), Short(0xC1, 9), Short(0xE1, 0x10, 0x40),
                                               Short(0xB1, 1, 20), Short(0xB1, 7, 90)}));
    // Events 0 to 5 lie before tick 10; event 6, the note, is the next to play.
    EXPECT_EQ(MidiTrackGet(s.song.get(), 0, MIDI_TRACK_PLAY_INDEX), 6u);
}

TEST(OutputControl, EditsChaseTheTrackOnlyWhenNotSuspended) {
    CapturedSong s;
    MidiInsertTrack(s.song.get(), 0);
    MidiSet(s.song.get(), MIDI_SONG_POSITION_TICKS, 50);
    MidiSuspend(s.song.get(), 1);
    Insert(s.song.get(), 0, {Msg1(0, 0xC0, 1)});
    EXPECT_TRUE(s.Sent().empty());
    MidiResume(s.song.get(), 0);
    s.Sent();
    // The track now holds programs 1 and 2 before the position; the chase sends the later one
    // alone.
    Insert(s.song.get(), 0, {Msg1(1, 0xC0, 2)});
    EXPECT_EQ(s.Sent(), (std::vector<uint32_t>{Short(0xC0, 2)}));
    EXPECT_EQ(MidiTrackGet(s.song.get(), 0, MIDI_TRACK_PLAY_INDEX), 3u);  // past every event
}

TEST(OutputControl, SoloAndMuteSilenceTheRightChannels) {
    CapturedSong s;
    MidiInsertTrack(s.song.get(), 0);
    // Channels 2 and 5 count as the track's because they have note-ons, even one of velocity 0.
    // Channel 7 has just a controller, so solo silences it and mute leaves it alone.
    Insert(s.song.get(), 0, {Msg(0, 0x92, 60, 100), Msg(0, 0x95, 60, 0), Msg(0, 0xB7, 1, 1)});
    s.Sent();
    MidiSet(s.song.get(), MIDI_SONG_SOLO_TRACK, 0);
    std::vector<uint32_t> others;
    for (int channel = 0; channel < 16; ++channel)
        if (channel != 2 && channel != 5) others.push_back(SoundOff(channel));
    EXPECT_EQ(s.Sent(), others);
    // 4294967295 means no solo track; ending a solo sends nothing.
    MidiSet(s.song.get(), MIDI_SONG_SOLO_TRACK, 4294967295u);
    EXPECT_TRUE(s.Sent().empty());

    MidiTrackSet(s.song.get(), 0, MIDI_TRACK_MUTED, 1ull << 32);  // low word 0, still silences
    EXPECT_EQ(s.Sent(), (std::vector<uint32_t>{SoundOff(2), SoundOff(5)}));
    EXPECT_EQ(MidiTrackGet(s.song.get(), 0, MIDI_TRACK_MUTED), 0u);
    MidiTrackSet(s.song.get(), 0, MIDI_TRACK_MUTED, 0);
    EXPECT_TRUE(s.Sent().empty());
}

}  // namespace
