// What the editor says when a file cannot be opened, is read only in part, or cannot be saved.
#include "shell_support.h"

#include "note_operations.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

class FileMessagesTest : public EditorTest {};

TEST_F(FileMessagesTest, AFileThatCannotBeOpenedIsNamedWithItsOwnReason) {
    const Bytes whole = Smf(1, 16, {Hex("00 C0 01")});
    Bytes untimed = whole;
    // Bytes 12 and 13 hold the division, high byte first. 16 is 00 10, so clearing the low byte
    // makes it 0. The reported position is 12, where the field starts, not the byte changed here.
    untimed[13] = 0;  // division 0
    // The header case keeps 9 of the 14 header bytes, so it breaks off inside the format field.
    const struct {
        const char* name;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"empty.mid", {}, UiString(kUiEmptyFile)},
        {"text.mid", Hex("\"not a midi file\""), UiString(kUiNotMidiFile)},
        {"header.mid", Bytes(whole.begin(), whole.begin() + 9), UiString(kUiHeaderCutShort)},
        {"untimed.mid", untimed, UiString(kUiDamagedAt) + "12"},
    };
    for (const auto& c : cases) {
        const std::string path = WriteSong(c.name, c.bytes);
        // Starts a new log for each case, so that the count of 1 below covers this file alone.
        ModalScript({});
        EXPECT_FALSE(OpenSongFile(path)) << c.name;
        ASSERT_EQ(ModalScriptLog().size(), 1u) << c.name;
        EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiOpenFailed) + "\n\n" + path + "\n" + c.reason);
    }
}

// A device or a pipe is named as what it is, not as an empty file, and opening one does not wait.
TEST_F(FileMessagesTest, ADeviceOrAPipeIsNoFile) {
    const std::string pipe = scratch_.File("pipe.mid");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), pipe}) {
        ModalScript({});
        EXPECT_FALSE(OpenSongFile(path)) << path;
        ASSERT_EQ(ModalScriptLog().size(), 1u) << path;
        EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiOpenFailed) + "\n\n" + path + "\n" + UiString(kUiNotAFile));
    }
}

TEST_F(FileMessagesTest, AFileReadInPartTellsWhereItIsDamaged) {
    // The header takes 14 bytes, and the first track 8 for its chunk header plus 3 of data: 14 +
    // 11 = 25.
    Bytes song = Smf(1, 16, {Hex("00 C0 01"), Hex("00 C1 02")});  // tracks at bytes 14 and 25
    // The second track still declares 3 bytes but now has 2, so the damage is reported at its
    // start.
    song.pop_back();
    const std::string path = WriteSong("cut.mid", song);
    ModalScript({});
    // Opening succeeds in spite of the message, because the part that could be read becomes the
    // song.
    ASSERT_TRUE(OpenSongFile(path));
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_NE(ModalScriptLog()[0].text.find(path + "\n\n" + UiString(kUiDamagedAt) + "25\n" + UiString(kUiTracksRead)),
              std::string::npos)
        << ModalScriptLog()[0].text;
}

TEST_F(FileMessagesTest, AFailedSaveSaysTheChangesAreStillInTheEditor) {
    // A real edit leaves the song unsaved, and the failed save must not change that.
    ASSERT_TRUE(InsertNote(0, 0, 60, 16));
    const std::string path = scratch_.File("no such folder/song.mid");
    ModalScript({ModalScriptAnswer{kAnswerOk, path}});
    EXPECT_EQ(SaveSong(""), 0);
    ASSERT_EQ(ModalScriptLog().size(), 2u);
    // The reason is the system's own text for a missing folder.
    EXPECT_EQ(ModalScriptLog()[1].text, UiString(kUiSaveFailedKept) + "\n\n" + path + "\n" + std::strerror(ENOENT));
    EXPECT_FALSE(g_document.saved);
}

}  // namespace
