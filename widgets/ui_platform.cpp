#include "widgets/ui_platform.h"
#include "widgets/program_application.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/status.h"

namespace {
QPointer<QWidget> g_busy_window;
QPointer<QWidget> g_termination_target;
std::map<int, QCursor> g_cursors;
int g_signal_fds[2] = {-1, -1};
bool g_termination_pending = false;

void show_dialog(dialog_kind kind, const std::string& text)
{
    QWidget* parent = QApplication::activeWindow();
    const QString t = QString::fromStdString(text);
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case dialog_kind::warning: QMessageBox::warning(parent, title, t); break;
    case dialog_kind::error: QMessageBox::critical(parent, title, t); break;
    case dialog_kind::information: QMessageBox::information(parent, title, t); break;
    case dialog_kind::confirmation: QMessageBox::question(parent, title, t, QMessageBox::Ok); break;
    case dialog_kind::custom: QMessageBox::about(parent, title, t); break;
    }
}

// Texts from the program and its tables break lines with CR (and mark
// paragraphs with CR and a vertical tab); a Qt label breaks at LF.
QString display_text(const std::string& text)
{
    QString t = QString::fromStdString(text);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\v'), QLatin1Char('\n'));
    return t;
}

struct button_pair {
    dialog_button ours;
    QMessageBox::StandardButton qt;
};
constexpr button_pair button_pairs[] = {
    {dialog_button::yes, QMessageBox::Yes},           {dialog_button::no, QMessageBox::No},
    {dialog_button::ok, QMessageBox::Ok},             {dialog_button::cancel, QMessageBox::Cancel},
    {dialog_button::abort, QMessageBox::Abort},       {dialog_button::retry, QMessageBox::Retry},
    {dialog_button::ignore, QMessageBox::Ignore},     {dialog_button::all, QMessageBox::NoButton},
    {dialog_button::no_to_all, QMessageBox::NoToAll}, {dialog_button::yes_to_all, QMessageBox::YesToAll},
};

// A question with the caller's buttons, centred on the screen (no owner),
// captioned by its kind.
dialog_result ask_dialog(dialog_kind kind, const std::string& text, dialog_buttons buttons,
                         dialog_result default_result)
{
    QMessageBox box;
    switch (kind) {
    case dialog_kind::warning: box.setIcon(QMessageBox::Warning); box.setWindowTitle("Warning"); break;
    case dialog_kind::error: box.setIcon(QMessageBox::Critical); box.setWindowTitle("Error"); break;
    case dialog_kind::information: box.setIcon(QMessageBox::Information); box.setWindowTitle("Information"); break;
    case dialog_kind::confirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle("Confirm"); break;
    case dialog_kind::custom: box.setWindowTitle(QApplication::applicationDisplayName()); break;
    }
    if (!message_dialog_caption().empty()) box.setWindowTitle(QString::fromStdString(message_dialog_caption()));
    box.setText(display_text(text));
    if (buttons.empty()) buttons = dialog_button::ok;
    std::map<QAbstractButton*, dialog_result> results;
    for (const auto& pair : button_pairs) {
        if (!buttons.has(pair.ours)) continue;
        QAbstractButton* button = nullptr;
        // "All" has no standard button of its own.
        if (pair.ours == dialog_button::all) button = box.addButton("&All", QMessageBox::AcceptRole);
        else button = box.addButton(pair.qt);
        results[button] = dialog_button_result(pair.ours);
        if (dialog_button_result(pair.ours) == default_result)
            if (auto* push = qobject_cast<QPushButton*>(button)) box.setDefaultButton(push);
    }
    box.exec();
    const auto it = results.find(box.clickedButton());
    // Closed with Escape and no Cancel button: nothing was chosen.
    return it == results.end() ? dialog_result::none : it->second;
}

// After a catastrophic error the main window closes the ordinary way,
// through its close query, once the current event is done; then the
// program ends. When the user keeps the window open from the close
// query (Cancel on unsaved work), the program goes on so that the work
// can be saved. Before the message loop runs there is no window and no
// unsaved work: the program exits at once.
void end_program()
{
    status_message("The program ends after a catastrophic error.");
    if (QThread::currentThread()->loopLevel() == 0 && !g_termination_target)
        std::exit(EXIT_FAILURE);
    QMetaObject::invokeMethod(qApp, [] {
        if (g_termination_target && !g_termination_target->close()) {
            status_message("The program goes on: its main window was not closed.");
            return;
        }
        QCoreApplication::exit(EXIT_FAILURE);
    }, Qt::QueuedConnection);
}

