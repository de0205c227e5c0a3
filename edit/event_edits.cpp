/*
 * Turns a track's events into the rows of a list, writes their cells as text, and puts typed text,
 * added events and removals back into the song. RefreshEventRows copies the track and folds a note
 * and its end into one row; the cell and selection functions work from those rows, so it has to
 * run again after the track changes. An edit changes a plain copy of the whole track and replaces
 * the track with it as one named undo step. The engine sorts what it is given, so the edited event
 * carries a locating mark by which its new index is found.
 */
#include "event_edits.h"

#include "change_notice.h"
#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "meta_texts.h"
#include "meter_map.h"
#include "midi_message.h"
#include "program_names.h"
#include "text_resources.h"
#include "ui_strings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int64_t kMaxTempoUs = 0xFFFFFF;  // three bytes
constexpr double kMicrosPerMinute = 60000000.0;
// Pitch bend is a 14-bit number, 0 to 16383. The list shows and reads it less this centre, as
// -8192 to 8191, with 0 for a wheel at rest.
constexpr int kPitchBendCentre = 8192;
constexpr int kControllerNameOffset = 2;  // controller n is line n + 2 of the controller texts
constexpr uint8_t kLastTextMeta = 0x0F;   // meta types 01-0F hold text
// The mark an edited event carries through the engine's sort, to be found again; it becomes
// the ordinary selected mark at once.
constexpr uint16_t kLocatingMark = 0x8001;
constexpr uint16_t kSelectedMark = 1;

// Meta types with a name of their own, in the order of their names (UI string kUiMetaKinds);
// any other type takes the name after them.
constexpr uint8_t kNamedMetaTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                       0x20, 0x2F, 0x51, 0x54, 0x58, 0x59, 0x7F};
// The values are the places of the names in the UI string kUiSystemKinds, so the two orders must
// stay the same.
enum SystemKind : int { kSystemExclusiveKind, kSysExPacketKind, kSystemMessageKind };

// What an added event holds at first.
struct AddableKind {
    uint8_t status;
    std::vector<uint8_t> bytes;  // data bytes, or the block
};
// The place in this table is the `kind` that AddEvent takes, and AddableEventKinds lists the names
// in the same order. The note entry holds the note-on only; AddEvent makes its end. A channel
// kind's bytes are copied into the event itself, so they must fit there.
const AddableKind kAddableKinds[] = {
    {kNoteOnStatus, {60, 100}},
    {kControlChangeStatus, {kVolumeController, 100}},
    {kProgramChangeStatus, {0}},
    {kPitchBendStatus, {0x00, 0x40}},
    {kChannelPressureStatus, {0}},
    {kKeyPressureStatus, {60, 0}},
    {MIDI_META_TEMPO, {0x07, 0xA1, 0x20}},  // 120 beats a minute
    {0x01, {}},                             // text
    {0x06, {}},                             // marker
    {0x05, {}},                             // lyric
    {0x07, {}},                             // cue point
    {0x58, {4, 2, 24, 8}},                  // 4/4
    {0x59, {0, 0}},                         // C major
    {kSysExStatus, {0x7E, 0x7F, 0x09, 0x01, 0xF7}},  // General MIDI on
    {0x7F, {}},                             // a sequencer's own data
};

MidiSong* Song() { return g_document.song; }

bool IsEndOfTrack(const MidiEvent& event) { return event.status == MIDI_META_END_OF_TRACK; }
bool IsTextMeta(uint8_t status) { return status >= 0x01 && status <= kLastTextMeta; }
bool IsSysEx(uint8_t status) { return status == kSysExStatus || status == kSysExEscapeStatus; }

// A place past the last part gives an empty text, so a string with too few parts leaves a blank
// name instead of reading out of range.
std::string Part(int string, size_t part) {
    const std::vector<std::string> parts = UiStringParts(string);
    return part < parts.size() ? parts[part] : std::string();
}

// The order of the tests matters: the two SysEx statuses are status bytes too and would otherwise
// be named as system messages. A channel status gives its place by its upper half: 0x90 is 9 - 8 =
// 1, the second name.
std::string KindText(const MidiEvent& event) {
    if (IsChannelStatus(event.status)) return Part(kUiChannelKinds, (event.status >> 4) - 8);
    if (event.status == kSysExStatus) return Part(kUiSystemKinds, kSystemExclusiveKind);
    if (event.status == kSysExEscapeStatus) return Part(kUiSystemKinds, kSysExPacketKind);
    if (IsStatusByte(event.status)) return Part(kUiSystemKinds, kSystemMessageKind);
    // A type that is not in the table leaves `named` at the table's end, which is place 15, where
    // the shared name for other types stands. Tempo, 0x51, is found at place 10.
    const auto* named = std::find(std::begin(kNamedMetaTypes), std::end(kNamedMetaTypes), event.status);
    return Part(kUiMetaKinds, static_cast<size_t>(named - std::begin(kNamedMetaTypes)));
}

