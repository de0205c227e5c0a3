/*
 * Adds the grid value's id to the first grid name's number to find its text.
 */
#include "grid_names.h"

#include "grid.h"
#include "text_resources.h"

std::string GridName(int grid) {
    const GridValue& value = GridValueOf(grid);
    const std::string& text = UiString(kUiFirstGridName + value.id);
    return text.empty() ? value.englishName : text;
}
