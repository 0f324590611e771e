/*
 * Shows a datasheet grid as a table with an in-place editor, status panels, menus and a popup
 * menu, and runs the user's actions on it. Grid holds the data and the model merely maps onto it,
 * so code that changes Grid directly has to call repaint_sheet or cell_changed for the view to
 * follow. Menu choices pass through run_action to the command dispatcher or to an entry of
 * operations(); keys and double clicks lead to the editor or to a picker. column_kinds decides how
 * a column is drawn and edited, and is decoded again after columns move or a file loads.
 */
#include "datasheet/ui/utilities_frame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <filesystem>

#include "commands/ui/tree_form.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/ui/main_menu.h"
#include "core/ui/main_window.h"
#include "core/ui/ui_services.h"
#include "core/ui/widget_helpers.h"
#include "datasheet/datasheet_file.h"
#include "datasheet/column_computations.h"
#include "datasheet/datasheet_filter.h"
#include "datasheet/grid_dialog_forms.h"
#include "datasheet/grid_operations.h"
#include "datasheet/layouts.h"
#include "datasheet/ui/cell_pickers.h"
#include "datasheet/ui/column_settings_dialog.h"
#include "datasheet/ui/description_builder.h"
#include "datasheet/ui/grid_view_binding.h"
#include "datasheet/ui/sheet_print_dialog.h"
#include "datasheet/ui/tablet_digitizer.h"
#include "datasheet/ui/utilities_actions.h"
#include "core/utilities_datasheet.h"
#include "plotwindow/routine_ids.h"
#include "widgets/editor_platform.h"

