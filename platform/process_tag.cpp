#include "process_tag.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The start time is field 22 of /proc/<pid>/stat; fields 3 onwards follow the last ')', since
// the program name in field 2 may hold blanks and parentheses.
constexpr int kStartTimeFieldAfterName = 20;
constexpr size_t kStatBytes = 1024;

// The process's start time as the system states it, or "" where it cannot be read.
std::string start_time_of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    char text[kStatBytes];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) return std::string();
    text[length] = '\0';
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) return std::string();
    for (int field = 0; field < kStartTimeFieldAfterName - 1 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
    if (at == nullptr) return std::string();
    const char* start = at + 1;
    const size_t digits = std::strspn(start, "0123456789");
    return digits > 0 ? std::string(start, digits) : std::string();
}

bool all_digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string process_tag() {
    // Not kept from call to call: a forked child is another process.
    const pid_t pid = getpid();
    const std::string start = start_time_of(pid);
    return std::to_string(pid) + "-" + (start.empty() ? "0" : start);
}

bool process_tag_running(const std::string& tag) {
    const size_t dash = tag.find('-');
    const std::string pidText = tag.substr(0, dash);
    const std::string start = dash == std::string::npos ? std::string() : tag.substr(dash + 1);
    if (!all_digits(pidText) || pidText.size() > 9 || (dash != std::string::npos && !all_digits(start))) return true;
    const pid_t pid = static_cast<pid_t>(std::atol(pidText.c_str()));
    if (pid <= 0) return true;
    // A process of another user answers EPERM: it runs.
    if (kill(pid, 0) != 0 && errno == ESRCH) return false;
    if (start.empty() || start == "0") return true;
    const std::string now = start_time_of(pid);
    return now.empty() || now == start;
}
