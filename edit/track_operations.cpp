/*
 * Duplicates, merges, splits and moves whole tracks of the current song. The operations copy the
 * events they need and settle their refusals before they open an edit bracket; inside it they go
 * on only while `done` holds, and they close it whatever the outcome. The copies must outlive the
 * inserts, because the data blocks of the collected events still point into them. Both splits run
 * through SplitTrack and differ in the functions that group the events and name the new tracks.
 */
#include "track_operations.h"

#include "appearance.h"
#include "document.h"
#include "drum_tracks.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "meta_texts.h"
#include "midi_message.h"
#include "new_tracks.h"
#include "program_names.h"
#include "text_resources.h"
#include "track_summaries.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kMetaSequenceNumber = 0x00, kMetaTrackName = 0x03;
constexpr int kNoGroup = -1;

MidiSong* Song() { return g_document.song; }

uint32_t TrackCount() {
    const uint64_t count = MidiGet(Song(), MIDI_SONG_TRACK_COUNT);
    // A failed query counts as no tracks, so the range checks built on this refuse every track.
    return count == MIDI_FAILURE ? 0 : static_cast<uint32_t>(count);
}

// Added in 64 bits, so that a large `moreTracks` cannot wrap round and seem to fit.
bool RoomFor(uint32_t moreTracks) { return uint64_t{TrackCount()} + moreTracks <= kMaxSongTracks; }

// A meta event whose bytes stay the caller's (the engine copies them), cut to what its length
// field holds.
MidiEvent MetaEvent(uint8_t type, uint32_t tick, const std::string& bytes) {
    MidiEvent event{};
    event.tick = tick;
    event.status = type;
    event.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), kMaxMetaBytes));
    // The const is cast away only to fit the field's type. An empty string gives a null block with
    // length 0, which is how the end-of-track events here are made.
    event.data.block = event.length ? reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())) : nullptr;
    return event;
}

// The track's name joined with what a new track made of it holds.
std::string PartName(const std::string& trackName, const std::string& part) {
    return trackName.empty() ? part : trackName + ", " + part;
}

// Where the track closes: its end-of-track event's tick; MIDI_TRACK_NO_END when it has none.
uint64_t ClosingTick(uint32_t track) { return MidiTrackGet(Song(), track, MIDI_TRACK_END_EVENT_TICK); }

// Any answer other than 1 counts as off, so the new track gets a plain 0 or 1.
void KeepSwitches(uint32_t from, uint32_t to) {
    MidiTrackSet(Song(), to, MIDI_TRACK_MUTED, MidiTrackGet(Song(), from, MIDI_TRACK_MUTED) == 1 ? 1 : 0);
    MidiTrackSet(Song(), to, MIDI_TRACK_SOLOED, MidiTrackGet(Song(), from, MIDI_TRACK_SOLOED) == 1 ? 1 : 0);
}

