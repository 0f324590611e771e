/*
 * Checks the topic browser from its text list to what a click opens. The parser turns indented
 * lines into entries with a level, a parent and a link, and the form builds its tree from them. A
 * click, a check mark or a link inside a shown page is resolved to a kind of target: pages go to
 * the pane, documents and web addresses to an opener, and refused links give an error message. The
 * form tests install a recording opener first, so that no desktop program starts.
 */
#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <filesystem>

#include "core/globals.h"
#include "core/ui/topic_browser.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// The add option keeps the permissions the file already has; the default would replace them and
// take away the right to read it.
void make_executable(const std::string& path)
{
    fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

// A folder of topic targets: two pages, a document, a script, a program
// behind a document's name and a script behind a page's name.
struct topic_folder : ::testing::Test {
    // Ends in a slash, since the tests append file names to it directly.
    std::string folder;
    std::vector<std::string> opened;  // what went to the desktop's programs
    void SetUp() override
    {
        // The flag is global, so it is set here and the tests do not depend on what ran before
        // them.
        batch_mode = false;
        folder = test_env::make_folder("topics");
        fs::create_directories(folder + "sub");
        test_env::write_file(folder + "guide.htm",
                             "<html><body><h1>Guide</h1><p>Start here.</p>"
                             "<a href=\"sub/inner.html#second\">inner</a></body></html>");
        test_env::write_file(folder + "sub/inner.html",
                             "<html><body><h1>Inner Page</h1><a name=\"second\">x</a></body></html>");
        test_env::write_file(folder + "manual.pdf", "%PDF-1.4\n");
        test_env::write_file(folder + "run.sh", "#!/bin/sh\necho hi\n");
        make_executable(folder + "run.sh");
        // The literal is split after \x7f because the E that follows is a hex digit and would be
        // read as part of the escape.
        test_env::write_file(folder + "fake.txt", std::string("\x7f" "ELF\x02\x01\x01", 7));
        make_executable(folder + "fake.txt");
        test_env::write_file(folder + "report.htm.sh", "#!/bin/sh\necho hi\n");
        make_executable(folder + "report.htm.sh");
    }
    // Must be called before the first click or check mark. The lambda holds the fixture, so the
    // form must not outlive it; the tests keep the form as a local.
    void use_recorder(TInfoBaseForm& form)
    {
        form.set_shell_opener([this](const std::string& target) { opened.push_back(target); });
    }
    // Compares the whole caption, unlike a prefix search. A miss is recorded with ADD_FAILURE
    // because the ASSERT macros need a function that returns void; the caller then gets null.
    QTreeWidgetItem* node(TInfoBaseForm& form, const QString& caption)
    {
        for (QTreeWidgetItemIterator it(form.Tree()); *it; ++it)
            if ((*it)->text(0) == caption) return *it;
        ADD_FAILURE() << "no node " << caption.toStdString();
        return nullptr;
    }
};

// The caption path of every node in tree order: "Root/Child/Grandchild".
std::vector<std::string> tree_paths(const QTreeWidget* tree)
{
    std::vector<std::string> paths;
    // The iterator takes a non-const tree, hence the cast; nothing in the tree is changed.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        std::string path = (*it)->text(0).toStdString();
        // Climbs from the node to its root and puts each parent's caption in front, so both order
        // and nesting can be compared as plain strings.
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) path = p->text(0).toStdString() + "/" + path;
        paths.push_back(path);
    }
    return paths;
}

} // namespace

using TopicBrowserForm = topic_folder;

TEST(TopicBrowser, ParsesLevelsLinksAndSkipsShortAndTooDeepLines)
{
    const std::string text =
        "Short\n"                                    // 1: under 9 characters
        "12345678\n"                                 // 2: 8 characters, not blank, still skipped
        "Getting Started|start.htm\r\n"              // 3
        " Installation |  install.htm \t\n"          // 4
        "  Deep Topic Here\n"                        // 5
        "         Nine blanks is one too deep\n"     // 6: refused
        "        Level Eight Topic\n"                // 7: no level-7 line before it
        "Second Root|a|b.pdf\n"                      // 8: the link is all after the first bar
        "  Still Under Installation\n"               // 9: the last level-1 line is Installation
        " Child Of Second\n"                         // 10
        "  Grandchild Of Second\n"                   // 11
        "            \n"                             // 12: blanks only
        "\xC3\x84\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4\xC3\xB6\xC3\xBC" "1\n"  // 13: 8 characters in 15 bytes
        "Caption Without A Link";                    // 14: no line end
    const topic_list list = parse_topic_list(text);

    struct expected { int level; int parent; const char* caption; const char* link; };
    // Parent is an index into the entries, not a line number, and -1 marks a root. Still Under
    // Installation is at level 2, so it joins the last level 1 entry, index 1, although Second
    // Root at index 4 stands nearer. Level Eight Topic has no level 7 before it and falls back to
    // the closest shallower entry, index 2.
    const expected want[] = {
        {0, -1, "Getting Started", "start.htm"},
        {1, 0, "Installation", "install.htm"},
        {2, 1, "Deep Topic Here", ""},
        {8, 2, "Level Eight Topic", ""},
        {0, -1, "Second Root", "a|b.pdf"},
        {2, 1, "Still Under Installation", ""},
        {1, 4, "Child Of Second", ""},
        {2, 6, "Grandchild Of Second", ""},
        {0, -1, "Caption Without A Link", ""},
    };
    // The loop below indexes the entries by position, so a wrong count has to end the test here.
    ASSERT_EQ(list.entries.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(want[i].caption);
        EXPECT_EQ(list.entries[i].level, want[i].level);
        EXPECT_EQ(list.entries[i].parent, want[i].parent);
        EXPECT_EQ(list.entries[i].caption, want[i].caption);
        EXPECT_EQ(list.entries[i].link, want[i].link);
    }
    EXPECT_EQ(list.refused_lines, std::vector<int>{6});
}