// Shows the data cells of a datasheet grid; row 0 and column 0 of the
// grid are the view's headers.
class datasheet_model : public QAbstractTableModel {
public:
    // Keeps a reference to the grid without owning it, so the grid must outlive the model.
    explicit datasheet_model(datasheet_grid& grid) : grid_(grid) {}
    // A grid of 5 rows shows 4, since row 0 is the header; the lower bound of 0 keeps an empty
    // grid from giving a negative count.
    int rowCount(const QModelIndex& = {}) const override { return std::max(grid_.RowCount() - 1, 0); }
    int columnCount(const QModelIndex& = {}) const override { return std::max(grid_.ColCount() - 1, 0); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        // View indexes start at 0 and grid cells at 1: view row 0, column 0 is Cell(1, 1). Cell
        // takes the column first, the reverse of the model's order.
        return QString::fromStdString(grid_.Cell(index.column() + 1, index.row() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(orientation == Qt::Horizontal ? Qt::Alignment(Qt::AlignCenter)
                                                                     : Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        // Row numbers are drawn with one blank after them.
        return orientation == Qt::Horizontal ? QString::fromStdString(grid_.Cell(section + 1, 0))
                                             : QString::fromStdString(grid_.Cell(0, section + 1) + " ");
    }
    void reset_all()
    {
        // Makes the view read sizes, titles and cells again, for changes to the grid that were
        // made without the model's insert calls.
        beginResetModel();
        endResetModel();
    }
    // One more row, numbered, or one more column, titled with its number.
    void append_row()
    {
        // With RowCount 5 the view has rows 0 to 3. The new one is view row 4, hence r - 1, and
        // grid row 5, hence r. The grid must grow between the begin and end calls, or the view's
        // idea of the size goes wrong.
        const int r = grid_.RowCount();
        beginInsertRows({}, r - 1, r - 1);
        grid_.SetRowCount(r + 1);
        grid_.SetCell(0, r, int_to_text_grouped(r));
        endInsertRows();
    }
    void append_column()
    {
        // Works as append_row does: the new column is c in the grid and c - 1 in the view.
        const int c = grid_.ColCount();
        beginInsertColumns({}, c - 1, c - 1);
        grid_.SetColCount(c + 1);
        grid_.SetCell(c, 0, int_to_text_grouped(c));
        endInsertColumns();
    }
    void cell_changed(int col, int row)
    {
        // Takes grid numbers, which are one higher than the view's, and repaints that one cell.
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
    }

private:
    datasheet_grid& grid_;
};

namespace {

// Looks for ASCII letters alone. The delegate puts text with a letter on the left and other text
// on the right, so "12.5" goes right and "1E5" goes left.
bool has_letter(const std::string& text)
{
    for (char ch : text)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
    return false;
}

// Red is in the lowest byte: 255 is pure red, 65280 pure green and 16711680 pure blue.
QColor colour_of(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Draws the typed cells: pattern, symbol, colour and line-type samples,
// and numbers right-aligned.
class datasheet_cell_delegate : public QStyledItemDelegate {
public:
    datasheet_cell_delegate(const datasheet_grid& grid, const datasheet_column_kinds& kinds, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid), kinds_(kinds)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column() + 1;
        const std::string& text = grid_.Cell(col, index.row() + 1);
        // A column without an entry counts as kind 3, plain text, the same fallback as in
        // TQU::kind_of.
        const int kind = col < int(kinds_.size()) ? kinds_[std::size_t(col)] : 3;
        const bool selected = option.state & QStyle::State_Selected;
        // The cases below change pen and brush; the matching restore keeps that from reaching the
        // cells painted next.
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QRect r = option.rect;
        if (!text.empty()) {
            switch (kind) {
            case 4: paint_pattern_cell(text, *painter, r); break;
            case 5: paint_symbol_cell(text, *painter, r); break;
            case 6: {
                // The swatch: the cell outlined over the grid's colour, the
                // colour inset by two pixels; a negative number is black.
                const int32_t value = str_to_int_def(text, 0);
                painter->setPen(option.palette.color(QPalette::WindowText));
                painter->setBrush(option.palette.base());
                painter->drawRect(r.adjusted(0, 0, -1, -1));
                painter->fillRect(r.adjusted(2, 2, -2, -2), value < 0 ? QColor(Qt::black) : colour_of(value));
                break;
            }
            case 7: paint_line_type_cell(text, *painter, r); break;
            // Kinds without a sample of their own, such as the file links, are drawn as text here.
            default: {
                painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
                const Qt::Alignment align = has_letter(text) ? Qt::AlignLeft : Qt::AlignRight;
                painter->drawText(r.adjusted(2, 0, -3, 0), int(align | Qt::AlignVCenter | Qt::TextSingleLine),
                                  QString::fromStdString(text));
            }
            }
        }
        painter->restore();
    }

private:
    const datasheet_grid& grid_;
    const datasheet_column_kinds& kinds_;
};

// "Name|patterns|Name|patterns" as the Qt dialog's filters: the patterns
// separated by blanks in the parentheses, "*.*" as every file.
QStringList dialog_filters(const std::string& windows_filter)
{
    const QStringList parts = QString::fromStdString(windows_filter).split('|');
    QStringList out;
    // Takes the pieces two at a time and ignores a last name without patterns. "Bitmap
    // (*.bmp)|*.bmp" loses its own parentheses and becomes "Bitmap (*.bmp)" again, while
    // "A|*.x;*.y" becomes "A (*.x *.y)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        if (const qsizetype open = name.lastIndexOf('('); open > 0 && name.endsWith(')')) name = name.left(open);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // A bare "*" also matches names without a dot, which "*.*" would leave out in Qt.
        if (patterns == "*.*") patterns = "*";
        out << name.trimmed() + " (" + patterns + ")";
    }
    return out;
}

std::string project_folder_with_slash()
{
    // Trailing slashes are removed before one is added, so "/data/p" and "/data/p//" both give
    // "/data/p/".
    std::string folder = project_folder();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder + "/";
}

// A chosen file inside the project folder is kept by its bare name.
std::string linked_file_text(const std::string& chosen)
{
    // The comparison ignores case and covers the folder itself, not its subfolders. With the
    // project in "/data/p", "/data/P/a.png" is kept as "a.png", but "/data/p/sub/a.png" keeps its
    // full path.
    const std::string folder = std::filesystem::path(chosen).parent_path().string() + "/";
    if (lower_case(folder) == lower_case(project_folder_with_slash()))
        return std::filesystem::path(chosen).filename().string();
    return chosen;
}

const char* const file_filter = "All Files (*.*)|*.*";
const char* const picture_filter =
    "All Raster Images|*.bmp;*.jpg;*.jpeg;*.tif;*.tiff;*.png;*.emf;*.wmf;*.tga;*.pcx|Bitmap (*.bmp)|*.bmp|JPEG "
    "(*.jpeg,*.jpg)|*.jpeg;*.jpg|Metafiles (*.wmf,*.emf)|*.wmf;*.emf|ZSoft PCX (*.pcx)|*.pcx|PNG (*.png)|*.png|Targa "
    "(*.tga)|*.tga|Tiff (*.tiff,*.tif)|*.tiff;*.tif|All Files (*.*)|*.*";

}  // namespace

// ------------------------------------------------------------------ TGridEdit

TGridEdit::TGridEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setBackgroundRole(QPalette::Base);
    QPalette p = palette();
    // The editor's background takes the button colour, which sets the open cell apart from the
    // sheet around it.
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    setPalette(p);
}

bool TGridEdit::event(QEvent* e)
{
    // Tab and Shift+Tab stay with the editor: the frame moves on release.
    if (e->type() == QEvent::KeyPress) {
        // QWidget would move the focus on the press already. The release would then go to another
        // widget, and OVEditKeyUp would never see the Tab.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TGridEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    // Auto-repeat is left out, so holding a key down makes one move, when the key is really
    // released.
    if (!e->isAutoRepeat()) emit key_released(e->key(), e->modifiers());
}

// ------------------------------------------------------------------------ TQU

TQU::TQU(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Created without a parent; the destructor deletes it while Grid, which it refers to, still
    // exists.
    model_ = new datasheet_model(Grid);
    view_ = new QTableView(this);
    view_->setObjectName("Grid");
    view_->setModel(model_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setTabKeyNavigation(true);
    view_->setItemDelegate(new datasheet_cell_delegate(Grid, column_kinds, view_));
    view_->horizontalHeader()->setSectionsClickable(true);
    view_->verticalHeader()->setSectionsClickable(true);
    layout->addWidget(view_);
    Status = new QStatusBar(this);
    Status->setObjectName("Status");
    Status->setSizeGripEnabled(false);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QLabel(Status);
        panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
        // The first three panels hold the position texts of show_position and keep their width;
        // the others stretch, and panel 3 shows the file name.
        panels_[i]->setMinimumWidth(i < 3 ? 75 : 50);
        Status->addWidget(panels_[i], i < 3 ? 0 : 1);
    }
    layout->addWidget(Status);

    // A child of the viewport, so the rectangles that visualRect returns in show_editor can be
    // used as they are.
    OVEdit = new TGridEdit(view_->viewport());
    OVEdit->setObjectName("OVEdit");
    OVEdit->hide();
    connect(OVEdit, &TGridEdit::key_released, this, &TQU::OVEditKeyUp);
    // editingFinished also comes when Return is pressed with the focus still in the editor. That
    // case is left to OVEditKeyUp, which stores the text and moves on.
    connect(OVEdit, &QLineEdit::editingFinished, this, [this] {
        if (!OVEdit->hasFocus()) OVEditExit();
    });
    OVEdit->installEventFilter(this);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    // Without tracking, moves would arrive only with a button held, and eventFilter could not
    // refresh the position panels as the mouse passes.
    view_->viewport()->setMouseTracking(true);

    bind_grid_view(Grid, view_, [this] { repaint_sheet(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // When the current index is cleared there is no cell to act on, so an invalid
                // index is ignored.
                if (current.isValid()) current_changed(current.column() + 1, current.row() + 1);
            });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { double_click(); });
    // A right click on a column title opens the column settings there.
    view_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Past the last column this is -1, and no dialog opens.
        const int section = view_->horizontalHeader()->logicalIndexAt(at);
        if (section < 0) return;
        show_column_settings(Grid, section + 1);
        decode_column_types(column_kinds);
        repaint_sheet();
    });

