/*
 * Shows an option menu as a tree of items beside two panels of column lists, and stores the result
 * on OK. The model holds the state; nodes_ mirrors its items index for index, and a tree node
 * carries that index, so user events lead from node to record and refresh_nodes leads back. The
 * title row and menu name must be set before LoadMenu, which builds the nodes that FormShow and
 * the handlers use. Column choices stay in the combo boxes until OkButtonClick copies them to the
 * model. Unattended runs take the same path without showing the dialog.
 */
#include "commands/ui/tree_form.h"

#include "commands/ui/option_item_editors.h"
#include "commands/ui/value_box_delegate.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/ui/ui_services.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/error_object.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "core/ui/shell_open.h"
#include "widgets/ui_platform.h"
#include "platform/safe_file_write.h"
#include "core/ui/widget_helpers.h"

TTreeForm::TTreeForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("TreeForm");
    auto* outer = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    outer->addWidget(splitter);

    auto* left = new QWidget(splitter);
    left->setObjectName("LeftPanel");
    auto* left_layout = new QVBoxLayout(left);
    tree_ = new QTreeWidget(left);
    tree_->setObjectName("Tree");
    tree_->setHeaderHidden(true);
    tree_->setExpandsOnDoubleClick(true);
    // The lookup goes through the model at each call, so it follows a menu loaded later; an index
    // outside the items gives a null pointer.
    tree_->setItemDelegate(new value_box_delegate(
        [this](int i) -> const MenuItemRecord* {
            const auto& items = model_.items();
            return i >= 0 && i < static_cast<int>(items.size()) ? &items[static_cast<size_t>(i)] : nullptr;
        },
        tree_));
    left_layout->addWidget(tree_, 1);
    auto* buttons = new QHBoxLayout;
    expand_button_ = new QPushButton("Expand", left);
    expand_button_->setObjectName("ExpandButton");
    expand_button_->setToolTip("Expand All:  Expand all nodes within currently highlighted \"limb\".");
    auto* collapse = new QPushButton("Collapse", left);
    collapse->setObjectName("CollapseButton");
    collapse->setToolTip("Collapse:  Collapse all nodes within option tree.");
    auto* ok = new QPushButton("O&k", left);
    ok->setObjectName("OkButton");
    // As the default button it is pressed by a plain Enter, which is why eventFilter holds back
    // Ctrl+Enter.
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", left);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", left);
    help->setObjectName("HelpBtn");
    for (QPushButton* b : {expand_button_, collapse, ok, cancel, help}) buttons->addWidget(b);
    left_layout->addLayout(buttons);
    connect(expand_button_, &QPushButton::clicked, this, &TTreeForm::ExpandButtonClick);
    connect(collapse, &QPushButton::clicked, this, &TTreeForm::CollapseButtonClick);
    connect(help, &QPushButton::clicked, this, &TTreeForm::HelpBtnClick);
    // The dialog closes only when OkButtonClick returns true; a failed file check leaves it open
    // for correction.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (OkButtonClick()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        status_done();
        reject();
    });

    auto* right = new QWidget(splitter);
    auto* right_layout = new QVBoxLayout(right);
    input_panel_ = new QGroupBox(" Input Columns", right);
    input_panel_->setObjectName("InputColumnsPanel");
    output_panel_ = new QGroupBox(" Output Columns", right);
    output_panel_->setObjectName("OutputColumnsPanel");
    // The column panels share the height of the dialog, so that their
    // boxes show whole instead of one at a time in a short scroll box.
    right_layout->addWidget(input_panel_, 1);
    right_layout->addWidget(output_panel_, 1);
    build_column_side(true);
    build_column_side(false);
    connect(tree_, &QTreeWidget::itemChanged, this, &TTreeForm::on_item_changed);
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { TreeClick(); });
    // Key events go to the tree but mouse events go to its viewport, so eventFilter has to watch
    // both.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    status_done();
}

