// The entries of a choice list, kept apart even where their texts are empty or equal (the
// toolkit's own adding would merge or drop those, breaking the link from entry to track,
// device or program).
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

// The list points into `items`, whose texts point into `labels`: both stay until the next fill.
struct MenuEntries {
    std::vector<std::string> labels;
    std::vector<Fl_Menu_Item> items;
};

// Fills `entries` with one entry per text ('&' shown as itself) and returns the items to give
// the list.
const Fl_Menu_Item* FillMenuEntries(MenuEntries& entries, const std::vector<std::string>& texts);
