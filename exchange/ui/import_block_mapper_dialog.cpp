/*
 * Lets the user assign blocks of import data to database tables by dragging between a table of
 * assignments and a list of free blocks. Mouse, drag and key events pass through eventFilter,
 * which hands them to small handlers that work on row numbers. The handlers change the caller's
 * mapping directly and then call refresh, which rebuilds both widgets from it, so the mapping is
 * the only real state. A drag carries just the name of its source; the row it began on is kept in
 * drag_row_. Other code opens the dialog through the routine registered at the end.
 */
#include "exchange/ui/import_block_mapper_dialog.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "core/ui/help_viewer.h"
#include "core/ui/shell_open.h"
#include "exchange/import_block_mapper.h"
#include "exchange/routine_ids.h"
#include "widgets/editor_platform.h"

namespace {

// The private format tells this dialog's drags from those of other widgets and programs; its data
// is one of the two source names below.
const char* const block_mime = "application/x-orvane-import-block";
const char* const from_value_list = "value-list";
const char* const from_list_box = "list-box";

// The drag's source, or empty when the drag is not one of ours.
QString drag_source(const QMimeData* data)
{
    return data && data->hasFormat(block_mime) ? QString::fromUtf8(data->data(block_mime)) : QString();
}

} // namespace

// Keeps a reference to the mapping, which must therefore outlive the dialog.
TdlgImportBlockMapper::TdlgImportBlockMapper(import_block_mapping& mapping, QWidget* parent)
    : QDialog(parent), mapping_(mapping)
{
    setWindowTitle("Import Block Mapper");
    setMinimumSize(500, 480);

    ValueList = new QTableWidget(this);
    ValueList->setObjectName("ValueList");
    ValueList->setColumnCount(2);
    ValueList->setHorizontalHeaderLabels({"Database Table", "Block of Data to Import"});
    ValueList->setColumnWidth(0, 150);
    ValueList->setColumnWidth(1, 164);
    ValueList->verticalHeader()->hide();
    ValueList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValueList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ValueList->setSelectionMode(QAbstractItemView::SingleSelection);
    ValueList->setAcceptDrops(true);
    ValueList->viewport()->setAcceptDrops(true);
    // An item view gets its mouse and drag events at the viewport but its key events at the widget
    // itself, so the table needs the filter on both. The list box handles no keys and has it on
    // the viewport only.
    ValueList->viewport()->installEventFilter(this);
    ValueList->installEventFilter(this);
    connect(ValueList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // ValueListDblClick works on the current row, so the clicked row is made current first.
        ValueList->setCurrentCell(row, 1);
        ValueListDblClick();
    });

    Label1 = new QLabel("Available Blocks", this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setAcceptDrops(true);
    ListBox1->viewport()->setAcceptDrops(true);
    ListBox1->viewport()->installEventFilter(this);
    btnClear = new QPushButton("Clear Import Blocks", this);
    connect(btnClear, &QPushButton::clicked, this, &TdlgImportBlockMapper::btnClearClick);

    auto* right = new QVBoxLayout;
    right->addWidget(Label1);
    right->addWidget(ListBox1, 1);
    right->addWidget(btnClear);

    btnOk = new QPushButton("OK", this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    btnHelp = new QPushButton("Help", this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { show_help_topic("import_block_mapper.htm"); });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnHelp);

    auto* top = new QHBoxLayout;
    top->addWidget(ValueList, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(bottom);
    refresh();
}

// Row r of the table is mapping_.rows[r], and line i of the list is mapping_.available[i]. The
// handlers pass widget rows straight to the mapping, so neither widget may be sorted on its own.
// Clearing the list also drops its current row.
void TdlgImportBlockMapper::refresh()
{
    ValueList->setRowCount(static_cast<int>(mapping_.rows.size()));
    for (size_t r = 0; r < mapping_.rows.size(); ++r) {
        const auto& row = mapping_.rows[r];
        ValueList->setItem(static_cast<int>(r), 0, new QTableWidgetItem(QString::fromStdString(row.table)));
        ValueList->setItem(static_cast<int>(r), 1, new QTableWidgetItem(QString::fromStdString(row.block)));
    }
    ListBox1->clear();
    for (const std::string& b : mapping_.available) ListBox1->addItem(QString::fromStdString(b));
}

void TdlgImportBlockMapper::btnClearClick()
{
    mapping_.clear();
    refresh();
}

bool TdlgImportBlockMapper::ValueListMouseDown(int row)
{
    // Remembers where a drag would begin; a press outside the rows gives -1. The result tells
    // eventFilter whether a drag may start at all.
    drag_row_ = row >= 0 && row < static_cast<int>(mapping_.rows.size()) ? row : -1;
    return drag_row_ >= 0;
}

bool TdlgImportBlockMapper::ValueListDragOver(int row) const
{
    return row >= 0 && row < static_cast<int>(mapping_.rows.size());
}

void TdlgImportBlockMapper::ValueListDragDrop(int target_row, bool from_list)
{
    // rowAt gives -1 below the last row, so a drop there changes nothing.
    if (!ValueListDragOver(target_row)) return;
    if (from_list) {
        // A drag from the list takes its block from the current line, while one within the table
        // takes it from drag_row_.
        const int selected = ListBox1->currentRow();
        if (selected < 0) return;
        mapping_.place_available(selected, target_row);
    } else {
        if (drag_row_ < 0) return;
        mapping_.move_row(drag_row_, target_row);
    }
    refresh();
}

void TdlgImportBlockMapper::ListBox1DragDrop()
{
    // The drag data names only the source widget, so the row comes from the last
    // ValueListMouseDown.
    if (drag_row_ < 0) return;
    mapping_.release_row(drag_row_);
    refresh();
}

// Shared by the double click and the Delete key; both release the current row.
void TdlgImportBlockMapper::ValueListDblClick()
{
    mapping_.release_row(ValueList->currentRow());
    refresh();
}

void TdlgImportBlockMapper::ValueListKeyUp(int key)
{
    if (key == Qt::Key_Delete) ValueListDblClick();
}

void TdlgImportBlockMapper::start_drag(bool from_list)
{
    auto* data = new QMimeData;
    data->setData(block_mime, from_list ? from_list_box : from_value_list);
    auto* drag = new QDrag(from_list ? static_cast<QObject*>(ListBox1) : static_cast<QObject*>(ValueList));
    drag->setMimeData(data);
    // exec returns only when the drag is over, so the drop handler and its refresh run inside this
    // call. The drag owns the data object, and Qt deletes the drag itself.
    drag->exec(Qt::MoveAction);
}

// Returning false lets the widget handle the event as well, as a press must still select a row;
// true keeps the event from it.
bool TdlgImportBlockMapper::eventFilter(QObject* watched, QEvent* event)
{
    const bool on_values = watched == ValueList->viewport();
    const bool on_list = watched == ListBox1->viewport();
    if (watched == ValueList && event->type() == QEvent::KeyRelease) {
        ValueListKeyUp(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    if (!on_values && !on_list) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        press_at_ = e->position().toPoint();
        pressed_ = e->button() == Qt::LeftButton;
        if (on_values) {
            const int row = ValueList->rowAt(press_at_.y());
            const int column = ValueList->columnAt(press_at_.x());
            // Only the block column starts a drag. The test on the column comes first, so a press
            // on a table name leaves drag_row_ as it was, but pressed_ is false and no drag can
            // follow.
            pressed_ = pressed_ && column >= 1 && ValueListMouseDown(row);
        }
        return false;
    }
    case QEvent::MouseButtonRelease: pressed_ = false; return false;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The drag begins once the mouse has moved 4 pixels.
        if (pressed_ && (e->position().toPoint() - press_at_).manhattanLength() >= 4) {
            // Cleared before the drag starts, so that later moves cannot begin a second one. The
            // distance is the sum of both directions: 3 pixels across and 1 down are enough.
            pressed_ = false;
            if (on_list && !ListBox1->currentItem()) return false;
            start_drag(on_list);
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* e = static_cast<QDragMoveEvent*>(event);
        const QString source = drag_source(e->mimeData());
        bool accept = false;
        if (on_values) accept = !source.isEmpty() && ValueListDragOver(ValueList->rowAt(e->position().toPoint().y()));
        else accept = ListBox1DragOver(source == from_value_list);
        if (accept) e->acceptProposedAction();
        else e->ignore();
        // Consumed even when refused, or the view's own drag handling could change the answer.
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QString source = drag_source(e->mimeData());
        if (source.isEmpty()) return true;
        // A block from the list dropped on the list again matches neither branch and changes
        // nothing.
        if (on_values) ValueListDragDrop(ValueList->rowAt(e->position().toPoint().y()), source == from_list_box);
        else if (source == from_value_list) ListBox1DragDrop();
        e->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}

// Makes the dialog and the opening of exported files available by routine id, so it has to run
// before those routines are called. True from the first one tells the caller to go on with the
// mapping.
void install_exchange_forms()
{
    register_routine(routine::show_import_block_mapper, [](import_block_mapping& mapping) {
        TdlgImportBlockMapper dialog(mapping);
        // A form nobody can see keeps the mapping as it was filled.
        const int result = run_modal_form(dialog);
        return result == QDialog::Accepted || result == form_not_shown;
    });
    register_routine(routine::open_export_file, [](const std::string& file) { open_document(file); });
}