// Creates the full set of boxes for one side once, hidden. LoadMenu then only titles, fills and
// shows as many as the menu needs, so the widgets are reused from menu to menu.
void TTreeForm::build_column_side(bool input)
{
    QWidget* panel = input ? input_panel_ : output_panel_;
    auto* layout = new QVBoxLayout(panel);
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* boxes_layout = new QVBoxLayout(holder);
    auto& boxes = input ? input_boxes_ : output_boxes_;
    auto& lists = input ? input_lists_ : output_lists_;
    for (int n = 1; n <= menu_column_box_limit; ++n) {
        const QString number = QString::asprintf("%02d", n);
        auto* box = new QGroupBox(holder);
        box->setObjectName((input ? "InputBox" : "OutputBox") + number);
        auto* box_layout = new QVBoxLayout(box);
        auto* list = new QComboBox(box);
        list->setObjectName((input ? "InputCol" : "OutputCol") + number);
        box_layout->addWidget(list);
        boxes_layout->addWidget(box);
        box->hide();
        boxes.push_back(box);
        lists.push_back(list);
        // The lambda reads the box title when the selection changes, so it picks up the caption
        // that LoadMenu gave the box.
        connect(list, &QComboBox::currentIndexChanged, this, [box, list] {
            list->setToolTip(box->title() + " Column = " + list->currentText());
        });
    }
    boxes_layout->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll);
    panel->hide();
}

// Gives null for an index outside the nodes, so a caller may pass -1 for "no item".
QTreeWidgetItem* TTreeForm::node(int i) const
{
    return i >= 0 && i < static_cast<int>(nodes_.size()) ? nodes_[static_cast<size_t>(i)] : nullptr;
}

// Box numbers count from 1. The at() call throws std::out_of_range for a number without a box,
// including 0, which wraps to a huge index.
QComboBox* TTreeForm::input_column(int n) const { return input_lists_.at(static_cast<size_t>(n - 1)); }
QComboBox* TTreeForm::output_column(int n) const { return output_lists_.at(static_cast<size_t>(n - 1)); }

bool TTreeForm::LoadMenu() { return LoadMenu(load_menu_definition(menu_name_)); }

// Replaces whatever menu was loaded before. The tree and panels are built from what the model
// holds even when its load returns false; the result only passes that on to the caller.
bool TTreeForm::LoadMenu(const menu_definition& definition)
{
    // Setting texts and check marks emits itemChanged, and this flag keeps on_item_changed from
    // taking those signals for user input.
    building_ = true;
    for (QGroupBox* b : input_boxes_) b->hide();
    for (QGroupBox* b : output_boxes_) b->hide();
    input_panel_->hide();
    output_panel_->hide();
    // Clearing the tree deletes its nodes, so the pointers in nodes_ must be dropped with it.
    tree_->clear();
    nodes_.clear();
    const bool complete = model_.load(definition, title_row_);
    setWindowTitle(QString::fromStdString(model_.window_caption()));

    const auto& items = model_.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemRecord& item = items[i];
        // A parent must stand before its children in the item list: an item with parent 2 is
        // attached to nodes_[2], which has to exist by then.
        QTreeWidgetItem* n = item.parent >= 0 ? new QTreeWidgetItem(nodes_[static_cast<size_t>(item.parent)])
                                              : new QTreeWidgetItem(tree_);
        // The stored index is the handlers' only way from a node back to its record, so it must
        // equal the node's position in nodes_.
        n->setData(0, option_item_index_role, static_cast<int>(i));
        if (option_item_has_mark(item.kind)) n->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
        else n->setFlags(n->flags() & ~Qt::ItemIsUserCheckable);
        nodes_.push_back(n);
    }
    // Fills one side's boxes from the model's states. The panel is shown only with its first box,
    // so a side without columns stays hidden.
    auto fill_side = [this](std::vector<column_box_state>& states, std::vector<QGroupBox*>& boxes,
                            std::vector<QComboBox*>& lists, QWidget* panel) {
        for (size_t b = 0; b < states.size() && b < boxes.size(); ++b) {
            boxes[b]->setTitle(QString::fromStdString(states[b].box.caption));
            fill_column_combo(lists[b], states[b].column, title_row_);
            // The tooltip is set here too, because refilling a list need not change its index and
            // then no signal would update it.
            lists[b]->setToolTip(boxes[b]->title() + " Column = " + lists[b]->currentText());
            boxes[b]->show();
            panel->show();
        }
        // The scroll box is as tall as the boxes in use, up to eight of
        // them; more scroll.
        if (auto* scroll = panel->findChild<QScrollArea*>()) {
            QWidget* holder = scroll->widget();
            // The boxes have just been shown or hidden, so the layout's cached sizes must be
            // discarded before the hints are added up.
            holder->layout()->invalidate();
            // Sums frame, margins, box heights and the gaps between boxes. Three boxes 50 high
            // with a spacing of 6 add 50 + 56 + 56 = 162 to the frame and margins.
            int shown = 0, height = 2 * scroll->frameWidth();
            const int spacing = holder->layout()->spacing();
            const QMargins margins = holder->layout()->contentsMargins();
            height += margins.top() + margins.bottom();
            for (size_t b = 0; b < states.size() && b < boxes.size() && shown < 8; ++b, ++shown)
                height += boxes[b]->sizeHint().height() + (shown > 0 ? spacing : 0);
            scroll->setMinimumHeight(shown > 0 ? height : 0);
        }
    };
    fill_side(model_.input_boxes(), input_boxes_, input_lists_, input_panel_);
    fill_side(model_.output_boxes(), output_boxes_, output_lists_, output_panel_);
    if (complete) expand_button_->setToolTip(QString::fromStdString(model_.expand_hint()));
    refresh_nodes();
    building_ = false;
    return complete;
}

