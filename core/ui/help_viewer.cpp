/*
 * Shows help pages in a single window shared by all requests. A request first finds its page in
 * the help folder and reports a missing one; otherwise it reuses the open window or creates one,
 * then loads the page and brings the window to the front.
 */
#include "core/ui/help_viewer.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>

#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/ui/shell_open.h"
#include "core/ui/window_layout.h"
#include "widgets/ui_platform.h"

namespace {
// Turns null by itself when the window is deleted on closing, so the next request builds a new one
// instead of using a dead pointer.
QPointer<QTextBrowser> g_window;
} // namespace

std::string help_contents_file() { return help_folder() + "index.htm"; }

// The page is checked before the display, so a missing page is reported through message_box even
// where no window can be shown.
void show_help_topic(const std::string& topic_file)
{
    const std::string page = find_file_ignoring_case(help_folder(), topic_file);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(page, ec)) {
        message_box(dialog_kind::information, "The help page " + page + " is not installed.");
        return;
    }
    if (!display_is_visible()) return;
    if (!g_window) {
        g_window = new QTextBrowser;
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle("Orvane/2006 Help");
        // Over the window that asked, on its screen and wholly inside it.
        QWidget* anchor = QApplication::activeWindow();
        // With no active window the primary screen serves as both anchor and limit; with no screen
        // at all, an assumed area of 800 by 600 does.
        QScreen* screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
        const QRect over = anchor ? anchor->frameGeometry() : area;
        const window_rect r = place_within(800, 600, {over.x(), over.y(), over.width(), over.height()},
                                           {area.x(), area.y(), area.width(), area.height()});
        g_window->setGeometry(r.left, r.top, r.width, r.height);
        // Pages of the Help folder show here; anything else goes to the
        // shell, which opens only documents and http(s) pages.
        g_window->setOpenLinks(false);
        QObject::connect(g_window, &QTextBrowser::anchorClicked, g_window, [](const QUrl& url) {
            const QString file = url.toLocalFile();
            if (url.isLocalFile() && (file.endsWith(".htm", Qt::CaseInsensitive) || file.endsWith(".html", Qt::CaseInsensitive)))
                g_window->setSource(url);
            else
                open_document(url.isLocalFile() ? file.toStdString() : url.toString().toStdString());
        });
    }
    // Runs for new and reused windows alike; a reused one may lie behind others, hence the raise
    // and activation.
    g_window->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

void show_help_contents() { show_help_topic("index.htm"); }