TEST(TopicBrowser, ALineBelowAMissingLevelJoinsTheClosestShallowerLine)
{
    // Level 2 right after a root, then level 4 after a level 1 line: with
    // no line of the level just above, each hangs under the last line
    // before it that is less deep.
    const topic_list list = parse_topic_list("First Root\n  Two Deep Early\nSecond Root\n Second Child\n"
                                             "    Four Deep Late\n");
    ASSERT_EQ(list.entries.size(), 5u);
    EXPECT_EQ(list.entries[1].parent, 0);
    // Four Deep Late finds no level 3. It goes to Second Child, index 3 at level 1, and not to the
    // deeper Two Deep Early at index 1, because nearness decides in the fallback.
    EXPECT_EQ(list.entries[4].parent, 3);
    // A first line that is indented has nothing above it: it is a root.
    const topic_list indented = parse_topic_list("   Indented First\nPlain Root Line\n");
    ASSERT_EQ(indented.entries.size(), 2u);
    EXPECT_EQ(indented.entries[0].parent, -1);
    // The level stays as written even though the entry became a root, so a level above 0 does not
    // imply a parent.
    EXPECT_EQ(indented.entries[0].level, 3);
}

TEST(TopicBrowser, LoneCrLineEnds)
{
    // Two CRs in a row make an empty third line, which gives no entry but still counts, so the
    // line with nine blanks is number 4.
    const topic_list list = parse_topic_list("First Root|a.htm\r Child Topic\r\r         Too Deep Line\r");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].link, "a.htm");
    EXPECT_EQ(list.entries[1].caption, "Child Topic");
    EXPECT_EQ(list.entries[1].parent, 0);
    EXPECT_EQ(list.refused_lines, std::vector<int>{4});  // line numbers count the empty line
}

TEST_F(TopicBrowserForm, LinksLeadOnlyToPagesDocumentsAndWebAddresses)
{
    struct link_case { std::string link; topic_link_kind kind; std::string location; std::string fragment; };
    // Each case holds a link and what it should resolve to. Letter case and backslashes are
    // adapted to the file on disk, a fragment is split off, and full paths and file addresses work
    // like relative names. An empty link is none, not refused, so a topic without a link causes no
    // error. Among the refused ones, a script address ending in .htm and an ftp address ending in
    // .pdf show that the scheme counts before the ending, and fake.txt shows that a document's
    // name is not enough.
    const link_case cases[] = {
        {"guide.htm", topic_link_kind::page, folder + "guide.htm", ""},
        {"GUIDE.HTM#usage", topic_link_kind::page, folder + "guide.htm", "usage"},
        {"sub\\inner.html", topic_link_kind::page, folder + "sub/inner.html", ""},
        {"manual.pdf", topic_link_kind::document, folder + "manual.pdf", ""},
        {folder + "manual.pdf", topic_link_kind::document, folder + "manual.pdf", ""},
        {"file://" + folder + "manual.pdf", topic_link_kind::document, folder + "manual.pdf", ""},
        {"https://www.quenmark.example/orvane2006/history.htm", topic_link_kind::web_address,
         "https://www.quenmark.example/orvane2006/history.htm", ""},
        {"http://example.org/", topic_link_kind::web_address, "http://example.org/", ""},
        {"", topic_link_kind::none, "", ""},
        // Never a program, whatever the link looks like.
        {"run.sh", topic_link_kind::refused, "", ""},
        {"fake.txt", topic_link_kind::refused, "", ""},
        {"report.htm.sh", topic_link_kind::refused, "", ""},
        {"javascript:alert(1)", topic_link_kind::refused, "", ""},
        {"JavaScript:void(0).htm", topic_link_kind::refused, "", ""},
        {"ftp://example.org/x.pdf", topic_link_kind::refused, "", ""},
        {"/bin/sh", topic_link_kind::refused, "", ""},
        {"missing.htm", topic_link_kind::refused, "", ""},
        {"sub", topic_link_kind::refused, "", ""},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.link);
        const topic_link_target t = resolve_topic_link(c.link, folder);
        EXPECT_EQ(t.kind, c.kind);
        // A refused link carries a reason to show and no location, so a caller that skips the
        // check on kind has nothing to open.
        if (c.kind == topic_link_kind::refused) {
            EXPECT_FALSE(t.refusal.empty());
            EXPECT_TRUE(t.location.empty());
        } else {
            EXPECT_EQ(t.location, c.location);
            EXPECT_EQ(t.fragment, c.fragment);
        }
    }
}

