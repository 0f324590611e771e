/*
 * Builds the main window from the menu, action and tool-bar tables and carries it from start to
 * close. The constructor makes the widgets, then the window's own actions, the menus and the tool
 * bar, in that order because later steps look up what earlier ones stored, and ends in FormCreate,
 * which loads settings and may run a command file. A click on an own action leads back to its
 * table row, whose kind selects a hook of core_ui_hooks() or a routine of the window. The mode tab
 * decides which page, menus and buttons show, through switch_primary_mode. Closing asks
 * FormCloseQuery, which may refuse, and then FormClose, which writes the settings once.
 */
#include "core/ui/main_window.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/build_info.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/program_launch.h"
#include "core/error_object.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/ui/about_box.h"
#include "core/ui/dashboard_frame.h"
#include "core/ui/help_viewer.h"
#include "core/ui/hosted_frames.h"
#include "core/ui/main_menu.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/shell_open.h"
#include "core/ui/status_adapters.h"
#include "core/ui/status_form.h"
#include "core/ui/tables_frame.h"
#include "widgets/ui_platform.h"
#include "core/services.h"
#include "core/ui/ui_services.h"
#include "core/ui/version_check.h"
#include "core/ui/window_layout.h"
#include "core/ui/wizard_form.h"

namespace {


// The 2D plot windows are top-level windows that carry this property.
QList<QWidget*> open_plot_windows()
{
    QList<QWidget*> out;
    // Qt counts a minimized window as visible, so it is listed too; hidden and closed ones are
    // not.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("ov_plot_window").toBool() && w->isVisible()) out.append(w);
    return out;
}

// Spaced-out captions of the mode tabs, as the tab strip shows them.
const char* const mode_captions[] = {
    " B o r e h o l e   M a n a g e r  ", " Q u e n m a r k   U t i l i t i e s ", "G e o T o o l s ",
    "T a b l e s", "M y  O r v a n e",
};
// Set by the constructor and cleared by FormDestroy; it does not own the window.
TOV* the_main_window = nullptr;
} // namespace

// Null before a window is constructed and after it is destroyed, so callers have to test it.
TOV* main_window() { return the_main_window; }

// The widgets must exist before FormCreate, which fills them. A batch command file also runs
// inside FormCreate, hence before this constructor returns.
TOV::TOV(ISubject* subject) : subject_(subject)
{
    // Published first, so that main_window() already answers while the frames and menus are being
    // built.
    the_main_window = this;
    build_layout();
    set_busy_window(this);
    FormCreate();
}

// Runs while the child widgets still exist; the base class deletes them afterwards.
TOV::~TOV() { FormDestroy(); }

