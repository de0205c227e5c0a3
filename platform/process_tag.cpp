#include "process_tag.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The start time is field 22 of /proc/<pid>/stat. The program name, field 2, stands in
// parentheses and may itself hold blanks and parentheses, so the fields are counted from the
// last ')': field 3 follows it, and the start time is the 20th field after it.
constexpr int kStartTimeFieldAfterName = 20;
constexpr size_t kStatBytes = 1024;
// The boot id is a random UUID; its first eight hexadecimal digits tell boots apart well enough
// and keep names short.
constexpr char kBootIdPath[] = "/proc/sys/kernel/random/boot_id";
constexpr size_t kBootDigits = 8;

// The first line of a small file of the system, or "" where it cannot be read.
std::string read_system_file(const char* path, size_t maxBytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::vector<char> text(maxBytes);
    const ssize_t length = read(fd, text.data(), text.size() - 1);
    close(fd);
    if (length <= 0) return std::string();
    return std::string(text.data(), static_cast<size_t>(length));
}

// The process's start time as the system states it, or "" where it cannot be read.
std::string start_time_of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const std::string text = read_system_file(path.c_str(), kStatBytes);
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return std::string();
    size_t at = nameEnd + 1;  // the blank before field 3
    for (int field = 1; field < kStartTimeFieldAfterName && at != std::string::npos; ++field) at = text.find(' ', at + 1);
    if (at == std::string::npos) return std::string();
    const size_t start = at + 1;
    const size_t end = text.find_first_not_of("0123456789", start);
    return std::string(text, start, (end == std::string::npos ? text.size() : end) - start);
}

// This boot as a decimal number, or "" where the system has no boot id.
std::string boot_number() {
    static const std::string number = [] {
        const std::string id = read_system_file(kBootIdPath, 64);
        if (id.size() < kBootDigits || id.find_first_not_of("0123456789abcdef") < kBootDigits) return std::string();
        return std::to_string(std::strtoul(id.substr(0, kBootDigits).c_str(), nullptr, 16));
    }();
    return number;
}

bool all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string process_tag() {
    // Not kept from call to call: a forked child is another process.
    const pid_t pid = getpid();
    const std::string start = start_time_of(pid), boot = boot_number();
    return std::to_string(pid) + "-" + (start.empty() ? "0" : start) + "-" + (boot.empty() ? "0" : boot);
}

bool process_tag_running(const std::string& tag) {
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        const size_t dash = tag.find('-', from);
        parts.push_back(tag.substr(from, dash == std::string::npos ? std::string::npos : dash - from));
        if (dash == std::string::npos) break;
        from = dash + 1;
    }
    for (const std::string& part : parts)
        if (!all_digits(part)) return true;
    if (parts.size() > 3 || parts[0].size() > 9) return true;
    const pid_t pid = static_cast<pid_t>(std::atol(parts[0].c_str()));
    if (pid <= 0) return true;
    // A process of another boot ended with it, whatever runs under its id now.
    const std::string boot = boot_number();
    if (parts.size() == 3 && parts[2] != "0" && !boot.empty() && parts[2] != boot) return false;
    // A process of another user answers EPERM: it runs.
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    if (parts.size() == 1 || parts[1] == "0") return true;
    const std::string now = start_time_of(pid);
    return now.empty() || now == parts[1];
}
