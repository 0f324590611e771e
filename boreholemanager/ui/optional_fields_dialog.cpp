/*
 * Lets the user choose which optional Location fields are displayed, add new ones and edit the
 * label and description of existing ones. TdlgOptLocFields keeps items_ and the rows of
 * clbLocations in step by index; check marks live in the list until OK merges them through
 * current_items() and stores them. Adding and editing go through TdlgNewField and reach the data
 * dictionary at once, without waiting for the outer OK. TdlgNewField passes its entries around as
 * one new_field_texts value, which the helpers may correct before it is written back to the
 * widgets.
 */
#include "boreholemanager/ui/optional_fields_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "boreholedb/data_dictionary.h"
#include "boreholemanager/ui/dialog_buttons.h"
#include "core/message_box.h"
#include "widgets/editor_platform.h"

TdlgNewField::TdlgNewField(bool new_mode, const std::vector<std::string>& location_columns, QWidget* parent)
    : QDialog(parent), new_mode_(new_mode), location_columns_(location_columns)
{
    setObjectName("dlgNewField");
    setWindowTitle("New Field");
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    edtFieldName = new QLineEdit(this);
    edtFieldName->setObjectName("edtFieldName");
    edtFieldName->setMaxLength(50);
    edtShortDesc = new QLineEdit(this);
    edtShortDesc->setObjectName("edtShortDesc");
    edtShortDesc->setMaxLength(50);
    memLongDesc = new QPlainTextEdit(this);
    memLongDesc->setObjectName("memLongDesc");
    cbxFieldType = new QComboBox(this);
    cbxFieldType->setObjectName("cbxFieldType");
    cbxFieldType->addItems({"Date", "Floating Point", "Integer", "String"});
    // "String" is the preselected type. The position in this list is the type_index of
    // new_field_texts, so the order must match what the helpers expect.
    cbxFieldType->setCurrentIndex(3);
    grid->addWidget(new QLabel("Field Name", this), 0, 0);
    grid->addWidget(edtFieldName, 0, 1);
    grid->addWidget(new QLabel("Display Label", this), 1, 0);
    grid->addWidget(edtShortDesc, 1, 1);
    grid->addWidget(new QLabel("Description", this), 2, 0);
    grid->addWidget(memLongDesc, 2, 1);
    grid->addWidget(new QLabel("Field Type", this), 3, 0);
    grid->addWidget(cbxFieldType, 3, 1);
    outer->addLayout(grid);
    auto* row = new QHBoxLayout();
    bbtnOk = add_named_button(this, row, "OK", "bbtnOk");
    bbtnCancel = add_named_button(this, row, "Cancel", "bbtnCancel");
    bbtnHelp = add_named_button(this, row, "Help", "bbtnHelp");
    outer->addLayout(row);
    connect(edtFieldName, &QLineEdit::editingFinished, this, [this] { edtFieldNameExit(); });
    // One dialog serves both uses: adding writes the field itself, editing only validates and
    // leaves the storing to edit_item.
    connect(bbtnOk, &QPushButton::clicked, this, [this] { new_mode_ ? btnNewOkClick() : btnEditOkClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(memLongDesc, &QPlainTextEdit::textChanged, this, [this] {
        // The description holds at most 255 characters.
        const QString text = memLongDesc->toPlainText();
        // setPlainText raises textChanged again, but the second pass ends there: 300 characters
        // are cut to 255, and 255 is no longer above the limit.
        if (text.size() > 255) memLongDesc->setPlainText(text.left(255));
    });
}

// Values are given in the member order of new_field_texts: name, label, description, type index.
// The index is -1 when no type is chosen.
new_field_texts TdlgNewField::texts() const
{
    return {edtFieldName->text().toStdString(), edtShortDesc->text().toStdString(),
            memLongDesc->toPlainText().toStdString(), cbxFieldType->currentIndex()};
}

void TdlgNewField::set_texts(const new_field_texts& t)
{
    edtFieldName->setText(QString::fromStdString(t.field_name));
    edtShortDesc->setText(QString::fromStdString(t.label));
    memLongDesc->setPlainText(QString::fromStdString(t.description));
    cbxFieldType->setCurrentIndex(t.type_index);
}

// Works on a copy of the entries and puts the whole set back, so any text the helper adjusts shows
// up in the form.
void TdlgNewField::edtFieldNameExit()
{
    new_field_texts t = texts();
    new_field_name_exit(t);
    set_texts(t);
}

bool TdlgNewField::Validate()
{
    new_field_texts t = texts();
    const std::vector<std::string> problems = validate_new_field(t);
    // Written back before the messages appear, so the user sees the entries as the validation left
    // them.
    set_texts(t);
    // Each problem gets its own box, and every round moves the focus, so it ends up at the edit of
    // the last problem.
    for (const std::string& p : problems) {
        message_box(dialog_kind::warning, p);
        // Recognised by its exact wording: if the message in validate_new_field changes, this must
        // change too, or the focus goes to the label instead.
        if (p == "You must choose a Field Type.") cbxFieldType->setFocus();
        else edtShortDesc->setFocus();
    }
    return problems.empty();
}

void TdlgNewField::btnNewOkClick()
{
    if (!Validate()) return;
    // The entries are read again here because Validate may have changed them. A non-empty result
    // is the error text; the dialog then stays open with the entries kept.
    const std::string problem = add_new_location_field(texts(), location_columns_);
    if (!problem.empty()) {
        message_box(dialog_kind::error, problem);
        return;
    }
    accept();
}

// Stores nothing; edit_item writes the label and description after the dialog was accepted.
void TdlgNewField::btnEditOkClick()
{
    if (Validate()) accept();
}

TdlgOptLocFields::TdlgOptLocFields(const std::vector<std::string>& location_columns, QWidget* parent)
    : QDialog(parent), location_columns_(location_columns)
{
    setObjectName("dlgOptLocFields");
    setWindowTitle("Optional Fields");
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel("Check to make the field visible on the main form", this));
    auto* tools = new QHBoxLayout();
    auto tool = [&](const char* name, const char* hint, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(text);
        tools->addWidget(b);
        return b;
    };
    btnEnableAll = tool("btnEnableAll", "Enable All", "+");
    btnDisableAll = tool("btnDisableAll", "Disable All", "-");
    btnNewField = tool("btnNewField", "Add a new field", "*");
    tools->addStretch();
    outer->addLayout(tools);
    clbLocations = new QListWidget(this);
    clbLocations->setObjectName("clbLocations");
    clbLocations->setContextMenuPolicy(Qt::CustomContextMenu);
    outer->addWidget(clbLocations);
    auto* row = new QHBoxLayout();
    bbtnOk = add_named_button(this, row, "OK", "bbtnOk");
    bbtnCancel = add_named_button(this, row, "Cancel", "bbtnCancel");
    bbtnHelp = add_named_button(this, row, "Help", "bbtnHelp");
    outer->addLayout(row);
    connect(btnEnableAll, &QToolButton::clicked, this, [this] { btnEnableAllClick(); });
    connect(btnDisableAll, &QToolButton::clicked, this, [this] { btnDisableAllClick(); });
    connect(btnNewField, &QToolButton::clicked, this, [this] { btnNewFieldClick(); });
    connect(bbtnOk, &QPushButton::clicked, this, [this] { bbtnOkClick(); });
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(clbLocations, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click below the last item hits no item and falls back to the current row. That
        // is -1 when nothing is current, which edit_item answers with a message.
        QListWidgetItem* item = clbLocations->itemAt(at);
        edit_item(item ? clbLocations->row(item) : clbLocations->currentRow());
    });
    FillList();
}

