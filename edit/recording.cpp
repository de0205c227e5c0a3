#include "recording.h"

#include "channel_search.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "new_tracks.h"
#include "track_identity.h"

#include <algorithm>
#include <utility>

namespace {

constexpr ptrdiff_t kSysExPacketBytes = 200;  // with its length, below the 255 of a block's field
constexpr int kVarLenBits = 7;
constexpr uint8_t kVarLenMore = 0x80;
constexpr int kSixteenthsPerQuarter = 4;

uint64_t TicksToMicros(MidiSong* song, uint64_t tick) {
    return MidiQuery(song, 0, MIDI_UNIT_MICROSECONDS, MIDI_UNIT_TICKS, tick);
}

// The channel message as the track plays it.
std::vector<uint8_t> OnChannel(std::vector<uint8_t> bytes, int channel) {
    bytes[0] = ChannelStatus(StatusKind(bytes[0]), channel);
    return bytes;
}

bool IsNoteOn(const std::vector<uint8_t>& bytes) {
    return StatusKind(bytes[0]) == kNoteOnStatus && bytes[2] != 0;
}

bool IsNoteOff(const std::vector<uint8_t>& bytes) {
    return StatusKind(bytes[0]) == kNoteOffStatus || (StatusKind(bytes[0]) == kNoteOnStatus && bytes[2] == 0);
}

// A packet of a system-exclusive message as the engine keeps it: the length of its bytes as a
// variable-length quantity, then the bytes.
std::vector<uint8_t> SysExBlock(std::vector<uint8_t>::const_iterator from, std::vector<uint8_t>::const_iterator to) {
    const uint32_t length = static_cast<uint32_t>(to - from);
    std::vector<uint8_t> block;
    for (int shift = 4 * kVarLenBits; shift > 0; shift -= kVarLenBits) {
        if ((length >> shift) != 0) block.push_back(static_cast<uint8_t>(((length >> shift) & kDataByteMask) | kVarLenMore));
    }
    block.push_back(static_cast<uint8_t>(length & kDataByteMask));
    block.insert(block.end(), from, to);
    return block;
}

// The events of the take; `blocks` keeps the bytes their blocks point at.
std::vector<MidiEvent> TakeEvents(const Take& take, std::vector<std::vector<uint8_t>>* blocks) {
    std::vector<MidiEvent> events;
    for (const RecordedEvent& recorded : take.events) {
        MidiEvent event = {};
        event.tick = recorded.tick;
        event.status = recorded.bytes[0];
        if (event.status == kSysExStatus) {
            // A long message goes in as packets, F0 and then F7 ones, as a file splits it: a
            // block the editor hands the engine must fit its length field.
            for (auto from = recorded.bytes.begin() + 1; from != recorded.bytes.end();) {
                const auto to = from + std::min<ptrdiff_t>(recorded.bytes.end() - from, kSysExPacketBytes);
                blocks->push_back(SysExBlock(from, to));
                event.length = static_cast<uint8_t>(blocks->back().size());
                event.data.block = blocks->back().data();
                events.push_back(event);
                event.status = kSysExEscapeStatus;
                from = to;
            }
            continue;
        }
        event.length = static_cast<uint8_t>(recorded.bytes.size() - 1);
        std::copy(recorded.bytes.begin() + 1, recorded.bytes.end(), event.data.bytes);
        events.push_back(event);
    }
    return events;
}

// Takes away the track's channel messages from `fromTick` to `toTick`: a note that starts there
// goes with its end, wherever that lies; the end of a note that started before stays.
bool RemoveChannelMessages(MidiSong* song, uint16_t track, uint32_t fromTick, uint32_t toTick) {
    NoteSpanCopy notes(song, track);
    if (notes.copy.count == 0) return true;
    std::vector<bool> drop(notes.copy.count, false);
    for (uint32_t s = 0; s < notes.spans.count; ++s) {
        const MidiEvent& on = notes.On(s);
        if (on.tick < fromTick || on.tick > toTick) continue;
        drop[static_cast<size_t>(notes.spans.records[s].first)] = true;
        if (notes.PartnerIsNote(s)) drop[static_cast<size_t>(notes.spans.records[s].last)] = true;
    }
    std::vector<MidiEvent> kept;
    for (uint32_t i = 0; i < notes.copy.count; ++i) {
        const MidiEvent& event = notes.copy.events[i];
        const bool inRange = event.tick >= fromTick && event.tick <= toTick;
        if (drop[i] || (inRange && IsChannelStatus(event.status) && !IsNoteStatus(event.status))) continue;
        kept.push_back(event);
    }
    if (kept.size() == notes.copy.count) return true;
    return EditReplaceEvents(track, static_cast<uint32_t>(kept.size()), kept.data());
}

const Take* g_takeInProgress = nullptr;

bool HasRange(const TakeRange& range) { return range.endTick > range.startTick; }
bool Cycles(const Take& take) { return take.range.cycle && HasRange(take.range) && take.rangeEndUs > take.rangeStartUs; }
bool InRange(const Take& take, uint32_t tick) {
    return !HasRange(take.range) || (tick >= take.range.startTick && tick < take.range.endTick);
}

struct TakePlace {
    uint32_t tick;
    uint32_t pass;
};

// The tick nearest to `songUs`, never before `fromTick`.
uint32_t NearestTick(const Take& take, uint64_t songUs, uint32_t fromTick) {
    // The tempo map gives the tick at or before; the next one may lie nearer.
    const uint64_t before = MidiQuery(take.song, 0, MIDI_UNIT_TICKS, MIDI_UNIT_MICROSECONDS, songUs);
    if (before == MIDI_FAILURE) return fromTick;
    const uint64_t beforeUs = TicksToMicros(take.song, before);
    const uint64_t afterUs = TicksToMicros(take.song, before + 1);
    uint64_t tick = before;
    if (beforeUs != MIDI_FAILURE && afterUs != MIDI_FAILURE && afterUs - songUs < songUs - std::min(beforeUs, songUs))
        tick = before + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(tick, fromTick), UINT32_MAX - 1));
}

