// New, open and save of the editor's one song, the save question, the output device and
// quitting. All run on the GUI thread.
#pragma once

#include <string>

// Ends a take under way, which goes into the song, and step input; then, when the song has
// unsaved changes, asks whether to save them. 1 to go on (saved, or the changes are to be
// dropped), 0 to stop the command (Cancel, or Yes whose save did not happen).
int ConfirmDiscard(const std::string& caption);
// Writes the song to `pathToTest` when a file exists there, else to a file chosen in the save
// dialog. 1 when the song was written (its recovery copy then goes); 0 when the dialog was
// cancelled or the write failed (the failure is reported and the song stays unsaved).
int SaveSong(const std::string& pathToTest);
// Writes the song to `path` without asking; the song then belongs to that file. 1 when written,
// 0 when the write failed (told to the user; the song stays unsaved).
int SaveSongTo(const std::string& path);
// Asks to save, shows the open dialog and opens the chosen file.
void OpenSong();
// Opens recent file `index` (recent_files.h) after the save question; a file that can no
// longer be read leaves the list once the user is told.
void OpenRecentSong(size_t index);
// Opens `path` as the current song without asking; false, after telling the user, when it
// cannot be read (the current song stays).
bool OpenSongFile(const std::string& path);
// Opens a copy of unsaved work (recovery_copy.h) as the current song: unsaved, under the path
// of the song it copied (empty for a song never saved). False, after telling the user, when the
// copy cannot be read.
bool RestoreSongFile(const std::string& copyPath, const std::string& songPath);
// Replaces the song with a new one-track song. 1 when it is in place, 0 when nothing changed.
int NewSong();
// Gives the current song a newly opened output of the chosen device. Until the first call,
// songs made or opened get no output: start-up calls it after the window's first paint,
// since starting a synthesizer takes a while.
void AttachOutputToCurrentSong();
// Gives the song the device chosen in the device box. A device that will not open is named in
// a message with the reason, and the song and the box keep the output they had.
void SelectOutputDevice();
// A drop of files on the window: `uriList` holds one file per line, as file:// URIs or plain
// paths. Opens the first, after the save question as Open does; false when none was opened.
bool OpenDroppedFile(const std::string& uriList);
// The file a dropped line names, its %-escapes decoded; empty for a line that names no local file.
std::string DroppedPath(const std::string& line);
// Asks for a WAV file and writes the song there through the built-in synthesizer, with a
// progress window; stops the song first. A failure is told; Cancel leaves no file.
void ExportSongAudio();
// Closing the window: asks to save, then hides it, which ends the event loop.
void RequestClose();

// The user's home folder, where file dialogs start for a song without a file.
std::string HomeFolder();
