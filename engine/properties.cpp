// Song, track and event properties by numeric code.
#include "song_model.h"

#include <algorithm>

#include "midi_out.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads and changes a song's, a track's or an event's values by numeric code, passing every value
// as one 64-bit integer. Each exported function wraps the caller's pointer in a SongHandle, checks
// it together with any track number or event index, and then switches on the code; kFailure
// answers whatever is refused. Most setters return the value they replaced, read before the new
// one is stored. Signed fields are sign-extended, so -1 comes back as 64 one bits, and memory
// blocks come back as addresses. Setters that touch position, solo, loop or track order also
// update the state that depends on it.
uint64_t Signed(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

// The calloc blocks passed through here belong to the caller from then on: nothing in the song
// keeps a pointer to them.
uint64_t Address(const void* block) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block)); }

// Takes the tick of the last event in the array instead of searching for the highest, so it is the
// track's latest tick only while the events are in tick order. A track without events ends at 0.
uint32_t TrackEndTick(const MidiTrack& track) {
    return track.eventCount == 0 ? 0 : track.events[track.eventCount - 1].tick;
}

uint32_t SongEndTick(const MidiSong& song) {
    uint32_t end = 0;
    // The longest track decides: tracks ending at 480 and 960 and an empty one give 960. A song
    // without tracks gives 0.
    for (const MidiTrack& track : song.tracks) end = TrackEndTick(track) > end ? TrackEndTick(track) : end;
    return end;
}

// The header as the song property hands it out: two bytes longer than in a file, zero-filled.
constexpr size_t kHeaderCopyBytes = kFileHeaderBytes + 2;

uint64_t SongEncodedBytes(const MidiSong& song) {
    // Counts the header copy's size rather than a file's; callers size buffers by it.
    uint64_t sizeBytes = kHeaderCopyBytes;
    // The track size is widened before the addition, so a track close to 4 GiB cannot wrap the
    // sum.
    for (const MidiTrack& track : song.tracks) sizeBytes += kChunkHeaderBytes + uint64_t{EncodedTrackSize(track)};
    for (const ForeignChunk& chunk : song.foreignChunks) sizeBytes += kChunkHeaderBytes + chunk.bytes.size();
    return sizeBytes;
}

// PutFileHeader fills offsets 0 to 13, and the two bytes after them keep the zeros calloc gave
// them. The track count in the copy is the song's present one, not the one the file announced.
uint64_t HeaderCopy(const MidiSong& song) {
    auto* block = static_cast<uint8_t*>(std::calloc(kHeaderCopyBytes, 1));
    if (block == nullptr) return kFailure;
    PutFileHeader(song, block);
    return Address(block);
}

// Moves the play position: every track's next event and controller state, and the tempo
// in force there (kept as it was when no tempo event lies at or before the position).
void SetPosition(MidiSong& song, uint64_t ticks) {
    // The position is stored before anything else because ChaseTrack receives only the song and a
    // track number, and the clock calls at the end receive only the song. Moving those calls up
    // would have them work from the old position.
    song.positionTicks = static_cast<double>(ticks);
    song.positionUs = TicksToMicros(song, song.positionTicks);
    for (size_t t = 0; t < song.tracks.size(); ++t) ChaseTrack(song, static_cast<uint16_t>(t));
    TempoSegment segment = FindTempoSegment(song, SongTimeUnit::Ticks, song.positionTicks);
    if (segment.fromTempoEvent) SetTempo(song, segment.tempoUs);
    // What follows the song's clock moves with it; while playing it stops, moves and goes on.
    if (song.state == MIDI_STATE_PLAYING) {
        SendClockMessage(song, kClockStopStatus);
        StartClock(song);
    } else {
        SendSongPosition(song);
    }
}

// The lowest position of a soloed track, or kNoSolo: what song property 301 reports.
uint64_t FirstSoloedTrack(const MidiSong& song) {
    // More than one track can be soloed through MidiTrackSet; with tracks 2 and 5 soloed the
    // answer is 2. A zero count saves the scan.
    if (song.soloCount == 0) return MidiSong::kNoSolo;
    for (size_t t = 0; t < song.tracks.size(); ++t)
        if (song.tracks[t].soloed) return t;
    return MidiSong::kNoSolo;
}

