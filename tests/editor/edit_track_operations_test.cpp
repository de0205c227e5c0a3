// Whole-track operations on a small song read from a file: duplicate, merge, split by channel
// and by key, and moving a track. Each is one undo step that undo and redo take back and forth
// exactly to the byte; sequence numbers stay with their tracks; what cannot be done changes
// nothing and says why.
#include "view_test_support.h"

#include "appearance.h"
#include "drum_tracks.h"
#include "engine_copies.h"
#include "meta_texts.h"
#include "new_tracks.h"
#include "track_operations.h"
#include "track_summaries.h"

#include <cstdio>
#include <functional>

namespace {

// The bytes of a system-exclusive event of 300 bytes, longer than an event's length field can
// show, and the event in a track's hex.
Bytes SysEx300() {
    Bytes data;
    for (int i = 0; i < 299; ++i) data.push_back(static_cast<uint8_t>(i & 0x7F));
    data.push_back(0xF7);
    return data;
}

std::string SysEx300Hex() {
    std::string hex = "00 F0 82 2C";  // 300 as a variable-length number
    char byte[4];
    for (uint8_t b : SysEx300()) {
        std::snprintf(byte, sizeof byte, " %02X", b);
        hex += byte;
    }
    return hex;
}

// Three tracks as a file gives them: a conductor; keys on channels 1 and 2 with the long block,
// its program change before its controller at tick 0 and its end at 192 after its last note;
// drums on channel 10.
Bytes SmallSong() {
    return Smf(1, 96, {
        Hex("00 FF 00 02 00 00 " + MetaHex(0x03, "Conductor") + " 00 FF 51 03 07 A1 20  00 FF 2F 00"),
        Hex("00 FF 00 02 00 01 " + MetaHex(0x03, "Keys") + SysEx300Hex() +
            " 00 C0 00  00 90 3C 5A  00 B1 07 64  18 91 40 50  18 80 3C 00  18 81 40 00  78 FF 2F 00"),
        Hex("00 FF 00 02 00 02 " + MetaHex(0x03, "Drums") +
            " 00 C9 00  00 99 24 64  00 99 2A 46  0C 89 24 00  00 89 2A 00  0C 99 26 64  0C 89 26 00  00 FF 2F 00"),
    });
}

// The engine keeps a block event's length prefix with its bytes.
Ev SysEx(uint32_t tick) {
    Bytes data{0x82, 0x2C};
    const Bytes bytes = SysEx300();
    data.insert(data.end(), bytes.begin(), bytes.end());
    return Ev{tick, 0xF0, data};
}

struct OperationCase {
    const char* name;
    std::function<TrackOperationResult()> operation;
    std::vector<std::string> names;  // of every track after it
    std::vector<int> numbers;        // the tracks' sequence numbers after it, -1 for none
    // Tracks after it and their events, names and sequence numbers left out.
    std::vector<std::pair<uint32_t, std::vector<Ev>>> contents;
};

const std::vector<Ev> kKeysAsRead = {SysEx(0),           Msg1(0, 0xC0, 0),      NoteOn(0, 60, 90),
                                     Msg(0, 0xB1, 7, 100), NoteOn(24, 64, 80, 1), NoteOff(48, 60),
                                     NoteOff(72, 64, 1),   EndOfTrack(192)};

const OperationCase kOperations[] = {
    {"Duplicate", [] { return DuplicateTrack(1); }, {"Conductor", "Keys", "Keys (copy)", "Drums"}, {0, 1, -1, 2},
     {{1, kKeysAsRead}, {2, kKeysAsRead}}},
    {"MergeKeysAndDrums", [] { return MergeTracks({2, 1}); }, {"Conductor", "Keys"}, {0, 1},
     {{1,
       {SysEx(0), Msg(0, 0xB1, 7, 100), Msg1(0, 0xC0, 0), Msg1(0, 0xC9, 0), NoteOn(0, 60, 90), NoteOn(0, 36, 100, 9),
        NoteOn(0, 42, 70, 9), NoteOff(12, 36, 9), NoteOff(12, 42, 9), NoteOn(24, 64, 80, 1), NoteOn(24, 38, 100, 9),
        NoteOff(36, 38, 9), NoteOff(48, 60), NoteOff(72, 64, 1), EndOfTrack(192)}}}},
    {"MergeAll", [] { return MergeTracks({0, 1, 2}); }, {"Conductor"}, {0},
     {{0,
       {Tempo(0, 500000), SysEx(0), Msg(0, 0xB1, 7, 100), Msg1(0, 0xC0, 0), Msg1(0, 0xC9, 0), NoteOn(0, 60, 90),
        NoteOn(0, 36, 100, 9), NoteOn(0, 42, 70, 9), NoteOff(12, 36, 9), NoteOff(12, 42, 9), NoteOn(24, 64, 80, 1),
        NoteOn(24, 38, 100, 9), NoteOff(36, 38, 9), NoteOff(48, 60), NoteOff(72, 64, 1), EndOfTrack(192)}}}},
    {"SplitByChannel", [] { return SplitTrackByChannel(1); },
     {"Conductor", "Keys", "Keys, Channel 1", "Keys, Channel 2", "Drums"}, {0, 1, -1, -1, 2},
     {{1, {SysEx(0), EndOfTrack(192)}},
      {2, {Msg1(0, 0xC0, 0), NoteOn(0, 60, 90), NoteOff(48, 60), EndOfTrack(192)}},
      {3, {Msg(0, 0xB1, 7, 100), NoteOn(24, 64, 80, 1), NoteOff(72, 64, 1), EndOfTrack(192)}}}},
    {"SplitDrumsByKey", [] { return SplitTrackByKey(2); },
     {"Conductor", "Keys", "Drums", "Drums, Bass Drum 1", "Drums, Acoustic Snare", "Drums, Closed Hi-Hat"},
     {0, 1, 2, -1, -1, -1},
     {{2, {Msg1(0, 0xC9, 0), EndOfTrack(36)}},
      {3, {NoteOn(0, 36, 100, 9), NoteOff(12, 36, 9), EndOfTrack(36)}},
      {4, {NoteOn(24, 38, 100, 9), NoteOff(36, 38, 9), EndOfTrack(36)}},
      {5, {NoteOn(0, 42, 70, 9), NoteOff(12, 42, 9), EndOfTrack(36)}}}},
    {"SplitKeysByKey", [] { return SplitTrackByKey(1); }, {"Conductor", "Keys", "Keys, 05-C", "Keys, 05-E", "Drums"}, {0, 1, -1, -1, 2},
     {{1, {SysEx(0), Msg(0, 0xB1, 7, 100), Msg1(0, 0xC0, 0), EndOfTrack(192)}},
      {2, {NoteOn(0, 60, 90), NoteOff(48, 60), EndOfTrack(192)}},
      {3, {NoteOn(24, 64, 80, 1), NoteOff(72, 64, 1), EndOfTrack(192)}}}},
    {"SplitMarkedDrumsByKey",
     [] {
         MarkDrumTrack(1, true);
         const TrackOperationResult result = SplitTrackByKey(1);
         MarkDrumTrack(1, false);
         return result;
     },
     {"Conductor", "Keys", "Keys, Hi Bongo", "Keys, Low Conga", "Drums"}, {0, 1, -1, -1, 2},
     {{2, {NoteOn(0, 60, 90), NoteOff(48, 60), EndOfTrack(192)}},
      {3, {NoteOn(24, 64, 80, 1), NoteOff(72, 64, 1), EndOfTrack(192)}}}},
    {"MoveDown", [] { return MoveTrack(0, 2); }, {"Keys", "Drums", "Conductor"}, {1, 2, 0}, {{0, kKeysAsRead}}},
    {"MoveUp", [] { return MoveTrack(2, 0); }, {"Drums", "Conductor", "Keys"}, {2, 0, 1}, {{2, kKeysAsRead}}},
};

class TrackOperationsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetMiddleCName(kMiddleCNumbered);
        ASSERT_TRUE(OpenSongFile(WriteSong("small.mid", SmallSong())));
    }
    // The track's events without its name and sequence number.
    std::vector<Ev> Content(uint32_t track) const {
        std::vector<Ev> content;
        for (const Ev& e : Events(Song(), track))
            if (e.status != 0x00 && e.status != 0x03) content.push_back(e);
        return content;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (uint32_t t = 0; t < TrackCount(); ++t) names.push_back(ReadMetaText(static_cast<uint16_t>(t), MIDI_FLAG_TRACK_NAME));
        return names;
    }
    // The sequence numbers of the tracks, each the first one's value (-1: none).
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (uint32_t t = 0; t < TrackCount(); ++t) {
            numbers.push_back(-1);
            for (const Ev& e : Events(Song(), t))
                if (e.status == 0x00) {
                    numbers.back() = e.data[0] << 8 | e.data[1];
                    break;
                }
        }
        return numbers;
    }
    const std::vector<ModalRecord>& Asked() const { return ModalScriptLog(); }
};

