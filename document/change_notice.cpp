/*
 * Passes change bits on synchronously, through plain function pointers kept in two globals.
 */
#include "change_notice.h"

#include <algorithm>
#include <vector>

namespace {

ChangeListener g_listener = nullptr;
std::vector<ChangeListener> g_watchers;

}  // namespace

void SetChangeListener(ChangeListener listener) { g_listener = listener; }

void AddChangeWatcher(ChangeListener watcher) {
    // The pointer itself is the identity, for adding as for removing.
    if (std::find(g_watchers.begin(), g_watchers.end(), watcher) == g_watchers.end()) g_watchers.push_back(watcher);
}

void RemoveChangeWatcher(ChangeListener watcher) {
    g_watchers.erase(std::remove(g_watchers.begin(), g_watchers.end(), watcher), g_watchers.end());
}

void NotifyChange(unsigned notices) {
    if (g_listener) g_listener(notices);
    // A watcher may add or remove watchers as it hears.
    const std::vector<ChangeListener> watchers = g_watchers;
    // Going through the copy, a watcher removed during this round is still called, and one added
    // waits for the next.
    for (ChangeListener watcher : watchers) watcher(notices);
}
