#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

// Opens the editor of the reference table named by TABLES/<key> that the
// reference-table layer installs as core_ui_hooks().edit_reference_table
// (a message when none is installed) and returns when it is closed.
void open_reference_table(const std::string& key, int flag);

// One line of the tables tree: a group, or a table (caption indented by one
// blank) with the key under TABLES that names its file.
struct table_entry {
    std::string caption;
    std::string option_key;
};
inline constexpr int table_entry_limit = 35;

// The tables page of the main window: the program's reference tables in
// their groups, each with the file the settings name for it.
class TTablesFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTablesFrame(QWidget* parent);
    void Load();
    // Appends a table line: caption, dots to 28 characters, a blank, the file.
    void add_table_entry(const std::string& caption, const std::string& option_key, const std::string& file_name);
    void TreeClick();
    void EditButtonClick();

    const std::vector<table_entry>& entries() const { return entries_; }
    const std::string& selected_key() const { return selected_key_; }
    QTreeWidget* Tree = nullptr;
    QWidget* BasalPanel = nullptr;
    QPushButton* EditButton = nullptr;

private:
    std::vector<table_entry> entries_;
    std::string selected_key_;
};