    // The actions have to exist first, because build_popup looks them up by name.
    build_actions();
    build_popup();

    // The commands reach this frame's sheet while it lives.
    attach_utilities_datasheet(&Grid, &column_kinds, [this] { repaint_sheet(); });
    apply_colours();
    update_caption();
    show_position();
}

TQU::~TQU()
{
    // Detaches only when the registered sheet is still this one, so a sheet attached later by
    // another frame stays in place.
    if (&utilities_datasheet() == &Grid) attach_utilities_datasheet(nullptr, nullptr);
    // The view is a child widget and is destroyed after this body has run, so it has to let go of
    // the model before the model is deleted.
    view_->setModel(nullptr);
    delete model_;
}

QList<QMenu*> TQU::main_menus() { return menus_; }

QAction* TQU::action(std::string_view name) const
{
    // An unknown name gives null; build_popup then leaves the item out.
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

namespace {
// The picture of a tool-bar action, from the style's standard set.
QIcon qu_tool_icon(QStyle* style, std::string_view name)
{
    static const std::pair<std::string_view, QStyle::StandardPixmap> icons[] = {
        {"new_", QStyle::SP_FileIcon},
        {"open_", QStyle::SP_DialogOpenButton},
        {"save_", QStyle::SP_DialogSaveButton},
        {"save_as_", QStyle::SP_DriveFDIcon},
        {"print_", QStyle::SP_FileDialogDetailedView},
        {"cut_", QStyle::SP_DialogDiscardButton},
        {"copy_", QStyle::SP_FileDialogNewFolder},
        {"paste_", QStyle::SP_DialogApplyButton},
        {"delete_", QStyle::SP_TrashIcon},
        {"cut_all_", QStyle::SP_DialogResetButton},
        {"copy_all_", QStyle::SP_FileDialogListView},
        {"view_columns_", QStyle::SP_FileDialogInfoView},
        {"view_find_", QStyle::SP_FileDialogContentsView},
    };
    for (const auto& [action, pixmap] : icons)
        if (action == name) return style->standardIcon(pixmap);
    // Actions without a picture get an empty icon, which build_actions does not set.
    return {};
}
} // namespace

void TQU::build_actions()
{
    // Each action stands in the submenu of the nearest earlier action one
    // level up; parents[d] is the menu that takes the items of depth d + 1.
    std::vector<QMenu*> parents;
    // The click handlers keep a reference to def, so the action table must live as long as this
    // frame.
    for (const utilities_action_def& def : utilities_actions()) {
        const QString caption = QString::fromUtf8(def.caption.data(), qsizetype(def.caption.size()));
        const QString name = QString::fromUtf8(def.name.data(), qsizetype(def.name.size()));
        const QString hint = QString::fromUtf8(def.hint.data(), qsizetype(def.hint.size()));
        // Cuts the list back to the menus above this row. After rows of depth 0, 1 and 2, a row of
        // depth 1 leaves one entry, the top-level menu, as its parent. A row may be at most one
        // level deeper than the heading before it; otherwise the list would be filled up with null
        // menus.
        parents.resize(std::size_t(def.depth));
        QMenu* parent = def.depth > 0 ? parents.back() : nullptr;
        QAction* a = nullptr;
        if (def.run == utilities_action_run::heading) {
            auto* menu = parent ? parent->addMenu(caption) : new QMenu(caption, this);
            menu->setObjectName(name);
            if (!parent) menus_.append(menu);
            parents.push_back(menu);
            // The menu's own action stands for the heading, so it gets a name, hint and icon and
            // can be found by name like the rest.
            a = menu->menuAction();
        } else {
            // Uses the parent without a check, so a row of depth 0 has to be a heading.
            a = parent->addAction(caption);
            // The Recent item is the main window's submenu of recent files.
            if (def.name == "recent_") {
                connect(a, &QAction::triggered, this, [this] {
                    if (auto* main = qobject_cast<TOV*>(window()); main && main->recent_menu())
                        rebuild_recent_menu(main->recent_menu());
                });
            } else {
                connect(a, &QAction::triggered, this, [this, &def] { run_action(def); });
            }
        }
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        if (QIcon icon = qu_tool_icon(style(), def.name); !icon.isNull()) a->setIcon(icon);
        // emplace keeps the first action when a name occurs twice, so names in the table have to
        // be unique.
        actions_.emplace(std::string(def.name), a);
    }
}

void TQU::build_popup()
{
    Popup = new QMenu(this);
    Popup->setObjectName("Popup");
    // Without a caption the popup shows the very same QAction as the main menu, so a change to its
    // text or enabled state appears in both places.
    const auto item = [this](QMenu* menu, std::string_view name, const char* caption = nullptr) {
        QAction* target = action(name);
        if (!target) return;
        if (!caption) {
            menu->addAction(target);
            return;
        }
        // An item with its own caption that runs the action.
        QAction* own = menu->addAction(QString::fromUtf8(caption));
        own->setObjectName(target->objectName());
        own->setToolTip(target->toolTip());
        // Triggers the original action instead of calling run_action itself, so both items take
        // one path.
        connect(own, &QAction::triggered, target, &QAction::trigger);
    };
    // Makes a separate menu with the heading's caption. The popup can thus have its own selection
    // and order of items.
    const auto submenu = [this](QMenu* menu, std::string_view name) {
        QAction* heading = action(name);
        QMenu* sub = menu->addMenu(heading ? heading->text() : QString());
        sub->setObjectName(QString::fromUtf8(name.data(), qsizetype(name.size())));
        return sub;
    };
    for (const char* n : {"cut_", "copy_", "paste_", "delete_"}) item(Popup, n);
    Popup->addSeparator();
    item(Popup, "cut_all_");
    item(Popup, "copy_all_");
    Popup->addSeparator();
    QMenu* columns = submenu(Popup, "columns_");
    item(columns, "column_insert_");
    item(columns, "column_delete_");
    QMenu* math = submenu(columns, "column_math_");
    for (const char* n : {"column_absolute_", "column_column_math_", "column_constant_math_"}) item(math, n);
    item(columns, "column_merge_");
    item(columns, "column_increment_");
    columns->addSeparator();
    QMenu* combine = submenu(columns, "column_combine_");
    item(combine, "combine_symbols_colors_");
    item(combine, "combine_lines_colors_");
    for (const char* n : {"column_statistics_", "column_filter_", "column_fix_"}) item(columns, n);
    QMenu* rows = submenu(Popup, "rows_");
    item(rows, "row_insert_");
    item(rows, "row_delete_");
    rows->addSeparator();
    QMenu* go = submenu(rows, "goto_");
    for (const char* n : {"goto_first_", "goto_last_", "goto_specific_"}) item(go, n);
    item(rows, "row_sort_");
    Popup->addSeparator();
    QMenu* digitize = submenu(Popup, "digitize_");
    item(digitize, "digitize_points_");
    item(digitize, "digitize_lines_");
    item(Popup, "filter_");
    QMenu* random = submenu(Popup, "random_");
    item(random, "random_complete_", "&Completely Random ...");
    item(random, "random_normal_", "&Normal Distribution ...");
    Popup->addSeparator();
    item(Popup, "refresh_");

    // The table view reports the point in its viewport's coordinates.
    const std::pair<QWidget*, QWidget*> owners[] = {{view_, view_->viewport()}, {OVEdit, OVEdit}};
    for (const auto& [w, origin] : owners) {
        // For OVEdit this also replaces the line edit's standard context menu with the sheet's
        // popup.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, origin](const QPoint& at) { Popup->popup(origin->mapToGlobal(at)); });
    }
}

void TQU::run_command_with_options(const std::string& menu, const std::string& command)
{
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    // Both hooks are required. The menu_defined hook may be unset, in which case the options
    // dialog is opened without that check.
    if (!hooks.show_menu_options || !hooks.execute_subroutine) return report_not_available(command);
    // A command whose options are not in the menu-definition file is not
    // built yet: it says so, as the dispatcher does for a command without
    // its routine, instead of opening an empty dialog.
    if (hooks.menu_defined && !hooks.menu_defined(menu)) return report_not_available(command);
    // The command runs only after the options were confirmed; a cancelled dialog ends here.
    if (hooks.show_menu_options(menu)) hooks.execute_subroutine(command);
}

void TQU::run_action(const utilities_action_def& def)
{
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    const std::string menu(def.menu), command(def.command);
    switch (def.run) {
    case utilities_action_run::heading: return;
    case utilities_action_run::options_run: return run_command_with_options(menu, command);
    case utilities_action_run::run:
        if (!hooks.execute_subroutine) return report_not_available(command);
        return hooks.execute_subroutine(command);
    case utilities_action_run::preset_then_options: {
        // The options open with the current column chosen; a cancelled
        // dialog leaves the setting as it was.
        const std::string section(def.preset_section), key(def.preset_key);
        // Remembers whether the key existed, because the default "" cannot tell a missing key from
        // an empty value. The restore below deletes the key or writes the old text accordingly.
        const bool existed = settings_store->value_exists(section, key);
        const std::string before = settings_store->read_string(section, key, "");
        // Has to be stored before the dialog opens, so that the dialog can read it. With column 3
        // current, the key holds 3.
        settings_store->write_integer(section, key, Grid.Col);
        if (!hooks.show_menu_options || !hooks.execute_subroutine || (hooks.menu_defined && !hooks.menu_defined(menu))) {
            report_not_available(command);
        } else if (hooks.show_menu_options(menu)) {
            // Leaves before the restore, so the confirmed column setting stays for the command and
            // afterwards.
            return hooks.execute_subroutine(command);
        }
        // Reached after a cancelled dialog and also when the command was reported as not
        // available.
        if (existed)
            settings_store->write_string(section, key, before);
        else
            settings_store->delete_key(section, key);
        return;
    }
    case utilities_action_run::operation: return run_operation(def.command);
    }
}

std::span<const std::pair<std::string_view, void (*)(TQU&)>> TQU::operations()
{
    using op = void (*)(TQU&);
    // The names must match the command texts of the action table's operation rows. The lambdas
    // capture nothing, which lets them be stored as plain function pointers, and the static table
    // keeps the returned span valid.
    static const std::pair<std::string_view, op> table[] = {
        {"TQU.new_with_layout", [](TQU& f) { f.new_with_layout(); }},
        {"TQU.open_datasheet", [](TQU& f) { f.open_datasheet(); }},
        {"TQU.rebuild_recent_menu",
         [](TQU& f) {
             if (auto* main = qobject_cast<TOV*>(f.window()); main && main->recent_menu())
                 f.rebuild_recent_menu(main->recent_menu());
         }},
        {"TQU.save_datasheet", [](TQU& f) { f.save_Execute(); }},
        {"TQU.save_datasheet_as", [](TQU& f) { f.save_datasheet_as(); }},
        {"print_datasheet", [](TQU& f) { f.print_Execute(); }},
        {"cut_grid_block", [](TQU& f) { cut_grid_block(f.Grid); }},
        {"copy_grid_block", [](TQU& f) { copy_grid_block(f.Grid); }},
        {"paste_clipboard_into_grid", [](TQU& f) { paste_clipboard_into_grid(f.Grid); }},
        {"delete_grid_block", [](TQU& f) { delete_grid_block(f.Grid); }},
        {"cut_all_grid_cells", [](TQU& f) { cut_all_grid_cells(f.Grid); }},
        {"copy_all_grid_cells", [](TQU& f) { copy_all_grid_cells(f.Grid); }},
        // Columns move with their type letters; the kinds follow them.
        {"insert_grid_column",
         [](TQU& f) {
             insert_grid_column(f.Grid);
             decode_column_types(f.column_kinds);
             f.repaint_sheet();
         }},
        {"delete_grid_columns",
         [](TQU& f) {
             delete_grid_columns(f.Grid);
             decode_column_types(f.column_kinds);
             f.repaint_sheet();
         }},
        {"grid_column_absolute", [](TQU& f) { grid_column_absolute(f.Grid); }},
        {"grid_column_math", [](TQU& f) { grid_column_math(f.Grid); }},
        {"grid_column_constant_math", [](TQU& f) { grid_column_constant_math(f.Grid); }},
        {"merge_grid_columns", [](TQU& f) { merge_grid_columns(f.Grid); }},
        {"increment_grid_column", [](TQU& f) { increment_grid_column(f.Grid); }},
        {"combine_line_colour_columns", [](TQU& f) { combine_line_colour_columns(f.Grid); }},
        {"combine_symbol_colour_columns", [](TQU& f) { combine_symbol_colour_columns(f.Grid); }},
        {"grid_column_statistics", [](TQU& f) { grid_column_statistics(f.Grid); }},
        {"grid_column_filter", [](TQU& f) { grid_column_filter(f.Grid); }},
        {"grid_column_fix", [](TQU& f) { grid_column_fix(f.Grid); }},
        {"insert_grid_rows", [](TQU& f) { insert_grid_rows(f.Grid); }},
        {"delete_grid_rows", [](TQU& f) { delete_grid_rows(f.Grid); }},
        {"goto_first_grid_row", [](TQU& f) { goto_first_grid_row(f.Grid); }},
        {"goto_last_grid_row", [](TQU& f) { goto_last_grid_row(f.Grid); }},
        {"goto_grid_row", [](TQU& f) { goto_grid_row(f.Grid); }},
        {"sort_grid_rows", [](TQU& f) { sort_grid_rows(f.Grid); }},
        {"digitize_points", [](TQU& f) { digitize_points(&f.Grid); }},
        {"digitize_lines", [](TQU& f) { digitize_lines(&f.Grid); }},
        {"run_filter_command", [](TQU& f) { f.filter_Execute(); }},
        {"refresh_grid", [](TQU& f) { refresh_grid(&f.Grid); }},
        {"show_column_settings",
         [](TQU& f) {
             // From the menu the settings open at column 1, while a right click on a title opens
             // them at that column.
             show_column_settings(f.Grid, 1);
             decode_column_types(f.column_kinds);
             f.repaint_sheet();
         }},
        {"show_raster_viewer",
         [](TQU&) {
             // Looked up at each call, so the viewer may be registered after this table was built.
             if (const auto* show = find_routine(routine::show_raster_viewer))
                 (*show)();
             else
                 report_not_available("Raster Conversions");
         }},
    };
    return table;
}

bool TQU::knows_operation(std::string_view operation)
{
    for (const auto& entry : operations())
        if (entry.first == operation) return true;
    return false;
}

void TQU::run_operation(std::string_view operation)
{
    for (const auto& [name, run] : operations())
        if (name == operation) return run(*this);
    // Reached when no entry has the name, so a mismatch between the two tables shows up as a
    // message.
    report_not_available(std::string(operation));
}

std::vector<std::string> TQU::title_row() const { return grid_title_row(Grid); }

int TQU::kind_of(int column) const
{
    // Kinds are indexed by the grid's column number. A column outside the list counts as kind 3,
    // which double_click opens in the plain text editor.
    return column >= 0 && column < int(column_kinds.size()) ? column_kinds[std::size_t(column)] : 3;
}

void TQU::repaint_sheet()
{
    // The full refresh after a command has changed Grid; for a single cell, cell_changed is
    // enough.
    model_->reset_all();
    view_->viewport()->update();
    show_position();
}

void TQU::apply_colours()
{
    QPalette p = view_->palette();
    // The settings are read again on each call, and the calls come at construction, on a resize
    // and for a new sheet. A changed colour is picked up then.
    if (read_setting_boolean("GENERAL", "COLORED_DATASHEETS"))
        p.setColor(QPalette::Base, colour_of(read_setting_integer("GENERAL", "DATA_WEX_COLOR")));
    else
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    view_->setPalette(p);
}

void TQU::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The main window names the sheet's file after creating the frame.
    update_caption();
}