// The first solo silences the channels the soloed track has no notes on: the player sends the
// other tracks' notes, note-offs included, no more.
void SetSoloed(MidiSong& song, uint16_t t, bool soloed) {
    MidiTrack& track = song.tracks[t];
    // A request that changes nothing must stop here, or soloCount would no longer equal the number
    // of soloed tracks. Soloing track 3, then 5, then 3 again leaves the count at 2, and only the
    // first of these calls silences channels.
    if ((track.soloed != 0) == soloed) return;
    track.soloed = soloed ? 1 : 0;
    song.soloCount = soloed ? song.soloCount + 1 : song.soloCount - 1;
    if (soloed && song.soloCount == 1) SilenceTrackChannels(song, t, false);
}

uint64_t EncodedTrackBlock(const MidiTrack& track) {
    uint32_t sizeBytes = EncodedTrackSize(track);
    // At least one byte is requested because calloc may return null for a size of zero, which
    // would be taken for a lack of memory. EncodeTrack gets no buffer length: it relies on
    // EncodedTrackSize having taken the same steps over the same, unchanged events.
    auto* block = static_cast<uint8_t*>(std::calloc(sizeBytes == 0 ? 1 : sizeBytes, 1));
    if (block == nullptr) return kFailure;
    EncodeTrack(track, block);
    return Address(block);
}

uint64_t ChunkHeaderBlock(const MidiTrack& track) {
    // The length is converted before the copy below, which takes the bytes just as they lie in
    // memory. A chunk header stores its length with the highest byte first, so 300 bytes of track
    // data read 00 00 01 2C.
    uint32_t lengthBigEndian = btldw(EncodedTrackSize(track));
    auto* block = static_cast<uint8_t*>(std::calloc(kChunkHeaderBytes, 1));
    if (block == nullptr) return kFailure;
    std::memcpy(block, track.chunkId, 4);
    std::memcpy(block + 4, &lengthBigEndian, 4);
    return Address(block);
}

uint64_t EventDataBlock(const MidiEvent& event) {
    bool isBlock = IsBlockStatus(event.status);
    // Block events give all the bytes of their block; other events keep their data inline, and at
    // most four bytes are taken from there.
    uint32_t sizeBytes = isBlock ? BlockSize(event) : (event.length < 4 ? event.length : 4);
    auto* block = static_cast<uint8_t*>(std::calloc(sizeBytes == 0 ? 1 : sizeBytes, 1));
    if (block == nullptr) return kFailure;
    // With a size of zero nothing is copied, as a block event without data may have no block to
    // read from. The caller still gets a valid one-byte allocation.
    if (sizeBytes > 0) std::memcpy(block, isBlock ? event.data.block : event.data.bytes, sizeBytes);
    return Address(block);
}

}  // namespace