TEST_F(TopicBrowserForm, ClicksShowPagesInThePaneAndHandOnlyDocumentsToTheShell)
{
    test_env::write_file(folder + "InfoBase.txt",
                         "Topics Root\n"
                         " The Guide Page|guide.htm\n"
                         " The Manual|manual.pdf\n"
                         " A Script|run.sh\n"
                         " Web Site|https://www.quenmark.example/\n"
                         "No Link At All\n");
    TInfoBaseForm form(folder + "InfoBase.txt");
    use_recorder(form);
    // The constructor only takes the path; the tree has no topics to click until the list has been
    // loaded.
    ASSERT_TRUE(form.load_topic_list());
    message_scope messages;

    form.TreeClick(node(form, "The Guide Page"));
    EXPECT_EQ(form.Browser()->source(), QUrl::fromLocalFile(QString::fromStdString(folder + "guide.htm")));
    EXPECT_TRUE(form.Browser()->toPlainText().contains("Start here."));
    form.TreeClick(node(form, "The Manual"));
    form.TreeClick(node(form, "Web Site"));
    // A topic without a link does nothing at all: it adds neither an opened target nor a message.
    form.TreeClick(node(form, "No Link At All"));
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "manual.pdf", "https://www.quenmark.example/"}));
    EXPECT_TRUE(messages.messages.empty());

    form.TreeClick(node(form, "A Script"));
    EXPECT_EQ(opened.size(), 2u) << "a script is never handed on";
    ASSERT_EQ(messages.messages.size(), 1u);
    // Messages are kept as pairs of dialog kind and text. Only the start of the text is compared,
    // as the reason for the refusal follows it.
    EXPECT_EQ(messages.messages[0].first, dialog_kind::error);
    EXPECT_EQ(messages.messages[0].second.rfind("Unable to load \"run.sh\".", 0), 0u) << messages.messages[0].second;

    // Links inside the shown page go through the same checks.
    emit form.Browser()->anchorClicked(QUrl("sub/inner.html#second"));
    // Emitting the signal stands for a click in the pane. The page changes and the fragment after
    // the # is kept.
    EXPECT_EQ(form.Browser()->source().toLocalFile().toStdString(), folder + "sub/inner.html");
    EXPECT_EQ(form.Browser()->source().fragment(), "second");
    // Drops the message about the script topic, so that the count below covers just the two links
    // refused inside the page.
    messages.messages.clear();
    emit form.Browser()->anchorClicked(QUrl("javascript:alert(1)"));
    // The shown page is now sub/inner.html, so links are taken relative to sub and need the two
    // dots to reach the files beside it. The manual link further down still resolves the same way,
    // so a refused link leaves the shown page in place.
    emit form.Browser()->anchorClicked(QUrl("../run.sh"));
    EXPECT_EQ(messages.messages.size(), 2u);
    emit form.Browser()->anchorClicked(QUrl("../manual.pdf"));
    EXPECT_EQ(opened.back(), folder + "manual.pdf");
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(TopicBrowserForm, CheckedTopicsOpenInTreeOrderAndTheLastCheckedPageStays)
{
    test_env::write_file(folder + "InfoBase.txt",
                         "First Page Topic|guide.htm\n"
                         "Manual Topic|manual.pdf\n"
                         "Plain Topic\n"
                         "Second Page Topic|sub/inner.html\n");
    TInfoBaseForm form(folder + "InfoBase.txt");
    use_recorder(form);
    ASSERT_TRUE(form.load_topic_list());
    const QUrl first = QUrl::fromLocalFile(QString::fromStdString(folder + "guide.htm"));
    const QUrl second = QUrl::fromLocalFile(QString::fromStdString(folder + "sub/inner.html"));

    // Setting the check state from code is enough to trigger the form, just as a user's click on
    // the box would.
    node(form, "First Page Topic")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(form.Browser()->source(), first);
    EXPECT_TRUE(opened.empty());
    // From here on the manual is checked, so this change and the next two each open it again,
    // which gives the three entries expected below. The pane goes through the checked pages in
    // tree order and ends on the last one.
    node(form, "Manual Topic")->setCheckState(0, Qt::Checked);
    node(form, "Plain Topic")->setCheckState(0, Qt::Checked);
    node(form, "Second Page Topic")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(form.Browser()->source(), second);
    // Every change reopens every checked document.
    EXPECT_EQ(opened, std::vector<std::string>(3, folder + "manual.pdf"));
    // With the second page unchecked, guide.htm is the last checked page left, so the pane returns
    // to it.
    node(form, "Second Page Topic")->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(form.Browser()->source(), first);
}

