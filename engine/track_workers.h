// Work on every track of a song at once: tracks are read and written independently of each other,
// so a large song keeps every core busy.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1), on up to as many threads as there are cores (at most 8) when
// `totalBytes`, what the tracks hold in a file, makes threads worth starting; else, or when no
// thread can be made, on the calling thread. Stops handing out work once one returns false, and
// returns false then.
bool ForEachTrack(size_t count, size_t totalBytes, const std::function<bool(size_t)>& work);
