#include "track_snapshot.h"

#include "engine_copies.h"
#include "midi_message.h"
#include "track_identity.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kLongBlockLength = 255;  // what a block of 255 bytes or more shows

uint64_t EventCount(MidiSong* song, uint32_t track) {
    const uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
    return count == MIDI_FAILURE ? 0 : count;
}

// The size of a block event; the true sizes of long blocks are taken in event order.
uint32_t BlockSize(const MidiEvent& event, const std::vector<uint32_t>& longSizes, size_t* nextLong) {
    if (event.length != kLongBlockLength) return event.length;
    return *nextLong < longSizes.size() ? longSizes[(*nextLong)++] : kLongBlockLength;
}

bool SameEvent(const MidiEvent& a, uint32_t aSize, const MidiEvent& b, uint32_t bSize) {
    if (a.tick != b.tick || a.status != b.status || a.length != b.length) return false;
    if (!IsBlockStatus(a.status)) return std::memcmp(a.data.bytes, b.data.bytes, sizeof a.data.bytes) == 0;
    if (aSize != bSize) return false;
    if (aSize == 0) return true;
    return a.data.block && b.data.block && std::memcmp(a.data.block, b.data.block, aSize) == 0;
}

// Removes every event of the track; an end-of-track event at tick 0 may stay.
bool EmptyTrack(MidiSong* song, uint32_t track) {
    const uint64_t before = EventCount(song, track);
    // The engine answers with the events kept (an end of track comes back), 0 also when it failed.
    return before == 0 || MidiRemoveTrackEvents(song, track, 0, before - 1, MIDI_UNIT_INDEX) != 0 ||
           EventCount(song, track) == 0;
}

// Fills in what the snapshot's events alone do not tell, and the memory it holds.
void DescribeTrack(MidiSong* song, uint32_t track, TrackSnapshot* snapshot) {
    snapshot->muted = MidiTrackGet(song, track, MIDI_TRACK_MUTED) == 1;
    snapshot->soloed = MidiTrackGet(song, track, MIDI_TRACK_SOLOED) == 1;
    snapshot->id = TrackId(song, track);
    snapshot->blocksEnd = 0;
    size_t bytes = size_t{snapshot->count} * sizeof(MidiEvent);
    for (uint32_t i = 0; i < snapshot->count; ++i) {
        const MidiEvent& event = snapshot->events[i];
        if (!IsBlockStatus(event.status)) continue;
        if (event.data.block) snapshot->blocksEnd = i + 1;
        uint32_t size = event.length;
        if (event.length == kLongBlockLength) {
            const uint64_t trueSize = MidiEventGet(song, track, i, MIDI_EVENT_LENGTH);
            size = trueSize == MIDI_FAILURE ? kLongBlockLength : static_cast<uint32_t>(trueSize);
            snapshot->longBlockSizes.push_back(size);
        }
        bytes += size;
    }
    snapshot->bytes = bytes + snapshot->longBlockSizes.size() * sizeof(uint32_t);
}

}  // namespace

bool CaptureTrack(MidiSong* song, uint32_t track, TrackSnapshot* snapshot) {
    *snapshot = TrackSnapshot{};
    const uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
    if (count == MIDI_FAILURE) return false;
    if (count > 0) {
        const uint32_t n = MidiGetTrackEvents(song, track, 0, count - 1, MIDI_UNIT_INDEX, &snapshot->events);
        if (n == 0) return false;
        snapshot->count = n;
    }
    DescribeTrack(song, track, snapshot);
    return true;
}

bool AdoptTrackCopy(MidiSong* song, uint32_t track, EventCopy* copy, TrackSnapshot* snapshot) {
    const uint64_t count = MidiTrackGet(song, track, MIDI_TRACK_EVENT_COUNT);
    if (count == MIDI_FAILURE || count != copy->count || (count > 0 && !copy->events))
        return CaptureTrack(song, track, snapshot);
    *snapshot = TrackSnapshot{};
    snapshot->events = copy->events;
    snapshot->count = copy->count;
    copy->events = nullptr;
    copy->count = 0;
    DescribeTrack(song, track, snapshot);
    return true;
}