void TdlgOptLocFields::add_item(const optional_field_item& item)
{
    // The entry is appended to the list by its constructor, so both get the same index. Sorting
    // the list or removing a row from just one side would make edits and check marks hit the wrong
    // field.
    items_.push_back(item);
    auto* entry = new QListWidgetItem(QString::fromStdString(item.short_desc), clbLocations);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(item.displayed ? Qt::Checked : Qt::Unchecked);
}

// Reloads from the stored fields, so check marks not yet saved are dropped and the new-field flag
// is reset.
void TdlgOptLocFields::FillList()
{
    new_field_ = false;
    items_.clear();
    clbLocations->clear();
    for (const optional_field_item& item : optional_field_items()) add_item(item);
}

std::vector<optional_field_item> TdlgOptLocFields::current_items() const
{
    // The ids and field names come from items_, the check marks and labels from the list, which
    // holds the user's latest changes.
    std::vector<optional_field_item> items = items_;
    for (int i = 0; i < clbLocations->count() && i < static_cast<int>(items.size()); ++i) {
        items[i].displayed = clbLocations->item(i)->checkState() == Qt::Checked;
        items[i].short_desc = clbLocations->item(i)->text().toStdString();
    }
    return items;
}

void TdlgOptLocFields::bbtnOkClick()
{
    // Check marks are stored only here; Cancel closes the dialog without writing them.
    store_optional_field_items(current_items());
    accept();
}

