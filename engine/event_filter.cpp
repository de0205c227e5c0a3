// Reporting a track's events by kind: single events, note spans and tempo segments.
#include "song_model.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxOpenNotes = 128;  // per key; a further note-on on that key is not reported

// Open notes of one key, oldest first, as indices into the record list.
struct OpenNotes {
    uint32_t record[kMaxOpenNotes];
    uint32_t head = 0;
    uint32_t size = 0;
};

// Channel messages go by their kind whatever their channel; everything else by its status.
uint8_t StatusCode(uint8_t status) { return IsChannelStatus(status) ? StatusKind(status) : status; }

}  // namespace

extern "C" MIDIEXPORT uint32_t MIDIAPI MidiFilterTrackEvents(MidiSong* handle, uint32_t trackNumber,
                                                             uint64_t from, uint64_t to, uint32_t unit,
                                                             uint64_t flags, MidiFilterRecord** result) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    uint32_t first, count;
    if (!song || t >= song->tracks.size() || !ResolveRange(song->tracks[t], from, to, unit, &first, &count))
        return 0;
    const MidiTrack& track = song->tracks[t];

    uint64_t kind[256];
    uint64_t other = flags & MIDI_FILTER_OTHER;
    for (uint64_t& k : kind) k = other;
    for (const KindFlag& entry : kKindFlags) {
        if (entry.flag == MIDI_FLAG_TEMPO) continue;
        kind[entry.code] = (flags & (entry.flag | MIDI_FILTER_ALL_LISTED)) != 0 ? entry.flag : 0;
    }
    bool spans = (flags & MIDI_FILTER_NOTE_SPAN) != 0;
    bool tempoSegments = (flags & MIDI_FLAG_TEMPO) != 0;
    if (spans) kind[kNoteOffStatus] = kind[kNoteOnStatus] = 0;

    std::vector<MidiFilterRecord> records;
    std::vector<OpenNotes> open;
    try {
        records.reserve(size_t{count} * 2);
        if (spans) open.resize(kMidiKeys);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int64_t lastIndex = int64_t{track.eventCount} - 1;
    int64_t previousTempo = -1;
    for (uint32_t i = first; i < first + count; ++i) {
        const MidiEvent& e = track.events[i];
        uint8_t c = StatusCode(e.status);
        if (kind[c] != 0) records.push_back({kind[c], i, i});
        // A malformed key of 128 or more cannot name a note and is passed over.
        if (spans && IsNoteStatus(c) && e.data.bytes[0] < kMidiKeys) {
            OpenNotes& key = open[e.data.bytes[0]];
            if (c == kNoteOnStatus && e.data.bytes[1] != 0) {
                if (key.size < kMaxOpenNotes) {
                    key.record[(key.head + key.size++) % kMaxOpenNotes] = static_cast<uint32_t>(records.size());
                    records.push_back({MIDI_FILTER_NOTE_SPAN, i, lastIndex});
                }
            } else if (key.size > 0) {
                records[key.record[key.head]].last = i;
                key.head = (key.head + 1) % kMaxOpenNotes;
                --key.size;
            }
        }
        if (tempoSegments && c == kMetaTempo) {
            if (previousTempo >= 0) records[previousTempo].last = i;
            previousTempo = static_cast<int64_t>(records.size());
            records.push_back({MIDI_FLAG_TEMPO, i, lastIndex});
        }
    }
    if (result != nullptr) {
        size_t bytes = records.size() * sizeof(MidiFilterRecord);
        auto* block = static_cast<MidiFilterRecord*>(std::malloc(bytes == 0 ? sizeof(MidiFilterRecord) : bytes));
        if (block == nullptr) return 0;
        if (bytes > 0) std::memcpy(block, records.data(), bytes);
        *result = block;
    }
    return static_cast<uint32_t>(records.size());
}
