/*
 * Finds, reads and edits meta events in the tracks of the document's song. AccessMetaEvent does
 * the common work: it filters a tick or the whole track for a kind and then reads, removes,
 * inserts or replaces, acting on the first event found. The text functions and RenumberTracks
 * build on it. ReadMetaBytesAt and MoveMetaEvent go through a copy of the event instead, so they
 * are not held to kMaxMetaBytes.
 */
#include "meta_texts.h"

#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The index of the first event of the kind at `tick`, or -1.
int64_t FirstAt(uint16_t track, int64_t tick, uint64_t flags) {
    // Both ends of the range are included, so passing the tick twice searches just that tick.
    const FilterCopy found(g_document.song, track, static_cast<uint64_t>(tick), static_cast<uint64_t>(tick),
                           MIDI_UNIT_TICKS, flags);
    return found.count ? found.records[0].first : -1;
}

// Whether the track's first sequence-number event lies at tick 0 and holds `number`.
bool HasSequenceNumber(uint16_t track, const uint8_t number[2]) {
    MidiSong* song = g_document.song;
    // Searches the whole track, because a first number event later than tick 0 must count as a
    // mismatch.
    const FilterCopy found(song, track, 0, MidiGet(song, MIDI_SONG_END_TICK), MIDI_UNIT_TICKS, MIDI_FLAG_SEQUENCE_NUMBER);
    const uint32_t first = found.count ? static_cast<uint32_t>(found.records[0].first) : 0;
    // The count is tested first, since `first` is a mere 0 when nothing was found. Once these
    // tests pass, the read at tick 0 below meets the same event.
    if (found.count == 0 || MidiEventGet(song, track, first, MIDI_EVENT_TICK) != 0 ||
        MidiEventGet(song, track, first, MIDI_EVENT_LENGTH) != 2)
        return false;
    uint8_t bytes[3] = {};
    AccessMetaEvent(kMetaRead, track, 0, MIDI_FLAG_SEQUENCE_NUMBER, bytes, sizeof bytes);
    return bytes[0] == number[0] && bytes[1] == number[1];
}

}  // namespace

int32_t AccessMetaEvent(int operation, uint16_t track, int32_t tick, uint64_t flags,
                        uint8_t* buffer, uint32_t length) {
    MidiSong* song = g_document.song;
    uint8_t status = static_cast<uint8_t>(MidiQuery(song, track, MIDI_UNIT_STATUS, MIDI_UNIT_FLAG, flags));
    uint64_t from = tick == kWholeTrack ? 0 : static_cast<uint64_t>(tick);
    // For the whole track the search runs to the song's end, but an insert without a tick goes to
    // tick 0. A replace can therefore move an event: one found at 480 comes back at 0.
    uint64_t to = tick == kWholeTrack ? MidiGet(song, MIDI_SONG_END_TICK) : static_cast<uint64_t>(tick);

    const FilterCopy found(song, track, from, to, MIDI_UNIT_TICKS, flags);
    const uint32_t count = found.count;
    const uint32_t first = count ? static_cast<uint32_t>(found.records[0].first) : 0;

    int32_t result = 0;
    if (operation == kMetaRead) {
        // Cleared before the search result is looked at, so the caller gets zeros when there is no
        // such event, and zeros after data shorter than the buffer.
        if (buffer && length) std::memset(buffer, 0, length);
        if (count) {
            uint64_t data = MidiEventGet(song, track, first, MIDI_EVENT_DATA);
            uint64_t size = MidiEventGet(song, track, first, MIDI_EVENT_LENGTH);
            if (data != MIDI_FAILURE && size != MIDI_FAILURE) {
                uint8_t* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(data));
                // Copies no more than the caller's buffer holds; a longer event is cut.
                if (block && buffer) std::memcpy(buffer, block, std::min<uint64_t>(size, length));
                if (block) MidiFreeBuffer(block);
            }
            // Reports that an event exists, even if its data could not be fetched.
            result = 1;
        }
        return result;
    }
    BeginEdit();
    // Removes the first match and leaves others of the kind in place. The index is still valid
    // because nothing has been edited since the search, which is why the removal precedes the
    // insert.
    if ((operation == kMetaRemove || operation == kMetaReplace) && count) {
        EditRemoveEvents(track, first, first, MIDI_UNIT_INDEX);
        result = 1;
    }
    // A replace that found nothing to remove still inserts, so it also serves to create the event.
    if (operation == kMetaInsert || operation == kMetaReplace) {
        MidiEvent event{};
        event.tick = tick == kWholeTrack ? 0 : static_cast<uint32_t>(tick);
        event.status = status;
        // Limited before the narrowing to a byte, where a length of 256 would otherwise turn into
        // 0.
        event.length = static_cast<uint8_t>(std::min(length, kMaxMetaBytes));
        event.data.block = event.length ? buffer : nullptr;
        EditInsertEvents(track, 1, &event);
        result = 1;
    }
    EndEdit();
    return result;
}

