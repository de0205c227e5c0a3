// Suspending, resuming and silencing the player, and bringing a track back in step with
// the play position (ChaseTrack).
#include "song_model.h"

#include "midi_out.h"

#include <cstring>
#include <new>

namespace {

constexpr int kControllers = 256;  // the whole range of a data byte, so a malformed number fits too

uint32_t AllSoundOff(int channel) {
    return ShortMessageWord(ChannelStatus(kControlChangeStatus, channel), kAllSoundOffController);
}

}  // namespace

void SendShort(MidiSong& song, uint32_t message) { midi_out_send(song.midiOut, message); }

void SilenceAll(MidiSong& song) {
    for (int channel = 0; channel < kMidiChannels; ++channel) SendShort(song, AllSoundOff(channel));
    std::memset(song.soundingNotes, 0, sizeof song.soundingNotes);
}

void EndSoundingNotes(MidiSong& song) {
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        const uint8_t noteOff = ChannelStatus(kNoteOffStatus, channel);
        for (int key = 0; key < kMidiKeys; ++key)
            for (; song.soundingNotes[channel][key] > 0; --song.soundingNotes[channel][key])
                SendShort(song, ShortMessageWord(noteOff, static_cast<uint8_t>(key)));
    }
}

void SilenceTrackChannels(MidiSong& song, uint32_t trackNumber, bool channelsWithNotes) {
    bool hasNotes[kMidiChannels] = {};
    const MidiTrack& track = song.tracks[trackNumber];
    for (uint32_t i = 0; i < track.eventCount; ++i) {
        uint8_t status = track.events[i].status;
        if (StatusKind(status) == kNoteOnStatus) hasNotes[StatusChannel(status)] = true;
    }
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        if (hasNotes[channel] != channelsWithNotes) continue;
        SendShort(song, AllSoundOff(channel));
        std::memset(song.soundingNotes[channel], 0, sizeof song.soundingNotes[channel]);
    }
}

namespace {

// The messages that bring the channels to the state the track leaves in force before `tick`
// (programs, pitch bend, controllers), each handed to `emit` in channel order; returns the index
// of the track's first event not before `tick`.
template <typename Emit>
uint32_t ChaseState(const MidiTrack& track, double tick, Emit&& emit) {
    int16_t program[kMidiChannels];
    uint32_t bend[kMidiChannels] = {};  // the whole message; 0: nothing seen
    int16_t controller[kMidiChannels][kControllers];
    std::memset(program, 0xFF, sizeof program);  // -1: nothing seen
    std::memset(controller, 0xFF, sizeof controller);

    uint32_t i = 0;
    for (; i < track.eventCount && track.events[i].tick < tick; ++i) {
        const MidiEvent& e = track.events[i];
        int channel = StatusChannel(e.status);
        switch (StatusKind(e.status)) {
            case kControlChangeStatus: controller[channel][e.data.bytes[0]] = e.data.bytes[1]; break;
            case kProgramChangeStatus: program[channel] = e.data.bytes[0]; break;
            case kPitchBendStatus: bend[channel] = ShortMessageWord(e.status, e.data.bytes[0], e.data.bytes[1]); break;
            default: break;
        }
    }
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        uint8_t programChange = ChannelStatus(kProgramChangeStatus, channel);
        uint8_t controlChange = ChannelStatus(kControlChangeStatus, channel);
        if (program[channel] >= 0) emit(ShortMessageWord(programChange, static_cast<uint8_t>(program[channel])));
        if (bend[channel] != 0) emit(bend[channel]);
        for (int number = 0; number < kControllers; ++number)
            if (controller[channel][number] >= 0)
                emit(ShortMessageWord(controlChange, static_cast<uint8_t>(number),
                                      static_cast<uint8_t>(controller[channel][number])));
    }
    return i;
}

}  // namespace

void ChaseTrack(MidiSong& song, uint16_t trackNumber) {
    MidiTrack& track = song.tracks[trackNumber];
    if (track.eventCount == 0) return;
    track.playIndex = ChaseState(track, song.positionTicks, [&song](uint32_t message) { SendShort(song, message); });
}

void PrepareLoopChase(MidiSong& song) {
    LoopChase& chase = song.loopChase;
    // The same song and start need no new reading (the end and the player's moves change nothing).
    if (LoopsRange(song) && chase.changeId == song.changeId && chase.startTicks == song.loopStartTicks) return;
    chase.changeId = 0;
    if (!LoopsRange(song)) return;
    try {
        chase.messages.clear();
        chase.playIndices.assign(song.tracks.size(), 0);
        for (size_t t = 0; t < song.tracks.size(); ++t)
            chase.playIndices[t] = ChaseState(song.tracks[t], song.loopStartTicks,
                                              [&chase](uint32_t message) { chase.messages.push_back(message); });
    } catch (const std::bad_alloc&) {
        return;  // the jump chases the tracks itself
    }
    chase.startTicks = song.loopStartTicks;
    chase.changeId = song.changeId;
}

bool SendPreparedLoopChase(MidiSong& song) {
    const LoopChase& chase = song.loopChase;
    if (chase.changeId != song.changeId || chase.startTicks != song.loopStartTicks ||
        chase.playIndices.size() != song.tracks.size())
        return false;
    for (uint32_t message : chase.messages) SendShort(song, message);
    for (size_t t = 0; t < song.tracks.size(); ++t) song.tracks[t].playIndex = chase.playIndices[t];
    return true;
}

extern "C" {

MIDIEXPORT int32_t MIDIAPI MidiSuspend(MidiSong* handle, int32_t clockFlag) {
    // Holding the song's lock here means no player step is running when this returns.
    SongHandle song(handle);
    if (!song) return 0;
    song->suspended = 1;
    if (clockFlag != 0) song->lastCounter = 0;
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiResume(MidiSong* handle, int32_t chaseFlag) {
    SongHandle song(handle);
    if (!song) return 0;
    if (chaseFlag != 0)
        for (size_t t = 0; t < song->tracks.size(); ++t) ChaseTrack(*song, static_cast<uint16_t>(t));
    // An edit may have changed what the loop's jump finds in force.
    PrepareLoopChase(*song);
    song->suspended = 0;
    return 1;
}

MIDIEXPORT int32_t MIDIAPI MidiSilence(MidiSong* handle) {
    SongHandle song(handle);
    if (!song) return 0;
    SilenceAll(*song);
    return 1;
}

}  // extern "C"