// Where the song stood when the arrival clock read `micros`: a cycle's song time runs from the
// range's start again at each pass.
TakePlace Place(const Take& take, int64_t micros) {
    if (micros <= take.startMicros) return {take.startTick, 0};
    uint64_t songUs = take.startSongUs + static_cast<uint64_t>(micros - take.startMicros);
    if (!Cycles(take) || songUs < take.rangeEndUs) return {NearestTick(take, songUs, take.startTick), 0};
    const uint64_t lengthUs = take.rangeEndUs - take.rangeStartUs;
    const uint64_t overUs = songUs - take.rangeEndUs;
    const uint64_t pass = std::min<uint64_t>(1 + overUs / lengthUs, UINT32_MAX);
    songUs = take.rangeStartUs + overUs % lengthUs;
    const uint32_t tick = std::min(NearestTick(take, songUs, take.range.startTick), take.range.endTick - 1);
    return {tick, static_cast<uint32_t>(pass)};
}

// Ends the held note of `off`'s key at `tick` (at the range's end at the latest), or a tick after
// it began when that is later.
void EndNote(Take* take, uint32_t tick, std::vector<uint8_t> off) {
    const uint8_t key = off[1];
    if (!take->held[key]) return;
    if (HasRange(take->range)) tick = std::min(tick, take->range.endTick);
    tick = std::max(tick, take->onTick[key] + 1);
    take->held[key] = false;
    take->freeTick[key] = tick;
    take->events.push_back(RecordedEvent{tick, std::move(off), take->onPass[key]});
    // Notes end in about the order they began, so the note goes in at or near the end.
    const NoteSpan note{take->onTick[key], tick, key};
    std::vector<NoteSpan>& spans = take->notes.spans;
    const auto place = std::upper_bound(spans.begin(), spans.end(), note.startTick,
                                        [](uint32_t startTick, const NoteSpan& n) { return startTick < n.startTick; });
    spans.insert(place, note);
    take->notes.longestTicks = std::max(take->notes.longestTicks, tick - note.startTick);
}

// Ends every key still held at `tick`, with a note-on of velocity 0.
void EndHeldNotes(Take* take, uint32_t tick) {
    const uint8_t off = ChannelStatus(kNoteOnStatus, take->channel);
    for (int key = 0; key < kMidiKeys; ++key)
        if (take->held[static_cast<size_t>(key)]) EndNote(take, tick, {off, static_cast<uint8_t>(key), 0});
}

// Starts a note of `on`'s key at `tick`: a key struck again without being let go ends its note
// first, and a note never begins before the key's last note ended.
void StartNote(Take* take, uint32_t tick, uint32_t pass, std::vector<uint8_t> on) {
    const uint8_t key = on[1];
    if (take->held[key]) EndNote(take, tick, {on[0], key, 0});
    tick = std::max(tick, take->freeTick[key]);
    take->held[key] = true;
    take->onTick[key] = tick;
    take->onPass[key] = pass;
    take->events.push_back(RecordedEvent{tick, std::move(on), pass});
}

