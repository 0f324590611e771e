/*
 * Turns a plain-text list into a tree of topics and opens what the topics link to. load_topic_list
 * reads the file, parse_topic_list gives entries whose parents come before them, and each becomes
 * a tree node carrying its link. Clicks and check boxes in the tree and links clicked in a page
 * all go through open_link, where resolve_topic_link settles whether the target is shown in the
 * pane, handed to shell_opener_, reported as refused or ignored. The constructor leaves the tree
 * empty, so show_topic_browser loads the list before it runs the form.
 */
#include "core/ui/topic_browser.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/ui/shell_open.h"
#include "widgets/ui_platform.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

// The tree node's data slot for the link: load_topic_list writes it and node_link reads it.
constexpr int link_role = Qt::UserRole;
constexpr size_t shortest_topic_line = 9;

// Characters, not bytes: a caption may hold accented letters.
size_t utf8_length(const std::string& text)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "é" is C3 A9, where C3
    // counts and A9 does not, giving 1.
    size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

bool contains_page_extension(const std::string& link)
{
    return lower_case(link).find(".htm") != std::string::npos;
}

bool is_page_file(const std::string& path)
{
    const std::string ext = lower_case(fs::path(path).extension().string());
    return ext == ".htm" || ext == ".html";
}

// A nonzero shell_result is turned into its error text; with 0 the reason is taken from
// checked.refusal.
topic_link_target refused_link(const shell_target& checked)
{
    topic_link_target t;
    t.kind = topic_link_kind::refused;
    t.refusal = checked.shell_result == 0 ? checked.refusal : shell_error_text(checked.shell_result);
    return t;
}

bool read_topic_text(const std::string& path, std::string& text)
{
    std::string bytes;
    if (!::read_whole_file(path, bytes)) return false;
    text = decode_file_text(bytes);
    // A byte order mark left in place would stand before the leading blanks of the first line,
    // whose level would then be counted as 0.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return true;
}

std::string cannot_open_text(const std::string& path)
{
    return "Cannot open file \"" + path + "\". The file does not exist or cannot be read.";
}

} // namespace

// Works in one pass, remembering in last_of_level the index of the latest entry at each level. A
// parent's index is thus smaller than its child's, which load_topic_list depends on when it builds
// the nodes.
topic_list parse_topic_list(const std::string& text)
{
    topic_list list;
    std::array<int, max_topic_level + 1> last_of_level;
    last_of_level.fill(-1);
    int line_number = 0;
    for (const std::string& line : split_lines(text)) {
        // Counted before any line is skipped, so refused_lines holds positions in the file itself.
        ++line_number;
        if (utf8_length(line) < shortest_topic_line) continue;
        std::string content = line;
        trim_text(content);
        if (content.empty()) continue;  // blanks only: no topic at all

        // content is not empty, so a character other than a blank exists and the search cannot
        // give npos. Only spaces count: a line that starts with a tab has level 0.
        const size_t blanks = line.find_first_not_of(' ');
        if (blanks > static_cast<size_t>(max_topic_level)) {
            list.refused_lines.push_back(line_number);
            continue;
        }
        topic_entry entry;
        entry.level = static_cast<int>(blanks);
        const size_t bar = line.find('|');
        // Without a bar, bar is npos and the whole line becomes the caption. Only the first bar
        // divides, so a later one stays in the link.
        entry.caption = line.substr(0, bar);
        trim_text(entry.caption);
        if (bar != std::string::npos) {
            entry.link = line.substr(bar + 1);
            trim_text(entry.link);
        }
        if (entry.level > 0) {
            // Slots are not cleared when a shallower line follows: with levels 0, 1, 0, 2 the last
            // entry gets index 1 as its parent, not index 2.
            entry.parent = last_of_level[entry.level - 1];
            if (entry.parent < 0) {
                // No entry of the level above exists yet, so walk back to the nearest shallower
                // one. Levels 0, 3, 3 give both level-3 entries parent 0, because the first of
                // them is not shallower than the second. If none is found, parent stays -1.
                for (int i = static_cast<int>(list.entries.size()) - 1; i >= 0; --i) {
                    if (list.entries[i].level < entry.level) {
                        entry.parent = i;
                        break;
                    }
                }
            }
        }
        last_of_level[entry.level] = static_cast<int>(list.entries.size());
        list.entries.push_back(std::move(entry));
    }
    return list;
}

std::string topic_list_file_name()
{
    return find_file_ignoring_case(program_folder, "Help/InfoBase.txt");
}

