/*
 * Decides which columns of a sheet to print and how its rows and columns fall on pages, without
 * drawing anything. One pass over the selected columns measures their widths and finds the last
 * used row and column. A second cuts the rows into bands and, inside each band, the columns into
 * pages. Text is measured through the function passed in, so the layout follows whatever font that
 * function uses.
 */
#include "datasheet/print_layout.h"

#include <algorithm>

#include "core/number_text.h"

std::vector<bool> proposed_print_columns(const datasheet_grid& grid)
{
    std::vector<bool> out(datasheet_print_columns + 1, false);
    for (int c = 1; c <= datasheet_print_columns; ++c)
        for (int r = 1; r < grid.RowCount() && !out[c]; ++r) out[c] = !grid.Cell(c, r).empty();
    return out;
}

print_layout lay_out_datasheet_pages(const datasheet_grid& grid, const std::vector<bool>& selected,
                                     const std::function<int(const std::string&)>& text_width, int text_height,
                                     int page_width, int page_height)
{
    print_layout p;
    p.h = std::max(text_height, 1);
    p.line = p.h + p.h / 2;
    p.inset = (p.h / 2) / 2;
    p.widths.assign(datasheet_print_columns + 1, -1);
    // A flag vector with fewer than 100 elements leaves the columns past its end unprinted; an
    // empty one gives last = -1 and so no pages.
    const int last = std::min(datasheet_print_columns, int(selected.size()) - 1);
    for (int c = 1; c <= last; ++c) {
        if (!selected[c]) continue;
        int width = text_width(grid.Cell(c, 0));
        for (int r = 1; r < grid.RowCount(); ++r) {
            const std::string& text = grid.Cell(c, r);
            if (text.empty()) continue;
            width = std::max(width, text_width(text));
            p.last_column = c;
            p.last_row = std::max(p.last_row, r);
        }
        p.widths[c] = width + p.h / 2;
    }
    p.number_width = text_width(int_to_text(p.last_row)) + p.h / 2;
    p.lines_per_page = page_height / p.line;
    // An exact fit gives up one line: with a line of 30, a page height of 3000 gives 99 lines, but
    // 3010 gives 100.
    if (page_height % p.line == 0) --p.lines_per_page;
    if (p.last_row == 0) return p;

    // The title row takes one line of the page; every band keeps at least
    // two rows so that the shared row still lets the bands advance.
    const int rows_per_band = std::max(p.lines_per_page - 1, 2);
    // With 99 lines per page a band holds 98 rows: rows 1 to 98, then 98 to 195.
    for (int first = 1;; first += rows_per_band - 1) {
        const int band_last = std::min(first + rows_per_band - 1, p.last_row);
        int c = 1;
        while (c <= p.last_column) {
            print_page page;
            page.first_row = first;
            page.last_row = band_last;
            int x = p.number_width;
            for (; c <= p.last_column; ++c) {
                if (p.widths[c] < 0) continue;
                // c stays on this column, so the next page of the band starts with it.
                if (x + p.widths[c] > page_width && !page.columns.empty()) break;
                page.columns.push_back(c);
                x += p.widths[c];
                // A column wider than the page has its page to itself.
                if (x > page_width) {
                    // The break skips the loop's own increment; without this step the same column
                    // would start the next page again, without end.
                    ++c;
                    break;
                }
            }
            if (!page.columns.empty()) p.pages.push_back(std::move(page));
        }
        if (band_last >= p.last_row) break;
    }
    return p;
}
