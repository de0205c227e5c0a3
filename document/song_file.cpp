/*
 * Opens a song without an output device and turns the outcome into text for a tool to print. A
 * refused file gives a null song and an error; a partly read one gives an open song and a warning,
 * so callers must test the song and not the warning. Both texts draw on a second look at the file
 * by check_midi_file.
 */
#include "song_file.h"

#include "midi_file_check.h"

#include <cstring>

namespace {

std::string Quoted(const char* path) { return std::string("\"") + path + "\""; }

// Why MidiOpen refused the file, from the file's own bytes.
std::string ReadFailure(const char* path) {
    const MidiFileCheck check = check_midi_file(path);
    std::string why;
    switch (check.problem) {
    case MidiFileProblem::kUnreadable: why = std::strerror(check.systemError); break;
    case MidiFileProblem::kEmpty: why = "the file is empty"; break;
    case MidiFileProblem::kNotAFile: why = "not a file but a device, a pipe or a socket"; break;
    case MidiFileProblem::kNotMidi: why = "not a Standard MIDI File"; break;
    case MidiFileProblem::kHeaderCutShort: why = "a Standard MIDI File whose header is cut short"; break;
    case MidiFileProblem::kDamaged: why = "damaged at byte " + std::to_string(check.damagedAtByte); break;
    // Its chunk headers are sound: what failed was making room for its events.
    case MidiFileProblem::kNone: why = "there is not enough memory to read it"; break;
    }
    return "cannot read " + Quoted(path) + ": " + why;
}

}  // namespace

OpenedSong OpenSongForTool(const char* path) {
    OpenedSong opened;
    if (!MidiOpen(path, MIDI_DEVICE_NONE, &opened.song)) {
        // Callers tell failure by the null pointer, so it is set here whatever MidiOpen left in
        // it.
        opened.song = nullptr;
        opened.error = ReadFailure(path);
        return opened;
    }
    const uint64_t read = MidiGet(opened.song, MIDI_SONG_TRACK_COUNT);
    const uint64_t announced = MidiGet(opened.song, MIDI_SONG_TRACKS_ANNOUNCED);
    const bool cutShort = MidiGet(opened.song, MIDI_SONG_CUT_SHORT) == 1;
    // Either sign is enough: all announced tracks may be there with the last one incomplete, or
    // whole tracks may be absent, as when 3 of 5 were read.
    if (cutShort || announced > read) {
        const MidiFileCheck check = check_midi_file(path);
        opened.warning = Quoted(path) + " is damaged";
        // The check may find no damage of its own, and the warning then goes without a byte
        // position.
        if (check.problem == MidiFileProblem::kDamaged) opened.warning += " at byte " + std::to_string(check.damagedAtByte);
        opened.warning += " and could be read only in part: " + std::to_string(read) + " of " +
                          std::to_string(announced) + " tracks read";
        if (cutShort) opened.warning += ", the end of the file cuts its last part short";
    }
    return opened;
}
