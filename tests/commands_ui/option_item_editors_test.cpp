/*
 * Opens the options dialog on a small menu, edits its rows by clicks, keys and picker hooks, and
 * checks what reaches the items, the settings and the summary file. SetUp prepares the user
 * folder, settings, project and menu text. load() then reads the menu into a form, index_of()
 * turns a key into an item index, and click() selects that node and runs the form's click handler.
 * The form_driver or chooser_recorder that answers has to exist before the click, because the
 * click itself runs the dialog. The last tests need no form and check chooser descriptions, Qt
 * filter strings and help page names directly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <filesystem>

#include "commands/ui/option_item_editors.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "plotwindow/ui/line_type_dialog.h"
#include "tests/widgets/editor_test_support.h"
#include "tests/support/test_env.h"

using namespace editor_test;

namespace {
// The two METHOD rows share a section and key and differ in the number after the key, which is the
// value stored for the checked row: ticking the second makes METHOD 2. The BLANK row has no key,
// so tests reach its node through the parent of a METHOD row.
const char* const grid_map_options =
    "[GRIDMAP] Grid Map,gridmap.htm\n"
    "REAL,0,F,Grid Spacing,GRIDMAP,GRID_SPACING,10,0,100\n"
    "BLANK,0,T,Method\n"
    "CHOICE,0,F,_Kriging,GRIDMAP,METHOD,1,1\n"
    "CHOICE,0,F,_Inverse Distance,GRIDMAP,METHOD,2,1\n"
    "LTYPE,0,F,Contour Line,GRIDMAP,CONTOUR_LINE,SOLID/3/255\n"
    "OUTPUT,0,F,Output File,GRIDMAP,OUTPUT_FILE,/elsewhere/old/map.grd\n"
    "INPUT,0,F,Data File,GRIDMAP,DATA_FILE,wells.xls\n"
    "OUTPICT,0,F,Picture,GRIDMAP,PICTURE,/pictures/site.jpg\n"
    "BOOLEAN,0,F,Labels,GRIDMAP,LABELS,T\n"
    "END\n";

// Records every chooser it is asked to run and answers with `answer`
// (empty: the user cancels).
struct chooser_recorder {
    // Copies in the order of the calls, so they can be checked after the click has returned.
    std::vector<option_file_chooser> asked;
    std::string answer;
    chooser_recorder()
    {
        // The hook keeps a pointer to this object, so a recorder has to stay where it was built
        // for as long as the hook is installed. On a cancel `chosen` is left as it came in.
        commands_ui_hooks().file_chooser = [this](const option_file_chooser& c, std::string& chosen) {
            asked.push_back(c);
            if (answer.empty()) return false;
            chosen = answer;
            return true;
        };
    }
    // Empties the hook instead of putting an earlier one back, so two recorders can't be nested:
    // the end of the inner one would leave the outer one deaf.
    ~chooser_recorder() { commands_ui_hooks().file_chooser = {}; }
};

// The settings, the hooks and global_obj are shared by the whole process, so each test builds them
// anew and takes them down again. A test that needs another menu overwrites the file named by
// `menus` before it loads a form.
struct option_editing : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        open_settings();
        project = test_env::make_folder("Pit");
        // Drops the last character of the folder's path; the tests add their own slash, as in
        // project + "/contours.grd".
        project.pop_back();
        // A project whose database is taken as it is.
        test_env::write_file(database_file_of(project), "");
        // The hook says yes without reading anything, so an empty database file is enough. It is
        // installed before SetProjectFolder so that no opening can come ahead of it.
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", std::string(OV_SOURCE_DIR) + "/System/color_names.tab");
        menus = user_folder + "menus_fixture.txt";
        test_env::write_file(menus, grid_map_options);
    }
    void TearDown() override
    {
        // Reverse of SetUp: the global object was built on top of the settings and hooks, so it
        // goes while they still exist, and the settings store goes last.
        global_obj.reset();
        test_env::reset_services();
        settings_store.reset();
    }
    // ASSERT_TRUE returns from this helper only. The calling test goes on, so a menu that fails to
    // load shows up here first and then in the checks that follow.
    void load(TTreeForm& form) { ASSERT_TRUE(form.LoadMenu(load_menu_definition("GRIDMAP", menus))); }
    // Finds the item by key, counting repeats from 0: METHOD with nth 0 is Kriging, with nth 1
    // Inverse Distance. Callers cast the result to size_t to index the items, so the key has to be
    // in the menu; -1 would become a huge index.
    static int index_of(TTreeForm& form, const std::string& key, int nth = 0)
    {
        const auto& items = form.model().items();
        // The key is compared first, so nth counts down on matching items only.
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].key == key && nth-- == 0) return static_cast<int>(i);
        return -1;
    }
    // TreeClick takes no item, so the node has to be made the current one before it runs.
    static void click(TTreeForm& form, int i)
    {
        form.tree()->setCurrentItem(form.node(i));
        form.TreeClick();
    }
    std::string project, menus;
};
} // namespace

// Takes one value of several kinds through its own way of editing, then presses OK once and
// compares the saved settings and the summary with the edits.
TEST_F(option_editing, EditorsChangeTheItemsAndOkWritesSettingsAndSummary)
{
    // Both switches have to be on before OK: the first asks for the summary, the second for the
    // DEFINE: lines that are searched for below.
    settings_store->write_bool("GENERAL", "MENU_SUMMARY", true);
    settings_store->write_bool("GENERAL", "MENU_SUMMARY_KCL_FORMAT", true);
    // Without a picker installed, the click on Contour Line would only bring up a message that it
    // is not available.
    commands_ui_hooks().pickers.line_type = &show_line_type_dialog;
    TTreeForm form;
    load(form);
    form.show();
    QApplication::processEvents();

    // REAL through the real editor.
    {
        // The braces end each driver before the next editor opens, so a handler written for one
        // dialog never meets another.
        form_driver driver([](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>("Variable");
            // EXPECT and a null check instead of ASSERT, whose bare return does not compile in a
            // lambda that returns the dialog's result.
            EXPECT_NE(edit, nullptr);
            if (edit) edit->setText("12.5");
            return press_ok(d);
        });
        click(form, index_of(form, "GRID_SPACING"));
    }
    EXPECT_EQ(form.node(index_of(form, "GRID_SPACING"))->text(0).toStdString(), "Grid Spacing: 12.5");
    // CHOICE: the tree toggles the radio button; its click opens nothing.
    form.node(index_of(form, "METHOD", 1))->setCheckState(0, Qt::Checked);
    click(form, index_of(form, "METHOD", 1));
    // LTYPE through the line-type picker: dashed, which is one pixel wide.
    {
        form_driver driver([](QDialog& d) {
            auto* picker = dynamic_cast<TLineTypeDialog*>(&d);
            EXPECT_NE(picker, nullptr);
            if (picker) picker->pic_click(1);
            return press_ok(d);
        });
        click(form, index_of(form, "CONTOUR_LINE"));
    }
    // OUTPUT through the save chooser.
    chooser_recorder chooser;
    chooser.answer = project + "/contours.grd";
    click(form, index_of(form, "OUTPUT_FILE"));
    // ASSERT, because the next lines read asked[0], which does not exist if no chooser was run.
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].file_name, "map.grd") << "only the file name is proposed";
    EXPECT_EQ(chooser.asked[0].start_folder, project);

    // The data file must exist for OK.
    test_env::write_file(project + "/wells.xls", "x");
    // Written straight into the model: the recorder is still in place with contours.grd as its
    // answer, so a click here would store that path instead.
    form.model().items()[static_cast<size_t>(index_of(form, "DATA_FILE"))].text_value = project + "/wells.xls";
    ASSERT_TRUE(form.OkButtonClick());

    // A second store opened on the same file, so the values compared are those that reached the
    // disk and not those settings_store holds in memory.
    ini_store saved(user_folder + "MenuSettings.ini");
    EXPECT_EQ(saved.read_string("GRIDMAP", "GRID_SPACING", ""), "12.5");
    EXPECT_EQ(saved.read_string("GRIDMAP", "METHOD", ""), "2");
    // The item began as SOLID/3/255. The picker changed the style and the width, and the colour
    // 255 came through unchanged.
    EXPECT_EQ(saved.read_string("GRIDMAP", "CONTOUR_LINE", ""), "DASH/1/255");
    EXPECT_EQ(saved.read_string("GRIDMAP", "OUTPUT_FILE", ""), project + "/contours.grd");
    const std::string summary = test_env::read_file(project + "/MenuSummary.txt");
    // The line ends are part of each search text, so a line with anything after its value, or
    // without CR LF, is not found.
    for (const std::string& line : std::vector<std::string>
         {std::string("DEFINE: GRIDMAP GRID_SPACING 12.5\r\n"), "DEFINE: GRIDMAP METHOD 2\r\n",
          "DEFINE: GRIDMAP CONTOUR_LINE DASH/1/255\r\n", "DEFINE: GRIDMAP OUTPUT_FILE " + project + "/contours.grd\r\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << " in\n" << summary;
    EXPECT_EQ(summary.find("METHOD 1"), std::string::npos) << "the unchecked choice has no line";
}

// The recorder's answer stays empty, so each chooser reports a cancel and the item's text has to
// be the same afterwards.
TEST_F(option_editing, CancelledChoosersKeepTheValue)
{
    TTreeForm form;
    load(form);
    chooser_recorder chooser;
    for (const char* key : {"OUTPUT_FILE", "PICTURE", "DATA_FILE"}) {
        const int i = index_of(form, key);
        // A copy, not a reference, since a reference would follow the item and the comparison
        // could not fail.
        const std::string before = form.model().items()[static_cast<size_t>(i)].text_value;
        click(form, i);
        EXPECT_EQ(form.model().items()[static_cast<size_t>(i)].text_value, before) << key;
    }
    ASSERT_EQ(chooser.asked.size(), 3u);
    // The choosers were recorded in the order of the keys above. The titles follow the item's
    // text: map.grd gives the grid title and wells.xls the Excel one.
    EXPECT_EQ(chooser.asked[0].title, "Save Quenmark Grid File");
    EXPECT_EQ(chooser.asked[1].title, "Save Picture...");
    EXPECT_EQ(chooser.asked[1].file_name, "/pictures/site.jpg") << "the picture chooser proposes the whole text";
    EXPECT_EQ(chooser.asked[2].title, "Open XLS (Excel) File ...");
}

// The chooser's answer is cut after 255 characters, and a character of several bytes is either
// kept whole or dropped whole.
TEST_F(option_editing, ChosenFileNamesAreCutTo255CharactersNotBytes)
{
    TTreeForm form;
    load(form);
    chooser_recorder chooser;
    const int i = index_of(form, "DATA_FILE");
    // "\u00e9" is two bytes in UTF-8, "\u6c34" three.
    const std::string two = "\xc3\xa9", three = "\xe6\xb0\xb4";
    // "/" and 253 letters make 254 characters, so one accented letter still fits (255 characters,
    // 256 bytes) and the "b" after it is cut. In the last case 151 characters come first, which
    // leaves room for 104 of the 200 two-byte letters: 255 characters in 359 bytes.
    struct {
        std::string chosen, stored;
    } cases[] = {
        {"/" + std::string(253, 'a') + two + "b", "/" + std::string(253, 'a') + two},
        {"/" + std::string(253, 'a') + three, "/" + std::string(253, 'a') + three},
        {"/" + std::string(253, 'a') + three + "b", "/" + std::string(253, 'a') + three},
        {"/" + std::string(255, 'a') + two, "/" + std::string(254, 'a')},
        {"/" + std::string(150, 'a') + [&] {
             std::string s;
             for (int k = 0; k < 200; ++k) s += two;
             return s;
         }(),
         "/" + std::string(150, 'a') + [&] {
             std::string s;
             for (int k = 0; k < 104; ++k) s += two;
             return s;
         }()},
    };
    // One item serves all cases without a reset, because a chosen name replaces the whole text.
    for (const auto& c : cases) {
        chooser.answer = c.chosen;
        click(form, i);
        EXPECT_EQ(form.model().items()[static_cast<size_t>(i)].text_value, c.stored) << c.chosen;
    }
}

TEST_F(option_editing, ABooleanClickOpensNothingAndChangesNothing)
{
    TTreeForm form;
    load(form);
    const int labels = index_of(form, "LABELS");
    int forms = 0;
    // Counts a dialog and also cancels it, so that one opened by mistake fails the test instead of
    // waiting for a user.
    form_driver driver(form_driver::no_form, [&](QDialog& d) {
        ++forms;
        return press_cancel(d);
    });
    click(form, labels);
    EXPECT_EQ(forms, 0);
    // LABELS starts as T in the menu, so checked is the unchanged state. The node shows the bare
    // caption, unlike a REAL row, which shows its value after a colon.
    EXPECT_TRUE(form.model().items()[static_cast<size_t>(labels)].checked);
    EXPECT_EQ(form.node(labels)->text(0).toStdString(), "Labels");
}

// The editor is cancelled, so only two things count: which dialog opened, read from its object
// name, and that the options dialog is still there afterwards.
TEST_F(option_editing, CtrlEnterEditsAsAClickWould)
{
    TTreeForm form;
    load(form);
    form.show();
    QApplication::processEvents();
    form.tree()->setCurrentItem(form.node(index_of(form, "GRID_SPACING")));
    std::string opened;
    form_driver driver([&](QDialog& d) {
        opened = d.objectName().toStdString();
        return press_cancel(d);
    });
    press_key(form.tree(), Qt::Key_Return, "\r", Qt::ControlModifier);
    EXPECT_EQ(opened, "TTinyRealForm");
    EXPECT_TRUE(form.isVisible()) << "Ctrl+Enter does not press OK";
}

TEST_F(option_editing, PlusAndMinusExpandAndCollapseOneNode)
{
    TTreeForm form;
    load(form);
    form.show();
    QApplication::processEvents();
    QTreeWidgetItem* method = form.node(index_of(form, "METHOD"))->parent();
    form.tree()->setCurrentItem(method);
    // Collapsed first, so that Plus has something to expand whatever state the menu gave the node.
    method->setExpanded(false);
    press_key(form.tree(), Qt::Key_Plus, "+");
    EXPECT_TRUE(method->isExpanded());
    press_key(form.tree(), Qt::Key_Minus, "-");
    EXPECT_FALSE(method->isExpanded());
}

// The right button shows where a value is stored and puts its DEFINE line on the clipboard without
// the value, ready for one to be typed after it.
TEST_F(option_editing, RightClickShowsTheKeyAndCopiesTheDefineLine)
{
    TTreeForm form;
    load(form);
    message_scope messages;
    form.TreeMouseDown(form.node(index_of(form, "GRID_SPACING")), Qt::RightButton);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Menu:      [GRIDMAP]\nGroup:     GRIDMAP\nParameter: GRID_SPACING"});
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "DEFINE: GRIDMAP GRID_SPACING");
    form.TreeMouseDown(form.node(index_of(form, "LABELS")), Qt::LeftButton);
    EXPECT_EQ(messages.texts().size(), 1u) << "the left button shows nothing";
}

// Counts on no line type picker being left in the hooks by another test. The click then gives one
// message and the item keeps its text.
TEST_F(option_editing, PickersThatAreNotInstalledSayNotAvailable)
{
    TTreeForm form;
    load(form);
    message_scope messages;
    const int line = index_of(form, "CONTOUR_LINE");
    click(form, line);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The line type picker is not available in this build."});
    EXPECT_EQ(form.model().items()[static_cast<size_t>(line)].text_value, "SOLID/3/255");
}

TEST_F(option_editing, PatternAndSymbolPickersKeepTheirLibraryPath)
{
    test_env::write_file(menus, "[STYLES] Styles\n"
                                "PATTERN,0,F,Sand,S,SAND,2/3/16777215/0/1\n"
                                "SYMBOL,0,F,Well,S,WELL,14/255\n"
                                "END\n");
    settings_store->write_string("TABLES", "PATTERN_TABLE", "/lib/a.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", "/lib/a.sym");
    auto& hooks = commands_ui_hooks().pickers;
    // The picker gets the library and the fill by reference and returns true to have its changes
    // taken. The item's text 2/3/... arrives as number 2 and density 3.
    hooks.pattern = [](std::string& library, TPatternFillRec& fill) {
        EXPECT_EQ(library, "/lib/a.pat");
        EXPECT_EQ(fill.number, 2);
        EXPECT_EQ(fill.density, 3.0);
        library = "/lib/b.pat";
        fill.number = 7;
        fill.thickness = 2;
        return true;
    };
    hooks.symbol = [](std::string& library, int32_t& number, int32_t& colour, bool panel) {
        EXPECT_TRUE(panel);
        EXPECT_EQ(number, 14);
        library = "/lib/b.sym";
        number = 3;
        colour = 65280;
        return true;
    };
    TTreeForm form;
    ASSERT_TRUE(form.LoadMenu(load_menu_definition("STYLES", menus)));
    // Rows 0 and 1 are the pattern and the symbol in menu order, as neither has a parent row.
    click(form, 0);
    click(form, 1);
    EXPECT_EQ(settings_store->read_string("TABLES", "PATTERN_TABLE", ""), "/lib/b.pat");
    EXPECT_EQ(settings_store->read_string("TABLES", "SYMBOL_TABLE", ""), "/lib/b.sym");
    const auto& items = form.model().items();
    // The item fields are shared between kinds: choice_number holds the thickness of a pattern but
    // the number of a symbol, while the pattern's number is in integer_value.
    EXPECT_EQ(items[0].integer_value, 7);
    EXPECT_EQ(items[0].choice_number, 2);
    EXPECT_EQ(items[1].choice_number, 3);
    EXPECT_EQ(items[1].current_value, 65280);
}

// The extension decides title, filter and kind, and its case does not matter: DATA.ATD gives
// *.atd. A dot in a folder name is not an extension, so a.dir/noextension is treated like
// noextension.
TEST(OptionFileChoosers, KindsTitlesAndFilters)
{
    struct {
        const char* value;
        const char* title;
        const char* filter;
        option_file_chooser::mode kind;
    } cases[] = {
        {"wells.xls", "Open XLS (Excel) File ...", "*.xls|*.xls|All Files (*.*)|*.*", option_file_chooser::mode::open_file},
        {"/data/DATA.ATD", "Open ATD (Ascii Tab Delimited) File ...", "*.atd|*.atd|All Files (*.*)|*.*",
         option_file_chooser::mode::open_file},
        {"noextension", "Open Data File ...", "*.|*.|All Files (*.*)|*.*", option_file_chooser::mode::open_file},
        {"a.dir/noextension", "Open Data File ...", "*.|*.|All Files (*.*)|*.*", option_file_chooser::mode::open_file},
        {"run.kcl", "Open KCL (Quenmark Command Language) File ...", "*.kcl|*.kcl|All Files (*.*)|*.*",
         option_file_chooser::mode::open_file},
        {"photo.jpg", "Open JPEG (Bitmap) File ...", "JPEG(*.jpg) & BMP(*.bmp)|*.jpg;*.bmp|All Files (*.*)|*.*",
         option_file_chooser::mode::open_picture},
    };
    for (const auto& c : cases) {
        const option_file_chooser chooser = input_file_chooser_for(c.value);
        EXPECT_EQ(chooser.title, c.title) << c.value;
        EXPECT_EQ(chooser.filter, c.filter) << c.value;
        EXPECT_EQ(chooser.kind, c.kind) << c.value;
        EXPECT_TRUE(chooser.must_exist);
    }
    // The folder is dropped and the name keeps its capitals, but the extension is lowered for the
    // default and the filter. A * as extension gives no default and a filter without a
    // description.
    const option_file_chooser save = output_file_chooser_for("/far/away/Grid.GRD");
    EXPECT_EQ(save.title, "Save Quenmark Grid File");
    EXPECT_EQ(save.file_name, "Grid.GRD");
    EXPECT_EQ(save.default_extension, "grd");
    EXPECT_EQ(save.filter, "*.grd|*.grd");
    const option_file_chooser any = output_file_chooser_for("out.*");
    EXPECT_EQ(any.default_extension, "");
    EXPECT_EQ(any.filter, "|*.*");
}

// The input is pairs of description and pattern split by "|". Each pair becomes "description
// (patterns)", pairs are joined by ";;", and ";" between patterns becomes a space. "*.*" turns
// into "*", which also matches names without a dot.
TEST(OptionFileChoosers, FiltersInQtForm)
{
    EXPECT_EQ(qt_file_filter("*.xls|*.xls|All Files (*.*)|*.*"), "*.xls (*.xls);;All Files (*.*) (*)");
    EXPECT_EQ(qt_file_filter("JPEG(*.jpg) & BMP(*.bmp)|*.jpg;*.bmp"), "JPEG(*.jpg) & BMP(*.bmp) (*.jpg *.bmp)");
    EXPECT_EQ(qt_file_filter("|*.*"), "(*)");
}

// Only the name undefined.htm is swapped for the welcome page; a real topic passes through as it
// is.
TEST(OptionHelp, UndefinedTopicShowsTheWelcomePage)
{
    EXPECT_EQ(option_help_page("undefined.htm"), "welcome.htm");
    EXPECT_EQ(option_help_page("gridmap.htm"), "gridmap.htm");
}
