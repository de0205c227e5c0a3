// Writes 16-bit stereo PCM WAV files, for saving what the built-in synthesizer renders.
// The sound goes to a temporary file beside the target, which replaces the target only when
// wav_close succeeds: a failed or abandoned export never destroys an older file.
#pragma once

#include <cstdint>

struct WavWriter;

// Null when the temporary file cannot be made or the rate is not positive.
WavWriter* wav_open(const char* path, int32_t sampleRateHz);
// Appends frames of interleaved samples, left first. False when writing failed or the file would
// outgrow the 4 GiB that WAV's sizes can state; wav_close then fails too.
bool wav_write(WavWriter* writer, const int16_t* interleavedStereo, int32_t frames);
// Completes the header, moves the file into place and frees the writer. False, with the target
// left as it was, when anything along the way failed.
bool wav_close(WavWriter* writer);
// Removes the temporary file, leaves the target as it was and frees the writer.
void wav_discard(WavWriter* writer);
