/*
 * Feeds hand-built bytes to the reader and checks the events, song properties or refusal that come
 * back. Simple track bodies sit in a table: Hex turns a row's text into bytes, Smf wraps them in a
 * file, OpenBytes opens it, and Events lists what was read for comparison with the row. Damage to
 * chunks, counts and headers is made by patching a finished file at fixed offsets or by joining
 * chunks by hand. Damaged tracks give the events that can still be read, while input that is no
 * song must fail and leave the caller's pointer alone. Blocks handed out by the getters go back
 * through MidiFreeBuffer.
 */
#include "engine_support.h"

#include <sys/stat.h>

namespace {

// The body holds delta times, while the expected events hold absolute ticks. In the split system
// exclusive case the deltas 00, 10 and 00 become ticks 0, 16 and 16.
struct TrackCase {
    const char* name;
    const char* body;  // one track's chunk data, as commented hex
    std::vector<Ev> expected;
};

Bytes Text(size_t n, char c = 'a') { return Bytes(n, static_cast<uint8_t>(c)); }

// Two rows need working out. In 81 80 80 80 each byte gives seven bits, so the delta is 1 << 21 =
// 0x200000; the fourth byte has its top bit set but still ends the number, which leaves 90 as the
// status. In the bare 0xFF row the meta event has cancelled running status, so after delta 05 the
// byte 00 has no status to belong to: a bare event is placed at tick 5, and the same 00 is then
// read as a delta, which keeps the note at tick 5.
const std::vector<TrackCase> kTrackCases = {
    {"running status", "00 90 3C 40  00 3C 00", {Msg(0, 0x90, 0x3C, 0x40), Msg(0, 0x90, 0x3C, 0x00)}},
    {"text meta then the next event",
     "00 FF 01 05 \"hello\"  10 C0 05",
     {Meta(0, 0x01, Bytes{'h', 'e', 'l', 'l', 'o'}), Msg1(16, 0xC0, 5)}},
    {"system exclusive keeps its length prefix and closing byte",
     "00 F0 05 7E 7F 09 01 F7", {Ev{0, 0xF0, Hex("05 7E 7F 09 01 F7")}}},
    {"system exclusive does not cancel running status",
     "00 90 3C 40  00 F0 01 F7  00 3E 40",
     {Msg(0, 0x90, 0x3C, 0x40), Ev{0, 0xF0, Hex("01 F7")}, Msg(0, 0x90, 0x3E, 0x40)}},
    {"a data byte after a meta event is a bare 0xFF event and then a delta time",
     "00 FF 2F 00  05 00 90 3C 40",
     {EndOfTrack(0), Ev{5, 0xFF, {}}, Msg(5, 0x90, 0x3C, 0x40)}},
    {"a fifth delta byte is the status byte",
     "81 80 80 80 90 3C 40", {Msg(0x200000, 0x90, 0x3C, 0x40)}},
    {"an F7 escape keeps its bytes and the events after it",
     "00 F7 02 F3 01  00 90 3C 40", {Ev{0, 0xF7, Hex("02 F3 01")}, Msg(0, 0x90, 0x3C, 0x40)}},
    {"split system exclusive: packets end where their length says",
     "00 F0 03 43 12 00  10 F7 02 34 F7  00 90 3C 40",
     {Ev{0, 0xF0, Hex("03 43 12 00")}, Ev{16, 0xF7, Hex("02 34 F7")}, Msg(16, 0x90, 0x3C, 0x40)}},
    {"system common messages carry their data bytes inline",
     "00 F1 11  00 F2 22 33  00 F3 44  00 F6",
     {Msg1(0, 0xF1, 0x11), Msg(0, 0xF2, 0x22, 0x33), Msg1(0, 0xF3, 0x44), Ev{0, 0xF6, {}}}},
    {"a channel message cut off by the chunk end is dropped",
     "00 90 3C 40  00 3E", {Msg(0, 0x90, 0x3C, 0x40)}},
    {"a meta event running past the chunk end keeps the bytes there",
     "00 FF 01 09 \"abc\"", {Meta(0, 0x01, Bytes{'a', 'b', 'c'})}},
    {"a meta event with a type of 0x80 or more is dropped",
     "00 FF 90 02 01 02  00 C0 07", {Msg1(0, 0xC0, 7)}},
    {"a delta time cut off by the chunk end ends the track",
     "00 C0 07  81", {Msg1(0, 0xC0, 7)}},
};

class ReaderTrack : public testing::TestWithParam<TrackCase> {};

TEST_P(ReaderTrack, ParsesEvents) {
    Song song = OpenBytes(Smf(1, 96, {Hex(GetParam().body)}));
    ASSERT_TRUE(song);
    EXPECT_EQ(Events(song.get(), 0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderTrack, testing::ValuesIn(kTrackCases),
                         [](const testing::TestParamInfo<TrackCase>& info) {
                             // Test names must be unique and cannot hold spaces or punctuation, so
                             // "running status" becomes "running_status". Two rows whose names
                             // differ only in punctuation would clash.
                             std::string name;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(Reader, MetaLengthOfTwoHundredTakesTwoBytes) {
    // 81 48 is 1 * 128 + 72 = 200. The program change added after the text shows that exactly 200
    // bytes were taken: one more or less would garble it.
    Bytes body = Hex("00 FF 01 81 48");
    Bytes text = Text(200);
    body.insert(body.end(), text.begin(), text.end());
    Bytes tail = Hex("00 C0 07");
    body.insert(body.end(), tail.begin(), tail.end());
    Song song = OpenBytes(Smf(1, 96, {body}));
    ASSERT_TRUE(song);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Meta(0, 0x01, text), Msg1(0, 0xC0, 7)}));
}

TEST(Reader, MetaLongerThan255BytesKeepsEveryByte) {
    Bytes text = Text(1000, 'x');
    // A different last byte shows up a copy that stops early or repeats the filler.
    text[999] = 'z';
    Bytes body = Hex("00 FF 05 87 68");  // 1000
    body.insert(body.end(), text.begin(), text.end());
    Song song = OpenBytes(Smf(1, 96, {body}));
    ASSERT_TRUE(song);
    EXPECT_EQ(MidiEventGet(song.get(), 0, 0, MIDI_EVENT_LENGTH), 1000u);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Meta(0, 0x05, text)}));
    // The getter returns the block's address as an integer. The caller owns the block and must
    // release it with MidiFreeBuffer.
    auto* data = reinterpret_cast<uint8_t*>(MidiEventGet(song.get(), 0, 0, MIDI_EVENT_DATA));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + 1000), text);
    MidiFreeBuffer(data);
}

