/*
 * Opens a song through the engine and words the outcome for the user: a refused file gives a null
 * song and an error, a damaged one a usable song with a warning.
 */
#include "song_file.h"

#include "file_facts.h"

#include <cstring>

namespace {

std::string Quoted(const char* path) { return std::string("\"") + path + "\""; }

// Why MidiOpen refused the file: the system's reason where it cannot be read at all.
std::string ReadFailure(const char* path) {
    // Asked only after MidiOpen has failed; 0 means the file itself could be read, so its content
    // is to blame.
    const int reason = file_read_error(path);
    return "cannot read " + Quoted(path) + ": " + (reason != 0 ? std::strerror(reason) : "not a Standard MIDI File");
}

}  // namespace

OpenedSong OpenSongForTool(const char* path) {
    OpenedSong opened;
    if (!MidiOpen(path, MIDI_DEVICE_NONE, &opened.song)) {
        opened.song = nullptr;
        opened.error = ReadFailure(path);
        return opened;
    }
    const uint64_t read = MidiGet(opened.song, MIDI_SONG_TRACK_COUNT);
    const uint64_t announced = MidiGet(opened.song, MIDI_SONG_TRACKS_ANNOUNCED);
    const bool cutShort = MidiGet(opened.song, MIDI_SONG_CUT_SHORT) == 1;
    // Either sign is enough: 3 tracks read of 5 announced warns, and so does a cut file whose
    // counts agree.
    if (cutShort || announced > read) {
        opened.warning = Quoted(path) + " is damaged and could be read only in part: " + std::to_string(read) +
                         " of " + std::to_string(announced) + " tracks read";
        if (cutShort) opened.warning += ", the end of the file cuts its last part short";
        opened.warning += "; saving it writes only what was read";
    }
    return opened;
}
