#pragma once
// The grid of a library picker: one cell per library entry, numbered from
// 1 left to right and top to bottom (entry 0 is never offered), each cell
// painted by the picker.
#include <QTableWidget>
#include <functional>

// Columns that fit: the grid's width over the cell pitch, one less when
// the form is narrower than the cells plus a margin of 10; at least one.
int library_grid_columns(int grid_width, int form_width, int cell_pitch, int cell_size);
// Rows enough for entries 1..last.
int library_grid_rows(int last, int columns);

class library_grid : public QTableWidget {
public:
    using cell_painter = std::function<void(QPainter&, const QRect&, int number)>;
    // last: the highest entry number; cell_size in pixels, cell_pitch the
    // width a column takes (cell and grid line).
    library_grid(int last, int cell_size, int cell_pitch, cell_painter painter, QWidget* parent = nullptr);

    // Lays the cells out for the grid's and the form's widths.
    void layout_cells(int form_width);
    int columns() const { return columnCount(); }
    // The entry of a cell; beyond the last entry 0.
    int number_at(int row, int column) const;
    // Selects the cell of the entry (when it is shown).
    void select_number(int number);

    // Called with the entry of a selected cell and of the cell under the
    // mouse.
    std::function<void(int number)> on_select, on_hover;

private:
    int last_, cell_size_, cell_pitch_;
};
