// Keeps the ALSA library's own error messages off the terminal.
#pragma once

// Safe to call any number of times, from any thread; does nothing where there is no ALSA.
void alsa_silence_errors();
