#pragma once
// The property dialogs of the text table, the two legends and the colour
// fill, each on a copy of its object's record.
//
// The text table's rows are edited in the embedded datasheet of the
// datasheet forms, which sit above this layer. They reach the dialog
// through text_rows_sheet: the datasheet forms install a factory of
// sheets at start-up (plotfile_ui_hooks().text_rows_sheet); without one
// the rows page shows no grid and the rows come back as they went in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plotfile/plot_format.h"

class QWidget;
class TVskList;

// A grid of text cells: row 0 the column titles, column 0 the row
// numbers, the data in columns 1 and up of rows 1 and up.
class text_rows_sheet {
public:
    virtual ~text_rows_sheet() = default;
    // The widget to place in the dialog; the dialog takes it as a child.
    virtual QWidget* widget() = 0;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
    // Numbers rows 1..RowCount-1 in column 0.
    virtual void renumber_rows() = 0;
    // Ends an open in-cell edit, keeping its text in the cell.
    virtual void finish_editing() = 0;
    // Gives the grid the focus.
    virtual void focus_grid() = 0;
    // Makes the data cell (col, row) the current one; a grid without a
    // current cell ignores it.
    virtual void select_cell(int /*col*/, int /*row*/) {}
};
using text_rows_sheet_factory = std::function<std::unique_ptr<text_rows_sheet>(int col_count)>;

// The warning of the text table dialog when no row holds text.
inline constexpr const char* empty_text_table_warning = "No text has been entered for your table.";

// The text table dialog on the record and the row texts (left, right,
// left, right, ...); layers: the list whose layers fill the Layer list.
// On OK the record and the texts are updated and true is returned.
bool edit_text_table_record(plot_text_table_payload& record, std::vector<std::string>& texts,
                            const TVskList* layers);
bool edit_pattern_legend_record(plot_pattern_legend_payload& record, const TVskList* layers);
bool edit_color_legend_record(plot_color_legend_payload& record, const TVskList* layers);
bool edit_color_fill_record(plot_color_fill_payload& record, const TVskList* layers);
