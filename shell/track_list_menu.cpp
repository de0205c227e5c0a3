/*
 * Builds a popup menu from one table of command ids, so an entry's label, tick and action come
 * from the same id.
 */
#include "track_list_menu.h"

#include "command_table.h"
#include "control_ids.h"
#include "text_resources.h"
#include "toolbar_state.h"

#include <FL/Fl_Menu_Item.H>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace {

// The entries, in order.
constexpr int kTrackListMenuCommands[] = {kCmdDuplicateTrack, kCmdMergeTracks, kCmdSplitByChannel, kCmdSplitByKey,
                                          kCmdDrumTrack};

}  // namespace

void ShowTrackListMenu(int x, int y) {
    std::deque<std::string> labels;  // a deque keeps the texts in place while it grows
    std::vector<Fl_Menu_Item> items;
    for (int command : kTrackListMenuCommands) {
        Fl_Menu_Item item{};
        item.text = labels.emplace_back(UiString(CommandLabel(command))).c_str();
        // popup returns the picked item, or null when nothing was picked, so the id travels in the
        // item's user data.
        item.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(command));
        if (command == kCmdDrumTrack) item.flags = FL_MENU_TOGGLE | (ButtonChecked(command) ? FL_MENU_VALUE : 0);
        items.push_back(item);
    }
    // FLTK reads the items up to one without text; without this zeroed item popup would run past
    // the vector.
    items.push_back(Fl_Menu_Item{});
    const Fl_Menu_Item* picked = items.front().popup(x, y);
    if (picked) RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(picked->user_data())));
}
