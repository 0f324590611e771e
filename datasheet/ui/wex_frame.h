#pragma once
// TWex: a small datasheet that other windows embed. It shows a wex_sheet
// (row 0 as the column titles, column 0 as the row numbers) on a light
// yellow grid whose cells are edited in place: typing replaces a cell's
// text, a double click or Enter edits it; in the editor Tab and Enter move
// on, wrapping to row 1. Selecting a cell of the last row adds a row
// unless fixed_rows is set. Above the grid a menu bar (Edit, Column, Row)
// and a tool bar, below it three status panels; the grid's popup menu
// holds the datasheet operations, each an action named as in the form
// (findChild<QAction*>("resample_depths")). The owning window sizes the
// grid, fills and reads its cells.
#include <QWidget>
#include <string>

#include "datasheet/wex_sheet.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableView;
class QToolBar;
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

    // The frame's parts, for the owners and the tests.
    QAction* action(const char* name) const;
    QMenu* popup_menu() const { return popup_; }
    QMenuBar* main_menu() const { return main_menu_; }
    QToolBar* tool_bar() const { return tool_bar_; }
    QLabel* status_panel(int index) const;

    // The in-cell editor's moves (see wex_sheet).
    void move_after_tab(bool backward);
    void move_after_enter();
    // The status panels: column, row and the number of data rows.
    void show_position();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_actions();
    void build_menus();
    void apply_default_width();

    wex_sheet sheet_;
    wex_grid_model* model_;
    wex_grid_view* view_;
    QMenuBar* main_menu_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    QMenu* popup_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
};

// Installs TWex as the grid of the plot-text table dialog (two text
// columns whose widths share the grid's width) and as the contact
// picker's pick grid.
void register_wex_text_rows_sheet();
