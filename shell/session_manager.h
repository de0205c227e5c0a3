// Taking part in a session of the Linux audio world: when NSM_URL names a session manager, the
// program announces itself to it over OSC, opens and saves the song it names, tells it whether
// the song has unsaved changes, and quits when told (SIGTERM), without questions of its own.
// Everything runs on the window's thread: the manager's messages arrive through the event loop.
#pragma once

#include <string>

// Announces the program to the session manager that NSM_URL names. False, with nothing started,
// when NSM_URL is not set or names no usable address; `executable` is the program's argv[0].
bool StartSessionManagement(const std::string& executable);
// The song the session keeps: empty until the manager has said where.
std::string SessionSongPath();
// Stops listening and forgets the manager (the window is going).
void StopSessionManagement();
