/*
 * Shows and edits reference tables in a dialog whose data lives in editor_, a table model with its
 * own grid. The QTableWidget is a copy of that grid: commands change the model, then show_grid
 * redraws the widget from it. The model keeps titles in row 0 and row labels in column 0, so
 * widget indexes are one lower than model indexes. Cell text is typed into one line edit laid over
 * the current cell, and GEditExit commits it before file commands run. edit_reference_table is the
 * entry point that picks an editor for a settings key.
 */
#include "toolbox/ui/reference_table_editor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>

#include "boreholedb/ui/db_sheet_forms.h"
#include "commands/ui/tree_form.h"
#include "core/error_report.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "datasheet/column_computations.h"
#include "datasheet/grid_operations.h"
#include "datasheet/ui/cell_pickers.h"
#include "datasheet/ui/tablet_digitizer.h"
#include "hydrosurvey/land_grid.h"
#include "plotwindow/ui/library_editors.h"
#include "toolbox/polygon_plot.h"
#include "widgets/font_dialogs.h"
#include "widgets/editor_platform.h"

namespace {
QString editor_text(const std::string& s) { return QString::fromStdString(s); }

// Opens the picker that belongs to the column's kind, with text as the cell value to edit. A table
// without a picker returns false and leaves text as it was.
bool pick_cell_on_screen(table_picker kind, std::string& text)
{
    switch (kind) {
    case table_picker::colour: return edit_color_cell(text);
    case table_picker::line_type: return edit_line_type_cell(text);
    case table_picker::pattern: return edit_pattern_cell(text, nullptr, QRect());
    case table_picker::symbol: return edit_symbol_cell(text);
    case table_picker::none: break;
    }
    return false;
}

// Draws the cells of the picker column as their sample.
class picker_cell_delegate : public QStyledItemDelegate {
public:
    picker_cell_delegate(table_picker kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is first drawn with its text removed, which keeps the style's background and
        // selection, and the sample is then painted on top.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const std::string cell = index.data().toString().toStdString();
        // The view uses the same painter for other cells, so the pen set here must be undone by
        // the restore below.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        switch (kind_) {
        case table_picker::colour: paint_color_cell(cell, *painter, option.rect); break;
        case table_picker::line_type: paint_line_type_cell(cell, *painter, option.rect); break;
        case table_picker::pattern: paint_pattern_cell(cell, *painter, option.rect); break;
        case table_picker::symbol: paint_symbol_cell(cell, *painter, option.rect); break;
        case table_picker::none: break;
        }
        painter->restore();
    }

private:
    table_picker kind_;
};

bool choose_file_on_screen(bool save, const std::string& title, const std::string& folder, const std::string& filter,
                           const std::string& preset, std::string& chosen)
{
    // The dialog opens at the preset when there is one, otherwise in the folder. Cancelling
    // returns false and leaves chosen untouched.
    const QString start = editor_text(preset.empty() ? folder : preset);
    const QString filters = editor_text(filter) + ";;All Files (*)";
    QString file = save ? QFileDialog::getSaveFileName(nullptr, editor_text(title), start, filters)
                        : QFileDialog::getOpenFileName(nullptr, editor_text(title), start, filters);
    if (file.isEmpty()) return false;
    // A name typed without a dot gets the table extension when saving, so /data/rocks becomes
    // /data/rocks.tab.
    if (save && !file.contains('.')) file += ".tab";
    chosen = file.toStdString();
    return true;
}
}  // namespace

