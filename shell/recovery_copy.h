// Copies of unsaved work, so that a crash or a kill loses at most the last second of it.
//
// While the song has changes that are not saved, every edit step that is complete goes to this
// run's copy in the recovery folder ($XDG_STATE_HOME/tonewerk, or ~/.local/state/tonewerk; without
// a home no copies are kept), as a rule within a second. The window never waits for it: after
// each pass of the event loop the window's thread looks which tracks changed since the state it
// last handed on (each track's change number, engine track property MIDI_TRACK_CHANGE_ID, tells
// it, wherever the track moved), copies their events out of the song a bounded number per pass
// (the song is shared with the player, and the engine's functions are the one way to read it),
// and hands the state to the writer (recovery_writer.h), which writes it on a thread of its own.
// A change while tracks are being copied loses nothing: a track whose number did not change is
// still the same. Saving, dropping the changes and quitting remove the copy; a run that ends
// otherwise leaves it for the next start to offer. A copy that cannot be written is told to the
// user once per run.
//
// The copy holds the song's tracks and division as a file of format 1: what the engine keeps
// beside the tracks (a format-0 header, chunks of other kinds) is not in it. Everything here runs
// on the window's thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The recovery folder, whether or not it exists; empty when neither XDG_STATE_HOME nor HOME
// names an absolute path.
std::string RecoveryFolder();

// Starts keeping copies: from now on each pass of the event loop looks whether one is due.
void StartRecoveryCopies();
// Removes this run's copy and ends the writer, once it has finished what it was writing: the
// editor is quitting cleanly.
void StopRecoveryCopies();
// Copies what changed at once, without spreading it over passes, and hands it to the writer
// without waiting for the writing (WaitForRecoveryWriter, recovery_writer.h, waits).
void WriteRecoveryCopyNow();
// Removes this run's copy, also one the writer is writing now: the song was saved, or its
// changes are to be dropped.
void RemoveRecoveryCopy();
// Whether this run has a copy in the recovery folder now.
bool RecoveryCopyExists();
// Whether the song as it is now is handed to the writer: nothing is left to copy for now.
bool RecoveryCopyCurrent();

// A copy that an earlier run left behind: the run ended without quitting.
struct LeftCopy {
    std::string copyPath;  // the whole song; its record of steps and its note lie beside it
    std::string songPath;  // the path of the song it copied; empty for a song never saved
    // The note of the song's path is missing, no regular file, longer than a path can be, or
    // holds a zero byte: the song's path is not known.
    bool noteDamaged = false;
    std::time_t madeAt = 0;
};
// The copies of runs that no longer run, the newest first.
std::vector<LeftCopy> LeftRecoveryCopies();

// What taking over a left copy gave.
struct AdoptedCopy {
    // This run's copy, now holding the song as the left copy last stood, to restore it from;
    // empty when the copy could not be taken over, with the reason in `failure` for the user.
    std::string path;
    std::string failure;
    // The whole song of the copy was read only in part, as an open tells it: the record of
    // steps beside it was not written on what could be read, and is left out.
    bool readInPart = false;
    uint64_t tracksRead = 0, tracksAnnounced = 0;
    bool cutShort = false;
    std::string damagedAt;  // where the song's file is damaged, where its bytes show it
    // A step of the record is damaged: the song stands as it was before that step.
    bool stepsDamaged = false;
    uint64_t stepsDamagedAtByte = 0;

    bool Damaged() const { return readInPart || stepsDamaged; }
};
// Makes a left copy this run's own: its whole song with the steps recorded since, written as
// this run's copy, from which the song is then restored; the left copy's files go. A copy that
// cannot be taken over stays as it is.
AdoptedCopy AdoptRecoveryCopy(const LeftCopy& copy);
// The song as it is now is the one in this run's copy: it was just restored from it.
void NoteRecoveryCopyCurrent();
// Removes a left copy.
void DiscardRecoveryCopy(const LeftCopy& copy);
