// The way between a relay value's place and the cell of the relay page that shows it, both
// ways, as the value table describes each place's control and cell.
#pragma once

#include <optional>

#include "model/ModuleValueTable.h"

// The place a cell of a page control shows; none for a cell that shows no value (a caption or
// the «Все» column). condition is the 1-based condition of a condition grid, 0 for the others.
std::optional<int> PlaceOfCell(TPageControl control, int condition, int col, int row);
