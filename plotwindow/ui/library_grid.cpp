/*
 * Lays out and paints a table whose cells carry entry numbers instead of table items. The column
 * count set by layout_cells is the shared state: number_at turns a cell into an entry with it, and
 * select_number turns an entry back into a cell. The delegate, the selection and the mouse
 * tracking all go through number_at, so cells past the last entry stay blank and report nothing.
 * layout_cells has to run before select_number can find a cell.
 */
#include "plotwindow/ui/library_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

int library_grid_columns(int grid_width, int form_width, int cell_pitch, int cell_size)
{
    int columns = grid_width / cell_pitch;
    // With pitch 51 and size 50, a grid 520 wide holds 10 columns, but a form narrower than 10 *
    // 50 + 10 = 510 gets 9.
    if (form_width < columns * cell_size + 10) --columns;
    return std::max(1, columns);
}

int library_grid_rows(int last, int columns)
{
    columns = std::max(1, columns);
    // Rounds up: 250 entries in 12 columns give 261 / 12 = 21 rows, the last one with two blank
    // cells.
    return (last + columns - 1) / columns;
}

namespace {
class cell_delegate : public QStyledItemDelegate {
public:
    cell_delegate(const library_grid* grid, library_grid::cell_painter painter, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid), painter_(std::move(painter))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int number = grid_->number_at(index.row(), index.column());
        if (option.state & QStyle::State_Selected) p->fillRect(option.rect, option.palette.highlight());
        if (number > 0 && painter_) {
            // The painter may change pen and brush; restoring them keeps one cell's settings out
            // of the next.
            p->save();
            painter_(*p, option.rect.adjusted(2, 2, -2, -2), number);
            p->restore();
        }
    }

private:
    const library_grid* grid_;
    library_grid::cell_painter painter_;
};
} // namespace

library_grid::library_grid(int last, int cell_size, int cell_pitch, cell_painter painter, QWidget* parent)
    : QTableWidget(parent), last_(last), cell_size_(cell_size), cell_pitch_(cell_pitch)
{
    setObjectName("Grid");
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The style's own minimum section size could otherwise be larger than the cell size asked for.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(cell_size);
    verticalHeader()->setDefaultSectionSize(cell_size);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, cellEntered would come only while a mouse button is held down.
    setMouseTracking(true);
    setItemDelegate(new cell_delegate(this, std::move(painter), this));
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        // Qt reports row and column -1 when no cell is current; number_at makes that 0, which is
        // not passed on.
        const int n = number_at(row, column);
        if (n > 0 && on_select) on_select(n);
    });
    connect(this, &QTableWidget::cellEntered, this, [this](int row, int column) {
        const int n = number_at(row, column);
        if (n > 0 && on_hover) on_hover(n);
    });
}

void library_grid::layout_cells(int form_width)
{
    const int columns = library_grid_columns(viewport()->width(), form_width, cell_pitch_, cell_size_);
    setColumnCount(columns);
    setRowCount(library_grid_rows(last_, columns));
    viewport()->update();
}

int library_grid::number_at(int row, int column) const
{
    if (row < 0 || column < 0) return 0;
    const int n = column + row * columnCount() + 1;
    return n <= last_ ? n : 0;
}

void library_grid::select_number(int number)
{
    if (number < 1 || number > last_ || columnCount() < 1) return;
    // The inverse of number_at: in 12 columns entry 13 is row 1, column 0, and back again 0 + 1 *
    // 12 + 1 = 13.
    const int row = (number - 1) / columnCount(), column = (number - 1) % columnCount();
    // A change of the current cell fires currentCellChanged, so selecting from code also reaches
    // on_select.
    if (row < rowCount()) setCurrentCell(row, column);
}
