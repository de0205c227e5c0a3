// The commands of the toolbar buttons and combo boxes, by control id.
#pragma once

// Runs the command of a toolbar button or combo selection; ids without a command do nothing.
void RunCommand(int id);
