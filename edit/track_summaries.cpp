#include "track_summaries.h"

#include "document.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "program_names.h"
#include "text_resources.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t kMetaTrackName = 0x03;
constexpr uint32_t kStepEvents = 16384;   // read at once from a track
constexpr uint32_t kMaxOpenNotes = 128;   // per key; the filter reports no further note-on of it

// The notes of each key still sounding where the reading stopped, oldest first, as indices
// into the spans. Kept only while a track is read in part.
struct OpenNotes {
    std::vector<uint32_t> spans[kMidiKeys];
    uint32_t head[kMidiKeys] = {};
};

// A track read from its start, up to `eventsRead`.
struct TrackReading {
    uint32_t eventCount = 0;
    uint32_t eventsRead = 0;
    uint32_t nextTick = 0;  // of the first event not read yet
    TrackSummary summary;
    bool named = false, programSeen = false;
    TrackSpans spans;
    uint32_t closedLongestTicks = 0;  // of the notes whose end is read
    std::unique_ptr<OpenNotes> open;
    bool Whole() const { return eventsRead >= eventCount; }
};

struct ReadingCache {
    SongStateKey key;
    uint64_t version = 0;
    uint64_t eventsRead = 0;  // in all, for the steps' budget
    std::vector<std::unique_ptr<TrackReading>> tracks;  // made on first use
    uint32_t firstInPart = 0;  // no track before it is still read in part
    TrackReading empty;
};
ReadingCache g_cache;

void TakeEvent(TrackReading& r, const MidiEvent& e) {
    TrackSummary& summary = r.summary;
    if (!r.named && e.status == kMetaTrackName) {
        r.named = true;
        const auto* bytes = reinterpret_cast<const char*>(e.data.block);
        if (bytes) summary.name.assign(bytes, std::find(bytes, bytes + e.length, '\0'));
        return;
    }
    if (!IsChannelStatus(e.status)) return;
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
        if (!r.programSeen) summary.channel = channel;
        r.programSeen = true;
    }
    if (summary.channel == kNoTrackChannel) summary.channel = channel;
    // Notes pair as the event filter pairs them: a note-off, or a note-on of velocity 0, ends
    // the oldest note of its key still sounding.
    const uint8_t key = e.data.bytes[0];
    if (!IsNoteStatus(e.status) || key >= kMidiKeys) return;
    std::vector<uint32_t>& open = r.open->spans[key];
    uint32_t& head = r.open->head[key];
    if (kind == kNoteOnStatus && e.data.bytes[1] != 0) {
        if (open.size() - head >= kMaxOpenNotes) return;
        open.push_back(static_cast<uint32_t>(r.spans.spans.size()));
        r.spans.spans.push_back({e.tick, e.tick, key});
    } else if (head < open.size()) {
        NoteSpan& span = r.spans.spans[open[head++]];
        span.endTick = std::max(span.startTick, e.tick);
        r.closedLongestTicks = std::max(r.closedLongestTicks, span.endTick - span.startTick);
        if (head == open.size()) open.clear(), head = 0;
    }
}

// The notes without an end reach the track's last event.
void Finish(TrackReading& r, uint32_t lastTick) {
    if (r.open) {
        for (int key = 0; key < kMidiKeys; ++key) {
            const std::vector<uint32_t>& open = r.open->spans[key];
            for (size_t k = r.open->head[key]; k < open.size(); ++k) {
                NoteSpan& span = r.spans.spans[open[k]];
                span.endTick = std::max(span.startTick, lastTick);
                r.closedLongestTicks = std::max(r.closedLongestTicks, span.endTick - span.startTick);
            }
        }
    }
    r.open.reset();
    r.spans.longestTicks = r.closedLongestTicks;
    // The notes are listed by their note-ons, which are in tick order already.
    auto byStart = [](const NoteSpan& a, const NoteSpan& b) { return a.startTick < b.startTick; };
    if (!std::is_sorted(r.spans.spans.begin(), r.spans.spans.end(), byStart))
        std::stable_sort(r.spans.spans.begin(), r.spans.spans.end(), byStart);
    r.spans.spans.shrink_to_fit();
}

