// The tempo index after edits of one track: the engine reads only the changed track again, so
// after each edit the song's times must be those of the same song read afresh from its file,
// where every track is read.
#include "engine_support.h"

#include <functional>

namespace {

struct TrackEdit {
    const char* what;
    std::function<bool(MidiSong*)> edit;
};

// Three tracks with tempo changes on the first two, each edit changing the tempo map through
// one track only.
const TrackEdit kEdits[] = {
    {"a tempo added to the second track", [](MidiSong* s) { return Insert(s, 1, {Tempo(144, 300000)}) > 0; }},
    {"a tempo added to the third track at the tick of another",
     [](MidiSong* s) { return Insert(s, 2, {Tempo(192, 900000)}) > 0; }},
    {"the first track's tempo removed",
     [](MidiSong* s) { return MidiRemoveTrackEvents(s, 0, 96, 96, MIDI_UNIT_TICKS) > 0; }},
    {"the second track emptied",
     [](MidiSong* s) { return MidiRemoveTrackEvents(s, 1, 0, 1, MIDI_UNIT_INDEX) > 0; }},
    {"a track inserted before the others", [](MidiSong* s) { return MidiInsertTrack(s, 0) == 1; }},
    {"the first track removed", [](MidiSong* s) { return MidiRemoveTrack(s, 0) == 1; }},
};

TEST(TempoIndex, FollowsEveryEditOfOneTrack) {
    Song song = NewSong(96);
    for (uint32_t t = 0; t < 3; ++t) ASSERT_EQ(MidiInsertTrack(song.get(), t), 1);
    ASSERT_GT(Insert(song.get(), 0, {Tempo(0, 400000), Tempo(96, 1000000)}), 0u);
    ASSERT_GT(Insert(song.get(), 1, {Tempo(192, 250000), Tempo(480, 600000)}), 0u);
    ASSERT_GT(Insert(song.get(), 2, {Msg(600, 0xB0, 7, 100)}), 0u);
    for (const TrackEdit& e : kEdits) {
        SCOPED_TRACE(e.what);
        ASSERT_TRUE(e.edit(song.get()));
        Song reread = OpenBytes(EncodeBytes(song.get()));
        ASSERT_TRUE(reread);
        for (uint64_t tick : {0u, 100u, 150u, 192u, 300u, 480u, 600u})
            EXPECT_EQ(MidiQuery(song.get(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick),
                      MidiQuery(reread.get(), 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick))
                << tick;
    }
}

}  // namespace
