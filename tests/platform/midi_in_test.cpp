#include <gtest/gtest.h>

#include <thread>

#include "jack_server.h"
#include "midi_in.h"
#include "midi_out.h"
#include "test_support.h"

namespace {

// Under ThreadSanitizer every client runs many times slower, and a JACK server drops a client
// whose cycle overruns: the tests' server then runs with longer periods.
#if defined(__SANITIZE_THREAD__)
constexpr int kPeriodFrames = 4096;
#else
constexpr int kPeriodFrames = 256;
#endif

std::vector<Bytes> ReadAll(MidiIn* in) {
    std::vector<MidiInMessage> messages;
    midi_in_read(in, &messages);
    std::vector<Bytes> bytes;
    for (MidiInMessage& message : messages) bytes.push_back(message.bytes);
    return bytes;
}

struct SplitCase {
    const char* what;
    const char* stream;  // hex, as a source sends it
    std::vector<const char*> messages;
};

TEST(MidiInTest, AStreamIsSplitIntoWholeMessages) {
    const SplitCase cases[] = {
        {"running status", "90 3C 40 3E 41  40 00", {"90 3C 40", "90 3E 41", "90 40 00"}},
        {"a note-on of velocity 0 stays as sent", "90 3C 00", {"90 3C 00"}},
        {"one-byte messages", "C1 05 06  D2 30", {"C1 05", "C1 06", "D2 30"}},
        {"system exclusive whole", "F0 7E 7F 09 01 F7  B0 07 64", {"F0 7E 7F 09 01 F7", "B0 07 64"}},
        {"clock and active sensing are dropped, also inside a message", "F8 90 FE 3C F8 40 FE", {"90 3C 40"}},
        {"other real time passes, inside system exclusive too", "F0 01 FA 02 F7", {"FA", "F0 01 02 F7"}},
        {"system common ends running status", "90 3C 40  F6  3C 00", {"90 3C 40", "F6"}},
        {"a system-exclusive message cut short by a status is lost", "F0 01 02 80 3C 00", {"80 3C 00"}},
        {"stray data bytes before any status", "3C 40 E0 00 40", {"E0 00 40"}},
    };
    for (const SplitCase& c : cases) {
        MidiIn* in = midi_in_open_feed(nullptr, nullptr);
        const Bytes stream = Hex(c.stream);
        midi_in_feed(in, stream.data(), stream.size(), 1000);
        std::vector<Bytes> expected;
        for (const char* message : c.messages) expected.push_back(Hex(message));
        EXPECT_EQ(ReadAll(in), expected) << c.what;
        midi_in_close(in);
    }
}

TEST(MidiInTest, AMessageSplitAcrossDeliveriesIsJoined) {
    MidiIn* in = midi_in_open_feed(nullptr, nullptr);
    for (const char* part : {"90", "3C", "40 F0 01", "02", "F7"}) {
        const Bytes bytes = Hex(part);
        midi_in_feed(in, bytes.data(), bytes.size(), 7);
    }
    std::vector<MidiInMessage> messages;
    ASSERT_EQ(midi_in_read(in, &messages), 2u);
    EXPECT_EQ(messages[0].bytes, Hex("90 3C 40"));
    EXPECT_EQ(messages[1].bytes, Hex("F0 01 02 F7"));
    EXPECT_EQ(messages[1].timeMicros, 7);
    midi_in_close(in);
}

// A flood from another thread: every message arrives in order while the reader keeps up, and
// the reader is woken once per batch rather than once per message.
TEST(MidiInTest, AFloodFromAnotherThreadArrivesWhole) {
    struct Wakes {
        std::atomic<int> count{0};
    } wakes;
    MidiIn* in = midi_in_open_feed([](void* user) { ++static_cast<Wakes*>(user)->count; }, &wakes);
    constexpr int kMessages = 20000;
    std::thread source([in] {
        for (int i = 0; i < kMessages; ++i) {
            const uint8_t note[3] = {0x90, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i / 128 % 128)};
            midi_in_feed(in, note, sizeof note, i);
        }
    });
    std::vector<MidiInMessage> messages;
    while (messages.size() < static_cast<size_t>(kMessages)) {
        if (midi_in_read(in, &messages) == 0) std::this_thread::yield();
    }
    source.join();
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(messages[static_cast<size_t>(i)].timeMicros, i);
    EXPECT_EQ(midi_in_overflowed(in), 0u);
    EXPECT_LE(wakes.count.load(), kMessages);
    EXPECT_GE(wakes.count.load(), 1);
    midi_in_close(in);
}

