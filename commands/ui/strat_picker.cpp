/*
 * Lets the user choose a stratigraphic unit by name from a modal list that shows the selected
 * unit's pattern beside it. A list row serves directly as an index into the type cache, so the two
 * must be refilled together, which FormShow does. The constructor runs FormShow itself, so the
 * stored name is already selected and previewed when the dialog opens, and the table button runs
 * it again after the reference table. pick_strat_unit wraps the dialog and changes the caller's
 * name only on OK.
 */
#include "commands/ui/strat_picker.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/strat_type_cache.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/number_text.h"
#include "core/ui/tables_frame.h"
#include "widgets/ui_platform.h"

namespace {
// Counts UTF-8 characters, not bytes: bytes of the form 10xxxxxx are taken along with the lead
// byte before them, so the cut cannot split a character. Eighty two-byte letters (160 bytes) pass
// whole, while 81 plain letters lose the last one.
std::string first_80(const std::string& text)
{
    size_t i = 0, count = 0;
    while (i < text.size() && count < 80) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        ++count;
    }
    return text.substr(0, i);
}
} // namespace

TStratPickerForm::TStratPickerForm(const std::string& name, QWidget* parent) : QDialog(parent), name_(first_80(name))
{
    setWindowTitle("Select a Unit ...");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* units = new QGroupBox("Stratigraphic Units", this);
    auto* units_layout = new QVBoxLayout(units);
    ListBox = new QListWidget(units);
    ListBox->setObjectName("ListBox");
    units_layout->addWidget(ListBox);
    auto* preview = new QGroupBox("Pattern Preview", this);
    auto* preview_layout = new QVBoxLayout(preview);
    Image = new QLabel(preview);
    Image->setObjectName("Image");
    Image->setMinimumSize(160, 160);
    preview_layout->addWidget(Image);
    row->addWidget(units, 2);
    row->addWidget(preview, 1);
    layout->addLayout(row, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    auto* table = buttons->addButton("&Stratigraphy Table", QDialogButtonBox::ActionRole);
    table->setObjectName("StratTableButton");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table, &QPushButton::clicked, this, &TStratPickerForm::StratTableButtonClick);
    connect(ListBox, &QListWidget::itemClicked, this, &TStratPickerForm::ListBoxClick);
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    FormShow();
}

void TStratPickerForm::FormShow()
{
    load_strat_type_cache();
    ListBox->clear();
    for (const auto& t : strat_type_cache()) ListBox->addItem(QString::fromStdString(t.name));
    if (!name_.empty())
        for (int i = 0; i < ListBox->count(); ++i)
            if (same_text_ci(ListBox->item(i)->text().toStdString(), name_)) {
                // The match ignores case and the first one wins, so the selected text may be
                // spelled differently from the stored name.
                ListBox->setCurrentRow(i);
                break;
            }
    // Selecting a row from code does not emit itemClicked, so the preview is drawn here. Without a
    // match the row is -1 and the picture stays white.
    ListBoxClick();
}

void TStratPickerForm::ListBoxClick()
{
    const int row = ListBox->currentRow();
    QPixmap picture(Image->minimumSize());
    picture.fill(Qt::white);
    // The painter lives only inside this block, so it has finished with the pixmap before the
    // label takes it.
    if (row >= 0 && row < static_cast<int>(strat_type_cache().size())) {
        QPainter p(&picture);
        if (commands_ui_hooks().painters.pattern)
            commands_ui_hooks().painters.pattern(p, picture.rect(), strat_type_cache()[static_cast<size_t>(row)].pattern);
    }
    Image->setPixmap(picture);
}

void TStratPickerForm::StratTableButtonClick()
{
    open_reference_table("STRATIGRAPHY_TABLE", 1);
    // The list is rebuilt because the cache may have new contents. The selection returns to the
    // name given to the constructor, not to a row clicked since.
    FormShow();
}

std::string TStratPickerForm::chosen_name() const
{
    const QListWidgetItem* item = ListBox->currentItem();
    return item && ListBox->currentRow() >= 0 ? item->text().toStdString() : std::string();
}

bool pick_strat_unit(std::string& unit_name)
{
    // With no visible display the result is false, as for Cancel, and the name keeps its value.
    if (!display_is_visible()) return false;
    TStratPickerForm form(unit_name);
    if (form.exec() != QDialog::Accepted) return false;
    unit_name = form.chosen_name();
    return true;
}
