// Copies of unsaved work, so that a crash or a kill loses at most the last half minute of it.
//
// While the song has changes that are not saved, a copy of it goes to the recovery folder
// ($XDG_STATE_HOME/tonewerk, or ~/.local/state/tonewerk; without a home no copies are kept) at
// once after the first change and then at most every 30 seconds. The window never waits for the
// writing: the GUI thread copies the tracks' events out of the song (the song is shared with the
// player, and the engine's functions are the one way to read it), and a writer thread builds a
// song of its own from them and writes it, atomically, beside a note of the song's own path.
// Saving, dropping the changes and quitting remove the copy; a run that ends otherwise leaves it
// for the next start to offer.
//
// The copy is a song of its own and so a Standard MIDI File of format 1 with the song's tracks
// and division: what the engine keeps beside the tracks (a format-0 header, chunks of other
// kinds) is not in it. Everything here runs on the GUI thread, except where said.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// The recovery folder, whether or not it exists; empty when neither XDG_STATE_HOME nor HOME
// names an absolute path.
std::string RecoveryFolder();

// Starts keeping copies: from now on each pass of the event loop looks whether a copy is due.
void StartRecoveryCopies();
// Removes this run's copy and ends the writer, once it has finished what it was writing: the
// editor is quitting cleanly.
void StopRecoveryCopies();
// Hands a copy of the song as it is now to the writer, without waiting for the writing.
void WriteRecoveryCopyNow();
// Waits until the writer has written everything handed to it (for tests).
void WaitForRecoveryWriter();
// Removes this run's copy, also one the writer is writing now: the song was saved, or its
// changes are to be dropped.
void RemoveRecoveryCopy();
// Whether this run has a copy in the recovery folder now.
bool RecoveryCopyExists();

// A copy that an earlier run left behind: the run ended without quitting.
struct LeftCopy {
    std::string copyPath;  // the song
    std::string songPath;  // the path of the song it copied; empty for a song never saved
    std::time_t madeAt = 0;
};
// The copies of runs that no longer run, the newest first.
std::vector<LeftCopy> LeftRecoveryCopies();
// Makes a left copy this run's own, to restore the song from: its new path is returned, or ""
// when it could not be taken over.
std::string AdoptRecoveryCopy(const LeftCopy& copy);
// The song as it is now is the one in this run's copy: it was just restored from it.
void NoteRecoveryCopyCurrent();
// Removes a left copy.
void DiscardRecoveryCopy(const LeftCopy& copy);
