/*
 * Lets the user pick a column template from a tree and applies it to a grid. The constructor
 * builds the widgets, reads the templates and fills the tree; a change of the current item then
 * refreshes the two titles and the memo, and OK hands the chosen template to the grid. Tree items
 * carry only their text, so the template is looked up again by that text. A failed read leaves the
 * form marked as not loaded, which has to be checked before it is run.
 */
#include "datasheet/ui/setup_template_form.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/error_object.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

TSetupTemplateForm::TSetupTemplateForm(datasheet_grid& grid, const std::string& file_name, QWidget* parent)
    : QDialog(parent), grid_(grid)
{
    setWindowTitle("Datasheet Column Titles ...");
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    Tree = new QTreeWidget(splitter);
    Tree->setObjectName("Tree");
    Tree->setHeaderHidden(true);
    auto* panel = new QWidget(splitter);
    auto* panel_layout = new QVBoxLayout(panel);
    TemplateTitle = new QLabel(panel);
    TemplateTitle->setObjectName("TemplateTitle");
    TemplateTitle->setAlignment(Qt::AlignHCenter);
    TemplateSubtitle = new QLabel(panel);
    TemplateSubtitle->setObjectName("TemplateSubtitle");
    TemplateSubtitle->setAlignment(Qt::AlignHCenter);
    Memo = new QPlainTextEdit(panel);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    Memo->setFont(courier);
    panel_layout->addWidget(TemplateTitle);
    panel_layout->addWidget(TemplateSubtitle);
    panel_layout->addWidget(Memo);
    layout->addWidget(splitter);

    const dialog_button_row buttons = add_dialog_buttons(this, layout, "&Ok", "&Cancel");
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    ExpandButton = new QPushButton("&Expand", this);
    ExpandButton->setObjectName("ExpandButton");
    ExpandButton->setToolTip("Show all menu items, including submenus.");
    CollapseButton = new QPushButton("&Collapse", this);
    CollapseButton->setObjectName("CollapseButton");
    CollapseButton->setToolTip("Show only main menu items.");
    HelpButton = new QPushButton("&Help", this);
    HelpButton->setObjectName("HelpButton");
    // Both inserts go to position 0, so the later one ends up first: Expand, Collapse, the row's
    // own buttons, then Help.
    buttons.row->insertWidget(0, CollapseButton);
    buttons.row->insertWidget(0, ExpandButton);
    buttons.row->addWidget(HelpButton);
    connect(OkButton, &QPushButton::clicked, this, &TSetupTemplateForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ExpandButton, &QPushButton::clicked, this, &TSetupTemplateForm::ExpandButtonClick);
    connect(CollapseButton, &QPushButton::clicked, this, &TSetupTemplateForm::CollapseButtonClick);

    io_result<std::vector<column_template>> read =
        read_column_templates(file_name.empty() ? column_template_file() : file_name);
    if (!read) {
        show_io_error(read.error);
        return;
    }
    // A file that reads well but holds no templates still counts as loaded and gives an empty
    // tree.
    loaded_ = true;
    templates_ = std::move(read.value);
    // Each node under the last node one level up; the reader keeps the
    // levels from jumping more than one deeper.
    std::vector<QTreeWidgetItem*> parents;
    // Keeps the file order whatever the depth, so the first two templates can be reached by index
    // below.
    std::vector<QTreeWidgetItem*> in_order;
    for (const column_template& t : templates_) {
        // Cuts the path back to the ancestors of this node. For levels 0, 1, 2, 1 the last node
        // finds three entries, keeps one and so goes under the level 0 node. The min keeps resize
        // from growing the path with null parents.
        parents.resize(std::min<size_t>(parents.size(), size_t(t.level)));
        QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(Tree) : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(t.tree_text));
        parents.push_back(item);
        in_order.push_back(item);
    }
    // Connected only once the tree is filled, so building it does not call TreeChange;
    // setCurrentItem below then does, and fills the memo for the opening selection.
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] { TreeChange(); });
    if (!in_order.empty()) in_order[0]->setExpanded(true);
    if (in_order.size() > 1) Tree->setCurrentItem(in_order[1]);
}

// The pointer leads into templates_, which must not change while it is in use. Null without a
// current item.
const column_template* TSetupTemplateForm::selected() const
{
    const QTreeWidgetItem* item = Tree->currentItem();
    return item ? find_column_template(templates_, item->text(0).toStdString()) : nullptr;
}

// The memo stays hidden while its lines are appended and is shown again even when nothing is
// selected.
void TSetupTemplateForm::TreeChange()
{
    Memo->hide();
    Memo->clear();
    if (const column_template* t = selected()) {
        TemplateTitle->setText(QString::fromStdString(t->match_name));
        TemplateSubtitle->setText(QString::fromStdString(t->subtitle));
        for (const std::string& line : template_memo_lines(*t)) Memo->appendPlainText(QString::fromStdString(line));
    }
    Memo->show();
}

void TSetupTemplateForm::OkButtonClick()
{
    // Applied before accept(), so the grid is already set up when the caller sees Accepted.
    apply_column_template(grid_, selected());
    accept();
}

void TSetupTemplateForm::ExpandButtonClick() { Tree->expandAll(); }

void TSetupTemplateForm::CollapseButtonClick() { Tree->collapseAll(); }

bool show_setup_template_form(datasheet_grid& grid)
{
    TSetupTemplateForm form(grid, {}, QApplication::activeWindow());
    // The constructor has already reported the read error, so nothing more is shown here.
    if (!form.loaded()) return false;
    return run_modal_form(form) == QDialog::Accepted;
}

void register_setup_template_form() { datasheet_layout_hooks().choose_template = &show_setup_template_form; }
