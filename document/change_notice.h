// How the lower rooms of the editor tell the shell what changed: the shell registers one
// listener at start-up, and the view and the edits call NotifyChange. Nothing below the shell
// knows the windows it redraws.
#pragma once

enum ChangeNotice : unsigned {
    kNoticeRedraw = 1u << 0,        // the piano roll needs a repaint
    kNoticeScrollRanges = 1u << 1,  // the song's length changed
    kNoticeButtons = 1u << 2,       // player state, mute, solo, loop or a mode changed
    kNoticeTitle = 1u << 3,         // the saved flag or the position shown in the title changed
    kNoticeTracks = 1u << 4,        // tracks, their names or the division changed: the whole toolbar
    kNoticeTracksRead = 1u << 5,    // the tracks were read further: the track box's entries
};

using ChangeListener = void (*)(unsigned notices);

// One listener at a time; null removes it.
void SetChangeListener(ChangeListener listener);
// Windows that stand beside the main one (the event list, the undo history) hear every notice
// after the listener; a watcher added twice hears it once.
void AddChangeWatcher(ChangeListener watcher);
void RemoveChangeWatcher(ChangeListener watcher);
// Calls the listener, then the watchers, with the ChangeNotice bits.
void NotifyChange(unsigned notices);