void TQU::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply_colours();
}

// Without the leading :: the name would mean this method, which takes no argument.
void TQU::clear_rows()
{
    ::clear_rows(Grid);
    repaint_sheet();
}

// A false answer stops open_datasheet, open_old_file and new_datasheet before they replace the
// sheet.
bool TQU::ask_to_save() { return datasheet_save_question(Grid); }

bool TQU::new_with_layout()
{
    // Stores the text of an open editor in Grid and closes it, so the edit is not lost or written
    // into the new sheet later.
    show_editor(false, false);
    const bool ok = new_datasheet_with_layout(Grid, program_run_context());
    if (ok) status_done();
    repaint_sheet();
    update_caption();
    return ok;
}

void TQU::new_datasheet(int layout_flag)
{
    // Comes before the question, so an edit still in the open cell is already in Grid and marked
    // in Grid.Tag when the user is asked.
    show_editor(false, false);
    if (!ask_to_save()) return;
    apply_colours();
    TFont3DRec font;
    read_setting_font_3d("GENERAL", "DATASHEET_FONT", font);
    // A stored size below 1 is raised to 1, as Qt needs a positive point size. For the row height
    // below, size 10 asks for 20 pixels; if the font is 22 pixels high, 22 + 2 = 24 is used
    // instead.
    QFont f(QString::fromStdString(font.name.str()), std::max(font.size, 1));
    view_->setFont(f);
    // Rows twice as high as the font's size in points.
    view_->verticalHeader()->setDefaultSectionSize(std::max(2 * font.size, QFontMetrics(f).height() + 2));
    ::new_datasheet(Grid, layout_flag);
    // Has to follow the new sheet's setup, so that the kinds belong to the new columns.
    decode_column_types(column_kinds);
    repaint_sheet();
    update_caption();
}