// Moves the events that `groupOf` gives a group (0 to groups - 1; kNoGroup keeps an event in
// the track) to new tracks right after the track, one per group used, in group order, each
// named by `nameOf` and closing where the track does.
TrackOperationResult SplitTrack(uint32_t track, int groups, const std::function<int(const MidiEvent&)>& groupOf,
                                const std::function<std::string(int)>& nameOf) {
    if (track >= TrackCount()) return TrackOperationResult::kFailed;
    const EventCopy copy(Song(), track);
    // One slot per possible group, indexed directly by what `groupOf` returns; that number is not
    // checked, so it must be kNoGroup or below `groups`.
    std::vector<std::vector<MidiEvent>> grouped(static_cast<size_t>(groups));
    std::vector<MidiEvent> kept;
    for (uint32_t i = 0; i < copy.count; ++i) {
        const int group = groupOf(copy.events[i]);
        (group == kNoGroup ? kept : grouped[static_cast<size_t>(group)]).push_back(copy.events[i]);
    }
    // Counted before the bracket opens, so a split that finds nothing or lacks room leaves the
    // song as it was. Events on two channels need two new tracks, however many groups are
    // possible.
    const uint32_t used = static_cast<uint32_t>(
        std::count_if(grouped.begin(), grouped.end(), [](const std::vector<MidiEvent>& g) { return !g.empty(); }));
    if (used == 0) return TrackOperationResult::kNothingToSplit;
    if (!RoomFor(used)) return TrackOperationResult::kTooManyTracks;

    const uint64_t closing = ClosingTick(track);
    const std::string trackName = ReadMetaText(static_cast<uint16_t>(track), MIDI_FLAG_TRACK_NAME);
    BeginEdit();
    bool done = EditReplaceEvents(track, static_cast<uint32_t>(kept.size()), kept.data());
    // Moves on only for groups in use: splitting track 3 with events on two channels makes tracks
    // 4 and 5.
    uint32_t position = track + 1;
    for (int group = 0; done && group < groups; ++group) {
        std::vector<MidiEvent>& events = grouped[static_cast<size_t>(group)];
        if (events.empty()) continue;
        // The name event points into this string, so it has to live until the insert further down
        // this pass.
        const std::string name = PartName(trackName, nameOf(group));
        events.insert(events.begin(), MetaEvent(kMetaTrackName, 0, name));
        if (closing < MIDI_TRACK_NO_END)
            events.push_back(MetaEvent(MIDI_META_END_OF_TRACK, static_cast<uint32_t>(closing), std::string()));
        done = EditInsertTrack(position) &&
               EditInsertEvents(position, static_cast<uint32_t>(events.size()), events.data()) != 0;
        if (done) KeepSwitches(track, position);
        ++position;
    }
    EndEdit();
    return done ? TrackOperationResult::kDone : TrackOperationResult::kFailed;
}

}  // namespace

TrackOperationResult DuplicateTrack(uint32_t track) {
    if (track >= TrackCount()) return TrackOperationResult::kFailed;
    if (!RoomFor(1)) return TrackOperationResult::kTooManyTracks;
    const EventCopy copy(Song(), track);
    const std::string copyName = ReadMetaText(static_cast<uint16_t>(track), MIDI_FLAG_TRACK_NAME) + UiString(kUiCopySuffix);
    // The blocks stay the copy's, which the engine copies in turn.
    std::vector<MidiEvent> events;
    events.reserve(copy.count);
    bool named = false;
    for (uint32_t i = 0; i < copy.count; ++i) {
        const MidiEvent& e = copy.events[i];
        // The sequence number is left out, so that the two tracks do not carry the same one.
        if (e.status == kMetaSequenceNumber) continue;
        // Only the first name event takes the suffix; later ones are copied unchanged, and a track
        // without a name event gets none.
        const bool isName = !named && e.status == kMetaTrackName;
        events.push_back(isName ? MetaEvent(kMetaTrackName, e.tick, copyName) : e);
        // The mark is what selects an event, so the copy starts with nothing selected.
        events.back().mark = 0;
        named = named || isName;
    }
    const bool closed = !events.empty() && events.back().status == MIDI_META_END_OF_TRACK;

    const uint32_t position = track + 1;
    BeginEdit();
    bool done = EditInsertTrack(position) != 0;
    if (done && !events.empty()) {
        // Given as they stand, so that events sharing a tick keep the order the track has.
        const uint64_t order = MidiSet(Song(), MIDI_SONG_INSERT_ORDER, MIDI_INSERT_AS_GIVEN);
        done = order != MIDI_FAILURE && EditInsertEvents(position, static_cast<uint32_t>(events.size()), events.data()) != 0;
        // Puts back the order that the first MidiSet returned, even when the insert failed; the
        // setting belongs to the song, and later inserts would otherwise be affected too.
        MidiSet(Song(), MIDI_SONG_INSERT_ORDER, order);
        // A track read without an end-of-track event has a copy without one.
        if (done && !closed) done = MidiTrackSet(Song(), position, MIDI_TRACK_END_EVENT_TICK, MIDI_TRACK_NO_END) != MIDI_FAILURE;
    }
    if (done) KeepSwitches(track, position);
    EndEdit();
    return done ? TrackOperationResult::kDone : TrackOperationResult::kFailed;
}

