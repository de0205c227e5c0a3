
/*
 * Records short WAV files in a scratch folder and checks their bytes and what is left in the
 * folder. A writer goes from wav_open through any wav_write calls to either wav_close, which puts
 * the recording at its path, or wav_discard, which drops it. Until a close succeeds, a file
 * already at that path keeps its contents.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "wav_writer.h"

namespace {

TEST(WavWriterTest, WritesAPcmHeaderAndLittleEndianSamples) {
    ScratchDir dir;
    std::string path = dir.File("out.wav");
    WavWriter* writer = wav_open(path.c_str(), 22050);
    ASSERT_NE(writer, nullptr);
    // wav_write counts stereo frames, not samples: these four values are two frames and the next
    // two are one, so 3 frames of 4 bytes give the 12 data bytes.
    const int16_t first[] = {1, -1, 0x1234, -32768};
    const int16_t second[] = {32767, 0};
    ASSERT_TRUE(wav_write(writer, first, 2));
    ASSERT_TRUE(wav_write(writer, second, 1));
    ASSERT_TRUE(wav_close(writer));

    EXPECT_EQ(ReadFile(path), Hex(R"(
        "RIFF" 30 00 00 00 "WAVE"     # 36 + 12 data bytes follow the size
        "fmt " 10 00 00 00            # 16-byte format chunk
        01 00 02 00                   # PCM, stereo
        22 56 00 00                   # 22050 frames per second
        88 58 01 00                   # 88200 bytes per second
        04 00 10 00                   # 4 bytes per frame, 16 bits per sample
        "data" 0C 00 00 00            # 12 bytes of samples
        01 00 FF FF  34 12 00 80
        FF 7F 00 00
    )"));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(WavWriterTest, AnEmptyRecordingIsAValidFile) {
    ScratchDir dir;
    std::string path = dir.File("empty.wav");
    WavWriter* writer = wav_open(path.c_str(), 44100);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(wav_close(writer));
    Bytes bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 44u);
    // The size at offset 4 leaves out the first 8 bytes of the file: 44 - 8 = 36, or 0x24. The
    // last four header bytes hold the data size, zero here.
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), Hex("24 00 00 00"));
    EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.end()), Hex("00 00 00 00"));
}

TEST(WavWriterTest, TheOldFileStaysUntilTheNewOneIsComplete) {
    ScratchDir dir;
    std::string path = dir.File("song.wav");
    WriteFile(path, Hex(R"("old")"));
    const int16_t frame[] = {5, 6};

    WavWriter* abandoned = wav_open(path.c_str(), 44100);
    ASSERT_NE(abandoned, nullptr);
    wav_write(abandoned, frame, 1);
    EXPECT_EQ(ReadFile(path), Hex(R"("old")"));
    wav_discard(abandoned);
    EXPECT_EQ(ReadFile(path), Hex(R"("old")"));
    // Only the old file is left: the discarded recording leaves no entry of its own.
    EXPECT_EQ(dir.EntryCount(), 1u);

    WavWriter* finished = wav_open(path.c_str(), 44100);
    ASSERT_NE(finished, nullptr);
    wav_write(finished, frame, 1);
    EXPECT_EQ(ReadFile(path), Hex(R"("old")"));
    ASSERT_TRUE(wav_close(finished));
    // The 44-byte header and one 4-byte frame.
    EXPECT_EQ(ReadFile(path).size(), 48u);
}

TEST(WavWriterTest, AFailedWriteFailsTheCloseAndKeepsTheOldFile) {
    ScratchDir dir;
    std::string path = dir.File("song.wav");
    WriteFile(path, Hex(R"("old")"));
    WavWriter* writer = wav_open(path.c_str(), 44100);
    ASSERT_NE(writer, nullptr);
    // Four frames without samples are refused, and the writer remembers it: the later close fails
    // too, so an incomplete recording never replaces the old file.
    EXPECT_FALSE(wav_write(writer, nullptr, 4));
    EXPECT_FALSE(wav_close(writer));
    EXPECT_EQ(ReadFile(path), Hex(R"("old")"));
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(WavWriterTest, RefusesWhatItCannotWrite) {
    ScratchDir dir;
    EXPECT_EQ(wav_open(dir.File("missing/folder.wav").c_str(), 44100), nullptr);
    EXPECT_EQ(wav_open(dir.File("zero.wav").c_str(), 0), nullptr);
    EXPECT_EQ(wav_open(nullptr, 44100), nullptr);
    EXPECT_FALSE(wav_close(nullptr));
    wav_discard(nullptr);
    // None of the refused opens left a file or created the missing folder.
    EXPECT_EQ(dir.EntryCount(), 0u);
}

}  // namespace
