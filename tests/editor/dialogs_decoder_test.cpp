/*
 * Checks the text listing of a song's tracks and the modal window that shows it. The listing tests
 * compare the text itself, built whole or in pieces. The window tests need code that runs while
 * ShowDecoder blocks: WhenReady stores an action and starts a timer, the window's event loop calls
 * Poll, and Poll runs the action, which hides the window so that the call returns. WhenReady and
 * the scripted dialog answers therefore come before the call that opens the window, and results
 * are checked after it.
 */
#include "view_test_support.h"

#include "decoder_listing.h"
#include "decoder_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <sstream>

namespace {

const std::string kYUmlaut = "\xC3\xBF";  // byte 0xFF as Latin-1, in UTF-8

// getline drops the line feeds: an empty line stays as an empty string, but the feed that ends the
// text adds no line. A text ending in three feeds thus gives its last line and two empty ones.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Track 0: a sequence number 0, a text holding a line feed, a carriage return and a zero byte,
// a tempo. Track 1: a name, a program change, a system-exclusive message, an F7 block and a
// note. Track 2: a text of 300 bytes, more than a length field shows, and a short one.
Bytes FixtureSong() {
    // 300 takes a length of two bytes in the file, the 82 2C below: 2 * 128 + 44.
    const Bytes longText(300, 'x');
    return Smf(1, 96, {
        Hex("00 FF 00 02 00 00  00 FF 01 07 61 0A 62 0D 63 00 64  00 FF 51 03 07 A1 20  00 FF 2F 00"),
        Hex("00 FF 03 04 \"Bass\"  00 C0 05  00 90 3C 40  0A F0 05 7E 7F 09 01 F7  00 F7 02 F3 01  00 80 3C 00"
            "  00 FF 2F 00"),
        Join({Hex("00 FF 01 82 2C"), longText, Hex("01 FF 01 02 \"hi\"  00 FF 2F 00")}),
    });
}

// When MidiCreate fails the result holds null.
Song EmptySong() {
    MidiSong* song = nullptr;
    return Song(MidiCreate(MIDI_DEVICE_NONE, 96, &song) ? song : nullptr);
}

// Writes a blank after each byte, the last one too, as the listing's hex column does: 0x0A gives
// "0A ".
std::string HexList(const Bytes& bytes) {
    std::string text;
    const char* digits = "0123456789ABCDEF";
    for (uint8_t b : bytes) text += std::string{digits[b >> 4], digits[b & 15], ' '};
    return text;
}

// The text column is two characters wider than the track's longest block, which counts as 255 at
// most. Track 1's longest is the system-exclusive message with 6 bytes, so its column is 8 wide
// and "Bass" gets 4 blanks; in track 2 it is 255 + 2 = 257, so "hi" gets 255. In the text a line
// feed or carriage return becomes a blank, a tab stays, and a byte above 0x7F counts as one
// character though UTF-8 takes two bytes for it. The tempo and the channel messages have no text
// column.
TEST(DecoderListing, OneLinePerEventWithTheColumnsOfEachKind) {
    Song song = OpenBytes(FixtureSong());
    ASSERT_TRUE(song);
    const std::vector<std::string> lines = Lines(SongListing(song.get()));
    const std::string longHex = HexList(Bytes(300, 'x'));
    const std::vector<std::string> expected = {
        "'" + kYUmlaut + "' replaces byte 0x00.",
        "",
        "Track 0:",
        // The widest block is the text, 7 bytes: the text column is 9 characters wide.
        "0:\t0\t" + kYUmlaut + kYUmlaut + Blanks(7) + "00 00 ",
        "0:\t1\ta b c" + kYUmlaut + "d" + Blanks(2) + "61 0A 62 0D 63 00 64 ",
        "0:\t51\t07 A1 20 ",
        "0:\t2f\t" + Blanks(9),
        "",
        "",
        "Track 1:",
        "0:\t3\tBass" + Blanks(4) + "42 61 73 73 ",
        "0:\tc0\t05 ",
        "0:\t90\t3C 40 ",
        "10:\tf0\t\x05~\x7F\t\x01\xC3\xB7" + Blanks(2) + "05 7E 7F 09 01 F7 ",
        "10:\tf7\t\x02\xC3\xB3\x01" + Blanks(5) + "02 F3 01 ",
        "10:\t80\t3C 00 ",
        "10:\t2f\t" + Blanks(8),
        "",
        "",
        "Track 2:",
        // Every byte of the long text; the column width stops at what a length field shows.
        "0:\t1\t" + std::string(300, 'x') + Blanks(2) + longHex,
        "1:\t1\thi" + Blanks(255) + "68 69 ",
        "1:\t2f\t" + Blanks(257),
        "",
        "",
    };
    // Asserted before the loop, which uses the index of one vector in the other.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

// No block here holds a byte, yet the column is 4 wide and not 0 + 2: it has a least width.
TEST(DecoderListing, EmptyTrackListsItsEnd) {
    Song song = EmptySong();
    ASSERT_EQ(MidiInsertTrack(song.get(), 0), 1);
    EXPECT_EQ(SongListing(song.get()), "'" + kYUmlaut + "' replaces byte 0x00.\n\nTrack 0:\n0:\t2f\t" + Blanks(4) + "\n\n\n");
}

// ContinueListing appends a piece to the text and returns true while more is left. However small
// the budget, the pieces must join to what SongListing gives in one go. The percentage may stand
// still between pieces but not fall, and it reaches 100 only with the last piece.
TEST(DecoderListing, PiecesOfAnySizeMakeTheSameText) {
    Song song = OpenBytes(FixtureSong());
    const std::string whole = SongListing(song.get());
    for (uint32_t budget : {1u, 2u, 3u, 7u, 100u}) {
        ListingProgress progress = StartListing(song.get());
        std::string text;
        int percent = 0;
        while (ContinueListing(progress, text, budget)) {
            EXPECT_GE(ListingPercent(progress), percent);
            EXPECT_LT(ListingPercent(progress), 100);
            percent = ListingPercent(progress);
        }
        EXPECT_EQ(text, whole) << budget;
        EXPECT_EQ(ListingPercent(progress), 100);
    }
}

TEST(DecoderListing, ASongWithoutTracksListsTheFirstLinesOnly) {
    Song song = EmptySong();
    EXPECT_EQ(SongListing(song.get()), "'" + kYUmlaut + "' replaces byte 0x00.\n\n");
}

// The window, driven from its own event loop.
class DecoderWindowTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        path_ = WriteSong("fixture.mid", FixtureSong());
        ASSERT_TRUE(OpenSongFile(path_));
    }
    // Runs `act` on the decoder window once its listing is complete; `act` closes the window.
    static void WhenReady(std::function<void(Fl_Window*)> act) {
        // An FLTK timer takes a plain function, which cannot carry captures, so the action waits
        // in the static slot until Poll fetches it.
        Pending() = std::move(act);
        // Even with a delay of 0 nothing runs here: FLTK calls Poll from an event loop, which is
        // the window's own once it is open.
        Fl::add_timeout(0, Poll);
    }
    // There is one slot for the whole class, so a second WhenReady before the first action has run
    // replaces that action.
    static std::function<void(Fl_Window*)>& Pending() {
        static std::function<void(Fl_Window*)> pending;
        return pending;
    }
    // Looks again every 10 ms until the modal window carries exactly the decoder's title, which is
    // taken as the sign that the listing is complete. The comparison is by text, since UiString
    // gives a string and not a pointer.
    static void Poll(void*) {
        Fl_Window* window = Fl::modal();
        if (window == nullptr || window->label() == nullptr || window->label() != UiString(kUiDecoderTitle)) {
            Fl::repeat_timeout(0.01, Poll);
            return;
        }
        // Moved out of the slot before the call, so the running function is not overwritten if the
        // action itself calls WhenReady.
        auto act = std::move(Pending());
        act(window);
    }
    // Searches depth first, in the order of the children, for a widget of type T, with the given
    // label if there is one. Without a label the first of that type wins. The callers use the
    // result without a null check, so what they ask for must exist in the window.
    template <typename T>
    static T* Find(Fl_Group* group, const char* label = nullptr) {
        for (int i = 0; i < group->children(); ++i) {
            Fl_Widget* child = group->child(i);
            if (auto* found = dynamic_cast<T*>(child))
                if (!label || (found->label() && std::string(found->label()) == label)) return found;
            if (auto* inner = child->as_group())
                if (T* found = Find<T>(inner, label)) return found;
        }
        return nullptr;
    }
    static std::string Shown(Fl_Window* window) {
        Fl_Text_Buffer* buffer = Find<Fl_Text_Display>(window)->buffer();
        // FLTK hands out an allocated copy, which the caller must free; the string keeps the text
        // beyond that.
        char* text = buffer->text();
        std::string shown(text);
        free(text);
        return shown;
    }
    // With nothing selected FLTK still returns an allocated text, an empty one, so the result can
    // be copied and freed either way.
    static std::string Selected(Fl_Window* window) {
        char* text = Find<Fl_Text_Display>(window)->buffer()->selection_text();
        std::string selected(text);
        free(text);
        return selected;
    }
    // Calls the button's callback directly, without a mouse event. It returns when the callback
    // does, so a dialog the button opens has been answered by then.
    static void Press(Fl_Window* window, int label) {
        Find<Fl_Button>(window, UiString(label).c_str())->do_callback();
    }

