// Writing a file so that a failure at any point leaves the old one as it was: the new bytes go to
// a temporary file beside the target, which is synced to disk and only then moved into place.
// Every function that fails leaves errno telling why.
//
// A temporary file's name holds its writer's process tag (process_tag.h): a writer that was
// killed leaves one behind, and the next writer into that folder removes it.
#pragma once

#include <cstddef>
#include <string>

struct AtomicFile {
    int fd = -1;                // the temporary file, open for writing
    std::string target;         // where commit puts it: a link's target, resolved
    std::string temporaryPath;
    bool replace = false;       // commit may replace an existing file
};

// Starts writing `path`, first removing what writers that no longer run left in its folder. With
// `replace` an existing file is replaced (through a symbolic link, the file the link names, which
// is made when it is not there): its permission bits carry over to the new file, and its owner
// and group where the system lets this process give them. Without `replace` the target must not
// exist. False, with nothing made, when
// the target may not be replaced (EEXIST), the user may not write it (EACCES, as for a folder the
// user may not write), it is not a regular file, or the temporary file cannot be made.
bool atomic_file_begin(const char* path, bool replace, AtomicFile* file);
// Appends all of `bytes` at the file's current offset.
bool atomic_file_write(const AtomicFile& file, const void* bytes, size_t size);
// Syncs and closes the temporary file and moves it into place; without `replace`, only while
// the name is still free. Either way the temporary file is gone afterwards.
bool atomic_file_commit(AtomicFile* file);
// Closes and removes the temporary file; the target stays as it was.
void atomic_file_abandon(AtomicFile* file);

// Removes from `folder` the temporary files of writers that no longer run: only this user's
// plain files whose names have the exact form this writer gives them. Keeps errno.
void atomic_file_remove_left_over(const char* folder);
// A file without a name, open for reading and writing, in the folder of `besidePath`: scratch
// space that goes with its last descriptor, however the process ends. -1 when it cannot be made.
int atomic_file_scratch(const char* besidePath);
