#pragma once
// The frames of other subsystems that the main window hosts on its pages.
// The main window knows them only through these interfaces; the program
// registers their factories at start-up, before the main window is made.
#include <QList>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

// What every hosted frame may give the main window: its top-level menus
// (shown only in its own mode) and its tool-bar actions.
class frame_commands {
public:
    virtual ~frame_commands() = default;
    virtual QList<QMenu*> main_menus() { return {}; }
    virtual QList<QAction*> tool_buttons() { return {}; }
};

// What the main window uses of the Borehole Manager frame.
class borehole_manager_frame_host : public frame_commands {
public:
    virtual ~borehole_manager_frame_host() = default;
    virtual QWidget* widget() = 0;
    // Asks to save pending edits; sets can_close to false on Cancel and
    // never sets it to true.
    virtual void FormCloseQuery(bool& can_close) = 0;
    virtual void dsBoreholeStateChange() = 0;
};

// What the main window uses of the utilities frame.
class utilities_frame_host : public frame_commands {
public:
    virtual ~utilities_frame_host() = default;
    virtual QWidget* widget() = 0;
    virtual void new_datasheet(int layout_flag) = 0;
    // The datasheet grid's modified flag (1 after a change, 0 after a save).
    virtual int modified_flag() const = 0;
    virtual void set_modified_flag(int flag) = 0;
    virtual void save_Execute() = 0;
    // Row 0 of the datasheet grid (column 0 first): the column titles that
    // the options dialog lists.
    virtual std::vector<std::string> title_row() const = 0;
    // The grid's row count and one cell's text (row 0 the titles).
    virtual int row_count() const = 0;
    virtual std::string cell(int column, int row) const = 0;
};

// What the main window uses of the toolbox frame.
class toolbox_frame_host {
public:
    virtual ~toolbox_frame_host() = default;
    virtual QWidget* widget() = 0;
    virtual void BuildTree() = 0;
};

struct main_window_frames {
    std::function<borehole_manager_frame_host*(QWidget* parent)> make_borehole_manager;
    std::function<utilities_frame_host*(QWidget* parent)> make_utilities;
    std::function<toolbox_frame_host*(QWidget* parent)> make_toolbox;
};

// The frames in use are core_ui_hooks().frames (core/ui/ui_services.h).
