// The ten files opened or saved last, newest first, kept in the settings (settings.h) and
// offered in the File menu (OpenRecentSong in file_commands.h opens one).
#pragma once

#include <string>
#include <vector>

constexpr size_t kRecentFileCount = 10;

std::vector<std::string> RecentFiles();
// Puts `path` first, dropping an older place of it and the eleventh file.
void AddRecentFile(const std::string& path);
void RemoveRecentFile(const std::string& path);