// An event's data bytes, a long block's every one.
std::vector<uint8_t> DataBytes(const MidiEvent& event, uint32_t track, uint32_t index) {
    // Without a block the bytes lie in the event itself, so the length is held to the four that
    // are read there.
    if (!IsBlockStatus(event.status))
        return std::vector<uint8_t>(event.data.bytes, event.data.bytes + std::min<uint8_t>(event.length, 4));
    uint64_t size = event.length;
    // The length field is one byte and stops at kMaxMetaBytes, so that value may stand for a
    // longer block, and the engine is asked for the true size. It is asked by index, so the song
    // must still hold the event where it stood when it was copied.
    if (size == kMaxMetaBytes) {
        const uint64_t trueSize = MidiEventGet(Song(), track, index, MIDI_EVENT_LENGTH);
        if (trueSize != MIDI_FAILURE) size = trueSize;
    }
    if (!event.data.block) return {};
    return std::vector<uint8_t>(event.data.block, event.data.block + size);
}

// The lead is the status byte that the block leaves out: bytes 7E 7F with lead F0 give "F0 7E 7F".
// With an empty lead the text starts at the first byte, without a blank.
std::string HexText(const std::vector<uint8_t>& bytes, const char* lead) {
    std::string text = lead;
    char digits[4];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

// A lead byte says how many bytes of the form 10xxxxxx must follow. C3 A9 passes; a lone E9, an e
// acute in Latin-1, asks for two more and fails, so TextOf then reads the whole text as Latin-1.
bool ValidUtf8(const std::vector<uint8_t>& bytes) {
    constexpr size_t kBadLead = 4;
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t lead = bytes[i];
        const size_t more = lead < 0x80            ? 0
                            : (lead & 0xE0) == 0xC0 ? 1
                            : (lead & 0xF0) == 0xE0 ? 2
                            : (lead & 0xF8) == 0xF0 ? 3
                                                    : kBadLead;
        // The length is tested before the loop below, which would read past the end where a
        // sequence is cut short.
        if (more == kBadLead || bytes.size() - i <= more) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// A text as one line: UTF-8 as it is, anything else read as Latin-1; control characters blank.
std::string TextOf(const std::vector<uint8_t>& bytes) {
    const bool utf8 = ValidUtf8(bytes);
    std::string text;
    for (uint8_t byte : bytes) {
        if (byte < 0x20) {
            text += ' ';
        } else if (byte < 0x80 || utf8) {
            text += static_cast<char>(byte);
        } else {
            // Latin-1 0x80 to 0xFF becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 |
            // 0x29 = 0xA9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// The bytes run from highest to lowest: 07 A1 20 is 500000 microseconds a beat. A block that is
// too short gives 0, for which TempoText returns an empty text instead of dividing by it.
uint32_t TempoUs(const std::vector<uint8_t>& bytes) {
    return bytes.size() < 3 ? 0 : (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
}

std::string TempoText(uint32_t tempoUs) {
    if (tempoUs == 0) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", kMicrosPerMinute / tempoUs);
    return text + UiString(kUiBpm);
}

// The meter map counts bars and beats from 0, the text from 1, and both count ticks from 0, so
// tick 0 reads 1.1.0. ParsePosition undoes the same shifts; the two must change together.
std::string PositionText(uint64_t tick) {
    const MeterPosition position = MeterPositionAt(CurrentMeterMap(), static_cast<int64_t>(tick));
    return std::to_string(position.bar + 1) + "." + std::to_string(position.beat + 1) + "." +
           std::to_string(position.tickInBeat);
}

std::string TimeText(uint32_t track, uint64_t tick) {
    // The unit wanted comes first, then the unit given; ParseTime asks the other way round. Parts
    // of a millisecond are dropped: 90250999 microseconds read 01:30:250.
    const uint64_t timeUs = MidiQuery(Song(), track, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick);
    if (timeUs == MIDI_FAILURE) return std::string();
    const uint64_t ms = timeUs / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%03llu", static_cast<unsigned long long>(ms / 60000),
                  static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
    return text;
}

// Which cells of an event can be typed into; `end` is a note's end, or null.
bool Editable(const MidiEvent& event, const MidiEvent* end, EventColumn column) {
    // The end-of-track event takes no typing, not even a new position; RemoveSelectedEvents spares
    // it as well.
    if (IsEndOfTrack(event)) return false;
    const uint8_t kind = event.status & kStatusKindMask;
    switch (column) {
    case kColumnPosition:
    case kColumnTime: return true;
    case kColumnKind: return false;
    case kColumnChannel: return IsChannelStatus(event.status);
    case kColumnValue1: return IsChannelStatus(event.status) || event.status == MIDI_META_TEMPO;
    case kColumnValue2:
        return kind == kNoteOffStatus || kind == kNoteOnStatus || kind == kKeyPressureStatus ||
               kind == kControlChangeStatus;
    // ApplyCell relies on this answer: its length case writes through `end` without a test of its
    // own.
    case kColumnLength: return end != nullptr;
    case kColumnData:
        // A block longer than can be typed is kept whole; so are the system messages' bytes.
        return (event.status < 0x80 && event.length < kMaxMetaBytes) ||
               (IsSysEx(event.status) && event.length < kMaxMetaBytes);
    default: return false;
    }
}

// Cells that do not apply to the event come back empty. EditEventCell compares the typed text with
// this result, so a change of format here also changes what counts as an unchanged cell.
std::string CellText(const MidiEvent& event, const MidiEvent* end, uint32_t track, uint32_t index, EventColumn column) {
    const bool channel = IsChannelStatus(event.status);
    const uint8_t kind = event.status & kStatusKindMask;
    switch (column) {
    case kColumnPosition: return PositionText(event.tick);
    case kColumnTime: return TimeText(track, event.tick);
    case kColumnKind: return KindText(event);
    case kColumnChannel: return channel ? std::to_string((event.status & kStatusChannelMask) + 1) : std::string();
    case kColumnValue1:
        // The low seven bits come first: bytes 00 40 are 64 * 128 + 0 = 8192, shown as 0.
        if (kind == kPitchBendStatus && channel)
            return std::to_string((event.data.bytes[1] << 7 | event.data.bytes[0]) - kPitchBendCentre);
        if (channel) return std::to_string(event.data.bytes[0]);
        if (event.status == MIDI_META_TEMPO) return std::to_string(TempoUs(DataBytes(event, track, index)));
        return std::string();
    case kColumnValue2:
        return Editable(event, end, kColumnValue2) ? std::to_string(event.data.bytes[1]) : std::string();
    case kColumnLength: return end ? std::to_string(end->tick - event.tick) : std::string();
    case kColumnData: {
        if (channel && kind == kControlChangeStatus)
            return ControllerName(event.data.bytes[0] + kControllerNameOffset);
        if (channel && kind == kProgramChangeStatus) return BankProgramName(0, event.data.bytes[0]);
        if (channel) return std::string();
        const std::vector<uint8_t> bytes = DataBytes(event, track, index);
        if (event.status == MIDI_META_TEMPO) return TempoText(TempoUs(bytes));
        if (IsTextMeta(event.status)) return TextOf(bytes);
        // The block starts after the status byte, so the status is put back as the lead; SetBlock
        // takes it off again.
        if (event.status == kSysExStatus) return HexText(bytes, "F0");
        if (event.status == kSysExEscapeStatus) return HexText(bytes, "F7");
        return HexText(bytes, "");
    }
    default: return std::string();
    }
}

std::string RangeRefusal(const std::string& lowest, const std::string& highest) {
    return UiString(kUiNumberFrom) + lowest + UiString(kUiNumberTo) + highest + ".";
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number, or false when the text is none.
bool ParseWhole(const std::string& text, int64_t* value) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) return false;
    // strtoll reports a number that is too large through errno and does not clear it on success,
    // so an ERANGE left from earlier would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(trimmed.c_str(), &end, 10);
    // Anything after the digits refuses the whole text: "12a" stops at the a.
    if (*end != '\0' || errno == ERANGE) return false;
    *value = parsed;
    return true;
}

// A whole number within lowest..highest, or the refusal that says the range.
std::string ParseInRange(const std::string& text, int64_t lowest, int64_t highest, int64_t* value) {
    // Refuses instead of clamping: 17 typed as a channel gives the message with the range. `value`
    // may then hold the number out of range, so callers go by the returned text.
    if (ParseWhole(text, value) && *value >= lowest && *value <= highest) return std::string();
    return RangeRefusal(std::to_string(lowest), std::to_string(highest));
}

// Bytes typed in hexadecimal, blanks allowed between them.
bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes) {
    // Blanks are dropped before the digits are paired, so "F 0" and "F0" are the same byte. An odd
    // number of digits is refused, while a text without digits is accepted and gives no bytes.
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits += c;
    }
    if (digits.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes->push_back(static_cast<uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    return true;
}

// The tick at "bar.beat.tick", counted as the list shows it; false when no such place exists.
bool ParsePosition(const std::string& text, int64_t* tick) {
    int64_t parts[3];
    size_t from = 0;
    const std::string trimmed = Trimmed(text);
    for (int k = 0; k < 3; ++k) {
        const size_t dot = k < 2 ? trimmed.find('.', from) : std::string::npos;
        if (k < 2 && dot == std::string::npos) return false;
        const std::string part = trimmed.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 12) return false;
        parts[k] = std::strtoll(part.c_str(), nullptr, 10);
        from = dot + 1;
    }
    if (parts[0] < 1 || parts[1] < 1) return false;
    const MeterMap& map = CurrentMeterMap();
    const int64_t barStart = BarStartTick(map, parts[0] - 1);
    const BarSpan bar = BarAt(map, barStart);
    if (parts[1] > bar.numerator) return false;
    // A beat is the note of the meter's denominator: in 6/8 at division 480 it is 1920 / 8 = 240
    // ticks. It is kept as a fraction because it need not be a whole number of ticks.
    const TickFraction beat{4 * map.division, int64_t{1} << bar.denominatorExponent};
    *tick = barStart + LineOffset(parts[1] - 1, beat) + parts[2];
    // Event ticks are 32 bits wide, and ApplyCell casts this one down to that.
    if (*tick > UINT32_MAX) return false;
    // The place must read back as typed: a tick past its beat's end is refused.
    const MeterPosition back = MeterPositionAt(map, *tick);
    // In 4/4 at division 480, "1.1.480" gives tick 480, which reads back as 1.2.0 and is refused.
    return back.bar == parts[0] - 1 && back.beat == parts[1] - 1 && back.tickInBeat == parts[2];
}

// The tick at "minutes:seconds:milliseconds" (or "minutes:seconds.milliseconds").
bool ParseTime(const std::string& text, uint32_t track, int64_t* tick) {
    unsigned long long minutes = 0, seconds = 0, millis = 0;
    char separator = 0, extra = 0;
    const std::string trimmed = Trimmed(text);
    // The number of items read tells the forms apart: 2 for "1:30" and 4 for "1:30:250"; 3 is a
    // separator with nothing after it, and 5 means something is left over. The last digits are
    // whole milliseconds, so "1:30.5" means 5 of them.
    const int read = std::sscanf(trimmed.c_str(), "%llu:%llu%c%llu%c", &minutes, &seconds, &separator, &millis, &extra);
    // sscanf itself would take signs and blanks before a number; this test refuses them.
    if (trimmed.find_first_not_of("0123456789:.") != std::string::npos) return false;
    if (!(read == 2 || (read == 4 && (separator == ':' || separator == '.')))) return false;
    // The limit on the minutes keeps the product below within 64 bits. "1:30:250" is 90250
    // milliseconds and so 90250000 microseconds.
    if (seconds >= 60 || millis >= 1000 || minutes > 10000000) return false;
    const uint64_t timeUs = ((minutes * 60 + seconds) * 1000 + millis) * 1000;
    const uint64_t found = MidiQuery(Song(), track, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, timeUs);
    if (found == MIDI_FAILURE || found > UINT32_MAX) return false;
    *tick = static_cast<int64_t>(found);
    return true;
}

// Puts typed data into a block event; `block` keeps the new bytes until the engine has copied
// them. Returns the refusal, or empty.
std::string SetBlock(MidiEvent& event, const std::string& text, std::vector<uint8_t>* block) {
    // The bytes are gathered here and reach `block` and the event only after every test, so a
    // refusal leaves both as they were.
    std::vector<uint8_t> bytes;
    if (IsTextMeta(event.status)) {
        bytes.assign(text.begin(), text.end());
    } else if (!ParseHex(text, &bytes)) {
        return UiString(event.status == kSysExStatus         ? kUiBadSysEx
                        : event.status == kSysExEscapeStatus ? kUiBadSysExPacket
                                                             : kUiBadHex);
    } else if (event.status == kSysExStatus) {
        // The engine keeps what follows F0, up to and with the closing F7.
        const bool framed = bytes.size() >= 2 && bytes.front() == kSysExStatus && bytes.back() == kSysExEscapeStatus &&
                            std::all_of(bytes.begin() + 1, bytes.end() - 1, [](uint8_t b) { return !IsStatusByte(b); });
        // "F0 7E 7F 09 01 F7" passes, and the event keeps the five bytes after F0. A missing F7 or
        // a status byte in between is refused.
        if (!framed) return UiString(kUiBadSysEx);
        bytes.erase(bytes.begin());
    } else if (event.status == kSysExEscapeStatus) {
        // A packet needs only its leading F7, since it may be a piece of a longer message; "F7"
        // alone leaves an empty block.
        if (bytes.empty() || bytes.front() != kSysExEscapeStatus) return UiString(kUiBadSysExPacket);
        bytes.erase(bytes.begin());
    }
    // Tested before the size is cast to the one-byte length below, which could not hold a larger
    // one.
    if (bytes.size() > kMaxMetaBytes) return UiString(kUiTooManyBytes);
    *block = std::move(bytes);
    event.length = static_cast<uint8_t>(block->size());
    // The pointer must go into the caller's `block`, as `bytes` is gone when this returns. An
    // empty block has no pointer.
    event.data.block = block->empty() ? nullptr : block->data();
    return std::string();
}

std::string SetTempo(MidiEvent& event, int64_t tempoUs, std::vector<uint8_t>* block) {
    *block = {static_cast<uint8_t>(tempoUs >> 16), static_cast<uint8_t>(tempoUs >> 8), static_cast<uint8_t>(tempoUs)};
    // Only the low 24 bits are written above, so callers keep the tempo within 1 to 0xFFFFFF. The
    // empty return value lets ApplyCell hand the result straight on.
    event.length = 3;
    event.data.block = block->data();
    return std::string();
}

// Changes the copy of an event (and a note's end) as the typed text says; the refusal, or empty.
std::string ApplyCell(MidiEvent& event, MidiEvent* end, uint32_t track, EventColumn column, const std::string& text,
                      std::vector<uint8_t>* block) {
    // The caller has checked with Editable that the column applies to this event. A refusal
    // returns before the event or the note's end is written.
    const uint8_t kind = event.status & kStatusKindMask;
    int64_t value = 0;
    std::string refusal;
    switch (column) {
    case kColumnPosition:
    case kColumnTime: {
        const bool read = column == kColumnPosition ? ParsePosition(text, &value) : ParseTime(text, track, &value);
        if (!read) return UiString(column == kColumnPosition ? kUiBadPosition : kUiBadTime);
        // A note moves whole: from 480-960 to 1440 the shift is 960, and the end goes to 1920. An
        // end that would pass the highest tick refuses the move before either tick is written.
        const int64_t delta = value - int64_t{event.tick};
        if (end && int64_t{end->tick} + delta > UINT32_MAX) return UiString(kUiBadPosition);
        event.tick = static_cast<uint32_t>(value);
        if (end) end->tick = static_cast<uint32_t>(int64_t{end->tick} + delta);
        return std::string();
    }
    case kColumnChannel:
        refusal = ParseInRange(text, 1, kMidiChannels, &value);
        if (refusal.empty()) {
            SetEventChannel(event, static_cast<int>(value - 1));
            // The end follows the note-on, since an end on another channel would no longer belong
            // to this note.
            if (end) SetEventChannel(*end, static_cast<int>(value - 1));
        }
        return refusal;
    case kColumnValue1:
        if (event.status == MIDI_META_TEMPO) {
            refusal = ParseInRange(text, 1, kMaxTempoUs, &value);
            return refusal.empty() ? SetTempo(event, value, block) : refusal;
        }
        if (kind == kPitchBendStatus) {
            refusal = ParseInRange(text, -kPitchBendCentre, kPitchBendCentre - 1, &value);
            if (refusal.empty()) {
                // Split back into the low and the high seven bits: a typed 0 becomes 8192 and so
                // the bytes 0 and 64.
                event.data.bytes[0] = static_cast<uint8_t>((value + kPitchBendCentre) & kDataByteMask);
                event.data.bytes[1] = static_cast<uint8_t>((value + kPitchBendCentre) >> 7);
            }
            return refusal;
        }
        refusal = ParseInRange(text, 0, kDataByteMask, &value);
        if (refusal.empty()) {
            event.data.bytes[0] = static_cast<uint8_t>(value);
            if (end) end->data.bytes[0] = static_cast<uint8_t>(value);  // a note's end keeps its key
        }
        return refusal;
    case kColumnValue2:
        // A sounding note's velocity is at least 1: 0 would end it where it starts.
        refusal = ParseInRange(text, end ? 1 : 0, kDataByteMask, &value);
        if (refusal.empty()) event.data.bytes[1] = static_cast<uint8_t>(value);
        return refusal;
    case kColumnLength:
        // At least one tick, so that the end stays after the start; the upper bound keeps the sum
        // below within 32 bits.
        refusal = ParseInRange(text, 1, int64_t{UINT32_MAX} - event.tick, &value);
        if (refusal.empty()) end->tick = static_cast<uint32_t>(event.tick + value);
        return refusal;
    case kColumnData:
        if (event.status == MIDI_META_TEMPO) {
            // Typed in beats a minute, with or without the unit the cell shows.
            std::string number = Trimmed(text);
            // The unit comes off only where the text ends with it exactly, so the cell's own text
            // can be typed back.
            const std::string unit = Trimmed(UiString(kUiBpm));
            if (!unit.empty() && number.size() >= unit.size() &&
                number.compare(number.size() - unit.size(), unit.size(), unit) == 0)
                number = Trimmed(number.substr(0, number.size() - unit.size()));
            char* parsedEnd = nullptr;
            const double bpm = std::strtod(number.c_str(), &parsedEnd);
            // 120 becomes 60000000 / 120 = 500000 microseconds. Zero, negative and non-finite
            // numbers give 0, which the range test below refuses along with tempos too long for
            // three bytes.
            const int64_t tempoUs = std::isfinite(bpm) && bpm > 0 ? std::llround(kMicrosPerMinute / bpm) : 0;
            if (number.empty() || *parsedEnd != '\0' || tempoUs < 1 || tempoUs > kMaxTempoUs) {
                char lowest[32];
                // Rounded up, so that the bound shown can itself be typed: 60000000 / 0xFFFFFF is
                // about 3.576 and shows as 3.58, while 3.57 would need more than three bytes. The
                // upper bound, 60000000, is one microsecond a beat.
                std::snprintf(lowest, sizeof lowest, "%.2f", std::ceil(kMicrosPerMinute / kMaxTempoUs * 100) / 100);
                return RangeRefusal(lowest, std::to_string(static_cast<int64_t>(kMicrosPerMinute)));
            }
            return SetTempo(event, tempoUs, block);
        }
        return SetBlock(event, text, block);
    default: return std::string();
    }
}

// The end of the note whose note-on is event `index` of the copy, or -1.
int64_t NoteEnd(const NoteSpanCopy& notes, uint32_t index) {
    // A binary search by note-on index, which needs the records in rising order of `first`. The
    // result is also -1 where the partner is no note event, so that an edit of the note leaves
    // that event alone.
    const MidiFilterRecord* records = notes.spans.records;
    const MidiFilterRecord* found = std::lower_bound(records, records + notes.spans.count, int64_t{index},
                                                     [](const MidiFilterRecord& r, int64_t i) { return r.first < i; });
    if (found == records + notes.spans.count || found->first != index) return -1;
    return notes.PartnerIsNote(static_cast<uint32_t>(found - records)) ? found->last : -1;
}

// The index of the event that carries the locating mark at `tick`, which then gets the
// selected mark; -1 when none does.
int64_t Locate(uint32_t track, uint32_t tick) {
    MidiSong* song = Song();
    // Halving finds the first event at `tick`, and the loop after it looks through those that
    // share the tick. With events at 0, 480, 480 and 960 and tick 480, the search ends at index 1,
    // and the loop tries 1 and 2.
    uint32_t low = 0, high = TrackEventCount(song, track);
    const uint32_t count = high;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (MidiEventGet(song, track, middle, MIDI_EVENT_TICK) < tick) low = middle + 1; else high = middle;
    }
    for (uint32_t i = low; i < count && MidiEventGet(song, track, i, MIDI_EVENT_TICK) == tick; ++i) {
        if (MidiEventGet(song, track, i, MIDI_EVENT_MARK) != kLocatingMark) continue;
        MidiEventSet(song, track, i, MIDI_EVENT_MARK, kSelectedMark);
        return i;
    }
    return -1;
}

// Puts `events` in place of the track's as one named step and finds the event that carries the
// locating mark at `tick`.
EventEditResult ReplaceAndLocate(uint32_t track, std::vector<MidiEvent>& events, uint32_t tick, int stepName) {
    EventEditResult result;
    // This outer bracket names the step and stays open while the mark is exchanged, so that both
    // belong to one step; the bracket of EditReplaceEvents nests in it. `tick` must be the one the
    // marked event has in `events`, or Locate misses it.
    BeginEdit(UiString(stepName).c_str());
    if (EditReplaceEvents(track, static_cast<uint32_t>(events.size()), events.data())) {
        result.accepted = true;
        result.index = Locate(track, tick);
    }
    EndEdit();
    return result;
}

void SetMark(MidiSong* song, uint32_t track, int64_t index, uint16_t mark) {
    if (index >= 0) MidiEventSet(song, track, static_cast<uint32_t>(index), MIDI_EVENT_MARK, mark);
}

// Marks a row's event and a note's end.
void MarkRow(const EventRows& rows, size_t row, uint16_t mark) {
    // A row without a note's end has endIndex -1, which SetMark passes over.
    SetMark(rows.song, rows.track, rows.rows[row].index, mark);
    SetMark(rows.song, rows.track, rows.rows[row].endIndex, mark);
}

}  // namespace

bool RefreshEventRows(EventRows& rows, MidiSong* song, uint32_t track) {
    const uint64_t changeId = MidiTrackGet(song, track, MIDI_TRACK_CHANGE_ID);
    // The same song, track and change id mean that the copy still holds, and false tells the
    // caller that the rows are as they were. Without a copy the rows are built whatever the ids
    // say.
    if (rows.notes && rows.song == song && rows.track == track && rows.changeId == changeId) return false;
    rows.song = song;
    rows.track = track;
    rows.changeId = changeId;
    rows.notes.reset();  // the old copy goes before the new one is made
    rows.notes = std::make_unique<NoteSpanCopy>(song, track);
    const NoteSpanCopy& notes = *rows.notes;
    // Both tables are filled before the rows are made: at a note-on the loop below must already
    // know where the note ends, and at the end that it gets no row of its own.
    std::vector<int64_t> endOf(notes.copy.count, -1);
    std::vector<bool> isEnd(notes.copy.count, false);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        if (!notes.PartnerIsNote(s)) continue;
        endOf[notes.spans.records[s].first] = notes.spans.records[s].last;
        isEnd[notes.spans.records[s].last] = true;
    }
    rows.rows.clear();
    rows.rowOfEvent.assign(notes.copy.count, 0);
    for (uint32_t i = 0; i < notes.copy.count; ++i) {
        if (isEnd[i]) continue;
        rows.rowOfEvent[i] = static_cast<uint32_t>(rows.rows.size());
        // Both events of a note lead to its row. For a note-on, a controller and the note's end,
        // in that order, the rows are {0, 2} and {1, -1}, and rowOfEvent holds 0, 1, 0.
        if (endOf[i] >= 0) rows.rowOfEvent[endOf[i]] = static_cast<uint32_t>(rows.rows.size());
        rows.rows.push_back(EventRow{i, endOf[i]});
    }
    return true;
}

size_t FirstRowAtOrAfter(const EventRows& rows, uint64_t tick) {
    // The rows stand in event order and so in tick order, which the search needs. Where no row
    // starts at or after the tick, the result is the number of rows, which is not a valid row.
    const MidiEvent* events = rows.notes ? rows.notes->copy.events : nullptr;
    return static_cast<size_t>(std::lower_bound(rows.rows.begin(), rows.rows.end(), tick,
                                                [events](const EventRow& row, uint64_t t) {
                                                    return events[row.index].tick < t;
                                                }) -
                               rows.rows.begin());
}

int64_t RowOfEvent(const EventRows& rows, int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= rows.rowOfEvent.size()) return -1;
    // For a note's end this is the row of its note.
    return rows.rowOfEvent[static_cast<size_t>(index)];
}

