/*
 * Shows one category of units as an editable grid backed by conversion_table_model. Text typed in
 * a cell goes from the delegate's editor to GridSetEditText, which hands it to the model and then
 * has show_cells() copy the model's cells back. Model row 0 holds the titles, so grid row r is
 * model row r + 1 throughout. The showing_ flag keeps show_cells()'s own writes from being taken
 * for edits.
 */
#include "toolbox/ui/conversion_frames.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/run_context.h"

namespace {
// The cell editor reports every change of its text while the user types,
// as the grid's set-edit-text event does.
class typing_delegate : public QStyledItemDelegate {
public:
    explicit typing_delegate(TConversionTableFrame* frame) : QStyledItemDelegate(frame), frame_(frame) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        const int column = index.column(), row = index.row() + 1;
        TConversionTableFrame* frame = frame_;
        // textEdited fires for the user's typing but not for setText(), so filling the editor with
        // the cell's text when it opens doesn't count as an edit.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [frame, column, row](const QString& text) {
            frame->GridSetEditText(column, row, text.toStdString());
        });
        return edit;
    }

private:
    TConversionTableFrame* frame_;
};
}  // namespace

TConversionTableFrame::TConversionTableFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One row fewer than the model, whose title row becomes the horizontal header.
    grid_ = new QTableWidget(conversion_table_model::row_count - 1, conversion_table_model::column_count, this);
    grid_->setObjectName("Grid");
    grid_->verticalHeader()->setVisible(false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->setShowGrid(true);
    grid_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid_->setItemDelegate(new typing_delegate(this));
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    grid_->setFont(font);
    QStringList titles;
    for (int c = 0; c < conversion_table_model::column_count; ++c) titles << QString::fromStdString(model_.cell(c, 0));
    grid_->setHorizontalHeaderLabels(titles);
    // show_cells() uses each item without a null check, so all of them must exist before the first
    // load. They are added before itemChanged is connected.
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) grid_->setItem(r, c, new QTableWidgetItem);
    // Committed edits (pasted text, an editor closed) count as typing too.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (showing_) return;
        const std::string text = item->text().toStdString();
        // Text typed in the editor has usually reached the model already, and closing the editor
        // commits it again; the comparison drops that repeat.
        if (text != model_.cell(item->column(), item->row() + 1))
            GridSetEditText(item->column(), item->row() + 1, text);
    });
    layout->addWidget(grid_);
    const double widths[] = {0.26, 0.23, 0.20, 0.31};
    // The grid's width when the frame is made, before any layout: the
    // width it is designed for.
    const int total = std::max(grid_->width(), 520);
    // The shares add up to 1: at 520 the columns are 135, 120, 104 and 161 pixels.
    for (int c = 0; c < 4; ++c) grid_->setColumnWidth(c, static_cast<int>(std::lround(widths[c] * total)));
    grid_->setCurrentCell(0, 0);
}

void TConversionTableFrame::load(const std::string& header)
{
    const auto table = read_unit_conversion_table();
    // An unreadable table becomes an empty category, so the grid still goes through the normal
    // load.
    load(table.error ? conversion_category{} : read_conversion_category(table.value, header, program_run_context()));
}

void TConversionTableFrame::load(const conversion_category& category)
{
    model_.load(category);
    show_cells();
}

void TConversionTableFrame::GridSetEditText(int column, int row, const std::string& text)
{
    model_.set_edit_text(column, row, text);
    show_cells();
}

void TConversionTableFrame::show_cells()
{
    showing_ = true;
    for (int r = 1; r < conversion_table_model::row_count; ++r)
        for (int c = 0; c < conversion_table_model::column_count; ++c) {
            QTableWidgetItem* item = grid_->item(r - 1, c);
            const QString text = QString::fromStdString(model_.cell(c, r));
            // The row being typed in holds the editor's own text.
            if (item->text() != text) item->setText(text);
        }
    // Moves the selection to the model's current cell; below 1 there is no grid row to select, so
    // the selection stays put.
    if (model_.current_row() >= 1) grid_->setCurrentCell(model_.current_row() - 1, model_.current_column());
    showing_ = false;
}

conversion_category_frame::conversion_category_frame(const char* header, const char* caption, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(caption, this);
    layout->addWidget(box);
    auto* box_layout = new QVBoxLayout(box);
    table_ = new TConversionTableFrame(box);
    table_->setObjectName("ConversionTableFrame1");
    box_layout->addWidget(table_);
    table_->load(header);
}