// Creates widgets only; values from the settings are applied later by FormCreate. The tabs and the
// pages of main_pages_ must be added in the same order, since switch_primary_mode uses the tab
// index as the page index.
void TOV::build_layout()
{
    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    mode_tabs_ = new QTabBar(central);
    mode_tabs_->setObjectName("PageControl");
    mode_tabs_->setShape(QTabBar::RoundedWest);
    mode_tabs_->setToolTip(":BM-vs-GU");
    // The spaced-out captions make the strip taller than a 768-pixel
    // screen: it scrolls rather than set the window's least height.
    mode_tabs_->setUsesScrollButtons(true);
    mode_tabs_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    for (const char* caption : mode_captions) mode_tabs_->addTab(caption);
    outer->addWidget(mode_tabs_, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    auto* folder_panel = new QWidget(central);
    folder_panel->setObjectName("ProjectFolderPanel");
    auto* folder_row = new QHBoxLayout(folder_panel);
    project_label_ = new QLabel(folder_panel);
    project_label_->setObjectName("ProjectLabel");
    auto* change = new QPushButton("Change Project ...", folder_panel);
    folder_row->addWidget(project_label_, 1);
    folder_row->addWidget(change);
    connect(change, &QPushButton::clicked, this, &TOV::define_project_folder);
    right->addWidget(folder_panel);

    top_panel_ = new QWidget(central);
    top_panel_->setObjectName("TopPanel");
    auto* top_layout = new QVBoxLayout(top_panel_);
    top_layout->setContentsMargins(0, 0, 0, 0);
    top_layout->setSpacing(0);
    dim_frame_ = new TProjectDimensionsFrame(top_panel_);
    dim_frame_->setObjectName("DimFrame");
    top_layout->addWidget(dim_frame_, 1);
    auto* bar = new QHBoxLayout;
    top_layout->addLayout(bar);
    // Opens the parenthesis that the caption "Show Advanced Options )" closes;
    // refresh_dimensions_frame shows and hides the two together.
    open_paren_label_ = new QLabel("(", top_panel_);
    display_dimensions_ = new QCheckBox("Display Project Dimensions", top_panel_);
    advanced_options_ = new QCheckBox("Show Advanced Options )", top_panel_);
    for (QCheckBox* box : {display_dimensions_, advanced_options_}) {
        box->setToolTip("Check this box to display project dimensions at top of screen.  Uncheck to collapse.");
        // The clicked signal comes from the user and not from setChecked, so FormCreate can set
        // both boxes from the settings and then refresh the panel once itself.
        connect(box, &QCheckBox::clicked, this, &TOV::refresh_dimensions_frame);
    }
    bar->addWidget(open_paren_label_);
    bar->addWidget(display_dimensions_);
    bar->addWidget(advanced_options_);
    bar->addStretch(1);
    right->addWidget(top_panel_);

    main_pages_ = new QStackedWidget(central);
    main_pages_->setObjectName("MainPageControl");
    // The three frames come from factories of upper layers. A factory that is not filled in leaves
    // its pointer null, which is why the rest of the window tests bm_, qu_ and tools_ before use.
    const main_window_frames& frames = core_ui_hooks().frames;
    // A missing frame still gets an empty page; without it the later pages would move up and no
    // longer match their tabs.
    auto page_or_blank = [this](QWidget* w) { return w ? w : new QWidget(main_pages_); };
    bm_ = frames.make_borehole_manager ? frames.make_borehole_manager(main_pages_) : nullptr;
    qu_ = frames.make_utilities ? frames.make_utilities(main_pages_) : nullptr;
    tools_ = frames.make_toolbox ? frames.make_toolbox(main_pages_) : nullptr;
    tables_ = new TTablesFrame(main_pages_);
    dashboard_ = new TDashBoardFrame(main_pages_);
    main_pages_->addWidget(page_or_blank(bm_ ? bm_->widget() : nullptr));
    main_pages_->addWidget(page_or_blank(qu_ ? qu_->widget() : nullptr));
    main_pages_->addWidget(page_or_blank(tools_ ? tools_->widget() : nullptr));
    main_pages_->addWidget(tables_);
    main_pages_->addWidget(dashboard_);
    right->addWidget(main_pages_, 1);
    setCentralWidget(central);
    // Connected after the tabs are added: adding the first tab changes the current index, and
    // switch_primary_mode would then run before the menus and the tool bar exist.
    connect(mode_tabs_, &QTabBar::currentChanged, this, [this] { switch_primary_mode(); });

    // The menus look up own_actions_, and the tool bar needs both the frame action maps and
    // recent_menu_, which building the main menu fills in.
    create_window_actions();
    build_main_menu();
    build_tool_bar();
    // A QLabel has no click signal, so eventFilter watches for the mouse release.
    project_label_->installEventFilter(this);
    project_label_->setCursor(Qt::PointingHandCursor);

    status_gauge_ = new QProgressBar(this);
    status_gauge_->setObjectName("StatusGauge");
    status_gauge_->setRange(0, 100);
    status_gauge_->setValue(0);
    status_gauge_->setFixedWidth(120);
    cancel_button_ = new QPushButton("Cancel", this);
    cancel_button_->setObjectName("CancelButton");
    cancel_button_->setFixedWidth(48);
    connect(cancel_button_, &QPushButton::clicked, this, &TOV::CancelButtonClick);
    status_text_ = new QLabel(this);
    status_text_->setObjectName("StatusText");
    statusBar()->addWidget(status_gauge_);
    statusBar()->addWidget(cancel_button_);
    statusBar()->addWidget(status_text_, 1);
    // The designed size, which stays in force when FormCreate finds no stored width and height.
    resize(1024, 720);
}

namespace {

// Returns nothing, so that a handler can report a missing service and leave with a single return
// statement.
void not_available(const std::string& what)
{
    message_box(dialog_kind::information, what + " is not available in this build.");
}

// Walks the menu tree depth first and records named actions. A menu is entered under its own
// object name or, if that is empty, under the name of its menu action. With duplicate names the
// first one met stays, because emplace does not overwrite.
void collect_actions(QMenu* menu, std::map<std::string, QAction*>& out)
{
    std::string name = menu->objectName().toStdString();
    if (name.empty()) name = menu->menuAction()->objectName().toStdString();
    if (!name.empty()) out.emplace(name, menu->menuAction());
    for (QAction* a : menu->actions()) {
        // A submenu's action is recorded by the recursive call, which also descends into its
        // items.
        if (QMenu* sub = a->menu<QMenu*>()) {
            collect_actions(sub, out);
        } else if (!a->objectName().isEmpty()) {
            out.emplace(a->objectName().toStdString(), a);
        }
    }
}

// Every action that a frame gives, by object name.
std::map<std::string, QAction*> actions_of(frame_commands* frame)
{
    std::map<std::string, QAction*> out;
    // A missing frame gives an empty map, so lookups in it simply find nothing.
    if (!frame) return out;
    for (QMenu* m : frame->main_menus())
        if (m) collect_actions(m, out);
    // Tool buttons come second: an action already found in a menu under the same name keeps its
    // entry, and this pass adds those that appear on buttons alone.
    for (QAction* a : frame->tool_buttons())
        if (a && !a->objectName().isEmpty()) out.emplace(a->objectName().toStdString(), a);
    return out;
}

// An action of the window that stands for another one: it runs the
// other's handler and follows its enabled and checked state, while its
// own caption and visibility stay the window's.
QAction* proxy_for(QAction* target, const QString& caption, QObject* parent)
{
    auto* proxy = new QAction(caption.isEmpty() ? target->text() : caption, parent);
    proxy->setObjectName(target->objectName());
    proxy->setIcon(target->icon());
    proxy->setToolTip(target->toolTip());
    proxy->setStatusTip(target->statusTip());
    // Copies state in one direction, from target to proxy. The text is left out so that the
    // proxy's own caption survives, and so is visibility, which switch_primary_mode sets on tool
    // buttons.
    const auto follow = [proxy, target] {
        proxy->setEnabled(target->isEnabled());
        proxy->setCheckable(target->isCheckable());
        proxy->setChecked(target->isChecked());
        proxy->setIcon(target->icon());
    };
    follow();
    // Qt flips a checkable proxy before this slot runs. If the target ends up in another state, or
    // does not change at all, the second follow() puts the proxy back in step. With the target as
    // context, the connection ends when the target is destroyed.
    QObject::connect(proxy, &QAction::triggered, target, [target, follow] {
        target->trigger();
        follow();
    });
    // The proxy is the context here, so a deleted proxy is no longer updated.
    QObject::connect(target, &QAction::changed, proxy, follow);
    return proxy;
}

// True when the menu holds an item other than dividers.
bool has_items(const QMenu* menu)
{
    // Visibility is not looked at: a menu whose items are all hidden still counts as having items.
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) return true;
    return false;
}
} // namespace

// Gives null for an unknown name. Menu and button building then leave the item out, while
// switch_primary_mode relies on its two mode actions being there.
QAction* TOV::window_action(const std::string& name) const
{
    const auto it = own_actions_.find(name);
    return it == own_actions_.end() ? nullptr : it->second;
}

