// The user guide in a window of the program's own: the toolkit's HTML view, whose links lead
// from page to page, and a Back button. One window, kept until the program ends; it does not
// stop the main window from working.
#pragma once

#include <string>

class Fl_Window;

// Shows `path` (an HTML file, perhaps with "#anchor") in the help window, making and showing
// the window first when it is not open.
void ShowHelpPage(const std::string& path);
// The page on show, as the view resolved it (links followed included); empty before the first.
std::string HelpPageShown();
// The help window, or null before the first page.
Fl_Window* HelpWindow();
// Goes back to where the guide stood before the last link followed (one to an anchor of the same
// page too) or page shown, at the same place on its page; false when there is none.
bool HelpGoBack();
// How far down its page the guide stands, in pixels.
int HelpTopLine();
void DestroyHelpWindow();
