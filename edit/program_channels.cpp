#include "program_channels.h"

#include "channel_search.h"
#include "document.h"
#include "edit_bracket.h"
#include "engine_copies.h"
#include "midi_message.h"
#include "program_names.h"

#include <vector>

namespace {

MidiSong* Song() { return g_document.song; }

bool IsTick(int64_t tick) { return tick >= 0 && tick <= UINT32_MAX; }

// The kinds of records whose events play on the program's channel.
bool FollowsProgram(uint64_t kind) {
    return kind == MIDI_FILTER_NOTE_SPAN || kind == MIDI_FLAG_KEY_PRESSURE || kind == MIDI_FLAG_CONTROL_CHANGE ||
           kind == MIDI_FLAG_PROGRAM_CHANGE || kind == MIDI_FLAG_CHANNEL_PRESSURE || kind == MIDI_FLAG_PITCH_BEND;
}

// Puts the record's first event on `channel` when it is a channel message, and a note's end
// with it when that is a note event (a note without an end reaches the track's last event).
bool Rechannel(MidiEvent* events, const MidiFilterRecord& record, int channel) {
    bool changed = false;
    if (IsChannelStatus(events[record.first].status)) changed = SetEventChannel(events[record.first], channel);
    if (record.kind == MIDI_FILTER_NOTE_SPAN && IsNoteStatus(events[record.last].status))
        changed = SetEventChannel(events[record.last], channel) || changed;
    return changed;
}

void InsertProgramSet(uint16_t track, int64_t tick, const ProgramChoice& choice) {
    MidiEvent set[3] = {};
    for (MidiEvent& event : set) event.tick = static_cast<uint32_t>(tick);
    set[0].status = set[1].status = ChannelStatus(kControlChangeStatus, choice.channel);
    set[0].length = set[1].length = 2;
    set[0].data.bytes[0] = kBankSelectMsbController;
    set[0].data.bytes[1] = static_cast<uint8_t>(choice.bankMsb);
    set[1].data.bytes[0] = kBankSelectLsbController;
    set[1].data.bytes[1] = static_cast<uint8_t>(choice.bankLsb);
    set[2].status = ChannelStatus(kProgramChangeStatus, choice.channel);
    set[2].length = 1;
    set[2].data.bytes[0] = static_cast<uint8_t>(choice.program);
    EditInsertEvents(track, 3, set);
}

bool IsDataByte(int value) { return value >= 0 && value <= kDataByteMask; }

}  // namespace

bool ProgramChangeAt(uint16_t track, int64_t tick) {
    if (!IsTick(tick)) return false;
    const FilterCopy programs(Song(), track, static_cast<uint64_t>(tick), static_cast<uint64_t>(tick), MIDI_UNIT_TICKS,
                              MIDI_FLAG_PROGRAM_CHANGE);
    return programs.count > 0;
}

void ApplyProgramChannels(uint16_t track) {
    const EventCopy copy(Song(), track);
    if (copy.count == 0) return;
    const FilterCopy list(Song(), track, copy, MIDI_FILTER_ALL_LISTED | MIDI_FILTER_NOTE_SPAN);
    const ProgramChanges programs = ProgramChangesIn(copy.events, copy.count);
    bool changed = false;
    for (uint32_t r = 0; r < list.count; ++r) {
        const MidiFilterRecord& record = list.records[r];
        if (!FollowsProgram(record.kind)) continue;
        // By the tick, not the order: the engine sorts the control changes of a tick, a
        // program's bank selects among them, before its program change, and they join it.
        const int channel = ProgramChannelAt(programs, copy.events[record.first].tick);
        if (channel >= 0) changed = Rechannel(copy.events, record, channel) || changed;
    }
    if (changed) EditReplaceEvents(track, copy.count, copy.events);
}

bool RemoveProgram(uint16_t track, int64_t tick) {
    if (!ProgramChangeAt(track, tick)) return false;
    const EventCopy copy(Song(), track);
    // From the last event back to the program change before `tick`: indices, highest first,
    // so that removing one leaves the others' in place.
    std::vector<uint32_t> doomed;
    for (uint32_t i = copy.count; i-- > 0;) {
        const MidiEvent& event = copy.events[i];
        if (event.tick > tick || !IsChannelStatus(event.status)) continue;
        const uint8_t kind = StatusKind(event.status);
        if (kind == kProgramChangeStatus) {
            if (event.tick < tick) break;
            doomed.push_back(i);
        } else if (kind == kControlChangeStatus && (event.data.bytes[0] == kBankSelectMsbController ||
                                                    event.data.bytes[0] == kBankSelectLsbController)) {
            doomed.push_back(i);
        }
    }
    BeginEdit();
    for (uint32_t index : doomed) EditRemoveEvents(track, index, index, MIDI_UNIT_INDEX);
    ApplyProgramChannels(track);
    EndEdit();
    return true;
}

bool MoveProgram(uint16_t track, int64_t fromTick, int64_t toTick) {
    if (fromTick == toTick || !IsTick(toTick) || !ProgramChangeAt(track, fromTick)) return false;
    const TrackChannelState found = FindTrackChannelState(track, fromTick);
    ProgramChoice choice;
    choice.channel = found.channel;
    choice.bankMsb = found.bankMsb < 0 ? kVariationBankMsb : found.bankMsb;
    choice.bankLsb = found.bankLsb < 0 ? 0 : found.bankLsb;
    choice.program = found.program;
    BeginEdit();
    RemoveProgram(track, fromTick);
    InsertProgramSet(track, toTick, choice);
    ApplyProgramChannels(track);
    EndEdit();
    return true;
}

bool PlaceProgram(uint16_t track, int64_t tick, const ProgramChoice& choice) {
    if (!IsTick(tick) || choice.channel < 0 || choice.channel >= kMidiChannels || !IsDataByte(choice.bankMsb) ||
        !IsDataByte(choice.bankLsb) || !IsDataByte(choice.program))
        return false;
    BeginEdit();
    RemoveProgram(track, tick);
    InsertProgramSet(track, tick, choice);
    ApplyProgramChannels(track);
    EndEdit();
    return true;
}
