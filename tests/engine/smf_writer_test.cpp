/*
 * Builds songs by inserting events or by opening hand-made files, then checks the bytes the writer
 * produces. TrackBytes fetches the data of one track for tests of event encoding, while
 * EncodeBytes gives the whole file for tests of headers, chunk order and sizes. The remaining
 * tests call MidiEncode on paths in a scratch folder and look at the folder afterwards, because
 * what a save leaves behind matters as much as its return value. Several songs start from
 * MidiInsertTrack, which already supplies the end-of-track event seen in the expected bytes.
 */
#include "engine_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Returns the events' bytes alone, without the eight-byte chunk header. The size and the block
// come from two separate calls, so the song must not change between them. The block is copied and
// then released here.
Bytes TrackBytes(MidiSong* song, uint32_t track) {
    uint64_t size = MidiTrackGet(song, track, MIDI_TRACK_ENCODED_SIZE);
    auto* block = reinterpret_cast<uint8_t*>(MidiTrackGet(song, track, MIDI_TRACK_ENCODED_DATA));
    Bytes out(block, block + size);
    MidiFreeBuffer(block);
    return out;
}

TEST(Writer, EmptyCreatedSongIsFourteenBytes) {
    Song song = NewSong(96);
    EXPECT_EQ(EncodeBytes(song.get()), Hex("4D 54 68 64 00 00 00 06 00 01 00 00 00 60"));
}

TEST(Writer, InsertedTrackHoldsOnlyItsEnd) {
    Song song = NewSong(96);
    ASSERT_EQ(MidiInsertTrack(song.get(), 0), 1);
    Bytes file = EncodeBytes(song.get());
    // Skips the 14 header bytes. The chunk's length of 4 covers a zero delta and the three bytes
    // of the end-of-track event.
    EXPECT_EQ(Bytes(file.begin() + 14, file.end()), Hex("4D 54 72 6B 00 00 00 04 00 FF 2F 00"));
}

struct EncodeCase {
    const char* what;
    std::vector<Ev> events;
    const char* bytes;  // the track data, end-of-track included
};

// Counting bytes make a lost or shifted byte visible, which a constant filler would hide. The
// values wrap after 255, so byte 256 is 0 again.
Bytes Filled(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

// Gives text that Hex can read back, such as "3C " for 0x3C, so long data can be joined to
// hand-written bytes.
std::string HexOf(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint8_t x : b) s += std::string{digits[x >> 4], digits[x & 15], ' '};
    return s;
}

TEST(Writer, EncodesEventForms) {
    const std::string text200 = HexOf(Filled(200));
    const std::string text300 = HexOf(Filled(300));
    // Inserted ticks are absolute and the writer turns them into deltas of seven bits a byte: 127
    // fits in 7F, 128 needs 81 00, and 16384 = 1 << 14 needs 81 80 00. In the bare 0xFF row, ticks
    // 10 and 30 are written 20 apart (14), and the second program change still goes without a
    // status byte, so the event left out does not break running status. C0 defines one data byte,
    // so 06 and 07 are not written.
    const EncodeCase cases[] = {
        {"running status between notes", {Msg(0, 0x90, 0x3C, 0x40), Msg(96, 0x90, 0x3C, 0)},
         "00 90 3C 40  60 3C 00  00 FF 2F 00"},
        {"delta of 16384", {Msg1(16384, 0xC0, 1)}, "81 80 00 C0 01  00 FF 2F 00"},
        {"delta of 128", {Msg1(128, 0xC0, 1)}, "81 00 C0 01  00 FF 2F 00"},
        {"delta of 127", {Msg1(127, 0xC0, 1)}, "7F C0 01  00 FF 2F 00"},
        {"status repeated after system exclusive",
         {Msg(0, 0x90, 0x3C, 0x40), Ev{1, 0xF0, Hex("01 F7")}, Msg(2, 0x90, 0x3E, 0x40)},
         "00 90 3C 40  01 F0 01 F7  01 90 3E 40  00 FF 2F 00"},
        {"status repeated after a system common message",
         {Msg(0, 0x90, 0x3C, 0x40), Msg1(1, 0xF3, 2), Msg(2, 0x90, 0x3E, 0x40)},
         "00 90 3C 40  01 F3 02  01 90 3E 40  00 FF 2F 00"},
        {"escape keeps its bytes", {Ev{0, 0xF7, Hex("02 F3 01")}}, "00 F7 02 F3 01  00 FF 2F 00"},
        {"bare 0xFF events are left out and their time carried",
         {Msg1(10, 0xC0, 1), Ev{20, 0xFF, {}}, Msg1(30, 0xC0, 2)},
         "0A C0 01  14 02  00 FF 2F 00"},
        {"inline events go out with the bytes their status defines",
         {Ev{0, 0xC0, Hex("05 06 07")}}, "00 C0 05  00 FF 2F 00"},
    };
    for (const EncodeCase& c : cases) {
        Song song = NewSong(96);
        MidiInsertTrack(song.get(), 0);
        Insert(song.get(), 0, c.events);
        EXPECT_EQ(TrackBytes(song.get(), 0), Hex(c.bytes)) << c.what;
    }
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    Insert(song.get(), 0, {Meta(0, 0x01, Filled(200))});
    EXPECT_EQ(TrackBytes(song.get(), 0), Hex("00 FF 01 81 48 " + text200 + " 00 FF 2F 00"));
    // A block longer than 255 bytes can only come from the engine, here from a file.
    const std::string longTrack = "00 FF 01 82 2C " + text300 + " 00 FF 2F 00";
    // The length 82 2C is 2 * 128 + 44 = 300. Reading and writing must give back the same track
    // data.
    Song read = OpenBytes(Smf(1, 96, {Hex(longTrack)}));
    EXPECT_EQ(TrackBytes(read.get(), 0), Hex(longTrack));
}

