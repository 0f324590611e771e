#pragma once
// The description builder "Description Builder" (TLogonForm): a tree of
// phrases from the descriptor file of TABLES/DESCRIPTOR_TABLE, ticked to
// compose the text of a description cell, beside the list's help page.
#include <QDialog>
#include <string>

#include "datasheet/descriptor_list.h"

class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class TLogonForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogonForm(QWidget* parent = nullptr);

    // Reads TABLES/DESCRIPTOR_TABLE into the tree and points the browser
    // at its help page; false (and a message) when the file cannot be read.
    bool load_pick_list();

    QPlainTextEdit* Memo = nullptr;
    QTreeWidget* Tree = nullptr;
    QTextBrowser* Browser = nullptr;
    QPushButton *DoneButton = nullptr, *CancelButton = nullptr, *ExpandButton = nullptr,
                *CollapseButton = nullptr, *ClearButton = nullptr, *EditButton = nullptr;

private:
    void item_changed(QTreeWidgetItem* item, int column);
    void item_clicked(QTreeWidgetItem* item);
    void clear_description();
    void edit_list();
    std::string help_page_;
    bool filling_ = false;
};

// The description of a cell through the form: on Done the text becomes
// the memo's (a final comma made a full stop) and the result is true;
// Cancel, or a list that cannot be read, leaves it as it was.
bool build_description(std::string& text);

// The descriptor file of TABLES/DESCRIPTOR_TABLE.
std::string descriptor_file_name();
