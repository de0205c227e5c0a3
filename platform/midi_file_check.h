// Why a file cannot be read as a Standard MIDI File, or where a damaged one goes wrong, told
// from the file's own bytes: its header and the headers of its chunks, without reading the chunks.
// The reader says whether it could read a file; this says why not, in words the user can act on.
#pragma once

#include <cstdint>
#include <string>

enum class MidiFileProblem {
    kNone,            // nothing wrong that the chunk headers show
    kUnreadable,      // the system refuses to read it: see systemError
    kEmpty,           // no bytes at all
    kNotAFile,        // a device, a pipe or a socket: no regular file, whatever it gives to read
    kNotMidi,         // it does not begin as a Standard MIDI File (nor as a RIFF file wrapping one)
    kHeaderCutShort,  // it begins as one, but ends inside the 14 bytes of the header
    kDamaged,         // see damagedAtByte
};

struct MidiFileCheck {
    MidiFileProblem problem = MidiFileProblem::kNone;
    int systemError = 0;
    // Counted from the file's first byte, 0 the first: a time division of 0 (the header's
    // byte 12), a chunk whose name is not text or that runs past the end of the file (where its
    // header begins), bytes too few for a chunk header after the last chunk (where they begin),
    // or, where the header announces more tracks than the file holds, the end of the file.
    uint64_t damagedAtByte = 0;
    uint32_t tracksAnnounced = 0, tracksFound = 0;
};

MidiFileCheck check_midi_file(const std::string& path);