class EachOperation : public TrackOperationsTest, public ::testing::WithParamInterface<OperationCase> {};

// The song read back after each operation, then undo and redo exactly to the byte.
TEST_P(EachOperation, ReadsBackAndUndoesExactly) {
    const OperationCase& c = GetParam();
    ASSERT_EQ(Content(1), kKeysAsRead);
    const SongState before = StateOf(Song());
    ASSERT_EQ(c.operation(), TrackOperationResult::kDone);
    EXPECT_EQ(Names(), c.names);
    for (const auto& [track, events] : c.contents) {
        SCOPED_TRACE(track);
        EXPECT_EQ(Content(track), events);
    }
    EXPECT_EQ(Numbers(), c.numbers);
    ASSERT_EQ(g_document.history.undo.size(), 1u);
    const SongState after = StateOf(Song());

    ASSERT_TRUE(Undo());
    EXPECT_TRUE(StateOf(Song()) == before);
    EXPECT_TRUE(g_document.saved);
    ASSERT_TRUE(Redo());
    EXPECT_TRUE(StateOf(Song()) == after);
}

INSTANTIATE_TEST_SUITE_P(Operations, EachOperation, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

// Notes of one key and channel that overlap across the merged tracks are all kept, each the
// filter's pair of a note-on and a note-off.
TEST_F(TrackOperationsTest, MergingOverlappingNotesOfOneKeyKeepsEveryNote) {
    ASSERT_TRUE(OpenSongFile(WriteSong("overlap.mid", Smf(1, 96, {
        Hex("00 90 3C 40  60 80 3C 00  00 FF 2F 00"),             // 0..96
        Hex("30 90 3C 50  60 80 3C 00  00 90 3C 60  10 80 3C 00  00 FF 2F 00"),  // 48..144, 144..160
    }))));
    ASSERT_EQ(MergeTracks({0, 1}), TrackOperationResult::kDone);
    ASSERT_EQ(TrackCount(), 1u);
    const NoteSpanCopy notes(Song(), 0);
    ASSERT_EQ(notes.spans.count, 3u);
    std::vector<uint8_t> velocities;
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        EXPECT_TRUE(notes.PartnerIsNote(s)) << s;
        EXPECT_LT(notes.On(s).tick, notes.Partner(s).tick) << s;
        velocities.push_back(notes.On(s).data.bytes[1]);
    }
    EXPECT_EQ(velocities, (std::vector<uint8_t>{0x40, 0x50, 0x60}));
    EXPECT_EQ(Content(0).back(), EndOfTrack(160));
}

