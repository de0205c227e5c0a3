/*
 * Holds no list in memory: each call reads the settings afresh, and a change writes the whole list
 * back.
 */
#include "recent_files.h"

#include "settings.h"

#include <algorithm>

namespace {

constexpr const char* kSettingName = "recent";

}  // namespace

std::vector<std::string> RecentFiles() {
    std::vector<std::string> files = SettingValues(kSettingName);
    // A stored list that is too long is cut here too, before a caller sees it.
    if (files.size() > kRecentFileCount) files.resize(kRecentFileCount);
    return files;
}

void AddRecentFile(const std::string& path) {
    std::vector<std::string> files = RecentFiles();
    // Paths are compared as text, so two spellings of one file keep two places.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    if (files.size() > kRecentFileCount) files.resize(kRecentFileCount);
    SetSettingValues(kSettingName, files);
}

void RemoveRecentFile(const std::string& path) {
    std::vector<std::string> files = RecentFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    SetSettingValues(kSettingName, files);
}
