/*
 * Holds the global document and releases what it owns.
 */
#include "document.h"

#include "midi_message.h"

EditorDocument g_document;

void ReleaseSectionClip(SectionClip& clip) {
    for (std::vector<MidiEvent>& track : clip.tracks)
        for (MidiEvent& event : track)
            if (IsBlockStatus(event.status) && event.data.block) MidiFreeBuffer(event.data.block);
    // Drops the freed pointers, so a second release finds no blocks.
    clip = SectionClip{};
}

// The path, saved flag, output device and cached division keep their values.
void CloseDocument() {
    MidiClose(g_document.song);
    g_document.song = nullptr;
    MidiCleanEvents(g_document.clipboard.count, g_document.clipboard.events);
    g_document.clipboard = Clipboard{};
    ReleaseSectionClip(g_document.sectionClip);
    ReleaseHistory(g_document.history);
    g_document.range = TimeRange{};
}