TEST_F(TopicBrowserForm, LoadReloadExpandCollapseAndEdit)
{
    const std::string list = folder + "InfoBase.txt";
    // The third line has more than eight blanks and is refused with one message, but loading still
    // succeeds and the other lines are kept. Grandchild A1 then joins Child Topic A as if the
    // refused line were not there.
    test_env::write_file(list, "Root Topic One\n Child Topic A|guide.htm\n           Far Too Deep\n"
                               "  Grandchild A1\nRoot Topic Two\n");
    TInfoBaseForm form(list);
    use_recorder(form);
    {
        message_scope messages;
        ASSERT_TRUE(form.load_topic_list());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].second, "Error: Max tree limbs exceeded.");
    }
    EXPECT_EQ(tree_paths(form.Tree()), (std::vector<std::string>{"Root Topic One", "Root Topic One/Child Topic A",
                                                                 "Root Topic One/Child Topic A/Grandchild A1",
                                                                 "Root Topic Two"}));
    // Loading gives every node an empty check box. This must not count as a change by the user, or
    // linked documents could open while the tree is being built.
    for (QTreeWidgetItemIterator it(form.Tree()); *it; ++it) {
        EXPECT_TRUE((*it)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
    }
    EXPECT_EQ(TInfoBaseForm::node_link(node(form, "Child Topic A")), "guide.htm");

    form.ExpandButtonClick();
    // The loop also visits nodes without children, so expanding and collapsing has to reach the
    // leaves too.
    for (QTreeWidgetItemIterator it(form.Tree()); *it; ++it) EXPECT_TRUE((*it)->isExpanded());
    form.CollapseButtonClick();
    for (QTreeWidgetItemIterator it(form.Tree()); *it; ++it) EXPECT_FALSE((*it)->isExpanded());

    form.EditButtonClick();
    // The list file goes to the same opener as the documents. As it is the sole entry, loading,
    // expanding and collapsing opened nothing.
    EXPECT_EQ(opened, std::vector<std::string>{list});

    test_env::write_file(list, "Edited Root Topic\n Edited Child Topic\n");
    // Reads the file again and replaces the whole tree, so none of the earlier nodes remain and
    // pointers to them must not be used after this call.
    form.ReloadButtonClick();
    EXPECT_EQ(tree_paths(form.Tree()),
              (std::vector<std::string>{"Edited Root Topic", "Edited Root Topic/Edited Child Topic"}));
}

TEST_F(TopicBrowserForm, AListThatCannotBeOpenedFailsBeforeTheForm)
{
    message_scope messages;
    EXPECT_FALSE(show_topic_browser(folder + "NoSuchList.txt"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].second.find(folder + "NoSuchList.txt"), std::string::npos);
    // A folder exists but cannot be read as a list, so it fails like a missing file. Its message
    // is not examined, which is why the messages are cleared before the next call.
    EXPECT_FALSE(show_topic_browser(folder + "sub"));

    // Where nobody can see the form it is loaded and the call returns.
    test_env::write_file(folder + "InfoBase.txt", "Only One Topic\n");
    messages.messages.clear();
    EXPECT_TRUE(show_topic_browser(folder + "InfoBase.txt"));
    EXPECT_TRUE(messages.messages.empty());
}

TEST(TopicBrowser, TheInstalledTopicListLinksOnlyToWhatExists)
{
    // Reads the real list that goes with the program, so this test fails when a topic is added
    // whose target is missing or refused, or when a line is indented too deeply.
    const std::string help = test_env::data_folder() + "../../Help/";
    const std::string text = test_env::read_file(help + "InfoBase.txt");
    const topic_list list = parse_topic_list(text);
    ASSERT_FALSE(list.entries.empty());
    EXPECT_TRUE(list.refused_lines.empty());
    for (const topic_entry& entry : list.entries) {
        // Topics without a link only group others in the tree and have nothing to resolve.
        if (entry.link.empty()) continue;
        SCOPED_TRACE(entry.link);
        const topic_link_target t = resolve_topic_link(entry.link, help);
        EXPECT_NE(t.kind, topic_link_kind::refused) << t.refusal;
    }
}