bool TQU::load_datasheet()
{
    show_editor(false, false);
    run_context& context = program_run_context();
    const io_error failure = load_datasheet_file(Grid, read_datasheet_file_options(), false, context);
    context.error(failure);
    status_done();
    const bool loaded = !failure;
    // After a failed load the kinds stay as they were; the repaint happens in either case, so the
    // view agrees with what Grid holds.
    if (loaded) decode_column_types(column_kinds);
    repaint_sheet();
    return loaded;
}

void TQU::update_caption()
{
    // The name comes from the settings, not from the grid, so callers write ATD_FILE_NAME before
    // they call this.
    const std::string name = read_setting_string("GENERAL", "ATD_FILE_NAME");
    panels_[3]->setText(name.empty() ? QString("Undefined") : QString::fromStdString(name));
}

void TQU::show_position()
{
    panels_[0]->setText(QString::fromStdString("Column: " + int_to_text_grouped(Grid.Col)));
    panels_[1]->setText(QString::fromStdString("Row: " + int_to_text_grouped(Grid.Row)));
    // The header row is not counted: a RowCount of 101 shows as 100.
    panels_[2]->setText(QString::fromStdString("Total Rows: " + int_to_text_grouped(Grid.RowCount() - 1)));
}

void TQU::open_datasheet()
{
    if (ask_to_save()) {
        std::string name = read_setting_string("GENERAL", "ATD_FILE_NAME");
        if (choose_input_file(name, "Select existing Orvane data file", "atd")) {
            // load_datasheet takes no name, so the choice is stored first. A cancelled chooser
            // leaves the setting alone.
            settings_store->write_string("GENERAL", "ATD_FILE_NAME", name);
            load_datasheet();
            update_caption();
        }
    }
    status_done();
}