TEST(MidiInTest, AFullQueueCountsWhatItLoses) {
    MidiIn* in = midi_in_open_feed(nullptr, nullptr);
    const uint8_t note[3] = {0x90, 60, 64};
    const size_t sent = kMidiInQueueCapacity + 10;
    for (size_t i = 0; i < sent; ++i) midi_in_feed(in, note, sizeof note, 0);
    std::vector<MidiInMessage> messages;
    EXPECT_EQ(midi_in_read(in, &messages), kMidiInQueueCapacity);
    EXPECT_EQ(midi_in_overflowed(in), 10u);
    midi_in_feed(in, note, sizeof note, 0);
    EXPECT_EQ(midi_in_read(in, &messages), 1u);
    midi_in_close(in);
}

TEST(MidiInTest, AFeedSourceCanVanish) {
    MidiIn* in = midi_in_open_feed(nullptr, nullptr);
    EXPECT_TRUE(midi_in_source_present(in));
    midi_in_feed_vanish(in);
    EXPECT_FALSE(midi_in_source_present(in));
    midi_in_close(in);
}

// Thru sends channel messages on at once, on the channel asked for; nothing else goes through.
TEST(MidiInTest, ThruSendsChannelMessagesOnTheirWayOnTheChosenChannel) {
    struct ThruCase {
        const char* what;
        const char* stream;
        int channel;
        std::vector<uint32_t> sent;
    };
    const ThruCase cases[] = {
        {"a note moves to the track's channel", "90 3C 64 80 3C 00", 5, {0x643C95, 0x003C85}},
        {"controllers, programs and bends too", "B3 07 64 C3 05 E3 00 40", 0, {0x6407B0, 0x05C0, 0x4000E0}},
        {"system exclusive and real time do not", "F0 01 02 F7 FA", 2, {}},
    };
    for (const ThruCase& c : cases) {
        MidiOut* out = midi_out_open_capture();
        MidiIn* in = midi_in_open_feed(nullptr, nullptr);
        midi_in_set_thru(in, out, c.channel);
        const Bytes stream = Hex(c.stream);
        midi_in_feed(in, stream.data(), stream.size(), 0);
        std::vector<uint32_t> sent;
        for (const CapturedMessage& m : midi_out_captured(out)) sent.push_back(m.message);
        EXPECT_EQ(sent, c.sent) << c.what;
        midi_in_set_thru(in, nullptr, 0);
        midi_in_feed(in, stream.data(), stream.size(), 0);
        EXPECT_EQ(midi_out_captured(out).size(), c.sent.size()) << c.what << ": thru off";
        midi_in_close(in);
        midi_out_close(out);
    }
}

// The ALSA sequencer's own port, where the system has one.
TEST(MidiInTest, TheAlsaSequencerOffersTheOwnPort) {
    if (access("/dev/snd/seq", F_OK) != 0) GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq): skipped";
    if (!midi_in_unavailable().empty()) GTEST_SKIP() << midi_in_unavailable();
    midi_in_rescan();
    int32_t own = kMidiInNone;
    for (int32_t id = 0; id < midi_in_count(); ++id)
        if (midi_in_name(id) == "tonewerk input (ALSA)") own = id;
    ASSERT_NE(own, kMidiInNone);
    MidiIn* in = midi_in_open(own, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(midi_in_source_present(in));
    midi_in_close(in);
}

using jack_test::InputCalled;
using jack_test::OutputCalled;

