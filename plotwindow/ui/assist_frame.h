#pragma once
// The help pane: a browser of the installed Help pages with Back,
// Forward, Refresh and Index. Pages are shown from the installation only;
// a page that is not installed shows Tables/no_internet.htm.
#include <QWidget>
#include <string>

class QTextBrowser;
class QToolButton;

// The file a topic ("file.htm#anchor") is shown from: the page in the
// Help folder (found without regard to case), else the program folder's
// Tables/no_internet.htm; the anchor is kept.
std::string assist_topic_location(const std::string& topic);

class TAssistFrame : public QWidget {
public:
    explicit TAssistFrame(QWidget* parent = nullptr);
    // Does nothing in batch mode; otherwise remembers the topic for
    // Refresh and shows it.
    void ShowTopic(const std::string& topic);
    const std::string& topic() const { return topic_; }
    QTextBrowser* browser() const { return browser_; }

private:
    void show_location(const std::string& location);
    std::string topic_;
    QTextBrowser* browser_ = nullptr;
};