bool TOVEdit::event(QEvent* e)
{
    // The Tab key reaches the editor instead of moving the focus.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        // Handling the press here keeps the base class from moving the focus. The release still
        // arrives in keyReleaseEvent, and that is where the form acts on Tab.
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void TOVEdit::keyReleaseEvent(QKeyEvent* e)
{
    // The base class handles the event before the signal goes out; the form may hide this editor
    // in response.
    QLineEdit::keyReleaseEvent(e);
    emit key_released(e->key());
}

void TOVEdit::focusOutEvent(QFocusEvent* e)
{
    // Leaving the editor by a click elsewhere commits its text, because the form connects this
    // signal to GEditExit.
    QLineEdit::focusOutEvent(e);
    emit left();
}

TDataEditorForm::TDataEditorForm(int table_type, const std::string& table_file, QWidget* parent)
    : QDialog(parent), editor_(table_type, table_file)
{
    setObjectName("DataEditForm");
    // The model asks for files and picker values through these hooks, so they are set before a
    // command can need them.
    editor_.dialogs.choose_file = &choose_file_on_screen;
    editor_.dialogs.pick_cell = &pick_cell_on_screen;
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    auto* tools = new QToolBar(this);
    layout->setMenuBar(menus);
    layout->addWidget(tools);
    grid_ = new QTableWidget(this);
    grid_->setObjectName("DataGrid");
    // The widget's own cell editors are switched off. Editing goes through gedit_, so that the
    // model sees the changes and not just the widget items.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    status_ = new QLabel(this);
    status_->setObjectName("Status");
    layout->addWidget(status_);

    // Makes an action owned by the form and puts it in the menu. The object name is what action()
    // searches for, and the returned action can also go on the toolbar, where it shares its
    // enabled and visible state with the menu entry.
    auto add = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        menu->addAction(a);
        return a;
    };
    QMenu* file = menus->addMenu("&File");
    tools->addAction(add(file, "NewOption", "&New", [this] { start_new_file(); }));
    tools->addAction(add(file, "OpenOption", "&Open ...", [this] { OpenOptionClick(); }));
    tools->addAction(add(file, "SaveOption", "&Save", [this] { SaveOptionClick(); }));
    tools->addAction(add(file, "SaveAsOption", "Save &As ...", [this] { SaveAsOptionClick(); }));
    QAction* land_divider = file->addSeparator();
    land_divider->setObjectName("LandGridDivider");
    // New, the options of the menu over the grid, and on OK the rows made.
    auto land_grid_rows = [this](const char* menu, land_grid_step fill) {
        start_new_file();
        // The titles come from the grid as it is after New, including column 0, and are passed to
        // the options menu. Cancelling that menu leaves the new table in place.
        std::vector<std::string> titles;
        for (int c = 0; c < editor_.grid().ColCount(); ++c) titles.push_back(editor_.grid().Cell(c, 0));
        if (!show_menu_options_for_grid(menu, titles)) return;
        run_context& context = program_run_context();
        context.error(fill(editor_.grid(), context));
        status_done();
        editor_.set_modified();
        show_grid();
        update_location();
    };
    // The handler copies land_grid_rows, since the local lambda is gone by the time the menu is
    // used.
    QAction* import = add(file, "ImportLandGrid", "&Import Commercial Land-Grid Data ...",
                          [land_grid_rows] { land_grid_rows("LAND_IMPORT", import_land_grid); });
    QAction* interpolate = add(file, "InterpolateLandGrid", "I&nterpolate Land-Grid Coordinates...",
                               [land_grid_rows] { land_grid_rows("LAND_INTERPOLATE", interpolate_land_grid); });
    file->addSeparator();
    QAction* exit = add(file, "ExitOption", "E&xit", [this] { ExitOptionClick(); });

    QMenu* edit = menus->addMenu("&Edit");
    tools->addSeparator();
    tools->addAction(add(edit, "CutOption", "Cu&t", [this] {
        QApplication::clipboard()->setText(editor_text(editor_.cut()));
        after_block_operation();
    }));
    tools->addAction(add(edit, "CopyOption", "&Copy",
                         [this] { QApplication::clipboard()->setText(editor_text(editor_.copy())); }));
    QAction* paste = add(edit, "PasteOption", "&Paste", [this] {
        editor_.paste(QApplication::clipboard()->text().toStdString());
        after_block_operation();
    });
    tools->addAction(paste);
    tools->addAction(add(edit, "DeleteOption", "&Delete", [this] {
        editor_.delete_block();
        after_block_operation();
    }));
    edit->addSeparator();
    add(edit, "InsertRow", "&Insert Row(s)", [this] {
        // The selection may have been made upwards, so the lower row number is the insert position
        // and the distance gives the count: Top 7 and Bottom 4 insert 4 rows at row 4.
        const grid_selection s = editor_.grid().Selection;
        editor_.insert_rows(std::min(s.Top, s.Bottom), std::abs(s.Bottom - s.Top) + 1);
        after_block_operation();
    });
    add(edit, "DeleteRow", "De&lete Row(s)", [this] {
        editor_.delete_rows();
        after_block_operation();
    });
    edit->addSeparator();
    add(edit, "GotoFirstRow", "Go to &First Row", [this] {
        goto_first_grid_row(editor_.grid());
        after_block_operation();
    });
    add(edit, "GotoLastRow", "Go to &Last Row", [this] {
        goto_last_grid_row(editor_.grid());
        after_block_operation();
    });
    add(edit, "GoToRow", "&Go to Row ...", [this] {
        bool ok = false;
        // Row 0 holds the titles, so the choice runs from 1 to RowCount - 1 and starts at the
        // current row.
        const int row = QInputDialog::getInt(this, "Go to Row", "Row:", editor_.current_row(), 1,
                                             editor_.grid().RowCount() - 1, 1, &ok);
        if (!ok) return;
        goto_grid_row(editor_.grid(), row);
        after_block_operation();
    });
    edit->addSeparator();
    // The datasheet's own column and row operations, on the table's grid.
    for (const auto& [name, caption, run] :
         {std::tuple{"SortRows", "&Sort Rows ...", &sort_grid_rows},
          std::tuple{"ColumnMath", "Column &Math ...", &grid_column_math},
          std::tuple{"ConstantMath", "C&onstant Math ...", &grid_column_constant_math},
          std::tuple{"IncrementOption", "&Increment ...", &increment_grid_column},
          std::tuple{"MergeColumns", "M&erge Columns ...", &merge_grid_columns},
          std::tuple{"AbsoluteColumn", "&Absolute Value ...", &grid_column_absolute}}) {
        // The init capture copies the function pointer, because C++17 does not let a lambda
        // capture a structured binding by name.
        add(edit, name, caption, [this, run = run] {
            datasheet_grid& grid = editor_.grid();
            // Tag serves as the change flag of the operation. It is zeroed first so that a value
            // left from earlier does not mark the table as modified when the user cancels.
            grid.Tag = 0;
            run(grid);
            if (grid.Tag) editor_.set_modified();
            after_block_operation();
        });
    }
    add(edit, "DigitizePoints1", "Di&gitize Points ...", [this] {
        datasheet_grid& grid = editor_.grid();
        digitize_points(&grid);
        // The callback is attached only if the digitizer window exists and works on this grid; it
        // may be serving another one. The callback holds this, which is why the destructor closes
        // the digitizer.
        if (TPtDigFrm* digitizer = digitizer_window(); digitizer && digitizer->grid == &grid)
            digitizer->recorded = [this] {
                editor_.set_modified();
                after_block_operation();
            };
    });
    // Paste is enabled or disabled each time the Edit menu is about to open, according to whether
    // the clipboard holds text.
    connect(edit, &QMenu::aboutToShow, this,
            [paste] { paste->setEnabled(!QApplication::clipboard()->text().isEmpty()); });
    tools->addSeparator();
    tools->addAction(add(edit, "RefreshDisplay", "&Refresh", [this] { show_grid(); }));
    tools->addAction(exit);
    QMenu* misc = menus->addMenu("&Misc");
    QAction* plot = add(misc, "PlotPolygonOption", "&Plot Polygon ...", [this] { PlotPolygonOptionClick(); });
    tools->addAction(plot);

    // FormShow.
    gedit_ = new TOVEdit(grid_->viewport());
    gedit_->setObjectName("GEDit");
    gedit_->setFrame(false);
    // Click focus keeps the overlay out of the Tab chain; place_editor gives it the focus
    // directly.
    gedit_->setFocusPolicy(Qt::ClickFocus);
    gedit_->hide();
    // These connections carry user input to the model: leaving the editor commits it, a key
    // release may move to another cell, and a change of current cell is passed on with 1 added to
    // row and column.
    connect(gedit_, &TOVEdit::left, this, [this] { GEditExit(); });
    connect(gedit_, &TOVEdit::key_released, this, [this](int key) { GEditOnKeyUp(key); });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { DataGridDblClick(); });
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { DataGridSelectCell(column + 1, row + 1); });
    // The grid's font is the datasheet font; rows are twice its point
    // size high.
    QFont font = grid_->font();
    QColor font_colour = grid_->palette().color(QPalette::Text);
    // The font and colour of the widget stay as they are when the setting cannot be read. The
    // overlay gets the same font so the text does not change size while being edited.
    if (read_setting_qfont_3d("GENERAL", "DATASHEET_FONT", font, font_colour)) {
        grid_->setFont(font);
        gedit_->setFont(font);
        QPalette palette = grid_->palette();
        palette.setColor(QPalette::Text, font_colour);
        grid_->setPalette(palette);
    }
    // The lower minimum lets rows be smaller than the style would allow. The height is rounded to
    // whole pixels: 9 points give 18, 8.25 points give 17.
    grid_->verticalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(2 * grid_->font().pointSizeF())));
    const int type = editor_.table_type();
    // The picker column is counted as in the model, so 1 is subtracted for the widget. The grid is
    // made the delegate's parent because setItemDelegateForColumn does not take ownership.
    if (const reference_table_type* t = editor_.type(); t && t->picker != table_picker::none && t->picker_column > 0)
        grid_->setItemDelegateForColumn(t->picker_column - 1, new picker_cell_delegate(t->picker, grid_));
    import->setVisible(type == 12);
    // The land-grid commands and their divider appear for table type 12, the polygon plot for type
    // 18.
    interpolate->setVisible(type == 12);
    land_divider->setVisible(type == 12);
    misc->menuAction()->setVisible(type == 18);
    // The plot action also sits on the toolbar, so hiding the Misc menu alone would leave its
    // button visible.
    plot->setVisible(type == 18);
    // The model prepares its table first; the grid, the title and the status line below are all
    // read from it.
    editor_.show();
    show_grid();
    setWindowTitle(editor_text(editor_.caption()));
    update_location();
    resize(720, 480);
}

