// Kinds of event that the editor handles as one group.
#pragma once

#include "tonewerk_engine.h"

#include <cstdint>

// The event filter's flags of every kind without an editor of its own: the strip's "other"
// category and the filter window's last kind.
constexpr uint64_t kOtherEventFlags =
    MIDI_FLAG_CHANNEL_PREFIX | MIDI_FLAG_SMPTE_OFFSET | MIDI_FLAG_TIME_SIGNATURE | MIDI_FLAG_KEY_SIGNATURE |
    MIDI_FLAG_SEQUENCER_SPECIFIC | MIDI_FLAG_SYSTEM_EXCLUSIVE | MIDI_FLAG_KEY_PRESSURE | MIDI_FLAG_CHANNEL_PRESSURE |
    MIDI_FLAG_TIME_CODE | MIDI_FLAG_SONG_POSITION | MIDI_FLAG_SONG_SELECT | MIDI_FLAG_TUNE_REQUEST |
    MIDI_FLAG_ACTIVE_SENSING;
static_assert(kOtherEventFlags == 0x0FA4F900, "the other events' flag word is a fixed part of the editor's behaviour");