struct FormatCase {
    uint16_t readAs;
    int tracks;  // 2: a track is added to the one the file holds
    uint16_t written;
};

// A song of several tracks is never written as format 0, which holds one; the header copy still
// tells the format the file was read as.
TEST(Writer, SeveralTracksAreNeverFormatZero) {
    // Only {0, 2, 1} changes the format. Format 2 stays 2 even with a second track, so the rule is
    // not simply that several tracks mean format 1.
    const FormatCase cases[] = {{0, 1, 0}, {0, 2, 1}, {1, 1, 1}, {1, 2, 1}, {2, 2, 2}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.readAs << ", " << c.tracks << " tracks");
        Song song = OpenBytes(Smf(c.readAs, 96, {Hex("00 C0 01  00 FF 2F 00")}));
        ASSERT_TRUE(song);
        if (c.tracks == 2) {
            ASSERT_EQ(MidiInsertTrack(song.get(), 1), 1);
        }
        const Bytes file = EncodeBytes(song.get());
        // Bytes 8 to 11 are the format and the track count, two big-endian bytes each.
        EXPECT_EQ(Bytes(file.begin() + 8, file.begin() + 12), (Bytes{0, uint8_t(c.written), 0, uint8_t(c.tracks)}));
        auto* header = reinterpret_cast<uint8_t*>(MidiGet(song.get(), MIDI_SONG_HEADER));
        // Byte 9 is the low byte of the format, which still has the value read even where the file
        // just written has another.
        EXPECT_EQ(header[9], c.readAs);
        MidiFreeBuffer(header);
    }
}

TEST(Writer, SongSizeAndChunkHeaderAgreeWithTheFile) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    // The file itself would be 26 bytes: 14 of header, 8 of chunk header and 4 of end-of-track.
    // The reported size is two more than that, and stays two more once events are added.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_ENCODED_SIZE), 28u);
    Insert(song.get(), 0, {Msg(0, 0x90, 60, 100), Msg(10, 0x80, 60, 0)});
    Bytes file = EncodeBytes(song.get());
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_ENCODED_SIZE), file.size() + 2);
    auto* header = reinterpret_cast<uint8_t*>(MidiTrackGet(song.get(), 0, MIDI_TRACK_CHUNK_HEADER));
    EXPECT_EQ(Bytes(header, header + 8), Bytes(file.begin() + 14, file.begin() + 22));
    MidiFreeBuffer(header);
}

TEST(Writer, TimesTooFarApartForAFileAreRefused) {
    Song song = NewSong(96);
    MidiInsertTrack(song.get(), 0);
    // The largest delta four bytes can hold is 0x0FFFFFFF, and this gap is one more. The save must
    // fail before a file appears under the target name.
    Insert(song.get(), 0, {Msg1(0, 0xC0, 1), Msg1(0x10000000, 0xC0, 2)});
    ScratchDir dir;
    EXPECT_EQ(MidiEncode(song.get(), dir.File("x.mid").c_str(), 1), 0);
    EXPECT_FALSE(FileExists(dir.File("x.mid")));
}