QAction* TDataEditorForm::action(const char* name) const { return findChild<QAction*>(name); }

void TDataEditorForm::show_grid()
{
    // Resizing the widget and setting its current cell emit currentCellChanged. While this flag is
    // set DataGridSelectCell ignores that, so redrawing does not change the model's position.
    showing_ = true;
    const datasheet_grid& g = editor_.grid();
    // The title row and the label column become headers instead of cells: a model grid of 4
    // columns and 11 rows gives a widget of 3 by 10.
    grid_->setColumnCount(g.ColCount() - 1);
    grid_->setRowCount(g.RowCount() - 1);
    QStringList titles, numbers;
    for (int c = 1; c < g.ColCount(); ++c) {
        titles << editor_text(g.Cell(c, 0));
        grid_->setColumnWidth(c - 1, g.ColWidth(c));
    }
    for (int r = 1; r < g.RowCount(); ++r) numbers << editor_text(g.Cell(0, r));
    grid_->setHorizontalHeaderLabels(titles);
    grid_->setVerticalHeaderLabels(numbers);
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 1; c < g.ColCount(); ++c) {
            // Existing items are reused and new ones made just for cells that have none, such as
            // those of inserted rows. The widget owns them.
            QTableWidgetItem* item = grid_->item(r - 1, c - 1);
            if (!item) grid_->setItem(r - 1, c - 1, item = new QTableWidgetItem);
            item->setText(editor_text(g.Cell(c, r)));
        }
    // The position goes from the model to the widget here, so commands that move the current row
    // show up after a redraw.
    grid_->setCurrentCell(editor_.current_row() - 1, editor_.current_column() - 1);
    showing_ = false;
}