void ReadStep(uint32_t track, TrackReading& r, uint32_t events) {
    if (r.Whole() || events == 0) return;
    if (!r.open) r.open = std::make_unique<OpenNotes>();
    const uint32_t first = r.eventsRead, last = first + std::min(events, r.eventCount - first) - 1;
    const EventCopy copy(g_document.song, track, first, last);
    for (uint32_t i = 0; i < copy.count; ++i) TakeEvent(r, copy.events[i]);
    ++g_cache.version;
    g_cache.eventsRead += copy.count;
    // A range the engine refused ends the reading where it is.
    r.eventsRead = copy.count == last - first + 1 ? last + 1 : r.eventCount;
    if (r.Whole()) {
        Finish(r, copy.count > 0 ? copy.events[copy.count - 1].tick : 0);
    } else {
        const uint64_t tick = MidiEventGet(g_document.song, track, r.eventsRead, MIDI_EVENT_TICK);
        r.nextTick = tick == MIDI_FAILURE ? UINT32_MAX : static_cast<uint32_t>(tick);
    }
}

void Follow() {
    const SongStateKey key = CurrentSongState();
    if (key == g_cache.key) return;
    g_cache.key = key;
    ++g_cache.version;
    g_cache.tracks.clear();
    g_cache.tracks.resize(static_cast<size_t>(key.trackCount));
    g_cache.firstInPart = 0;
}

// The track's reading, at least its first step read; nullptr past the last track.
TrackReading* Reading(uint32_t track) {
    Follow();
    if (track >= g_cache.tracks.size()) return nullptr;
    std::unique_ptr<TrackReading>& entry = g_cache.tracks[track];
    if (!entry) {
        entry = std::make_unique<TrackReading>();
        entry->eventCount = TrackEventCount(g_document.song, track);
        ReadStep(track, *entry, kStepEvents);
    }
    return entry.get();
}

TrackReading& ReadThrough(uint32_t track, int64_t tick) {
    TrackReading* r = Reading(track);
    if (!r) return g_cache.empty;
    while (!r->Whole() && int64_t{r->nextTick} <= tick) ReadStep(track, *r, kStepEvents);
    return *r;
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

const TrackSummary& TrackSummaryOf(uint32_t track) { return ReadThrough(track, INT64_MAX).summary; }

const TrackSummary& TrackSummarySoFar(uint32_t track) {
    const TrackReading* r = Reading(track);
    return r ? r->summary : g_cache.empty.summary;
}

const TrackSpans& TrackNoteSpans(uint32_t track) { return ReadThrough(track, INT64_MAX).spans; }

const TrackSpans& TrackNoteSpansThrough(uint32_t track, int64_t tick) {
    TrackReading& r = ReadThrough(track, tick);
    if (r.Whole()) return r.spans;
    uint32_t longest = r.closedLongestTicks;
    for (int key = 0; key < kMidiKeys; ++key) {
        const std::vector<uint32_t>& open = r.open->spans[key];
        for (size_t k = r.open->head[key]; k < open.size(); ++k) {
            NoteSpan& span = r.spans.spans[open[k]];
            span.endTick = r.nextTick;
            longest = std::max(longest, span.endTick - span.startTick);
        }
    }
    r.spans.longestTicks = longest;
    return r.spans;
}

bool ReadTracksStep(uint32_t events) {
    Follow();
    const uint64_t before = g_cache.eventsRead;
    while (g_cache.firstInPart < g_cache.tracks.size()) {
        if (g_cache.eventsRead - before >= events) return true;
        const uint32_t track = g_cache.firstInPart;
        TrackReading* r = Reading(track);
        if (r->Whole()) {
            ++g_cache.firstInPart;
            continue;
        }
        ReadStep(track, *r, static_cast<uint32_t>(std::min<uint64_t>(events - (g_cache.eventsRead - before), kStepEvents)));
    }
    return false;
}

bool TracksReadInPart() {
    Follow();
    uint32_t& track = g_cache.firstInPart;
    while (track < g_cache.tracks.size() && Reading(track)->Whole()) ++track;
    return track < g_cache.tracks.size();
}

uint64_t TrackReadingsVersion() {
    Follow();
    return g_cache.version;
}

uint32_t FirstTrackWithNotes() {
    const uint64_t count = CurrentSongState().trackCount;
    for (uint32_t track = 0; track < count; ++track) {
        // A note read early answers without reading the rest of the track.
        TrackReading* r = Reading(track);
        while (r->summary.noteCount == 0 && !r->Whole()) ReadStep(track, *r, kStepEvents);
        if (r->summary.noteCount > 0) return track;
    }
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
