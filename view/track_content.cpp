#include "view.h"

#include "appearance.h"
#include "drawing_objects.h"
#include "drum_tracks.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "paint_index.h"
#include "program_names.h"
#include "signatures.h"
#include "text_resources.h"
#include "track_summaries.h"
#include "velocity_tools.h"
#include "view_internal.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every kind singly, notes as spans, tempo as segments.
constexpr uint64_t kPaintFilter = MIDI_FILTER_ALL_LISTED | MIDI_FILTER_NOTE_SPAN | MIDI_FLAG_TEMPO;
constexpr int kLabelRowHeight = 11;
constexpr double kLeftMarginPixels = 96;  // a record ending further left of the view is not drawn
constexpr int kIconOffsetX = 4, kIconOffsetY = 2;
constexpr double kLaneBarQuarters = 0.0625;  // a lane bar is a sixteenth of a quarter note wide
constexpr int kLaneBarBase = 127;
constexpr int kPitchBendScale = 129;  // 14-bit bend to 0..127
constexpr uint32_t kMicrosPerMinute = 60000000;

enum class LabelText { kMetaText, kTempo, kProgram, kTimeSignature, kKeySignature, kOtherBlock, kOtherShort };
struct LabelKind {
    uint64_t kind;
    uint32_t colour;
    int icon;
    LabelText text;
};
constexpr LabelKind kLabelKinds[] = {
    {MIDI_FLAG_TEXT, 0xFF0000, kCategoryText, LabelText::kMetaText},
    {MIDI_FLAG_LYRIC, 0x008000, kCategoryLyric, LabelText::kMetaText},
    {MIDI_FLAG_MARKER, 0x0000FF, kCategoryMarker, LabelText::kMetaText},
    {MIDI_FLAG_CUE_POINT, 0x808000, kCategoryCuePoint, LabelText::kMetaText},
    {MIDI_FLAG_TEMPO, 0x000000, kCategoryTempo, LabelText::kTempo},
    {MIDI_FLAG_PROGRAM_CHANGE, 0x000000, kCategoryProgram, LabelText::kProgram},
    {MIDI_FLAG_CHANNEL_PREFIX, 0x800080, kCategoryOther, LabelText::kOtherBlock},
    {MIDI_FLAG_SMPTE_OFFSET, 0x800080, kCategoryOther, LabelText::kOtherBlock},
    {MIDI_FLAG_TIME_SIGNATURE, 0x800080, kCategoryOther, LabelText::kTimeSignature},
    {MIDI_FLAG_KEY_SIGNATURE, 0x800080, kCategoryOther, LabelText::kKeySignature},
    {MIDI_FLAG_SEQUENCER_SPECIFIC, 0x800080, kCategoryOther, LabelText::kOtherBlock},
    {MIDI_FLAG_SYSTEM_EXCLUSIVE, 0x800080, kCategoryOther, LabelText::kOtherBlock},
    {MIDI_FLAG_KEY_PRESSURE, 0x800080, kCategoryOther, LabelText::kOtherShort},
    {MIDI_FLAG_CHANNEL_PRESSURE, 0x800080, kCategoryOther, LabelText::kOtherShort},
    {MIDI_FLAG_TIME_CODE, 0x800080, kCategoryOther, LabelText::kOtherShort},
    {MIDI_FLAG_SONG_POSITION, 0x800080, kCategoryOther, LabelText::kOtherShort},
    {MIDI_FLAG_SONG_SELECT, 0x800080, kCategoryOther, LabelText::kOtherShort},
    {MIDI_FLAG_TUNE_REQUEST, 0x800080, kCategoryOther, LabelText::kOtherShort},
    {MIDI_FLAG_ACTIVE_SENSING, 0x800080, kCategoryOther, LabelText::kOtherShort},
};

