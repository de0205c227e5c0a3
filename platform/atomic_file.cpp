#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process_tag.h"

namespace {

constexpr int kTemporaryNameTries = 100;
// As many links as the system follows in one path before it gives up (Linux's limit).
constexpr int kLinkHopLimit = 40;
constexpr int kNewFileMode = 0666;  // narrowed by the user's umask, as for any new file
constexpr mode_t kPermissionBits = 07777;
// What every temporary name holds between the target's name and the writer's process tag.
constexpr char kTemporaryMark[] = ".tonewerk-";
// Room in a name for the mark, a process tag and the counter: the target's name is shortened
// to leave it.
constexpr size_t kTemporaryNameExtraBytes = 64;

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

// The target's name as far as a temporary name has room for it, not cut inside a UTF-8 character.
std::string shortened_name(const std::string& name) {
    const size_t room = NAME_MAX - kTemporaryNameExtraBytes;
    if (name.size() <= room) {
        return name;
    }
    size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

// The process tag of a temporary name: ".NAME.tonewerk-PID-START-BOOT-COUNT" as written now, or
// ".NAME.tonewerk-PID-START-COUNT" and ".NAME.tonewerk-PID-COUNT" as earlier versions wrote it.
// "" for every other name.
std::string writer_of(const std::string& name) {
    const size_t mark = name.rfind(kTemporaryMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark < 2) {
        return std::string();
    }
    std::vector<std::string> numbers;
    size_t from = mark + sizeof kTemporaryMark - 1;
    for (size_t dash; (dash = name.find('-', from)) != std::string::npos; from = dash + 1) {
        numbers.push_back(name.substr(from, dash - from));
    }
    numbers.push_back(name.substr(from));
    for (const std::string& number : numbers) {
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            return std::string();
        }
    }
    if (numbers.size() < 2 || numbers.size() > 4) {
        return std::string();
    }
    std::string tag = numbers[0];
    for (size_t i = 1; i + 1 < numbers.size(); ++i) {
        tag += "-" + numbers[i];
    }
    return tag;
}

// A new hidden file beside `target`, created exclusively so nothing else is ever overwritten.
// Its name holds this process's tag, so that a later writer can tell it is left over.
int create_temporary(const std::string& target, std::string* temporaryPath) {
    static std::atomic<unsigned> counter{0};
    std::string stem = folder_of(target) + "/." + shortened_name(base_name_of(target)) + kTemporaryMark +
                       process_tag() + "-";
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

// The new file gets the old one's owner and group where the system lets this process give
// them (a process may give a file only to itself and its own groups, unless it is privileged),
// then its permission bits: changing the owner clears the set-user-id bit.
bool carry_over_owner_and_mode(int fd, const struct stat& existing) {
    if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
        // Where neither can be given, the new file is this user's, in the user's group.
        bool given = fchown(fd, existing.st_uid, existing.st_gid) == 0;
        if (!given) {
            given = fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0;
        }
    }
    // An open descriptor keeps writing whatever mode the file gets now, even a read-only one.
    return fchmod(fd, existing.st_mode & kPermissionBits) == 0;
}

// Follows the symbolic links that `path` names, one after the other, to the name of what the
// last one points at, whether or not that is there. False, with errno ELOOP, for a chain that
// does not end.
bool link_destination(std::string* path) {
    for (int hop = 0; hop < kLinkHopLimit; ++hop) {
        struct stat info;
        if (lstat(path->c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        std::vector<char> destination(PATH_MAX);
        const ssize_t length = readlink(path->c_str(), destination.data(), destination.size());
        if (length < 0) {
            return false;
        }
        const std::string named(destination.data(), static_cast<size_t>(length));
        // A relative destination is relative to the folder that holds the link.
        *path = named[0] == '/' ? named : folder_of(*path) + "/" + named;
    }
    errno = ELOOP;
    return false;
}

}  // namespace

void atomic_file_remove_left_over(const char* folder) {
    const int reason = errno;
    DIR* entries = opendir(folder);
    if (entries == nullptr) {
        errno = reason;
        return;
    }
    const int folderFd = dirfd(entries);
    const std::string ownTag = process_tag();
    while (const dirent* entry = readdir(entries)) {
        const std::string writer = writer_of(entry->d_name);
        if (writer.empty() || writer == ownTag || process_tag_running(writer)) {
            continue;
        }
        // Only this user's own plain files: nothing else is ever taken for a left-over.
        struct stat info;
        if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid()) {
            unlinkat(folderFd, entry->d_name, 0);
        }
    }
    closedir(entries);
    errno = reason;
}

int atomic_file_scratch(const char* besidePath) {
    if (besidePath == nullptr || besidePath[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    const std::string folder = folder_of(besidePath);
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return fd;
    }
#endif
    // Where the file system cannot make a file without a name, the name goes at once.
    std::string path = folder + "/." + shortened_name(base_name_of(besidePath)) + kTemporaryMark + process_tag() +
                       "-XXXXXX";
    const int named = mkostemp(&path[0], O_CLOEXEC);
    if (named >= 0) {
        unlink(path.c_str());
    }
    return named;
}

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
        // Saving through a link replaces the file it points at, not the link; a link to a file
        // that is not there yet makes that file.
        if (!link_destination(&target)) {
            return false;
        }
        exists = stat(target.c_str(), &existing) == 0;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        errno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A file the user may not write is not replaced either, though the folder would allow it.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return false;
    }
    atomic_file_remove_left_over(folder_of(target).c_str());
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
    if (exists && !carry_over_owner_and_mode(fd, existing)) {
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