TEST(Reader, HeaderFieldsAndDefaults) {
    Song song = OpenBytes(Smf(0, 0x8000 | 25, {Hex("00 FF 2F 00")}));
    ASSERT_TRUE(song);
    // A division with its top bit set is taken as a plain tick count.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_DIVISION), 0x8000u | 25);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), 1u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TEMPO), 500000u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_STATE), unsigned{MIDI_STATE_STOPPED});
    // This is -2 seen as an unsigned 32-bit number, and the solo track below is -1, so a signed
    // comparison would fail here.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_DEVICE_ID), 4294967294u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_SOLO_TRACK), 4294967295u);
    auto* header = reinterpret_cast<uint8_t*>(MidiGet(song.get(), MIDI_SONG_HEADER));
    // The copy is 16 bytes long: the 14 header bytes of a file, with the division 0x8019 in
    // big-endian order, and then two zero bytes.
    EXPECT_EQ(Bytes(header, header + 16), Hex("\"MThd\" 00000006 0000 0001 8019 0000"));
    MidiFreeBuffer(header);
}

// A header with no track chunks is still a song, and its end tick is 0 rather than an error.
TEST(Reader, ZeroTracks) {
    Song song = OpenBytes(Smf(1, 96, {}));
    ASSERT_TRUE(song);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), 0u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_END_TICK), 0u);
}

