#pragma once
// The help pane: a browser of the installed Help pages with Back,
// Forward, Refresh and Index. Pages are shown from the installation only;
// a page that is not installed shows Tables/no_internet.htm.
#include <QWidget>
#include <functional>
#include <string>

class QTextBrowser;
class QToolButton;

// The file a topic ("file.htm#anchor") is shown from: the page in the
// Help folder (found without regard to case), else the program folder's
// Tables/no_internet.htm; the anchor is kept.
std::string assist_topic_location(const std::string& topic);

// The address a topic is shown from: the page of the Help folder when it
// is installed; otherwise the online help address + topic when there is a
// connection and that address is https, else Tables/no_internet.htm. The
// topic is lower-cased and its anchor kept.
std::string help_topic_address(const std::string& topic);

class TAssistFrame : public QWidget {
public:
    explicit TAssistFrame(QWidget* parent = nullptr);
    // Does nothing in batch mode; otherwise remembers the topic for
    // Refresh and shows it.
    void ShowTopic(const std::string& topic);
    const std::string& topic() const { return topic_; }
    QTextBrowser* browser() const { return browser_; }
    // The page the Index button shows; without one the help contents.
    void set_index_address(const std::string& address) { index_address_ = address; }
    // The addresses of online topics open in the user's browser through
    // this routine (the desktop's own when empty); the pane itself shows
    // local pages only.
    std::function<void(const std::string& address)> open_online;

private:
    void show_address(const std::string& address);
    void show_location(const std::string& location);
    std::string topic_;
    std::string index_address_;
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
};
