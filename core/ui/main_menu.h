#pragma once
// The command surface of the main window as data: its own actions with
// what each runs, the tree of its main menu, the items of the
// Experimental menu and the tool bar. The main window builds its menus
// and buttons from these tables; tests walk the same tables.
//
// Most items run one command: the options dialog of a menu and, when the
// user confirms it, the dispatcher with a command name. Both live above
// the core, so the main window reaches them (and the few windows of
// upper layers that its items open) through
// core_ui_hooks().main_menu (core/ui/ui_services.h), which the command
// framework fills in at start-up.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QIcon;

// What one of the window's own actions, or one Experimental item, runs.
enum class window_action_run {
    heading,     // a menu or submenu header: does nothing and stays enabled
    nothing,     // a plain item that does nothing
    disabled,    // no handler: shown disabled
    options_run, // show_menu_options(menu); when confirmed, execute_subroutine(command)
    run,         // execute_subroutine(command) without options
    designer_2d, // the 2D striplog designer; when confirmed, execute_subroutine(command)
    designer_3d, // the 3D striplog designer; when confirmed, execute_subroutine(command)
    own,         // a routine of the main window, chosen by the action's name
};

struct window_action_def {
    std::string_view name, category, caption, hint;
    window_action_run run = window_action_run::own;
    std::string_view menu{}, command{};
};
// Every action of the main window, in the order of its action list.
const std::vector<window_action_def>& window_actions();
const window_action_def* find_window_action(std::string_view name);

// Who holds the action that a menu item or tool button is bound to.
enum class action_owner {
    none,             // a plain item (Experimental items, "R&otate Bitmap ...")
    window,           // one of window_actions()
    borehole_manager, // an action of the Borehole Manager frame
    utilities,        // an action of the utilities frame
};

// One item of the menu tree: a divider, or an item bound to an action
// (or a plain item with its own caption); an item with children is a
// submenu whose heading is that action.
struct menu_node {
    bool divider = false;
    action_owner owner = action_owner::none;
    std::string action;  // the action's name without the frame prefix
    std::string caption; // a caption of its own, shown in place of the action's
    bool submenu = false;
    std::vector<menu_node> children;
};

// The main menu's top-level menus, in order: the eleven of the Borehole
// Manager, the sixteen of the utilities, then Tools, Window, Experimental
// and Help. A top-level node's caption is the one shown when its heading
// action gives none.
const std::vector<menu_node>& main_menu_tree();

// The prefix a frame's action names carry in the tables ("BM.", "QU.").
std::string_view owner_prefix(action_owner owner);

// What an item of the Experimental menu runs, by its caption.
struct experimental_item_def {
    std::string_view caption;
    window_action_run run;
    std::string_view menu{}, command{};
};
const std::vector<experimental_item_def>& experimental_items();
const experimental_item_def* find_experimental_item(std::string_view caption);

// The image the calibrator of the Experimental menu is tried on.
std::string calibration_sample_image();

// One tool button, bound to an action; the recent-files button drops
// down the Recent submenu of the utilities File menu.
struct tool_button_def {
    action_owner owner;
    std::string_view action;
    bool recent_files_drop_down = false;
};
const std::vector<tool_button_def>& tool_bar_buttons();

// The web page each Help action opens ("" for other actions).
std::string help_page_address(std::string_view action);

// The picture of a window action's menu item and tool button (empty for
// actions without one).
QIcon window_action_icon(std::string_view action);

// The services of upper layers that the main window's items run. Each
// layer fills in its members at start-up; an item whose service is
// missing says that it is not available in this build.
struct main_window_command_services {
    // The options dialog of a menu; true when the user confirmed it.
    std::function<bool(const std::string& menu)> show_menu_options;
    // Whether the menu-definition file holds the menu's options block.
    std::function<bool(const std::string& menu)> menu_defined;
    // Whether the dispatcher knows the command. An item whose command it
    // does not know goes straight to the dispatcher, which answers it;
    // no options dialog is opened for it.
    std::function<bool(const std::string& command)> command_known;
    // The dispatcher: runs the command of exactly this name.
    std::function<void(const std::string& command)> execute_subroutine;
    // An empty 2D plot window.
    std::function<void()> show_empty_plot_window;
    // The striplog layout designers; true when closed with OK.
    std::function<bool()> show_striplog_2d_designer;
    std::function<bool()> show_striplog_3d_designer;
    // The borehole status map window.
    std::function<void()> show_borehole_status_map;
    // The image calibrator on an image file; it may change the file name
    // and gives the four calibrated values.
    std::function<void(std::string& image_file, std::array<double, 4>& values)> show_image_calibrator;
    // The land-grid object: opens its six land-grid files and closes them.
    std::function<void()> run_jeff_grid;
    // The bench cut-out preview over the project box.
    std::function<void()> show_cutout_form;
};