// Any owner but the Borehole Manager is looked up among the utilities, so callers have to deal
// with the window's own actions first. Null means that the frame does not offer the action.
QAction* TOV::frame_action(const menu_node& node) const
{
    const auto& actions = node.owner == action_owner::borehole_manager ? bm_actions_ : qu_actions_;
    const auto it = actions.find(node.action);
    return it == actions.end() ? nullptr : it->second;
}

void TOV::create_window_actions()
{
    for (const window_action_def& def : window_actions()) {
        auto* a = new QAction(qs(def.caption), this);
        a->setObjectName(qs(def.name));
        if (!def.hint.empty()) {
            a->setToolTip(qs(def.hint));
            a->setStatusTip(qs(def.hint));
        }
        a->setIcon(window_action_icon(def.name));
        // Lets the menu and command be read from the action itself; running it uses the table row,
        // not these properties.
        if (!def.menu.empty()) a->setProperty("ov_menu", qs(def.menu));
        if (!def.command.empty()) a->setProperty("ov_command", qs(def.command));
        // Headings and items that do nothing stay enabled; the disabled kind alone is greyed.
        a->setEnabled(def.run != window_action_run::disabled);
        // Holds a reference to the table row, so the vector behind window_actions() must stay
        // alive and unchanged for as long as the window exists.
        connect(a, &QAction::triggered, this, [this, &def] { run_window_action(def); });
        const std::string hint(def.hint);
        connect(a, &QAction::hovered, this, [hint] { set_application_hint(hint); });
        own_actions_.emplace(std::string(def.name), a);
    }
}

// Gives the action to put in the menu: a new one for a plain item, the shared one for a bound
// item, or a proxy when the bound item has its own caption. Null tells add_menu_items to leave the
// item out.
QAction* TOV::item_action(const menu_node& node, QMenu* menu, bool experimental)
{
    if (node.owner == action_owner::none) {
        auto* a = new QAction(QString::fromStdString(node.caption), menu);
        // Table lookup applies inside the Experimental menu. A plain item elsewhere, or one whose
        // caption is not in the table, is shown but gets no handler.
        if (const experimental_item_def* item = experimental ? find_experimental_item(node.caption) : nullptr) {
            if (!item->menu.empty()) a->setProperty("ov_menu", qs(item->menu));
            if (!item->command.empty()) a->setProperty("ov_command", qs(item->command));
            const std::string caption = node.caption;
            connect(a, &QAction::triggered, this, [this, caption] { run_experimental_item(caption); });
        }
        return a;
    }
    QAction* target = node.owner == action_owner::window ? window_action(node.action) : frame_action(node);
    // The shared action can sit in several menus and buttons, so a caption of the menu's own must
    // not be set on it; the proxy below carries that caption instead.
    if (!target || node.caption.empty()) return target;
    return proxy_for(target, QString::fromStdString(node.caption), menu);
}

// Fills one menu level and calls itself for submenus. The experimental flag is passed down
// unchanged, so nested items of that menu are looked up in the same table.
void TOV::add_menu_items(QMenu* menu, const std::vector<menu_node>& items, bool experimental)
{
    for (const menu_node& node : items) {
        if (node.divider) {
            menu->addSeparator();
            continue;
        }
        if (!node.submenu) {
            if (QAction* a = item_action(node, menu, experimental)) menu->addAction(a);
            continue;
        }
        // A submenu; its heading action runs each time it opens (a
        // frame's heading may prepare the items, as the Recent list does).
        QAction* heading = node.owner == action_owner::window ? window_action(node.action) : frame_action(node);
        // Without its heading action the whole submenu is left out, children included.
        if (!heading) continue;
        QMenu* sub = menu->addMenu(node.caption.empty() ? heading->text() : QString::fromStdString(node.caption));
        // The object name carries the owner's prefix, so that equal action names of the two frames
        // stay apart.
        sub->setObjectName(qs(owner_prefix(node.owner)) + QString::fromStdString(node.action));
        sub->setIcon(heading->icon());
        sub->menuAction()->setToolTip(heading->toolTip());
        connect(sub, &QMenu::aboutToShow, heading, &QAction::trigger);
        // Remembered for the recent-files button, which build_tool_bar makes later from this same
        // menu.
        if (node.owner == action_owner::utilities && node.action == "recent_") recent_menu_ = sub;
        add_menu_items(sub, node.children, experimental);
    }
}

void TOV::build_main_menu()
{
    // The maps are filled once here, from the menus and buttons the frames have at this moment;
    // the menu tree and the tool bar are then resolved against them.
    bm_actions_ = actions_of(bm_);
    qu_actions_ = actions_of(qu_);
    for (const menu_node& top : main_menu_tree()) {
        QString title = QString::fromStdString(top.caption);
        QAction* heading = nullptr;
        if (top.owner == action_owner::window) heading = window_action(top.action);
        else if (top.owner != action_owner::none) heading = frame_action(top);
        // The heading's own text wins. The tree's caption remains when the frame is missing or its
        // heading has no text.
        if (heading && !heading->text().isEmpty()) title = heading->text();
        auto* menu = new QMenu(title, this);
        menu->setObjectName(top.owner == action_owner::none
                                ? QString("experimental_")
                                : qs(owner_prefix(top.owner)) + QString::fromStdString(top.action));
        // No icon on the menu bar: a bar item with an icon shows no caption.
        if (heading) {
            menu->setToolTip(heading->toolTip());
            // A frame's heading runs each time its menu opens, so the frame can prepare the items
            // before they are seen.
            if (top.owner != action_owner::window) connect(menu, &QMenu::aboutToShow, heading, &QAction::trigger);
        }
        add_menu_items(menu, top.children, top.owner == action_owner::none);
        menuBar()->addMenu(menu);
        // Sorts the menus by how they are switched later: bm_menus_ and qu_menus_ follow the mode,
        // whereas the Grafix menu is kept apart because it shows in every mode in which it has
        // items. The Tools, Window and Help names must be present in the tree, as their pointers
        // are used without a test.
        switch (top.owner) {
        case action_owner::borehole_manager: bm_menus_.append(menu); break;
        case action_owner::utilities:
            if (top.action == "grafix_") grafix_menu_ = menu;
            else qu_menus_.append(menu);
            break;
        case action_owner::none: experimental_menu_ = menu; break;
        case action_owner::window:
            if (top.action == "tools_") tools_menu_ = menu;
            else if (top.action == "window_") window_menu_ = menu;
            else if (top.action == "help_") help_menu_ = menu;
            break;
        }
    }
    // The Window menu keeps Tile, Cascade and the divider; window_Update
    // adds the plot windows after them each time it opens.
    window_tile_ = window_action("window_tile_");
    window_cascade_ = window_action("window_cascade_");
    // Index 2 is the divider after Tile (0) and Cascade (1). The tree has to keep these three
    // first and in this order, as window_Update counts on it too.
    window_divider_ = window_menu_->actions().value(2);
    connect(window_menu_, &QMenu::aboutToShow, this, &TOV::window_Update);
}