const LabelKind* FindLabelKind(uint64_t kind) {
    for (const LabelKind& k : kLabelKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

const uint8_t* EventBytes(const MidiEvent& e) {
    const bool block = e.status < 0x80 || e.status == kSysExStatus || e.status == kSysExEscapeStatus;
    return block ? e.data.block : e.data.bytes;
}

std::string Hex2(unsigned value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// An event of the other kinds that carries a block: its status and bytes in hex.
std::string BlockLabel(const MidiEvent& e) {
    const uint8_t* bytes = EventBytes(e);
    std::string text = UiString(kUiEventStatus) + Hex2(e.status) + "): ";
    for (int i = 0; bytes && i < e.length; ++i) text += "0x" + Hex2(bytes[i]) + " ";
    return text;
}

struct BankState {
    int msb = -1, lsb = -1;
};

std::string LabelTextOf(const LabelKind& kind, const MidiEvent& e, const BankState& bank) {
    const uint8_t* bytes = EventBytes(e);
    switch (kind.text) {
    case LabelText::kMetaText: {
        if (!bytes) return std::string();
        const auto* end = std::find(bytes, bytes + e.length, uint8_t{0});
        return std::string(reinterpret_cast<const char*>(bytes), end - bytes);
    }
    case LabelText::kTempo: {
        // A tempo without its three bytes, or of 0, has no rate to show.
        const uint32_t tempo = bytes && e.length >= 3 ? uint32_t{bytes[0]} << 16 | uint32_t{bytes[1]} << 8 | bytes[2] : 0;
        return (tempo ? std::to_string(kMicrosPerMinute / tempo) : std::string("?")) + UiString(kUiBpm);
    }
    case LabelText::kProgram: {
        const int program = e.data.bytes[0];
        std::string name = LookupInstrumentName(bank.msb, bank.lsb, program);
        if (!name.empty()) return name;
        return UiString(kUiUnknownInstrument) + UiString(kUiBankPrefix) + std::to_string(bank.lsb != -1 ? bank.lsb : bank.msb) +
               UiString(kUiProgramLabel) + std::to_string(program);
    }
    case LabelText::kTimeSignature:
    case LabelText::kKeySignature: {
        // A signature the program cannot read shows its bytes, as the other events do.
        std::string text = kind.text == LabelText::kTimeSignature ? TimeSignatureLabel(bytes, e.length)
                                                                  : KeySignatureLabel(bytes, e.length);
        return text.empty() ? BlockLabel(e) : text;
    }
    case LabelText::kOtherBlock: return BlockLabel(e);
    case LabelText::kOtherShort:
        return UiString(kUiEventStatus) + Hex2(e.status) + "): 0x" + Hex2(e.data.bytes[0]) + " 0x" + Hex2(e.data.bytes[1]);
    }
    return std::string();
}

// The outline of a marked note that a resize or move is carrying along.
void DrawDragOutline(int64_t t, int64_t u, int key, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const ViewState& v = g_view;
    const double dx = v.dragTickDelta * v.pixelsPerTick;
    if (v.dragState == kDragResize) {
        const bool atStart = v.resizedEndTick == t, atEnd = v.resizedEndTick == u;
        if (key != v.anchorKey || !(atStart || atEnd)) return;
        if (atStart) {
            x1 = TruncToInt(x1 + dx);
            if (atEnd) x2 = TruncToInt(x2 + dx);
        } else {
            x2 = TruncToInt(x2 + dx);
        }
        const bool possible = (atStart && t + v.dragTickDelta >= 0) || (atEnd && u + v.dragTickDelta >= 0);
        if (y1 >= v.notes.top && y2 <= v.notes.bottom)
            DrawBox(x1, y1 - 1, x2, y2 + 1, possible ? kPenDotted : kPenRed, kBrushHollow);
    } else if (v.dragState == kDragMove) {
        const double dy = v.dragKeyDelta * v.pixelsPerKey;
        x1 = TruncToInt(x1 + dx), x2 = TruncToInt(x2 + dx);
        y1 = TruncToInt(y1 - dy), y2 = TruncToInt(y2 - dy);
        const int movedKey = key + v.dragKeyDelta;
        const bool impossible = t + v.dragTickDelta < 0 || u + v.dragTickDelta < 0 || movedKey < 0 || movedKey > 127;
        if (y1 >= v.notes.top && y2 <= v.notes.bottom)
            DrawBox(x1, y1, x2, y2, impossible ? kPenRed : kPenDotted, kBrushHollow);
    }
}

// A drum track's hit: a diamond as high as the key's row, centred on the note's start, whatever
// the note's length and the zoom.
void DrawDrumHit(int32_t x, int32_t top, int32_t bottom, Brush brush) {
    std::vector<ViewBox> rows;
    const int32_t height = bottom - top;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t half = std::min(row, height - 1 - row);
        // Without a pen a box fills one pixel less each way.
        rows.push_back({x - half, top + row, x + half + 2, top + row + 2});
    }
    DrawBoxes(rows, kPenNull, brush);
}

// The index of the last event at or before the tick, by halving on the song's event ticks;
// -1 when even the first event lies after it.
int64_t LastIndexAtOrBefore(MidiSong* song, uint16_t track, uint64_t count, int64_t tick) {
    int64_t low = -1, high = static_cast<int64_t>(count) - 1;
    while (low < high) {
        const int64_t middle = low + (high - low + 1) / 2;
        const uint64_t t = MidiEventGet(song, track, static_cast<uint32_t>(middle), MIDI_EVENT_TICK);
        if (t != MIDI_FAILURE && static_cast<int64_t>(t) <= tick)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// The first index the paint reads: its events from there on are drawn as a pass from the
// track's start draws them, and the ones before it would not be drawn at all.
int64_t PaintStartIndex(MidiSong* song, uint16_t track, uint32_t count, int64_t leftmost) {
    const ViewState& v = g_view;
    // With no event left of the edge the pass starts at the track's start, whatever the track
    // holds further on, which is then left unread.
    if (LastIndexAtOrBefore(song, track, count, leftmost - 1) < 0) return 0;
    // A note starting further left of the edge than the track's longest note lasts ends before it.
    int64_t start = LastIndexAtOrBefore(song, track, count, leftmost - int64_t{TrackNoteSpans(track).longestTicks} - 1) + 1;
    const TrackPaintIndex& index = PaintIndexOfTrack(track);
    for (const TrackPaintIndex::Label& label : index.labels) {
        if (label.index >= start) break;
        if (int64_t{label.tick} + TruncToInt(ViewTextWidth(label.text) / v.pixelsPerTick + 1) >= leftmost) {
            start = label.index;
            break;
        }
    }
    const auto gap = std::lower_bound(index.pairingGaps.begin(), index.pairingGaps.end(), start,
                                      [](const TrackPaintIndex::PairingGap& g, int64_t i) { return g.throughIndex < i; });
    if (gap != index.pairingGaps.end() && gap->afterIndex < start) start = gap->afterIndex;
    return start;
}

// The bank select state in force at the index.
BankState BankStateAt(uint16_t track, int64_t index) {
    const std::vector<TrackPaintIndex::BankSelect>& selects = PaintIndexOfTrack(track).bankSelects;
    const auto next = std::lower_bound(selects.begin(), selects.end(), index,
                                       [](const TrackPaintIndex::BankSelect& b, int64_t i) { return b.index < i; });
    if (next == selects.begin()) return BankState{};
    return BankState{std::prev(next)->msb, std::prev(next)->lsb};
}

}  // namespace

TrackPaintIndex MakePaintIndex(uint32_t track) {
    TrackPaintIndex result;
    MidiSong* song = g_document.song;
    const EventCopy copy(song, track);
    const FilterCopy records(song, track, copy, kPaintFilter);
    // The note-ons of each key, the ones the filter passes over included.
    std::vector<std::vector<uint32_t>> noteOns(kMidiKeys);
    for (uint32_t i = 0; i < copy.count; ++i) {
        const MidiEvent& e = copy.events[i];
        if ((e.status & kStatusKindMask) == kNoteOnStatus && e.data.bytes[1] != 0 && e.data.bytes[0] < kMidiKeys)
            noteOns[e.data.bytes[0]].push_back(i);
    }
    BankState bank;
    for (uint32_t r = 0; r < records.count; ++r) {
        const MidiFilterRecord& record = records.records[r];
        if (record.first < 0 || record.first >= copy.count) continue;
        const uint32_t first = static_cast<uint32_t>(record.first);
        const MidiEvent& e = copy.events[first];
        const LabelKind* label = nullptr;
        if (record.kind == MIDI_FILTER_NOTE_SPAN) {
            // A later note-on of the key before this note's end: a pass starting between them
            // would give this note's end to that note.
            const std::vector<uint32_t>& ons = noteOns[e.data.bytes[0]];
            const auto afterEnd = std::upper_bound(ons.begin(), ons.end(), record.last);
            if (afterEnd != ons.begin() && *std::prev(afterEnd) > first) {
                const uint32_t through = *std::prev(afterEnd);
                if (!result.pairingGaps.empty() && first <= result.pairingGaps.back().throughIndex)
                    result.pairingGaps.back().throughIndex = std::max(result.pairingGaps.back().throughIndex, through);
                else
                    result.pairingGaps.push_back({first, through});
            }
        } else if (record.kind == MIDI_FLAG_CONTROL_CHANGE) {
            const uint8_t controller = e.data.bytes[0], value = e.data.bytes[1];
            if (controller != kBankSelectMsbController && controller != kBankSelectLsbController) continue;
            (controller == kBankSelectMsbController ? bank.msb : bank.lsb) = value;
            result.bankSelects.push_back({first, bank.msb, bank.lsb});
        } else if ((label = FindLabelKind(record.kind)) != nullptr) {
            result.labels.push_back({first, e.tick, LabelTextOf(*label, e, bank)});
        }
    }
    return result;
}

std::string EventLabel(uint64_t kind, const MidiEvent& event, int bankMsb, int bankLsb) {
    const LabelKind* label = FindLabelKind(kind);
    return label ? LabelTextOf(*label, event, BankState{bankMsb, bankLsb}) : std::string();
}

std::string LookupInstrumentName(int bankMsb, int bankLsb, int program) {
    return ProgramName(bankMsb, bankLsb, program);
}

int32_t DrawTrackContent() {
    const ViewState& v = g_view;
    int32_t tip = v.valueTipShown ? v.valueTipValue : -1;
    MidiSong* song = g_document.song;
    const uint32_t count = TrackEventCount(song, v.currentTrack);
    if (count == 0) return tip;

    // In 64 bits: the view may stand at the last tick a 32-bit scroll position reaches.
    const int64_t limit =
        static_cast<int64_t>(static_cast<double>(v.scrollTick) + v.visibleTicks + ScrollBarWidth() / v.pixelsPerTick);
    const int64_t m = TruncToInt(Scaled(kLeftMarginPixels) / v.pixelsPerTick);
    const int64_t leftmost = int64_t{v.scrollTick} - m;
    // Events right of the limit are never drawn, so only the events up to it are fetched. A
    // note that ends beyond them then reaches the track's last event, also beyond the limit;
    // a move outline needs the true end, so a move fetches the whole track.
    const bool whole = v.dragState == kDragMove;
    const int64_t lastIndex = whole ? static_cast<int64_t>(count) - 1 : LastIndexAtOrBefore(song, v.currentTrack, count, limit);
    if (lastIndex < 0) return tip;
    const int64_t firstIndex = whole ? 0 : std::min(PaintStartIndex(song, v.currentTrack, count, leftmost), lastIndex);
    const EventCopy copy(song, v.currentTrack, static_cast<uint64_t>(firstIndex), static_cast<uint64_t>(lastIndex));
    if (copy.count == 0) return tip;
    const FilterCopy records(song, v.currentTrack, static_cast<uint64_t>(firstIndex), static_cast<uint64_t>(lastIndex),
                             MIDI_UNIT_INDEX, kPaintFilter);
    const uint64_t endTick = MidiTrackGet(song, v.currentTrack, MIDI_TRACK_END_TICK);
    const int64_t trackEndTick = endTick == MIDI_FAILURE ? copy.events[copy.count - 1].tick : static_cast<int64_t>(endTick);

    BankState bank = firstIndex > 0 ? BankStateAt(v.currentTrack, firstIndex) : BankState{};
    const bool drums = IsDrumTrack(v.currentTrack);
    int64_t lastLabelEnd = 0;
    int labelRow = 0;
    const double laneBarWidth = v.pixelsPerTick * ViewDivision() * kLaneBarQuarters + 1;
    for (uint32_t r = 0; r < records.count; ++r) {
        const MidiFilterRecord& record = records.records[r];
        // The filter gives the events' indices in the track, the copy holds them from firstIndex.
        const int64_t first = record.first - firstIndex, last = record.last - firstIndex;
        if (first < 0 || first >= copy.count) continue;
        const MidiEvent& e = copy.events[first];
        const int64_t t = e.tick;
        if (t > limit) break;

        // The kind's own state first (bank selects count even left of the view), then the
        // width in ticks decides whether anything of the record shows.
        const LabelKind* label = nullptr;
        std::string text;
        bool hasLaneValue = false;
        int laneValue = 0;
        int64_t width = 0, u = t;
        if (record.kind == MIDI_FILTER_NOTE_SPAN) {
            u = last >= 0 && last < copy.count ? int64_t{copy.events[last].tick} : trackEndTick;
            width = u - t;
            if (t + width < leftmost) continue;
            if (v.controllerLane == kLaneVelocity) hasLaneValue = true, laneValue = ShownVelocity(v.currentTrack, e);
        } else if (record.kind == MIDI_FLAG_CONTROL_CHANGE) {
            const uint8_t controller = e.data.bytes[0], value = e.data.bytes[1];
            if (controller == kBankSelectMsbController) bank.msb = value;
            if (controller == kBankSelectLsbController) bank.lsb = value;
            if (controller == v.controllerLane) hasLaneValue = true, laneValue = value;
        } else if (record.kind == MIDI_FLAG_PITCH_BEND) {
            if (v.controllerLane == kLanePitchBend)
                hasLaneValue = true, laneValue = (e.data.bytes[1] * 128 + e.data.bytes[0]) / kPitchBendScale;
        } else if ((label = FindLabelKind(record.kind)) != nullptr) {
            text = LabelTextOf(*label, e, bank);
            width = TruncToInt(ViewTextWidth(text) / v.pixelsPerTick + 1);
        } else {
            continue;
        }
        if (t + width < leftmost) continue;

        const double realX = TickToRealX(static_cast<double>(t));
        const int32_t x = TruncToInt(realX);
        if (label) {
            labelRow = t < lastLabelEnd ? labelRow + 1 : 0;
            lastLabelEnd = std::max(lastLabelEnd, t + width);
            const int32_t y = v.notes.top + Scaled(kLabelRowHeight) * labelRow;
            if (y < v.notes.bottom) DrawViewText(x, y, text, label->colour, false, false);
        }
        if (record.kind == MIDI_FILTER_NOTE_SPAN) {
            const int key = e.data.bytes[0];
            const int32_t y1 = TruncToInt((v.topKey - key) * v.pixelsPerKey + v.notes.top);
            const int32_t y2 = TruncToInt(y1 + v.pixelsPerKey);
            // A row may reach 4 pixels below the note area, never above it.
            if (y1 >= v.notes.top && y2 <= v.notes.bottom + 4) {
                const int32_t x2 = TickToX(static_cast<double>(u));
                if (drums) DrawDrumHit(x, y1, y2, e.mark ? kBrushRed : kBrushBlue);
                else DrawBox(x, y1, x2, y2, kPenBlack, e.mark ? kBrushRed : kBrushBlue);
                if (e.mark && (v.dragState == kDragResize || v.dragState == kDragMove))
                    DrawDragOutline(t, u, key, x, y1, x2, y2);
            }
        }
        if (hasLaneValue) {
            const bool atMouse = t == v.mouseTick;
            if (atMouse && tip == -1) tip = e.data.bytes[1];
            DrawBox(x, v.lane.top + Scaled(kLaneBarBase - laneValue), TruncToInt(x + laneBarWidth), v.lane.bottom,
                    kPenBlack, atMouse ? kBrushRed : kBrushBlue);
        }
        if (label && !(v.dragState == kDragStrip && v.anchorTick == t && label->icon == v.eventCategory))
            DrawEventIcon(label->icon, TruncToInt(realX - Scaled(kIconOffsetX)), v.strip.top + Scaled(kIconOffsetY),
                          label->icon == v.eventCategory && v.mouseTick == t);
    }
    return tip;
}