void TQU::rebuild_recent_menu(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    // Starts at 1 to keep the menu's first item. The earlier separators and names all go, or each
    // rebuild would add a second set. deleteLater keeps the actions alive until control is back in
    // the event loop.
    for (qsizetype i = 1; i < items.size(); ++i) {
        menu->removeAction(items[i]);
        items[i]->deleteLater();
    }
    // Without a history file the menu is left with its first item.
    if (!std::filesystem::exists(datasheet_history_file_name())) return;
    menu->addSeparator();
    const std::vector<std::string> names = datasheet_history();
    for (const std::string& name : names) {
        // A "&" of the name is shown as itself, not as a shortcut mark.
        QString caption = QString::fromStdString(name);
        caption.replace("&", "&&");
        QAction* a = menu->addAction(caption);
        a->setData(QString::fromStdString(name));
        // The name is captured by value, because the list it comes from ends with this method.
        connect(a, &QAction::triggered, this, [this, name] { open_old_file(name); });
    }
    if (names.empty()) return;
    menu->addSeparator();
    QAction* clear = menu->addAction("Clear History List");
    clear->setObjectName("clear_history_");
    connect(clear, &QAction::triggered, this, [this] { clear_history_list(); });
}

void TQU::open_old_file(const std::string& file_name)
{
    if (!ask_to_save()) return;
    // Checked before the setting is written, so a history entry whose file has gone does not
    // replace the current name.
    if (std::filesystem::exists(file_name)) {
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", file_name);
        load_datasheet();
        update_caption();
        status_done();
    } else {
        message_box(dialog_kind::error, "Error: " + file_name + " does not exist.");
    }
}

// Deletes the file alone; the menu still shows the old names until rebuild_recent_menu runs again.
void TQU::clear_history_list() { delete_file(datasheet_history_file_name()); }

void TQU::save_Execute() { save_datasheet(); }

void TQU::save_datasheet()
{
    show_editor(false, false);
    // Comes after the editor is closed and before both save calls below, so the column types are
    // encoded by the time a file is written.
    encode_column_types(column_kinds);
    // Case does not matter in the test below: with the project in "/data/p", the name
    // "/data/p/untitled.atd" still leads to the save dialog.
    const std::string name = read_setting_string("GENERAL", "ATD_FILE_NAME");
    // An unnamed sheet (the project's "Untitled.atd", or no name after a
    // cancelled template dialog) asks for a name.
    if (!name.empty() && lower_case(name) != lower_case(project_folder() + "/Untitled.atd"))
        save_datasheet_file_reporting(Grid);
    else
        save_datasheet_as();
    repaint_sheet();
    status_done();
}

