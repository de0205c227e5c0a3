#include "user_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr mode_t kFolderMode = 0700;  // the user's work and choices, for the user's eyes

}  // namespace

std::string UserFolder(const char* variable, const char* belowHome) {
    // The base folder standard takes an absolute path only, and the default below the home.
    const char* base = std::getenv(variable);
    if (base != nullptr && base[0] == '/') return std::string(base) + "/tonewerk";
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) + "/" + belowHome + "/tonewerk" : std::string();
}

bool MakeUserFolder(const std::string& folder) {
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    }
    return true;
}