// Copies texts and check marks from the model to the nodes, pairing them by index, so both lists
// must have the same length. Call it after a change to the model that may touch more than one
// item.
void TTreeForm::refresh_nodes()
{
    // The old flag is restored rather than cleared, since LoadMenu calls this while it is still
    // building and needs the signals muted until it ends.
    const bool was_building = building_;
    building_ = true;
    const auto& items = model_.items();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        nodes_[i]->setText(0, QString::fromStdString(model_.node_text(static_cast<int>(i))));
        if (option_item_has_mark(items[i].kind)) nodes_[i]->setCheckState(0, items[i].checked ? Qt::Checked : Qt::Unchecked);
    }
    building_ = was_building;
}

// Carries a check mark set by the user into the model. Changes made by the form itself are ignored
// through building_.
void TTreeForm::on_item_changed(QTreeWidgetItem* n, int)
{
    if (building_) return;
    const int i = n->data(0, option_item_index_role).toInt();
    MenuItemRecord& item = model_.items().at(static_cast<size_t>(i));
    const bool checked = n->checkState(0) == Qt::Checked;
    if (option_item_is_radio(item.kind) && checked) {
        // Checking one radio button can alter other records, so the whole tree is redrawn from the
        // model instead of this node alone.
        model_.check_radio(i);
        refresh_nodes();
        tree_->setCurrentItem(n);
    } else if (option_item_is_radio(item.kind)) {
        // A radio button is unchecked only by checking another one.
        refresh_nodes();
    } else {
        item.checked = checked;
        tree_->setCurrentItem(n);
    }
}

// Opens the editor of the current item, after a click or Ctrl+Enter. The edit may alter other
// items' texts or marks, so the tree is refreshed as a whole.
void TTreeForm::TreeClick()
{
    QTreeWidgetItem* n = tree_->currentItem();
    if (!n) return;
    const int i = n->data(0, option_item_index_role).toInt();
    edit_option_item(model_, i, title_row_);
    refresh_nodes();
}

// Runs on the release of Enter and needs Ctrl still held at that moment; letting go of Ctrl first
// opens nothing.
void TTreeForm::TreeKeyUp(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier))
        TreeClick();
}

// Opens or closes only the current node. It compares the typed text, not the key code, so the main
// keyboard and the keypad both work.
void TTreeForm::TreeKeyPress(QKeyEvent* event)
{
    QTreeWidgetItem* n = tree_->currentItem();
    if (!n) return;
    if (event->text() == "+") n->setExpanded(true);
    else if (event->text() == "-") n->setExpanded(false);
}

// A right press shows the item's key message and then replaces the clipboard's contents with its
// define line. The node is null when the press lands below the last item.
void TTreeForm::TreeMouseDown(QTreeWidgetItem* n, Qt::MouseButton button)
{
    if (button != Qt::RightButton || !n) return;
    const int i = n->data(0, option_item_index_role).toInt();
    const MenuItemRecord& item = model_.items().at(static_cast<size_t>(i));
    message_box(dialog_kind::custom, option_key_message(model_.menu_header(), item));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(QString::fromStdString(option_define_line(item)));
}

void TTreeForm::ExpandButtonClick()
{
    // While hidden the tree does not repaint as its nodes open. Hiding also takes the keyboard
    // focus away, so it is given back at the end.
    tree_->hide();
    tree_->expandAll();
    tree_->show();
    tree_->setFocus();
}

void TTreeForm::CollapseButtonClick()
{
    tree_->collapseAll();
    tree_->setFocus();
}

void TTreeForm::HelpBtnClick() { show_help_topic(option_help_page(model_.help_topic())); }

