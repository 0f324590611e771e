#pragma once
// "Optional Fields" (TdlgOptLocFields): which optional Location fields
// the frame shows, with "New Field" (TdlgNewField) to add one and the
// list's context menu to edit one.
#include <QDialog>
#include <string>
#include <vector>

#include "boreholemanager/location_fields.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TdlgNewField : public QDialog {
    Q_OBJECT
public:
    // new_mode: OK adds the field; otherwise OK only validates (the
    // caller stores the texts).
    TdlgNewField(bool new_mode, const std::vector<std::string>& location_columns, QWidget* parent = nullptr);
    new_field_texts texts() const;
    void set_texts(const new_field_texts& texts);
    void edtFieldNameExit();
    bool Validate();
    void btnNewOkClick();
    void btnEditOkClick();

    QLineEdit *edtFieldName = nullptr, *edtShortDesc = nullptr;
    QPlainTextEdit* memLongDesc = nullptr;
    QComboBox* cbxFieldType = nullptr;
    QPushButton *bbtnOk = nullptr, *bbtnCancel = nullptr, *bbtnHelp = nullptr;

private:
    bool new_mode_;
    std::vector<std::string> location_columns_;
};

class TdlgOptLocFields : public QDialog {
    Q_OBJECT
public:
    TdlgOptLocFields(const std::vector<std::string>& location_columns, QWidget* parent = nullptr);
    void FillList();
    void bbtnOkClick();
    void btnEnableAllClick();
    void btnDisableAllClick();
    void btnNewFieldClick();
    // Edits the item at the row (-1: none chosen).
    void edit_item(int row);
    // The items with the list's checks and texts.
    std::vector<optional_field_item> current_items() const;
    bool new_field_added() const { return new_field_; }

    QListWidget* clbLocations = nullptr;
    QToolButton *btnEnableAll = nullptr, *btnDisableAll = nullptr, *btnNewField = nullptr;
    QPushButton *bbtnOk = nullptr, *bbtnCancel = nullptr, *bbtnHelp = nullptr;

private:
    void add_item(const optional_field_item& item);
    std::vector<optional_field_item> items_;
    std::vector<std::string> location_columns_;
    bool new_field_ = false;
};
