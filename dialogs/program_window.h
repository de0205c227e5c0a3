// The program window: places, changes or removes the program (bank selects and program change)
// at one tick of a track, chosen from three lists: channel, bank and program. The channel list
// shows the program each channel has in the song.
#pragma once

#include <cstdint>
#include <string>

class Fl_Window;

// Shows the window modally over `owner` for the program at `tick` of `track`, pre-set from the
// program in force there, and returns when it is closed. OK puts the chosen program at `tick`
// in place of the one there; delete, enabled only when a program change stands exactly at
// `tick`, removes it; each is one edit. A null owner or a negative tick shows nothing.
void OpenProgramWindow(Fl_Window* owner, uint16_t track, int64_t tick);
// Entry `program` of the program list for a bank index: the program's number and name, and for
// the General MIDI banks its family ("40 Violin (Strings)").
std::string ProgramEntryText(int bankIndex, int program);
