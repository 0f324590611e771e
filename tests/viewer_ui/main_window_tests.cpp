// The viewer's main window driven in process under xvfb-run: the command
// line, opening and appending, save and save as (checked with xmllint
// against the DTD), new, the close question, zip archives (read back by
// python3's zipfile), recent files at close and Reset Defaults.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <filesystem>

#include "core/globals.h"
#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/scene/scene_services.h"
#include "viewer/window/ui/gl_panel.h"
#include "viewer/window/ui/history_list.h"
#include "viewer/window/ui/main_window.h"
#include "viewer/window/ui/tree_icons.h"
#include "viewer/window/ui/viewer_ui_services.h"

namespace fs = std::filesystem;

namespace {

// The names of the groups below the Data node.
std::vector<std::string> data_groups(TVistral3D& window)
{
    std::vector<std::string> names;
    for (const auto& child : window.scene().tree.data_node().children) names.push_back(child->text);
    return names;
}

// Each test gets empty settings and a fresh scene folder, starts the window when it is ready to,
// and reads the message boxes from scope_ instead of answering them on screen.
class ViewerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to precede start(), since the window takes its layout, colours and recent files from
        // the stored settings.
        viewer_test::clear_settings();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        scene_hooks().dtd_file = viewer_test::source_dtd();
        folder_ = test_env::make_folder("scenes");
        // The flag is global and one test switches it on, so every test sets it back before it
        // begins.
        g_demo_mode = false;
    }
    void TearDown() override
    {
        // The window goes first, while the services and scope_ still exist. Left to the member
        // destructors, it would outlive both, because scope_ is declared after window_ and so
        // destroyed before it.
        window_.reset();
        test_env::reset_services();
    }
    std::string scene_file(const std::string& name, const std::string& group)
    {
        // The name is appended without a separator, so folder_ is expected to end in a slash.
        const std::string path = folder_ + name;
        test_env::write_file(path, viewer_test::scene_xml(group));
        return path;
    }
    TVistral3D& start(const QStringList& parameters = {})
    {
        // On a second start the new window is constructed before the assignment destroys the old
        // one. References returned by an earlier start are invalid from then on.
        window_ = std::make_unique<TVistral3D>(parameters);
        window_->show();
        // Returns after 500 rounds even if the panel never became ready; the wait itself does not
        // fail the test.
        for (int i = 0; i < 500 && !window_->gl_panel()->ready(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return *window_;
    }
    // Closes the window through its close query; true when it closed.
    bool close_window() { return window_->close(); }
    std::string caption() const { return window_->windowTitle().toStdString(); }

    std::string folder_;
    std::unique_ptr<TVistral3D> window_;
    message_scope scope_;
};

TEST_F(ViewerWindow, TheCommandLineReplacesWithTheFirstFileAndAppendsTheRest)
{
    SKIP_WITHOUT_GL();
    // The mixed case of "A.xml" and "b.XML" is deliberate: the path must come through unchanged
    // and the extension must be recognised either way.
    const std::string a = scene_file("A.xml", "from a");
    const std::string b = scene_file("b.XML", "from b");
    TVistral3D& window = start({QString::fromStdString(a), QString::fromStdString(folder_ + "missing.xml"),
                                QString::fromStdString(b)});
    EXPECT_EQ(data_groups(window), (std::vector<std::string>{"from a", "from b"}));
    // The path keeps its case; appending keeps the first file's name.
    EXPECT_EQ(window.scene().file_name, a);
    // Appending b makes the scene differ from the file whose name it carries, so it counts as
    // modified.
    EXPECT_FALSE(window.scene().saved);
    EXPECT_EQ(caption(), "Vistral3D2006 - \"" + a + "\"");
    EXPECT_EQ(window.modified_panel()->text(), "Modified\t");
    // The missing file made no message; the driver is in the report.
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
    EXPECT_EQ(window.current_folder(), fs::path(a).parent_path().string());
    EXPECT_EQ(window.empty_node_count(), 17);
}

TEST_F(ViewerWindow, AFirstFileThatFailsLeavesTheNextOneToReplace)
{
    SKIP_WITHOUT_GL();
    const std::string broken = folder_ + "broken.xml";
    // The elements are never closed, so the document is not well-formed and reading it fails.
    test_env::write_file(broken, "<V3D><GROUP>");
    const std::string good = scene_file("good.xml", "good");
    TVistral3D& window = start({QString::fromStdString(broken), QString::fromStdString(good)});
    EXPECT_EQ(data_groups(window), std::vector<std::string>{"good"});
    EXPECT_EQ(window.scene().file_name, good);
    // A saved scene under the second file's name shows that the file replaced the scene; an append
    // would have left it modified.
    EXPECT_TRUE(window.scene().saved);
    ASSERT_EQ(scope_.messages.size(), 1u);
    // rfind with position 0 finds the text only at the start, so this is a prefix test. What
    // follows the file name is left open.
    EXPECT_EQ(scope_.messages[0].second.rfind("Error reading \"" + broken + "\"", 0), 0u);
}

TEST_F(ViewerWindow, TheWindowComesBackOntoTheDesktopWithTheStoredLayout)
{
    SKIP_WITHOUT_GL();
    {
        // The block ends before the window starts, so the values are flushed and this settings
        // object is gone by the time they are read.
        TRegistryIniFile settings;
        // Left lies far beyond the right edge and Top above the screen, so both coordinates have
        // to be corrected.
        settings.WriteInteger("Program", "Left", 50000);
        settings.WriteInteger("Program", "Top", -300);
        settings.WriteInteger("Program", "Width", 700);
        settings.WriteBool("Options", "Data on Right", true);
        settings.Flush();
    }
    TVistral3D& window = start();
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last column inside, so the edge is one further. On a desktop covering
    // columns 0 to 1279 the window of 700 starts at 580.
    EXPECT_EQ(window.geometry().left(), desk.right() + 1 - 700);
    EXPECT_EQ(window.geometry().top(), desk.top());
    // Data on the right without a stored width: the view is 400 wide and
    // on the left.
    EXPECT_TRUE(window.data_on_right());
    auto* splitter = static_cast<QSplitter*>(window.centralWidget());
    // Index 0 of the splitter is the left side.
    EXPECT_EQ(splitter->widget(0), window.gl_panel());
    EXPECT_EQ(splitter->sizes().at(0), 400);
    EXPECT_TRUE(close_window());
    const TRegistryIniFile settings;
    EXPECT_EQ(settings.ReadInteger("Program", "Splitter", 0), 400);
    // The setting was stored under "Data on Right". The window honours that spelling at the start,
    // and after closing only "Data On Right" is left.
    EXPECT_TRUE(settings.ReadBool("Options", "Data On Right", false));
    EXPECT_FALSE(settings.ValueExists("Options", "Data on Right"));
}

TEST_F(ViewerWindow, HelpShowsTheInstalledPageOrWarnsWhenItIsMissing)
{
    SKIP_WITHOUT_GL();
    std::string shown;
    // Stands in for showing the dialog: it reads the text and returns at once, so the test does
    // not block waiting for somebody to close it.
    viewer_ui_hooks().run_modal = [&](QDialog& dialog) {
        auto* browser = dialog.findChild<QTextBrowser*>();
        shown = browser != nullptr ? browser->toPlainText().toStdString() : "";
        return 1;
    };
    TVistral3D& window = start();
    window.Contents1Click();
    EXPECT_NE(shown.find("Zipping a scene with its files"), std::string::npos);
    EXPECT_TRUE(scope_.messages.empty());
    window_.reset();

    // A fresh folder holds no help file. The old window is destroyed before the folder changes,
    // and the warning comes at the start, without a click on the help item.
    program_folder = test_env::make_folder("no_help");
    start();
    ASSERT_FALSE(scope_.messages.empty());
    EXPECT_EQ(scope_.messages[0].second, "The Application Help File [" + program_folder + "Help/Vistrex3D2006.htm] is missing.");
}

TEST_F(ViewerWindow, AnUntitledHandOffFileIsOpenedUnsavedAndKept)
{
    SKIP_WITHOUT_GL();
    // The file name itself marks the scene as untitled: the content is loaded, but the scene
    // counts as unsaved and the caption shows no path.
    const std::string handoff = scene_file("untitled.xml", "handed over");
    TVistral3D& window = start({QString::fromStdString(handoff)});
    EXPECT_EQ(data_groups(window), std::vector<std::string>{"handed over"});
    EXPECT_TRUE(fs::exists(handoff));
    EXPECT_FALSE(window.scene().saved);
    EXPECT_EQ(caption(), "Vistral3D2006 - untitled");
    // Save asks for a name, without proposing one.
    std::vector<std::string> proposed;
    // An empty string as the answer means that no file was chosen, so saving ends after this one
    // request.
    viewer_ui_hooks().save_file = [&](viewer_file_request& r) {
        proposed.push_back(r.file_name);
        return std::string();
    };
    window.Save1Click();
    EXPECT_EQ(proposed, std::vector<std::string>{""});
}

TEST_F(ViewerWindow, FileTypesAreKnownByTheirExtensionInAnyCase)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start();
    const std::string upper = scene_file("UPPER.XML", "upper");
    EXPECT_TRUE(window.OpenScene(upper, 3, false));
    const std::string text = folder_ + "notes.txt";
    test_env::write_file(text, "not a scene");
    // The extension alone decides: the file exists, yet it is refused and the scene loaded before
    // stays as it was.
    EXPECT_FALSE(window.OpenScene(text, 3, false));
    ASSERT_FALSE(scope_.messages.empty());
    EXPECT_EQ(scope_.messages.back().second, text + " is of an unknown file type.");
    EXPECT_EQ(data_groups(window), std::vector<std::string>{"upper"});
    // A broken document: the error box names the file.
    const std::string broken = folder_ + "broken.xml";
    test_env::write_file(broken, "<V3D><GROUP>");
    EXPECT_FALSE(window.OpenScene(broken, 3, false));
    EXPECT_EQ(scope_.messages.back().second.rfind("Error reading \"" + broken + "\" - ", 0), 0u)
        << scope_.messages.back().second;
}