// Splits off the fragment, looks up a relative path in base_folder, and lets check_shell_target
// decide whether the target may be opened. An empty link gives kind none. The fragment is returned
// only for a page.
topic_link_target resolve_topic_link(const std::string& link_text, const std::string& base_folder)
{
    std::string link = link_text;
    trim_text(link);
    if (link.empty()) return {};
    const bool page = contains_page_extension(link);

    // At least two characters must precede the colon, so "http:" is a scheme, but the drive letter
    // in "C:\docs" is not and that link is treated as a path.
    static const std::regex scheme_pattern("^[A-Za-z][A-Za-z0-9+.-]+:");
    std::string fragment;
    std::string target;
    if (std::regex_search(link, scheme_pattern)) {
        target = link;
        const QUrl url(QString::fromStdString(link));
        if (url.isLocalFile()) fragment = url.fragment().toStdString();
    } else {
        std::string path = link;
        for (char& c : path)
            if (c == '\\') c = '/';
        // "page.htm#part": the part names a place in the page, unless a
        // file of that whole name exists.
        const size_t hash = path.find('#');
        std::error_code ec;
        if (hash != std::string::npos) {
            const std::string whole = path[0] == '/' ? path : find_file_ignoring_case(base_folder, path);
            if (!fs::exists(fs::path(whole), ec)) {
                // In "page.htm#part" the "#" is at 8: the fragment becomes "part" and path is cut
                // to "page.htm".
                fragment = path.substr(hash + 1);
                path.erase(hash);
            }
        }
        target = path[0] == '/' ? path : find_file_ignoring_case(base_folder, path);
    }

    const shell_target checked = check_shell_target(target);
    topic_link_target result;
    switch (checked.kind) {
    case shell_target_kind::refused: return refused_link(checked);
    case shell_target_kind::web_address:
        result.kind = topic_link_kind::web_address;
        result.location = checked.location;
        return result;
    case shell_target_kind::local_document:
        result.location = checked.location;
        // The link's text alone is not enough: "notes.htm.pdf" contains ".htm" but ends in ".pdf",
        // so it goes to its own program instead of the pane.
        if (page && is_page_file(checked.location)) {
            result.kind = topic_link_kind::page;
            result.fragment = fragment;
        } else {
            result.kind = topic_link_kind::document;
        }
        return result;
    }
    return result;
}

TInfoBaseForm::TInfoBaseForm(const std::string& topic_list_path, QWidget* parent)
    : QDialog(parent), topic_list_path_(topic_list_path), shell_opener_(open_with_shell)
{
    setObjectName("TInfoBaseForm");
    setWindowTitle("Orvane/2006 Topic Browser");
    auto* layout = new QVBoxLayout(this);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("CentralPanel");
    tree_ = new QTreeWidget(splitter_);
    tree_->setObjectName("Tree");
    tree_->setColumnCount(1);
    tree_->header()->hide();
    browser_ = new QTextBrowser(splitter_);
    browser_->setObjectName("Browser");
    // Every link of a page comes back here to be checked; the pane itself
    // never follows one.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    splitter_->addWidget(tree_);
    splitter_->addWidget(browser_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({280, 620});
    layout->addWidget(splitter_, 1);

    auto* buttons = new QHBoxLayout;
    collapse_button_ = new QPushButton("&Collapse", this);
    collapse_button_->setObjectName("CollapseButton");
    collapse_button_->setToolTip("Collapse:  Collapse all nodes within option tree.");
    expand_button_ = new QPushButton("E&xpand All", this);
    expand_button_->setObjectName("ExpandButton");
    expand_button_->setToolTip("Expand All:  Expand all nodes within currently highlighted \"limb\".");
    edit_button_ = new QPushButton("&Edit Topic List", this);
    edit_button_->setObjectName("EditButton");
    reload_button_ = new QPushButton("&Reload Topic List", this);
    reload_button_->setObjectName("ReloadButton");
    close_button_ = new QPushButton("Close", this);
    close_button_->setObjectName("CloseButton");
    // Enter closes the browser; the other buttons act only when pressed.
    for (QPushButton* b : {collapse_button_, expand_button_, edit_button_, reload_button_}) b->setAutoDefault(false);
    close_button_->setDefault(true);
    buttons->addWidget(collapse_button_);
    buttons->addWidget(expand_button_);
    buttons->addWidget(edit_button_);
    buttons->addWidget(reload_button_);
    buttons->addStretch(1);
    buttons->addWidget(close_button_);
    layout->addLayout(buttons);

    connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(collapse_button_, &QPushButton::clicked, this, &TInfoBaseForm::CollapseButtonClick);
    connect(expand_button_, &QPushButton::clicked, this, &TInfoBaseForm::ExpandButtonClick);
    connect(edit_button_, &QPushButton::clicked, this, &TInfoBaseForm::EditButtonClick);
    connect(reload_button_, &QPushButton::clicked, this, &TInfoBaseForm::ReloadButtonClick);
    // The state at the press is kept because a toggled box has already changed when itemClicked
    // arrives.
    connect(tree_, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* item, int) {
        pressed_item_ = item;
        pressed_check_state_ = item ? item->checkState(0) : 0;
    });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const bool toggled = item && item == pressed_item_ && item->checkState(0) != pressed_check_state_;
        pressed_item_ = nullptr;
        if (!toggled) TreeClick(item);
    });
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) { TreeToggleCheckbox(); });
    connect(browser_, &QTextBrowser::anchorClicked, this, &TInfoBaseForm::browser_link_clicked);

    resize(900, 600);
}

