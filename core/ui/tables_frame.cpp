/*
 * Shows the reference tables as a two-level tree and opens the chosen one for editing. Load turns
 * the fixed list and the file names in the settings into entries_, then builds the tree from them.
 * A click looks its node up in entries_ by caption, remembers the key and reveals the edit button;
 * after an edit, Load runs again to pick up changed file names.
 */
#include "core/ui/tables_frame.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/ui/ui_services.h"

namespace {

struct table_line {
    const char* caption;
    const char* key;  // empty for a group line
    bool in_database;
};

// The order here is the order in the tree. A caption with a leading blank belongs to the group
// above it, and table captions must differ because a click finds its table by caption.
const table_line table_lines[] = {
    {"Borehole Manager", "", false},
    {" Lithology Types ........... Embedded within main project database.", "LITHOLOGY_TYPE_TABLE", true},
    {" Stratigraphy Types ........ Embedded within main project database.", "STRATIGRAPHY_TYPE_TABLE", true},
    {" Well Construction Types ... Embedded within main project database.", "CONSTRUCTION_TYPE_TABLE", true},
    {"Graphic Libraries", "", false},
    {" Patterns", "PATTERN_TABLE", false},
    {" Symbol", "SYMBOL_TABLE", false},
    {"Legend Contents", "", false},
    {" Color Index", "COLOR_INDEX_TABLE", false},
    {" Line Style Index", "LINE_STYLE_INDEX_TABLE", false},
    {" Pattern Index", "PATTERN_INDEX_TABLE", false},
    {" Symbol Index", "SYMBOL_INDEX_TABLE", false},
    {"Range Tables", "", false},
    {" Color Fill", "COLORFILL_TABLE", false},
    {" Contour Lines", "CONTOUR_LINE_TABLE", false},
    {" Symbol Range", "SYMBOL_RANGE_TABLE", false},
    {"Other Tables", "", false},
    {" Borehole Survey", "BOREHOLE_SURVEY_TABLE", false},
    {" Color Names", "COLOR_NAME_TABLE", false},
    {" DLG Attributes", "DLG_TABLE", false},
    {" Land Grid", "LAND_GRID_TABLE", false},
    {" Polygon", "POLYGON_TABLE", false},
    {" Well Status", "WELL_STATUS_TABLE", false},
    {" XY Points", "XY_TABLE", false},
    {" XY Pairs", "XY_PAIR_TABLE", false},
};
} // namespace

void open_reference_table(const std::string& key, int flag)
{
    if (const auto& edit = core_ui_hooks().edit_reference_table) edit(key, flag);
    else message_box(dialog_kind::information, "Editing reference tables is not available in this build.");
}

TTablesFrame::TTablesFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Tables", this);
    auto* inner = new QVBoxLayout(group);
    Tree = new QTreeWidget(group);
    Tree->setObjectName("Tree");
    Tree->setHeaderHidden(true);
    Tree->setIndentation(19);
    inner->addWidget(Tree, 1);
    BasalPanel = new QWidget(group);
    BasalPanel->setObjectName("BasalPanel");
    auto* basal = new QHBoxLayout(BasalPanel);
    EditButton = new QPushButton("&Edit / Examine Table", BasalPanel);
    EditButton->setObjectName("EditButton");
    basal->addStretch(1);
    basal->addWidget(EditButton);  // kept centred by the two stretches
    basal->addStretch(1);
    BasalPanel->hide();
    inner->addWidget(BasalPanel);
    layout->addWidget(group);
    connect(Tree, &QTreeWidget::itemClicked, this, &TTablesFrame::TreeClick);
    // The click handler runs first so that the key and the panel match the current node; on a
    // group line it leaves the panel hidden and the edit does nothing.
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        TreeClick();
        EditButtonClick();
    });
    connect(EditButton, &QPushButton::clicked, this, &TTablesFrame::EditButtonClick);
}

void TTablesFrame::add_table_entry(const std::string& caption, const std::string& option_key,
                                   const std::string& file_name)
{
    // The limit counts every line already in entries_, groups included; the fixed list has 25.
    if (static_cast<int>(entries_.size()) >= table_entry_limit) {
        message_box(dialog_kind::custom, "Error: Maximum tables exceeded.");
        return;
    }
    // Table lines get their file, an empty one too: the caption padded
    // with dots to 28 characters, a blank and the file name.
    std::string text = caption + " ";
    // " Patterns" and its blank make 10 characters, so 18 dots follow. A longer caption is neither
    // cut nor dotted.
    if (text.size() < 28) text.append(28 - text.size(), '.');
    text += " " + file_name;
    entries_.push_back({text, option_key});
}

void TTablesFrame::Load()
{
    entries_.clear();
    for (const table_line& line : table_lines) {
        // Groups and tables inside the database have no file setting to read, so their captions go
        // in unchanged.
        if (!*line.key || line.in_database) {
            entries_.push_back({line.caption, line.key});
            continue;
        }
        add_table_entry(line.caption, line.key, read_setting_string("TABLES", line.key));
    }
    // The tree is filled directly: a leading blank puts a table under the
    // group above it.
    Tree->clear();
    QTreeWidgetItem* group = nullptr;
    for (const table_entry& e : entries_) {
        // The blank is only a level marker and is stripped from the shown text; TreeClick puts it
        // back to compare. A table line with no group before it would become a top-level node.
        if (!e.caption.empty() && e.caption[0] == ' ' && group) {
            new QTreeWidgetItem(group, {QString::fromStdString(e.caption.substr(1))});
        } else {
            group = new QTreeWidgetItem(Tree, {QString::fromStdString(e.caption)});
        }
    }
    Tree->expandAll();
    BasalPanel->hide();
}

void TTablesFrame::TreeClick()
{
    // Hidden first, so the button stays away unless a table is matched below.
    BasalPanel->hide();
    const QTreeWidgetItem* node = Tree->currentItem();
    if (!node) return;
    // A group such as "Range Tables" becomes " Range Tables", which matches no entry.
    const std::string text = " " + node->text(0).toStdString();
    for (const table_entry& e : entries_) {
        if (e.caption != text) continue;
        // The key is not cleared when a group is clicked, so it counts only while the panel is
        // shown.
        selected_key_ = e.option_key;
        BasalPanel->show();
        return;
    }
}

void TTablesFrame::EditButtonClick()
{
    // isHidden reports the panel's own hidden flag, so this test also works while the page itself
    // is not on screen.
    if (BasalPanel->isHidden()) return;
    open_reference_table(selected_key_, 1);
    // Reloading also hides the panel, so a table has to be picked again before the next edit.
    Load();
}