void TQU::save_datasheet_as()
{
    show_editor(false, false);
    const std::string name = read_setting_string("GENERAL", "ATD_FILE_NAME");
    QFileDialog dialog(this, "Save DataSheet As ...", QString::fromStdString(project_folder()));
    dialog.setObjectName("SaveDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets this one: "wells" comes back as "wells.atd".
    dialog.setDefaultSuffix("atd");
    dialog.setNameFilters(dialog_filters("*.atd|*.atd|All Files (*.*)|*.*"));
    if (!name.empty()) dialog.selectFile(QString::fromStdString(name));
    if (run_modal_form(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // Stored before saving, since the save call is given the grid but no name, and
        // update_caption reads the same setting.
        settings_store->write_string("GENERAL", "ATD_FILE_NAME", dialog.selectedFiles().front().toStdString());
        save_datasheet_file_reporting(Grid);
        update_caption();
    }
    status_done();
}

void TQU::print_Execute()
{
    show_editor(false, false);
    print_datasheet(Grid, view_->font());
}

void TQU::filter_Execute()
{
    // An edit still in the open cell has to be in Grid before the filter works on it.
    show_editor(false, false);
    end_filter_run(run_filter_command(&Grid, [](const std::string& menu) { return show_menu_options(menu); },
                                      program_run_context()));
    repaint_sheet();
    update_caption();
}

// ------------------------------------------------------------ cells and keys

void TQU::select_cell(int column, int row)
{
    // A cell outside the sheet gives an invalid index, and the selection stays where it is.
    // Otherwise setting the index leads to current_changed, which may add a row or column.
    const QModelIndex i = model_->index(row - 1, column - 1);
    if (!i.isValid()) return;
    view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

void TQU::current_changed(int column, int row)
{
    // Stores the edit before the sheet grows. OVEditExit writes to the remembered edit_col_ and
    // edit_row_, so the text lands in the cell where editing began even though the current cell
    // has changed.
    if (OVEdit->isVisible()) OVEditExit();
    append_row_if_last(row);
    append_column_if_last(column);
    show_position();
}

void TQU::append_row_if_last(int row)
{
    // With RowCount 5 the last row is 4. Arriving there adds row 5, which leaves an empty row
    // below the current one for the next move down.
    if (row == Grid.RowCount() - 1) model_->append_row();
}

void TQU::append_column_if_last(int column)
{
    // The same rule for columns: reaching the last one adds another to its right.
    if (column == Grid.ColCount() - 1) model_->append_column();
}

void TQU::move_to(int column, int row)
{
    // The editor is stored and hidden before the selection changes, so current_changed finds
    // nothing left to store. The focus then goes back to the view, where the next key press is
    // handled.
    OVEditExit();
    select_cell(column, row);
    view_->setFocus();
}

void TQU::show_editor(bool show, bool select_all)
{
    // Commands call this with false before they read, save or replace the sheet; that brings an
    // unfinished edit into Grid.
    if (!show) {
        OVEditExit();
        OVEdit->clear();
        return;
    }
    // Remembers the cell being edited, because Grid.Col and Grid.Row may already name another cell
    // when the text is stored.
    edit_col_ = Grid.Col;
    edit_row_ = Grid.Row;
    const QModelIndex i = model_->index(Grid.Row - 1, Grid.Col - 1);
    const QRect r = view_->visualRect(i);
    OVEdit->setGeometry(r.left() + 4, r.top() + 2, r.width(), r.height());
    OVEdit->setFont(view_->font());
    OVEdit->setText(QString::fromStdString(Grid.Cell(Grid.Col, Grid.Row)));
    OVEdit->show();
    OVEdit->raise();
    OVEdit->setFocus();
    // A double click selects the whole text, so typing replaces it. After a typed character the
    // caret goes to the end, so typing continues behind that character.
    if (select_all)
        OVEdit->selectAll();
    else
        OVEdit->end(false);
}

void TQU::OVEditExit()
{
    // Focus loss, a cell change and move_to can all lead here for one edit; the first call hides
    // the editor and later ones return at once.
    if (!OVEdit->isVisible()) return;
    const std::string text = OVEdit->text().toStdString();
    // Grid.Tag is set for a real difference alone, so opening and leaving a cell does not mark the
    // sheet as changed.
    if (Grid.Cell(edit_col_, edit_row_) != text) {
        Grid.SetCell(edit_col_, edit_row_, text);
        Grid.Tag = 1;
    }
    OVEdit->clear();
    OVEdit->hide();
    model_->cell_changed(edit_col_, edit_row_);
}

void TQU::OVEditKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // An Enter pressed in the grid may open the editor, and its release then arrives here. Without
    // this check that release would close the editor again and move down a row.
    if (skip_enter_release_ && enter) {
        skip_enter_release_ = false;
        return;
    }
    skip_enter_release_ = false;
    const int last_col = Grid.ColCount() - 1, last_row = Grid.RowCount() - 1;
    const int c = edit_col_, r = edit_row_;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier))) {
        // Goes left, then to the end of the row above: with 5 as the last column, (1, 3) leads to
        // (5, 2). At (1, 1) the cell stays and just the editor closes.
        if (c >= 2) move_to(c - 1, r);
        else if (r > 1) move_to(last_col, r - 1);
        else move_to(c, r);
    } else if (key == Qt::Key_Tab) {
        // From the last column it goes to column 1 of the next row, so with 5 columns (5, 2) leads
        // to (1, 3); on the last row the row number stays.
        if (c < last_col) move_to(c + 1, r);
        else move_to(1, r < last_row ? r + 1 : r);
    } else if (enter || key == Qt::Key_Down) {
        // Going down from the last row wraps to row 1, whereas Up in row 1 stays there.
        move_to(c, r < last_row ? r + 1 : 1);
    } else if (key == Qt::Key_Up) {
        move_to(c, r > 1 ? r - 1 : r);
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The caret moves in the editor.
    } else if (OVEdit->isVisible()) {
        // Other keys copy the text to Grid on release while the editor stays open, so the sheet
        // keeps up with the typing. OVEditExit then finds no difference for text already stored.
        const std::string text = OVEdit->text().toStdString();
        if (Grid.Cell(c, r) != text) {
            Grid.SetCell(c, r, text);
            Grid.Tag = 1;
            model_->cell_changed(c, r);
        }
    }
}

