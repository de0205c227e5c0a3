/*
 * Checks SplitFormat0 on small songs given as hex. Each case is written to a scratch file, opened
 * as the editor's song and split; the status bytes are then read back track by track and compared
 * with the expected lists. Event times and data bytes are not compared.
 */
#include "shell_support.h"

#include "split_format0.h"

namespace {

struct SplitCase {
    const char* name;
    std::string body;                           // the one track, without its end
    // A meta event is listed by its type byte, not by FF: 0x03 for a track name, 0x51 for a tempo.
    std::vector<std::vector<uint8_t>> tracks;  // statuses of each resulting track, end excluded
};

class SplitFormat0Test : public EditorTest, public ::testing::WithParamInterface<SplitCase> {
protected:
    std::vector<uint8_t> Statuses(uint32_t track) const {
        std::vector<uint8_t> statuses;
        uint64_t count = MidiTrackGet(Song(), track, MIDI_TRACK_EVENT_COUNT);
        // Leaves out the last event, the track's end. Written as i + 1 < count because count - 1
        // would wrap at a count of 0.
        for (uint32_t i = 0; i + 1 < count; ++i)
            statuses.push_back(static_cast<uint8_t>(MidiEventGet(Song(), track, i, MIDI_EVENT_STATUS)));
        return statuses;
    }
};

TEST_P(SplitFormat0Test, OneTrackForMetaAndSystemEventsThenOnePerChannel) {
    const SplitCase& c = GetParam();
    // A format-1 file, so that opening it does not split it already.
    ASSERT_TRUE(OpenSongFile(WriteSong("split.mid", Smf(1, 16, {Hex(c.body + " 00 FF 2F 00")}))));
    SplitFormat0();
    ASSERT_EQ(TrackCount(), c.tracks.size());
    for (uint32_t track = 0; track < c.tracks.size(); ++track) EXPECT_EQ(Statuses(track), c.tracks[track]) << track;
    EXPECT_FALSE(g_document.saved);
}

// In the first case the channels come as 9, 0, 3 in the body, yet their tracks must follow as 0,
// 3, 9.
INSTANTIATE_TEST_SUITE_P(
    Songs, SplitFormat0Test,
    ::testing::Values(
        SplitCase{"ChannelsInAscendingOrder",
                  MetaHex(0x03, "Name") + " 00 99 24 40  00 90 3C 40  00 93 40 40  08 89 24 00  00 80 3C 00  00 83 40 00",
                  {{0x03}, {0x90, 0x80}, {0x93, 0x83}, {0x99, 0x89}}},
        SplitCase{"OnlyMetaEvents", MetaHex(0x03, "Name") + " 00 FF 51 03 07 A1 20", {{0x03, 0x51}}},
        SplitCase{"SystemExclusiveStaysWithTheMetaEvents", "00 F0 03 7E 7F F7  00 9F 3C 40  08 8F 3C 00",
                  {{0xF0}, {0x9F, 0x8F}}},
        SplitCase{"NoMetaEventsLeavesAnEmptyFirstTrack", "00 92 3C 40  08 82 3C 00", {{}, {0x92, 0x82}}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

}  // namespace
