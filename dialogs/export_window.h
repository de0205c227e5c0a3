// Writing the song to a WAV file through the built-in synthesizer, at the level and with the
// tail of `tonewerk-play --render`, with a progress bar and Cancel. The render runs on a thread
// of its own; the window stays drawn and answers while it runs.
#pragma once

#include <string>

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;   // Cancel or closing the window: nothing is left at the WAV's path
    std::string error;        // why it failed, for the user; empty when written or cancelled
};

// Renders the song file `songPath` to `wavPath` while a modal progress window shows how far it
// has come. Uses the manual clock while it runs: nothing may play meanwhile.
ExportOutcome RunExportWindow(const std::string& songPath, const std::string& wavPath);