void TdlgOptLocFields::btnEnableAllClick()
{
    for (int i = 0; i < clbLocations->count(); ++i) clbLocations->item(i)->setCheckState(Qt::Checked);
}

void TdlgOptLocFields::btnDisableAllClick()
{
    for (int i = 0; i < clbLocations->count(); ++i) clbLocations->item(i)->setCheckState(Qt::Unchecked);
}

void TdlgOptLocFields::btnNewFieldClick()
{
    TdlgNewField dialog(true, location_columns_, this);
    if (run_modal_form(dialog) != QDialog::Accepted) return;
    // Reported through new_field_added(), so the caller can tell that a field was added even if
    // this dialog is cancelled afterwards.
    new_field_ = true;
    // The row just added is the dictionary's current Field row.
    TdmDict& dict = get_data_dictionary();
    // Depends on the current row left by the add, so nothing that moves cdField may come in
    // between. The values follow the member order of optional_field_item.
    add_item({dict.cdField.integer("FieldId"), dict.cdField.text("FieldName"), dict.cdField.text("ShortDesc"),
              dict.cdField.boolean("IsDisplayed")});
}

void TdlgOptLocFields::edit_item(int row)
{
    if (row < 0 || row >= clbLocations->count()) {
        message_box(dialog_kind::information, "Please choose an item");
        return;
    }
    clbLocations->setCurrentRow(row);
    TdmDict& dict = get_data_dictionary();
    dict.cdTable.open();
    // The table is located before the field, and the field is searched only if that succeeded. The
    // id comes from items_, which is why its index must match the list row.
    if (!dict.cdTable.locate("TableName", ds_value(std::string("Location")), true) ||
        !dict.cdField.locate("FieldId", ds_value(items_[row].field_id))) {
        message_box(dialog_kind::error, "Internal Consistency Error: Cannot find field in the Data Dictionary");
        return;
    }
    TdlgNewField dialog(false, location_columns_, this);
    // Stays empty when the type id is not found; field_type_index then decides on the index for an
    // empty name.
    std::string type_name;
    dict.cdFieldType.open();
    if (dict.cdFieldType.locate("FieldTypeId", ds_value(dict.cdField.integer("ColTypeId"))))
        type_name = dict.cdFieldType.text("Name");
    const std::string field_name = dict.cdField.text("FieldName");
    // The label comes from the list and the description from the dictionary.
    dialog.set_texts({field_name, clbLocations->item(row)->text().toStdString(), dict.cdField.text("LongDesc"),
                      field_type_index(type_name)});
    dialog.setWindowTitle(QString::fromStdString("Edit '" + field_name + "' Field"));
    // Name and type are fixed once the field exists; only the label and description can be edited.
    dialog.edtFieldName->setEnabled(false);
    dialog.cbxFieldType->setEnabled(false);
    if (run_modal_form(dialog) != QDialog::Accepted) return;
    const new_field_texts t = dialog.texts();
    // Located anew because the dialog ran in between and the current row may have moved; the edit
    // must reach the row of this id.
    if (dict.cdField.locate("FieldId", ds_value(items_[row].field_id))) {
        dict.cdField.edit();
        dict.cdField.set_text("ShortDesc", t.label);
        dict.cdField.set_text("LongDesc", t.description);
        // A refused post is cancelled so the row does not remain in edit mode.
        if (!dict.cdField.post()) dict.cdField.cancel();
    }
    // Both copies of the label are updated, as current_items() reads it from the list while items_
    // has to stay in step.
    items_[row].short_desc = t.label;
    clbLocations->item(row)->setText(QString::fromStdString(t.label));
}
