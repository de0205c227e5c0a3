// Keeping the toolbar and the title in step with the song: the pressed look of the switch and
// mode buttons, the combo boxes, and the title with the file name and the time.
#pragma once

#include <string>

void SetButtonCheck(int id, bool checked);
bool ButtonChecked(int id);
void UpdateButtonStates();
// Fills the track box anew, shows the division, device, zoom, lane and grid, and updates the
// buttons, the scroll ranges and the title.
void RefreshToolbar();
std::string TitleText();
void UpdateTitle();
// Makes the shell the listener of the view's and the edits' change notices (change_notice.h).
void ListenForChanges();
