#pragma once
// TWex: a small datasheet that other windows embed. It shows a wex_sheet
// (row 0 as the column titles, column 0 as the row numbers) on a light
// yellow grid whose cells are edited in place: typing replaces a cell's
// text, a double click edits it. Selecting a cell of the last row adds a
// row unless fixed_rows is set. The owning window sizes the grid, fills
// and reads its cells.
#include <QWidget>
#include <string>

#include "datasheet/wex_sheet.h"

class QTableView;
class wex_grid_model;
class wex_grid_view;

class TWex : public QWidget {
    Q_OBJECT

public:
    explicit TWex(QWidget* parent = nullptr);
    ~TWex() override;

    // The grid's state; after changing it directly call refresh().
    wex_sheet& sheet() { return sheet_; }
    const wex_sheet& sheet() const { return sheet_; }
    void refresh();

    int RowCount() const { return sheet_.Grid.RowCount(); }
    void SetRowCount(int rows);
    void SetColCount(int cols);
    const std::string& Cell(int col, int row) const { return sheet_.Grid.Cell(col, row); }
    void SetCell(int col, int row, const std::string& text);
    void renumber_rows();
    void set_fixed_rows(bool fixed) { sheet_.fixed_rows = fixed; }

    // Makes the data cell (col, row) the current one, as a click would.
    void select_cell(int col, int row);
    // Ends an open in-cell edit; its text stays in the cell.
    void finish_editing();
    QTableView* Grid() const;

private:
    wex_sheet sheet_;
    wex_grid_model* model_;
    wex_grid_view* view_;
};

// Installs TWex as the grid of the plot-text table dialog (two text
// columns whose widths share the grid's width).
void register_wex_text_rows_sheet();
