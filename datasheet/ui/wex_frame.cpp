#include "datasheet/ui/wex_frame.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "datasheet/ui/grid_view_binding.h"
#include "plotfile/ui/table_dialogs.h"
#include "plotfile/ui/ui_services.h"

// The grid's data cells as a table model: model row r, column c is the
// sheet's cell (c + 1, r + 1); row 0 gives the column headers and
// column 0 the row headers.
class wex_grid_model : public QAbstractTableModel {
public:
    explicit wex_grid_model(wex_sheet& sheet) : sheet_(sheet) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(0, sheet_.Grid.RowCount() - 1);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(0, sheet_.Grid.ColCount() - 1);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        return QString::fromStdString(sheet_.Grid.Cell(index.column() + 1, index.row() + 1));
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) return false;
        sheet_.edit_cell(index.column() + 1, index.row() + 1, value.toString().toStdString());
        emit dataChanged(index, index);
        return true;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return orientation == Qt::Horizontal ? QString::fromStdString(sheet_.Grid.Cell(section + 1, 0))
                                             : QString::fromStdString(sheet_.Grid.Cell(0, section + 1));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Selecting a data cell; the row the sheet appends is announced.
    void selecting(int col, int row)
    {
        const bool will_append = !sheet_.fixed_rows && row == sheet_.Grid.RowCount() - 1;
        bool appended = false;
        if (will_append) beginInsertRows({}, row, row);
        sheet_.select_cell(col, row, appended);
        if (will_append) endInsertRows();
    }

private:
    wex_sheet& sheet_;
};

// Keeps track of the open in-cell editor, so that an owner can end the
// edit (OK pressed while typing) with the text kept.
class wex_cell_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        open_editor = editor;
        return editor;
    }
    mutable QPointer<QWidget> open_editor;
};

class wex_grid_view : public QTableView {
public:
    explicit wex_grid_view(QWidget* parent) : QTableView(parent), delegate(new wex_cell_delegate(this))
    {
        setItemDelegate(delegate);
    }
    void finish_editing()
    {
        if (QWidget* editor = delegate->open_editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        delegate->open_editor = nullptr;
    }
    wex_cell_delegate* delegate;
};

TWex::TWex(QWidget* parent) : QWidget(parent), model_(new wex_grid_model(sheet_)), view_(new wex_grid_view(this))
{
    model_->setParent(this);
    QFont font("Arial");
    font.setPointSize(8);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_->setObjectName("Grid");
    view_->setModel(model_);
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x80));  // 8454143 as a Windows colour
    view_->setPalette(palette);
    view_->verticalHeader()->setDefaultSectionSize(24);
    view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view_->setTabKeyNavigation(true);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                           QAbstractItemView::EditKeyPressed);
    layout->addWidget(view_);
    bind_grid_view(sheet_.Grid, view_, [this] { refresh(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid()) model_->selecting(current.column() + 1, current.row() + 1);
            });
}

TWex::~TWex() = default;

QTableView* TWex::Grid() const { return view_; }

void TWex::refresh() { model_->reset(); }

void TWex::SetRowCount(int rows)
{
    sheet_.Grid.SetRowCount(rows);
    refresh();
}

void TWex::SetColCount(int cols)
{
    sheet_.Grid.SetColCount(cols);
    refresh();
}

void TWex::SetCell(int col, int row, const std::string& text)
{
    sheet_.Grid.SetCell(col, row, text);
    if (row == 0 || col == 0) {
        emit model_->headerDataChanged(row == 0 ? Qt::Horizontal : Qt::Vertical, 0,
                                       std::max(0, (row == 0 ? col : row) - 1));
    } else {
        const QModelIndex index = model_->index(row - 1, col - 1);
        emit model_->dataChanged(index, index);
    }
}

void TWex::renumber_rows()
{
    sheet_.renumber_rows();
    refresh();
}

void TWex::select_cell(int col, int row)
{
    if (col >= 1 && row >= 1) view_->setCurrentIndex(model_->index(row - 1, col - 1));
}

void TWex::finish_editing() { view_->finish_editing(); }

// TWex behind the text table dialog's grid. The two text columns share
// the grid's width, less the row-number column.
class wex_text_rows_sheet : public text_rows_sheet, public QObject {
public:
    explicit wex_text_rows_sheet(int col_count) : frame(new TWex)
    {
        frame->SetColCount(col_count);
        frame->Grid()->viewport()->installEventFilter(this);
    }
    ~wex_text_rows_sheet() override
    {
        if (frame && !frame->parent()) delete frame;
    }
    QWidget* widget() override { return frame; }
    int RowCount() const override { return frame->RowCount(); }
    void SetRowCount(int rows) override { frame->SetRowCount(rows); }
    std::string Cell(int col, int row) const override { return frame->Cell(col, row); }
    void SetCell(int col, int row, const std::string& text) override { frame->SetCell(col, row, text); }
    void renumber_rows() override { frame->renumber_rows(); }
    void finish_editing() override { frame->finish_editing(); }
    void focus_grid() override { frame->Grid()->setFocus(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (frame && watched == frame->Grid()->viewport() && event->type() == QEvent::Resize) {
            const int width = frame->Grid()->viewport()->width() / 2 - 1;
            for (int c = 0; c < frame->sheet().Grid.ColCount() - 1; ++c) frame->Grid()->setColumnWidth(c, width);
        }
        return false;
    }

private:
    QPointer<TWex> frame;
};

void register_wex_text_rows_sheet()
{
    plotfile_ui_hooks().text_rows_sheet = [](int col_count) { return std::make_unique<wex_text_rows_sheet>(col_count); };
}