void TOV::build_tool_bar()
{
    tool_bar_ = new QToolBar("ToolBar", this);
    tool_bar_->setObjectName("ToolBar");
    for (const tool_button_def& b : tool_bar_buttons()) {
        QAction* a = nullptr;
        if (b.recent_files_drop_down) {
            // Without a Recent submenu there is nothing to drop down, so the button is left out.
            if (!recent_menu_) continue;
            auto* button = new QToolButton(tool_bar_);
            button->setObjectName("recent_files_button");
            button->setIcon(window_action_icon("recent_"));
            button->setToolTip(recent_menu_->title());
            // Shares the menu itself, not a copy. Opening it from the button also emits
            // aboutToShow and so runs the heading action that prepares the list.
            button->setMenu(recent_menu_);
            button->setPopupMode(QToolButton::InstantPopup);
            // Inside a tool bar a widget is shown and hidden through the action that addWidget
            // returns, so that action is what goes into the button lists below.
            a = tool_bar_->addWidget(button);
            a->setObjectName("recent_files_button");
        } else if (b.owner == action_owner::window) {
            a = window_action(std::string(b.action));
            if (a) tool_bar_->addAction(a);
        } else {
            menu_node node;
            node.owner = b.owner;
            node.action = std::string(b.action);
            // The button follows the mode without hiding the frame's
            // action from its menus and popups.
            if (QAction* target = frame_action(node)) {
                a = proxy_for(target, {}, tool_bar_);
                tool_bar_->addAction(a);
            }
        }
        // An action that was not found gives no button and no list entry.
        if (!a) continue;
        // Buttons listed here follow the mode tab. Those of the window's own actions are in
        // neither list and stay visible in all modes.
        if (b.owner == action_owner::borehole_manager) bm_buttons_.append(a);
        else if (b.owner == action_owner::utilities) qu_buttons_.append(a);
    }
    addToolBar(Qt::TopToolBarArea, tool_bar_);
}

void TOV::run_window_action(const window_action_def& action)
{
    switch (action.run) {
    // A submenu triggers its heading whenever it opens, so a heading has to return here quietly.
    case window_action_run::heading:
    case window_action_run::nothing:
    case window_action_run::disabled: return;
    case window_action_run::options_run:
        run_command_with_options(std::string(action.menu), std::string(action.command));
        return;
    case window_action_run::run: run_command(std::string(action.command)); return;
    case window_action_run::designer_2d: run_after_designer(false, std::string(action.command)); return;
    case window_action_run::designer_3d: run_after_designer(true, std::string(action.command)); return;
    case window_action_run::own: run_own_action(std::string(action.name)); return;
    }
}

// An unknown command skips the dialog and goes to the dispatcher. Otherwise a missing dialog
// service or an undefined menu ends in a message, and a cancelled dialog ends without running
// anything. The two query hooks are optional: when one is not filled in, its check is passed over.
void TOV::run_command_with_options(const std::string& menu, const std::string& command)
{
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    if (hooks.command_known && !hooks.command_known(command)) return run_command(command);
    if (!hooks.show_menu_options) return not_available("The options dialog of " + menu);
    // A command whose options are not in the menu-definition file is not
    // built yet: it says so once, as the dispatcher does for a command
    // without its routine, instead of opening an empty dialog.
    if (hooks.menu_defined && !hooks.menu_defined(menu)) return not_available(command);
    if (hooks.show_menu_options(menu)) run_command(command);
}

// The common last step of the direct, options and designer items, so the test for a missing
// dispatcher is needed just here.
void TOV::run_command(const std::string& command)
{
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    if (!hooks.execute_subroutine) return not_available(command);
    hooks.execute_subroutine(command);
}

void TOV::run_after_designer(bool three_d, const std::string& command)
{
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    const auto& designer = three_d ? hooks.show_striplog_3d_designer : hooks.show_striplog_2d_designer;
    if (!designer) return not_available(three_d ? "The 3D striplog designer" : "The 2D striplog designer");
    // Closing the designer without OK drops the command.
    if (designer()) run_command(command);
}

