// What the system knows about a file: whether it is there, why it cannot be read, and where the
// running program's own file is.
#pragma once

#include <string>

// Whether `path` names a regular file, after following links; false for an empty path.
bool file_is_regular(const std::string& path);
// Whether anything at all (a file, a folder, a device) stands at `path`.
bool file_exists(const std::string& path);
// Why `path` cannot be read: the system's error number when it cannot be opened for reading,
// EISDIR when it is a folder (which opens but holds no bytes to read), else 0.
int file_read_error(const std::string& path);
// The running program's file as the system names it; "" when the system cannot say.
std::string executable_path();