TEST_F(ViewerWindow, SaveAsRefusesUntitledNamesAndWritesAValidDocument)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start({QString::fromStdString(scene_file("in.xml", "kept group"))});
    // The first name is refused for beginning with "untitled" in any case, which leads to a second
    // request. The second lacks an extension and ends up as out.xml.
    std::vector<std::string> answers{folder_ + "Untitled2.xml", folder_ + "out"};
    std::vector<std::string> proposed;
    viewer_ui_hooks().save_file = [&](viewer_file_request& r) {
        proposed.push_back(r.file_name);
        // Each request uses up one answer, so the vector needs an entry for every request; front()
        // on an empty vector is undefined.
        const std::string next = answers.front();
        answers.erase(answers.begin());
        return next;
    };
    ASSERT_TRUE(window.SaveAs1Click(true));
    // The proposal is the current file's name without its folder, and the refused name does not
    // replace it in the second request.
    EXPECT_EQ(proposed, (std::vector<std::string>{"in.xml", "in.xml"}));
    ASSERT_FALSE(scope_.messages.empty());
    EXPECT_EQ(scope_.messages.front().second,
              "You should not save your file as \"untitled.xml\".\r\nEnter another name.");
    const std::string out = folder_ + "out.xml";
    EXPECT_EQ(window.scene().file_name, out);
    EXPECT_TRUE(window.scene().saved);
    EXPECT_EQ(window.recent_files().files().front(), out);
    int status = -1;
    // xmllint prints only errors because of --noout and ends with 0 when the document is valid
    // against the DTD. The errors go into the report shown on failure.
    const std::string report = test_env::command_output(
        "xmllint --noout --dtdvalid '" + viewer_test::source_dtd() + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(test_env::read_file(out).find("kept group"), std::string::npos);

    // Save rewrites the same file after a change.
    window.MarkModified();
    // Must not ask for a name again: both answers of the hook are used up by now.
    window.Save1Click();
    EXPECT_TRUE(window.scene().saved);
    EXPECT_EQ(caption(), "Vistral3D2006 - \"" + out + "\"");
}