std::string EventCellText(const EventRows& rows, size_t row, EventColumn column) {
    if (row >= rows.rows.size()) return std::string();
    const EventRow& r = rows.rows[row];
    const MidiEvent* events = rows.notes->copy.events;
    return CellText(events[r.index], r.endIndex >= 0 ? &events[r.endIndex] : nullptr, rows.track, r.index, column);
}

bool EventCellEditable(const EventRows& rows, size_t row, EventColumn column) {
    if (row >= rows.rows.size()) return false;
    const EventRow& r = rows.rows[row];
    const MidiEvent* events = rows.notes->copy.events;
    return Editable(events[r.index], r.endIndex >= 0 ? &events[r.endIndex] : nullptr, column);
}

bool EventRowSelected(const EventRows& rows, size_t row) {
    if (row >= rows.rows.size()) return false;
    // Read from the song and not from the copy in `rows`, because SelectEventRows and
    // ToggleEventRow set the marks in the song only.
    const uint64_t mark = MidiEventGet(rows.song, rows.track, rows.rows[row].index, MIDI_EVENT_MARK);
    return mark != 0 && mark != MIDI_FAILURE;
}

void SelectEventRows(const EventRows& rows, size_t first, size_t last, bool alone) {
    if (rows.rows.empty()) return;
    // The two ends may come in either order. Only `last` is then cut to the rows there are, so a
    // range wholly past them marks nothing.
    if (first > last) std::swap(first, last);
    last = std::min(last, rows.rows.size() - 1);
    if (alone) {
        // Goes through the events and not the rows, so that a marked note's end is cleared too,
        // though it has no row of its own.
        const uint32_t count = TrackEventCount(rows.song, rows.track);
        for (uint32_t i = 0; i < count; ++i)
            if (MidiEventGet(rows.song, rows.track, i, MIDI_EVENT_MARK) != 0)
                MidiEventSet(rows.song, rows.track, i, MIDI_EVENT_MARK, 0);
    }
    for (size_t row = first; row <= last && row < rows.rows.size(); ++row) MarkRow(rows, row, kSelectedMark);
    NotifyChange(kNoticeRedraw);
}

