/*
 * Turns plain texts into an FLTK menu array, with all labels built before an item points at one.
 */
#include "menu_entries.h"

const Fl_Menu_Item* FillMenuEntries(MenuEntries& entries, const std::vector<std::string>& texts) {
    entries.labels.clear();
    for (const std::string& text : texts) {
        std::string label;
        for (char c : text) label += c == '&' ? "&&" : std::string(1, c);  // '&' marks a shortcut
        entries.labels.push_back(label);
    }
    // The extra item keeps a null text, which ends an FLTK menu.
    entries.items.assign(texts.size() + 1, Fl_Menu_Item{});
    // Growing labels could move its strings, so pointers are taken only now.
    for (size_t i = 0; i < texts.size(); ++i) entries.items[i].text = entries.labels[i].c_str();
    return entries.items.data();
}
