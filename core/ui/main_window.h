#pragma once
// The main window of the program: the mode tabs with their hosted
// frames, the project-folder line, the dimensions panel and the status
// line with its progress gauge.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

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

// Runs a command file (the command-file processor installs it).
using command_file_runner = std::function<void(const std::string& file, bool ignore_prompts)>;
void set_command_file_runner(command_file_runner runner);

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

    page_index current_page() const;
    utilities_frame_host* QU() const { return qu_; }
    borehole_manager_frame_host* BM() const { return bm_; }
    bool restore_pending = false;
    bool after_batch_run = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_layout();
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
    QToolBar* tool_bar_ = nullptr;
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
