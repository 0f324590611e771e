/*
 * Keeps track of which grid and column kinds the datasheet commands work on, and holds the
 * routines that reset, clear, grow and type a grid. The accessors look up the attachment on each
 * call and fall back to static objects of the run. Column types exist twice, as the shared letters
 * and as numeric kinds; the encode and decode routines copy one form to the other, and neither
 * follows the other by itself.
 */
#include "core/utilities_datasheet.h"

#include <algorithm>

#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/status.h"

namespace {

struct attached_sheet {
    datasheet_grid* grid = nullptr;
    datasheet_column_kinds* kinds = nullptr;
    std::function<void()> repaint;
};

attached_sheet& attached()
{
    static attached_sheet sheet;
    return sheet;
}

// The sheet of a run without a utilities frame: 100 columns, 100 rows.
datasheet_grid& own_grid()
{
    static datasheet_grid grid = [] {
        datasheet_grid g(100, 100);
        g.SetCell(0, 0, "Row#");
        for (int r = 1; r < g.RowCount(); ++r) g.SetCell(0, r, int_to_text(r));
        for (int c = 1; c < g.ColCount(); ++c) g.SetCell(c, 0, int_to_text_grouped(c));
        return g;
    }();
    return grid;
}

datasheet_column_kinds& own_kinds()
{
    static datasheet_column_kinds kinds{};
    return kinds;
}

int kind_of_letter(char letter)
{
    switch (letter) {
    case 'P': return 4;
    case 'S': return 5;
    case 'C': return 6;
    case 'L': return 7;
    case 'F': return 8;
    case 'H': return 9;
    case 'D': return 11;
    default: return 3;
    }
}

} // namespace

// The choice is made per call, so a reference obtained before an attach or detach still names the
// earlier sheet.
datasheet_grid& utilities_datasheet() { return attached().grid ? *attached().grid : own_grid(); }

datasheet_column_kinds& utilities_column_kinds() { return attached().kinds ? *attached().kinds : own_kinds(); }

// Only the pointers are kept, so the owner must attach nulls before its grid or kinds are
// destroyed. All three values are replaced together; leaving out repaint drops the former
// callback.
void attach_utilities_datasheet(datasheet_grid* grid, datasheet_column_kinds* kinds, std::function<void()> repaint)
{
    attached() = {grid, kinds, std::move(repaint)};
}

void repaint_utilities_datasheet()
{
    // Calling an empty std::function would throw, hence the test.
    if (attached().repaint) attached().repaint();
}

void encode_column_types(const datasheet_column_kinds& kinds)
{
    for (int c = 1; c <= datasheet_letter_count; ++c) {
        char letter = 'T';
        switch (kinds[c]) {
        case 4: letter = 'P'; break;
        case 5: letter = 'S'; break;
        case 6: letter = 'C'; break;
        case 7: letter = 'L'; break;
        case 8: letter = 'F'; break;
        case 9: letter = 'H'; break;
        case 11: letter = 'D'; break;
        default: break;
        }
        // Kinds are indexed by column and letters from 0, so column 1 has letter 0. Kinds without
        // a letter do not survive a round trip: 10 becomes T, which decodes to 3.
        datasheet_column_type_letters[c - 1] = letter;
    }
}

void new_datasheet(datasheet_grid& grid, int layout_flag)
{
    // Replaces the whole grid, so the titles, width and row numbers have to be set after it.
    grid = datasheet_grid(100, 100);
    grid.SetCell(0, 0, "Row#");
    grid.SetColWidth(0, 40);
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text(r));
    for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, 0, int_to_text(c));
    datasheet_column_type_letters.fill('T');
    // Column 8 is letter index 7. Only the letters change here; the kind becomes 6 once
    // decode_column_types runs.
    if (layout_flag == 1) datasheet_column_type_letters[8 - 1] = 'C';
    grid.Tag = 0;
}

void clear_rows(datasheet_grid& grid)
{
    // The two rows left are the title row and row 1, whose old contents are then blanked.
    grid.SetRowCount(2);
    for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, 1, "");
    grid.SetCell(0, 1, int_to_text(1));
}

void decode_column_types(datasheet_column_kinds& kinds)
{
    kinds[0] = 3;
    for (int c = 1; c <= datasheet_letter_count; ++c) kinds[c] = kind_of_letter(datasheet_column_type_letters[c - 1]);
}

void grow_datasheet_rows(datasheet_grid& grid)
{
    // Every row from 1 on is numbered with grouped digits. The rows that
    // already hold those numbers, untouched since the last growth, keep
    // them, so that n growths number each row once rather than n times.
    // Row 1000 is the first with a separator: when the locale's separator
    // changed since, every row is numbered again.
    int first = std::max(grid.marked_row_numbers(), 1);
    // Row 1000 is looked at only when the marked rows reach past it.
    if (first > 1000 && grid.Cell(0, 1000) != int_to_text_grouped(1000)) first = 1;
    grid.SetRowCount(grid.RowCount() + 1000);
    status_message("Number of rows increased to " + int_to_text_grouped(grid.RowCount()));
    for (int r = first; r < grid.RowCount(); ++r) grid.SetCell(0, r, int_to_text_grouped(r));
    // The mark is where the next growth starts: from 1100 marked rows it goes to 2100 and numbers
    // only rows 1100 to 2099.
    grid.mark_row_numbers(grid.RowCount());
    grid.Tag = 1;
}
