#pragma once
// The editor of the program's tab-delimited reference tables.
#include <QDialog>
#include <string>
#include <vector>

class QTableWidget;

// A tab-delimited table in memory: rows of fields.
using table_rows = std::vector<std::vector<std::string>>;
table_rows parse_tab_table(const std::string& text);
std::string tab_table_text(const table_rows& rows);

class TDataEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataEditorForm(const std::string& file, QWidget* parent = nullptr);
    bool save();
    table_rows rows() const;
    QTableWidget* grid() const { return grid_; }

private:
    void show_rows(const table_rows& rows);
    std::string file_;
    QTableWidget* grid_ = nullptr;
};

// Opens the editor of the table named by TABLES/<key> and returns when it
// is closed. The lookup tables of the project database and the pattern and
// symbol libraries have editors of their own.
void edit_reference_table(const std::string& key, int flag);