TEST_F(ViewerWindow, TheCloseQuestionNamesTheSceneAndCancelKeepsTheWindow)
{
    SKIP_WITHOUT_GL();
    // A name that merely begins with "untitled" is treated as untitled too. The scene is therefore
    // unsaved from the start, and the question leaves out the rest of the name.
    TVistral3D& window = start({QString::fromStdString(scene_file("untitled_from_main.xml", "g"))});
    scope_.answer = dialog_result::cancel;
    EXPECT_FALSE(close_window());
    ASSERT_EQ(scope_.questions.size(), 1u);
    EXPECT_EQ(scope_.questions[0].text, "Do you want to save changes to \"untitled\"?");
    // DemoMode: closes without asking.
    g_demo_mode = true;
    EXPECT_TRUE(close_window());
    // The count is still 1 from the cancelled attempt, so the second close asked nothing.
    EXPECT_EQ(scope_.questions.size(), 1u);
    (void)window;
}

TEST_F(ViewerWindow, AnEmptyOrSavedSceneClosesWithoutAQuestion)
{
    SKIP_WITHOUT_GL();
    start();
    EXPECT_TRUE(close_window());
    // Closing stores the window's settings, so they are cleared again to give the second window
    // the same defaults.
    viewer_test::clear_settings();
    TVistral3D& window = start({QString::fromStdString(scene_file("named.xml", "g"))});
    EXPECT_TRUE(window.scene().saved);
    EXPECT_TRUE(close_window());
    EXPECT_TRUE(scope_.questions.empty());
}