void ToggleEventRow(const EventRows& rows, size_t row) {
    if (row >= rows.rows.size()) return;
    // The state of the row's own event decides for both, so a note's end whose mark differed falls
    // into line with its note-on.
    MarkRow(rows, row, EventRowSelected(rows, row) ? 0 : kSelectedMark);
    NotifyChange(kNoticeRedraw);
}

EventEditResult EditEventCell(uint32_t track, uint32_t index, EventColumn column, const std::string& text) {
    NoteSpanCopy notes(Song(), track);
    if (index >= notes.copy.count) return EventEditResult{};
    const int64_t endIndex = NoteEnd(notes, index);
    const MidiEvent* end = endIndex >= 0 ? &notes.copy.events[endIndex] : nullptr;
    EventEditResult result;
    result.index = index;
    if (!Editable(notes.copy.events[index], end, column)) return result;
    // Unchanged text must not be parsed, as the cell may show less than the event holds: a tempo
    // of 500001 microseconds shows as 120.00 and would come back as 500000, and a Latin-1 text
    // would be stored as UTF-8. The row is only selected, and no undo step is made.
    if (text == CellText(notes.copy.events[index], end, track, index, column)) {
        result.accepted = true;
        SetMark(Song(), track, index, kSelectedMark);
        SetMark(Song(), track, endIndex, kSelectedMark);
        return result;
    }
    // The edit works on a plain copy of the events, whose blocks the engine's copy still owns.
    std::vector<MidiEvent> events(notes.copy.events, notes.copy.events + notes.copy.count);
    MidiEvent& event = events[index];
    MidiEvent* newEnd = endIndex >= 0 ? &events[endIndex] : nullptr;
    // The edited event may point into `block`, so it has to live until ReplaceAndLocate has
    // returned, as does `notes`, which owns the other blocks.
    std::vector<uint8_t> block;
    result.refusal = ApplyCell(event, newEnd, track, column, text, &block);
    if (!result.refusal.empty()) return result;
    event.mark = kLocatingMark;
    if (newEnd) newEnd->mark = kSelectedMark;
    return ReplaceAndLocate(track, events, event.tick, kUiStepChangeEvent);
}