// Returning true ends an event here, so neither the tree nor the dialog's default button sees it;
// the rest goes on to the base class. Key releases are acted on and still passed along.
bool TTreeForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1) {
                HelpBtnClick();
                return true;
            }
            // Ctrl+Enter edits (on its release) and does not press OK.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier))
                return true;
            if (key->text() == "+" || key->text() == "-") {
                TreeKeyPress(key);
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            TreeKeyUp(static_cast<QKeyEvent*>(event));
        }
    } else if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The position is in viewport coordinates, as itemAt expects. Because the press is
            // swallowed, a right click does not move the current item.
            TreeMouseDown(tree_->itemAt(mouse->position().toPoint()), Qt::RightButton);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Places the window, then shows the model's state. On a 1920 by 1080 area at the origin, the
// full-screen setting gives 1900 by 1038 at (10, 20); otherwise the window is 640 by 480 at (640,
// 300).
void TTreeForm::FormShow()
{
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (read_setting_boolean("GENERAL", "SUBMENUS_FULLSCREEN"))
        setGeometry(area.left() + 10, area.top() + 20, area.width() - 20, area.height() - 42);
    else
        setGeometry(area.left() + (area.width() - 640) / 2, area.top() + (area.height() - 480) / 2, 640, 480);
    refresh_nodes();
    const auto& items = model_.items();
    // Expansion is taken from the records at this point, not in LoadMenu, so a form confirmed
    // without being shown skips it.
    for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->setExpanded(items[i].expanded);
    tree_->setFocus();
    // Gives the keyboard commands an item to work on. This opens no editor, since only a click or
    // Ctrl+Enter leads to TreeClick.
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Copies the column lists to the model, checks the file items, then writes and saves the values.
// False means the check failed: the model already has the new columns, but no setting has been
// written.
bool TTreeForm::OkButtonClick()
{
    // The column lists' selections are the boxes' values (no selection: 0).
    for (size_t b = 0; b < model_.input_boxes().size(); ++b)
        model_.input_boxes()[b].column = input_lists_[b]->currentIndex() + 1;
    // A list index counts from 0 and a column from 1, so the fourth entry gives column 4 and no
    // selection (-1) gives 0.
    for (size_t b = 0; b < model_.output_boxes().size(); ++b)
        model_.output_boxes()[b].column = output_lists_[b]->currentIndex() + 1;
    int failing = -1;
    std::string message;
    if (!model_.check_file_items(failing, message)) {
        message_box(dialog_kind::custom, message);
        // Moves to the item that failed so the user finds it; node() gives null if the model names
        // none.
        if (QTreeWidgetItem* n = node(failing)) tree_->setCurrentItem(n);
        return false;
    }
    model_.write_values();
    // The outcome of saving goes to show_io_error only and does not change the result, so OK still
    // closes the dialog.
    show_io_error(save_settings());
    if (read_setting_boolean("GENERAL", "MENU_SUMMARY")) WriteMenuSummary();
    return true;
}

void TTreeForm::WriteMenuSummary()
{
    const bool variables = read_setting_boolean("GENERAL", "MENU_SUMMARY_VARIABLES");
    const bool kcl = read_setting_boolean("GENERAL", "MENU_SUMMARY_KCL_FORMAT");
    const std::string file = project_folder() + "/MenuSummary.txt";
    // An empty string means the file was written; otherwise the text is the reason, shown after
    // the file name.
    const std::string failure = write_file_safely(file, model_.menu_summary_text(kcl, variables));
    if (!failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
    // The summary is opened only in an attended session; in batch mode or without a display it is
    // just written.
    if (display_is_visible() && !batch_mode) open_with_shell(file);
}

void TTreeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs when exec shows the form, so the menu must be loaded by then or the tree comes up
    // empty.
    FormShow();
}

bool show_menu_options_for_grid(const std::string& menu_name, const std::vector<std::string>& title_row)
{
    TTreeForm form(QApplication::activeWindow());
    // Both setters come before LoadMenu, which reads the menu name to find the definition and the
    // titles to fill the column lists.
    form.set_grid_titles(title_row);
    form.set_menu_name(menu_name);
    form.LoadMenu();
    // Where nobody can answer the dialog it is confirmed as it stands.
    if (batch_mode || !display_is_visible()) {
        status_message("Options of " + menu_name + " confirmed unattended.");
        // The full OK path runs here, so a failed file check still gives false and the stored
        // values are otherwise written as loaded.
        return form.OkButtonClick();
    }
    return form.exec() == QDialog::Accepted;
}

bool show_menu_options(const std::string& menu_name)
{
    const auto& title_row = commands_ui_hooks().utilities_title_row;
    // Without an installed title source the menu opens with an empty title row.
    return show_menu_options_for_grid(menu_name, title_row ? title_row() : std::vector<std::string>{});
}
