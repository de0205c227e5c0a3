// The track list's menu on the right button: the track operations and the drum mark, run as
// the menu bar runs them.
#pragma once

// Shows the menu at client (x, y) of the main window and runs the command picked.
void ShowTrackListMenu(int x, int y);