bool TQU::GridKeyPress(const QString& text)
{
    // Keys without text, such as the arrows, give -1; returning false hands them to the table
    // view.
    const int code = text.isEmpty() ? -1 : int(text.at(0).unicode());
    if (code < 0) return false;
    switch (code) {
    // 3, 22 and 24 are the control characters of Ctrl+C, Ctrl+V and Ctrl+X.
    case 3: copy_grid_block(Grid); return true;
    case 22: paste_clipboard_into_grid(Grid); return true;
    case 24: cut_grid_block(Grid); return true;
    case 9: return false;  // the grid's own move to the next cell
    // Returning true swallows these codes; in the default case they would be written into the cell
    // as text.
    case 0:
    case 1:
    case 2:
    case 127: return true;
    case 13:
        // With the editor open in a text column, Enter moves down one row. The row is added first
        // if needed, because move_to ignores a row that does not exist.
        if (kind_of(Grid.Col) == 3 && OVEdit->isVisible()) {
            append_row_if_last(Grid.Row);
            move_to(Grid.Col, Grid.Row + 1);
        } else {
            double_click();
            // double_click may open a picker instead of the editor. The flag is set only if the
            // editor is open and will receive the release of this Enter.
            if (OVEdit->isVisible()) skip_enter_release_ = true;
        }
        return true;
    default:
        // The typed character replaces the whole content, and the editor opens behind it: typing 7
        // and then 5 over "123" gives "75".
        Grid.SetCell(Grid.Col, Grid.Row, text.left(1).toStdString());
        Grid.Tag = 1;
        model_->cell_changed(Grid.Col, Grid.Row);
        show_editor(true, false);
        return true;
    }
}

bool TQU::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            // Ctrl+C, Ctrl+V and Ctrl+X are the view's shortcuts.
            return false;
        }
        // True stops the event here; false lets the view handle the key itself.
        return GridKeyPress(key->text());
    }
    // The check is queued, so it runs once the focus change is complete. If the editor has the
    // focus again by then, it stays open.
    if (watched == OVEdit && event->type() == QEvent::FocusOut) {
        // The editor closes when it loses the focus, except to a popup.
        if (!QApplication::activePopupWidget()) QMetaObject::invokeMethod(this, [this] {
                if (!OVEdit->hasFocus()) OVEditExit();
            }, Qt::QueuedConnection);
    }
    // A key pressed in the editor itself has its release handled normally, so a skip still pending
    // from the grid is dropped.
    if (watched == OVEdit && event->type() == QEvent::KeyPress) skip_enter_release_ = false;
    if (watched == view_->viewport() && event->type() == QEvent::MouseMove) show_position();
    return QWidget::eventFilter(watched, event);
}

bool TQU::choose_linked_file(bool picture)
{
    QFileDialog dialog(window(), picture ? "Open Picture" : "Open", QString::fromStdString(project_folder()));
    dialog.setObjectName(picture ? "PictureDialog" : "FileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(dialog_filters(picture ? picture_filter : file_filter));
    // The cell's present file is preselected in the dialog.
    const std::string current = Grid.Cell(Grid.Col, Grid.Row);
    if (!current.empty()) dialog.selectFile(QString::fromStdString(current));
    if (run_modal_form(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // Writes straight into the cell without setting Grid.Tag or refreshing the view; double_click
    // takes care of both.
    Grid.SetCell(Grid.Col, Grid.Row, linked_file_text(dialog.selectedFiles().front().toStdString()));
    return true;
}

void TQU::double_click()
{
    const int c = Grid.Col, r = Grid.Row;
    // Column 0 and row 0 are the headers and cannot be edited.
    if (c < 1 || r < 1) return;
    std::string text = Grid.Cell(c, r);
    const std::string before = text;
    bool changed = false;
    // The pickers work on the copy in text and report whether the user confirmed. The cell is
    // written once, below the switch.
    switch (kind_of(c)) {
    case 4: {
        const QRect rect = view_->visualRect(model_->index(r - 1, c - 1));
        changed = edit_pattern_cell(text, nullptr, rect);
        break;
    }
    case 5: changed = edit_symbol_cell(text); break;
    case 6: changed = edit_color_cell(text); break;
    case 7: changed = edit_line_type_cell(text); break;
    case 8:
    case 10:
        if (choose_linked_file(kind_of(c) == 10)) {
            // The chooser has already written the new name into the cell. It is read back and the
            // old text restored, so that the common code below makes the change and marks the
            // sheet.
            text = Grid.Cell(c, r);
            Grid.SetCell(c, r, before);
            changed = true;
        }
        break;
    case 9: {
        std::filesystem::path file(text);
        // The counterpart of linked_file_text: with the project in "/data/p", the bare name
        // "a.pdf" is opened as "/data/p/a.pdf".
        if (file.is_relative()) file = std::filesystem::path(project_folder_with_slash()) / file;
        // With an error code the file test returns false on a failure instead of throwing, and the
        // warning is shown.
        std::error_code ec;
        if (!text.empty() && std::filesystem::is_regular_file(file, ec)) {
            if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file.string());
        } else {
            message_dialog(dialog_kind::warning, "Can't link to [" + text + "]", dialog_button::ok, dialog_result::ok);
        }
        break;
    }
    case 11: changed = build_description(text); break;
    // Returns at once, because the setFocus below would take the focus from the editor just
    // opened.
    default: show_editor(true, true); return;
    }
    // A picker confirmed with the same value leaves Grid.Tag alone.
    if (changed && text != before) {
        Grid.SetCell(c, r, text);
        Grid.Tag = 1;
        model_->cell_changed(c, r);
    }
    // A picker may have taken the focus, so it is given back to the view and the next key reaches
    // GridKeyPress.
    view_->setFocus();
    // After a pattern the next column becomes current.
    if (kind_of(c) == 4) select_cell(c + 1, r);
}