void TDataEditorForm::update_location()
{
    // isVisibleTo tests whether the label would show once the form does, so the text is also set
    // from the constructor, before the form is on screen.
    if (status_->isVisibleTo(this)) status_->setText(editor_text(editor_.status_text()));
}

TDataEditorForm::~TDataEditorForm()
{
    // The digitizer holds a pointer to this grid and a callback into this form. It is closed in
    // the destructor body, while editor_ still exists; a digitizer working on another grid is left
    // open.
    if (const TPtDigFrm* digitizer = digitizer_window(); digitizer && digitizer->grid == &editor_.grid())
        close_digitizer();
}

void TDataEditorForm::after_block_operation()
{
    show_grid();
    update_location();
}

void TDataEditorForm::place_editor()
{
    // Callers run show_grid first, so the current cell has an item. The rectangle is in viewport
    // coordinates, which fit because the editor is a child of the viewport.
    const QRect rect = grid_->visualItemRect(grid_->item(editor_.current_row() - 1, editor_.current_column() - 1));
    gedit_->setGeometry(rect);
    // The text comes from the model, so a key that opened the editor must already have been
    // handled by key_in_grid. The cursor goes to the end so that typing continues after it.
    gedit_->setText(editor_text(editor_.grid().Cell(editor_.current_column(), editor_.current_row())));
    gedit_->show();
    gedit_->setFocus();
    gedit_->deselect();
    gedit_->setCursorPosition(gedit_->text().size());
}

