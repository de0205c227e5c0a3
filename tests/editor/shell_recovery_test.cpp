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
#include "recovery_writer.h"
#include "undo_history.h"

#include <FL/Fl.H>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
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

    std::string OwnCopy() const { return OwnCopyFiles(RecoveryFolder()).song; }
    std::string OwnNote() const { return OwnCopyFiles(RecoveryFolder()).note; }
    std::string OwnSteps() const { return OwnCopyFiles(RecoveryFolder()).steps; }

    // Writes a copy now and waits until it is on disk.
    void CopyNow() {
        WriteRecoveryCopyNow();
        WaitForRecoveryWriter();
    }

    // Runs the event loop until the song as it is now is handed to the writer, then waits until
    // the writer has written it, and gives the window a pass to hear of it.
    void CopyAsTheWindowDoes() {
        for (int pass = 0; pass < 10000 && !RecoveryCopyCurrent(); ++pass) Fl::wait(0.01);
        ASSERT_TRUE(RecoveryCopyCurrent());
        WaitForRecoveryWriter();
        Fl::check();
    }

    // The tag of a run that has ended.
    static std::string EndedRun() {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        return std::to_string(child) + "-7";
    }

    // A copy as a run tagged `tag` left it, made at `madeAt`.
    LeftCopy LeaveCopy(const Bytes& song, const std::string& songPath, std::time_t madeAt, const std::string& tag = EndedRun()) {
        std::filesystem::create_directories(RecoveryFolder());
        const CopyFiles files = CopyFilesOf(RecoveryFolder(), tag);
        LeftCopy copy;
        copy.copyPath = files.song;
        copy.songPath = songPath;
        copy.madeAt = madeAt;
        WriteFile(copy.copyPath, song);
        WriteFile(files.note, Bytes(songPath.begin(), songPath.end()));
        const utimbuf times{madeAt, madeAt};
        utime(copy.copyPath.c_str(), &times);
        return copy;
    }

    // This run ends as a kill ends it, its copy left as it is on disk, and another starts.
    CopyFiles EndThisRun() {
        WaitForRecoveryWriter();
        const CopyFiles own = OwnCopyFiles(RecoveryFolder()), left = CopyFilesOf(RecoveryFolder(), EndedRun());
        rename(own.song.c_str(), left.song.c_str());
        rename(own.steps.c_str(), left.steps.c_str());
        rename(own.note.c_str(), left.note.c_str());
        StopRecoveryCopies();
        StartRecoveryCopies();
        return left;
    }

    // Restores the one left copy, as Yes to the offer does; the questions asked are logged.
    void RestoreLeftCopy() {
        ModalScript({ModalScriptAnswer{kAnswerYes, ""}});
        ASSERT_TRUE(OfferLeftRecoveryCopies());
    }

    // A new track at `track` of `count` short notes, one after the other.
    static void AddTrackOfNotes(uint32_t track, uint32_t count) {
        std::vector<MidiEvent> notes;
        for (uint32_t n = 0; n < count; ++n)
            for (const bool on : {true, false}) {
                MidiEvent note{};
                note.tick = n * 8 + (on ? 0 : 4);
                note.status = on ? 0x90 : 0x80;
                note.length = 2;
                note.data.bytes[0] = static_cast<uint8_t>(40 + n % 40);
                note.data.bytes[1] = on ? 90 : 0;
                notes.push_back(note);
            }
        BeginEdit();
        EditInsertTrack(track);
        EditInsertEvents(track, static_cast<uint32_t>(notes.size()), notes.data());
        EndEdit();
    }

    // The questions asked whose text holds `part`.
    static size_t AskedWith(const std::string& part) {
        size_t count = 0;
        for (const ModalRecord& record : ModalScriptLog()) count += record.text.find(part) != std::string::npos;
        return count;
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
        MoveNotes(0, 0, 1);
        CopyNow();
        ASSERT_TRUE(FileExists(OwnCopy())) << c.what;
        ASSERT_TRUE(FileExists(OwnSteps())) << c.what;
        c.act();
        EXPECT_FALSE(RecoveryCopyExists()) << c.what;
        EXPECT_FALSE(FileExists(OwnCopy())) << c.what;
        EXPECT_FALSE(FileExists(OwnNote())) << c.what;
        EXPECT_FALSE(FileExists(OwnSteps())) << c.what;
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

// Every step reaches the copy as the window copies it, each as a step of the record beside the
// whole song written at the first change; a start after the run ended restores the song as the
// last step left it, byte for byte.
TEST_F(RecoveryTest, EveryStepIsCopiedAndTheNextStartRestoresTheLast) {
    const std::string path = WriteSong("song.mid", PeculiarSong());
    ASSERT_TRUE(OpenSongFile(path));
    StartRecoveryCopies();
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"notes moved", [] { MoveNotes(1, 0, 2); }},
        {"a track added", [] { EditInsertTrack(1); }},
        {"a note drawn in it", [] { InsertNote(1, 24, 64, 12); }},
        {"tracks swapped", [] { EditSwapTracks(0, 2); }},
        {"a name changed", [] { ReplaceMetaText(2, MIDI_FLAG_TRACK_NAME, "Renamed"); }},
        {"the division changed", [] { EditSetDivision(192); }},
        {"undone", [] { ASSERT_TRUE(Undo()); }},
        {"undone again", [] { ASSERT_TRUE(Undo()); }},
        {"redone", [] { ASSERT_TRUE(Redo()); }},
        {"a track removed", [] { EditRemoveTrack(0); }},
    };
    Bytes whole;
    for (const auto& step : steps) {
        step.act();
        CopyAsTheWindowDoes();
        if (whole.empty()) whole = ReadFile(OwnCopy());
        EXPECT_EQ(ReadFile(OwnCopy()), whole) << step.what << ": written again whole";
    }
    EXPECT_GT(ReadFile(OwnSteps()).size(), 20u);
    const Bytes last = EncodeBytes(Song());
    ASSERT_NE(whole, last);

    EndThisRun();
    ModalScript({});
    ASSERT_TRUE(OpenSongFile(WriteSong("other.mid", Smf(1, 96, {Hex("00 FF 2F 00")}))));
    RestoreLeftCopy();
    EXPECT_EQ(EncodeBytes(Song()), last);
    EXPECT_EQ(g_document.currentPath, path);
    EXPECT_FALSE(g_document.saved);
    EXPECT_EQ(ModalScriptLog().size(), 1u);  // the offer alone
    // This run's copy now holds the song whole, and the next step goes on from there.
    EXPECT_EQ(ReadFile(OwnCopy()), last);
    MoveNotes(0, 0, 1);
    CopyAsTheWindowDoes();
    const Bytes moved = EncodeBytes(Song());
    EndThisRun();
    RestoreLeftCopy();
    EXPECT_EQ(EncodeBytes(Song()), moved);
}

