// What the user reads when a file could not be opened as a song.
#pragma once

#include <string>

// UI string 36, a blank line and `path`, then why, told from the file itself: the system's
// reason where it cannot be read at all, else no regular file (a device, a pipe, a socket), an
// empty file, not a Standard MIDI File, a header cut short, or the byte where it is damaged.
std::string OpenFailureText(const std::string& path);
// "Damaged at byte N" where the file's own bytes show a damage, else empty.
std::string DamagedAtText(const std::string& path);