TEST_F(ViewerWindow, NewClearsTheSceneAfterTheQuestion)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start({QString::fromStdString(scene_file("n.xml", "one"))});
    window.MarkModified();
    // Cancel must leave the scene untouched, while No further down drops the changes and lets the
    // new scene begin.
    scope_.answer = dialog_result::cancel;
    window.New1Click();
    EXPECT_EQ(data_groups(window).size(), 1u);
    scope_.answer = dialog_result::no;
    window.New1Click();
    EXPECT_TRUE(data_groups(window).empty());
    EXPECT_EQ(window.scene().file_name, "untitled");
    // A new scene counts as unsaved although it is empty. It is the missing content that lets such
    // a window close without a question.
    EXPECT_FALSE(window.scene().saved);
    EXPECT_EQ(scope_.questions.back().text, "Do you want to save the modified scene?");
    // The four top-level items remain; only the groups below the Data node are removed.
    EXPECT_EQ(window.data_tree()->topLevelItemCount(), 4);
}

TEST_F(ViewerWindow, AppendingIntoAnEmptySceneKeepsItsNameUntitled)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start();
    std::vector<std::string> titles;
    // The scene file is written only when the hook is called, and its path is the answer to the
    // dialog.
    viewer_ui_hooks().open_file = [&](viewer_file_request& r) {
        titles.push_back(r.title);
        return scene_file("app.xml", "appended");
    };
    window.Open1Click(true);
    EXPECT_EQ(titles, std::vector<std::string>{"Append XML/V3D File"});
    EXPECT_EQ(data_groups(window), std::vector<std::string>{"appended"});
    // Unlike opening, appending does not take over the file's name, even when there was nothing in
    // the scene before. The file still enters the recent list.
    EXPECT_EQ(window.scene().file_name, "untitled");
    EXPECT_FALSE(window.scene().saved);
    EXPECT_EQ(window.recent_files().count(), 1);
}