void set_busy(bool busy)
{
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
    if (g_busy_window) g_busy_window->setEnabled(!busy);
}

void default_cursor()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// Status lines come thousands a second from a command file; events are
// let through at most every few milliseconds, which keeps the windows
// responsive and a Cancel prompt at a fraction of the cost.
int g_geometry_event_depth = 0;

bool is_geometry_event(QEvent::Type type)
{
    switch (type) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::Paint:
    case QEvent::UpdateRequest: return true;
    default: return false;
    }
}

void pump()
{
    if (g_geometry_event_depth > 0) return;
    static QElapsedTimer since_last;
    if (since_last.isValid() && since_last.nsecsElapsed() < 4'000'000) return;
    QCoreApplication::processEvents();
    since_last.start();
}

// Seconds that a SIGTERM waits for the event loop before it ends the
// process; 0 waits for ever.
unsigned g_unresponsive_seconds = 0;

void on_signal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signal_fds[0], &byte, 1);
    if (g_unresponsive_seconds > 0) ::alarm(g_unresponsive_seconds);
}

// The event loop did not take the request in time: the process ends as an
// unhandled SIGTERM ends it.
void on_unanswered_termination(int)
{
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
}
} // namespace

bool display_is_visible()
{
    const QString name = QGuiApplication::platformName();
    return name != "offscreen" && name != "minimal";
}

void install_ui_handlers()
{
    if (display_is_visible()) {
        core_hooks().message_box = show_dialog;
        core_hooks().message_dialog = ask_dialog;
    }
    core_hooks().reset_screen_cursor = default_cursor;
    set_program_end_handler(end_program);
    core_hooks().event_pump = pump;
    core_hooks().busy = set_busy;
    core_hooks().default_cursor = default_cursor;
}

void set_busy_window(QWidget* window) { g_busy_window = window; }

void install_zoom_cursor()
{
    // A magnifying glass, hot spot in the middle of the lens.
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.end();
    g_cursors[1] = QCursor(pix, 12, 12);
    default_cursor();
}

const QCursor& screen_cursor(int number)
{
    static const QCursor arrow(Qt::ArrowCursor);
    const auto it = g_cursors.find(number);
    return it == g_cursors.end() ? arrow : it->second;
}

void install_termination_handler(unsigned unresponsive_seconds)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_fds) != 0)
        return;
    g_unresponsive_seconds = unresponsive_seconds;
    if (unresponsive_seconds > 0) {
        struct sigaction alarm_action{};
        alarm_action.sa_handler = on_unanswered_termination;
        sigemptyset(&alarm_action.sa_mask);
        ::sigaction(SIGALRM, &alarm_action, nullptr);
    }
    auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        // The event loop answers: the close query takes its time.
        if (g_unresponsive_seconds > 0) ::alarm(0);
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signal_fds[1], &byte, 1);
        // A command-file run under way ends at its next line.
        termination_requested = true;
        if (g_termination_target) {
            // A close that the user cancels has answered the request: the
            // computations after it run again.
            if (!g_termination_target->close()) termination_requested = false;
        } else if (QApplication::activeModalWidget()) {
            // A message or question before the main window (the first
            // start's copy, a failed start-up step) waits for an answer
            // that may never come: there is no window to close yet and
            // nothing of the session to save, so the program ends as an
            // unhandled SIGTERM ends it.
            status_message("SIGTERM while a message waited for an answer before the main window: the program ends.");
            ::signal(SIGTERM, SIG_DFL);
            ::raise(SIGTERM);
        } else {
            // Before the main window runs, the request waits for it.
            g_termination_pending = true;
        }
    });
    struct sigaction sa{};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}

void set_termination_target(QWidget* window)
{
    g_termination_target = window;
    if (window && g_termination_pending) {
        g_termination_pending = false;
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}

namespace {
std::string g_application_hint;
} // namespace

void set_application_hint(const std::string& text)
{
    g_application_hint = text;
    if (const auto& show = core_hooks().application_hint) show(text);
}

const std::string& application_hint() { return g_application_hint; }


bool program_application::notify(QObject* receiver, QEvent* event)
{
    if (!is_geometry_event(event->type())) return QApplication::notify(receiver, event);
    ++g_geometry_event_depth;
    struct leave {
        ~leave() { --g_geometry_event_depth; }
    } on_exit;
    return QApplication::notify(receiver, event);
}