// The window copies a large track over several passes of its event loop; edits made meanwhile,
// to that track's place and to other tracks, lose nothing and mix nothing up.
TEST_F(RecoveryTest, EditsWhileTracksAreCopiedLoseNothing) {
    ASSERT_TRUE(OpenSongFile(WriteSong("song.mid", PeculiarSong())));
    StartRecoveryCopies();
    AddTrackOfNotes(1, 40000);  // 80,001 events: three passes
    Fl::check();
    Fl::check();
    ASSERT_FALSE(RecoveryCopyCurrent());
    EditSwapTracks(1, 2);
    MoveNotes(0, 0, 1);
    Fl::check();
    AddTrackOfNotes(0, 20000);
    CopyAsTheWindowDoes();
    const Bytes last = EncodeBytes(Song());
    EndThisRun();
    RestoreLeftCopy();
    EXPECT_EQ(EncodeBytes(Song()), last);
}

// The record of steps grows no larger than the whole song (for a small song, than a megabyte):
// a step that would make it larger is written as the whole song, with a new record after it.
TEST_F(RecoveryTest, ARecordAsLargeAsTheSongMakesWayForTheWholeSong) {
    ASSERT_TRUE(OpenSongFile(WriteSong("song.mid", PeculiarSong())));
    StartRecoveryCopies();
    // More than a megabyte in a file.
    AddTrackOfNotes(1, 160000);
    CopyAsTheWindowDoes();
    const Bytes whole = ReadFile(OwnCopy());
    ASSERT_GT(whole.size(), size_t{1} << 20);
    const struct {
        const char* what;
        std::function<void()> act;
        bool wholeAgain;
    } steps[] = {
        {"the small track", [] { MoveNotes(0, 0, 1); }, false},
        {"the large track", [] { ASSERT_TRUE(InsertNote(1, 2, 30, 1)); }, true},
        {"the small track again", [] { MoveNotes(0, 0, 1); }, false},
    };
    Bytes before = whole;
    for (const auto& step : steps) {
        step.act();
        CopyAsTheWindowDoes();
        const Bytes now = ReadFile(OwnCopy());
        EXPECT_EQ(now != before, step.wholeAgain) << step.what;
        if (step.wholeAgain) {
            EXPECT_EQ(now, EncodeBytes(Song())) << step.what;
        }
        EXPECT_LT(ReadFile(OwnSteps()).size(), now.size()) << step.what;
        before = now;
    }
    const Bytes last = EncodeBytes(Song());
    EndThisRun();
    RestoreLeftCopy();
    EXPECT_EQ(EncodeBytes(Song()), last);
}

