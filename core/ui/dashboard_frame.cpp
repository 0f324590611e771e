/*
 * Shows local HTML pages in a browser below a toolbar of four actions. The constructor wires
 * everything but loads no page; Load has to follow to show the start page and to give Index its
 * address. Links are sorted by kind in one handler, and the browser's history drives Back and
 * Forward.
 */
#include "core/ui/dashboard_frame.h"

#include <QAction>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/ui/shell_open.h"

namespace {
// The maker's web start page, opened by Index.
constexpr const char* maker_start_page = "https://www.quenmark.example/orvane2006/";
} // namespace

TDashBoardFrame::TDashBoardFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    BackAction = bar->addAction("&Back", this, &TDashBoardFrame::BackActionExecute);
    ForwardAction = bar->addAction("&Forward", this, &TDashBoardFrame::ForwardActionExecute);
    RefreshAction = bar->addAction("&Refresh", this, &TDashBoardFrame::RefreshActionExecute);
    IndexAction = bar->addAction("&Index", this, &TDashBoardFrame::IndexActionExecute);
    // There is no history yet; from here on the browser's signals, connected below, switch both
    // actions.
    BackAction->setEnabled(false);
    ForwardAction->setEnabled(false);
    layout->addWidget(bar);
    Browser = new QTextBrowser(this);
    Browser->setObjectName("Browser");
    // Local pages show here; web addresses and documents go to the shell,
    // which opens only documents and http(s) pages.
    Browser->setOpenLinks(false);
    // The tests run in order: a local .htm or .html file replaces the page, a bare "#top" has no
    // scheme and scrolls within it, and the rest leaves the browser, a local "a.pdf" as a path and
    // a web link as its full address.
    connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() && url.toLocalFile().endsWith(".htm", Qt::CaseInsensitive)) Browser->setSource(url);
        else if (url.isLocalFile() && url.toLocalFile().endsWith(".html", Qt::CaseInsensitive)) Browser->setSource(url);
        else if (url.scheme().isEmpty() && !url.fragment().isEmpty()) Browser->scrollToAnchor(url.fragment());
        else open_document(url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString());
    });
    connect(Browser, &QTextBrowser::backwardAvailable, BackAction, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardAction, &QAction::setEnabled);
    layout->addWidget(Browser);
}

// In batch mode it returns before the address is set, so Index then does nothing either.
void TDashBoardFrame::Load()
{
    if (batch_mode) return;
    const std::string page = find_file_ignoring_case(program_folder, "Tables/initial_page.htm");
    Browser->setSource(QUrl::fromLocalFile(QString::fromStdString(page)));
    index_address = maker_start_page;
}

void TDashBoardFrame::BackActionExecute() { Browser->backward(); }
void TDashBoardFrame::ForwardActionExecute() { Browser->forward(); }
void TDashBoardFrame::RefreshActionExecute() { Browser->reload(); }
void TDashBoardFrame::IndexActionExecute()
{
    if (!index_address.empty()) open_document(index_address);
}