extern "C" {

MIDIEXPORT uint64_t MIDIAPI MidiGet(MidiSong* handle, uint32_t code) {
    SongHandle song(handle);
    if (!song) return kFailure;
    switch (code) {
        case MIDI_SONG_DIVISION: return song->division;
        case MIDI_SONG_SOLO_TRACK: return FirstSoloedTrack(*song);
        // Times and the play position are kept as fractions and lose them only on the way out: a
        // position of 479.9 ticks is reported as 479.
        case MIDI_SONG_TICK_TIME: return TruncateToU64(song->tickTimeUs);
        case MIDI_SONG_IDLE_TIME: return TruncateToU64(song->idleTimeUs);
        case MIDI_SONG_ENCODED_SIZE: return SongEncodedBytes(*song);
        case MIDI_SONG_END_TICK: return SongEndTick(*song);
        case MIDI_SONG_LENGTH: return TruncateToU64(TicksToMicros(*song, SongEndTick(*song)));
        case MIDI_SONG_EVENT_COUNT: return SongEventTotal(*song);
        case MIDI_SONG_TRACK_COUNT: return song->tracks.size();
        case MIDI_SONG_POSITION_TIME: return TruncateToU64(song->positionUs);
        case MIDI_SONG_POSITION_TICKS: return TruncateToU64(song->positionTicks);
        case MIDI_SONG_TEMPO: return song->tempoUs;
        case MIDI_SONG_NOTIFY_WINDOW: return song->notifyWindow;
        case MIDI_SONG_NOTIFY_MESSAGE: return song->notifyMessage;
        case MIDI_SONG_NOTIFY_ARMED: return Signed(song->notifyArmed.load());
        // Unlike the fields passed through Signed, this one is zero-extended: a device id of -1
        // comes back as 4294967295.
        case MIDI_SONG_DEVICE_ID: return static_cast<uint32_t>(song->deviceId);
        // This is the song's own output and not a copy. The song goes on owning it, and it is
        // closed when another output is set.
        case MIDI_SONG_OUTPUT: return Address(song->midiOut);
        case MIDI_SONG_HEADER: return HeaderCopy(*song);
        case MIDI_SONG_LOOP: return Signed(song->loop);
        case MIDI_SONG_LOOP_START: return song->loopStartTicks;
        case MIDI_SONG_LOOP_END: return song->loopEndTicks;
        case MIDI_SONG_CLOCK_OUT: return Signed(song->clockOut);
        case MIDI_SONG_TIMER_PERIOD: return song->timerPeriodUs;
        // Suspension hides the underlying state, which stays in the song unchanged.
        case MIDI_SONG_STATE: return song->suspended ? MIDI_STATE_SUSPENDED : song->state;
        case MIDI_SONG_READY: return Signed(song->ready);
        case MIDI_SONG_TRACKS_ANNOUNCED:
            // The larger count wins: a file that announced 10 tracks but held 8 reports 10, and
            // one that announced 2 but held 5 reports 5.
            return std::max<uint64_t>(song->tracksAnnounced, song->tracks.size());
        case MIDI_SONG_CUT_SHORT: return song->cutShort ? 1 : 0;
        case MIDI_SONG_INSERT_ORDER: return song->insertOrder;
        case MIDI_SONG_CHANGE_ID: return song->changeId;
        default: return kFailure;
    }
}

MIDIEXPORT uint64_t MIDIAPI MidiSet(MidiSong* handle, uint32_t code, uint64_t value) {
    SongHandle song(handle);
    if (!song) return kFailure;
    uint64_t old;
    switch (code) {
        case MIDI_SONG_DIVISION:
            // Only the low 16 bits are stored, so they are what is tested: 0x10000 is refused as
            // zero, while 0x101E0 is stored as 480. Ticks could not be turned into time with a
            // division of zero.
            if ((value & 0xFFFF) == 0) return kFailure;
            old = song->division;
            song->division = static_cast<uint16_t>(value);
            song->changeId = NextChangeId();
            return old;
        case MIDI_SONG_SOLO_TRACK:
            if (value != MidiSong::kNoSolo && value >= song->tracks.size()) return kFailure;
            old = FirstSoloedTrack(*song);
            // All flags and the count are cleared first, so the SetSoloed call below counts from 0
            // to 1 and silences the other channels even if the same track was soloed before.
            // Passing kNoSolo just ends all soloing.
            for (MidiTrack& track : song->tracks) track.soloed = 0;
            song->soloCount = 0;
            if (value != MidiSong::kNoSolo) SetSoloed(*song, static_cast<uint16_t>(value), true);
            return old;
        case MIDI_SONG_POSITION_TIME:
            old = TruncateToU64(song->positionUs);
            // The time is cut down to a whole tick, so the position read back can be earlier than
            // the one asked for. With 480 ticks to a quarter note of 500000 microseconds, 2000
            // microseconds is tick 1.92; the song goes to tick 1 and reports 1041.
            SetPosition(*song, TruncateToU64(MicrosToTicks(*song, static_cast<double>(value))));
            return old;
        case MIDI_SONG_POSITION_TICKS:
            old = TruncateToU64(song->positionTicks);
            SetPosition(*song, value);
            return old;
        // Only the low 32 bits count, so 0x100000000 is refused as zero too.
        case MIDI_SONG_TEMPO:
            // A tempo of zero would stop time; it is refused like any value that cannot be.
            if (static_cast<uint32_t>(value) == 0) return kFailure;
            old = song->tempoUs;
            SetTempo(*song, static_cast<uint32_t>(value));
            return old;
        case MIDI_SONG_NOTIFY_WINDOW:
            old = song->notifyWindow;
            song->notifyWindow = value;
            return old;
        case MIDI_SONG_NOTIFY_MESSAGE:
            old = song->notifyMessage;
            song->notifyMessage = static_cast<uint32_t>(value);
            return old;
        case MIDI_SONG_NOTIFY_ARMED:
            // Reading the old value and storing the new one is a single atomic step, so no change
            // made by another thread can be lost between the two.
            old = Signed(song->notifyArmed.exchange(static_cast<int32_t>(value)));
            return old;
        case MIDI_SONG_OUTPUT: {
            // Only an open output (or none) is taken; the song owns it from now on.
            auto* out = reinterpret_cast<MidiOut*>(static_cast<uintptr_t>(value));
            if (out != nullptr && !midi_out_is_open(out)) return kFailure;
            // The new output has been checked by now, so a refused one leaves the old in place.
            // Setting the output the song already has must not close it. The result is 1 and not
            // the old address, since that output is closed.
            if (out != song->midiOut) midi_out_close(song->midiOut);
            song->midiOut = out;
            return 1;
        }
        case MIDI_SONG_LOOP:
            old = Signed(song->loop);
            song->loop = static_cast<int32_t>(value);
            // PrepareLoopChase sees only the song, so it has to run after the new loop setting is
            // stored; the loop bounds below follow the same order.
            PrepareLoopChase(*song);
            return old;
        case MIDI_SONG_LOOP_START:
        case MIDI_SONG_LOOP_END: {
            if (value > MidiSong::kLoopWholeSong) return kFailure;
            // The reference lets both bounds share the code that follows. The range test above
            // looks at the full 64 bits, before the value is narrowed.
            uint32_t& ticks = code == MIDI_SONG_LOOP_START ? song->loopStartTicks : song->loopEndTicks;
            old = ticks;
            ticks = static_cast<uint32_t>(value);
            PrepareLoopChase(*song);
            return old;
        }
        case MIDI_SONG_CLOCK_OUT:
            old = Signed(song->clockOut);
            // Any nonzero value is stored as 1. The old value decides below whether the clock was
            // really switched on, so setting it again during play does not restart it.
            song->clockOut = value != 0 ? 1 : 0;
            // Switched on while playing, the clock joins where the song is.
            if (old == 0 && song->clockOut != 0 && song->state == MIDI_STATE_PLAYING) StartClock(*song);
            return old;
        case MIDI_SONG_TIMER_PERIOD:
            // The default period is also the shortest one accepted.
            if (value < MidiSong::kDefaultTimerPeriodUs) return kFailure;
            old = song->timerPeriodUs;
            song->timerPeriodUs = value;
            return old;
        case MIDI_SONG_INSERT_ORDER:
            if (value != MIDI_INSERT_SORTED && value != MIDI_INSERT_AS_GIVEN) return kFailure;
            old = song->insertOrder;
            song->insertOrder = static_cast<uint32_t>(value);
            return old;
        // Codes that MidiGet answers but that have no case here, such as MIDI_SONG_LENGTH, can
        // only be read.
        default: return kFailure;
    }
}

MIDIEXPORT uint64_t MIDIAPI MidiTrackGet(MidiSong* handle, uint32_t trackNumber, uint32_t code) {
    SongHandle song(handle);
    // The number is narrowed to 16 bits before the range check, so the check and the lookup use
    // the same value.
    uint16_t t = static_cast<uint16_t>(trackNumber);
    if (!song || t >= song->tracks.size()) return kFailure;
    MidiTrack& track = song->tracks[t];
    switch (code) {
        case MIDI_TRACK_PLAY_INDEX: return track.playIndex;
        case MIDI_TRACK_ENCODED_DATA: return EncodedTrackBlock(track);
        case MIDI_TRACK_CHUNK_HEADER: return ChunkHeaderBlock(track);
        case MIDI_TRACK_MUTED: return Signed(track.muted);
        case MIDI_TRACK_SOLOED: return Signed(track.soloed);
        case MIDI_TRACK_ENCODED_SIZE: return EncodedTrackSize(track);
        case MIDI_TRACK_END_TICK: return TrackEndTick(track);
        case MIDI_TRACK_END_TIME: return TruncateToU64(TicksToMicros(*song, TrackEndTick(track)));
        case MIDI_TRACK_EVENT_COUNT: return track.eventCount;
        case MIDI_TRACK_END_EVENT_TICK: return TrackEndEventTick(track);
        case MIDI_TRACK_CHANGE_ID: return track.changeId;
        case MIDI_TRACK_ID: return track.id;
        default: return kFailure;
    }
}

MIDIEXPORT uint64_t MIDIAPI MidiTrackSet(MidiSong* handle, uint32_t trackNumber, uint32_t code,
                                         uint64_t value) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    if (!song || t >= song->tracks.size()) return kFailure;
    MidiTrack& track = song->tracks[t];
    uint64_t old;
    switch (code) {
        case MIDI_TRACK_PLAY_INDEX:
            old = track.playIndex;
            track.playIndex = static_cast<uint32_t>(value);
            return old;
        case MIDI_TRACK_MUTED:
            old = Signed(track.muted);
            track.muted = static_cast<int32_t>(value);
            // The channels are silenced on every nonzero value, even if the track was muted
            // already; unmuting sends nothing from here.
            if (value != 0) SilenceTrackChannels(*song, t, true);
            return old;
        case MIDI_TRACK_SOLOED:
            old = Signed(track.soloed);
            SetSoloed(*song, t, value != 0);
            return old;
        case MIDI_TRACK_POSITION:
            if (value >= song->tracks.size()) return kFailure;
            // The two tracks trade places and those between them stay put: moving track 1 to
            // position 3 turns A B C D into A D C B. Solo flags travel with their tracks, so
            // soloCount stays right. After this line the reference taken above names the other
            // track.
            std::swap(song->tracks[t], song->tracks[value]);
            song->changeId = NextChangeId();
            // The index was built with the tracks in their former places, so it is rebuilt once
            // the swap is done.
            RebuildTempoIndex(*song);
            return t;
        case MIDI_TRACK_END_EVENT_TICK: return SetTrackEndEventTick(*song, t, value);
        case MIDI_TRACK_ID:
            // An id equal to kFailure could not be told from an error when MidiTrackGet returns
            // it.
            if (value == 0 || value == kFailure) return kFailure;
            old = track.id;
            track.id = value;
            return old;
        default: return kFailure;
    }
}

