#pragma once
// The utilities frame: the utilities datasheet on the main window's
// utilities page. It draws the typed cells, edits cells in place through
// its line editor, opens the picker of a cell's column kind, and keeps
// the current datasheet file (new, open, recent files, save, save as,
// print, filter) with the question whether modified data are saved.
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <map>
#include <span>
#include <string_view>

#include "core/ui/hosted_frames.h"
#include "commands/program_routines.h"
#include "core/datasheet_grid.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTableView;
class datasheet_model;
struct utilities_action_def;

// The in-cell editor: a borderless line edit that keeps the Tab key (the
// frame moves between cells on its release) and reports released keys.
class TGridEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TGridEdit(QWidget* parent);
signals:
    void key_released(int key, Qt::KeyboardModifiers modifiers);
protected:
    bool event(QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
};

class TQU : public QWidget, public utilities_frame_host {
    Q_OBJECT
public:
    explicit TQU(QWidget* parent);
    ~TQU() override;

    QWidget* widget() override { return this; }
    QList<QMenu*> main_menus() override;
    void new_datasheet(int layout_flag) override;
    int modified_flag() const override { return Grid.Tag; }
    void set_modified_flag(int flag) override { Grid.Tag = flag; }
    void save_Execute() override;
    std::vector<std::string> title_row() const override;
    int row_count() const override { return Grid.RowCount(); }
    std::string cell(int column, int row) const override { return Grid.Cell(column, row); }
    void clear_rows();
    // The New command: a sheet from a chosen column template; false when
    // the save question or the template dialog was cancelled.
    bool new_with_layout();

    // The question before the sheet is replaced or closed: true to go on.
    bool ask_to_save();
    bool load_datasheet();
    void update_caption();
    void open_datasheet();
    // Fills the Recent submenu: its first item stays, then the names of
    // the recent list and "Clear History List".
    void rebuild_recent_menu(QMenu* menu);
    void open_old_file(const std::string& file_name);
    void clear_history_list();
    void save_datasheet();
    void save_datasheet_as();
    void print_Execute();
    void filter_Execute();

    // The actions of the utilities mode (datasheet/ui/utilities_actions.h)
    // by name; null for an unknown name. A submenu's action is its menu's.
    QAction* action(std::string_view name) const;
    // Runs an action as its row says, and an operation by its name.
    void run_action(const utilities_action_def& def);
    void run_operation(std::string_view operation);
    static bool knows_operation(std::string_view operation);

    // The current cell's picker or the editor, by the column's kind.
    void double_click();
    void show_editor(bool show, bool select_all);
    void OVEditExit();
    // Makes (column, row) the current cell, as a click would.
    void select_cell(int column, int row);

    QTableView* grid_view() const { return view_; }
    QLabel* status_panel(int i) const { return panels_[std::size_t(i)]; }

    datasheet_grid Grid;
    // One kind per column (datasheet/utilities_datasheet.h).
    datasheet_column_kinds column_kinds{};
    TGridEdit* OVEdit = nullptr;
    QStatusBar* Status = nullptr;
    // The menu of the grid and its in-cell editor (right click).
    QMenu* Popup = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void current_changed(int column, int row);
    void OVEditKeyUp(int key, Qt::KeyboardModifiers modifiers);
    bool GridKeyPress(const QString& text);
    void append_row_if_last(int row);
    void append_column_if_last(int column);
    void show_position();
    void repaint_sheet();
    void apply_colours();
    void move_to(int column, int row);
    int kind_of(int column) const;
    bool choose_linked_file(bool picture);

    QTableView* view_ = nullptr;
    datasheet_model* model_ = nullptr;
    std::array<QLabel*, 4> panels_{};
    static std::span<const std::pair<std::string_view, void (*)(TQU&)>> operations();
    void build_actions();
    void build_popup();
    void run_command_with_options(const std::string& menu, const std::string& command);

    // The sixteen menus of the utilities mode and every action by name.
    QList<QMenu*> menus_;
    std::map<std::string, QAction*, std::less<>> actions_;
    // The cell the editor was opened on.
    int edit_col_ = 1, edit_row_ = 1;
    // The Enter that opened the editor on the grid is not the editor's.
    bool skip_enter_release_ = false;
};
