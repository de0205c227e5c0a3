#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTemporaryNameTries = 100;
constexpr int kNewFileMode = 0666;  // narrowed by the user's umask, as for any new file
constexpr mode_t kPermissionBits = 07777;

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new hidden file beside `target`, created exclusively so nothing else is ever overwritten.
int create_temporary(const std::string& target, std::string* temporaryPath) {
    static std::atomic<unsigned> counter{0};
    std::string stem = folder_of(target) + "/." + base_name_of(target) + ".tonewerk-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        *temporaryPath = stem + std::to_string(counter++);
        int fd = open(temporaryPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Removes the temporary file without letting a failure there hide the reason already in errno.
void remove_temporary(const AtomicFile& file) {
    int reason = errno;
    unlink(file.temporaryPath.c_str());
    errno = reason;
}

}  // namespace

bool atomic_file_begin(const char* path, bool replace, AtomicFile* file) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return false;
    }
    std::string target = path;
    struct stat existing;
    bool exists = lstat(target.c_str(), &existing) == 0;
    if (exists && !replace) {
        errno = EEXIST;
        return false;
    }
    if (exists && S_ISLNK(existing.st_mode)) {
        // Saving through a link replaces the file it points at, not the link.
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved) != nullptr) {
            target = resolved;
        }
        exists = stat(target.c_str(), &existing) == 0;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::string temporaryPath;
    int fd = create_temporary(target, &temporaryPath);
    if (fd < 0) {
        return false;
    }
    AtomicFile started;
    started.fd = fd;
    started.target = target;
    started.temporaryPath = temporaryPath;
    started.replace = replace;
    // An open descriptor keeps writing whatever mode the file gets now, even a read-only one.
    if (exists && fchmod(fd, existing.st_mode & kPermissionBits) != 0) {
        atomic_file_abandon(&started);
        return false;
    }
    *file = started;
    return true;
}

bool atomic_file_write(const AtomicFile& file, const void* bytes, size_t size) {
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        ssize_t done = write(file.fd, at, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0) {
            return false;
        }
        if (done == 0) {
            errno = EIO;
            return false;
        }
        at += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool atomic_file_commit(AtomicFile* file) {
    bool ok = fdatasync(file->fd) == 0;
    int reason = errno;
    if (close(file->fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    file->fd = -1;
    bool renamed = false;
    if (!ok) {
        errno = reason;
    } else if (file->replace) {
        ok = renamed = rename(file->temporaryPath.c_str(), file->target.c_str()) == 0;
    } else {
        ok = link(file->temporaryPath.c_str(), file->target.c_str()) == 0;
        // Where the file system has no hard links, rename only into a name that is still free.
        struct stat existing;
        if (!ok && errno != EEXIST && lstat(file->target.c_str(), &existing) != 0) {
            ok = renamed = rename(file->temporaryPath.c_str(), file->target.c_str()) == 0;
        }
    }
    if (!renamed) {
        remove_temporary(*file);
    }
    return ok;
}

void atomic_file_abandon(AtomicFile* file) {
    int reason = errno;
    if (file->fd >= 0) {
        close(file->fd);
        file->fd = -1;
    }
    errno = reason;
    remove_temporary(*file);
}