std::vector<std::string> AddableEventKinds() {
    std::vector<std::string> names;
    for (const AddableKind& kind : kAddableKinds) {
        MidiEvent event{};
        event.status = kind.status;
        names.push_back(KindText(event));
    }
    return names;
}

EventEditResult AddEvent(uint32_t track, size_t kind, uint32_t tick, int channel) {
    if (kind >= std::size(kAddableKinds) || channel < 0 || channel >= kMidiChannels) return EventEditResult{};
    const AddableKind& added = kAddableKinds[kind];
    const EventCopy copy(Song(), track);
    std::vector<MidiEvent> events(copy.events, copy.events + copy.count);
    // The old selection goes, so that the new event, with its end if it is a note, is the only one
    // selected afterwards.
    for (MidiEvent& event : events) event.mark = 0;
    std::vector<uint8_t> block = added.bytes;
    MidiEvent event{};
    event.tick = tick;
    event.status = added.status;
    event.mark = kLocatingMark;
    event.length = static_cast<uint8_t>(block.size());
    if (IsBlockStatus(added.status)) {
        // The event only points to its bytes, so `block` must stay unchanged until the track has
        // been replaced.
        event.data.block = block.empty() ? nullptr : block.data();
    } else {
        std::copy(block.begin(), block.end(), event.data.bytes);
        SetEventChannel(event, channel);
    }
    events.push_back(event);
    if (IsNoteStatus(added.status)) {
        // The note's end: a note-on of velocity 0, as the piano roll draws them.
        const uint64_t division = MidiGet(Song(), MIDI_SONG_DIVISION);
        // The note is as long as the song's division, a quarter note, and at least one tick.
        const uint64_t lengthTicks = division == MIDI_FAILURE ? 1 : std::max<uint64_t>(division, 1);
        // Copied once the channel is set, so that the note-on and its end share channel and key.
        MidiEvent end = event;
        end.mark = kSelectedMark;
        end.data.bytes[1] = 0;
        end.tick = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{tick} + lengthTicks, UINT32_MAX));
        // The end was cut to the highest tick. A note that starts on that tick has no length left
        // and is not added.
        if (end.tick == tick) return EventEditResult{};
        events.push_back(end);
    }
    return ReplaceAndLocate(track, events, tick, kUiStepAddEvent);
}