TEST(Reader, RefusesWhatIsNotASong) {
    ScratchDir dir;
    struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty file", {}},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'i', 'd', 'i', ' ', 'f', 'i', 'l', 'e'}},
        {"short header", Hex("\"MThd\" 00000006 0001")},
        {"division zero", Smf(1, 0, {Hex("00 FF 2F 00")})},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("f.mid"), c.bytes);
        // A made-up address that is never followed. It differs from null, so the check below can
        // tell an untouched result from one that was cleared on failure.
        MidiSong* song = reinterpret_cast<MidiSong*>(0x1);
        EXPECT_EQ(MidiOpen(dir.File("f.mid").c_str(), MIDI_DEVICE_NONE, &song), 0) << c.what;
        EXPECT_EQ(song, reinterpret_cast<MidiSong*>(0x1)) << c.what << ": result written on failure";
    }
    MidiSong* song = nullptr;
    EXPECT_EQ(MidiOpen(dir.File("missing.mid").c_str(), MIDI_DEVICE_NONE, &song), 0);
    EXPECT_EQ(MidiOpen(dir.path().c_str(), MIDI_DEVICE_NONE, &song), 0);
    EXPECT_EQ(MidiOpen(nullptr, MIDI_DEVICE_NONE, &song), 0);
    // A device or a pipe is no file: refused at once, without waiting for a writer.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_EQ(MidiOpen(dir.File("pipe").c_str(), MIDI_DEVICE_NONE, &song), 0);
    EXPECT_EQ(MidiOpen("/dev/zero", MIDI_DEVICE_NONE, &song), 0);
}

TEST(Reader, ChunkClaimingMoreThanTheFileReadsWhatIsThere) {
    Bytes file = Smf(1, 96, {Hex("00 90 3C 40  10 80 3C 00")});
    // The track chunk starts at 14 and its name takes four bytes, so its big-endian length is at
    // 18 to 21. The two writes turn 00 00 00 08 into 7F 00 00 FF.
    file[18 + 3] = 0xFF;  // the track's length now claims about 4 GB more than there is
    file[18 + 0] = 0x7F;
    Song song = OpenBytes(file);
    ASSERT_TRUE(song);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg(0, 0x90, 0x3C, 0x40), Msg(16, 0x80, 0x3C, 0)}));
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_CUT_SHORT), 1u);  // read only in part, and it says so
}

TEST(Reader, FewerTrackChunksThanTheHeaderSaysGiveOnlyTheTracksThatAreThere) {
    Bytes file = Smf(1, 96, {Hex("00 C0 01")});
    // Byte 11 is the low byte of the header's track count, so the file now announces three tracks
    // and holds one.
    file[11] = 3;
    Song song = OpenBytes(file);
    ASSERT_TRUE(song);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), 1u);
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACKS_ANNOUNCED), 3u);
    // Whole tracks that are absent do not count as cut short. They show only as a difference
    // between the announced and the actual count.
    EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_CUT_SHORT), 0u);
}

TEST(Reader, AWholeFileAnnouncesWhatItHolds) {
    struct Case {
        const char* name;
        Bytes file;
        uint64_t announced;
    };
    // The announced number is not simply the header's: here the header says 1 but two chunks are
    // read, and 2 is expected.
    Bytes extra = Smf(1, 96, {Hex("00 C0 01"), Hex("00 C0 02")});
    extra[11] = 1;  // more chunks than announced: all are read, nothing is missing
    const Case cases[] = {{"two tracks", Smf(1, 96, {Hex("00 C0 01"), Hex("00 C0 02")}), 2},
                          {"more than announced", extra, 2}};
    for (const Case& c : cases) {
        Song song = OpenBytes(c.file);
        ASSERT_TRUE(song) << c.name;
        EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_TRACKS_ANNOUNCED), c.announced) << c.name;
        EXPECT_EQ(MidiGet(song.get(), MIDI_SONG_CUT_SHORT), 0u) << c.name;
    }
    // A song that was never read from a file has no header count to repeat, so the inserted track
    // itself must be counted.
    Song made = NewSong();
    ASSERT_EQ(MidiInsertTrack(made.get(), 0), 1);
    EXPECT_EQ(MidiGet(made.get(), MIDI_SONG_TRACKS_ANNOUNCED), 1u);
}

TEST(Reader, ForeignChunkIsKeptAsideAndTheTrackAfterItIsRead) {
    // Smf writes a count of zero for an empty list, so the count is patched to 1 by hand. Only the
    // MTrk chunk counts as a track; the foreign one does not.
    Bytes file = Smf(0, 96, {});
    file[11] = 1;
    Bytes junk = Chunk("Junk", Hex("01 02 03"));
    Bytes track = Chunk("MTrk", Hex("00 90 3C 40  00 FF 2F 00"));
    file.insert(file.end(), junk.begin(), junk.end());
    file.insert(file.end(), track.begin(), track.end());
    Song song = OpenBytes(file);
    ASSERT_TRUE(song);
    ASSERT_EQ(MidiGet(song.get(), MIDI_SONG_TRACK_COUNT), 1u);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg(0, 0x90, 0x3C, 0x40), EndOfTrack(0)}));
    // Written back byte for byte, in its place.
    EXPECT_EQ(EncodeBytes(song.get()), file);
}