// What cannot be done says why in a message, changes nothing and records no step.
TEST_F(TrackOperationsTest, WhatCannotBeDoneSaysWhyAndChangesNothing) {
    struct Refusal {
        uint32_t track;
        int command;
        int message;
    } refusals[] = {
        {0, kCmdSplitByKey, kUiNoNotesToSplit},          // the conductor holds no notes
        {0, kCmdSplitByChannel, kUiNoChannelsToSplit},   // nor any channel message
        {1, kCmdMergeTracks, kUiMergeNeedsTwo},          // one track chosen
    };
    const SongState before = StateOf(Song());
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.command);
        SelectTrack(r.track);
        ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
        RunCommand(r.command);
        ASSERT_EQ(Asked().size(), 1u);
        EXPECT_EQ(Asked()[0].text, UiString(r.message));
        EXPECT_TRUE(StateOf(Song()) == before);
        EXPECT_TRUE(g_document.history.undo.empty());
        EXPECT_TRUE(g_document.saved);
    }
}

// A song of the most tracks takes no copy, nor a split into more tracks; one track short of
// it, a split that adds one track is done.
TEST_F(TrackOperationsTest, TheMostTracksRefuseMore) {
    std::vector<Bytes> bodies(kMaxSongTracks - 1, Hex("00 FF 2F 00"));
    bodies.push_back(Hex("00 90 3C 40  10 91 3E 40  10 80 3C 00  00 81 3E 00  00 FF 2F 00"));
    ASSERT_TRUE(OpenSongFile(WriteSong("full.mid", Smf(1, 96, bodies))));
    const uint32_t last = kMaxSongTracks - 1;
    struct Refusal {
        int command;
        int message;
    } refusals[] = {{kCmdDuplicateTrack, kUiTooManyTracks}, {kCmdSplitByChannel, kUiTooManyTracksToSplit},
                    {kCmdSplitByKey, kUiTooManyTracksToSplit}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.command);
        SelectTrack(last);
        ModalScript({ModalScriptAnswer{kAnswerOk, ""}});
        RunCommand(r.command);
        ASSERT_EQ(Asked().size(), 1u);
        EXPECT_EQ(Asked()[0].text, UiString(r.message));
        EXPECT_EQ(TrackCount(), kMaxSongTracks);
        EXPECT_TRUE(g_document.history.undo.empty());
    }
}

