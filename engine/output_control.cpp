// Suspending, resuming and silencing the player, and bringing a track back in step with
// the play position (ChaseTrack).
#include "song_model.h"

#include "midi_out.h"

#include <cstring>

namespace {

constexpr uint32_t kControlChange = 0xB0;
constexpr uint32_t kProgramChange = 0xC0;
constexpr uint32_t kPitchBend = 0xE0;
constexpr uint32_t kAllSoundOff = 120;
constexpr int kChannels = 16;
constexpr int kControllers = 256;  // the whole range of a data byte

uint32_t AllSoundOff(int channel) { return kControlChange + channel + (kAllSoundOff << 8); }

}  // namespace

void SendShort(MidiSong& song, uint32_t message) { midi_out_send(song.midiOut, message); }

void SilenceAll(MidiSong& song) {
    for (int channel = 0; channel < kChannels; ++channel) SendShort(song, AllSoundOff(channel));
}

void SilenceTrackChannels(MidiSong& song, uint32_t trackNumber, bool channelsWithNotes) {
    bool hasNotes[kChannels] = {};
    const MidiTrack& track = song.tracks[trackNumber];
    for (uint32_t i = 0; i < track.eventCount; ++i)
        if ((track.events[i].status & 0xF0) == 0x90) hasNotes[track.events[i].status & 0x0F] = true;
    for (int channel = 0; channel < kChannels; ++channel)
        if (hasNotes[channel] == channelsWithNotes) SendShort(song, AllSoundOff(channel));
}

void ChaseTrack(MidiSong& song, uint16_t trackNumber) {
    MidiTrack& track = song.tracks[trackNumber];
    if (track.eventCount == 0) return;
    int16_t program[kChannels];
    int32_t bend[kChannels];
    int16_t controller[kChannels][kControllers];
    std::memset(program, 0xFF, sizeof program);  // -1: nothing seen
    std::memset(bend, 0xFF, sizeof bend);
    std::memset(controller, 0xFF, sizeof controller);

    uint32_t i = 0;
    for (; i < track.eventCount && track.events[i].tick < song.positionTicks; ++i) {
        const MidiEvent& e = track.events[i];
        int channel = e.status & 0x0F;
        switch (e.status & 0xF0) {
            case kControlChange: controller[channel][e.data.bytes[0]] = e.data.bytes[1]; break;
            case kProgramChange: program[channel] = e.data.bytes[0]; break;
            case kPitchBend: bend[channel] = e.data.bytes[0] | (e.data.bytes[1] << 8); break;
            default: break;
        }
    }
    track.playIndex = i;

    for (int channel = 0; channel < kChannels; ++channel) {
        if (program[channel] >= 0) SendShort(song, kProgramChange + channel + (uint32_t(program[channel]) << 8));
        if (bend[channel] >= 0) SendShort(song, kPitchBend + channel + (uint32_t(bend[channel]) << 8));
        for (int number = 0; number < kControllers; ++number)
            if (controller[channel][number] >= 0)
                SendShort(song, kControlChange + channel + (uint32_t(number) << 8) +
                                    (uint32_t(controller[channel][number]) << 16));
    }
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
