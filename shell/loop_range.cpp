#include "loop_range.h"

#include "document.h"

void KeepLoopRange() {
    MidiSong* song = g_document.song;
    if (!song) return;
    const TimeRange& range = g_document.range;
    // An end of 0 loops the whole song; the start is kept, as the range keeps it, for an end to come.
    const uint64_t endTicks = RangeChosen(range) ? range.endTick : 0;
    if (MidiGet(song, MIDI_SONG_LOOP_START) != range.startTick) MidiSet(song, MIDI_SONG_LOOP_START, range.startTick);
    if (MidiGet(song, MIDI_SONG_LOOP_END) != endTicks) MidiSet(song, MIDI_SONG_LOOP_END, endTicks);
}
