// Copies of unsaved work: what they hold, when they go, and the offer of the copies that a run
// which did not quit left behind.
#include "shell_support.h"

#include "../engine/engine_support.h"
#include "edit_bracket.h"
#include "meta_texts.h"
#include "note_operations.h"
#include "process_tag.h"
#include "recovery_copy.h"
#include "recovery_offer.h"
#include "undo_history.h"

#include <FL/Fl.H>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utime.h>

namespace {

// The recovery folder lies in the scratch folder while a test runs.
class RecoveryTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const char* state = std::getenv("XDG_STATE_HOME");
        if (state != nullptr) savedState_ = state;
        hadState_ = state != nullptr;
        setenv("XDG_STATE_HOME", scratch_.File("state").c_str(), 1);
    }
    void TearDown() override {
        StopRecoveryCopies();
        if (hadState_) setenv("XDG_STATE_HOME", savedState_.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        EditorTest::TearDown();
    }

    std::string OwnCopy() const { return RecoveryFolder() + "/unsaved-" + process_tag() + ".mid"; }
    std::string OwnNote() const { return RecoveryFolder() + "/unsaved-" + process_tag() + ".path"; }

    // Writes a copy now and waits until it is on disk.
    void CopyNow() {
        WriteRecoveryCopyNow();
        WaitForRecoveryWriter();
    }

    // A copy as a run that has ended left it, made at `madeAt`.
    LeftCopy LeaveCopy(const Bytes& song, const std::string& songPath, std::time_t madeAt) {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        std::filesystem::create_directories(RecoveryFolder());
        LeftCopy copy;
        copy.copyPath = RecoveryFolder() + "/unsaved-" + std::to_string(child) + "-7.mid";
        copy.songPath = songPath;
        copy.madeAt = madeAt;
        WriteFile(copy.copyPath, song);
        const std::string note = RecoveryFolder() + "/unsaved-" + std::to_string(child) + "-7.path";
        WriteFile(note, Bytes(songPath.begin(), songPath.end()));
        const utimbuf times{madeAt, madeAt};
        utime(copy.copyPath.c_str(), &times);
        return copy;
    }

    std::string savedState_;
    bool hadState_ = false;
};

// Events at one tick in an order of their own, a system-exclusive message longer than a short
// block, and an end of track past the last note: what a copy must keep exactly.
Bytes PeculiarSong() {
    std::string sysex = "00 F0 82 2C";  // 300 bytes
    for (int i = 0; i < 299; ++i) sysex += " 11";
    sysex += " F7";
    return Smf(1, 96, {Hex(MetaHex(0x03, "Peculiar") + " 00 C0 05  00 FF 01 02 \"hi\"  " + sysex +
                           "  00 90 3C 40  60 80 3C 00  83 60 FF 2F 00"),
                       Hex("00 91 40 40  00 FF 06 01 \"m\"  30 81 40 00  00 FF 2F 00")});
}

TEST_F(RecoveryTest, ACopyHoldsTheSongAsSavingWouldWriteIt) {
    const std::string path = WriteSong("song.mid", PeculiarSong());
    ASSERT_TRUE(OpenSongFile(path));
    MoveNotes(1, 0, 2);
    ReplaceMetaText(0, MIDI_FLAG_TRACK_NAME, "Changed");
    ASSERT_FALSE(g_document.saved);
    CopyNow();
    EXPECT_TRUE(RecoveryCopyExists());
    ASSERT_TRUE(FileExists(OwnCopy()));
    EXPECT_EQ(ReadFile(OwnCopy()), EncodeBytes(Song()));
    EXPECT_EQ(ReadFile(OwnNote()), Bytes(path.begin(), path.end()));
    struct stat folder {};
    ASSERT_EQ(stat(RecoveryFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

// What a copy of a song as saving writes it holds: a copy is a song of its own, of format 1
// and with the track chunks alone.
Bytes AsCopied(const Bytes& file) {
    constexpr size_t kHeaderBytes = 14, kChunkHeaderBytes = 8;
    Bytes copied(file.begin(), file.begin() + kHeaderBytes);
    copied[8] = 0;
    copied[9] = 1;
    for (size_t at = kHeaderBytes; at + kChunkHeaderBytes <= file.size();) {
        const size_t length = size_t{file[at + 4]} << 24 | size_t{file[at + 5]} << 16 | size_t{file[at + 6]} << 8 | file[at + 7];
        const size_t end = std::min(file.size(), at + kChunkHeaderBytes + length);
        if (std::equal(file.begin() + at, file.begin() + at + 4, "MTrk")) copied.insert(copied.end(), file.begin() + at, file.begin() + end);
        at = end;
    }
    return copied;
}

// Every real song of the shared collection, edited and copied: the copy holds the tracks that
// saving the edited song writes, byte for byte.
TEST_F(RecoveryTest, RealSongsAreCopiedExactly) {
    const std::vector<std::string> files = SharedSongs();
    if (files.empty()) GTEST_SKIP() << "no songs found in " << TONEWERK_SHARED_MIDI;
    size_t copied = 0, differing = 0, other = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string path = WriteSong("song.mid", ReadFile(file));
        ModalScript({});  // a damaged song's note is answered
        if (!OpenSongFile(path)) continue;
        const uint32_t tracks = TrackCount();
        for (uint32_t t = 0; t < tracks; ++t) MoveNotes(static_cast<uint16_t>(t), 0, 1);
        ReplaceMetaText(0, MIDI_FLAG_TRACK_NAME, "Copied");
        EditInsertTrack(tracks);
        CopyNow();
        const Bytes saved = EncodeBytes(Song()), copy = ReadFile(OwnCopy());
        EXPECT_EQ(copy, AsCopied(saved));
        ++copied;
        differing += copy != AsCopied(saved);
        other += copy != saved;
    }
    std::printf("[ info ] %zu songs edited and copied: %zu copies differ in their tracks from what saving writes, "
                "%zu in their format or chunks of other kinds\n",
                copied, differing, other - differing);
}

TEST_F(RecoveryTest, SavingDroppingTheChangesAndQuittingRemoveTheCopy) {
    const std::string path = WriteSong("song.mid", PeculiarSong());
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"saved", [&] { ASSERT_EQ(SaveSong(path), 1); }},
        {"changes dropped", [&] {
             ModalScript({ModalScriptAnswer{kAnswerNo, ""}});
             RunCommand(kCmdNew);
             Fl::check();  // the saved song's copy goes on the next pass of the event loop
         }},
        {"undone to the saved state", [&] {
             ASSERT_TRUE(Undo());
             Fl::check();
         }},
        {"quit", [] { StopRecoveryCopies(); }},
    };
    StartRecoveryCopies();
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenSongFile(path));
        MoveNotes(0, 0, 1);
        CopyNow();
        ASSERT_TRUE(FileExists(OwnCopy())) << c.what;
        c.act();
        EXPECT_FALSE(RecoveryCopyExists()) << c.what;
        EXPECT_FALSE(FileExists(OwnCopy())) << c.what;
        EXPECT_FALSE(FileExists(OwnNote())) << c.what;
        StartRecoveryCopies();
    }
}

