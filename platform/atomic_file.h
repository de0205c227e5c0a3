// Writing a file so that a failure at any point leaves the old one as it was: the new bytes go to
// a temporary file beside the target, which is synced to disk and only then moved into place.
// Every function that fails leaves errno telling why.
#pragma once

#include <cstddef>
#include <string>

struct AtomicFile {
    int fd = -1;                // the temporary file, open for writing
    std::string target;         // where commit puts it: a link's target, resolved
    std::string temporaryPath;
    bool replace = false;       // commit may replace an existing file
};

// Starts writing `path`. With `replace` an existing file is replaced (through a symbolic link, the
// file the link names) and its permissions carry over to the new one; without, the target must
// not exist. False, with nothing made, when the target may not be replaced, is not a regular file,
// or the temporary file cannot be made.
bool atomic_file_begin(const char* path, bool replace, AtomicFile* file);
// Appends all of `bytes` at the file's current offset.
bool atomic_file_write(const AtomicFile& file, const void* bytes, size_t size);
// Syncs and closes the temporary file and moves it into place; without `replace`, only while
// the name is still free. Either way the temporary file is gone afterwards.
bool atomic_file_commit(AtomicFile* file);
// Closes and removes the temporary file; the target stays as it was.
void atomic_file_abandon(AtomicFile* file);
