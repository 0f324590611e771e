/*
 * Keeps a sheet of text results beside the digitizer and turns user commands into operations on
 * it. The cells live in one grid inside sheet_; the table view holds no copy and reads them
 * through memo_model, which maps its indexes past the header row and column. Menus, tool buttons
 * and outside callers share one map of named actions. Commands change the grid first and the view
 * afterwards: a full refresh after bulk changes, a single cell after an append. The constructor
 * has to build the model and the view before it calls setup, which already uses both.
 */
#include "datasheet/ui/memo_frame.h"

#include <array>

#include <QAbstractTableModel>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "commands/ui/option_item_editors.h"
#include "core/global_obj.h"
#include "core/io_error.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/grid_view_binding.h"
#include "core/utilities_datasheet.h"

// The data cells of the sheet; row 0 and column 0 are the headers. A cell
// whose text holds no letter is drawn right-aligned.
class memo_model : public QAbstractTableModel {
public:
    explicit memo_model(memo_sheet& sheet) : sheet_(sheet) {}
    // The header row is not counted, so a grid of 11 rows gives 10 here. The clamp turns the -1 of
    // a grid without rows into 0, since a view expects a count that is not negative.
    int rowCount(const QModelIndex& = {}) const override { return std::max(grid().RowCount() - 1, 0); }
    int columnCount(const QModelIndex& = {}) const override { return std::max(grid().ColCount() - 1, 0); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Indexes are raised by one to step over the headers, and Cell takes the column first:
        // model row 0, column 2 reads Cell(3, 1).
        const std::string& text = grid().Cell(index.column() + 1, index.row() + 1);
        if (role == Qt::TextAlignmentRole) {
            // Only ASCII letters count. "-12.5" and an empty text go right, while "12 m" and also
            // "1e5" return an empty variant and keep the view's default alignment.
            for (char ch : text)
                if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return {};
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        return QString::fromStdString(text);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole) return false;
        // The edit is written straight into the grid, using the same offset as data(), so a later
        // save or copy sees it without any commit step.
        sheet_.Grid.SetCell(index.column() + 1, index.row() + 1, value.toString().toStdString());
        sheet_.Grid.Tag = 1;
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The base class gives no edit flag; without it the edit triggers set on the view would
        // open no editor.
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (role != Qt::DisplayRole) return {};
        // Captions are ordinary grid cells: model column 0 is headed by Cell(1, 0) and model row 0
        // by Cell(0, 1).
        return QString::fromStdString(orientation == Qt::Horizontal ? grid().Cell(section + 1, 0)
                                                                    : grid().Cell(0, section + 1));
    }
    void reset_all()
    {
        // A reset rather than dataChanged, because the grid may have changed in its number of rows
        // or columns as well as in its texts.
        beginResetModel();
        endResetModel();
    }

private:
    const datasheet_grid& grid() const { return sheet_.Grid; }
    memo_sheet& sheet_;
};

