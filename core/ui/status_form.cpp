/*
 * Shows the progress of a long job and lets the user abort it. While a form exists, its own
 * monitor stands in for the global current_status_monitor, so text and progress sent there reach
 * the label and the bar through the two adapters. Cancel asks confirm_abort and records the answer
 * both in the monitor's state and in result(). One form is kept in g_status_form, and
 * show_status_form and close_status_form also pair the busy state.
 */
#include "core/ui/status_form.h"
#include "core/ui/status_adapters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "core/general_routines.h"
#include "widgets/ui_platform.h"
#include "core/ui/ui_services.h"

namespace {
TStatusForm* g_status_form = nullptr;

const char* const designed_caption = "Progress - Orvane/2006";


// Waits while keeping the windows alive.
void wait_pumping(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Each pass gives events up to 20 ms and then sleeps 10 ms, so the wait can overrun ms a
    // little.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}
} // namespace

TStatusForm::TStatusForm()
{
    setWindowTitle(designed_caption);
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel("Orvane/2006", this);
    layout->addWidget(product);
    message_panel_ = new QLabel(this);
    message_panel_->setObjectName("StatusMessagePanel");
    message_panel_->setMinimumWidth(360);
    layout->addWidget(message_panel_);
    auto* row = new QHBoxLayout;
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("StatusGauge");
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setToolTip("This graph shows how much of the current operation has been completed.");
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setToolTip("Click here to cancel the current operation.");
    connect(cancel_, &QPushButton::clicked, this, &TStatusForm::CancelButtonClick);
    row->addWidget(gauge_, 1);
    row->addWidget(cancel_);
    layout->addLayout(row);

    message_panel_->clear();
    if (current_status_monitor) {
        // The outgoing monitor is finished before it is replaced. With none current,
        // previous_monitor_ stays null and the destructor puts null back.
        current_status_monitor->SetState(TStatusState::done);
        previous_monitor_ = current_status_monitor;
    }
    own_monitor_ = std::make_unique<TStatusMonitor>();
    current_status_monitor = own_monitor_.get();
    panel_adapter_ = std::make_unique<label_status_panel>(message_panel_);
    gauge_adapter_ = std::make_unique<bar_status_gauge>(gauge_);
    own_monitor_->SetPanel(panel_adapter_.get());
    own_monitor_->SetGauge(gauge_adapter_.get());
}

TStatusForm::~TStatusForm()
{
    // The monitor holds plain pointers to the adapters, so it goes first, while they and the child
    // widgets behind them still exist.
    own_monitor_.reset();
    current_status_monitor = previous_monitor_;
}

void TStatusForm::SetStatusText(const std::string& text)
{
    if (current_status_monitor) current_status_monitor->SetText(text);
}

void TStatusForm::SetStatusProgress(double fraction)
{
    // The fraction runs from 0 to 1 and is rounded to a whole percent: 0.256 gives 26.
    if (current_status_monitor)
        current_status_monitor->SetProgress(static_cast<int>(std::nearbyint(fraction * 100.0)));
}

void TStatusForm::CancelButtonClick()
{
    // The result reads cancel while the question is open, then becomes abort or falls back to
    // none.
    result_ = cancel_result::cancel;
    if (confirm_abort()) {
        if (current_status_monitor) current_status_monitor->SetState(TStatusState::aborted);
        // Events keep running for half a second after the state changes; result() still says
        // cancel until the wait ends.
        wait_pumping(500);
        result_ = cancel_result::abort;
    } else {
        if (current_status_monitor) current_status_monitor->SetText("Abort cancelled.");
        result_ = cancel_result::none;
    }
}

TAbortForm::TAbortForm()
{
    setWindowTitle("Cancel Options ...");
    auto* layout = new QVBoxLayout(this);
    auto* abort_task = new QPushButton("Abort current task.", this);
    auto* terminate = new QPushButton("Terminate program.", this);
    auto* resume = new QPushButton("Resume processing.", this);
    layout->addWidget(abort_task);
    layout->addWidget(terminate);
    layout->addWidget(resume);
    connect(abort_task, &QPushButton::clicked, this, [this] {
        result_value = true;
        accept();
    });
    connect(resume, &QPushButton::clicked, this, [this] {
        result_value = false;
        accept();
    });
    connect(terminate, &QPushButton::clicked, this, [] {
        status_message("Program terminated by the user.");
        // _Exit skips destructors and exit handlers, so the message has to be sent before it.
        std::_Exit(EXIT_SUCCESS);
    });
}

bool confirm_abort()
{
    if (const auto& answer_of = core_ui_hooks().confirm_abort_answer) {
        // An installed hook replaces the dialog: negative ends the program, zero resumes, positive
        // aborts.
        const int answer = answer_of();
        if (answer < 0) {
            status_message("Program terminated by the user.");
            std::_Exit(EXIT_SUCCESS);
        }
        return answer > 0;
    }
    TAbortForm form;
    form.exec();
    return form.result_value;
}

void show_status_form(const std::string& title)
{
    // Closing an earlier form first keeps one form at a time and matches every begin_busy with an
    // end_busy.
    close_status_form();
    g_status_form = new TStatusForm;
    const QString designed = g_status_form->windowTitle();
    // Only the part before the dash is replaced: the title "Import" gives "Import - Orvane/2006".
    const int dash = designed.indexOf(" - ");
    g_status_form->setWindowTitle(QString::fromStdString(title) + (dash >= 0 ? designed.mid(dash) : QString()));
    begin_busy();
    // Without a visible display the form stays hidden but still serves as the current monitor.
    if (display_is_visible()) g_status_form->show();
}

void close_status_form()
{
    if (!g_status_form) return;
    delete g_status_form;
    g_status_form = nullptr;
    end_busy();
}

TStatusForm* status_form() { return g_status_form; }