void TDataEditorForm::DataGridSelectCell(int column, int row)
{
    if (showing_) return;
    if (column == editor_.current_column() && row == editor_.current_row()) return;
    // An open editor is committed while the model's current cell is still the one being edited;
    // select_cell moves it afterwards.
    if (!gedit_->isHidden()) GEditExit();
    editor_.select_cell(column, row);
    grid_->setFocus();
    update_location();
}

void TDataEditorForm::DataGridDblClick()
{
    // The model decides whether the line editor opens. The grid is redrawn in either case, since
    // the double click may have changed the cell by itself.
    const bool opens = editor_.double_click();
    show_grid();
    if (opens) place_editor();
}

void TDataEditorForm::DataGridKeyPress(char ch)
{
    // Tab keeps the focus on the grid and is not passed to the model as text.
    if (ch == '\t') {
        grid_->setFocus();
        return;
    }
    const bool opens = editor_.key_in_grid(ch);
    show_grid();
    if (opens) place_editor();
}

void TDataEditorForm::GEditExit()
{
    // A hidden editor has nothing to commit, so commands can call this without checking. It also
    // ends the nested call that arises when hiding the focused editor makes it emit left again.
    if (!!gedit_->isHidden()) return;
    editor_.commit_editor(gedit_->text().toStdString());
    gedit_->hide();
    show_grid();
}

void TDataEditorForm::GEditOnKeyUp(int key)
{
    if (!!gedit_->isHidden()) return;
    // Tab and the up and down arrows are told apart for the model; the rest are passed as other
    // and leave the editor open.
    const editor_key k = key == Qt::Key_Tab    ? editor_key::tab
                         : key == Qt::Key_Up   ? editor_key::up
                         : key == Qt::Key_Down ? editor_key::down
                                               : editor_key::other;
    editor_.editor_key_up(k, gedit_->text().toStdString());
    if (k != editor_key::other) {
        // The model already has the text from editor_key_up. Hiding the editor makes it lose the
        // focus, but GEditExit then finds it hidden and does not commit a second time.
        gedit_->hide();
        show_grid();
        update_location();
        // Editing carries on in the cell that is now current. The overlay returns only if the
        // model reports an open editor, after the redraw has placed the current cell.
        editor_.edit_current_cell();
        show_grid();
        if (editor_.editor_open()) place_editor();
    }
}