bool TrackMatches(MidiSong* song, uint32_t track, const TrackSnapshot& snapshot) {
    if (EventCount(song, track) != snapshot.count) return false;
    // The song's events are fetched a window at a time, so that a changed track is told from
    // its first difference without a copy of all of it.
    constexpr uint32_t kWindow = 4096;
    size_t nextLong = 0;
    bool same = true;
    for (uint32_t first = 0; same && first < snapshot.count; first += kWindow) {
        const uint32_t last = std::min(snapshot.count, first + kWindow) - 1;
        MidiEvent* now = nullptr;
        const uint32_t n = MidiGetTrackEvents(song, track, first, last, MIDI_UNIT_INDEX, &now);
        same = n == last - first + 1;
        for (uint32_t k = 0; same && k < n; ++k) {
            const MidiEvent& before = snapshot.events[first + k];
            const bool block = IsBlockStatus(before.status);
            const uint32_t beforeSize = block ? BlockSize(before, snapshot.longBlockSizes, &nextLong) : 0;
            uint32_t nowSize = now[k].length;
            if (IsBlockStatus(now[k].status) && now[k].length == kLongBlockLength) {
                const uint64_t size = MidiEventGet(song, track, first + k, MIDI_EVENT_LENGTH);
                nowSize = size == MIDI_FAILURE ? kLongBlockLength : static_cast<uint32_t>(size);
            }
            same = SameEvent(before, beforeSize, now[k], block ? nowSize : 0);
        }
        if (n) MidiCleanEvents(n, now);
    }
    return same;
}

bool ReplaceTrackEvents(MidiSong* song, uint32_t track, uint32_t count, const MidiEvent* events) {
    if (!EmptyTrack(song, track)) return false;
    if (count == 0) return true;
    return MidiInsertTrackEvents(song, track, count, events) != 0;
}

bool RestoreTrack(MidiSong* song, uint32_t track, const TrackSnapshot& snapshot) {
    if (!EmptyTrack(song, track)) return false;
    const uint64_t order = MidiSet(song, MIDI_SONG_INSERT_ORDER, MIDI_INSERT_AS_GIVEN);
    if (order == MIDI_FAILURE) return false;
    const bool inserted = snapshot.count == 0 || MidiInsertTrackEvents(song, track, snapshot.count, snapshot.events) != 0;
    MidiSet(song, MIDI_SONG_INSERT_ORDER, order);
    if (!inserted) return false;
    // The engine closes every track it fills with an end-of-track event; a track read from a
    // file without one gets none back.
    const bool ended = snapshot.count > 0 && snapshot.events[snapshot.count - 1].status == MIDI_META_END_OF_TRACK;
    return ended || MidiTrackSet(song, track, MIDI_TRACK_END_EVENT_TICK, MIDI_TRACK_NO_END) != MIDI_FAILURE;
}