TEST(Reader, LongerHeaderIsSkippedAndWrittenWithSixBytes) {
    Bytes track = Chunk("MTrk", Hex("00 C0 01"));
    // The header length 0A is 10: the six known bytes and four extra ones, AABBCCDD. The track is
    // found only if the reader skips by the stated length instead of a fixed six.
    Bytes file = Hex("\"MThd\" 0000000A 0001 0001 0060 AABBCCDD");
    file.insert(file.end(), track.begin(), track.end());
    Song song = OpenBytes(file);
    ASSERT_TRUE(song);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(0, 0xC0, 1)}));
    Bytes expected = Hex("\"MThd\" 00000006 0001 0001 0060");
    expected.insert(expected.end(), track.begin(), track.end());
    EXPECT_EQ(EncodeBytes(song.get()), expected);
}

TEST(Reader, RiffWrappedSong) {
    Bytes smf = Smf(0, 96, {Hex("00 C0 01")});
    // The outer RIFF size is left at zero, so the song must open without relying on it.
    Bytes riff = Hex("\"RIFF\" 00000000 \"RMID\" \"data\"");
    uint32_t n = static_cast<uint32_t>(smf.size());
    // RIFF sizes are little-endian, unlike the big-endian lengths inside the song, so the low byte
    // goes first.
    for (int i = 0; i < 4; ++i) riff.push_back(static_cast<uint8_t>(n >> (8 * i)));
    riff.insert(riff.end(), smf.begin(), smf.end());
    Song song = OpenBytes(riff);
    ASSERT_TRUE(song);
    EXPECT_EQ(Events(song.get(), 0), (std::vector<Ev>{Msg1(0, 0xC0, 1)}));
}

TEST(Reader, TicksNeverWrapPastThirtyTwoBits) {
    std::string body;
    // FF FF FF 7F is the largest four-byte delta, 0x0FFFFFFF. Sixteen of them reach 0xFFFFFFF0 and
    // the seventeenth would pass 32 bits, so from there on the ticks must stay at 0xFFFFFFFF.
    for (int i = 0; i < 20; ++i) body += "FF FF FF 7F C0 01 ";
    Song song = OpenBytes(Smf(1, 96, {Hex(body)}));
    ASSERT_TRUE(song);
    std::vector<Ev> events = Events(song.get(), 0);
    ASSERT_EQ(events.size(), 20u);
    for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].tick, events[i - 1].tick);
    EXPECT_EQ(events.back().tick, 0xFFFFFFFFu);
}

}  // namespace

namespace {

// Large songs are parsed on several threads: the result must not depend on it.
TEST(Reader, LargeSongReadsTheSameOnEveryThread) {
    constexpr uint32_t kTracks = 8;
    Song song = NewSong(480);
    std::vector<std::vector<Ev>> written;
    for (uint32_t t = 0; t < kTracks; ++t) {
        std::vector<Ev> events = {Meta(0, 0x03, Bytes{'T', uint8_t('0' + t)})};
        // The status alternates between note on and note off, so running status never applies and
        // each event takes four bytes. 8 tracks of 40000 events give about 1.28 million bytes,
        // above the size checked below.
        for (uint32_t i = 0; i < 40000; ++i)
            events.push_back(Msg(i * 3, static_cast<uint8_t>((i % 2 ? 0x80 : 0x90) | t), uint8_t(i % 128), uint8_t(i % 2 ? 0 : 90)));
        MidiInsertTrack(song.get(), t);
        Insert(song.get(), t, events);
        // The events are taken back from the song, not from the list above, so anything the engine
        // adds to a track is part of the comparison.
        written.push_back(Events(song.get(), t));
    }
    Bytes file = EncodeBytes(song.get());
    ASSERT_GT(file.size(), size_t{1} << 20);
    Song reread = OpenBytes(file);
    ASSERT_TRUE(reread);
    for (uint32_t t = 0; t < kTracks; ++t) EXPECT_EQ(Events(reread.get(), t), written[t]) << "track " << t;
}

}  // namespace
