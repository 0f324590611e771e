#pragma once
// The main window of the program: the mode tabs with their hosted
// frames, the project-folder line, the dimensions panel, the main menu
// and tool bar, and the status line with its progress gauge.
//
// The main menu and the tool bar are built from the tables of
// core/ui/main_menu.h. Their Borehole Manager and utilities items are
// the frames' own actions, linked by object name: every action that a
// frame gives through main_menus() (the menus' own actions and those of
// their submenus included) and tool_buttons() is found under its
// objectName(). An item whose action a frame does not give is left out.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/observer.h"
#include "core/status.h"

class QCheckBox;
class QLabel;
class QAction;
class QMenu;
class QToolBar;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QWidget;
class TDashBoardFrame;
class TProjectDimensionsFrame;
class TTablesFrame;
class borehole_manager_frame_host;
class toolbox_frame_host;
class utilities_frame_host;
class frame_commands;
struct menu_node;
struct window_action_def;

// The command line's file is run through core_ui_hooks().run_command_file
// (core/ui/ui_services.h), which the command-file processor installs.

// The program's main window while there is one, else null.
class TOV;
TOV* main_window();

class TOV : public QMainWindow, public IObserver {
    Q_OBJECT
public:
    enum page_index { bm_page = 0, qu_page, tools_page, tables_page, dashboard_page };

    // Follows the project changes that subject announces (it may be null).
    explicit TOV(ISubject* subject = nullptr);
    ~TOV() override;

    // A project change: refreshes the caption, project label and the
    // Borehole Manager's count.
    void Update(IInterface* subject) override;
    void ProjectChanged();
    void RefreshDimensions();

    void UpdateCaption();
    void switch_primary_mode();
    void switch_to_borehole_manager();
    void switch_to_quenmark_utilities();
    void define_project_folder();
    void refresh_dimensions_frame();
    void TileWindows();
    void CascadeWindows();
    void RestoreDefaultSettings();
    void window_Update();
    void WindowItemClick(const QString& caption);
    // A hint that begins with ":" (and is not ":" alone) names a help topic.
    void ShowHint(const std::string& hint);
    const std::string& current_help_topic() const { return help_topic_; }

    // Asks the window to close once the current event is done; a close
    // asked for while a command file runs ends the creation early.
    void post_close();
    // The questions of closing the program alone (unsaved datasheet, the
    // Borehole Manager's, each plot window's, which closes as it is
    // answered), asked also while a command file runs: true when the
    // program may end.
    bool close_questions();

    // The window's own actions by name (null for an unknown name).
    QAction* window_action(const std::string& name) const;
    // The Recent submenu of the utilities File menu (null when the
    // utilities frame gives no Recent action).
    QMenu* recent_menu() const { return recent_menu_; }

    page_index current_page() const;
    utilities_frame_host* QU() const { return qu_; }
    borehole_manager_frame_host* BM() const { return bm_; }
    bool restore_pending = false;
    bool after_batch_run = false;

signals:
    // The window has closed for good (its close query let it): the
    // program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_layout();
    void create_window_actions();
    void build_main_menu();
    void build_tool_bar();
    void add_menu_items(QMenu* menu, const std::vector<menu_node>& items, bool experimental);
    QAction* item_action(const menu_node& node, QMenu* menu, bool experimental);
    QAction* frame_action(const menu_node& node) const;
    void run_window_action(const window_action_def& action);
    void run_own_action(const std::string& name);
    void run_experimental_item(const std::string& caption);
    void run_command_with_options(const std::string& menu, const std::string& command);
    void run_command(const std::string& command);
    void run_after_designer(bool three_d, const std::string& command);
    void FormCreate();
    void FormCloseQuery(bool& can_close);
    void FormClose();
    void FormDestroy();
    void regenerate_form();
    void CancelButtonClick();

    QTabBar* mode_tabs_ = nullptr;
    QStackedWidget* main_pages_ = nullptr;
    QLabel* project_label_ = nullptr;
    QWidget* top_panel_ = nullptr;
    TProjectDimensionsFrame* dim_frame_ = nullptr;
    QLabel* open_paren_label_ = nullptr;
    QCheckBox* display_dimensions_ = nullptr;
    QCheckBox* advanced_options_ = nullptr;
    QMenu* tools_menu_ = nullptr;
    QMenu* window_menu_ = nullptr;
    QMenu* experimental_menu_ = nullptr;
    QMenu* help_menu_ = nullptr;
    QAction* window_tile_ = nullptr;
    QAction* window_cascade_ = nullptr;
    QAction* window_divider_ = nullptr;
    QMenu* recent_menu_ = nullptr;
    QMenu* grafix_menu_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    std::map<std::string, QAction*> own_actions_;
    // The frames' actions by object name, found in the menus and buttons
    // that each frame gives.
    std::map<std::string, QAction*> bm_actions_, qu_actions_;
    QList<QMenu*> bm_menus_, qu_menus_;
    QList<QAction*> bm_buttons_, qu_buttons_;
    std::string help_topic_;
    QLabel* status_text_ = nullptr;
    QProgressBar* status_gauge_ = nullptr;
    QPushButton* cancel_button_ = nullptr;

    borehole_manager_frame_host* bm_ = nullptr;
    utilities_frame_host* qu_ = nullptr;
    toolbox_frame_host* tools_ = nullptr;
    TTablesFrame* tables_ = nullptr;
    TDashBoardFrame* dashboard_ = nullptr;

    std::unique_ptr<status_panel> panel_adapter_;
    std::unique_ptr<status_gauge> gauge_adapter_;
    std::unique_ptr<TStatusMonitor> monitor_;
    ISubject* subject_ = nullptr;
    bool close_posted_ = false;
    bool closed_ = false;
};
