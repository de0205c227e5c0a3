/*
 * Builds a repeatable benchmark song in memory: the whole track's events are gathered in one
 * vector, then handed to the engine in a single insert, and a refusal of that insert closes the
 * song again.
 */
#include "dense_track.h"

#include "midi_message.h"

#include <cstddef>
#include <vector>

namespace {

constexpr int kVoices = 4;
constexpr uint32_t kStepTicks = kDenseDivision / 4;  // a sixteenth

}  // namespace

MidiSong* MakeDenseNoteSong(int notes) {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kDenseDivision, &song) || !MidiInsertTrack(song, 0)) return nullptr;
    std::vector<MidiEvent> events;
    events.reserve(static_cast<std::size_t>(notes) * 2 + 1);
    MidiEvent program{};
    program.status = kProgramChangeStatus;
    program.length = 1;
    events.push_back(program);
    uint32_t seed = 12345;
    for (int n = 0; n < notes; ++n) {
        seed = seed * 1103515245 + 12345;
        // Integer division puts four notes in a row on one tick: notes 0 to 3 start at 0, notes 4
        // to 7 at 24.
        const uint32_t tick = static_cast<uint32_t>(n / kVoices) * kStepTicks;
        MidiEvent on{};
        on.tick = tick;
        on.status = kNoteOnStatus;
        on.length = 2;
        // Keys run from 36 to 95, velocities from 40 to 119.
        on.data.bytes[0] = static_cast<uint8_t>(36 + (seed >> 16) % 60);
        on.data.bytes[1] = static_cast<uint8_t>(40 + (seed >> 8) % 80);
        MidiEvent off = on;
        off.tick = tick + kStepTicks;
        off.status = kNoteOffStatus;
        off.data.bytes[1] = 0;
        events.push_back(on);
        events.push_back(off);
    }
    if (MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data()) == 0) {
        MidiClose(song);
        return nullptr;
    }
    return song;
}