// A run killed while it wrote a step leaves the record ending in part of it: the song comes back
// as the step before, without a word. A step whose bytes are there but wrong is damage: the song
// comes back as it stood before it, the user is told as for a damaged file, and the song is tied
// to no file.
TEST_F(RecoveryTest, ARecordEndingInPartOfAStepOrDamagedInOneIsRestoredUpToIt) {
    const std::string path = WriteSong("song.mid", PeculiarSong());
    constexpr size_t kRecordHeaderBytes = 20, kStepHeaderBytes = 16;
    const struct {
        const char* what;
        std::function<void(const std::string& steps)> damage;
        size_t stepsKept;
        bool told;
    } cases[] = {
        {"cut in the last step", [](const std::string& steps) { std::filesystem::resize_file(steps, std::filesystem::file_size(steps) - 3); }, 1, false},
        {"a byte of the first step changed", [](const std::string& steps) {
             Bytes bytes = ReadFile(steps);
             bytes[kRecordHeaderBytes + kStepHeaderBytes + 3] ^= 0x40;
             WriteFile(steps, bytes);
         }, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartRecoveryCopies();
        ASSERT_TRUE(OpenSongFile(path));
        std::vector<Bytes> states;
        for (int step = 0; step < 3; ++step) {
            MoveNotes(0, 0, 1);
            CopyAsTheWindowDoes();
            states.push_back(EncodeBytes(Song()));
        }
        const CopyFiles left = EndThisRun();
        c.damage(left.steps);
        RestoreLeftCopy();
        EXPECT_EQ(EncodeBytes(Song()), states[c.stepsKept]);
        EXPECT_EQ(AskedWith(UiString(kUiDamagedFile)), c.told ? 1u : 0u);
        EXPECT_EQ(AskedWith(UiString(kUiStepsDamagedAt) + std::to_string(kRecordHeaderBytes)), c.told ? 1u : 0u);
        EXPECT_EQ(g_document.currentPath, c.told ? "" : path);
        StopRecoveryCopies();
    }
}

// A copy whose whole song is damaged is restored with what could be read, told as an open tells
// a damaged file, and tied to no file: saving asks for a name, and the song it copied stays.
TEST_F(RecoveryTest, ADamagedCopyIsToldAndSavingItLeavesTheFileItCopied) {
    const std::string path = WriteSong("song.mid", PeculiarSong());
    const Bytes intact = ReadFile(path);
    const struct {
        const char* what;
        uintmax_t keptBytes;  // of the whole song; 0: all but its last 5 bytes
        const char* tracksRead;
    } cases[] = {
        {"20 bytes", 20, "0"},
        {"its last track cut short", 0, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartRecoveryCopies();
        ASSERT_TRUE(OpenSongFile(path));
        MoveNotes(0, 0, 1);
        CopyAsTheWindowDoes();
        const CopyFiles left = EndThisRun();
        std::filesystem::resize_file(left.song, c.keptBytes ? c.keptBytes : std::filesystem::file_size(left.song) - 5);
        RestoreLeftCopy();
        ASSERT_EQ(ModalScriptLog().size(), 2u);
        const std::string told = ModalScriptLog()[1].text;
        for (const std::string& part : {UiString(kUiDamagedFile), left.song, UiString(kUiTracksRead) + c.tracksRead,
                                        UiString(kUiRestoredUntied), path})
            EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
        EXPECT_EQ(ModalScriptLog()[1].icon, ModalIcon::Warning);
        EXPECT_EQ(g_document.currentPath, "");
        EXPECT_FALSE(g_document.saved);
        // Ctrl+S asks where to save; cancelled, nothing is written.
        ModalScript({ModalScriptAnswer{kAnswerCancel, ""}});
        RunCommand(kCmdSave);
        ASSERT_EQ(ModalScriptLog().size(), 1u);
        EXPECT_EQ(ModalScriptLog()[0].kind, ModalRecord::SaveFile);
        EXPECT_EQ(ReadFile(path), intact);
        StopRecoveryCopies();
    }
}

// A copy that cannot be written is told once in a run, not at every change.
TEST_F(RecoveryTest, ACopyThatCannotBeWrittenIsToldOnce) {
    // The state folder lies below a plain file: no folder can be made there.
    WriteFile(scratch_.File("blocked"), Hex("00"));
    setenv("XDG_STATE_HOME", scratch_.File("blocked").c_str(), 1);
    ModalScript({});
    StartRecoveryCopies();
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(InsertNote(0, step * 16, 60, 16));
        CopyAsTheWindowDoes();
        EXPECT_EQ(AskedWith(UiString(kUiCopiesNotWritten)), 1u) << "after step " << step;
    }
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_NE(ModalScriptLog()[0].text.find(RecoveryFolder()), std::string::npos);
    EXPECT_NE(ModalScriptLog()[0].text.find(std::strerror(ENOTDIR)), std::string::npos);
    EXPECT_FALSE(FileExists(OwnCopy()));
}

// The note of a copy's song is read no further than a path can be long, and never waited on: a
// note that is longer, holds a zero byte, is missing or is no plain file is damaged, and its copy
// is offered as the copy of a song whose name is not known, to be restored tied to no file.
TEST_F(RecoveryTest, ANoteThatCannotBeAPathIsDamaged) {
    const std::string longest(PATH_MAX - 1, 'a');
    const struct {
        const char* what;
        std::function<void(const std::string& note)> write;
        std::string songPath;
        bool damaged;
    } cases[] = {
        {"a path", [](const std::string& note) { WriteFile(note, Hex("\"/x/song.mid\"")); }, "/x/song.mid", false},
        {"empty: a song never saved", [](const std::string& note) { WriteFile(note, {}); }, "", false},
        {"as long as a path can be", [&](const std::string& note) { WriteFile(note, Bytes(longest.begin(), longest.end())); }, longest, false},
        {"longer", [&](const std::string& note) { WriteFile(note, Bytes(longest.size() + 1, 'a')); }, "", true},
        {"30 MB", [](const std::string& note) { WriteFile(note, Bytes(size_t{30} << 20, 'a')); }, "", true},
        {"a zero byte", [](const std::string& note) { WriteFile(note, Hex("\"/x/a\" 00 \"b\"")); }, "", true},
        {"missing", [](const std::string& note) { std::filesystem::remove(note); }, "", true},
        {"a pipe", [](const std::string& note) {
             std::filesystem::remove(note);
             mkfifo(note.c_str(), 0600);
         }, "", true},
        {"a link", [&](const std::string& note) {
             WriteFile(scratch_.File("elsewhere"), Hex("\"/x/song.mid\""));
             std::filesystem::remove(note);
             std::filesystem::create_symlink(scratch_.File("elsewhere"), note);
         }, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LeftCopy made = LeaveCopy(PeculiarSong(), "", 1500000000);
        c.write(made.copyPath.substr(0, made.copyPath.size() - std::string(".mid").size()) + ".path");
        const std::vector<LeftCopy> left = LeftRecoveryCopies();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].songPath, c.songPath);
        EXPECT_EQ(left[0].noteDamaged, c.damaged);
        if (c.damaged) {
            RestoreLeftCopy();
            EXPECT_NE(ModalScriptLog()[0].text.find(UiString(kUiNoteUnreadable)), std::string::npos);
            EXPECT_EQ(g_document.currentPath, "");
            StopRecoveryCopies();
        } else {
            DiscardRecoveryCopy(left[0]);
        }
        std::filesystem::remove_all(RecoveryFolder());
    }
}

// Whose copy is left is told by the process id, its start time and the boot together: a copy
// of an earlier process that had this process's id is offered, this run's own is not.
TEST_F(RecoveryTest, ACopyOfAnEarlierProcessWithThisIdIsOffered) {
    const std::string own = process_tag();
    const std::string id = own.substr(0, own.find('-'));
    const std::string start = own.substr(id.size() + 1, own.rfind('-') - id.size() - 1);
    const std::string boot = own.substr(own.rfind('-') + 1);
    const struct {
        std::string tag;
        bool offered;
    } cases[] = {
        {own, false},
        {id + "-1-" + boot, true},                                        // started earlier
        {id + "-" + start + "-" + std::to_string(std::stoul(boot) + 1), true},  // another boot
        {id + "-1", true},                                                // before tags held the boot
        {id + "-0", false},                                               // its start not known
    };
    for (const auto& c : cases) {
        LeaveCopy(PeculiarSong(), "", 1500000000, c.tag);
        const std::vector<LeftCopy> left = LeftRecoveryCopies();
        EXPECT_EQ(left.size(), c.offered ? 1u : 0u) << c.tag;
        std::filesystem::remove_all(RecoveryFolder());
    }
}

}  // namespace
