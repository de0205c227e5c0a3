// Songs the benchmarks build for themselves: the track several of them edit (notes one after
// another over 48 keys, in a song of one track at division 480), and the tracks the player's
// benchmarks play (a note-on or note-off by turns at a steady pace, each channel a little later).
#pragma once

#include "midi_message.h"
#include "tonewerk_engine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kNoteRowDivision = 480;
constexpr int kNoteRowKeys = 48;

// Note i starts at i * stepTicks on key 36 + i % 48, velocity 100, channel 1, and lasts
// lengthTicks. Events 2i and 2i + 1 are its note-on and note-off, so that a benchmark can change
// them before it inserts them.
inline std::vector<MidiEvent> NoteRowEvents(uint32_t notes, uint32_t stepTicks, uint32_t lengthTicks) {
    std::vector<MidiEvent> events;
    events.reserve(std::size_t{notes} * 2);
    for (uint32_t i = 0; i < notes; ++i) {
        MidiEvent on{};
        on.tick = i * stepTicks;
        on.status = kNoteOnStatus;
        on.length = 2;
        on.data.bytes[0] = static_cast<uint8_t>(36 + i % kNoteRowKeys);
        on.data.bytes[1] = 100;
        MidiEvent off = on;
        off.tick = on.tick + lengthTicks;
        off.status = kNoteOffStatus;
        off.data.bytes[1] = 0;
        events.push_back(on);
        events.push_back(off);
    }
    return events;
}

// A song at division 480 of one track holding `events`; null when the engine refuses.
inline MidiSong* MakeOneTrackSong(const std::vector<MidiEvent>& events) {
    MidiSong* song = nullptr;
    if (!MidiCreate(MIDI_DEVICE_NONE, kNoteRowDivision, &song)) return nullptr;
    if (!MidiInsertTrack(song, 0) ||
        !MidiInsertTrackEvents(song, 0, static_cast<uint32_t>(events.size()), events.data())) {
        MidiClose(song);
        return nullptr;
    }
    return song;
}

// Channel `channel`'s messages up to endTicks: a note-on or note-off by turns every everyTicks on
// key 48 + channel, from tick 2 * channel, so that no two channels send at the same moment.
inline std::vector<MidiEvent> AlternatingNoteEvents(int channel, uint32_t everyTicks, uint32_t endTicks) {
    std::vector<MidiEvent> events;
    bool on = true;
    for (uint32_t tick = static_cast<uint32_t>(channel) * 2; tick < endTicks; tick += everyTicks, on = !on) {
        MidiEvent event{};
        event.tick = tick;
        event.status = ChannelStatus(on ? kNoteOnStatus : kNoteOffStatus, channel);
        event.length = 2;
        event.data.bytes[0] = static_cast<uint8_t>(48 + channel);
        event.data.bytes[1] = on ? 100 : 0;
        events.push_back(event);
    }
    return events;
}
