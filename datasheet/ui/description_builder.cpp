/*
 * Composes a description from phrases ticked in a tree, mixed freely with typed text. The
 * descriptor file named in the settings is parsed into a flat list of nodes, from which the tree
 * is built; ticking an item adds its phrase to the memo, unticking takes it out, and clicking
 * moves the help page to the item's anchor. The memo holds the result and the ticks merely edit
 * it. While code fills or resets the tree, filling_ keeps item_changed from treating those changes
 * as the user's. The pick list must be loaded before the form is shown.
 */
#include "datasheet/ui/description_builder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <vector>

#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/ui/ui_services.h"
#include "widgets/editor_platform.h"

namespace {
constexpr int phrase_role = Qt::UserRole;
constexpr int anchor_role = Qt::UserRole + 1;

// ok separates an empty file, which gives an empty string and true, from one that cannot be
// opened. The test for a regular file comes first because some platforms let fopen open a
// directory. Binary mode hands the line ends to the parser unchanged.
std::string read_whole_file(const std::string& name, bool& ok)
{
    std::string bytes;
    std::error_code ec;
    ok = std::filesystem::is_regular_file(name, ec);
    if (!ok) return bytes;
    FILE* f = std::fopen(name.c_str(), "rb");
    ok = f != nullptr;
    if (!f) return bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}
}  // namespace

std::string descriptor_file_name() { return read_setting_string("TABLES", "DESCRIPTOR_TABLE"); }

TLogonForm::TLogonForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("LogonForm");
    setWindowTitle("Description Builder");
    auto* layout = new QVBoxLayout(this);
    auto* description = new QGroupBox("Description", this);
    description->setObjectName("DescriptionBox");
    auto* dl = new QVBoxLayout(description);
    Memo = new QPlainTextEdit(description);
    Memo->setObjectName("Memo");
    Memo->setMaximumHeight(90);
    dl->addWidget(Memo);
    layout->addWidget(description);

    auto* middle = new QHBoxLayout;
    auto* pick = new QGroupBox("Pick List", this);
    pick->setObjectName("GroupBox2");
    auto* pl = new QVBoxLayout(pick);
    Tree = new QTreeWidget(pick);
    Tree->setObjectName("Tree");
    Tree->setHeaderHidden(true);
    pl->addWidget(Tree);
    middle->addWidget(pick, 1);
    auto* info = new QGroupBox("Additional Information", this);
    info->setObjectName("GroupBox1");
    auto* il = new QVBoxLayout(info);
    Browser = new QTextBrowser(info);
    Browser->setObjectName("Browser");
    // Links in the help page are not followed; the page shown changes through the tree and on
    // loading the list.
    Browser->setOpenLinks(false);
    il->addWidget(Browser);
    middle->addWidget(info, 1);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption, const char* hint) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(name);
        b->setToolTip(QString::fromUtf8(hint));
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them
        // and, with Done, close the form.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(DoneButton, "DoneButton", "&Done", "Copy current description into associated cell.");
    button(CancelButton, "CancelButton", "&Cancel", "Close this window.");
    button(ExpandButton, "ExpandButton", "&Expand", "Show all options within Pick List.");
    button(CollapseButton, "CollapseButton", "Co&llapse", "Show only main items within Pick List");
    button(ClearButton, "ClearButton", "C&lear", "Start a new description.");
    button(EditButton, "EditButton", "&Edit List", "Edit text file that is used to create Pick List.");
    layout->addLayout(buttons);
    resize(760, 520);

    connect(DoneButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ExpandButton, &QPushButton::clicked, Tree, &QTreeWidget::expandAll);
    connect(CollapseButton, &QPushButton::clicked, Tree, &QTreeWidget::collapseAll);
    connect(ClearButton, &QPushButton::clicked, this, &TLogonForm::clear_description);
    connect(EditButton, &QPushButton::clicked, this, &TLogonForm::edit_list);
    connect(Tree, &QTreeWidget::itemChanged, this, &TLogonForm::item_changed);
    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { item_clicked(item); });
}