std::string TInfoBaseForm::node_link(const QTreeWidgetItem* item)
{
    return item ? item->data(0, link_role).toString().toStdString() : std::string();
}

bool TInfoBaseForm::load_topic_list()
{
    // Filling in text, data and check states changes items, and each change would otherwise run
    // TreeToggleCheckbox on a half-built tree.
    const QSignalBlocker quiet(tree_);
    // clear() deletes the nodes, so a remembered press must not outlive it.
    pressed_item_ = nullptr;
    tree_->clear();
    std::string text;
    if (!read_topic_text(topic_list_path_, text)) return false;
    const topic_list list = parse_topic_list(text);
    // One message appears for each refused line; the accepted topics are still loaded.
    for (size_t i = 0; i < list.refused_lines.size(); ++i)
        message_box(dialog_kind::custom, "Error: Max tree limbs exceeded.");

    std::vector<QTreeWidgetItem*> nodes;
    nodes.reserve(list.entries.size());
    for (const topic_entry& entry : list.entries) {
        // nodes runs parallel to list.entries, so entry.parent indexes it directly, and the
        // parent's node already exists because its index is smaller. The tree or the parent node
        // owns the new one.
        auto* node = entry.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(nodes[entry.parent]);
        node->setText(0, QString::fromStdString(entry.caption));
        node->setData(0, link_role, QString::fromStdString(entry.link));
        if (!entry.link.empty()) node->setToolTip(0, QString::fromStdString(entry.link));
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        nodes.push_back(node);
    }
    return true;
}

void TInfoBaseForm::open_link(const std::string& link, const std::string& base_folder)
{
    const topic_link_target target = resolve_topic_link(link, base_folder);
    switch (target.kind) {
    case topic_link_kind::none: break;
    case topic_link_kind::page: show_page(target.location, target.fragment); break;
    case topic_link_kind::document:
    case topic_link_kind::web_address:
        if (shell_opener_) shell_opener_(target.location);
        break;
    case topic_link_kind::refused: show_error_screen(0, "Unable to load \"" + link + "\".  " + target.refusal); break;
    }
}

void TInfoBaseForm::show_page(const std::string& file, const std::string& fragment)
{
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file));
    // Set separately because fromLocalFile takes a "#" as part of the file name.
    if (!fragment.empty()) url.setFragment(QString::fromStdString(fragment));
    browser_->setSource(url);
}

// Turns the clicked URL back into link text, so links in a page pass the same checks as topics. A
// relative URL is first resolved against the page shown.
void TInfoBaseForm::browser_link_clicked(const QUrl& clicked)
{
    const QUrl source = browser_->source();
    const QUrl url = clicked.isRelative() ? source.resolved(clicked) : clicked;
    std::string base;
    if (source.isLocalFile()) base = QFileInfo(source.toLocalFile()).absolutePath().toStdString();
    if (url.isLocalFile()) {
        std::string link = url.toLocalFile().toStdString();
        // toLocalFile drops the fragment; it is put back for resolve_topic_link to split off
        // again.
        if (url.hasFragment()) link += "#" + url.fragment().toStdString();
        open_link(link, base);
    } else {
        open_link(url.toString().toStdString(), base);
    }
}

void TInfoBaseForm::TreeClick(QTreeWidgetItem* item)
{
    const std::string link = node_link(item);
    if (link.empty()) return;
    open_link(link, fs::path(topic_list_path_).parent_path().string());
}

// Opens the links of all checked nodes, not just the one that changed, in tree order. Each page
// replaces the one before, so the last checked page is the one that stays in the pane.
void TInfoBaseForm::TreeToggleCheckbox()
{
    const std::string base = fs::path(topic_list_path_).parent_path().string();
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if ((*it)->checkState(0) != Qt::Checked) continue;
        const std::string link = node_link(*it);
        if (!link.empty()) open_link(link, base);
    }
}

void TInfoBaseForm::ExpandButtonClick() { tree_->expandAll(); }

void TInfoBaseForm::CollapseButtonClick() { tree_->collapseAll(); }

void TInfoBaseForm::EditButtonClick()
{
    if (shell_opener_) shell_opener_(topic_list_path_);
}

void TInfoBaseForm::ReloadButtonClick()
{
    if (!load_topic_list()) show_error_screen(0, cannot_open_text(topic_list_path_));
}

bool show_topic_browser(const std::string& topic_list_path)
{
    {
        // A directory can open as a stream on some platforms, hence the second test. The block
        // closes the probe before the list is loaded.
        std::ifstream probe(fs::path(topic_list_path), std::ios::binary);
        if (!probe || fs::is_directory(fs::path(topic_list_path))) {
            show_error_screen(0, cannot_open_text(topic_list_path));
            return false;
        }
    }
    TInfoBaseForm form(topic_list_path, QApplication::activeWindow());
    if (!form.load_topic_list()) {
        show_error_screen(0, cannot_open_text(topic_list_path));
        return false;
    }
    if (batch_mode || !display_is_visible()) return true;
    if (const QScreen* screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.exec();
    return true;
}
