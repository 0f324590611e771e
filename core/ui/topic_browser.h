#pragma once
// The topic browser: a tree of topics read from the plain-text topic
// list InfoBase.txt beside a pane that shows the topic pages. A topic
// may link to an HTML page, shown in the pane, or to another document or
// a web address, handed to the desktop's default program. Links never
// start programs: every target passes check_shell_target first.
//
// The topic list holds one topic per line:
// - a line shorter than 9 characters is skipped;
// - the number of leading blanks is the topic's level, 0 to 8; a level-n
//   line becomes the last child of the most recent line of level n - 1;
//   a line with 9 or more leading blanks is refused with the message
//   "Error: Max tree limbs exceeded." and skipped;
// - the text after the first "|" (trimmed of blanks and control
//   characters) is the link, the text before it the caption.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QSplitter;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

inline constexpr int max_topic_level = 8;

// One topic of the list.
struct topic_entry {
    int level = 0;    // the line's leading blanks
    int parent = -1;  // index of the parent topic; -1 for a top-level topic
    std::string caption;
    std::string link; // empty when the line has none
};

struct topic_list {
    std::vector<topic_entry> entries;  // in file order
    std::vector<int> refused_lines;    // line numbers (from 1) with too many leading blanks
};

// Reads the topic list's text (LF or CR LF line ends). A line whose
// level has no line of level n - 1 before it becomes the child of the
// closest line before it with a lower level, or a top-level topic when
// there is none.
topic_list parse_topic_list(const std::string& text);

// The topic list of the installation: program_folder + "Help/InfoBase.txt",
// found without regard to case.
std::string topic_list_file_name();

// What a topic's link leads to.
enum class topic_link_kind {
    none,        // no link
    page,        // a local HTML page for the browser pane
    document,    // a local document for its default program
    web_address, // an http or https address for the web browser
    refused      // anything else: not found, a program, a script, another scheme
};

struct topic_link_target {
    topic_link_kind kind = topic_link_kind::none;
    // The page's or document's absolute path, or the web address.
    std::string location;
    // The part after "#" of a local page link, without the "#".
    std::string fragment;
    // Why a refused link is not opened, for the user.
    std::string refusal;
};

// Decides what link leads to. A link that contains ".htm" (in any case)
// is a page; a page that is a web address goes to the web browser, since
// the pane shows local pages only. Relative paths are taken from
// base_folder (the topic list's folder) without regard to case, with
// "\" read as "/".
topic_link_target resolve_topic_link(const std::string& link, const std::string& base_folder);

class TInfoBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoBaseForm(const std::string& topic_list_path, QWidget* parent = nullptr);

    const std::string& topic_list_path() const { return topic_list_path_; }

    // Clears the tree and reads the topic list into it. False, with the
    // tree empty, when the file cannot be read.
    bool load_topic_list();

    // Handlers of the tree and the buttons.
    void TreeClick(QTreeWidgetItem* item);
    void TreeToggleCheckbox();
    void ExpandButtonClick();
    void CollapseButtonClick();
    void EditButtonClick();
    void ReloadButtonClick();

    // Opens a link of a topic or of the page in the pane, taking relative
    // paths from base_folder.
    void open_link(const std::string& link, const std::string& base_folder);

    // What hands documents and web addresses to their programs
    // (open_with_shell unless replaced, as tests do).
    void set_shell_opener(std::function<void(const std::string&)> opener) { shell_opener_ = std::move(opener); }

    QTreeWidget* Tree() const { return tree_; }
    QTextBrowser* Browser() const { return browser_; }

    // The link text a tree node holds (empty for none).
    static std::string node_link(const QTreeWidgetItem* item);

private:
    void show_page(const std::string& file, const std::string& fragment);
    void browser_link_clicked(const QUrl& url);

    std::string topic_list_path_;
    std::function<void(const std::string&)> shell_opener_;
    QTreeWidget* tree_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QPushButton* collapse_button_ = nullptr;
    QPushButton* expand_button_ = nullptr;
    QPushButton* edit_button_ = nullptr;
    QPushButton* reload_button_ = nullptr;
    // The node a mouse press started on and its check state then: a click
    // that only toggled the check box is not also a click on the topic.
    QTreeWidgetItem* pressed_item_ = nullptr;
    int pressed_check_state_ = 0;
};

// Shows the topic browser on the topic list modally. A list that cannot
// be opened is reported as a file error and gives false before any form
// is shown. In batch mode, and where nobody can see a window, the form is
// loaded but not shown, so nothing waits.
bool show_topic_browser(const std::string& topic_list_path);
