#pragma once
// A datasheet grid for the grid utilities' datasheet commands: rows given
// as lists of cell texts (column 1 on).
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "gridtools/sheet_access.h"

// Rows 1 on from the lists; 16 columns.
inline datasheet_grid sheet_of(const std::vector<std::vector<std::string>>& rows)
{
    datasheet_grid g(16, static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) g.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
    return g;
}