bool ReplayStep(MidiSong* song, EditStep& step) {
    // The song's side of every track whose content will change or that will go, copied first so
    // that nothing has changed yet when a copy fails.
    std::vector<TrackSnapshot> songSide(step.slots.size());
    std::vector<bool> captured(step.slots.size(), false);
    for (size_t i = 0; i < step.slots.size(); ++i) {
        const TrackSlot& slot = step.slots[i];
        if (slot.songIndex < 0 || (!slot.hasContent && slot.otherIndex >= 0)) continue;
        if (!CaptureTrack(song, static_cast<uint32_t>(slot.songIndex), &songSide[i])) {
            for (TrackSnapshot& snapshot : songSide) ReleaseSnapshot(snapshot);
            return false;
        }
        captured[i] = true;
    }

    bool ok = true;
    // Tracks that the other side lacks go, from the last.
    std::vector<size_t> order(step.slots.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return step.slots[a].songIndex > step.slots[b].songIndex; });
    for (size_t i : order) {
        const TrackSlot& slot = step.slots[i];
        if (slot.songIndex >= 0 && slot.otherIndex < 0)
            ok = MidiRemoveTrack(song, static_cast<uint32_t>(slot.songIndex)) && ok;
    }
    // Then every place of the other side is filled in turn: a new track, or the track that
    // belongs there swapped in from further on.
    std::vector<size_t> atPlace;  // slot of each track of the song now
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return step.slots[a].songIndex < step.slots[b].songIndex; });
    for (size_t i : order)
        if (step.slots[i].songIndex >= 0 && step.slots[i].otherIndex >= 0) atPlace.push_back(i);
    std::vector<size_t> placeOf(step.slots.size(), SIZE_MAX);
    for (size_t p = 0; p < atPlace.size(); ++p) placeOf[atPlace[p]] = p;
    std::vector<size_t> wanted;  // slot of each place of the other side
    for (size_t i = 0; i < step.slots.size(); ++i)
        if (step.slots[i].otherIndex >= 0) {
            const size_t place = static_cast<size_t>(step.slots[i].otherIndex);
            if (wanted.size() <= place) wanted.resize(place + 1, SIZE_MAX);
            wanted[place] = i;
        }
    for (size_t p = 0; p < wanted.size() && wanted[p] != SIZE_MAX; ++p) {
        const size_t slot = wanted[p];
        if (step.slots[slot].songIndex < 0) {
            if (!MidiInsertTrack(song, static_cast<uint32_t>(p))) {
                ok = false;
                break;
            }
            atPlace.insert(atPlace.begin() + static_cast<std::ptrdiff_t>(p), slot);
            for (size_t q = p; q < atPlace.size(); ++q) placeOf[atPlace[q]] = q;
            MidiTrackSet(song, static_cast<uint32_t>(p), MIDI_TRACK_MUTED, step.slots[slot].content.muted ? 1 : 0);
            MidiTrackSet(song, static_cast<uint32_t>(p), MIDI_TRACK_SOLOED, step.slots[slot].content.soloed ? 1 : 0);
            MidiTrackSet(song, static_cast<uint32_t>(p), MIDI_TRACK_ID, step.slots[slot].content.id);
            continue;
        }
        const size_t from = placeOf[slot];
        if (from == p) continue;
        if (MidiTrackSet(song, static_cast<uint32_t>(from), MIDI_TRACK_POSITION, p) == MIDI_FAILURE) {
            ok = false;
            break;
        }
        std::swap(atPlace[from], atPlace[p]);
        placeOf[atPlace[from]] = from;
        placeOf[atPlace[p]] = p;
    }
    for (TrackSlot& slot : step.slots)
        if (slot.hasContent && slot.otherIndex >= 0)
            ok = RestoreTrack(song, static_cast<uint32_t>(slot.otherIndex), slot.content) && ok;

    for (size_t i = 0; i < step.slots.size(); ++i) {
        TrackSlot& slot = step.slots[i];
        ReleaseSnapshot(slot.content);
        slot.hasContent = captured[i];
        slot.content = std::move(songSide[i]);
        std::swap(slot.songIndex, slot.otherIndex);
    }
    if (step.songDivision != step.otherDivision) {
        ok = MidiSet(song, MIDI_SONG_DIVISION, step.otherDivision) != MIDI_FAILURE && ok;
        std::swap(step.songDivision, step.otherDivision);
    }
    step.bytes = StepBytes(step);
    return ok;
}

size_t StepBytes(const EditStep& step) {
    size_t bytes = sizeof step + step.slots.size() * sizeof(TrackSlot);
    for (const TrackSlot& slot : step.slots) bytes += slot.content.bytes;
    return bytes;
}
