#pragma once
// The editor of the program's tab-delimited reference tables: a thin
// window over data_editor (toolbox/reference_tables.h).
#include <QDialog>
#include <QLineEdit>
#include <string>

#include "toolbox/reference_tables.h"

class QAction;
class QLabel;
class QMenu;
class QTableWidget;

// The in-place cell editor: a line edit that keeps the Tab key and
// reports every key released.
class TOVEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TOVEdit(QWidget* parent) : QLineEdit(parent) {}
signals:
    void key_released(int key);
    void left();

protected:
    bool event(QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

class TDataEditorForm : public QDialog {
    Q_OBJECT
public:
    TDataEditorForm(int table_type, const std::string& table_file, QWidget* parent = nullptr);
    // A tablet digitizer still writing into the table's grid is closed.
    ~TDataEditorForm() override;

    data_editor& editor() { return editor_; }
    QTableWidget* grid() const { return grid_; }
    TOVEdit* cell_editor() const { return gedit_; }
    QLabel* status() const { return status_; }
    QAction* action(const char* name) const;

    // The window's handlers, as the menus and tool bar run them.
    void start_new_file();
    void OpenOptionClick();
    void SaveOptionClick();
    void SaveAsOptionClick();
    void ExitOptionClick() { close(); }
    void PlotPolygonOptionClick();
    // Grid events.
    void DataGridSelectCell(int column, int row);
    void DataGridDblClick();
    void DataGridKeyPress(char ch);
    void GEditExit();
    void GEditOnKeyUp(int key);
    // Shows every cell of the editor's grid.
    void show_grid();
    // The former API of the least editor: save to the file shown.
    bool save();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update_location();
    void place_editor();
    void after_block_operation();
    data_editor editor_;
    QTableWidget* grid_ = nullptr;
    TOVEdit* gedit_ = nullptr;
    QLabel* status_ = nullptr;
    bool showing_ = false;
};

// Opens the editor of the table named by TABLES/<key> and returns when it
// is closed. allow_deletes concerns the stratigraphy lookup table only.
void edit_reference_table(const std::string& key, int allow_deletes);