TMemoFrame::TMemoFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName("MemoFrame");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    collapse_button_ = new QToolButton(this);
    collapse_button_->setObjectName("CollapseButton");
    collapse_button_->setArrowType(Qt::RightArrow);
    collapse_button_->setToolTip("Click here to hide Data window.");
    expand_button_ = new QToolButton(this);
    expand_button_->setObjectName("ExpandButton");
    expand_button_->setArrowType(Qt::LeftArrow);
    expand_button_->setToolTip("Click here to show Data window.");
    title_ = new QLabel(this);
    title_->setObjectName("Title");
    top->addWidget(expand_button_);
    top->addWidget(title_, 1);
    top->addWidget(collapse_button_);
    outer->addLayout(top);

    // The sheet and its menus sit under this one panel, so hiding it folds them away while the
    // strip above, with the expand button, stays reachable.
    memo_panel_ = new QWidget(this);
    memo_panel_->setObjectName("MemoPanel");
    auto* panel = new QVBoxLayout(memo_panel_);
    panel->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(memo_panel_, 1);

    struct spec {
        const char* name;
        const char* caption;
        const char* hint;
        void (TMemoFrame::*run)();
    };
    const spec specs[] = {
        {"file_new_", "C&lear", "New", &TMemoFrame::clear_sheet},
        {"file_open_", "&Open ...", "Open", &TMemoFrame::open_file},
        {"file_save_", "&Save ...", "Save", &TMemoFrame::save_file},
        {"file_save_as_", "Save &As ...", "Save As ...", &TMemoFrame::save_file_as},
        {"export_to_qu_", "&Quenmark Utilities Datasheet", "Export To Quenmark Utilities Datasheet",
         &TMemoFrame::export_to_utilities},
        {"view_expand_", "Expand", "Show Data Window", &TMemoFrame::expand},
        {"view_collapse_", "Collapse", "Hide Data Window", &TMemoFrame::collapse},
    };
    for (const spec& s : specs) {
        auto* a = new QAction(s.caption, this);
        a->setObjectName(s.name);
        a->setToolTip(s.hint);
        a->setStatusTip(s.hint);
        // The member pointer is captured by value because the specs table is local and gone once
        // the constructor returns.
        connect(a, &QAction::triggered, this, [this, run = s.run] { (this->*run)(); });
        // The menu and toolbar loops below look actions up by these names with operator[], so a
        // name changed here must change there too; an unknown one would insert a null action.
        actions_[s.name] = a;
    }
    struct grid_spec {
        const char* name;
        const char* caption;
        const char* hint;
        void (*run)(datasheet_grid&);
    };
    const grid_spec grid_specs[] = {
        {"cut_", "Cu&t", "Cut", &cut_grid_block},
        {"copy_", "Copy", "Copy", &copy_grid_block},
        {"paste_", "&Paste", "Paste", &paste_clipboard_into_grid},
        {"delete_", "Delete", "Delete", &delete_grid_block},
        {"select_all_", "Select &All", "Select All", &select_all_grid_cells},
        {"delete_rows_", "Remove Row(s) ...", "Remove Rows", static_cast<void (*)(datasheet_grid&)>(&delete_grid_rows)},
    };
    for (const grid_spec& s : grid_specs) {
        auto* a = new QAction(s.caption, this);
        a->setObjectName(s.name);
        a->setToolTip(s.hint);
        a->setStatusTip(s.hint);
        // These operations receive just the grid and not this frame, so a full refresh has to
        // follow to bring the view into line.
        connect(a, &QAction::triggered, this, [this, run = s.run] {
            run(sheet_.Grid);
            refresh();
        });
        actions_[s.name] = a;
    }

    auto* menu_bar = new QMenuBar(memo_panel_);
    QMenu* file = menu_bar->addMenu("&File");
    file->setObjectName("file_menu_");
    QAction* new_item = file->addAction("&New");
    // A second item with its own caption that only forwards to the shared action, so New in the
    // menu and Clear on the toolbar both run clear_sheet.
    connect(new_item, &QAction::triggered, actions_["file_new_"], &QAction::trigger);
    for (const char* n : {"file_open_", "file_save_", "file_save_as_"}) file->addAction(actions_[n]);
    file->addMenu("Export")->addAction(actions_["export_to_qu_"]);
    QMenu* edit = menu_bar->addMenu("&Edit");
    for (const char* n : {"cut_", "copy_", "paste_", "delete_", "select_all_", "delete_rows_"})
        edit->addAction(actions_[n]);
    panel->addWidget(menu_bar);
    auto* tools = new QToolBar(memo_panel_);
    for (const char* n : {"file_new_", "file_open_", "file_save_", "cut_", "copy_", "paste_", "delete_rows_"})
        tools->addAction(actions_[n]);
    panel->addWidget(tools);

    // Created without a parent, so no widget deletes it; the destructor does.
    model_ = new memo_model(sheet_);
    view_ = new QTableView(memo_panel_);
    view_->setObjectName("Grid");
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    panel->addWidget(view_, 1);
    bind_grid_view(sheet_.Grid, view_, [this] { refresh(); });
    connect(collapse_button_, &QToolButton::clicked, actions_["view_collapse_"], &QAction::trigger);
    connect(expand_button_, &QToolButton::clicked, actions_["view_expand_"], &QAction::trigger);
    setup("Data Window", "txt", "ASCII Text (*.txt)|*.txt|All files (*.*)|*.*");
}

TMemoFrame::~TMemoFrame()
{
    // Child widgets are destroyed by the base class after the members, so the view would outlive
    // sheet_. Detaching it first and deleting the model here leaves nothing that could still read
    // the grid.
    view_->setModel(nullptr);
    delete model_;
}

QAction* TMemoFrame::action(const std::string& name) const
{
    const auto i = actions_.find(name);
    // Looked up with find, so an unknown name gives null and adds no empty entry to the map.
    return i == actions_.end() ? nullptr : i->second;
}

void TMemoFrame::refresh()
{
    model_->reset_all();
    // The grid's widths overwrite those on screen. View column 0 takes grid column 1, and grid
    // column 0 sets the width of the row headers.
    for (int c = 0; c + 1 < sheet_.Grid.ColCount(); ++c) view_->setColumnWidth(c, sheet_.Grid.ColWidth(c + 1));
    view_->verticalHeader()->setMinimumWidth(sheet_.Grid.ColWidth(0));
}

void TMemoFrame::setup(const std::string& title, const std::string& default_extension, const std::string& filter)
{
    std::array<int32_t, 10> widths{};
    // Ten stored widths, with keys counted from 1 and the array from 0: the width for column 10
    // lands in widths[9].
    for (int c = 1; c <= 10; ++c) widths[std::size_t(c - 1)] = read_setting_integer("FIELDMAP", memo_sheet_width_key(c));
    sheet_.setup(title, default_extension, filter, widths);
    show_title();
    expand();
    refresh();
}