TrackOperationResult MergeTracks(std::vector<uint32_t> tracks) {
    const uint32_t count = TrackCount();
    // Cleans the list in three steps: in a song of 8 tracks, {5, 2, 2, 9} becomes {2, 5}. Sorting
    // must come before std::unique, which drops only neighbouring duplicates, and the code below
    // relies on the ascending order.
    tracks.erase(std::remove_if(tracks.begin(), tracks.end(), [count](uint32_t t) { return t >= count; }), tracks.end());
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    if (tracks.size() < 2) return TrackOperationResult::kTooFewTracks;

    // Keeps every copy alive until the merged events have gone in, since their data blocks belong
    // to these copies.
    std::vector<EventCopy> copies;
    std::vector<MidiEvent> merged;
    uint32_t endTick = 0;
    for (uint32_t track : tracks) {
        copies.emplace_back(Song(), track);
        const EventCopy& copy = copies.back();
        // The merged track keeps the first track's name and number alone.
        const bool first = track == tracks.front();
        for (uint32_t i = 0; i < copy.count; ++i) {
            const uint8_t status = copy.events[i].status;
            // Taken before end-of-track events are skipped, so the merged track closes at the
            // latest tick of all: tracks closing at 960 and 1920 give 1920.
            endTick = std::max(endTick, copy.events[i].tick);
            if (status == MIDI_META_END_OF_TRACK) continue;
            if (!first && (status == kMetaSequenceNumber || status == kMetaTrackName)) continue;
            merged.push_back(copy.events[i]);
        }
    }
    // Takes the place of the end events skipped above, so the merged track has exactly one.
    merged.push_back(MetaEvent(MIDI_META_END_OF_TRACK, endTick, std::string()));

    BeginEdit();
    bool done = EditReplaceEvents(tracks.front(), static_cast<uint32_t>(merged.size()), merged.data());
    // Removes from the highest position down, because removing a track shifts those after it. With
    // tracks {2, 5, 7} it removes 7, then 5, and stops before index 0, the track that holds the
    // result.
    for (size_t k = tracks.size(); done && k-- > 1;) done = EditRemoveTrack(tracks[k]) != 0;
    EndEdit();
    return done ? TrackOperationResult::kDone : TrackOperationResult::kFailed;
}

// Meta and system events have no channel and stay in the original track. Names count channels from
// 1, so channel 9 is shown as 10.
TrackOperationResult SplitTrackByChannel(uint32_t track) {
    return SplitTrack(
        track, kMidiChannels,
        [](const MidiEvent& e) { return IsChannelStatus(e.status) ? StatusChannel(e.status) : kNoGroup; },
        [](int channel) { return UiString(kUiChannelPrefix) + std::to_string(channel + 1); });
}

TrackOperationResult SplitTrackByKey(uint32_t track) {
    // A track marked as drums is named by the drum names too.
    const bool percussion = track < TrackCount() && IsDrumTrack(track);
    return SplitTrack(
        track, kMidiKeys,
        [](const MidiEvent& e) {
            // Notes and key pressure carry their key in the first data byte. Other events, such as
            // controllers, belong to no single key and stay in the original track.
            const bool keyed = IsNoteStatus(e.status) || (e.status & kStatusKindMask) == kKeyPressureStatus;
            // The mask keeps the group within the range of keys, which SplitTrack relies on when
            // it indexes its groups.
            return keyed ? e.data.bytes[0] & kDataByteMask : kNoGroup;
        },
        [percussion](int key) {
            // A key without a drum name gives an empty string and falls back to its note name.
            const std::string drum = percussion ? PercussionKeyName(key) : std::string();
            return drum.empty() ? KeyName(key, CurrentMiddleCName()) : drum;
        });
}

TrackOperationResult MoveTrack(uint32_t from, uint32_t to) {
    const uint32_t count = TrackCount();
    if (from >= count || to >= count) return TrackOperationResult::kFailed;
    // Nothing has to move, so this succeeds without opening an edit.
    if (from == to) return TrackOperationResult::kDone;
    BeginEdit();
    bool done = true;
    // Step by step, so that the tracks between keep their order.
    for (uint32_t at = from; done && at != to;) {
        // Moving 2 to 5 swaps 2 with 3, 3 with 4 and 4 with 5. The step down is taken only when
        // `to` is below `at`, so `at` is at least 1 and the subtraction cannot wrap.
        const uint32_t next = to > at ? at + 1 : at - 1;
        done = EditSwapTracks(at, next) != MIDI_FAILURE;
        at = next;
    }
    EndEdit();
    return done ? TrackOperationResult::kDone : TrackOperationResult::kFailed;
}