TEST_F(ViewerWindow, AppendingWidensTheWorldBoxOfAFullSceneAndReplacesThatOfAnEmptyOne)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start({QString::fromStdString(scene_file("full.xml", "full"))});
    const std::string more = scene_file("more.xml", "more");
    // The groups read carry no extent: the box of the load is empty.
    g_world_extent = TSceneExtent{1, 2, 3, 4, 5, 6, 1.0};
    ASSERT_TRUE(window.OpenScene(more, 3, true));
    // Joining an empty box adds nothing, so the limits set by hand survive the append.
    EXPECT_DOUBLE_EQ(g_world_extent.x_min, 1);
    EXPECT_DOUBLE_EQ(g_world_extent.northing_max, 6);
    // Into an empty scene the loaded box is taken as it is.
    scope_.answer = dialog_result::no;
    window.New1Click();
    // The same box as in the first half, so that the outcome differs only because the scene is
    // empty.
    g_world_extent = TSceneExtent{1, 2, 3, 4, 5, 6, 1.0};
    ASSERT_TRUE(window.OpenScene(more, 3, true));
    EXPECT_DOUBLE_EQ(g_world_extent.x_min, g_load_extent.x_min);
    EXPECT_DOUBLE_EQ(g_world_extent.northing_max, g_load_extent.northing_max);
    // Makes sure that the loaded box really differs from the one set by hand; otherwise the two
    // comparisons above would prove nothing.
    EXPECT_NE(g_world_extent.x_min, 1);
}