void TMemoFrame::new_row()
{
    const int rows = sheet_.Grid.RowCount();
    sheet_.new_row();
    // The full reset is made only when the sheet really gained a row; a call that leaves the count
    // unchanged costs no repaint.
    if (sheet_.Grid.RowCount() != rows) refresh();
}

void TMemoFrame::append_cell(const std::string& text)
{
    sheet_.append_cell(text);
    // An empty text has nothing to draw, so the current cell of the view stays where it was.
    if (text.empty()) return;
    // Grid.Row and Grid.Col are read after the append and lowered by one for the model: row 3,
    // column 2 becomes index (2, 1). Making it current also scrolls the view to the new result.
    const QModelIndex i = model_->index(sheet_.Grid.Row - 1, sheet_.Grid.Col - 1);
    emit model_->dataChanged(i, i);
    view_->setCurrentIndex(i);
}

void TMemoFrame::show_title() { title_->setText(QString::fromStdString(sheet_.title_text())); }

bool TMemoFrame::ask_to_save()
{
    const dialog_result r = message_dialog(dialog_kind::confirmation, "Do you want to save the modified file?",
                                           dialog_button::yes | dialog_button::no | dialog_button::cancel,
                                           dialog_result::yes);
    // No also returns true: the caller goes on and the changes are left unsaved.
    if (r == dialog_result::yes) save_file();
    return r != dialog_result::cancel;
}

bool TMemoFrame::close_sheet()
{
    // Widths dragged by the user exist only in the view until now, so they are copied into the
    // grid before the sheet closes. This is the reverse of the loop in refresh.
    for (int c = 0; c + 1 < sheet_.Grid.ColCount(); ++c) sheet_.Grid.SetColWidth(c + 1, view_->columnWidth(c));
    if (!sheet_.close_sheet()) return true;
    return ask_to_save();
}

void TMemoFrame::clear_sheet()
{
    sheet_.clear(program_run_context());
    status_done();
    refresh();
}

namespace {

bool choose_memo_file(const memo_sheet& sheet, bool save, std::string& chosen)
{
    option_file_chooser c;
    c.kind = save ? option_file_chooser::mode::save_file : option_file_chooser::mode::open_file;
    c.title = save ? "Save As" : "Open";
    c.filter = sheet.filter();
    c.default_extension = sheet.default_extension();
    c.file_name = sheet.file_name();
    c.start_folder = project_folder();
    // Opening needs an existing file, while saving may name a new one.
    c.must_exist = !save;
    return run_file_chooser(c, chosen);
}

// A file read or written: its failure shown, otherwise the status line
// done once a shown sheet has its cells.
void finish_memo_file_step(const datasheet_grid& grid, const io_error& outcome)
{
    if (outcome) show_io_error(outcome);
    else if (grid.Visible) status_done();
}

} // namespace

void TMemoFrame::open_file()
{
    // An unmodified sheet is replaced without a question; Cancel leaves the sheet as it is and
    // shows no file chooser.
    if (sheet_.modified() && !ask_to_save()) return;
    std::string file;
    if (!choose_memo_file(sheet_, false, file)) return;
    finish_memo_file_step(sheet_.Grid, sheet_.open(file, program_run_context()));
    show_title();
    refresh();
}

void TMemoFrame::save_file_as()
{
    std::string file;
    if (!choose_memo_file(sheet_, true, file)) return;
    finish_memo_file_step(sheet_.Grid, sheet_.save_as(file, program_run_context()));
    show_title();
}

void TMemoFrame::save_file()
{
    // A sheet without a file name has nowhere to go yet, so the chooser is shown; otherwise the
    // file is written again under its own name.
    if (sheet_.file_name().empty()) {
        save_file_as();
        return;
    }
    finish_memo_file_step(sheet_.Grid, sheet_.save_as(sheet_.file_name(), program_run_context()));
}

void TMemoFrame::export_to_utilities()
{
    // The copy takes the selected block, so everything is selected first. The cells travel over
    // the clipboard, and the final refresh repaints this sheet after its selection has changed.
    select_all_grid_cells(sheet_.Grid);
    copy_grid_block(sheet_.Grid);
    paste_clipboard_into_grid(utilities_datasheet());
    repaint_utilities_datasheet();
    refresh();
}

void TMemoFrame::collapse()
{
    // A fixed width makes the surrounding layout hand the freed space to its neighbours; expand
    // sets it back to 300.
    setFixedWidth(16);
    memo_panel_->hide();
    collapse_button_->hide();
    title_->hide();
    expand_button_->show();
}

void TMemoFrame::expand()
{
    setFixedWidth(300);
    memo_panel_->show();
    collapse_button_->show();
    title_->show();
    expand_button_->hide();
}

// isHidden reports the explicit hide() alone, so the answer is right even while the whole window
// is not on screen; isVisible would be false then.
bool TMemoFrame::collapsed() const { return memo_panel_->isHidden(); }
