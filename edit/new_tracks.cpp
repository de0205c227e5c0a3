/*
 * Builds a track's opening events in an array on the stack and passes the array on in one call.
 * Meta events point at bytes held in strings, while channel messages carry their data bytes in the
 * event itself. The builders set no tick and add no channel, so everything lands at tick 0,
 * channel 0. FillNewSong calls the engine directly; AppendNamedTrack works on the current song
 * inside an edit bracket.
 */
#include "new_tracks.h"

#include "document.h"
#include "edit_bracket.h"
#include "meta_texts.h"
#include "midi_message.h"
#include "text_resources.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint8_t kMetaSequenceNumber = 0x00, kMetaCopyright = 0x02, kMetaTrackName = 0x03;

// A block event whose bytes stay the caller's: the engine copies them on insertion.
MidiEvent BlockEvent(uint8_t status, const std::string& bytes) {
    MidiEvent event{};
    event.status = status;
    // Longer text is cut to kMaxMetaBytes; an empty string gives length 0 and a null block.
    event.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), kMaxMetaBytes));
    event.data.block = event.length ? reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())) : nullptr;
    return event;
}

MidiEvent ChannelEvent(uint8_t status, uint8_t first, uint8_t second) {
    MidiEvent event{};
    event.status = status;
    event.length = static_cast<uint8_t>(ShortMessageDataBytes(status));
    event.data.bytes[0] = first;
    event.data.bytes[1] = second;
    return event;
}

MidiEvent ControlChange(uint8_t controller, uint8_t value) {
    return ChannelEvent(kControlChangeStatus, controller, value);
}

// High byte first: 258 gives 0x01 0x02. Bits above the low 16 are dropped.
std::string SequenceNumberBytes(uint32_t number) {
    return std::string{static_cast<char>((number >> 8) & 0xFF), static_cast<char>(number & 0xFF)};
}

}  // namespace

bool FillNewSong(MidiSong* song) {
    const std::string sequence = SequenceNumberBytes(0);
    const std::string tempo{'\x07', '\xA1', '\x20'};  // 500000 microseconds per quarter note
    const MidiEvent events[] = {
        BlockEvent(kMetaSequenceNumber, sequence),
        BlockEvent(kMetaCopyright, UiString(kUiDefaultCopyright)),
        BlockEvent(kMetaTrackName, UiString(kUiDefaultTrackName)),
        BlockEvent(MIDI_META_TEMPO, tempo),
        ControlChange(kResetAllControllersController, 0),
        ControlChange(kBankSelectLsbController, 0),
        ControlChange(kVolumeController, 127),
        ControlChange(kPanController, 64),
        ControlChange(kExpressionController, 127),
        ChannelEvent(kProgramChangeStatus, 0, 0),
    };
    return MidiInsertTrack(song, 0) && MidiInsertTrackEvents(song, 0, sizeof events / sizeof events[0], events);
}

int32_t AppendNamedTrack() {
    const uint64_t count = MidiGet(g_document.song, MIDI_SONG_TRACK_COUNT);
    if (count == MIDI_FAILURE) return -1;
    // The old count is the new track's index: with 3 tracks the index is 3, the name ends in 4 and
    // the sequence bytes are 0x00 0x03.
    const uint32_t track = static_cast<uint32_t>(count);
    const std::string name = UiString(kUiTrackPrefix) + std::to_string(track + 1);
    const std::string sequence = SequenceNumberBytes(track);
    const MidiEvent events[] = {BlockEvent(kMetaTrackName, name), BlockEvent(kMetaSequenceNumber, sequence)};
    // Opened after the early return and closed on failure too, so the bracket stays balanced.
    BeginEdit();
    // A song that holds as many tracks as it can takes no more.
    const bool added = EditInsertTrack(track) && EditInsertEvents(track, 2, events);
    EndEdit();
    return added ? static_cast<int32_t>(track) : -1;
}