TEST(Writer, WithoutOverwriteAnExistingFileIsUntouched) {
    ScratchDir dir;
    WriteFile(dir.File("keep.mid"), Hex("01 02 03"));
    Song song = NewSong(96);
    EXPECT_EQ(MidiEncode(song.get(), dir.File("keep.mid").c_str(), 0), 0);
    EXPECT_EQ(ReadFile(dir.File("keep.mid")), Hex("01 02 03"));
    // The same flag lets a save through when nothing is in the way, so a zero flag forbids
    // replacing, not writing.
    EXPECT_EQ(MidiEncode(song.get(), dir.File("new.mid").c_str(), 0), 1);
    EXPECT_EQ(ReadFile(dir.File("new.mid")).size(), 14u);
}

TEST(Writer, ReplacesAtomicallyKeepingModeAndLeavesNoTemporaryFiles) {
    ScratchDir dir;
    std::string path = dir.File("song.mid");
    WriteFile(path, Hex("01 02 03"));
    // The mode is set explicitly so that the check does not rest on the one a new file happens to
    // get.
    chmod(path.c_str(), 0640);
    Song song = NewSong(96);
    ASSERT_EQ(MidiEncode(song.get(), path.c_str(), 1), 1);
    EXPECT_EQ(ReadFile(path).size(), 14u);
    struct stat info;
    stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // One entry means only song.mid is left; a temporary file left behind would make it two.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(Writer, SavingThroughALinkReplacesTheFileItNames) {
    ScratchDir dir;
    WriteFile(dir.File("real.mid"), Hex("01"));
    // The target is relative, so it is resolved from the folder that holds the link and not from
    // the current directory.
    ASSERT_EQ(symlink("real.mid", dir.File("link.mid").c_str()), 0);
    Song song = NewSong(96);
    ASSERT_EQ(MidiEncode(song.get(), dir.File("link.mid").c_str(), 1), 1);
    // Renaming a new file over the link's own path would turn the link into a regular file and
    // leave real.mid with its old byte.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.mid")));
    EXPECT_EQ(ReadFile(dir.File("real.mid")).size(), 14u);
}

TEST(Writer, FailuresWriteNothing) {
    ScratchDir dir;
    Song song = NewSong(96);
    EXPECT_EQ(MidiEncode(song.get(), dir.File("no/such/folder.mid").c_str(), 1), 0);
    EXPECT_EQ(MidiEncode(song.get(), dir.path().c_str(), 1), 0);  // a folder is not replaced
    EXPECT_EQ(MidiEncode(song.get(), "", 1), 0);
    EXPECT_EQ(MidiEncode(song.get(), nullptr, 1), 0);
}

// Big enough (over a megabyte) that reading and writing split the tracks among threads.
TEST(Writer, ALargeSongWithChunksOfOtherKindsComesBackByteForByte) {
    constexpr int kTracks = 4;
    constexpr int kNotesPerTrack = 100000;
    Bytes file = Chunk("MThd", Hex("00 01 00 04 01 E0"));  // format 1, 4 tracks, division 480
    for (int t = 0; t < kTracks; ++t) {
        Bytes body = Hex("00 90 3C 40");  // then running status: 3 bytes an event
        for (int i = 1; i < kNotesPerTrack; ++i) {
            // Keys run from 40 to 79, all below 0x80, so under running status each is read as data
            // and not as a new status. Adding t makes the tracks differ, so tracks that were
            // swapped would be noticed.
            const uint8_t key = static_cast<uint8_t>(40 + (i + t) % 40);
            body.insert(body.end(), {0x01, key, static_cast<uint8_t>(i % 2 == 0 ? 0x40 : 0x00)});
        }
        const Bytes end = Hex("00 FF 2F 00");
        body.insert(body.end(), end.begin(), end.end());
        const Bytes track = Chunk("MTrk", body);
        file.insert(file.end(), track.begin(), track.end());
        // Placed after the second track, this chunk must return between the same two tracks; the
        // one added after the loop must stay last.
        if (t == 1) {
            const Bytes between = Chunk("XYZW", Hex("\"between tracks 2 and 3\""));
            file.insert(file.end(), between.begin(), between.end());
        }
    }
    const Bytes after = Chunk("XYZW", Hex("\"after the last track\""));
    file.insert(file.end(), after.begin(), after.end());
    ASSERT_GT(file.size(), size_t{1} << 20);

    Song song = OpenBytes(file);
    ASSERT_TRUE(song);
    // The extra one is the end-of-track event.
    EXPECT_EQ(MidiTrackGet(song.get(), 3, MIDI_TRACK_EVENT_COUNT), uint64_t{kNotesPerTrack + 1});
    EXPECT_EQ(EncodeBytes(song.get()), file);
}

}  // namespace