// A cycle's new pass: the keys held from the pass before end at the range's end, and a key's
// next note may begin anywhere again.
void ReachPass(Take* take, uint32_t pass) {
    if (pass <= take->pass) return;
    EndHeldNotes(take, take->range.endTick);
    take->pass = pass;
    take->freeTick.fill(0);
}

// The notes of the take as drawn, from its events again.
void DrawnNotesFromEvents(Take* take) {
    take->notes.spans.clear();
    take->notes.longestTicks = 0;
    std::array<int64_t, 128> onTick;
    onTick.fill(-1);
    for (const RecordedEvent& event : take->events) {
        if (event.bytes[0] == kSysExStatus || !IsNoteStatus(event.bytes[0])) continue;
        const uint8_t key = event.bytes[1];
        if (IsNoteOn(event.bytes)) {
            onTick[key] = event.tick;
        } else if (onTick[key] >= 0) {
            const uint32_t startTick = static_cast<uint32_t>(onTick[key]);
            take->notes.spans.push_back(NoteSpan{startTick, event.tick, key});
            take->notes.longestTicks = std::max(take->notes.longestTicks, event.tick - startTick);
            onTick[key] = -1;
        }
    }
    std::stable_sort(take->notes.spans.begin(), take->notes.spans.end(),
                     [](const NoteSpan& a, const NoteSpan& b) { return a.startTick < b.startTick; });
}

// A pass records something: where passes replace each other, what the passes before it played
// goes.
void KeepPass(Take* take, uint32_t pass) {
    if (!take->range.passReplaces || pass <= take->keptPass) return;
    take->keptPass = pass;
    auto& events = take->events;
    events.erase(std::remove_if(events.begin(), events.end(), [pass](const RecordedEvent& e) { return e.pass < pass; }),
                 events.end());
    DrawnNotesFromEvents(take);
}

// The same controller, or the same kind of other channel message, as `a`.
bool SameValue(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a[0] != b[0]) return false;
    return StatusKind(a[0]) != kControlChangeStatus || a[1] == b[1];
}

// A message before the downbeat: notes wait for it, of every other value only the last is kept.
void HearCountIn(Take* take, const MidiInMessage& message, std::vector<uint8_t> bytes) {
    if (bytes[0] == kSysExStatus) {
        take->countInValues.push_back(std::move(bytes));
        return;
    }
    if (IsNoteOn(bytes)) {
        take->countInNotes[bytes[1]] = CountInNote{true, bytes[2], message.timeMicros, false, 0, {}};
        return;
    }
    if (IsNoteOff(bytes)) {
        CountInNote& note = take->countInNotes[bytes[1]];
        if (!note.played || note.ended) return;
        // Let go before the downbeat: only a note begun just before it is played on it.
        if (note.onMicros < take->startMicros - take->graceMicros) {
            note = CountInNote{};
            return;
        }
        note.ended = true;
        note.offMicros = message.timeMicros;
        note.off = std::move(bytes);
        return;
    }
    // Pressure on a key belongs to a note that has not begun yet.
    if (StatusKind(bytes[0]) == kKeyPressureStatus) return;
    auto& values = take->countInValues;
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&bytes](const std::vector<uint8_t>& v) { return SameValue(v, bytes); }),
                 values.end());
    values.push_back(std::move(bytes));
}

// The downbeat has come: what the count-in kept goes in there.
void SettleCountIn(Take* take) {
    if (take->settled) return;
    take->settled = true;
    // A punch that starts before its range records nothing of the count-in.
    if (!InRange(*take, take->startTick)) {
        take->countInValues.clear();
        take->countInNotes.fill(CountInNote{});
        return;
    }
    for (std::vector<uint8_t>& value : take->countInValues)
        take->events.push_back(RecordedEvent{take->startTick, std::move(value)});
    take->countInValues.clear();
    const uint8_t onStatus = ChannelStatus(kNoteOnStatus, take->channel);
    for (int key = 0; key < kMidiKeys; ++key) {
        CountInNote& note = take->countInNotes[static_cast<size_t>(key)];
        if (!note.played) continue;
        StartNote(take, take->startTick, 0, {onStatus, static_cast<uint8_t>(key), note.velocity});
        if (note.ended)
            EndNote(take, TakeTick(*take, take->startMicros + (note.offMicros - note.onMicros)), std::move(note.off));
        note = CountInNote{};
    }
}

}  // namespace

void ShowTakeInProgress(const Take* take) { g_takeInProgress = take; }
const Take* TakeInProgress() { return g_takeInProgress; }

