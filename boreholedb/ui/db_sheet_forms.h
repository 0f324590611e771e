#pragma once
// The windows of the database sheets, thin views over boreholedb/'s
// TAbstractDbWex, edit_grid and TdbFkWex: the sheet grid (a table view over the
// sheet's rows with colour, symbol, pattern and check-box cells drawn as
// pictures), the date dialog, the Edit Grid form, the lookup editor and
// its delete question.
#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "boreholedb/edit_grid.h"
#include "boreholedb/lookup_sheets.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class QTableWidget;

// The rows of a sheet's data set as a table model; re-read by reload().
class db_sheet_model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit db_sheet_model(TAbstractDbWex& sheet, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void reload();
    // Makes row the data set's current row.
    bool move_to(int row);
    TAbstractDbWex& sheet() { return sheet_; }
    // The column's field, and the cell's kind.
    const std::string& field_of(int column) const;

private:
    TAbstractDbWex& sheet_;
    struct row_values {
        int64_t key = 0;
        std::vector<std::string> text;
        std::vector<db_value> raw;
        TPatternFillRec fill;
        int swatch_percent = -1;  // -1: the whole cell
    };
    std::vector<row_values> rows_;
    std::vector<int> visible_;  // sheet columns shown
};

// Draws the special cells: striping, colour rectangles, symbols, pattern
// swatches and check boxes.
class db_sheet_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A click on the edit button of the current cell of a column with one.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // The edit button's place in a cell.
    static QRect button_rect(const QRect& cell);
    // What a click on the button runs.
    std::function<void(const QModelIndex&)> edit_button;
};

// The sheet grid with its popup, over a sheet its host owns or one it
// owns itself (a Borehole Manager tab's, whose layout it saves when it
// goes).
class db_sheet_view : public QWidget {
    Q_OBJECT
public:
    db_sheet_view(TAbstractDbWex& sheet, QWidget* parent = nullptr);
    db_sheet_view(std::unique_ptr<TAbstractDbWex> sheet, QWidget* parent = nullptr);
    ~db_sheet_view() override;
    TAbstractDbWex& sheet() const { return sheet_; }
    // The widths and visibility the user left in the grid, into the
    // sheet's columns; then the sheet's SaveColumns.
    void take_layout();
    void save_columns();
    // BuildColumns (one per field when defaults is set), then the view.
    void rebuild_columns(bool defaults);
    // Shows or hides the columns of the field.
    void set_column_visible(const std::string& field, bool visible);
    QTableView* grid() const { return grid_; }
    db_sheet_model* model() const { return model_; }
    QMenu* popup() const { return popup_; }
    // The field of the grid's current column and makes its row current.
    std::string select_current();
    // The edit button, double-click and space on the current cell.
    void edit_button_click();
    void double_click();
    void key_space();
    void reload();

signals:
    void picked();

private:
    void show_columns();
    void run_on_current(bool (TAbstractDbWex::*action)(const std::string&));
    TAbstractDbWex& sheet_;
    QTableView* grid_ = nullptr;
    std::vector<int> shown_widths_;
    db_sheet_model* model_ = nullptr;
    QMenu* popup_ = nullptr;
    std::unique_ptr<TAbstractDbWex> owned_;
};

// "Select Date": a calendar and a time edit.
class TdlgDate : public QDialog {
    Q_OBJECT
public:
    explicit TdlgDate(QWidget* parent = nullptr);
    // "yyyy-MM-dd HH:mm:ss".
    void SetDateTime(const std::string& value);
    std::string GetDateTime();
    QCalendarWidget* calendar = nullptr;
    QLineEdit* time_edit = nullptr;
};
// The time of a time edit's text in the locale's forms or ISO (HH:mm:ss,
// HH:mm); false when it is no time.
bool parse_time_text(const std::string& text, int& hours, int& minutes, int& seconds);

