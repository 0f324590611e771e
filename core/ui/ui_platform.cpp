/*
 * Connects the core's message, busy, cursor and event hooks to Qt, and turns SIGTERM into an
 * ordinary close of a window. The signal handler only writes a byte to a socket pair; a notifier
 * in the event loop reads it and closes the registered window, or remembers the request until
 * set_termination_target names one. The QApplication must exist before the termination handler is
 * installed, since it owns the notifier.
 */
#include "core/ui/ui_platform.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/status.h"

namespace {
// QPointer turns null when the widget is destroyed, so neither pointer can dangle.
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

void set_busy(bool busy)
{
    // Override cursors stack, so each busy call needs a matching release.
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
    if (g_busy_window) g_busy_window->setEnabled(!busy);
}

void default_cursor()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void pump() { QCoreApplication::processEvents(); }

void on_signal(int)
{
    // A signal handler may call write(), but not Qt.
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signal_fds[0], &byte, 1);
}
} // namespace

bool display_is_visible()
{
    const QString name = QGuiApplication::platformName();
    return name != "offscreen" && name != "minimal";
}

void install_ui_handlers()
{
    // Without a visible display the modal dialogs stay uninstalled, as nobody could close them.
    if (display_is_visible())
        set_message_box_handler(show_dialog);
    set_event_pump(pump);
    set_busy_handler(set_busy);
    set_default_cursor_handler(default_cursor);
}

void set_busy_window(QWidget* window) { g_busy_window = window; }

void install_zoom_cursor()
{
    // A magnifying glass, hot spot in the middle of the lens.
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // A 4-wide white stroke under a 2-wide black one leaves a light rim, so the glass also shows
    // on dark backgrounds.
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

// Looks up with find, so an unknown number gives the arrow and adds no empty entry.
const QCursor& screen_cursor(int number)
{
    static const QCursor arrow(Qt::ArrowCursor);
    const auto it = g_cursors.find(number);
    return it == g_cursors.end() ? arrow : it->second;
}

void install_termination_handler()
{
    // The descriptors must be ready before sigaction lets on_signal write to them. If the pair
    // cannot be made, SIGTERM keeps its previous handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_fds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signal_fds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signal_fds[1], &byte, 1);
        // Before the main window runs, the request waits for it.
        if (g_termination_target) g_termination_target->close();
        else g_termination_pending = true;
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
        // Queued, so the window closes from the event loop and not inside this call.
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}