// Matches the action's name against the routines below. A new row of the kind "own" needs a branch
// here, or a help page address, to do anything.
void TOV::run_own_action(const std::string& name)
{
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    if (name == "borehole_manager_") {
        switch_to_borehole_manager();
    } else if (name == "quenmark_utilities_") {
        switch_to_quenmark_utilities();
    } else if (name == "main_menu_wizard_") {
        run_wizard(find_file_ignoring_case(program_folder, "Tables/Wizard_01.txt"));
        // Refreshes the window after the wizard, because switch_primary_mode reads the icon and
        // tool-bar settings again.
        switch_primary_mode();
    } else if (name == "general_preferences_") {
        // The preferences hold the icon and tool-bar choices.
        if (!hooks.show_menu_options) return not_available("The options dialog of PREFERENCES");
        if (hooks.show_menu_options("PREFERENCES")) switch_primary_mode();
    } else if (name == "restore_settings_") {
        RestoreDefaultSettings();
    } else if (name == "window_tile_") {
        TileWindows();
    } else if (name == "window_cascade_") {
        CascadeWindows();
    } else if (name == "open_project_") {
        define_project_folder();
    } else if (name == "vistral_2d_") {
        if (!hooks.show_empty_plot_window) return not_available("Vistral/2D");
        hooks.show_empty_plot_window();
    } else if (name == "vistral_3d_") {
        run_program(viewer_executable());
    } else if (name == "folioset_") {
        run_program(report_designer_executable());
    } else if (name == "close_") {
        close();
    } else if (name == "help_contents_") {
        show_help_contents();
    } else if (name == "TutorialsAction") {
        show_help_topic("what_would_you_like_to_do.htm");
    } else if (name == "VersionCheckAction") {
        check_version(false);
    } else if (name == "about_") {
        show_about_box();
    } else if (const std::string address = help_page_address(name); !address.empty()) {
        // Reached by names not matched above that have a page address; a name without one does
        // nothing.
        open_document(address);
    }
}

// Finds its row by caption, so the caption in the menu tree and the one in the table must be
// identical. Command items leave from the switch, and those marked "own" go on to the caption
// tests below it.
void TOV::run_experimental_item(const std::string& caption)
{
    const experimental_item_def* item = find_experimental_item(caption);
    if (!item) return;
    const main_window_command_services& hooks = core_ui_hooks().main_menu;
    switch (item->run) {
    case window_action_run::options_run:
        run_command_with_options(std::string(item->menu), std::string(item->command));
        return;
    case window_action_run::run: run_command(std::string(item->command)); return;
    case window_action_run::own: break;
    default: return;
    }
    if (caption == "Mapette") {
        if (!hooks.show_borehole_status_map) return not_available("The borehole status map");
        hooks.show_borehole_status_map();
    } else if (caption == "Calibrate Image") {
        if (!hooks.show_image_calibrator) return not_available("The image calibrator");
        std::string file = calibration_sample_image();
        // Starts at zero, so a value that the calibrator does not set is shown as zero.
        std::array<double, 4> values{};
        hooks.show_image_calibrator(file, values);
        // Reads the name after the call, since the calibrator may have changed it; the message is
        // the file name followed by the four values, separated by spaces.
        std::string text = file;
        for (double v : values) text += " " + format_real(6, v);
        message_box(dialog_kind::information, text);
    } else if (caption == "JeffGrid") {
        if (!hooks.run_jeff_grid) return not_available("JeffGrid");
        hooks.run_jeff_grid();
    } else if (caption == "Bench Cutout") {
        if (!hooks.show_cutout_form) return not_available("The bench cut-out preview");
        hooks.show_cutout_form();
    }
}

// Sets up status output first, so that later steps can report, then fills the pages, and then
// either runs the command file or restores the window's place. Both ways meet at restore_pending,
// unless the command file has asked for the window to close.
void TOV::FormCreate()
{
    monitor_ = std::make_unique<TStatusMonitor>();
    // A plain global pointer to an object this window owns; FormDestroy has to clear it before the
    // monitor goes.
    current_status_monitor = monitor_.get();
    panel_adapter_ = std::make_unique<label_status_panel>(status_text_);
    gauge_adapter_ = std::make_unique<bar_status_gauge>(status_gauge_);
    monitor_->SetPanel(panel_adapter_.get());
    monitor_->SetGauge(gauge_adapter_.get());

    // From here on a change of the subject reaches Update, which touches the label and the
    // dimensions frame; both already exist. FormDestroy detaches again.
    if (subject_) subject_->Attach(this);
    UpdateCaption();
    experimental_menu_->menuAction()->setVisible(experimental_mode);

    // The pages are loaded before the batch branch, so they are filled by the time a command file
    // runs.
    if (qu_) qu_->new_datasheet(0);
    if (tools_) tools_->BuildTree();
    tables_->Load();
    dashboard_->Load();

    mode_tabs_->setCurrentIndex(bm_page);
    after_batch_run = false;

    if (batch_mode) {
        status_message("Starting KCL Command Processor ...");
        if (const auto& run = core_ui_hooks().run_command_file)
            run(command_file, false);
        else
            message_box(dialog_kind::error, "Command files cannot be run in this build: " + command_file);
        // Set by post_close when the command file ended the program. Returning with batch_mode
        // still true matters: FormCloseQuery then agrees without asking and FormClose saves no
        // settings.
        if (close_posted_)
            return;
        // The command file finished without closing, so the program goes on as an interactive one.
        // after_batch_run makes the next showEvent bring the plot windows to the front.
        batch_mode = false;
        after_batch_run = true;
        status_done();
    } else {
        if (read_setting_boolean("GENERAL", "PROJECT_PROMPT"))
            define_project_folder();
        if (global_obj && global_obj->FullScreen()) {
            const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
            setGeometry(area);
            setWindowState(Qt::WindowMaximized);
        } else {
            const int w = read_setting_integer("GENERAL", "MAIN_MENU_WIDTH");
            const int h = read_setting_integer("GENERAL", "MAIN_MENU_HEIGHT");
            // Negative positions are raised to the edge: a stored top of -8 becomes 0.
            const int top = std::max(0, read_setting_integer("GENERAL", "MAIN_MENU_TOP"));
            const int left = std::max(0, read_setting_integer("GENERAL", "MAIN_MENU_LEFT"));
            // A missing size keeps the designed one rather than a window
            // nobody could see.
            if (w > 0 && h > 0) resize(w, h);
            move(left, top);
        }
    }

    // Must be false for a normal run, as FormClose skips the window's settings while it is set.
    restore_pending = false;
    if (read_setting_boolean("GENERAL", "SHOW_HELP")) show_help_contents();
    reset_datasheet_file_name();
    set_application_hint(":Intro");
    // Clears the mark left by filling the datasheet during start-up; otherwise FormCloseQuery
    // could offer to save data the user never touched.
    if (qu_) qu_->set_modified_flag(0);

    const int start_mode = read_setting_integer("GENERAL", "MAIN_MENU");
    // The value 2 selects the utilities. Anything else stored there, 3 for the tools page
    // included, starts in the Borehole Manager.
    mode_tabs_->setCurrentIndex(start_mode == 2 ? qu_page : bm_page);
    // Called directly because the tab signal comes only when the index really changes; starting on
    // the tab already selected would leave menus, icons and buttons unset.
    switch_primary_mode();

    display_dimensions_->setChecked(read_setting_boolean("GENERAL", "DISPLAY_PROJECT_SETTINGS"));
    advanced_options_->setChecked(read_setting_boolean("GENERAL", "ADVANCED_SIZE_OPS"));
    dim_frame_->load_from_settings();
    refresh_dimensions_frame();
    status_done();
    if (read_setting_boolean("GENERAL", "CHECK_VERSION")) check_version(true);
}

