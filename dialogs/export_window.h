// Writing the song to a WAV file through the built-in synthesizer, at the level and with the
// tail of `tonewerk-play --render`, with a progress bar and Cancel. The window first offers to
// export every track instead of what is heard; Export starts the render, which runs on a thread
// of its own while the window stays drawn and answers.
#pragma once

#include "song_file.h"

#include <string>

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;   // Cancel or closing the window: nothing is left at the WAV's path
    std::string error;        // why it failed, for the user; empty when written or cancelled
};

// Renders `song`, a copy of the editor's song read back by OpenSongForRender (song_render.h) with
// the tracks' mute and solo switches set as the user set them, to `wavPath` while a modal progress window shows how far it has
// come; the song is closed when this returns. Uses the manual clock while it runs: nothing may
// play meanwhile.
ExportOutcome RunExportWindow(const OpenedSong& song, const std::string& wavPath);