std::string ReadMetaText(uint16_t track, uint64_t flags) {
    std::vector<uint8_t> buffer(kMaxMetaBytes + 1);
    AccessMetaEvent(kMetaRead, track, kWholeTrack, flags, buffer.data(), kMaxMetaBytes + 1);
    return std::string(reinterpret_cast<const char*>(buffer.data()));
}

void ReplaceMetaText(uint16_t track, uint64_t flags, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Gives an empty text a valid buffer too; the length passed does not count this byte. An empty
    // text leaves an event of length 0 rather than removing it.
    bytes.push_back(0);
    AccessMetaEvent(kMetaReplace, track, kWholeTrack, flags, bytes.data(),
                    static_cast<uint32_t>(text.size()));
}

void RenumberTracks() {
    // AccessMetaEvent opens a bracket of its own for each track; this outer one joins them into a
    // single undo step.
    BeginEdit();
    for (uint32_t i = 0; i < MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT); ++i) {
        // High byte first: track index 300 gives 1 and 44.
        uint8_t number[2] = {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i & 0xFF)};
        // A track that holds its number already is left alone, so that the undo step keeps
        // only the tracks that changed.
        if (HasSequenceNumber(static_cast<uint16_t>(i), number)) continue;
        AccessMetaEvent(kMetaReplace, static_cast<uint16_t>(i), kWholeTrack, MIDI_FLAG_SEQUENCE_NUMBER,
                        number, sizeof number);
    }
    EndEdit();
}

bool ReadMetaBytesAt(uint16_t track, int64_t tick, uint64_t flags, std::string* bytes) {
    bytes->clear();
    if (tick < 0) return false;
    const int64_t index = FirstAt(track, tick, flags);
    if (index < 0) return false;
    const EventCopy event(g_document.song, track, static_cast<uint64_t>(index), static_cast<uint64_t>(index));
    if (event.count != 1) return false;
    const uint64_t size = MidiEventGet(g_document.song, track, static_cast<uint32_t>(index), MIDI_EVENT_LENGTH);
    // An event without data still returns true with `bytes` empty; false means that no event was
    // found or copied.
    if (event.events->data.block && size != MIDI_FAILURE)
        bytes->assign(reinterpret_cast<const char*>(event.events->data.block), static_cast<size_t>(size));
    return true;
}

bool MoveMetaEvent(uint16_t track, uint64_t flags, int64_t fromTick, int64_t toTick) {
    if (fromTick < 0 || toTick < 0 || toTick > UINT32_MAX) return false;
    const int64_t index = FirstAt(track, fromTick, flags);
    if (index < 0) return false;
    // The engine's copy of the event carries its whole block, so the moved event keeps it.
    EventCopy event(g_document.song, track, static_cast<uint64_t>(index), static_cast<uint64_t>(index));
    // The copy is taken and checked before the edit begins: a failure leaves the song untouched,
    // and after the removal the index would no longer name this event.
    if (event.count != 1) return false;
    event.events->tick = static_cast<uint32_t>(toTick);
    BeginEdit();
    EditRemoveEvents(track, index, index, MIDI_UNIT_INDEX);
    EditInsertEvents(track, 1, event.events);
    EndEdit();
    return true;
}