// The question before a referenced lookup row is deleted.
class TdlgFkDeletes : public QDialog {
    Q_OBJECT
public:
    TdlgFkDeletes(const fk_delete_question& question, QWidget* parent = nullptr);
    void rbClick();
    QLabel* lblWarning = nullptr;
    QRadioButton* rbDelete = nullptr;
    QRadioButton* rbChange = nullptr;
    QComboBox* cbxNewValue = nullptr;
};

// "Foreign Key Editor": a lookup sheet with its File and Edit menus.
class TdlgFkEditor : public QDialog {
    Q_OBJECT
public:
    // The sheet is bound by the opener before FormShow.
    explicit TdlgFkEditor(QWidget* parent = nullptr);
    ~TdlgFkEditor() override;
    TdbFkWex frmDbFkWex;
    void FormShow();
    void FormClose();
    db_sheet_view* view() const { return view_; }
    QMenu* edit_menu() const { return edit_menu_; }
    QMenu* case_menu() const { return case_menu_; }
    QMenu* file_menu() const { return file_menu_; }

private:
    void choose_and_run(const std::string& title, const std::string& filter, const std::string& file, bool save,
                        const std::function<void(const std::string&, const std::string&)>& run);
    db_sheet_view* view_ = nullptr;
    QMenu* file_menu_ = nullptr;
    QMenu* edit_menu_ = nullptr;
    QMenu* case_menu_ = nullptr;
    bool shown_ = false;
};

// "Data Columns": the editor of a value table's types (Name, Min Value,
// Max Value, Units, Description; Range Checking and Detection Limit
// hidden).
class TdlgName : public QDialog {
    Q_OBJECT
public:
    TdlgName(const std::string& table, db_record_set& names, QWidget* parent = nullptr);
    ~TdlgName() override;
    // "Close": a pending edit posted, an empty list given "Undefined".
    void btnOkClick();
    // "Set Min Max Values" from the table's values.
    void btnFindMinMaxClick();
    void Deletearow1Click();
    void Insertarow1Click();
    db_sheet_view* dbgNames = nullptr;
    QMenu* popup = nullptr;
    QPushButton* btnFindMinMax = nullptr;
    QPushButton* btnOk = nullptr;

private:
    std::string table_;
    db_record_set& names_;
    std::unique_ptr<TAbstractDbWex> sheet_;
};
// Shows TdlgName modally over the type list, then closes the list.
void show_names_dialog(const std::string& table, db_record_set& names);

// "Edit Grid": the sheet as a string grid, saved back in one transaction.
class TfrmEditGrid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditGrid(QWidget* parent = nullptr);
    void LoadSheet(TAbstractDbWex& sheet, const std::string& caption);
    edit_grid model;
    QTableWidget* Grid = nullptr;
    QStatusBar* Status = nullptr;
    // Copies the string grid to the window and back.
    void show_cells();
    void take_cells();
    void cmdSaveExecute();
    void paste_text(const std::string& text);
    // The keys of the grid (Select All, Copy, Cut, Paste, Delete, F2,
    // Enter, Escape, Down); true when the key was taken.
    bool grid_key(int key, Qt::KeyboardModifiers modifiers);
    // The model's selection and current cell shown in the grid.
    void show_selection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update_status();
    void open_editor();
    TAbstractDbWex* sheet_ = nullptr;
};

// The Borehole Manager's "Edit Data as Spreadsheet ...": Edit Grid over the
// sheet, titled page caption + " for Borehole " + the current borehole's
// Name, shown modally; the sheet is read again when it closes.
void edit_data_as_spreadsheet(TAbstractDbWex& sheet, const std::string& page_caption, QWidget* parent = nullptr);

// The lookup editor over a lookup table of the project database, as the
// Tables tab opens it: the table's sheet query with the lookup rules, the
// referencing table for the reference count, the title, the grid colour
// and help context of the table's TabSheet row; deletes refused when
// allow_deletes is false. False when no project database is open.
bool open_lookup_table_editor(const std::string& lookup_table, const std::string& referencing_table,
                              const std::string& caption, bool allow_deletes = true);

// Fills the sheet hooks this layer answers (date dialog, lookup editor,
// delete question, colour dialog).
void register_database_sheet_forms();