// Moving a track across many is one step; the tracks between keep their order.
TEST_F(TrackOperationsTest, AMoveAcrossManyTracksIsOneStep) {
    constexpr uint32_t kTracks = 40;
    std::vector<Bytes> bodies;
    for (uint32_t t = 0; t < kTracks; ++t) bodies.push_back(Hex(MetaHex(0x03, "T" + std::to_string(t)) + " 00 FF 2F 00"));
    ASSERT_TRUE(OpenSongFile(WriteSong("many.mid", Smf(1, 96, bodies))));
    const SongState before = StateOf(Song());
    ASSERT_EQ(MoveTrack(3, 36), TrackOperationResult::kDone);
    const std::vector<std::string> names = Names();
    for (uint32_t t = 0; t < kTracks; ++t) {
        const uint32_t from = t < 3 || t > 36 ? t : t == 36 ? 3 : t + 1;
        EXPECT_EQ(names[t], "T" + std::to_string(from)) << t;
    }
    ASSERT_EQ(g_document.history.undo.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(StateOf(Song()) == before);
}

}  // namespace

namespace {

// Each song of the shared collection: every operation on it, undone and redone, gives the file
// it would have saved before and after, to the byte.
TEST_F(TrackOperationsTest, RealSongsUndoAndRedoExactly) {
    const std::vector<std::string> files = SharedSongs();
    if (files.empty()) GTEST_SKIP() << "no songs found in " << TONEWERK_SHARED_MIDI;
    const std::function<TrackOperationResult(uint32_t)> operations[] = {
        [](uint32_t last) { return DuplicateTrack(last); },
        [](uint32_t last) { return MergeTracks({0, last}); },
        [](uint32_t) { return SplitTrackByChannel(FirstTrackWithNotes()); },
        [](uint32_t) { return SplitTrackByKey(FirstTrackWithNotes()); },
        [](uint32_t last) { return MoveTrack(0, last); },
    };
    size_t done = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ModalScript({});  // a damaged song's note is answered
        if (!OpenSongFile(WriteSong("song.mid", ReadFile(file)))) continue;
        for (size_t k = 0; k < sizeof operations / sizeof operations[0]; ++k) {
            SCOPED_TRACE(k);
            const Bytes before = EncodeBytes(Song());
            // A move of a song's one track to where it stands does nothing.
            if (operations[k](TrackCount() - 1) != TrackOperationResult::kDone || !CanUndo()) continue;
            ++done;
            const Bytes after = EncodeBytes(Song());
            ASSERT_TRUE(Undo());
            EXPECT_TRUE(EncodeBytes(Song()) == before);
            ASSERT_TRUE(Redo());
            EXPECT_TRUE(EncodeBytes(Song()) == after);
            ASSERT_TRUE(Undo());
        }
    }
    std::printf("[ info ] %zu operations on %zu songs undone and redone\n", done, files.size());
}

}  // namespace
