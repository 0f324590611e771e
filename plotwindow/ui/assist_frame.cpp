#include "plotwindow/ui/assist_frame.h"

#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/number_text.h"

std::string assist_topic_location(const std::string& topic)
{
    const std::string lowered = lower_case(topic);
    const size_t hash = lowered.find('#');
    const std::string file = lowered.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? std::string() : lowered.substr(hash + 1);
    std::string found;
    // Only a plain file name of the Help folder is looked up.
    if (!file.empty() && file.find('/') == std::string::npos && file.find('\\') == std::string::npos)
        found = find_file_ignoring_case(program_folder, "Help/" + file);
    if (found.empty() || !std::filesystem::is_regular_file(found)) {
        found = find_file_ignoring_case(program_folder, "Tables/no_internet.htm");
        if (found.empty()) found = program_folder + "Tables/no_internet.htm";
    }
    return anchor.empty() ? found : found + "#" + anchor;
}

TAssistFrame::TAssistFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName("Assist");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("Browser");
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto add = [&](const char* name, const char* caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(caption);
        buttons->addWidget(b);
        return b;
    };
    connect(add("BackButton", "Back"), &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(add("ForwardButton", "Forward"), &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(add("RefreshButton", "Refresh"), &QToolButton::clicked, this, [this] {
        if (!topic_.empty()) show_location(assist_topic_location(topic_));
    });
    connect(add("IndexButton", "Index"), &QToolButton::clicked, this,
            [this] { show_location(assist_topic_location("index.htm")); });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
}

void TAssistFrame::ShowTopic(const std::string& topic)
{
    if (batch_mode) return;
    topic_ = topic;
    show_location(assist_topic_location(topic));
}

void TAssistFrame::show_location(const std::string& location)
{
    const size_t hash = location.find('#');
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(location.substr(0, hash)));
    if (hash != std::string::npos) url.setFragment(QString::fromStdString(location.substr(hash + 1)));
    browser_->setSource(url);
}
