// Adding and removing tracks, and moving events between a track and the caller.
#include "song_model.h"

#include "memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr uint64_t kTickLimit = 0x100000000ULL;  // one past the last tick an event can have

MidiEvent EndOfTrack(uint32_t tick) {
    MidiEvent event{};
    event.tick = tick;
    event.status = kMetaEndOfTrack;
    return event;
}

bool IsEndOfTrack(const MidiEvent& event) { return event.status == kMetaEndOfTrack; }

// The order of a track's events: by tick, and at one tick by rank (SameTickRank). Events of one
// rank keep the order they come in (every sort here is stable).
uint32_t EventRank(const MidiEvent& event) {
    return SameTickRank(event.status, IsBlockStatus(event.status) ? 0 : event.data.bytes[1]);
}

// The orders are lambdas, which the sorts and checks of a whole track inline, unlike a pointer
// to a function.
const auto EventBefore = [](const MidiEvent& a, const MidiEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return EventRank(a) < EventRank(b);
};

const auto TickBefore = [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; };

MidiEvent* Shrink(MidiEvent* events, uint32_t count) {
    if (count == 0) {
        std::free(events);
        return nullptr;
    }
    void* smaller = std::realloc(events, size_t{count} * sizeof(MidiEvent));
    return smaller != nullptr ? static_cast<MidiEvent*>(smaller) : events;
}

void AfterTrackChange(MidiSong& song, uint16_t track) {
    song.tracks[track].changeId = song.changeId = NextChangeId();
    RebuildTrackTempos(song, track);
    if (!song.suspended) ChaseTrack(song, track);
}

// Gives the track a calloc'd array of `count` events holding its first ones (blocks move with
// them); false, with the track as it was, when memory runs out.
bool ResizeEvents(MidiTrack& track, uint32_t count) {
    MidiEvent* events = nullptr;
    if (count > 0) {
        events = static_cast<MidiEvent*>(std::calloc(count, sizeof(MidiEvent)));
        if (events == nullptr) return false;
        std::copy(track.events, track.events + std::min(count, track.eventCount), events);
    }
    FreeEventArray(track.events);
    track.events = events;
    track.eventCount = count;
    return true;
}

}  // namespace

uint64_t NextChangeId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

bool ResolveRange(const MidiTrack& track, uint64_t from, uint64_t to, uint32_t unit,
                  uint32_t* first, uint32_t* count) {
    if (from > to) return false;
    const MidiEvent* begin = track.events;
    const MidiEvent* end = track.events + track.eventCount;
    uint64_t low, high;  // first index, one past the last index
    if (unit == MIDI_UNIT_TICKS) {
        if (from >= kTickLimit) return false;
        low = std::lower_bound(begin, end, from, [](const MidiEvent& e, uint64_t t) { return e.tick < t; }) - begin;
        high = to >= kTickLimit ? track.eventCount
                                : std::upper_bound(begin, end, to, [](uint64_t t, const MidiEvent& e) { return t < e.tick; }) - begin;
        if (low == track.eventCount || high == 0) return false;
    } else if (unit == MIDI_UNIT_INDEX) {
        if (to >= track.eventCount) return false;
        low = from;
        high = to + 1;
    } else {
        return false;
    }
    *first = static_cast<uint32_t>(low);
    *count = static_cast<uint32_t>(high - low);
    return true;
}

uint64_t TrackEndEventTick(const MidiTrack& track) {
    if (track.eventCount == 0 || !IsEndOfTrack(track.events[track.eventCount - 1])) return MIDI_TRACK_NO_END;
    return track.events[track.eventCount - 1].tick;
}