    std::string path_;
};

TEST_F(DecoderWindowTest, CommandShowsTheCurrentSongsListing) {
    std::string shown;
    WhenReady([&](Fl_Window* window) {
        shown = Shown(window);
        window->hide();
    });
    // Blocks until the action has hidden the window, which is why the action may capture locals by
    // reference and why the text is there on the next line.
    RunCommand(kCmdDecoder);
    EXPECT_EQ(shown, SongListing(Song()));
    // Only read: the song stays as it was.
    EXPECT_TRUE(g_document.saved);
}

TEST_F(DecoderWindowTest, ALargeListingIsBuiltWhileTheWindowIsOpen) {
    std::vector<Ev> notes;
    // Each round adds a note of 2 ticks, 4 ticks after the one before. The 20000 pairs are 40000
    // events, which join those the fixture already has in track 1, so the count must be above
    // 40000.
    for (uint32_t i = 0; i < 20000; ++i) {
        notes.push_back(NoteOn(i * 4, 60, 90));
        notes.push_back(NoteOff(i * 4 + 2, 60));
    }
    ASSERT_GT(Insert(Song(), 1, notes), 40000u);
    std::string shown;
    WhenReady([&](Fl_Window* window) {
        shown = Shown(window);
        window->hide();
    });
    EXPECT_EQ(ShowDecoder(Song(), path_, scratch_.path()), kDecoderClosed);
    EXPECT_EQ(shown, SongListing(Song()));
}