bool TOV::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the project label changes the project, as its button does.
    if (watched == project_label_ && event->type() == QEvent::MouseButtonRelease) {
        define_project_folder();
        // The release is used up here and does not reach the label; other events go on to the base
        // class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOV::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    regenerate_form();
}

// Does its work once after a batch run that left the program open: the flag is cleared at the end,
// so later show events return at the first test.
void TOV::regenerate_form()
{
    if (batch_mode || !after_batch_run) return;
    // Lets the main window's pending show and paint events run first, so that the plots are raised
    // above a window already on screen.
    QCoreApplication::processEvents();
    for (QWidget* w : open_plot_windows()) w->raise();
    after_batch_run = false;
}

// The flag is set at once, but the close waits for the event loop. This lets a command file
// running inside FormCreate end the program without closing a half-built window.
void TOV::post_close()
{
    close_posted_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TOV::UpdateCaption()
{
    if (product_code == "OV2006")
        setWindowTitle(QString::fromStdString("Orvane/2006 - Revision " + program_revision_text() +
                                              "  (Quenmark Geoscience Software)"));
    else
        setWindowTitle("Quenmark Utilities / 2006");
    project_label_->setText(QString::fromStdString("Project Folder = " + project_folder()));
}

void TOV::Update(IInterface* subject)
{
    // Notices from objects that are not an ISubject are ignored.
    if (dynamic_cast<ISubject*>(subject)) ProjectChanged();
}

void TOV::RefreshDimensions() { dim_frame_->load_from_settings(); }

// Brings the parts that depend on the project up to date: dimensions first, then the title and
// folder label, then the borehole list state.
void TOV::ProjectChanged()
{
    RefreshDimensions();
    UpdateCaption();
    if (bm_) bm_->dsBoreholeStateChange();
}

// The cast holds because page_index follows the order in which build_layout adds the pages.
TOV::page_index TOV::current_page() const { return static_cast<page_index>(main_pages_->currentIndex()); }

// Brings the page, panels, menus, icons and tool bar in line with the current tab and the stored
// preferences. It can be called at any time after start-up, and is called without a tab change
// when preferences may have changed.
void TOV::switch_primary_mode()
{
    const int tab = mode_tabs_->currentIndex();
    main_pages_->setCurrentIndex(tab);
    const bool bm_mode = tab == bm_page, qu_mode = tab == qu_page;
    top_panel_->setVisible(bm_mode || qu_mode);
    dim_frame_->EnabledBoreholes->setVisible(bm_mode);
    dim_frame_->AllBoreholes->setVisible(bm_mode);
    dim_frame_->ScanDatasheetButton->setVisible(qu_mode);
    if (bm_mode && bm_) bm_->dsBoreholeStateChange();
    // A frame's menu that holds nothing (the frame gives none of its
    // actions) is not shown at all; the Grafix menu is not switched.
    for (QMenu* m : bm_menus_) m->menuAction()->setVisible(bm_mode && has_items(m));
    for (QMenu* m : qu_menus_) m->menuAction()->setVisible(qu_mode && has_items(m));
    grafix_menu_->menuAction()->setVisible(has_items(grafix_menu_));

    // Icons follow the preferences; the dashboard tab keeps its own.
    const bool tab_icons = read_setting_boolean("GENERAL", "SHOW_TAB_ICONS");
    const QStyle* st = style();
    // Both names must be in the action table, since the result is used without a null test. The
    // array order matches the first four tabs.
    const QIcon mode_icons[] = {window_action("borehole_manager_")->icon(),
                                window_action("quenmark_utilities_")->icon(),
                                st->standardIcon(QStyle::SP_ComputerIcon),
                                st->standardIcon(QStyle::SP_FileDialogListView)};
    // An empty QIcon removes an icon set earlier, so switching the preference off takes effect at
    // once.
    for (int i = 0; i < 4; ++i) mode_tabs_->setTabIcon(i, tab_icons ? mode_icons[i] : QIcon());
    const bool menu_icons = read_setting_boolean("GENERAL", "MAIN_MENU_ICONS");
    for (QMenu* m : bm_menus_ + qu_menus_ + QList<QMenu*>{grafix_menu_, tools_menu_, window_menu_, help_menu_})
        m->menuAction()->setIconVisibleInMenu(menu_icons);

    if (!read_setting_boolean("GENERAL", "DISPLAY_SPEED_BUTTONS")) {
        tool_bar_->hide();
        // Button visibility is left as it was while the bar is hidden; the next call with the
        // preference on sets it before showing the bar.
        return;
    }
    const Qt::ToolBarArea area = read_setting_boolean("GENERAL", "SPEED_BUTTONS_ON_TOP") ? Qt::TopToolBarArea
                                                                                        : Qt::LeftToolBarArea;
    // Adds the bar again only if its area differs, so an unchanged preference does not disturb its
    // place.
    if (toolBarArea(tool_bar_) != area) addToolBar(area, tool_bar_);
    tool_bar_->setOrientation(area == Qt::TopToolBarArea ? Qt::Horizontal : Qt::Vertical);
    for (QAction* a : bm_buttons_) a->setVisible(bm_mode);
    for (QAction* a : qu_buttons_) a->setVisible(qu_mode);
    tool_bar_->show();
}

void TOV::switch_to_borehole_manager()
{
    mode_tabs_->setCurrentIndex(bm_page);
    // Needed when the tab was already current, as no signal comes then. After a real change this
    // is a second, harmless refresh.
    switch_primary_mode();
}

void TOV::switch_to_quenmark_utilities()
{
    mode_tabs_->setCurrentIndex(qu_page);
    switch_primary_mode();
}

void TOV::define_project_folder()
{
    // Without a visible display nobody could answer the dialog, and without global_obj there is
    // nowhere to put the answer.
    if (!display_is_visible() || !global_obj) return;
    const QString chosen = QFileDialog::getExistingDirectory(this, "Project Folder",
                                                             QString::fromStdString(project_folder()));
    if (chosen.isEmpty()) return;
    // Choosing the same folder again does nothing, and case is ignored: "C:/Data" and "c:/data"
    // count as equal.
    if (chosen.compare(QString::fromStdString(project_folder()), Qt::CaseInsensitive) == 0) return;
    status_message("Changing project folder.");
    // The label and the dimensions are not touched here; they are refreshed through Update when
    // the subject reports the change.
    global_obj->SetProjectFolder(chosen.toStdString());
    status_done();
}

void TOV::refresh_dimensions_frame()
{
    const bool shown = display_dimensions_->isChecked();
    open_paren_label_->setVisible(shown);
    advanced_options_->setVisible(shown);
    dim_frame_->setVisible(shown);
    // The advanced pages need both boxes checked; unchecking the first hides them but keeps the
    // second box's state.
    dim_frame_->AdvancedPages->setVisible(shown && advanced_options_->isChecked());
    // The designed heights, or what the frame needs where the fonts make
    // it taller, so that no edit is squeezed.
    const int designed = !shown ? 24 : advanced_options_->isChecked() ? 270 : 110;
    QLayout* layout = top_panel_->layout();
    // Drops the cached sizes, so that the minimum is worked out from the widgets just shown or
    // hidden.
    layout->invalidate();
    top_panel_->setFixedHeight(std::max(designed, layout->minimumSize().height()));
}

// Stops nothing by itself: it sets abort_requested, which the running work has to look at. A
// refused confirmation also clears a request made earlier.
void TOV::CancelButtonClick()
{
    if (confirm_abort()) {
        status_message("Abort confirmed.");
        end_busy();
        abort_requested = true;
    } else {
        status_message("Abort cancelled.");
        abort_requested = false;
    }
}

namespace {
window_rect work_area_of(const QWidget* w)
{
    // Falls back to a 1024 by 768 area at the origin when the widget has no screen.
    const QRect r = w->screen() ? w->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    return {r.x(), r.y(), r.width(), r.height()};
}

void place(QWidget* w, const window_rect& r)
{
    // A minimized or maximized window is brought back to its normal state first, so that the new
    // position and size apply to what is seen.
    if (w->isMinimized() || w->isMaximized()) w->showNormal();
    w->move(r.left, r.top);
    w->resize(r.width, r.height);
}
} // namespace

void TOV::TileWindows()
{
    // The main window takes the first cell and the plot windows follow, so with two plots three
    // cells are asked for. The loop needs one rectangle per window.
    QList<QWidget*> windows{this};
    windows += open_plot_windows();
    const std::vector<window_rect> cells = tile_windows(static_cast<int>(windows.size()), work_area_of(this));
    for (int i = 0; i < windows.size(); ++i) {
        place(windows[i], cells[static_cast<size_t>(i)]);
        if (i > 0) windows[i]->setFocus();
    }
}

void TOV::CascadeWindows()
{
    QList<QWidget*> windows{this};
    windows += open_plot_windows();
    // Uses 96 dots per inch when no screen is known.
    const int ppi = screen() ? static_cast<int>(screen()->logicalDotsPerInch()) : 96;
    const std::vector<window_rect> cells = cascade_windows(static_cast<int>(windows.size()), work_area_of(this), ppi);
    for (int i = 0; i < windows.size(); ++i) {
        place(windows[i], cells[static_cast<size_t>(i)]);
        // Raised in list order, so the last plot window ends on top and its cascade neighbours
        // show behind it.
        if (i > 0) windows[i]->raise();
    }
}

void TOV::window_Update()
{
    // A copy of the list, so removing actions from the menu does not shift the indexes of the
    // loop.
    const QList<QAction*> items = window_menu_->actions();
    // Items 0 to 2 are Tile, Cascade and the divider; from 3 on they are the plot windows added at
    // the last opening.
    for (int i = 3; i < items.size(); ++i) {
        window_menu_->removeAction(items[i]);
        delete items[i];
    }
    bool added = false;
    for (QWidget* w : open_plot_windows()) {
        const QString caption = w->windowTitle();
        // Keeps the title and not the window pointer, since the plot window may be gone by the
        // time the item is clicked.
        window_menu_->addAction(caption, this, [this, caption] { WindowItemClick(caption); });
        added = true;
    }
    // With no plot window open the divider is hidden, and Tile and Cascade are greyed.
    window_divider_->setVisible(added);
    window_tile_->setEnabled(added);
    window_cascade_->setEnabled(added);
}

void TOV::WindowItemClick(const QString& caption)
{
    QString wanted = caption;
    if (const int amp = wanted.indexOf('&'); amp >= 0) wanted.remove(amp, 1);
    // Searches at the moment of the click, ignoring case, and stops at the first match, so of two
    // windows with the same title the first one found comes up. If none is left, nothing happens.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle().compare(wanted, Qt::CaseInsensitive) != 0) continue;
        if (w->isMinimized()) w->showNormal();
        else w->raise();
        return;
    }
}