// The system's ports under a JACK server of the test's own. The lists are scanned again at
// both ends, so the tests around these see the system as it is without the server.
class JackPortsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new jack_test::Server("tonewerk-test-" + std::to_string(getpid()), kPeriodFrames);
        midi_in_rescan();
        midi_out_rescan();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        midi_in_rescan();
        midi_out_rescan();
    }
    void SetUp() override {
        if (!server_->problem().empty()) GTEST_SKIP() << "no JACK server: " << server_->problem();
        if (!midi_in_unavailable().empty()) GTEST_SKIP() << midi_in_unavailable();
        midi_in_rescan();
        midi_out_rescan();
    }

    // Reads until `count` messages came, or a generous bound passed.
    static std::vector<Bytes> ReadSome(MidiIn* in, size_t count) {
        std::vector<Bytes> all;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
            for (Bytes& bytes : ReadAll(in)) all.push_back(std::move(bytes));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return all;
    }

    static jack_test::Server* server_;
};

jack_test::Server* JackPortsTest::server_ = nullptr;

const std::vector<Bytes> kPhrase = {Hex("90 3C 64"), Hex("B0 40 7F"), Hex("F0 43 10 4C 00 F7"), Hex("90 3C 00")};

TEST_F(JackPortsTest, OtherProgramsPlayIntoTheOwnPort) {
    const int32_t own = InputCalled("tonewerk:input (JACK)");
    ASSERT_NE(own, kMidiInNone);
    MidiIn* in = midi_in_open(own, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    jack_test::Client player("keyboard");
    ASSERT_TRUE(player.ok());
    ASSERT_TRUE(player.Connect(player.Name() + ":out", "tonewerk:input"));
    for (const Bytes& message : kPhrase) player.Send(message);
    EXPECT_EQ(ReadSome(in, kPhrase.size()), kPhrase);
    midi_in_close(in);
}

TEST_F(JackPortsTest, ASourceIsListedOpenedAndMissedWhenItGoes) {
    auto player = std::make_unique<jack_test::Client>("keyboard");
    ASSERT_TRUE(player->ok());
    midi_in_rescan();
    const int32_t id = InputCalled(player->Name() + ":out (JACK)");
    ASSERT_NE(id, kMidiInNone);
    EXPECT_EQ(midi_in_default(), id);  // the only source that is not the program's own port
    MidiIn* in = midi_in_open(id, nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    for (const Bytes& message : kPhrase) player->Send(message);
    EXPECT_EQ(ReadSome(in, kPhrase.size()), kPhrase);
    EXPECT_TRUE(midi_in_source_present(in));
    player.reset();
    EXPECT_FALSE(midi_in_source_present(in));
    midi_in_close(in);
}

TEST_F(JackPortsTest, JackPortsAreOutputsToo) {
    jack_test::Client synth("synth");
    ASSERT_TRUE(synth.ok());
    const int32_t id = OutputCalled(synth.Name() + ":in (JACK)");
    ASSERT_GE(id, 0);
    MidiOut* out = nullptr;
    ASSERT_TRUE(midi_out_open(id, &out));
    midi_out_send(out, 0x403C90);
    ASSERT_TRUE(synth.WaitFor(1));
    EXPECT_EQ(synth.Taken()[0].bytes, Hex("90 3C 40"));
    midi_out_close(out);
}

// The program's own port goes with its server: a server that ends is missed as a source that
// went away would be. The server is the process's only one, as a user's is.
TEST(JackServerEndTest, TheOwnPortIsMissedWhenItsServerEnds) {
    // A server stopped under its clients may stay in JACK's list of servers, which holds eight:
    // a fixed name takes its own entry back the next time.
    jack_test::Server doomed("tonewerk-doomed-platform", kPeriodFrames);
    ASSERT_TRUE(doomed.problem().empty()) << doomed.problem();
    if (!midi_in_unavailable().empty()) GTEST_SKIP() << midi_in_unavailable();
    midi_in_rescan();
    MidiIn* in = midi_in_open(InputCalled("tonewerk:input (JACK)"), nullptr, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(midi_in_source_present(in));
    doomed.StopUnderClients();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (midi_in_source_present(in) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(midi_in_source_present(in));
    midi_in_close(in);
}

}  // namespace