MIDIEXPORT uint64_t MIDIAPI MidiEventGet(MidiSong* handle, uint32_t trackNumber, uint32_t index,
                                         uint32_t code) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    if (!song || t >= song->tracks.size() || index >= song->tracks[t].eventCount) return kFailure;
    const MidiEvent& event = song->tracks[t].events[index];
    switch (code) {
        case MIDI_EVENT_INDEX: return index;
        case MIDI_EVENT_TIME: return TruncateToU64(TicksToMicros(*song, event.tick));
        case MIDI_EVENT_TICK: return event.tick;
        case MIDI_EVENT_STATUS: return event.status;
        // Each call allocates a fresh copy, so changing the returned bytes does not change the
        // event.
        case MIDI_EVENT_DATA: return EventDataBlock(event);
        // For block events the size comes from the block and the event's length field is not
        // consulted.
        case MIDI_EVENT_LENGTH: return IsBlockStatus(event.status) ? BlockSize(event) : event.length;
        case MIDI_EVENT_MARK: return event.mark;
        default: return kFailure;
    }
}

MIDIEXPORT uint64_t MIDIAPI MidiEventSet(MidiSong* handle, uint32_t trackNumber, uint32_t index,
                                         uint32_t code, uint64_t value) {
    SongHandle song(handle);
    uint16_t t = static_cast<uint16_t>(trackNumber);
    if (!song || t >= song->tracks.size() || index >= song->tracks[t].eventCount) return kFailure;
    // The mark is the one event property that can be set here. Ticks, status and data stay as they
    // are, so neither the event order nor the tempo index needs updating.
    if (code != MIDI_EVENT_MARK) return kFailure;
    MidiEvent& event = song->tracks[t].events[index];
    uint64_t old = event.mark;
    // Marks are 16 bits wide: 70000 is stored as 4464.
    event.mark = static_cast<uint16_t>(value);
    return old;
}

}  // extern "C"