void TOV::ShowHint(const std::string& hint)
{
    // A hint that starts with a colon and has more text names a help topic, such as ":Intro".
    // Plain hints, an empty one and a lone colon leave the current topic in place.
    if (hint.size() > 1 && hint[0] == ':' && hint != help_topic_) help_topic_ = hint;
}

void TOV::RestoreDefaultSettings()
{
    // The stop icon, as for an error.
    const dialog_result answer = message_dialog(
        dialog_kind::error,
        "Are you sure that you want to restore all program settings to their original default values? \r\r"
        "Note:\r\r   - All data that has not been stored will be lost.\r\r"
        "   - The program will terminate after restoring the default values.\r\r"
        "   - You will need to restart the program.",
        dialog_button::yes | dialog_button::no, dialog_result::no, std::nullopt, "Restoration Confirmation");
    if (answer != dialog_result::yes) return;
    status_message("Restoring default settings ...");
    restore_default_settings();  // writes the global variables first
    // Set before close(), so that FormClose does not write this session's window size and choices
    // over the restored defaults.
    restore_pending = true;
    close();
}

// A refused query keeps the window open with nothing saved. Once it agrees, settings are written
// before the other windows are closed, and closed() is emitted last.
void TOV::closeEvent(QCloseEvent* event)
{
    bool can_close = false;
    FormCloseQuery(can_close);
    if (!can_close) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // The Help window, the topic pages and any other window of the
    // program close with the main window; none of them keeps the program
    // running on its own.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    emit closed();
}

