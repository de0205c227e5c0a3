// The numbers of the MIDI wire format that the engine, the output layer and the tools share:
// status bytes, masks, controller numbers and the size of a short message.
#pragma once

#include <cstdint>

// Status bytes of channel messages, channel 0; the channel is the low nibble.
constexpr uint8_t kNoteOffStatus = 0x80;
constexpr uint8_t kNoteOnStatus = 0x90;
constexpr uint8_t kKeyPressureStatus = 0xA0;
constexpr uint8_t kControlChangeStatus = 0xB0;
constexpr uint8_t kProgramChangeStatus = 0xC0;
constexpr uint8_t kChannelPressureStatus = 0xD0;
constexpr uint8_t kPitchBendStatus = 0xE0;
constexpr uint8_t kStatusKindMask = 0xF0;
constexpr uint8_t kStatusChannelMask = 0x0F;
constexpr uint8_t kDataByteMask = 0x7F;
constexpr int kMidiChannels = 16;
constexpr int kMidiKeys = 128;

// System statuses. In a file 0xFF introduces a meta event; on the wire it is System Reset.
constexpr uint8_t kSysExStatus = 0xF0;
constexpr uint8_t kTimeCodeStatus = 0xF1;
constexpr uint8_t kSongPositionStatus = 0xF2;
constexpr uint8_t kSongSelectStatus = 0xF3;
constexpr uint8_t kTuneRequestStatus = 0xF6;
constexpr uint8_t kSysExEscapeStatus = 0xF7;
constexpr uint8_t kClockStatus = 0xF8;
constexpr uint8_t kClockStartStatus = 0xFA;
constexpr uint8_t kClockContinueStatus = 0xFB;
constexpr uint8_t kClockStopStatus = 0xFC;
constexpr uint8_t kActiveSensingStatus = 0xFE;
constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kSystemResetStatus = 0xFF;

// Where a short message word keeps its data bytes (the status is in the low byte).
constexpr int kFirstDataShift = 8;
constexpr int kSecondDataShift = 16;

// Controller numbers.
constexpr uint8_t kBankSelectMsbController = 0;
constexpr uint8_t kBankSelectLsbController = 32;
constexpr uint8_t kVolumeController = 7;
constexpr uint8_t kPanController = 10;
constexpr uint8_t kExpressionController = 11;
constexpr uint8_t kSustainPedalController = 64;
constexpr uint8_t kAllSoundOffController = 120;
constexpr uint8_t kResetAllControllersController = 121;
constexpr uint8_t kAllNotesOffController = 123;

// Status bytes have the high bit set; data bytes never do.
inline constexpr bool IsStatusByte(uint8_t byte) { return (byte & 0x80) != 0; }

inline constexpr bool IsChannelStatus(uint8_t status) { return status >= 0x80 && status <= 0xEF; }

// Note off or note on, on any channel.
inline constexpr bool IsNoteStatus(uint8_t status) { return status >= 0x80 && status <= 0x9F; }

// Whether an event of a song with this status keeps its bytes in a block: meta events (their
// type below 0x80) and system exclusive (F0, and F7 for continuations and escapes).
inline constexpr bool IsBlockStatus(uint8_t status) {
    return status < 0x80 || status == kSysExStatus || status == kSysExEscapeStatus;
}

// Where an event stands among those at its tick in a track: the smaller rank comes first, and
// events of equal rank keep the order they stand in. Meta events come first, then system exclusive
// (a reset or a part's set-up must reach the synthesizer before the program changes it would wipe
// out), then the other channel and system messages by status, then note-offs and note-ons by
// status. Meta events share one rank, and so does system exclusive, because their order carries
// meaning: a track's name before its texts, a message's continuation packets after its start.
// Within one status the order is kept too: MIDI's parameter protocols (RPN and NRPN: 101, 100,
// then 6 and 38) and bank selects depend on it. A note-on of velocity 0 is a note-off, so it
// comes before the note-ons of its status: a note that ends where the next one on its key
// begins must not end that one instead.
inline constexpr uint32_t SameTickRank(uint8_t status, uint8_t secondDataByte) {
    constexpr uint32_t kMetaRank = 0, kSysExRank = 1, kStatusRanks = 2;
    if (!IsStatusByte(status)) return kMetaRank;
    if (status == kSysExStatus || status == kSysExEscapeStatus) return kSysExRank;
    const bool note = IsNoteStatus(status);
    // Notes after every other status; within a status, a sounding note-on after the silent ones.
    const uint32_t byStatus = kStatusRanks + (uint32_t{status} << 1) + (note ? 0x200u : 0u);
    const bool sounding = (status & kStatusKindMask) == kNoteOnStatus && secondDataByte != 0;
    return byStatus + (sounding ? 1u : 0u);
}

// The message kind of a channel status (its channel cleared).
inline constexpr uint8_t StatusKind(uint8_t status) { return status & kStatusKindMask; }

inline constexpr int StatusChannel(uint8_t status) { return status & kStatusChannelMask; }

// The status byte of a channel message of this kind on `channel` (0-15).
inline constexpr uint8_t ChannelStatus(uint8_t kind, int channel) {
    return static_cast<uint8_t>(kind | (channel & kStatusChannelMask));
}

// A short message as one word: the status in the low byte, the data bytes above it.
inline constexpr uint32_t ShortMessageWord(uint8_t status, uint8_t first = 0, uint8_t second = 0) {
    return status | uint32_t{first} << kFirstDataShift | uint32_t{second} << kSecondDataShift;
}

// Whether a short message (status and up to two data bytes) can carry this status: every
// channel status and the defined system common and real-time ones, but not data bytes, system
// exclusive or the undefined statuses.
inline constexpr bool IsShortMessageStatus(uint8_t status) {
    if (IsChannelStatus(status)) return true;
    switch (status) {
    case 0xF1: case 0xF2: case 0xF3: case 0xF6:                        // system common
    case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF:  // real time
        return true;
    default:
        return false;
    }
}

// Data bytes that follow this status in a short message: 2 for most channel messages, 1 for
// program change, channel pressure, time code and song select, 2 for song position, and 0
// for the rest, including what a short message cannot carry.
inline constexpr int ShortMessageDataBytes(uint8_t status) {
    if (IsChannelStatus(status)) {
        uint8_t kind = StatusKind(status);
        return kind == kProgramChangeStatus || kind == kChannelPressureStatus ? 1 : 2;
    }
    if (status == kTimeCodeStatus || status == kSongSelectStatus) return 1;
    if (status == kSongPositionStatus) return 2;
    return 0;
}
