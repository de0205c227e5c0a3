// Playing into the editor through a real port: a JACK server of the test's own, a test client as
// the keyboard, the song's output a capture device. Nothing here depends on how late anything
// comes, only on what came and in what order; every wait has a generous bound.
#include "jack_view_test_support.h"

#include "command_table.h"
#include "input_commands.h"
#include "loop_range.h"
#include "metronome.h"
#include "midi_in.h"
#include "midi_out.h"
#include "modal_questions.h"
#include "note_preview.h"
#include "recording.h"
#include "step_input.h"

#include <FL/Fl_Choice.H>

#include <chrono>
#include <cstdio>

namespace {

constexpr uint32_t kFastTempoUs = 100000;  // a 100 ms beat keeps the count-in short

class InputTest : public JackViewTest {
protected:
    static void SetUpTestSuite() { StartServer("tonewerk-editor"); }
    void SetUp() override {
        JackViewTest::SetUp();
        if (IsSkipped()) return;
        capture_ = midi_out_open_capture();
        Use({Tempo(0, kFastTempoUs)});
        MidiSet(Song(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture_));
        RebuildMeterMap();
    }
    void TearDown() override {
        CloseInput();
        ViewTest::TearDown();
    }

    // Lists the inputs again and chooses the one called `name` in the input box.
    static void ChooseInput(const std::string& name) {
        midi_in_rescan();
        ListInputDevices();
        for (int32_t id = 0; id < midi_in_count(); ++id) {
            if (midi_in_name(id) != name) continue;
            SelectEntry(kComboInput, id + 1);
            RunCommand(kComboInput);
            return;
        }
        ADD_FAILURE() << "no input called " << name;
    }
    // Starts a take and waits out its count-in: four clicks, and the first beat of the take (a
    // song this short has played to its end by then, and the take goes on).
    void StartTake() {
        RunCommand(kCmdRecord);
        ASSERT_TRUE(Recording());
        ASSERT_TRUE(RunUntil([this] { return Captured(0x90 + kClickChannel).size() >= 5; }));
    }
    // Opens the program's own input port and connects `keyboard` to it.
    static void ConnectToOwnPort(jack_test::Client& keyboard) {
        ChooseInput("tonewerk:input (JACK)");
        ASSERT_TRUE(keyboard.Connect(keyboard.Name() + ":out", "tonewerk:input"));
    }
    // Starts a take and holds down middle C in it.
    void HoldAKeyInATake(jack_test::Client& keyboard) {
        StartTake();
        keyboard.Send(Hex("90 3C 64"));
        ASSERT_TRUE(RunUntil([] { return Taken() == 1; }));
    }
    size_t NoteEvents(uint32_t track = 0) const {
        size_t count = 0;
        for (const Ev& e : Body(track)) count += e.status >= 0x80 && e.status <= 0x9F;
        return count;
    }
    // Messages in the take under way, as the window has taken them so far.
    static size_t Taken() { return TakeInProgress() != nullptr ? TakeInProgress()->events.size() : 0; }
    std::vector<uint32_t> Captured(uint8_t status) const {
        std::vector<uint32_t> messages;
        for (const CapturedMessage& m : midi_out_captured(capture_))
            if ((m.message & 0xFF) == status) messages.push_back(m.message);
        return messages;
    }

