#include "datasheet/ui/utilities_frame.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include "core/message_box.h"
#include "core/number_text.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/grid_dialog_forms.h"
#include "datasheet/layouts.h"
#include "datasheet/ui/column_settings_dialog.h"
#include "datasheet/ui/grid_view_binding.h"
#include "datasheet/utilities_datasheet.h"

// Shows the data cells of a datasheet grid; row 0 and column 0 of the
// grid are the view's headers.
class datasheet_model : public QAbstractTableModel {
public:
    explicit datasheet_model(datasheet_grid& grid) : grid_(grid) {}
    int rowCount(const QModelIndex& = {}) const override { return std::max(grid_.RowCount() - 1, 0); }
    int columnCount(const QModelIndex& = {}) const override { return std::max(grid_.ColCount() - 1, 0); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return QString::fromStdString(grid_.Cell(index.column() + 1, index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return orientation == Qt::Horizontal ? QString::fromStdString(grid_.Cell(section + 1, 0))
                                             : QString::fromStdString(grid_.Cell(0, section + 1));
    }
    void reset_all()
    {
        beginResetModel();
        endResetModel();
    }

private:
    datasheet_grid& grid_;
};

TQU::TQU(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    model_ = new datasheet_model(Grid);
    view_ = new QTableView(this);
    view_->setObjectName("Grid");
    view_->setModel(model_);
    layout->addWidget(view_);
    bind_grid_view(Grid, view_, [this] { model_->reset_all(); });
    // A right click on a column title opens the column settings there.
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int section = view_->horizontalHeader()->logicalIndexAt(at);
        if (section < 0) return;
        show_column_settings(Grid, section + 1);
        decode_column_types(column_kinds);
        model_->reset_all();
    });
    // The commands reach this frame's sheet while it lives.
    attach_utilities_datasheet(&Grid, &column_kinds, [this] { model_->reset_all(); });
}

TQU::~TQU()
{
    if (&utilities_datasheet() == &Grid) attach_utilities_datasheet(nullptr, nullptr);
    view_->setModel(nullptr);
    delete model_;
}

void TQU::clear_rows()
{
    ::clear_rows(Grid);
    model_->reset_all();
}

bool TQU::new_with_layout()
{
    const bool ok = new_datasheet_with_layout(Grid);
    model_->reset_all();
    return ok;
}

void TQU::new_datasheet(int layout_flag)
{
    ::new_datasheet(Grid, layout_flag);
    decode_column_types(column_kinds);
    model_->reset_all();
}

void TQU::save_Execute()
{
    save_datasheet_file_reporting(Grid);
    model_->reset_all();
}

std::vector<std::string> TQU::title_row() const { return grid_title_row(Grid); }
