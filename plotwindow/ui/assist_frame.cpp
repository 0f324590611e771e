/*
 * Finds the page for a help topic and shows it in a small browser pane. A topic is split at its
 * first '#' into a file and an anchor. The installed page is preferred, then an online address,
 * then a fixed fallback page. ShowTopic remembers the topic and passes the resolved address on,
 * and Refresh later resolves that same topic again. Online addresses leave the pane through a
 * callback or the desktop, while file locations are loaded into the browser.
 */
#include "plotwindow/ui/assist_frame.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"

std::string assist_topic_location(const std::string& topic)
{
    // The whole topic is lower-cased, anchor included: "Index.HTM#Top" becomes the file
    // "index.htm" and the anchor "top". Without a '#', substr takes the whole text as the file.
    const std::string lowered = lower_case(topic);
    const size_t hash = lowered.find('#');
    const std::string file = lowered.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? std::string() : lowered.substr(hash + 1);
    std::string found;
    // Only a plain file name of the Help folder is looked up.
    if (!file.empty() && file.find('/') == std::string::npos && file.find('\\') == std::string::npos)
        found = find_file_ignoring_case(program_folder, "Help/" + file);
    // An empty topic, a name with a path separator and a folder of that name all end here, so
    // asking for "" yields the fallback page.
    if (found.empty() || !std::filesystem::is_regular_file(found)) {
        found = find_file_ignoring_case(program_folder, "Tables/no_internet.htm");
        // If even the fallback page can't be found, its expected path is returned, so the result
        // is never empty.
        if (found.empty()) found = program_folder + "Tables/no_internet.htm";
    }
    return anchor.empty() ? found : found + "#" + anchor;
}

std::string help_topic_address(const std::string& topic)
{
    const std::string lowered = lower_case(topic);
    const size_t hash = lowered.find('#');
    const std::string file = lowered.substr(0, hash);
    // The anchor is left off for this lookup so that the result can be compared with the plain
    // fallback path; line by line it is added back at the end.
    const std::string local = assist_topic_location(file);
    const std::string no_internet = assist_topic_location("");
    std::string address = local;
    // The connection is tested only after the local lookup has failed and a file name is present.
    // The test of global_obj has to stand before the use of its online address.
    if (local == no_internet && !file.empty() && internet_connected() && global_obj &&
        global_obj->online_help_base.rfind("https://", 0) == 0 && file.find("..") == std::string::npos)
        address = global_obj->online_help_base + file;
    if (hash != std::string::npos) address += "#" + lowered.substr(hash + 1);
    return address;
}

TAssistFrame::TAssistFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName("Assist");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox("More Information", this);
    group->setObjectName("GroupBox");
    outer->addWidget(group);
    auto* layout = new QVBoxLayout(group);
    auto* buttons = new QHBoxLayout;
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("Browser");
    // Links between pages are followed inside the pane; external ones are not handed to the
    // desktop by the browser itself.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto add = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        buttons->addWidget(b);
        return b;
    };
    back_ = add("BackButton", "Back");
    forward_ = add("ForwardButton", "Forward");
    // There is no history yet, so both buttons start disabled; from then on the browser's
    // availability signals switch them.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    // Refresh goes back to the last topic given to ShowTopic, not to a page reached by a link, and
    // resolves it anew, so a change in the connection can change what is shown.
    connect(add("RefreshButton", "Refresh"), &QToolButton::clicked, this, [this] {
        if (!topic_.empty()) show_address(help_topic_address(topic_));
    });
    connect(add("IndexButton", "Index"), &QToolButton::clicked, this, [this] {
        if (!index_address_.empty()) show_address(index_address_);
        else show_location(assist_topic_location("index.htm"));
    });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
}

void TAssistFrame::ShowTopic(const std::string& topic)
{
    if (batch_mode) return;
    topic_ = topic;
    show_address(help_topic_address(topic));
}

void TAssistFrame::show_address(const std::string& address)
{
    // An online address opens outside and the pane keeps its present page.
    if (address.rfind("https://", 0) == 0) {
        if (open_online) open_online(address);
        else QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
        return;
    }
    show_location(address);
}

void TAssistFrame::show_location(const std::string& location)
{
    const size_t hash = location.find('#');
    // The anchor must be split off first, because fromLocalFile would take '#' as part of the file
    // name.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(location.substr(0, hash)));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(location.substr(hash + 1)));
    browser_->setSource(url);
}
