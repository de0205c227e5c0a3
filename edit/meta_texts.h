// Meta events that the editor treats as properties of a track: its name, instrument name and
// number, the song's copyright notice, and the texts and tempos placed at single ticks.
#pragma once

#include <cstdint>
#include <string>

enum MetaOperation : int { kMetaInsert = 100, kMetaRemove = 101, kMetaReplace = 102, kMetaRead = 103 };
constexpr int32_t kWholeTrack = -1;
// A meta event's length field holds one byte.
constexpr uint32_t kMaxMetaBytes = 255;

// Finds the first event of the kind named by `flags` on `track` of the current song, at `tick`
// or anywhere (kWholeTrack), and reads, removes, replaces or inserts it. Read fills `length`
// bytes of `buffer` with zeros and copies at most `length` bytes of the event's data (so a
// buffer of 256 bytes always ends in a zero). Insert and replace store at most 255 bytes.
// Returns 1 when read found an event or a change was made, else 0. A change runs in an edit
// bracket of its own (edit_bracket.h), so it is an undo step unless the caller's bracket holds it.
int32_t AccessMetaEvent(int operation, uint16_t track, int32_t tick, uint64_t flags,
                        uint8_t* buffer, uint32_t length);

// The text of the first event of the kind in the whole track, empty if there is none.
std::string ReadMetaText(uint16_t track, uint64_t flags);
// Replaces (or adds) the kind's event in the whole track with `text`, cut to 255 bytes.
void ReplaceMetaText(uint16_t track, uint64_t flags, const std::string& text);

// Gives every track one sequence-number event at tick 0 holding its index, in one bracket.
void RenumberTracks();

// The bytes of the first event of the kind at `tick`, all of them, however long; false when
// there is none.
bool ReadMetaBytesAt(uint16_t track, int64_t tick, uint64_t flags, std::string* bytes);
// Moves the first event of the kind at `fromTick` to `toTick` with every byte it holds, as one
// edit; false when there is none.
bool MoveMetaEvent(uint16_t track, uint64_t flags, int64_t fromTick, int64_t toTick);
