/*
 * Pairs import tables with source blocks so that a found block serves one row at a time. The
 * filling step builds the rows and the list of leftovers, the editing methods pass block names
 * between the two, and the final function runs the steps in order and turns the rows back into a
 * block table. A name taken out of a row goes to the available list or to another row, so editing
 * loses no block.
 */
#include "exchange/import_block_mapper.h"

#include "core/number_text.h"
#include "exchange/exchange_format.h"

void import_block_mapping::fill(const std::vector<std::string>& block_table,
                                const std::vector<std::string>& found_blocks)
{
    rows.clear();
    available.clear();
    // Flags go by position, so two found blocks with the same name can serve two entries.
    std::vector<bool> used(found_blocks.size(), false);
    const auto find = [&](const std::string& name) -> int {
        for (size_t i = 0; i < found_blocks.size(); ++i)
            if (!used[i] && same_text_ci(found_blocks[i], name)) return static_cast<int>(i);
        return -1;
    };
    for (const std::string& entry : block_table) {
        const std::string internal = block_internal_name(entry);
        const std::string source = block_source_name(entry);
        int at = find(source);
        if (at >= 0) {
            // The match ignores case, and the row takes the entry's spelling rather than the found
            // block's.
            rows.push_back({internal, source});
        } else if ((at = find(internal)) >= 0) {
            rows.push_back({internal, internal});
        } else {
            rows.push_back({internal, ""});
            continue;
        }
        used[static_cast<size_t>(at)] = true;
    }
    for (size_t i = 0; i < found_blocks.size(); ++i)
        if (!used[i]) available.push_back(found_blocks[i]);
}

void import_block_mapping::move_row(int source_row, int target_row)
{
    if (!valid_row(source_row) || !valid_row(target_row)) return;
    if (!rows[static_cast<size_t>(target_row)].block.empty())
        available.push_back(rows[static_cast<size_t>(target_row)].block);
    rows[static_cast<size_t>(target_row)].block = rows[static_cast<size_t>(source_row)].block;
    // For a row dropped on itself the block is already in the available list, so this clearing
    // amounts to a release.
    rows[static_cast<size_t>(source_row)].block.clear();
}

void import_block_mapping::place_available(int available_index, int target_row)
{
    if (!valid_row(target_row) || available_index < 0 || available_index >= static_cast<int>(available.size()))
        return;
    // A copy, because the erase below destroys or shifts the element.
    const std::string block = available[static_cast<size_t>(available_index)];
    available.erase(available.begin() + available_index);
    row& target = rows[static_cast<size_t>(target_row)];
    if (!target.block.empty()) available.push_back(target.block);
    target.block = block;
}

void import_block_mapping::release_row(int row_index)
{
    if (!valid_row(row_index)) return;
    row& r = rows[static_cast<size_t>(row_index)];
    if (r.block.empty()) return;
    available.push_back(r.block);
    r.block.clear();
}

void import_block_mapping::clear()
{
    for (size_t i = 0; i < rows.size(); ++i) release_row(static_cast<int>(i));
}

std::vector<std::string> import_block_mapping::mapped_entries() const
{
    std::vector<std::string> out;
    for (const row& r : rows)
        if (!r.block.empty()) out.push_back(r.table + "=" + r.block);
    return out;
}

bool map_import_blocks(std::vector<std::string>& block_table, const std::vector<std::string>& found_blocks)
{
    import_block_mapping mapping;
    mapping.fill(block_table, found_blocks);
    if (const auto* show = find_routine(routine::show_import_block_mapper))
        if (!(*show)(mapping)) return false;
    // Rows without a block drop out of the table here.
    block_table = mapping.mapped_entries();
    return true;
}
