// The names of the grid values (grid.h) as the grid box and the quantize window show them.
#pragma once

#include <string>

// The name from the editor's texts, or the English one where they give none.
std::string GridName(int grid);