TEST_F(ViewerWindow, ZipHoldsTheSceneAndRewritesTheSceneFileBesideIt)
{
    SKIP_WITHOUT_GL();
    const std::string a = scene_file("a.xml", "zipped");
    TVistral3D& window = start({QString::fromStdString(a)});
    window.MarkModified();
    std::string proposed;
    viewer_ui_hooks().save_file = [&](viewer_file_request& r) {
        proposed = r.file_name;
        return folder_ + "a.zip";
    };
    window.ZipAllLinkedFiles1Click();
    EXPECT_EQ(proposed, "a.Zip");
    // MarkModified had cleared the flag. It is set again because the archive lies beside the scene
    // file, which is rewritten along with it.
    EXPECT_TRUE(window.scene().saved);
    int status = -1;
    // Python prints each entry's name and compression method, then the text of a.xml, so a damaged
    // archive or a missing entry gives a non-zero status.
    const std::string listing = test_env::command_output(
        "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "print([(i.filename, i.compress_type) for i in z.infolist()]); "
        "print(z.read('a.xml').decode())\" '" + folder_ + "a.zip'",
        &status);
    ASSERT_EQ(status, 0) << listing;
    // Exactly one entry, stored without its folder; 8 is the zip format's number for deflate.
    EXPECT_NE(listing.find("[('a.xml', 8)]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("zipped"), std::string::npos);
    EXPECT_TRUE(fs::exists(a));
    // Into another folder: the scene file is not rewritten, the scene
    // stays modified.
    window.MarkModified();
    const std::string other = test_env::make_folder("elsewhere");
    viewer_ui_hooks().save_file = [&](viewer_file_request&) { return other + "a.zip"; };
    window.ZipAllLinkedFiles1Click();
    EXPECT_FALSE(window.scene().saved);
    EXPECT_TRUE(fs::exists(other + "a.zip"));
    EXPECT_TRUE(scope_.messages.empty()) << scope_.messages.front().second;
}

TEST_F(ViewerWindow, RecentFilesAreStoredAtCloseWithoutDeletedFiles)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start();
    const std::string one = scene_file("one.xml", "1"), two = scene_file("two.xml", "2"),
                      three = scene_file("three.xml", "3");
    // The last file added is on top, so adding them in reverse leaves "one" first.
    for (const std::string& f : {three, two, one}) window.recent_files().AddFile(f);
    // Deleted while still listed, so only the check at closing can drop it. The file "three" then
    // moves up from position 2 to Item_1.
    fs::remove(two);
    EXPECT_TRUE(close_window());
    const TRegistryIniFile settings;
    EXPECT_EQ(settings.ReadString("MRU", "Item_0", "?"), one);
    EXPECT_EQ(settings.ReadString("MRU", "Item_1", "?"), three);
    // The default "?" tells a missing key from an empty one: unused places are written as empty
    // strings, up to Item_9.
    EXPECT_EQ(settings.ReadString("MRU", "Item_2", "?"), "");
    EXPECT_EQ(settings.ReadString("MRU", "Item_9", "?"), "");
    // The next start reads them back with item 0 on top.
    TVistral3D& again = start();
    EXPECT_EQ(again.recent_files().files(), (std::vector<std::string>{one, three}));
    again.RecentFilesClick();
    ASSERT_EQ(again.reappend_menu()->actions().size(), 2);
    EXPECT_EQ(again.reappend_menu()->actions()[1]->text(), "&2 three.xml");
    // A recent file appends from the Append menu and moves to the top.
    again.reappend_menu()->actions()[1]->trigger();
    // The new window had no scene, so the group "3" alone shows that the appended file was
    // three.xml.
    EXPECT_EQ(data_groups(again), std::vector<std::string>{"3"});
    EXPECT_EQ(again.recent_files().files().front(), three);
}

TEST_F(ViewerWindow, ResetDefaultsKeepsTheExportAndMovieOptions)
{
    SKIP_WITHOUT_GL();
    {
        TRegistryIniFile settings;
        settings.WriteInteger("Exports", "JPEG Quality", 55);
        settings.WriteInteger("AVI", "Frames", 40);
        // A value unlike the default "E", so that the reset can be seen in the stored settings
        // afterwards.
        settings.WriteString("Program", "East Text", "Ost");
        settings.WriteBool("Options", "Data On Right", true);
        settings.WriteBool("Reference", "Top", true);
        settings.Flush();
    }
    TVistral3D& window = start();
    const std::string one = scene_file("r.xml", "r");
    window.recent_files().AddFile(one);
    EXPECT_TRUE(window.data_on_right());
    EXPECT_TRUE(window.scene().tree.fixed(scene_tree::top).checked);
    scope_.answer = dialog_result::yes;
    window.ResetDefraults1Click();
    EXPECT_EQ(scope_.questions.back().text, "All program settings will be reset. Do you want to continue?");
    EXPECT_FALSE(window.data_on_right());
    EXPECT_FALSE(window.scene().tree.fixed(scene_tree::top).checked);
    // The list is emptied although r.xml still exists, so this is the reset at work and not the
    // dropping of deleted files.
    EXPECT_EQ(window.recent_files().count(), 0);
    EXPECT_TRUE(close_window());
    const TRegistryIniFile settings;
    // Reading with 0 as the default means that a lost key would show up as 0 instead of 55 or 40.
    EXPECT_EQ(settings.ReadInteger("Exports", "JPEG Quality", 0), 55);
    EXPECT_EQ(settings.ReadInteger("AVI", "Frames", 0), 40);
    EXPECT_EQ(settings.ReadString("Program", "East Text", "?"), "E");
    EXPECT_EQ(settings.ReadString("MRU", "Item_0", "?"), "");
}

TEST_F(ViewerWindow, CheckBoxesOfTheTreeAreTheNodesStateAndMarkTheSceneModified)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start({QString::fromStdString(scene_file("c.xml", "g"))});
    // The scene has to be saved here, or the modified state checked below would not prove that the
    // check box caused it.
    ASSERT_TRUE(window.scene().saved);
    QTreeWidget* tree = window.data_tree();
    QTreeWidgetItem* reference = tree->topLevelItem(0);
    ASSERT_EQ(reference->text(0), "Reference");
    QTreeWidgetItem* axes = reference->child(1);
    ASSERT_EQ(axes->text(0), "Axes");
    // Setting the state in code emits the same itemChanged signal as a click by the user, so the
    // window's handler runs.
    axes->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(window.scene().tree.fixed(scene_tree::axes).checked);
    EXPECT_FALSE(window.scene().saved);
    EXPECT_EQ(window.DataNodeIndex(), 16);
    // The search ignores case. The addresses are compared, so it has to return the tree's own node
    // and not a copy.
    EXPECT_EQ(TVistral3D::FindChildNode(window.scene().tree.fixed(scene_tree::world_outline), "bASE"),
              &window.scene().tree.fixed(scene_tree::base));
}

