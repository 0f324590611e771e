#pragma once
// The "Data Converter" form TfrmLoad: the progress window in which the
// Borehole Manager runs an import or export command with the project
// database disconnected. While it lives its own status monitor is the
// program's current one. Its one button goes OK -> Cancel -> Exit.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TStatusMonitor;
class status_gauge;
class status_panel;

class TfrmLoad : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoad(QWidget* parent = nullptr);
    ~TfrmLoad() override;

    // Stores the command and its status text, makes OkButtonClick the
    // button's handler, starts the timer and shows the form modally.
    // Where no window can be shown the command runs at once.
    void Run(const std::string& command, const std::string& status_text);
    // Shows the form modally with the handler and timer as they are set.
    void run_modal();
    void Timer1Timer();
    void OkButtonClick();
    void CancelButtonClick();
    void SetCancelMode();
    void ExitClick();
    // The BH-file import of the file list into the connection string's
    // database.
    void OkButtonTImportBHClick();
    // The button's click handler.
    void set_button_handler(std::function<void()> handler) { handler_ = std::move(handler); }
    // A progress window only: no button, shown without waiting.
    void show_progress_only();

    QLabel* pnlStatus = nullptr;
    QProgressBar* StatusGauge = nullptr;
    QPushButton* TheButton = nullptr;
    QTimer* Timer1 = nullptr;

    std::string command;
    std::string status_text;
    std::string connection_string;
    std::vector<std::string> file_list;
    TStatusMonitor* monitor() const { return monitor_.get(); }

private:
    // Makes TheButton the Exit button, waits 500 ms.
    void end_run();
    TStatusMonitor* previous_monitor_ = nullptr;
    std::unique_ptr<status_panel> panel_;
    std::unique_ptr<status_gauge> gauge_;
    std::unique_ptr<TStatusMonitor> monitor_;
    std::function<void()> handler_;
};

// After an import: asks whether to update the project dimensions (never
// in batch mode or without the main window).
void offer_project_dimension_update();