// The scripted path differs from the proposed one, so the test tells them apart: the file must be
// written to the path answered, while the log holds the proposal, the song's file name with the
// ending .txt in the folder given to ShowDecoder.
TEST_F(DecoderWindowTest, SavesTheListingBesideTheSong) {
    const std::string out = scratch_.File("listing.txt");
    ModalScript({ModalScriptAnswer{kAnswerOk, out}});
    std::string shown;
    WhenReady([&](Fl_Window* window) {
        shown = Shown(window);
        Press(window, kUiSaveAsButton);
        window->hide();
    });
    ShowDecoder(Song(), path_, scratch_.path());
    const Bytes saved = ReadFile(out);
    EXPECT_EQ(std::string(saved.begin(), saved.end()), shown);
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_EQ(ModalScriptLog()[0].kind, ModalRecord::SaveFile);
    EXPECT_EQ(ModalScriptLog()[0].text, scratch_.File("fixture.txt"));
}

// The folder "missing" does not exist, so the file cannot be created and the system's reason is
// ENOENT. The first answer is for the save dialog, the second closes the message that follows.
TEST_F(DecoderWindowTest, AFailedSaveTellsWhereAndWhy) {
    const std::string out = scratch_.File("missing/listing.txt");
    ModalScript({ModalScriptAnswer{kAnswerOk, out}, ModalScriptAnswer{kAnswerOk, ""}});
    WhenReady([&](Fl_Window* window) {
        Press(window, kUiSaveAsButton);
        window->hide();
    });
    ShowDecoder(Song(), path_, scratch_.path());
    ASSERT_EQ(ModalScriptLog().size(), 2u);
    EXPECT_EQ(ModalScriptLog()[1].kind, ModalRecord::Message);
    EXPECT_NE(ModalScriptLog()[1].text.find(UiString(kUiListingSaveFailed)), std::string::npos);
    EXPECT_NE(ModalScriptLog()[1].text.find(out), std::string::npos);
    EXPECT_NE(ModalScriptLog()[1].text.find(strerror(ENOENT)), std::string::npos);
    EXPECT_FALSE(FileExists(out));
}