uint64_t SetTrackEndEventTick(MidiSong& song, uint16_t t, uint64_t tick) {
    MidiTrack& track = song.tracks[t];
    const uint64_t old = TrackEndEventTick(track);
    const uint32_t others = old == MIDI_TRACK_NO_END ? track.eventCount : track.eventCount - 1;
    if (tick == MIDI_TRACK_NO_END) {
        if (old == MIDI_TRACK_NO_END) return old;
        MidiEvent end = track.events[others];
        if (!ResizeEvents(track, others)) return kFailure;
        FreeEventBlock(end);
    } else {
        if (tick >= kTickLimit || (others > 0 && tick < track.events[others - 1].tick)) return kFailure;
        if (old == MIDI_TRACK_NO_END && !ResizeEvents(track, others + 1)) return kFailure;
        track.events[others] = EndOfTrack(static_cast<uint32_t>(tick));
    }
    AfterTrackChange(song, t);
    return old;
}

extern "C" {

MIDIEXPORT int32_t MIDIAPI MidiInsertTrack(MidiSong* handle, uint32_t position) {
    SongHandle song(handle);
    position &= 0xFFFF;
    if (!song || position > song->tracks.size() || song->tracks.size() >= kMaxTracks) return 0;
    auto* events = static_cast<MidiEvent*>(std::calloc(1, sizeof(MidiEvent)));
    if (events == nullptr) return 0;
    events[0] = EndOfTrack(0);
    MidiTrack track{};
    std::memcpy(track.chunkId, "MTrk", 4);
    track.events = events;
    track.eventCount = 1;
    try {
        song->tracks.insert(song->tracks.begin() + position, track);
        for (ForeignChunk& chunk : song->foreignChunks)
            if (chunk.beforeTrack > position) ++chunk.beforeTrack;
    } catch (const std::bad_alloc&) {
        std::free(events);
        return 0;
    }
    song->changeId = NextChangeId();
    RebuildTempoIndex(*song);
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiRemoveTrack(MidiSong* handle, uint32_t track) {
    SongHandle song(handle);
    track &= 0xFFFF;
    if (!song || track >= song->tracks.size()) return 0;
    // Solo and mute go with their track; the others keep theirs.
    if (song->tracks[track].soloed) --song->soloCount;
    FreeEvents(song->tracks[track].events, song->tracks[track].eventCount);
    song->tracks.erase(song->tracks.begin() + track);
    for (ForeignChunk& chunk : song->foreignChunks)
        if (chunk.beforeTrack > track) --chunk.beforeTrack;
    song->changeId = NextChangeId();
    RebuildTempoIndex(*song);
    return 1;
}

MIDIEXPORT uint32_t MIDIAPI MidiInsertTrackEvents(MidiSong* handle, uint32_t trackNumber,
                                                  uint32_t count, const MidiEvent* events) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    if (!song || t >= song->tracks.size() || (count > 0 && events == nullptr)) return 0;
    MidiTrack& track = song->tracks[t];
    size_t capacity = size_t{track.eventCount} + count + 1;
    if (capacity > UINT32_MAX) return 0;
    // Every event that stays is written whole, so the array needs no zero-filling; a large one is
    // backed by huge pages, where small pages would cost a fault each.
    auto* merged = static_cast<MidiEvent*>(memory_alloc_large(capacity * sizeof(MidiEvent)));
    if (merged == nullptr) return 0;

    uint32_t n = 0;
    for (uint32_t i = 0; i < track.eventCount; ++i)
        if (!IsEndOfTrack(track.events[i])) merged[n++] = track.events[i];
    uint32_t kept = n;
    const bool asGiven = song->insertOrder == MIDI_INSERT_AS_GIVEN;
    // Whether the given events come in order (by tick alone as given, else in the engine's order),
    // noted while they are copied, so that a whole track given is read once.
    bool addedInOrder = true;
    for (uint32_t i = 0; i < count; ++i) {
        if (IsEndOfTrack(events[i]) && !asGiven) continue;
        MidiEvent copy = events[i];
        if (IsBlockStatus(copy.status) && !CopyBlock(copy, events[i])) {
            for (uint32_t k = kept; k < n; ++k) FreeEventBlock(merged[k]);
            std::free(merged);
            return 0;
        }
        if (n > kept && (asGiven ? TickBefore(copy, merged[n - 1]) : EventBefore(copy, merged[n - 1])))
            addedInOrder = false;
        merged[n++] = copy;
    }
    // The track's own events are in order, and so, as a rule, are the caller's: then sorting
    // the new ones alone and merging them in gives the same order at a fraction of the cost.
    MidiEvent* added = merged + kept;
    if (asGiven) {
        // By tick alone: the merge is stable, so the track's own events come first at a tick.
        if (!addedInOrder) std::stable_sort(added, merged + n, TickBefore);
        std::inplace_merge(merged, added, merged + n, TickBefore);
    } else if (!std::is_sorted(merged, added, EventBefore)) {
        std::stable_sort(merged, merged + n, EventBefore);
    } else {
        if (!addedInOrder) std::stable_sort(added, merged + n, EventBefore);
        std::inplace_merge(merged, added, merged + n, EventBefore);
    }
    if (!asGiven || n == 0 || !IsEndOfTrack(merged[n - 1])) {
        merged[n] = EndOfTrack(n > 0 ? merged[n - 1].tick : 0);
        ++n;
    }

    // The old events' blocks now belong to the merged array; only dropped end events go.
    for (uint32_t i = 0; i < track.eventCount; ++i)
        if (IsEndOfTrack(track.events[i])) FreeEventBlock(track.events[i]);
    FreeEventArray(track.events);
    track.events = Shrink(merged, n);
    track.eventCount = n;
    AfterTrackChange(*song, t);
    return n;
}

MIDIEXPORT uint32_t MIDIAPI MidiRemoveTrackEvents(MidiSong* handle, uint32_t trackNumber,
                                                  uint64_t from, uint64_t to, uint32_t unit) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    uint32_t first, count;
    if (!song || t >= song->tracks.size() || !ResolveRange(song->tracks[t], from, to, unit, &first, &count))
        return 0;
    MidiTrack& track = song->tracks[t];
    uint32_t after = first + count;
    bool removedEnd = count > 0 && IsEndOfTrack(track.events[after - 1]);
    uint32_t kept = track.eventCount - count;
    auto* events = static_cast<MidiEvent*>(std::calloc(size_t{kept} + 1, sizeof(MidiEvent)));
    if (events == nullptr) return 0;
    std::copy(track.events, track.events + first, events);
    std::copy(track.events + after, track.events + track.eventCount, events + first);
    if (removedEnd) {
        events[kept] = EndOfTrack(kept > 0 ? events[kept - 1].tick : 0);
        ++kept;
    }
    FreeEventBlocks(track.events + first, count);
    FreeEventArray(track.events);
    // The end of the track follows its last real event. A track read without an end
    // event keeps its last event where it is.
    if (kept >= 2 && IsEndOfTrack(events[kept - 1])) events[kept - 1].tick = events[kept - 2].tick;
    if (kept == 1 && IsEndOfTrack(events[0])) events[0].tick = 0;
    track.events = Shrink(events, kept);
    track.eventCount = kept;
    AfterTrackChange(*song, t);
    return kept;
}

MIDIEXPORT uint32_t MIDIAPI MidiGetTrackEvents(MidiSong* handle, uint32_t trackNumber,
                                               uint64_t from, uint64_t to, uint32_t unit,
                                               MidiEvent** result) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    uint32_t first, count;
    if (!song || t >= song->tracks.size() || !ResolveRange(song->tracks[t], from, to, unit, &first, &count))
        return 0;
    if (result == nullptr) return count;
    // An empty range still hands out an array, which the caller releases as usual. Every
    // record is copied whole, so the array needs no zero-filling first; a copy of a large track
    // is backed by huge pages.
    auto* copy = static_cast<MidiEvent*>(memory_alloc_large(size_t{count == 0 ? 1 : count} * sizeof(MidiEvent)));
    if (copy == nullptr) return 0;
    const MidiEvent* source = song->tracks[t].events + first;
    for (uint32_t i = 0; i < count; ++i) {
        copy[i] = source[i];
        if (IsBlockStatus(copy[i].status) && !CopyBlock(copy[i], source[i])) {
            FreeEvents(copy, i);
            return 0;
        }
    }
    *result = copy;
    return count;
}

}  // extern "C"