bool TDataEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Tab) {
            DataGridKeyPress('\t');
            // Returning true stops the event, so the table widget does not run its own Tab
            // navigation.
            return true;
        }
        // Printable ASCII, 32 to 126, starts editing instead of the widget's keyboard search.
        // Arrows have no text and Enter is 13, so both go on to the grid as usual.
        if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) {
            DataGridKeyPress(static_cast<char>(text[0].unicode()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDataEditorForm::start_new_file()
{
    // The pending text is committed first, so that it belongs to the old table and does not end up
    // in the new one.
    GEditExit();
    editor_.start_new_file();
    show_grid();
    setWindowTitle(editor_text(editor_.caption()));
    update_location();
}

void TDataEditorForm::OpenOptionClick()
{
    GEditExit();
    editor_.open_table();
    show_grid();
    // The title is read again, as the caption may depend on the file now open.
    setWindowTitle(editor_text(editor_.caption()));
    update_location();
}

void TDataEditorForm::SaveOptionClick()
{
    // Text still in the overlay is not in the model yet, so it is committed before writing or the
    // last edit would be lost from the file.
    GEditExit();
    editor_.save_option();
    setWindowTitle(editor_text(editor_.caption()));
}

void TDataEditorForm::SaveAsOptionClick()
{
    GEditExit();
    editor_.save_as_option();
    setWindowTitle(editor_text(editor_.caption()));
}

bool TDataEditorForm::save()
{
    // Commits the open cell as the menu commands do, then returns the result of the model's save
    // to the caller.
    GEditExit();
    return editor_.save_table();
}

void TDataEditorForm::PlotPolygonOptionClick()
{
    GEditExit();
    const std::string file = editor_.table_file();
    // The plot is made from the table's file, so a table without an existing file is refused
    // before the options are shown.
    if (file.empty() || !std::filesystem::is_regular_file(file)) {
        show_error_screen(0, "The " + file + " file does not exist.");
        return;
    }
    if (!show_menu_options("POLYGON_TABLE")) return;
    TLineTypeRec line_type;
    read_setting_line_type("POLYGON_TABLE", "POLYGON_LTYPE", line_type);
    const int32_t colour = read_setting_integer("POLYGON_TABLE", "POLYGON_FILL_COLOR");
    // Saving comes after the options, so cancelling them writes nothing, and before the plot, so
    // the file read there includes the current edits. The file name is asked for again below
    // because saving may have changed it.
    SaveOptionClick();
    const io_error error = plot_polygon_table(editor_.table_file(), line_type, colour, "PolyPlot");
    if (error) show_error_screen(0, error.text);
}

void TDataEditorForm::closeEvent(QCloseEvent* event)
{
    // The commit comes before close_query so that the question takes the last edit into account.
    // If the query returns false, the event is ignored and the window stays open.
    GEditExit();
    if (editor_.close_query()) event->accept();
    else event->ignore();
}

// Tries three routes in turn: database lookup tables, the pattern and symbol libraries, and then
// the tables of TDataEditorForm. A key that fits none of them gives an error message.
void edit_reference_table(const std::string& key, int allow_deletes)
{
    if (const lookup_table_key* lookup = lookup_table_for_key(key)) {
        // Only the stratigraphy types may have their deletes refused.
        const bool deletes = key != "STRATIGRAPHY_TYPE_TABLE" || allow_deletes != 0;
        open_lookup_table_editor(lookup->lookup_table, lookup->referencing_table, lookup->title, deletes);
        return;
    }
    if (key == "PATTERN_TABLE" || key == "SYMBOL_TABLE") {
        std::string file = read_setting_string("TABLES", key);
        if (key == "PATTERN_TABLE") edit_pattern_table(file);
        else edit_symbol_table(file);
        // The path held in file after the editor returns is stored under the same key; without a
        // settings store nothing is written.
        if (settings_store) settings_store->write_string("TABLES", key, file);
        return;
    }
    const reference_table_type* type = reference_table_type_for_key(key);
    if (!type) {
        show_error_screen(0, "Error: undefined table type (\"" + key + "\") ...");
        return;
    }
    // The form lives on the stack and outlasts the modal run, so its editor can still be asked for
    // the chosen file afterwards.
    TDataEditorForm form(type->type, read_setting_string("TABLES", key));
    run_modal_form(form);
    // The key follows the file only when one was opened or saved.
    if (form.editor().file_chosen() && settings_store)
        settings_store->write_string("TABLES", key, form.editor().table_file());
}