TEST_F(ViewerWindow, TheViewShowsTheBackgroundAsClearColourAndCopiesIt)
{
    SKIP_WITHOUT_GL();
    {
        TRegistryIniFile settings;
        // The lowest byte is red, the reverse of Qt's 0xRRGGBB, so mixed-up channels would show in
        // the pixel below.
        settings.WriteInteger("Reference", "Background", 0x204080);  // red 0x80, green 0x40, blue 0x20
        settings.Flush();
    }
    TVistral3D& window = start();
    const QImage image = window.gl_panel()->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    // A corner: the view draws the cage and the axes about the centre.
    const QColor c = image.pixelColor(1, 1);
    EXPECT_EQ(c.red(), 0x80);
    EXPECT_EQ(c.green(), 0x40);
    EXPECT_EQ(c.blue(), 0x20);
    window.Copy1Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // The clipboard picture is compared by size and by the same corner pixel, which holds the
    // background.
    EXPECT_EQ(copied.size(), image.size());
    EXPECT_EQ(copied.pixelColor(1, 1), c);
}

} // namespace

TEST_F(ViewerWindow, TreeNodesShowTheIconOfTheirImageIndex)
{
    SKIP_WITHOUT_GL();
    TVistral3D& window = start({QString::fromStdString(scene_file("i.xml", "g"))});
    int checked = 0;
    // The iterator walks through the whole tree, nested items included.
    for (QTreeWidgetItemIterator it(window.data_tree()); *it != nullptr; ++it) {
        // Each item carries a plain pointer to its scene node, which the tree does not own: it is
        // valid only as long as the node exists.
        const auto* node = static_cast<const scene_node*>((*it)->data(0, Qt::UserRole).value<void*>());
        ASSERT_NE(node, nullptr);
        const QIcon expected = tree_icon(node->image_index);
        EXPECT_EQ((*it)->icon(0).isNull(), expected.isNull()) << node->text;
        if (!expected.isNull()) {
            // QIcon has no comparison of its own, so both are rendered at 16 pixels and compared
            // as images.
            EXPECT_EQ((*it)->icon(0).pixmap(16).toImage(), expected.pixmap(16).toImage()) << node->text;
            ++checked;
        }
    }
    // The reference nodes, the walls, the tables and the group all have one.
    EXPECT_GT(checked, 10);
    const scene_node& group = *window.scene().tree.data_node().children.front();
    EXPECT_EQ(group.image_index, 7);
}

TEST(TreeIcons, EveryImageIndexHasItsOwnPictureAndOthersNone)
{
    std::vector<QImage> images;
    for (int index = 0; index < tree_icon_count; ++index) {
        const QIcon icon = tree_icon(index);
        ASSERT_FALSE(icon.isNull()) << index;
        images.push_back(icon.pixmap(16).toImage());
        EXPECT_EQ(images.back().size(), QSize(16, 16));
    }
    // Starting at a + 1 visits each pair once and never compares a picture with itself: three
    // pictures give 0-1, 0-2 and 1-2.
    for (size_t a = 0; a < images.size(); ++a)
        for (size_t b = a + 1; b < images.size(); ++b) EXPECT_NE(images[a], images[b]) << a << " and " << b;
    // Valid indices run from 0 to tree_icon_count - 1, so the count itself is the first one past
    // the end.
    for (int index : {-2, -1, tree_icon_count}) EXPECT_TRUE(tree_icon(index).isNull()) << index;
}
