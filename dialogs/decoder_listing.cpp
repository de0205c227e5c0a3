/*
 * Turns a song's events into lines of text, a piece at a time. StartListing reads the counts into
 * a ListingProgress, and ContinueListing appends to the caller's string while it steps through
 * header, track heading, windows of events and track end. The position lives in the
 * ListingProgress, so pieces from successive calls join into the text that SongListing builds in
 * one loop. Repeat ContinueListing with the same object until it returns false.
 */
#include "decoder_listing.h"

#include "engine_copies.h"
#include "midi_message.h"

#include <algorithm>

namespace {

// The first lines say how a zero byte is shown: 0xFF, as Latin-1 in UTF-8.
constexpr char kFirstLines[] = "'\xC3\xBF' replaces byte 0x00.\n\n";
constexpr uint8_t kZeroShownAs = 0xFF;
constexpr uint32_t kMinTextWidth = 2;
constexpr uint32_t kColumnGap = 2;
// A meta or system-exclusive event's length field shows at most this; the block may be longer.
constexpr uint32_t kLengthFieldMax = 255;
constexpr uint32_t kInlineBytesMax = 4;
// Events fetched from the engine at a time.
constexpr uint32_t kWindowEvents = 8192;
// Every kind that can be a block event: all meta kinds, system exclusive, and the kinds
// without a flag of their own (unknown meta types, F7).
constexpr uint64_t kBlockKinds = 0x7FFF | MIDI_FLAG_SYSTEM_EXCLUSIVE | MIDI_FILTER_OTHER;
constexpr char kHexDigitsUpper[] = "0123456789ABCDEF";
constexpr char kHexDigitsLower[] = "0123456789abcdef";

void AppendDecimal(std::string& text, uint64_t value) {
    char digits[20];
    int n = 0;
    // Digits come out lowest first and are then appended in reverse: 480 is stored as 0, 8, 4.
    // Testing at the end makes 0 give one digit.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) text += digits[--n];
}

void AppendStatus(std::string& text, uint8_t status) {
    if (status >= 0x10) text += kHexDigitsLower[status >> 4];
    text += kHexDigitsLower[status & 0x0F];
}

void AppendShownByte(std::string& text, uint8_t byte) {
    // BuildPiece in the decoder window passes the text on as a C string, which a zero byte would
    // cut short.
    switch (byte) {
    case 0x00: byte = kZeroShownAs; break;
    case '\n': case '\r': case '\v': case '\f': byte = ' '; break;
    default: break;
    }
    if (byte < 0x80) {
        text += static_cast<char>(byte);
    } else {
        // Two UTF-8 bytes for 0x80 to 0xFF: 0xFF gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3F = 0xBF.
        text += static_cast<char>(0xC0 | byte >> 6);
        text += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

void AppendEventLine(std::string& text, const MidiEvent& event, uint32_t blockSize, uint32_t textWidth) {
    AppendDecimal(text, event.tick);
    text += ":\t";
    AppendStatus(text, event.status);
    text += '\t';
    const uint8_t* bytes = event.data.bytes;
    uint32_t size = std::min<uint32_t>(event.length, kInlineBytesMax);
    if (IsBlockStatus(event.status)) {
        bytes = event.data.block;
        size = bytes ? blockSize : 0;
        if (event.status != MIDI_META_TEMPO) {
            for (uint32_t i = 0; i < size; ++i) AppendShownByte(text, bytes[i]);
            // With a text width of 4, a block of 3 bytes gets 4 + 2 - 3 = 3 blanks. A block longer
            // than the width gets just the gap, as the unsigned subtraction could wrap.
            text.append(size <= textWidth ? textWidth + kColumnGap - size : kColumnGap, ' ');
        }
    }
    for (uint32_t i = 0; i < size; ++i) {
        text += kHexDigitsUpper[bytes[i] >> 4];
        text += kHexDigitsUpper[bytes[i] & 0x0F];
        text += ' ';
    }
    text += '\n';
}

// The greatest length field of the track's block events, at least kMinTextWidth.
uint32_t TextWidth(MidiSong* song, uint32_t track, uint32_t eventCount) {
    uint32_t width = kMinTextWidth;
    // eventCount - 1 below would wrap for an empty track.
    if (eventCount == 0) return width;
    FilterCopy blocks(song, track, 0, eventCount - 1, MIDI_UNIT_INDEX, kBlockKinds);
    for (uint32_t r = 0; r < blocks.count; ++r) {
        const uint32_t index = static_cast<uint32_t>(blocks.records[r].first);
        const uint64_t status = MidiEventGet(song, track, index, MIDI_EVENT_STATUS);
        if (status == MIDI_FAILURE || !IsBlockStatus(static_cast<uint8_t>(status))) continue;
        const uint64_t size = MidiEventGet(song, track, index, MIDI_EVENT_LENGTH);
        if (size != MIDI_FAILURE) width = std::max(width, static_cast<uint32_t>(std::min<uint64_t>(size, kLengthFieldMax)));
    }
    return width;
}

// Lists the next window of the track's events; the number listed, 0 when the engine refused.
uint32_t ListWindow(ListingProgress& progress, std::string& text, uint32_t budget) {
    const uint32_t first = progress.nextEvent;
    // Needs a budget of at least 1 and an unlisted event, as ContinueListing ensures; a minimum of
    // 0 would put last before first. With first 8192, 10000 events and a large budget, last is
    // 9999.
    const uint32_t last = first + std::min({budget, kWindowEvents, progress.trackEvents - first}) - 1;
    EventCopy window(progress.song, progress.track, first, last);
    if (window.count != last - first + 1) return 0;
    for (uint32_t k = 0; k < window.count; ++k) {
        const MidiEvent& event = window.events[k];
        uint32_t blockSize = event.length;
        // 255 may stand for a longer block, so the engine is asked for the real size; if that
        // fails, 255 is used.
        if (IsBlockStatus(event.status) && event.length == kLengthFieldMax) {
            const uint64_t size = MidiEventGet(progress.song, progress.track, first + k, MIDI_EVENT_LENGTH);
            if (size != MIDI_FAILURE) blockSize = static_cast<uint32_t>(size);
        }
        AppendEventLine(text, event, blockSize, progress.textWidth);
    }
    return window.count;
}

}  // namespace

ListingProgress StartListing(MidiSong* song) {
    ListingProgress progress;
    progress.song = song;
    const uint64_t tracks = MidiGet(song, MIDI_SONG_TRACK_COUNT);
    const uint64_t events = MidiGet(song, MIDI_SONG_EVENT_COUNT);
    progress.trackCount = tracks == MIDI_FAILURE ? 0 : static_cast<uint32_t>(tracks);
    progress.eventTotal = events == MIDI_FAILURE ? 0 : events;
    return progress;
}

bool ContinueListing(ListingProgress& progress, std::string& text, uint32_t eventBudget) {
    // A budget of 0 would never enter the loop, and a caller repeating the call would not finish.
    uint32_t budget = std::max(eventBudget, 1u);
    if (!progress.headerWritten) {
        text += kFirstLines;
        progress.headerWritten = true;
    }
    // Headings and track ends cost no budget. When the last event uses it up, the loop stops
    // before done is set: with one track of 3 events and a budget of 3, a second call ends the
    // track and completes the listing.
    while (!progress.done && budget > 0) {
        if (progress.track >= progress.trackCount) {
            progress.done = true;
        } else if (!progress.trackStarted) {
            progress.trackEvents = TrackEventCount(progress.song, progress.track);
            // Measured over the whole track before its first line, so the hex column does not
            // shift between pieces.
            progress.textWidth = TextWidth(progress.song, progress.track, progress.trackEvents);
            progress.nextEvent = 0;
            progress.trackStarted = true;
            text += "Track ";
            AppendDecimal(text, progress.track);
            text += ":\n";
        } else if (progress.nextEvent < progress.trackEvents) {
            const uint32_t listed = ListWindow(progress, text, budget);
            // A window the engine refused ends the track's lines there.
            progress.nextEvent = listed ? progress.nextEvent + listed : progress.trackEvents;
            progress.eventsListed += listed;
            budget -= std::min(budget, listed);
        } else {
            text += "\n\n";
            ++progress.track;
            progress.trackStarted = false;
        }
    }
    return !progress.done;
}

int ListingPercent(const ListingProgress& progress) {
    if (progress.done) return 100;
    if (progress.eventTotal == 0) return 0;
    // 99 is the most until done is set, since the last track's end may still be unwritten.
    return static_cast<int>(std::min<uint64_t>(progress.eventsListed * 100 / progress.eventTotal, 99));
}

std::string SongListing(MidiSong* song) {
    std::string text;
    ListingProgress progress = StartListing(song);
    while (ContinueListing(progress, text, UINT32_MAX)) {
    }
    return text;
}