Take BeginTake(MidiSong* song, uint16_t track, RecordMode mode, uint32_t startTick, int64_t startMicros,
               const TakeRange& range) {
    Take take;
    take.range = range;
    if (HasRange(range)) {
        const uint64_t rangeStartUs = TicksToMicros(song, range.startTick);
        const uint64_t rangeEndUs = TicksToMicros(song, range.endTick);
        take.rangeStartUs = rangeStartUs == MIDI_FAILURE ? 0 : rangeStartUs;
        take.rangeEndUs = rangeEndUs == MIDI_FAILURE ? 0 : rangeEndUs;
    }
    take.song = song;
    take.trackId = TrackId(song, track);
    take.mode = mode;
    take.channel = std::max(FindTrackChannelState(track, -1).channel, 0);
    take.startTick = startTick;
    const uint64_t startSongUs = TicksToMicros(song, startTick);
    take.startSongUs = startSongUs == MIDI_FAILURE ? 0 : startSongUs;
    take.startMicros = startMicros;
    const uint64_t division = MidiGet(song, MIDI_SONG_DIVISION);
    const uint64_t quarterUs = division == MIDI_FAILURE ? MIDI_FAILURE : TicksToMicros(song, startTick + division);
    if (quarterUs != MIDI_FAILURE && startSongUs != MIDI_FAILURE)
        take.graceMicros = static_cast<int64_t>((quarterUs - startSongUs) / kSixteenthsPerQuarter);
    return take;
}

uint32_t TakeTick(const Take& take, int64_t micros) { return Place(take, micros).tick; }

bool RecordMessage(Take* take, const MidiInMessage& message) {
    const std::vector<uint8_t>& bytes = message.bytes;
    if (bytes.empty()) return false;
    const bool sysEx = bytes[0] == kSysExStatus;
    if (!sysEx && (!IsChannelStatus(bytes[0]) || bytes.size() != static_cast<size_t>(1 + ShortMessageDataBytes(bytes[0]))))
        return false;
    std::vector<uint8_t> played = sysEx ? bytes : OnChannel(bytes, take->channel);
    if (!take->settled && message.timeMicros < take->startMicros) {
        HearCountIn(take, message, std::move(played));
        return true;
    }
    SettleCountIn(take);
    const TakePlace place = Place(*take, message.timeMicros);
    ReachPass(take, place.pass);
    if (!sysEx && IsNoteOff(played)) {
        EndNote(take, place.tick, std::move(played));
        return true;
    }
    // Outside a punch's range nothing begins.
    if (!InRange(*take, place.tick)) return false;
    KeepPass(take, place.pass);
    if (!sysEx && IsNoteOn(played)) {
        StartNote(take, place.tick, place.pass, std::move(played));
    } else {
        take->events.push_back(RecordedEvent{place.tick, std::move(played), place.pass});
    }
    return true;
}

void TakeReached(Take* take, int64_t nowMicros) {
    if (nowMicros < take->startMicros) return;
    SettleCountIn(take);
    ReachPass(take, Place(*take, nowMicros).pass);
}

bool FinishTake(Take* take, int64_t stopMicros, int32_t* newTrack) {
    if (newTrack != nullptr) *newTrack = -1;
    SettleCountIn(take);
    const TakePlace stop = Place(*take, stopMicros);
    ReachPass(take, stop.pass);
    EndHeldNotes(take, stop.tick);
    if (take->events.empty()) return false;
    // Replacing clears what the take played over: with a range, the range as far as the take
    // reached into it.
    uint32_t clearFrom = take->startTick, clearTo = take->startTick;
    if (HasRange(take->range)) {
        clearFrom = take->range.startTick;
        clearTo = stop.pass > 0 ? take->range.endTick - 1 : std::min(take->range.endTick - 1, std::max(stop.tick, clearFrom));
    } else {
        for (const RecordedEvent& event : take->events) clearTo = std::max(clearTo, event.tick);
    }
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<MidiEvent> events = TakeEvents(*take, &blocks);
    BeginEdit();
    // A take whose track is gone goes into a new one; there is nothing in it to replace.
    int32_t track = TrackWithId(take->song, take->trackId);
    if (track < 0) {
        track = AppendNamedTrack();
        if (newTrack != nullptr) *newTrack = track;
    } else if (take->mode == RecordMode::kReplace) {
        RemoveChannelMessages(take->song, static_cast<uint16_t>(track), clearFrom, clearTo);
    }
    const bool inserted =
        track >= 0 && EditInsertEvents(static_cast<uint32_t>(track), static_cast<uint32_t>(events.size()), events.data()) != 0;
    EndEdit();
    take->events.clear();
    return inserted;
}
