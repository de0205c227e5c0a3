#include "filtered_copy.h"

#include "engine_copies.h"
#include "tick_scaling.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int kVelocityByte = 1;

}  // namespace

bool CopyFilteredTrack(MidiSong* song, uint32_t track, MidiSong* copy, uint32_t target, uint64_t offsetTicks,
                       uint64_t fromTick, uint64_t toTick, uint64_t flags, bool rescale) {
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

    // Each note span adds its end to the record's own event.
    std::vector<MidiEvent> out;
    out.reserve(size_t{records.count} * 2);
    for (uint32_t r = 0; r < records.count; ++r) {
        const MidiFilterRecord& record = records.records[r];
        MidiEvent event = events.events[record.first - firstIndex];
        event.tick = static_cast<uint32_t>(place(event.tick));
        out.push_back(event);
        if (record.kind != MIDI_FILTER_NOTE_SPAN) continue;
        const uint64_t endTick = std::min<uint64_t>(events.events[record.last - firstIndex].tick, toTick);
        // The span's note-on, silent: a note-on of velocity 0 ends a note.
        MidiEvent end = event;
        end.data.bytes[kVelocityByte] = 0;
        const uint64_t shortest = std::min<uint64_t>(uint64_t{event.tick} + 1, UINT32_MAX);
        end.tick = static_cast<uint32_t>(std::max(place(endTick), shortest));
        out.push_back(end);
    }
    return MidiInsertTrackEvents(copy, target, static_cast<uint32_t>(out.size()), out.data()) != 0;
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
    bool made = true;
    uint32_t target = 0;
    for (uint32_t track : request.tracks) {
        made = made && MidiInsertTrack(copy, target);
        if (!request.leaveOut) {
            made = made && CopyFilteredTrack(song, track, copy, target, 0, request.startTicks, request.endTicks,
                                             request.kindFlags, rescale);
        } else {
            made = made && CopyFilteredTrack(song, track, copy, target, 0, 0, request.startTicks, request.kindFlags, rescale);
            // After the range the song goes on where the range began.
            made = made && CopyFilteredTrack(song, track, copy, target, request.startTicks, request.endTicks, endTick,
                                             request.kindFlags, rescale);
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
