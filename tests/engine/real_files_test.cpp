// Every real song in the shared collection: read, write, read back, compare event by event.
#include "engine_support.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<Ev>> AllEvents(MidiSong* song, bool dropBareStatus) {
    std::vector<std::vector<Ev>> tracks;
    for (uint32_t t = 0; t < MidiGet(song, MIDI_SONG_TRACK_COUNT); ++t) {
        std::vector<Ev> events = Events(song, t);
        // Bare 0xFF events stand for stray bytes and are not written.
        if (dropBareStatus)
            events.erase(std::remove_if(events.begin(), events.end(), [](const Ev& e) { return e.status == 0xFF; }),
                         events.end());
        tracks.push_back(events);
    }
    return tracks;
}

TEST(RealFiles, EveryFileRoundTripsEventForEvent) {
    std::vector<std::string> files = SharedSongs();
    if (files.empty()) GTEST_SKIP() << "no songs found in " << TONEWERK_SHARED_MIDI;
    // Only these two are not songs at all; every broken song is salvaged.
    const std::vector<std::string> notSongs = {"test-empty-file.mid", "test-not-a-midi-file.mid"};
    size_t opened = 0;
    ScratchDir dir;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Song song = OpenFile(file);
        bool expectSong = std::find(notSongs.begin(), notSongs.end(), fs::path(file).filename()) == notSongs.end();
        ASSERT_EQ(static_cast<bool>(song), expectSong);
        if (!song) continue;
        ++opened;

        std::string first = dir.File("first.mid"), second = dir.File("second.mid");
        ASSERT_EQ(MidiEncode(song.get(), first.c_str(), 1), 1);
        Song reread = OpenFile(first);
        ASSERT_TRUE(reread);
        EXPECT_EQ(MidiGet(reread.get(), MIDI_SONG_DIVISION), MidiGet(song.get(), MIDI_SONG_DIVISION));
        EXPECT_EQ(AllEvents(reread.get(), false), AllEvents(song.get(), true));

        // A file already in the writer's form comes back byte for byte.
        ASSERT_EQ(MidiEncode(reread.get(), second.c_str(), 1), 1);
        EXPECT_EQ(ReadFile(second), ReadFile(first));
    }
    std::printf("[ info ] %zu of %zu shared files opened and round-tripped\n", opened, files.size());
}

}  // namespace