bool TLogonForm::load_pick_list()
{
    const std::string file = descriptor_file_name();
    help_page_ = descriptor_help_page(file);
    Browser->setSource(QUrl::fromLocalFile(QString::fromStdString(help_page_)));
    // Setting text, data or a check state each emits itemChanged, so the flag is raised for the
    // whole rebuild. Every way out below has to lower it again, or later ticks would be ignored.
    filling_ = true;
    Tree->clear();
    bool ok = false;
    const std::string bytes = read_whole_file(file, ok);
    if (!ok) {
        filling_ = false;
        message_box(dialog_kind::error, "Unable to read the descriptor file \"" + file + "\".");
        return false;
    }
    const descriptor_list list = read_descriptor_text(bytes);
    // Each refused line brings up its own message, and the nodes that were read still go into the
    // tree.
    for (std::size_t i = 0; i < list.refused_lines.size(); ++i) message_box(dialog_kind::error, descriptor_too_deep_message);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(list.nodes.size());
    for (const descriptor_node& n : list.nodes) {
        // A parent is an index into the nodes already turned into items, so a parent must come
        // before its children in the list. Parents of -1, 0 and 0 give one top-level item with two
        // children.
        auto* item = n.parent < 0 ? new QTreeWidgetItem(Tree) : new QTreeWidgetItem(items[std::size_t(n.parent)]);
        item->setText(0, QString::fromStdString(n.caption));
        item->setData(0, phrase_role, QString::fromStdString(n.phrase));
        item->setData(0, anchor_role, QString::fromStdString(n.anchor));
        // Qt draws a box once an item has a check state, so items that are not checkable are left
        // without one.
        if (n.checkable()) item->setCheckState(0, Qt::Unchecked);
        items.push_back(item);
    }
    filling_ = false;
    return true;
}

void TLogonForm::item_changed(QTreeWidgetItem* item, int column)
{
    if (filling_ || column != 0) return;
    const std::string phrase = item->data(0, phrase_role).toString().toStdString();
    if (phrase.empty()) return;
    // The memo is read afresh on each tick, so whatever was typed by hand between ticks is kept.
    std::string text = Memo->toPlainText().toStdString();
    if (item->checkState(0) == Qt::Checked)
        tick_phrase(text, phrase);
    else
        untick_phrase(text, phrase);
    Memo->setPlainText(QString::fromStdString(text));
}

void TLogonForm::item_clicked(QTreeWidgetItem* item)
{
    const QString anchor = item->data(0, anchor_role).toString();
    // An item without an anchor leaves the help page where it is.
    if (anchor.isEmpty()) return;
    QUrl page = QUrl::fromLocalFile(QString::fromStdString(help_page_));
    page.setFragment(anchor);
    Browser->setSource(page);
}

void TLogonForm::clear_description()
{
    Memo->clear();
    // The memo is already empty, so without the flag each cleared box would run a pointless
    // removal against it and set its text again.
    filling_ = true;
    // Items without a phrase are passed over, since giving them a check state would make a box
    // appear beside them.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if ((*it)->data(0, phrase_role).toString().size() > 0) (*it)->setCheckState(0, Qt::Unchecked);
    filling_ = false;
}

void TLogonForm::edit_list()
{
    if (const auto& edit = core_ui_hooks().edit_reference_table) edit("DESCRIPTOR_TABLE", 1);
    // The tree is rebuilt even if no editor is hooked up. The new items start unticked, while the
    // memo keeps its text.
    load_pick_list();
}

bool build_description(std::string& text)
{
    TLogonForm form;
    // The user has already been told why the list could not be read, so the caller needs no
    // message of its own.
    if (!form.load_pick_list()) return false;
    // The existing text goes into the memo, but no boxes are ticked for phrases it already
    // contains.
    form.Memo->setPlainText(QString::fromStdString(text));
    if (run_modal_form(form) != QDialog::Accepted) return false;
    // The caller's text is replaced here and nowhere else, so Cancel leaves it as it was.
    text = finished_description(form.Memo->toPlainText().toStdString());
    return true;
}
