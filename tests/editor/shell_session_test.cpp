// The session protocol against a session manager of the test's own: an OSC server that receives
// what the editor sends and plays the manager's part.
#include "session_manager.h"
#include "shell_support.h"

#include <FL/Fl.H>
#include <lo/lo.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Heard {
    std::string path;
    std::vector<std::string> strings;  // the string arguments, in order
    std::vector<int> numbers;          // the 32-bit integer arguments, in order
};

class SessionTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        manager_ = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
        ASSERT_NE(manager_, nullptr);
        lo_server_add_method(manager_, nullptr, nullptr, OnMessage, this);
        char* url = lo_server_get_url(manager_);
        setenv("NSM_URL", url, 1);
        std::free(url);
        ASSERT_TRUE(StartSessionManagement("/usr/bin/tonewerk"));
        ASSERT_TRUE(Await([&] { return Find("/nsm/server/announce") != nullptr; }));
    }
    void TearDown() override {
        StopSessionManagement();
        unsetenv("NSM_URL");
        if (client_ != nullptr) lo_address_free(client_);
        lo_server_free(manager_);
        EditorTest::TearDown();
    }

    static int OnMessage(const char* path, const char* types, lo_arg** argv, int argc, lo_message message,
                         void* data) {
        auto* test = static_cast<SessionTest*>(data);
        Heard heard{path, {}, {}};
        for (int i = 0; i < argc; ++i) {
            // liblo's arguments lie wherever the message put them, not aligned as its union.
            if (types[i] == 's') heard.strings.push_back(reinterpret_cast<const char*>(argv[i]));
            if (types[i] == 'i') {
                int32_t number;
                std::memcpy(&number, argv[i], sizeof number);
                heard.numbers.push_back(number);
            }
        }
        if (test->client_ == nullptr) {
            char* url = lo_address_get_url(lo_message_get_source(message));
            test->client_ = lo_address_new_from_url(url);
            std::free(url);
        }
        test->heard_.push_back(heard);
        return 0;
    }

    // Lets the editor and the manager both run until `done` holds; false if it never does.
    bool Await(const std::function<bool()>& done) {
        for (int round = 0; round < 1000 && !done(); ++round) {
            Fl::wait(0.005);
            lo_server_recv_noblock(manager_, 5);
        }
        return done();
    }
    const Heard* Find(const std::string& path) const {
        for (const Heard& heard : heard_)
            if (heard.path == path) return &heard;
        return nullptr;
    }
    // Sends a message as the manager and waits for the answer to it.
    const Heard* Ask(const char* path, const std::vector<std::string>& strings) {
        lo_message message = lo_message_new();
        for (const std::string& s : strings) lo_message_add_string(message, s.c_str());
        lo_send_message_from(client_, manager_, path, message);
        lo_message_free(message);
        const size_t before = heard_.size();
        const Heard* answer = nullptr;
        Await([&] {
            for (size_t i = before; i < heard_.size(); ++i)
                if ((heard_[i].path == "/reply" || heard_[i].path == "/error") && !heard_[i].strings.empty() &&
                    heard_[i].strings[0] == path)
                    answer = &heard_[i];
            return answer != nullptr;
        });
        return answer;
    }
    // Whether `path` comes, at the latest after the first `from` messages heard.
    bool HeardSince(size_t from, const std::string& path) {
        return Await([&] {
            for (size_t i = from; i < heard_.size(); ++i)
                if (heard_[i].path == path) return true;
            return false;
        });
    }

    lo_server manager_ = nullptr;
    lo_address client_ = nullptr;  // the editor, where its announce came from
    std::vector<Heard> heard_;
};

TEST_F(SessionTest, AnnouncesItselfOpensANewSongSavesItAndTellsWhetherItIsSaved) {
    const Heard* announce = Find("/nsm/server/announce");
    EXPECT_EQ(announce->strings, (std::vector<std::string>{"tonewerk", ":dirty:", "tonewerk"}));
    ASSERT_EQ(announce->numbers.size(), 3u);
    EXPECT_EQ(announce->numbers[0], 1);
    EXPECT_EQ(announce->numbers[2], static_cast<int>(getpid()));

    ModalScript({});
    const std::string prefix = scratch_.File("tonewerk.nABC");
    const Heard* opened = Ask("/nsm/client/open", {prefix, "tonewerk", "nABC"});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->path, "/reply");
    EXPECT_EQ(SessionSongPath(), prefix + ".mid");
    EXPECT_EQ(g_document.currentPath, prefix + ".mid");
    EXPECT_TRUE(FileExists(prefix + ".mid"));  // the session holds its song from the start
    EXPECT_TRUE(HeardSince(0, "/nsm/client/is_clean"));

    size_t from = heard_.size();
    RunCommand(kCmdAddTrack);
    EXPECT_TRUE(HeardSince(from, "/nsm/client/is_dirty"));
    from = heard_.size();
    const Heard* saved = Ask("/nsm/client/save", {});
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->path, "/reply");
    EXPECT_TRUE(HeardSince(from, "/nsm/client/is_clean"));
    MidiSong* written = nullptr;
    ASSERT_TRUE(MidiOpen((prefix + ".mid").c_str(), MIDI_DEVICE_NONE, &written));
    EXPECT_EQ(MidiGet(written, MIDI_SONG_TRACK_COUNT), TrackCount());
    MidiClose(written);
    EXPECT_TRUE(ModalScriptLog().empty());  // nothing asked
}

TEST_F(SessionTest, OpensTheSessionsSongWhenItIsThere) {
    const std::string prefix = scratch_.File("song");
    WriteSong("song.mid", Smf(1, 96, {Hex("00 C0 05  00 FF 2F 00"), Hex("00 C1 06  00 FF 2F 00")}));
    const Heard* opened = Ask("/nsm/client/open", {prefix, "song", "nX"});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->path, "/reply");
    EXPECT_EQ(TrackCount(), 2u);
    EXPECT_TRUE(g_document.saved);
}

// A session folder that cannot take the song: the manager hears why, the user is told, and the
// editor keeps working with its song.
TEST_F(SessionTest, ASongThatCannotBeWrittenIsToldToBoth) {
    ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
    const Heard* opened = Ask("/nsm/client/open", {scratch_.File("gone/song"), "song", "nY"});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->path, "/error");
    ASSERT_EQ(opened->numbers.size(), 1u);
    EXPECT_LT(opened->numbers[0], 0);
    ASSERT_EQ(ModalScriptLog().size(), 1u);
    EXPECT_NE(ModalScriptLog()[0].text.find(scratch_.File("gone/song.mid")), std::string::npos);
    EXPECT_EQ(Ask("/nsm/client/save", {})->path, "/error");
}

// The manager ends a program with SIGTERM: the window closes at once, unsaved work or not.
TEST_F(SessionTest, QuitsWhenToldWithoutAsking) {
    ModalScript({});
    ShowMainWindow();
    RunCommand(kCmdAddTrack);
    ASSERT_FALSE(g_document.saved);
    std::raise(SIGTERM);
    EXPECT_TRUE(Await([] { return Fl::first_window() == nullptr; }));
    EXPECT_TRUE(ModalScriptLog().empty());
}

}  // namespace