bool RemoveSelectedEvents(uint32_t track) {
    const NoteSpanCopy notes(Song(), track);
    // The marks decide first, then the note-ons overrule their ends: a marked end stays when its
    // note-on is unmarked, and an unmarked end goes with a marked note-on. The end-of-track event
    // stays even when marked.
    std::vector<bool> drop(notes.copy.count, false);
    for (uint32_t i = 0; i < notes.copy.count; ++i)
        drop[i] = notes.copy.events[i].mark != 0 && !IsEndOfTrack(notes.copy.events[i]);
    // A note goes or stays whole, as its note-on is selected.
    for (uint32_t s = 0; s < notes.spans.count; ++s)
        if (notes.PartnerIsNote(s)) drop[notes.spans.records[s].last] = drop[notes.spans.records[s].first];
    std::vector<MidiEvent> kept;
    kept.reserve(notes.copy.count);
    for (uint32_t i = 0; i < notes.copy.count; ++i)
        if (!drop[i]) kept.push_back(notes.copy.events[i]);
    // With nothing to remove it returns before the bracket opens, so the player is not suspended
    // for it.
    if (kept.size() == notes.copy.count) return false;
    BeginEdit(UiString(kUiStepRemoveEvents).c_str());
    const bool done = EditReplaceEvents(track, static_cast<uint32_t>(kept.size()), kept.data());
    EndEdit();
    return done;
}
