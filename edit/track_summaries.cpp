#include "track_summaries.h"

#include "document.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "program_names.h"
#include "text_resources.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kMetaTrackName = 0x03;

struct SummaryCache {
    SongStateKey key;
    std::vector<std::unique_ptr<TrackSummary>> tracks;  // made on first use
    TrackSummary empty;
};
SummaryCache g_cache;

TrackSummary Summarise(MidiSong* song, uint32_t track) {
    TrackSummary summary;
    const EventCopy copy(song, track);
    bool named = false, programSeen = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        const MidiEvent& e = copy.events[i];
        if (!named && e.status == kMetaTrackName) {
            named = true;
            const auto* bytes = reinterpret_cast<const char*>(e.data.block);
            if (bytes) summary.name.assign(bytes, std::find(bytes, bytes + e.length, '\0'));
            continue;
        }
        if (!IsChannelStatus(e.status)) continue;
        const int channel = StatusChannel(e.status);
        summary.channels = static_cast<uint16_t>(summary.channels | 1u << channel);
        const uint8_t kind = StatusKind(e.status);
        if (kind == kNoteOnStatus && e.data.bytes[1] > 0) ++summary.noteCount;
        if (kind == kControlChangeStatus) {
            if (e.data.bytes[0] == kBankSelectMsbController) summary.bankMsb = e.data.bytes[1];
            if (e.data.bytes[0] == kBankSelectLsbController) summary.bankLsb = e.data.bytes[1];
        }
        if (kind == kProgramChangeStatus) {
            summary.program = e.data.bytes[0];
            if (!programSeen) summary.channel = channel;
            programSeen = true;
        }
        if (summary.channel == kNoTrackChannel) summary.channel = channel;
    }
    return summary;
}

}  // namespace

SongStateKey CurrentSongState() {
    SongStateKey key;
    MidiSong* song = g_document.song;
    key.song = song;
    key.changeId = song ? MidiGet(song, MIDI_SONG_CHANGE_ID) : 0;
    key.trackCount = song ? MidiGet(song, MIDI_SONG_TRACK_COUNT) : 0;
    if (key.trackCount == MIDI_FAILURE) key.trackCount = 0;
    return key;
}

const TrackSummary& TrackSummaryOf(uint32_t track) {
    const SongStateKey key = CurrentSongState();
    if (key != g_cache.key) {
        g_cache.key = key;
        g_cache.tracks.clear();
        g_cache.tracks.resize(static_cast<size_t>(key.trackCount));
    }
    if (track >= g_cache.tracks.size()) return g_cache.empty;
    std::unique_ptr<TrackSummary>& entry = g_cache.tracks[track];
    if (!entry) entry = std::make_unique<TrackSummary>(Summarise(g_document.song, track));
    return *entry;
}

uint32_t FirstTrackWithNotes() {
    const uint64_t count = CurrentSongState().trackCount;
    for (uint32_t track = 0; track < count; ++track)
        if (TrackSummaryOf(track).noteCount > 0) return track;
    return 0;
}

std::string TrackInstrumentText(const TrackSummary& summary) {
    if (summary.channel == kNoTrackChannel) return std::string();
    if (summary.channel == kPercussionChannel) {
        // A kit is chosen by the program on the drum channel, whatever bank is selected.
        const std::string kit = summary.program >= 0 ? BankProgramName(kDrumKitBank, summary.program) : std::string();
        return kit.empty() ? UiString(kUiDrums) : kit;
    }
    const std::string name =
        summary.program >= 0 ? ProgramName(summary.bankMsb, summary.bankLsb, summary.program) : std::string();
    return name.empty() ? UiString(kUiChannelPrefix) + std::to_string(summary.channel + 1) : name;
}

std::string TrackChannelsText(const TrackSummary& summary) {
    std::string text;
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        if (!(summary.channels & 1u << channel)) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(channel + 1);
    }
    return text;
}
