/*
 * Writes small MIDI files, put together byte by byte, to a scratch directory and compares what
 * check_midi_file reports with what each one should give. Join and Header build the files from
 * parts of known length, so an expected offset can be worked out by adding up the parts before it.
 * The tests cover songs and damaged songs, things that are no regular file, and paths the system
 * refuses to read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "midi_file_check.h"
#include "test_support.h"

namespace {

Bytes Join(std::vector<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A header of format 1 at division 96 announcing `tracks` tracks.
Bytes Header(uint8_t tracks) { return Join({Hex("\"MThd\" 00 00 00 06 00 01 00"), Bytes{tracks}, Hex("00 60")}); }

TEST(MidiFileCheckTest, NamesWhyAFileIsNoSongAndWhereADamagedOneGoesWrong) {
    ScratchDir dir;
    const Bytes track = Chunk("MTrk", Hex("00 FF 2F 00"));  // 12 bytes
    // The second track therefore starts at byte 14 + 12 = 26, and the file ends at byte 38;
    // several cases below expect these offsets.
    const Bytes whole = Join({Header(2), track, track});   // 14 + 24 bytes
    // The wrapper takes 20 bytes. Its RIFF size is left at 0 and must not matter, while the data
    // size is the song's 38, low byte first. Offsets count from the start of the file, so the same
    // damage lies at 20 + 26.
    Bytes riff = Join({Hex("\"RIFF\" 00 00 00 00 \"RMID\" \"data\""), Bytes{38, 0, 0, 0}, whole});
    // The length field says 8, so two bytes beyond the usual six must be skipped before the track
    // at byte 16.
    Bytes longHeader = Join({Hex("\"MThd\" 00 00 00 08 00 01 00 01 00 60 AA BB"), track});
    const struct {
        const char* what;
        Bytes bytes;
        MidiFileProblem problem;
        uint64_t damagedAtByte;
    } cases[] = {
        {"whole", whole, MidiFileProblem::kNone, 0},
        {"wrapped in RIFF", riff, MidiFileProblem::kNone, 0},
        {"a longer header", longHeader, MidiFileProblem::kNone, 0},
        {"empty", {}, MidiFileProblem::kEmpty, 0},
        {"text", Hex("\"hello, world\""), MidiFileProblem::kNotMidi, 0},
        {"two bytes of text", Hex("\"hi\""), MidiFileProblem::kNotMidi, 0},
        {"RIFF without a song", Hex("\"RIFF\" 04 00 00 00 \"RMID\" \"LIST\" 00 00 00 00"), MidiFileProblem::kNotMidi, 0},
        {"the header's name only", Hex("\"MTh\""), MidiFileProblem::kHeaderCutShort, 0},
        {"a header of 13 bytes", Hex("\"MThd\" 00 00 00 06 00 01 00 01 00"), MidiFileProblem::kHeaderCutShort, 0},
        {"division 0", Join({Hex("\"MThd\" 00 00 00 06 00 01 00 01 00 00"), track}), MidiFileProblem::kDamaged, 12},
        {"the second track cut short", Bytes(whole.begin(), whole.end() - 1), MidiFileProblem::kDamaged, 26},
        {"a track's header cut short", Bytes(whole.begin(), whole.end() - 6), MidiFileProblem::kDamaged, 26},
        {"a track fewer than announced", Join({Header(3), track, track}), MidiFileProblem::kDamaged, 38},
        {"bytes that name no chunk", Join({Header(2), track, Hex("00 90 3C 40 00 00 00 00"), track}),
         MidiFileProblem::kDamaged, 26},
        {"a header longer than the file", Hex("\"MThd\" 00 00 01 00 00 01 00 01 00 60"), MidiFileProblem::kDamaged, 0},
        {"damaged inside RIFF", Bytes(riff.begin(), riff.end() - 1), MidiFileProblem::kDamaged, 20 + 26},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File("song.mid"), c.bytes);
        const MidiFileCheck check = check_midi_file(dir.File("song.mid"));
        EXPECT_EQ(check.problem, c.problem) << c.what;
        // Undamaged files report 0, but so does a header that runs past the end, so the offset has
        // meaning only together with the problem.
        EXPECT_EQ(check.damagedAtByte, c.damagedAtByte) << c.what;
    }
}

// A device or a pipe is no file: one reads as empty, the other may never end or never begin.
TEST(MidiFileCheckTest, DevicesAndPipesAreNoFiles) {
    ScratchDir dir;
    // Nothing opens the write end, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), std::string("/dev/null"), dir.File("pipe")})
        EXPECT_EQ(check_midi_file(path).problem, MidiFileProblem::kNotAFile) << path;
}

TEST(MidiFileCheckTest, CountsTheTracksOfADamagedFile) {
    ScratchDir dir;
    // Four tracks are announced and one follows: both counts must be filled in although the file
    // is damaged.
    WriteFile(dir.File("song.mid"), Join({Header(4), Chunk("MTrk", Hex("00 FF 2F 00"))}));
    const MidiFileCheck check = check_midi_file(dir.File("song.mid"));
    EXPECT_EQ(check.tracksAnnounced, 4u);
    EXPECT_EQ(check.tracksFound, 1u);
}

TEST(MidiFileCheckTest, TheSystemsReasonWhereAFileCannotBeRead) {
    ScratchDir dir;
    // On Linux a directory can be opened for reading and fails only at the read, so the reason has
    // to be kept from either step.
    const struct {
        std::string path;
        int reason;
    } cases[] = {{dir.File("missing.mid"), ENOENT}, {dir.path(), EISDIR}};
    for (const auto& c : cases) {
        const MidiFileCheck check = check_midi_file(c.path);
        EXPECT_EQ(check.problem, MidiFileProblem::kUnreadable) << c.path;
        EXPECT_EQ(check.systemError, c.reason) << c.path;
    }
}

}  // namespace
