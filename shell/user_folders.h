// The user's own folders for a program's state and settings, by the base folder standard.
#pragma once

#include <string>

// `$variable/tonewerk` when the variable holds an absolute path, else `$HOME/belowHome/tonewerk`;
// empty when neither is there. The folder may not exist yet.
std::string UserFolder(const char* variable, const char* belowHome);
// Makes the folder and the folders above it that are missing, for the user alone (0700).
bool MakeUserFolder(const std::string& folder);