    MidiOut* capture_ = nullptr;
};

// Count-in clicks, thru, the phrase in the track with the held key ended at the stop, one step.
TEST_F(InputTest, APhrasePlayedIntoTheOwnPortIsHeardAndRecorded) {
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    StartTake();
    const std::vector<uint32_t> countIn = Captured(0x90 + kClickChannel);
    ASSERT_GE(countIn.size(), 4u);
    EXPECT_EQ((countIn[0] >> 8) & 0x7F, kAccentKey);
    for (size_t beat = 1; beat < 4; ++beat) EXPECT_EQ((countIn[beat] >> 8) & 0x7F, kBeatKey);

    keyboard.Send(Hex("91 3C 64"));  // played on channel 2, heard and kept on the track's 1
    ASSERT_TRUE(RunUntil([this] { return !Captured(0x90).empty(); }));
    keyboard.Send(Hex("B1 40 7F"));
    keyboard.Send(Hex("81 3C 40"));
    keyboard.Send(Hex("91 40 50"));  // still held at the stop
    ASSERT_TRUE(RunUntil([this] { return Captured(0x90).size() >= 2; }));
    Fl::wait(0.05);
    RunCommand(kCmdStop);
    EXPECT_FALSE(Recording());

    std::vector<Ev> body = Body();
    body.erase(std::remove_if(body.begin(), body.end(), [](const Ev& e) { return e.status < 0x80; }), body.end());
    ASSERT_EQ(body.size(), 5u);
    std::stable_sort(body.begin(), body.end(), [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
    EXPECT_EQ(body[0].status, 0x90);
    EXPECT_EQ(body[0].data, Hex("3C 64"));
    EXPECT_EQ(body[4].status, 0x90);
    EXPECT_EQ(body[4].data, Hex("40 00"));  // the held key's end at the stop
    EXPECT_EQ(g_document.history.undo.size(), 1u);
    EXPECT_EQ(Captured(0x90), (std::vector<uint32_t>{0x643C90, 0x504090}));  // thru, on the track's channel
}

// A source that goes away ends the take with a message and keeps what was played.
TEST_F(InputTest, ASourceThatGoesAwayEndsTheTakeAndKeepsIt) {
    auto keyboard = std::make_unique<jack_test::Client>("keyboard");
    ChooseInput(keyboard->Name() + ":out (JACK)");
    StartTake();
    keyboard->Send(Hex("90 3C 64"));
    ASSERT_TRUE(RunUntil([this] { return !Captured(0x90).empty(); }));
    keyboard.reset();
    ASSERT_TRUE(RunUntil([] { return !Recording(); }));
    EXPECT_EQ(NoteEvents(), 2u);  // the note, ended where the take ended
    ASSERT_FALSE(ModalScriptLog().empty());
    EXPECT_NE(ModalScriptLog().back().text.find(UiString(kUiInputVanished)), std::string::npos);
}

// Ten thousand messages in a second: the window keeps taking them, and every one is recorded.
TEST_F(InputTest, AFloodIsRecordedWhole) {
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    StartTake();
    constexpr int kMessages = 10000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; i += 10) {
        for (int k = i; k < i + 10; k += 2) {
            const uint8_t key = static_cast<uint8_t>(k / 2 % 128);
            keyboard.Send({0x90, key, 100});
            keyboard.Send({0x80, key, 0});
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i / 10));
        Fl::wait(0);
    }
    // The window takes the messages as they come, and draws them, before the take ends.
    ASSERT_TRUE(RunUntil([] { return Taken() == static_cast<size_t>(kMessages); }))
        << "sent " << keyboard.SentTimes().size() << ", taken " << Taken() << ", off " << Captured(0x80).size();
    EXPECT_EQ(NoteEvents(), 0u);
    SetKeyPosition(127 - 12 * 6);  // key 72 at the top: key 60 in view
    PaintView();
    const int row = KeyToY(60) + 2;
    EXPECT_GT(CountColour(g_view.notes.left, row, g_view.notes.right, row + 1, kRed), 0);
    RunCommand(kCmdRecord);
    EXPECT_EQ(NoteEvents(), static_cast<size_t>(kMessages));
    EXPECT_TRUE(ModalScriptLog().empty());  // nothing lost, nothing to tell
}

// Step input from the input: each key adds its note as it is played, with nothing else to wake
// the window.
TEST_F(InputTest, StepInputFromTheInputAddsNotesAsTheyArePlayed) {
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    g_view.noteLengthMode = static_cast<NoteLengthMode>(kModeFirstLength + 2);
    RunCommand(kCmdStepInput);
    ASSERT_TRUE(InputToggleOn(kCmdStepInput));
    for (const char* key : {"90 3C 64", "80 3C 00", "90 3E 64", "80 3E 00"}) keyboard.Send(Hex(key));
    ASSERT_TRUE(RunUntil([this] { return NoteEvents() == 4; }))
        << "sent " << keyboard.SentTimes().size() << ", in the track " << NoteEvents();
    EXPECT_EQ(g_document.history.undo.size(), 2u);
}

// New during a take ends it into the song first, and the question about unsaved changes covers
// it: Yes saves the song with the take, No drops both, Cancel keeps both and the song.
TEST_F(InputTest, NewDuringATakeAsksAboutTheTake) {
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    const std::string saved = scratch_.File("take.mid");
    struct {
        std::vector<ModalScriptAnswer> answers;
        size_t notesLeft;   // in the song afterwards
        size_t notesSaved;  // in the file
    } cases[] = {
        {{{kAnswerYes, ""}, {kAnswerOk, saved}}, 0, 2},
        {{{kAnswerNo, ""}}, 0, 0},
        {{{kAnswerCancel, ""}}, 2, 0},
    };
    for (const auto& c : cases) {
        g_document.saved = true;
        Use({Tempo(0, kFastTempoUs)});
        capture_ = midi_out_open_capture();
        MidiSet(Song(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture_));
        std::remove(saved.c_str());
        StartTake();
        keyboard.Send(Hex("90 3C 64"));
        keyboard.Send(Hex("80 3C 00"));
        ASSERT_TRUE(RunUntil([] { return Taken() == 2; }));
        ModalScript(c.answers);
        RunCommand(kCmdNew);
        EXPECT_FALSE(Recording());
        ASSERT_FALSE(ModalScriptLog().empty());
        EXPECT_EQ(ModalScriptLog()[0].text, UiString(kUiSaveQuestion));
        EXPECT_EQ(NoteEvents(), c.notesLeft);
        EXPECT_EQ(g_document.saved, c.notesLeft == 0);
        MidiSong* file = nullptr;
        size_t notesSaved = 0;
        if (MidiOpen(saved.c_str(), MIDI_DEVICE_NONE, &file)) {
            for (const Ev& e : Events(file, 0)) notesSaved += e.status >= 0x80 && e.status <= 0x9F;
            MidiClose(file);
        }
        EXPECT_EQ(notesSaved, c.notesSaved);
    }
}

// The take's track removed while it is recorded: the take goes into a new track, which becomes
// the current one, and the user is told.
TEST_F(InputTest, ATakeWhoseTrackWasRemovedGoesIntoANewTrack) {
    ASSERT_EQ(MidiInsertTrack(Song(), 1), 1);
    ClearHistory();
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    HoldAKeyInATake(keyboard);
    ModalScript({{kAnswerYes, ""}});
    RunCommand(kCmdRemoveTrack);
    ASSERT_EQ(TrackCount(), 1u);
    keyboard.Send(Hex("80 3C 00"));
    ASSERT_TRUE(RunUntil([] { return Taken() == 2; }));
    RunCommand(kCmdRecord);
    ASSERT_EQ(TrackCount(), 2u);
    EXPECT_EQ(g_view.currentTrack, 1);
    EXPECT_EQ(NoteEvents(1), 2u);
    ASSERT_FALSE(ModalScriptLog().empty());
    EXPECT_EQ(ModalScriptLog().back().text, UiString(kUiTakeInNewTrack));
}

// Recording with a range while the song loops it: the song plays the range again and again and
// each pass records from its start, the passes merged or the last that recorded kept. The range
// lasts 4 s (40 beats of 100 ms) so that a phrase played at once is in the first pass however
// busy the machine.
TEST_F(InputTest, CycleRecordingMergesOrReplacesItsPasses) {
    constexpr uint32_t kRangeStart = 4 * 96, kRangeEnd = kRangeStart + 40 * 96;
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    for (const bool replaces : {false, true}) {
        SCOPED_TRACE(replaces ? "each pass replaces" : "passes merge");
        Use({Tempo(0, kFastTempoUs), NoteOn(kRangeStart + 96, 40, 90), NoteOff(kRangeStart + 120, 40)});
        capture_ = midi_out_open_capture();
        MidiSet(Song(), MIDI_SONG_OUTPUT, reinterpret_cast<uintptr_t>(capture_));
        if (InputToggleOn(kCmdCycleReplaces) != replaces) RunCommand(kCmdCycleReplaces);
        g_document.range = TimeRange{kRangeStart, kRangeEnd};
        MidiSet(Song(), MIDI_SONG_LOOP, 1);
        KeepLoopRange();
        StartTake();
        keyboard.Send(Hex("90 3C 64"));
        keyboard.Send(Hex("80 3C 00"));
        ASSERT_TRUE(RunUntil([] { return Taken() == 2; }));
        ASSERT_EQ(TakeInProgress()->events[0].pass, 0u);
        ASSERT_TRUE(RunUntil([] { return TakeInProgress()->pass >= 1; }));
        keyboard.Send(Hex("90 3E 50"));
        keyboard.Send(Hex("80 3E 00"));
        ASSERT_TRUE(RunUntil([replaces] {
            return Taken() == (replaces ? 2u : 4u) && TakeInProgress()->events[0].bytes[1] == (replaces ? 0x3E : 0x3C);
        }));
        // The song's own note sounds in both passes.
        ASSERT_TRUE(RunUntil([this] {
            size_t songNotes = 0;
            for (uint32_t message : Captured(0x90)) songNotes += ((message >> 8) & 0x7F) == 40 && (message >> 16) != 0;
            return songNotes >= 2;
        }));
        RunCommand(kCmdStop);
        std::vector<uint8_t> keys;
        for (const Ev& e : Body())
            if (e.status == 0x90 && e.data[1] != 0) keys.push_back(e.data[0]);
        std::sort(keys.begin(), keys.end());
        const std::vector<uint8_t> expected = replaces ? std::vector<uint8_t>{40, 62} : std::vector<uint8_t>{40, 60, 62};
        EXPECT_EQ(keys, expected);
        for (const Ev& e : Body())
            if (e.status == 0x90) {
                EXPECT_GE(e.tick, kRangeStart);
                EXPECT_LT(e.tick, kRangeEnd);
            }
    }
    RunCommand(kCmdCycleReplaces);
}

// A server of each test's own, the process's only one, as a user's is.
class LostServerTest : public InputTest {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

// The JACK server ends during a take: the take ends with what was played and the message of a
// source that went away, and the input box lists what is left, with no input chosen.
TEST_F(LostServerTest, ALostServerEndsTheTakeAndTheInputsAreListedAgain) {
    // A server stopped under its clients may stay in JACK's list of servers, which holds eight:
    // a fixed name takes its own entry back the next time.
    auto doomed = std::make_unique<jack_test::Server>("tonewerk-doomed-editor");
    ASSERT_TRUE(doomed->problem().empty()) << doomed->problem();
    jack_test::Client keyboard("keyboard");
    ConnectToOwnPort(keyboard);
    HoldAKeyInATake(keyboard);
    doomed->StopUnderClients();
    // JACK's library frees every client of a dead server when the next client opens: the
    // keyboard goes first.
    keyboard.Close();
    ASSERT_TRUE(RunUntil([] { return !Recording(); }));
    EXPECT_EQ(NoteEvents(), 2u);  // the note, ended where the take ended
    ASSERT_FALSE(ModalScriptLog().empty());
    EXPECT_NE(ModalScriptLog().back().text.find(UiString(kUiInputVanished)), std::string::npos);
    const auto* box = static_cast<const Fl_Choice*>(Control(kComboInput));
    EXPECT_EQ(box->value(), 0);
    for (int entry = 0; entry < box->size() - 1; ++entry)
        EXPECT_EQ(std::string(box->text(entry)).find("(JACK)"), std::string::npos) << box->text(entry);
}

}  // namespace
