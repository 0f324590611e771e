#pragma once
// The pairing of an exchange import's tables with the blocks that the
// source holds: one row per table of the reader's block table ("internal
// name=source name" entries) with the source block mapped to it, and the
// source blocks not mapped yet. The block mapper dialog is a view over
// it; without a dialog (tests, no window) the filled rows are taken as
// they are.
#include <string>
#include <vector>

#include "commands/program_routines.h"

class import_block_mapping {
public:
    struct row {
        std::string table;  // the internal block name
        std::string block;  // the source block; empty when none
    };

    // Each entry takes the found block of its source name, else of its
    // internal name (mapped to itself), else stays empty; every found
    // block left over is available, in found order.
    void fill(const std::vector<std::string>& block_table, const std::vector<std::string>& found_blocks);

    // A value-list row dropped on another (or on itself): the target's
    // block goes back to the available list, the source row's block moves
    // to the target.
    void move_row(int source_row, int target_row);
    // An available block dropped on a row.
    void place_available(int available_index, int target_row);
    // The row's block back to the available list (double click, Delete,
    // a drop on the list).
    void release_row(int row_index);
    // Every row's block back to the available list.
    void clear();

    // "table=block" of every row with a block, in row order.
    std::vector<std::string> mapped_entries() const;

    std::vector<row> rows;
    std::vector<std::string> available;

private:
    bool valid_row(int r) const { return r >= 0 && r < static_cast<int>(rows.size()); }
};

namespace routine {
// Shows the block mapper over the mapping; true when the user chose OK.
inline constexpr routine_id<bool(import_block_mapping& mapping)> show_import_block_mapper{"show_import_block_mapper"};
} // namespace routine

// The selection step of an interactive import: fills the mapping, shows
// the mapper when one is installed, and on OK replaces the block table by
// the mapped rows. False when the user cancelled (the table is unchanged).
bool map_import_blocks(std::vector<std::string>& block_table, const std::vector<std::string>& found_blocks);
