/* A whole program that reads one song the way a user's program meets the engine: start, load
 * libtonewerk-engine.so, MidiOpen without a device, MidiClose, exit. process_read_times runs it
 * beside midicsv. C, so that nothing but the engine library and its runtime is loaded.
 *
 * Usage: open_close FILE.mid    (exit status 0 when the engine read the file) */
#include "tonewerk_engine.h"

int main(int argc, char** argv) {
    MidiSong* song = 0;
    if (argc != 2 || !MidiOpen(argv[1], MIDI_DEVICE_NONE, &song)) return 1;
    return MidiClose(song) ? 0 : 1;
}