// Asks the closing questions even in batch mode by switching the flag off for the call, and puts
// it back on both the normal and the exception path. The main window itself stays open, but plot
// windows closed by the query do not come back.
bool TOV::close_questions()
{
    const bool was_batch = batch_mode;
    batch_mode = false;
    bool can_close = false;
    try {
        FormCloseQuery(can_close);
    } catch (...) {
        batch_mode = was_batch;
        throw;
    }
    batch_mode = was_batch;
    return can_close;
}

// Asks in turn about the datasheet, the Borehole Manager and the plot windows. The first refusal
// sets can_close to false and ends the query; batch mode agrees without asking.
void TOV::FormCloseQuery(bool& can_close)
{
    if (batch_mode) {
        can_close = true;
        return;
    }
    if (qu_ && qu_->modified_flag() == 1) {
        // With no visible display the question is not put and counts as No, so the program can
        // still close.
        const auto answer = display_is_visible()
                                ? QMessageBox::question(this, windowTitle(), "Do you want to save the modified data?",
                                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                : QMessageBox::No;
        if (answer == QMessageBox::Cancel) {
            can_close = false;
            return;
        }
        if (answer == QMessageBox::Yes) qu_->save_Execute();
    }
    can_close = true;
    if (bm_) {
        bm_->FormCloseQuery(can_close);
        if (!can_close) return;
    }
    const QList<QWidget*> plots = open_plot_windows();
    // Goes through a list taken beforehand, from its end to its start. A plot window that refuses
    // stops the close, while those already closed stay closed.
    for (auto it = plots.rbegin(); it != plots.rend(); ++it) {
        QWidget* w = *it;
        if (w->isMinimized()) w->showNormal();
        w->raise();
        if (!w->close()) {
            can_close = false;
            return;
        }
    }
    can_close = true;
}

void TOV::FormClose()
{
    // Makes a second call harmless: the settings are written and the store released just once.
    if (closed_) return;
    closed_ = true;
    // A batch run leaves the stored settings as they were; temporary files are not deleted here
    // either.
    if (batch_mode) return;
    if (!restore_pending && settings_store) {
        const page_index page = current_page();
        if (page == bm_page || page == qu_page || page == tools_page)
            settings_store->write_integer("GENERAL", "MAIN_MENU", page + 1);
        // Size of the client area, position of the frame: the two that
        // resize() and move() take at the next start.
        const QRect g = geometry();
        settings_store->write_integer("GENERAL", "MAIN_MENU_WIDTH", g.width());
        settings_store->write_integer("GENERAL", "MAIN_MENU_HEIGHT", g.height());
        settings_store->write_integer("GENERAL", "MAIN_MENU_LEFT", pos().x());
        settings_store->write_integer("GENERAL", "MAIN_MENU_TOP", pos().y());
        settings_store->write_bool("GENERAL", "DISPLAY_PROJECT_SETTINGS", display_dimensions_->isChecked());
        settings_store->write_bool("GENERAL", "ADVANCED_SIZE_OPS", advanced_options_->isChecked());
    }
    save_global_variables();
    delete_temp_files();
    show_io_error(save_settings());
    // Released last, after save_settings; code that runs later during closing must not count on
    // settings_store.
    settings_store.reset();
}

void TOV::FormDestroy()
{
    // Cleared only if it still points here, so destroying one window does not unset another that
    // has taken its place.
    if (the_main_window == this) the_main_window = nullptr;
    // The data module outlives the window: leave no dangling observer.
    if (subject_) subject_->Detach(this);
    set_termination_target(nullptr);
    // Has to come before the reset below, or the global would point to a destroyed monitor. A
    // monitor installed by someone else is left in place.
    if (current_status_monitor == monitor_.get()) current_status_monitor = nullptr;
    monitor_.reset();
}
