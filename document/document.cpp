#include "document.h"

EditorDocument g_document;

void CloseDocument() {
    MidiClose(g_document.song);
    g_document.song = nullptr;
    MidiCleanEvents(g_document.clipboard.count, g_document.clipboard.events);
    g_document.clipboard = Clipboard{};
    ReleaseHistory(g_document.history);
    g_document.range = TimeRange{};
}
