/*
 * Asks the system afresh on each call and keeps no state, so an answer can be outdated by the time
 * it is used.
 */
#include "file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

bool file_is_regular(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool file_exists(const std::string& path) {
    struct stat info {};
    // A link whose target is missing counts as absent, since stat follows links.
    return stat(path.c_str(), &info) == 0;
}

int file_read_error(const std::string& path) {
    // Without waiting for a writer, as opening a pipe for reading otherwise does.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return errno;
    struct stat info {};
    // Asks the open descriptor, not the path, so a rename in between cannot mix two files.
    const bool folder = fstat(file, &info) == 0 && S_ISDIR(info.st_mode);
    close(file);
    return folder ? EISDIR : 0;
}

std::string executable_path() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminating zero, so the length must bound the string.
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