TEST_F(DecoderWindowTest, FindSelectsTheTextAndTellsWhenThereIsNone) {
    std::string first, again;
    // The two start values differ, so the comparison at the end fails if the action never sets
    // them.
    int firstPosition = -1, againPosition = -2;
    WhenReady([&](Fl_Window* window) {
        Fl_Text_Display* display = Find<Fl_Text_Display>(window);
        // Queued before the press, because the button's callback asks for the text at once.
        AnswerNextInputBox(BoxAnswer::OkButton, "bass");  // any case
        Press(window, kUiFindButton);
        first = Selected(window);
        firstPosition = display->insert_position();
        // The only hit: the search goes round to it again.
        Press(window, kUiFindNextButton);
        again = Selected(window);
        againPosition = display->insert_position();
        AnswerNextInputBox(BoxAnswer::OkButton, "no such text");
        Press(window, kUiFindButton);
        window->hide();
    });
    // Still in time, since the action runs inside ShowDecoder. The one answer closes the message
    // for the text not found; the input boxes are answered separately and leave no record in this
    // log.
    ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
    ShowDecoder(Song(), path_, scratch_.path());
    EXPECT_EQ(first, "Bass");
    EXPECT_EQ(again, "Bass");
    EXPECT_EQ(firstPosition, againPosition);
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiTextNotFound));
}

// The text must fill the new width and reach the bottom edge, while the buttons keep their width.
// Sizes are copied out during the action, as the widgets belong to a window that is closed
// afterwards.
TEST_F(DecoderWindowTest, TheListingFollowsTheWindowsSize) {
    int listingWidth = 0, listingHeight = 0, buttonWidth = 0, windowHeight = 0;
    WhenReady([&](Fl_Window* window) {
        const int before = Find<Fl_Button>(window, UiString(kUiFindButton).c_str())->w();
        window->resize(window->x(), window->y(), 900, 700);
        Fl_Text_Display* display = Find<Fl_Text_Display>(window);
        listingWidth = display->w();
        listingHeight = display->h() + display->y();
        windowHeight = window->h();
        buttonWidth = Find<Fl_Button>(window, UiString(kUiFindButton).c_str())->w() - before;
        window->hide();
    });
    ShowDecoder(Song(), path_, scratch_.path());
    EXPECT_EQ(listingWidth, 900);
    EXPECT_EQ(listingHeight, windowHeight);
    EXPECT_EQ(buttonWidth, 0);
}

// Given no song, ShowDecoder asks for a file, starting in the folder passed to it. The chosen file
// is the one SetUp opened, so the listing of the current song serves as the expected text.
TEST_F(DecoderWindowTest, WithoutASongAChosenFileIsListed) {
    ModalScript({ModalScriptAnswer{kAnswerOk, path_}});
    std::string shown;
    WhenReady([&](Fl_Window* window) {
        shown = Shown(window);
        window->hide();
    });
    EXPECT_EQ(ShowDecoder(nullptr, "", scratch_.path()), kDecoderClosed);
    EXPECT_EQ(shown, SongListing(Song()));
    EXPECT_EQ(ModalScriptLog().at(0).kind, ModalRecord::OpenFile);
    EXPECT_EQ(ModalScriptLog().at(0).text, scratch_.path());
}

// The first call uses one answer, the cancelled dialog, and shows no message. The second uses two,
// the chosen file and the message that refuses it, which makes three records. No window opens, so
// no WhenReady is needed.
TEST_F(DecoderWindowTest, WithoutASongNothingShowsWhenNoFileCanBeListed) {
    const std::string notMidi = WriteSong("not.mid", Hex("\"just some text\""));
    ModalScript({ModalScriptAnswer{kAnswerCancel, ""}, ModalScriptAnswer{kAnswerOk, notMidi},
                 ModalScriptAnswer{kAnswerOk, ""}});
    EXPECT_EQ(ShowDecoder(nullptr, "", scratch_.path()), kDecoderNotShown);
    EXPECT_EQ(ShowDecoder(nullptr, "", scratch_.path()), kDecoderNotShown);
    ASSERT_EQ(ModalScriptLog().size(), 3u);
    EXPECT_EQ(ModalScriptLog()[2].text, UiString(kUiOpenFailed) + "\n\n" + notMidi + "\n" + UiString(kUiNotMidiFile));
}

}  // namespace