TEST_F(RecoveryTest, AChangeIsCopiedWithoutBeingAskedAndASavedSongIsNot) {
    StartRecoveryCopies();
    for (int pass = 0; pass < 100; ++pass) Fl::wait(0.01);
    WaitForRecoveryWriter();
    EXPECT_FALSE(FileExists(OwnCopy()));  // a new song, unchanged
    ASSERT_TRUE(InsertNote(0, 0, 60, 16));
    for (int pass = 0; pass < 100 && !RecoveryCopyExists(); ++pass) Fl::wait(0.01);
    WaitForRecoveryWriter();
    ASSERT_TRUE(FileExists(OwnCopy()));
    EXPECT_EQ(ReadFile(OwnCopy()), EncodeBytes(Song()));
}

TEST_F(RecoveryTest, LeftCopiesAreOfferedTheNewestFirst) {
    const Bytes older = Smf(1, 96, {Hex(MetaHex(0x03, "Older") + " 00 FF 2F 00")});
    const Bytes newer = Smf(1, 96, {Hex(MetaHex(0x03, "Newer") + " 00 FF 2F 00")});
    const std::string songPath = scratch_.File("named.mid");
    const LeftCopy old = LeaveCopy(older, "", 1000000000);
    const LeftCopy recent = LeaveCopy(newer, songPath, 1500000000);
    // A run that still runs, this one, keeps its own copy out of the offer.
    MoveNotes(0, 0, 1);
    CopyNow();

    const std::vector<LeftCopy> left = LeftRecoveryCopies();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].copyPath, recent.copyPath);
    EXPECT_EQ(left[0].songPath, songPath);
    EXPECT_EQ(left[0].madeAt, 1500000000);
    EXPECT_EQ(left[1].copyPath, old.copyPath);
    EXPECT_EQ(left[1].songPath, "");

    // Cancel keeps both for the next start; No deletes the newer; Yes restores the older.
    ModalScript({ModalScriptAnswer{kAnswerCancel, ""}, ModalScriptAnswer{kAnswerCancel, ""}});
    EXPECT_FALSE(OfferLeftRecoveryCopies());
    ASSERT_EQ(ModalScriptLog().size(), 2u);
    EXPECT_NE(ModalScriptLog()[0].text.find(songPath), std::string::npos);
    EXPECT_NE(ModalScriptLog()[1].text.find(UiString(kUiUntitled)), std::string::npos);
    EXPECT_EQ(LeftRecoveryCopies().size(), 2u);

    ModalScript({ModalScriptAnswer{kAnswerNo, ""}, ModalScriptAnswer{kAnswerYes, ""}});
    EXPECT_TRUE(OfferLeftRecoveryCopies());
    EXPECT_FALSE(FileExists(recent.copyPath));
    EXPECT_TRUE(LeftRecoveryCopies().empty());
    EXPECT_EQ(ReadMetaText(0, MIDI_FLAG_TRACK_NAME), "Older");
    EXPECT_FALSE(g_document.saved);
    EXPECT_EQ(g_document.currentPath, "");
    // The copy is now this run's own, and holds the song as it is.
    EXPECT_TRUE(RecoveryCopyExists());
    EXPECT_EQ(ReadFile(OwnCopy()), older);
}

TEST_F(RecoveryTest, ARestoredSongKeepsThePathOfTheSongItCopied) {
    const std::string songPath = scratch_.File("named.mid");
    LeaveCopy(PeculiarSong(), songPath, 1500000000);
    ModalScript({ModalScriptAnswer{kAnswerYes, ""}});
    ASSERT_TRUE(OfferLeftRecoveryCopies());
    EXPECT_EQ(g_document.currentPath, songPath);
    EXPECT_FALSE(g_document.saved);
    const Bytes asRead = EncodeBytes(OpenBytes(PeculiarSong()).get());
    EXPECT_EQ(EncodeBytes(Song()), asRead);
    // Saving writes it over the song it copied, and the copy goes.
    WriteFile(songPath, Smf(1, 96, {}));
    ModalScript({});
    ASSERT_EQ(SaveSong(songPath), 1);
    EXPECT_EQ(ReadFile(songPath), asRead);
    EXPECT_FALSE(FileExists(OwnCopy()));
}

}  // namespace
