#pragma once
// The progress window that long database jobs and the command-file
// processor show, and the "Cancel Options ..." dialog behind every Cancel
// button.
#include <QDialog>
#include <functional>
#include <memory>

#include "core/status.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TStatusForm : public QDialog {
    Q_OBJECT
public:
    // Replaces the current status monitor with its own while it lives;
    // the one it replaced is set to done and made current again after.
    TStatusForm();
    ~TStatusForm() override;

    void SetStatusText(const std::string& text);
    void SetStatusProgress(double fraction);
    void CancelButtonClick();

    enum class cancel_result { none, cancel, abort };
    cancel_result result() const { return result_; }

private:
    QLabel* message_panel_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::unique_ptr<status_panel> panel_adapter_;
    std::unique_ptr<status_gauge> gauge_adapter_;
    std::unique_ptr<TStatusMonitor> own_monitor_;
    TStatusMonitor* previous_monitor_ = nullptr;
    cancel_result result_ = cancel_result::none;
};

// The three choices of the "Cancel Options ..." dialog.
class TAbortForm : public QDialog {
    Q_OBJECT
public:
    TAbortForm();
    bool result_value = false;
};

// Shows the Cancel Options dialog: true for "Abort current task.", false
// for "Resume processing." or a closed dialog; "Terminate program." ends
// the process at once.
bool confirm_abort();

// Tests and unattended runs answer the Cancel Options dialog through
// core_ui_hooks().confirm_abort_answer instead of a window.

void show_status_form(const std::string& title);
void close_status_form();
TStatusForm* status_form();
