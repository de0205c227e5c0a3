// A small modal window of a few numbers for a command: each row a label and a number field with
// its range, or a list to choose from. OK refuses a number outside its range and keeps the
// window open to correct it, as the program's other windows do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Fl_Window;

struct DialogRow {
    int label = 0;                     // UI string
    int64_t minimum = 0, maximum = 0;  // a number field's range
    int64_t value = 0;                 // the number shown, or the entry chosen
    std::vector<std::string> entries;  // a list to choose from in place of a number field
};

// Shows the rows modally over `owner`, titled with UI string `title`. True on OK, with each
// row's value as the window showed it; false on Cancel, Escape or the close button.
bool AskNumbers(Fl_Window* owner, int title, std::vector<DialogRow>& rows);
