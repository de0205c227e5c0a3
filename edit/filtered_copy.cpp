#include "filtered_copy.h"

#include "engine_copies.h"
#include "midi_message.h"
#include "tick_scaling.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int kVelocityByte = 1;
// Runs of events at one tick up to this long are put in order by insertion.
constexpr size_t kShortRun = 32;

// The engine's order of a track's events (MidiInsertTrackEvents): by tick, and at one tick by
// rank (SameTickRank), events of one rank in the order they stand. A copy handed over in this
// order is merged rather than sorted; were the two orders ever to differ, the engine would sort,
// to the same result.
uint32_t EventRank(const MidiEvent& event) {
    return SameTickRank(event.status, IsBlockStatus(event.status) ? 0 : event.data.bytes[kVelocityByte]);
}

bool InTrackOrder(const MidiEvent& a, const MidiEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : EventRank(a) < EventRank(b);
}

// Events in tick order whose runs at one tick may be in any order: each run is sorted, stably.
using EventIterator = std::vector<MidiEvent>::iterator;
void SortRunsAtOneTick(EventIterator begin, EventIterator end) {
    for (EventIterator first = begin; first != end;) {
        EventIterator last = first + 1;
        while (last != end && last->tick == first->tick) ++last;
        if (last - first > static_cast<std::ptrdiff_t>(kShortRun)) {
            std::stable_sort(first, last, InTrackOrder);
        } else {
            for (EventIterator i = first + 1; i != last; ++i)
                for (EventIterator k = i; k != first && InTrackOrder(*k, *(k - 1)); --k) std::iter_swap(k, k - 1);
        }
        first = last;
    }
}

// Buffers that one filtered song reuses from track to track: fresh memory costs a page fault
// for every page it touches.
struct CopyBuffers {
    std::vector<MidiEvent> starts, ends, out;
};

bool CopyTrack(MidiSong* song, uint32_t track, MidiSong* copy, uint32_t target, uint64_t offsetTicks,
               uint64_t fromTick, uint64_t toTick, uint64_t flags, bool rescale, CopyBuffers& buffers) {
    FilterCopy records(song, track, fromTick, toTick, MIDI_UNIT_TICKS, flags);
    if (records.count == 0) return true;
    // Only the events from the first record to the furthest end of a span are needed.
    const int64_t firstIndex = records.records[0].first;
    int64_t lastIndex = firstIndex;
    for (uint32_t r = 0; r < records.count; ++r) lastIndex = std::max(lastIndex, records.records[r].last);
    EventCopy events(song, track, static_cast<uint64_t>(firstIndex), static_cast<uint64_t>(lastIndex));
    if (events.count != static_cast<uint64_t>(lastIndex - firstIndex + 1)) return false;

    const uint64_t division = MidiGet(song, MIDI_SONG_DIVISION);
    rescale = rescale && division != MIDI_FAILURE && division != 0;
    auto place = [&](uint64_t tick) {
        uint64_t placed = tick - fromTick + offsetTicks;
        if (rescale) placed = ScaleTicks(placed, kFilteredDivision, static_cast<uint32_t>(division), TickRounding::HalfDown);
        return std::min<uint64_t>(placed, UINT32_MAX);
    };

    // The records' events keep the track's tick order; each note span adds its end. The ends
    // are sorted apart and merged in, so that the whole copy goes to the engine in its order.
    std::vector<MidiEvent>& starts = buffers.starts;
    std::vector<MidiEvent>& ends = buffers.ends;
    starts.clear();
    ends.clear();
    for (uint32_t r = 0; r < records.count; ++r) {
        const MidiFilterRecord& record = records.records[r];
        MidiEvent event = events.events[record.first - firstIndex];
        event.tick = static_cast<uint32_t>(place(event.tick));
        starts.push_back(event);
        if (record.kind != MIDI_FILTER_NOTE_SPAN) continue;
        // The span's note-on, silent: a note-on of velocity 0 ends a note.
        const uint64_t endTick = std::min<uint64_t>(events.events[record.last - firstIndex].tick, toTick);
        const uint64_t shortest = std::min<uint64_t>(uint64_t{event.tick} + 1, UINT32_MAX);
        event.data.bytes[kVelocityByte] = 0;
        event.tick = static_cast<uint32_t>(std::max(place(endTick), shortest));
        ends.push_back(event);
    }
    SortRunsAtOneTick(starts.begin(), starts.end());
    // The ends keep the order of their notes' starts; at one tick they go before the starts of
    // their status, so a note ending where the next on its key begins ends only itself.
    std::stable_sort(ends.begin(), ends.end(), InTrackOrder);
    buffers.out.resize(starts.size() + ends.size());
    std::merge(ends.begin(), ends.end(), starts.begin(), starts.end(), buffers.out.begin(), InTrackOrder);
    return MidiInsertTrackEvents(copy, target, static_cast<uint32_t>(buffers.out.size()), buffers.out.data()) != 0;
}


}  // namespace

bool CopyFilteredTrack(MidiSong* song, uint32_t track, MidiSong* copy, uint32_t target, uint64_t offsetTicks,
                       uint64_t fromTick, uint64_t toTick, uint64_t flags, bool rescale) {
    CopyBuffers buffers;
    return CopyTrack(song, track, copy, target, offsetTicks, fromTick, toTick, flags, rescale, buffers);
}

bool WriteFilteredSong(MidiSong* song, const FilterRequest& request, const std::string& path) {
    const uint64_t division = MidiGet(song, MIDI_SONG_DIVISION);
    const uint64_t endTick = MidiGet(song, MIDI_SONG_END_TICK);
    errno = 0;
    if (division == MIDI_FAILURE || endTick == MIDI_FAILURE) return false;
    MidiSong* copy = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, request.keepResolution ? static_cast<uint32_t>(division) : kFilteredDivision, &copy))
        return false;
    const bool rescale = !request.keepResolution;
    CopyBuffers buffers;
    bool made = true;
    // The tracks first, while the copy is empty: each insertion goes over the whole copy.
    for (uint32_t target = 0; made && target < request.tracks.size(); ++target) made = MidiInsertTrack(copy, target);
    uint32_t target = 0;
    for (uint32_t track : request.tracks) {
        if (!request.leaveOut) {
            made = made && CopyTrack(song, track, copy, target, 0, request.startTicks, request.endTicks,
                                     request.kindFlags, rescale, buffers);
        } else {
            made = made && CopyTrack(song, track, copy, target, 0, 0, request.startTicks, request.kindFlags, rescale, buffers);
            // After the range the song goes on where the range began.
            made = made && CopyTrack(song, track, copy, target, request.startTicks, request.endTicks, endTick,
                                     request.kindFlags, rescale, buffers);
        }
        ++target;
    }
    bool written = false;
    int reason = 0;
    if (made) {
        errno = 0;
        written = MidiEncode(copy, path.c_str(), 1) != 0;
        reason = errno;
    }
    MidiClose(copy);
    errno = reason;
    return written;
}
