/*
 * Tests the borehole manager's frame, TBM, together with the plain rules it lays itself out by.
 * The frame tests share one path: sql() writes rows and refreshes the data module, make() builds
 * the frame over them, and the test then reads the widgets, the settings or the database back. The
 * data module, the dictionary, the settings store and the current borehole id are global, so tests
 * set up rows and settings before make() where the frame has to start from them. The later tests
 * also follow the sheet layout into the dictionary's XML files and the value sheets into their
 * table.
 */
#include "boreholemanager/ui/borehole_manager_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholemanager/frame_rules.h"
#include "boreholemanager/routine_ids.h"
#include "boreholedb/db_sheets.h"
#include "boreholedb/ui/db_sheet_forms.h"
#include "boreholemanager/ui/database_sheet.h"
#include "platform/memory_data_set.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "platform/record_set.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

// place_optional_fields gets the field definitions, the names of the table's columns and a running
// height, which it raises for the rows it adds. It returns one place per field that needs an
// editor, in the order of the definitions.
TEST(FrameRules, OptionalFieldsTwoARow)
{
    struct field_case {
        location_field_definition field;
        bool placed;
    };
    // The four flags after the caption mean, in order: required, the maker's own, displayed,
    // editable. A required field is left out only when it is also the maker's own, which is why
    // Basin gets a place and Name does not.
    const field_case fields[] = {
        {{"BhId", "Borehole Id", true, true, true, false}, false},
        {{"Name", "Name", true, true, true, true}, false},        // required and the maker's own
        {{"Basin", "Basin", true, false, true, true}, true},      // required, a user's field
        {{"Hidden", "Hidden", false, false, false, true}, false}, // not displayed
        {{"Range", "Range", false, true, true, true}, true},
        {{"Easting", "Easting", false, true, true, true}, false},  // the Required Fields box edits it
        {{"Fixed", "Fixed", false, true, true, false}, false},    // not editable
        {{"NotInTable", "Gone", false, false, true, true}, false},
        {{"legal", "Legal Description", false, true, true, true}, true},  // column names ignore case
    };
    std::vector<location_field_definition> defs;
    for (const field_case& f : fields) defs.push_back(f.field);
    int height = 25;
    // The list stands for the table's columns. NotInTable has flags that would earn it a place,
    // but it is not in this list. The definition "legal" matches the column "Legal" and keeps its
    // own spelling in the result.
    const auto places =
        place_optional_fields(defs, {"BhId", "Name", "Basin", "Hidden", "Range", "Easting", "Fixed", "Legal"}, height);
    ASSERT_EQ(places.size(), 3u);
    // Places in a row are 128 apart (8, then 136) and rows are 40 apart (16, then 56), so the
    // third field starts the second row at the left edge.
    const std::pair<int, int> at[] = {{8, 16}, {136, 16}, {8, 56}};
    const char* names[] = {"Basin", "Range", "legal"};
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].field_name, names[i]);
        EXPECT_EQ(places[i].left, at[i].first) << names[i];
        EXPECT_EQ(places[i].top, at[i].second) << names[i];
    }
    // The height grows by 40 for a row begun, not for a field placed: three fields need two rows,
    // so 25 becomes 105.
    EXPECT_EQ(height, 25 + 2 * 40) << "two rows begun";
}

TEST(FrameRules, CaptionAndXyzColumns)
{
    EXPECT_EQ(borehole_count_caption(0), "Borehole Data Manager (0 boreholes)");
    EXPECT_EQ(borehole_count_caption(1), "Borehole Data Manager (1 borehole)");
    EXPECT_EQ(borehole_count_caption(2), "Borehole Data Manager (2 boreholes)");
    struct column_case {
        const char* name;
        bool xyz;
    };
    // A coordinate column is the letter X, Y or Z in either case, alone or followed by one digit.
    // Z10 fails on its second digit, XYZ on its further letters, and an empty name must be
    // answered with false.
    const column_case columns[] = {{"X", true},    {"y1", true},   {"Z2", true},  {"x", true},
                                   {"XYZ", false}, {"Depth", false}, {"", false}, {"A1", false}, {"Z10", false}};
    for (const column_case& c : columns) EXPECT_EQ(is_xyz_column(c.name), c.xyz) << c.name;
}

// A frame over a project made by the dictionary's database creation.
struct Frame : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Frame"));
    }
    // The frame has to go while the data module still runs, because closing it can still save a
    // sheet layout. Left to the member's destructor it would outlive the module, since gtest calls
    // TearDown before it destroys the fixture.
    void TearDown() override
    {
        frame.reset();
        project_test::end_data_module();
    }
    // The statements go straight to the connection, past the open data sets, so the refresh is
    // what lets the data module and a living frame see them. A failed ASSERT here leaves only this
    // helper; the test is marked failed but runs on.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // The two boreholes differ where the tests look: only Bravo needs its XYZ values calculated,
    // and only Alpha has a lithology row. Both start out enabled.
    void add_boreholes()
    {
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc, SymbolTypeId) VALUES "
            "(1, 'Alpha', 10, 20, 30, 40, 1, 0, 3), (2, 'Bravo', 11, 21, 31, 41, 1, 1, 3);"
            "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');"
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 5)");
    }
    // Sets a field of the TabSheet row with that caption.
    void set_tab_sheet(const std::string& caption, const std::string& field, ds_value value)
    {
        // edit() works on the current row, so locate() has to find the caption first. The change
        // goes through the dictionary's own data set, and the tests make it before make() builds
        // the tabs.
        memory_data_set& sheets = get_data_dictionary().cdTabSheet;
        if (!sheets.active()) sheets.open();
        ASSERT_TRUE(sheets.locate("Caption", ds_value(caption))) << caption;
        sheets.edit();
        sheets.set_value(field, std::move(value));
        ASSERT_TRUE(sheets.post());
    }
    // On a second call the new frame is built before the old one is destroyed, so it cannot see
    // anything the old one saves while closing. A test that needs that must call frame.reset()
    // first.
    void make() { frame = std::make_unique<TBM>(nullptr); }
    // The result is -1 when no tab has the caption, so check it before using it as an index.
    int page(const std::string& caption) { return frame->FindPageByCaption(caption); }

    std::unique_ptr<TBM> frame;
};

// The frame is built over an empty project and never rebuilt, so the title and the list can only
// follow through the refresh inside sql().
TEST_F(Frame, CaptionFollowsTheBoreholeCount)
{
    make();
    EXPECT_EQ(frame->DrillnestGroupBox->title(), "Borehole Data Manager (0 boreholes)");
    sql("INSERT INTO Location (Name) VALUES ('One')");  // the refresh tells the frame
    EXPECT_EQ(frame->DrillnestGroupBox->title(), "Borehole Data Manager (1 borehole)");
    sql("INSERT INTO Location (Name) VALUES ('Two')");
    EXPECT_EQ(frame->DrillnestGroupBox->title(), "Borehole Data Manager (2 boreholes)");
    EXPECT_EQ(frame->dbgBoreList->rowCount(), 2);
}

TEST_F(Frame, OptionalFieldEditorsOnTheLocationGrid)
{
    // A displayed, editable field of the dictionary that the table lacks
    // gets no editor.
    ASSERT_EQ(get_data_dictionary().AddFieldDefinition("Location", "Basin", "Basin", "", "String", true, 20), 1);
    make();
    // The fields of the Required Fields box get no second editor here.
    for (const char* none : {"lblBhId", "lblName", "lblEnabled", "lblNeedXYZCalc", "lblOrientation", "lblBasin",
                             "lblEasting", "lblNorthing", "lblElevation", "lblTotalDepth"})
        EXPECT_EQ(frame->OptionalGroupBox->findChild<QLabel*>(none), nullptr) << none;
    // The frame is never shown in this test, so isVisible() would be false for everything in it.
    // isVisibleTo() asks whether the box would appear if the frame did.
    EXPECT_TRUE(frame->OptionalGroupBox->isVisibleTo(frame.get()));
    // The default passed here is the opposite of the expected value, so a setting that was never
    // written fails the check. The read after hiding turns the default round for the same reason.
    EXPECT_TRUE(settings_store->read_bool("GENERAL", "DISPLAY_OPTIONAL_FIELDS", false));

    // Hiding writes the setting; a new frame follows it.
    frame->cbxShowOptFields->setChecked(false);
    EXPECT_FALSE(frame->OptionalGroupBox->isVisibleTo(frame.get()));
    // A hidden box shrinks to a height of 16 instead of keeping the room of its editors.
    EXPECT_EQ(frame->OptionalGroupBox->height(), 16);
    EXPECT_FALSE(frame->pmiViewOptionalFields->isChecked());
    EXPECT_FALSE(settings_store->read_bool("GENERAL", "DISPLAY_OPTIONAL_FIELDS", true));
    // The old frame is still alive while this one is built. That does no harm here, because the
    // setting was written as soon as the box was unchecked and not on closing.
    make();
    EXPECT_FALSE(frame->cbxShowOptFields->isChecked());
    EXPECT_FALSE(frame->OptionalGroupBox->isVisibleTo(frame.get()));
    frame->cbxShowOptFields->setChecked(true);
    EXPECT_GT(frame->OptionalGroupBox->height(), 25) << "shown again at its full height";
}

// Each changed row tries one rule of the tab building: a hidden built-in page, an unknown kind of
// tab, a multi-value sheet on a table that has no type list, and a background colour.
TEST_F(Frame, TabsFromTheTabSheetRows)
{
    // Hiding leaves the page in the tab widget, so Location is still found at index 0 and only its
    // visibility changes.
    set_tab_sheet("Location", "Visible", ds_value(int64_t{0}));
    set_tab_sheet("Fractures", "CreateTab", ds_value(int64_t{7}));  // unknown: no tab
    set_tab_sheet("Symbols", "CreateTab", ds_value(int64_t{2}));    // multi-value on another table
    // The colour number holds red in its lowest byte, so 255 is pure red, the QColor(255, 0, 0)
    // expected at the end of the test.
    set_tab_sheet("Lithology", "Background", ds_value(int64_t{255}));
    set_tab_sheet("Orientation", "Background", ds_value(int64_t{255}));
    // With coloured sheets off the grid takes the frame's window colour, whatever Background says.
    // The colour is settled while the frame is built, so the test makes a second frame after
    // switching the setting on.
    settings_store->write_bool("GENERAL", "COLORED_DATASHEETS", false);
    add_boreholes();
    make();
    ASSERT_EQ(page("Location"), 0);
    EXPECT_FALSE(frame->PageControl1->isTabVisible(0)) << "a CreateTab 0 row hides the built-in page";
    EXPECT_EQ(page("Fractures"), -1);
    EXPECT_EQ(page("Interval Type"), -1) << "a CreateTab 0 row whose page does not exist is ignored";
    ASSERT_GE(page("Lithology"), 1);
    db_sheet_view* lith = frame->page_view(page("Lithology"));
    ASSERT_TRUE(lith);
    EXPECT_EQ(lith->objectName(), "LithologyWex");
    EXPECT_TRUE(dynamic_cast<TDbWex*>(&lith->sheet()));
    EXPECT_EQ(lith->sheet().TableName, "Lithology");
    EXPECT_EQ(lith->grid()->palette().color(QPalette::Base), frame->palette().color(QPalette::Window));

    auto* interval = dynamic_cast<TdbMultiWex*>(frame->page_sheet(page("I-Data")));
    auto* point = dynamic_cast<TdbMultiWex*>(frame->page_sheet(page("P-Data")));
    auto* symbols = dynamic_cast<TdbMultiWex*>(frame->page_sheet(page("Symbols")));
    // dynamic_cast gives null for a missing page or a sheet of another class, so this has to stop
    // the test before the pointers are used.
    ASSERT_TRUE(interval && point && symbols);
    EXPECT_EQ(frame->page_view(page("I-Data"))->objectName(), "IntervalWex");
    EXPECT_EQ(interval->NamesTable, &dm->qIntervalNames);
    EXPECT_EQ(point->NamesTable, &dm->qPointNames);
    ASSERT_TRUE(interval->MemorySet && point->MemorySet) << "the value sheets are bound";
    EXPECT_EQ(symbols->NamesTable, nullptr) << "no type list for another table";
    EXPECT_EQ(symbols->MemorySet, nullptr);
    // Symbols has no NamesTable, so binding any data set to it must throw. ADD_FAILURE is reached
    // only if SetDataSet returns normally.
    memory_data_set values("values");
    try {
        symbols->SetDataSet(&values);
        ADD_FAILURE() << "a data set before the type list";
    } catch (const data_set_error& e) {
        EXPECT_STREQ(e.what(), "NamesTable property must be set before the DataSet property");
    }

    // The second make() destroys the first frame, so lith, interval, point and symbols must not be
    // used after it.
    settings_store->write_bool("GENERAL", "COLORED_DATASHEETS", true);
    make();
    EXPECT_EQ(frame->page_view(page("Lithology"))->grid()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

// Checks that the option moves the coordinate columns and nothing else.
TEST_F(Frame, XyzColumnsFollowTheCheck)
{
    add_boreholes();
    make();
    const int lith = page("Lithology");
    frame->PageControl1->setCurrentIndex(lith);
    db_sheet_view* view = frame->page_view(lith);
    ASSERT_TRUE(view);
    TAbstractDbWex& sheet = view->sheet();
    // The other columns keep what the layout gives them (the keys hidden).
    std::vector<bool> laid_out;
    // This is taken before the option is first touched, so it holds the layout's own choice. The
    // loop compares only the columns that are not coordinates with it.
    for (const sheet_column& c : sheet.Columns) laid_out.push_back(c.visible);
    // Going from hidden to shown and back shows that the option works both ways and that showing
    // the columns does not leave them shown.
    for (bool shown : {false, true, false}) {
        frame->ShowXYZValues_->setChecked(shown);
        // setChecked() signals only a change of state, so the explicit refresh makes sure every
        // round applies the option, even if the check already had that value.
        frame->RefreshDataTab(lith);
        int xyz = 0;
        for (int c = 0; c < static_cast<int>(sheet.Columns.size()); ++c) {
            const std::string field = sheet.Columns[static_cast<size_t>(c)].field_name;
            const bool hidden = view->grid()->isColumnHidden(c);
            if (is_xyz_column(field)) {
                ++xyz;
                EXPECT_EQ(hidden, !shown) << field;
            } else {
                EXPECT_EQ(hidden, !laid_out[static_cast<size_t>(c)]) << field;
            }
        }
        // The count keeps the loop from passing without having tested anything: if no column
        // matched is_xyz_column, the checks above would never run.
        EXPECT_EQ(xyz, 6) << "X1 to Z2";
    }
    EXPECT_EQ(view->model()->rowCount(), 1) << "the first borehole's lithology row";
}

// Building the frame already makes the first borehole current, so Alpha's id and name are expected
// before anything is selected.
TEST_F(Frame, TheCurrentBoreholeIsKeptForTheProgram)
{
    add_boreholes();
    make();
    EXPECT_EQ(g_current_bh_id, 1);
    EXPECT_EQ(settings_store->read_string("GENERAL", "BOREHOLE_NAME", ""), "Alpha");
    EXPECT_FALSE(frame->lblNeedsXYZCalc->isVisibleTo(frame.get()));
    // Row 1 is Bravo. Selecting a cell only moves the current borehole; switching Enabled takes a
    // click or the space bar in column 0.
    frame->dbgBoreList->setCurrentCell(1, 1);
    EXPECT_EQ(g_current_bh_id, 2);
    EXPECT_EQ(settings_store->read_string("GENERAL", "BOREHOLE_NAME", ""), "Bravo");
    EXPECT_TRUE(frame->lblNeedsXYZCalc->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->findChild<QLineEdit*>("edtName")->text(), "Bravo");
    // The rest of the program asks for the current borehole through this registered routine, so it
    // must give the same id as the global.
    ASSERT_TRUE(find_routine(routine::TBM::current_borehole_id));
    EXPECT_EQ((*find_routine(routine::TBM::current_borehole_id))(), 2);

    // The Enabled column: a click and the space bar each switch it.
    frame->dbgBoreListCellClick(1, 0);
    EXPECT_FALSE(dm->qLocation.field("Enabled").as_boolean());
    frame->dbgBoreList->setCurrentCell(1, 0);
    frame->dbgBoreListKeyPress(Qt::Key_Space);
    EXPECT_TRUE(dm->qLocation.field("Enabled").as_boolean());
    // Alpha goes from 1 to 0, while Bravo was switched twice, from 1 to 0 and back to 1. In BhId
    // order the table therefore reads "0,1".
    frame->dbgBoreListCellClick(0, 0);
    // Reading through a new statement shows the stored values, not those held in qLocation. The
    // inner select fixes the order in which group_concat joins them.
    db_statement s = dm->connection().prepare("SELECT group_concat(Enabled) FROM (SELECT Enabled FROM Location ORDER BY BhId)");
    ASSERT_TRUE(s.next_row());
    EXPECT_EQ(s.text(0), "0,1");
}

// FormCloseQuery asks once for every data set with an edit pending and clears can_close if any
// answer is Cancel. Yes saves, while No lets the frame close without touching the edit.
TEST_F(Frame, EveryPendingEditIsAskedAbout)
{
    add_boreholes();
    make();
    // A data tab opens its rows when it is shown.
    frame->PageControl1->setCurrentIndex(page("Lithology"));
    TAbstractDbWex* lith = frame->page_sheet(page("Lithology"));
    ASSERT_TRUE(lith && lith->DataSet && lith->DataSet->active());
    struct close_case {
        dialog_result answer;
        bool can_close;
    };
    const close_case cases[] = {{dialog_result::cancel, false}, {dialog_result::no, true}};
    for (const close_case& c : cases) {
        dm->qLocation.edit();
        lith->DataSet->edit();
        // The scope answers each question with the set reply and records it, so no dialog waits
        // for a user. A new one in each round starts the list of questions from empty.
        message_scope scope;
        scope.answer = c.answer;
        bool can_close = true;
        frame->FormCloseQuery(can_close);
        EXPECT_EQ(can_close, c.can_close);
        ASSERT_EQ(scope.questions.size(), 2u) << "Cancel on the first still asks the second";
        EXPECT_EQ(scope.questions[0].text, "Save Location Data?");
        EXPECT_EQ(scope.questions[1].text, "Save Lithology Data?");
        EXPECT_EQ(scope.questions[0].buttons, dialog_button::yes | dialog_button::no | dialog_button::cancel);
        EXPECT_TRUE(dm->qLocation.editing()) << "No and Cancel leave the edit pending";
    }
    // The edits left pending by the loop are still open, so Yes has two data sets to save and both
    // must leave edit mode.
    message_scope scope;
    scope.answer = dialog_result::yes;
    bool can_close = true;
    frame->FormCloseQuery(can_close);
    EXPECT_TRUE(can_close);
    EXPECT_FALSE(dm->qLocation.editing());
    EXPECT_FALSE(lith->DataSet->editing());
}

TEST_F(Frame, TabMenuOnlyOnTheTabStrip)
{
    make();
    // The argument is a height within the page control: 5 lies on the tab strip, while 40 below
    // the bar's height lies on the page.
    EXPECT_TRUE(frame->tab_menu_allowed(5));
    EXPECT_FALSE(frame->tab_menu_allowed(frame->PageControl1->tabBar()->height() + 40));
}

TEST_F(Frame, AFailedReopenLeavesTheDatabaseClosedAndOffersARetry)
{
    make();
    // The connection string is the path of the database file, which lets the test move the file
    // away. The database is closed first so that nothing holds the file while it is renamed.
    const std::string file = dm->ConnectionString();
    dm->CloseDatabase();
    std::filesystem::rename(file, file + ".away");
    message_scope scope;
    // Cancel declines the offered retry, so ReopenDatabase gives up and returns false.
    scope.answer = dialog_result::cancel;
    EXPECT_FALSE(frame->ReopenDatabase());
    // back() on an empty list is undefined, so the test must stop here if no question was asked.
    ASSERT_FALSE(scope.questions.empty());
    EXPECT_EQ(scope.questions.back().text, "The project database could not be opened again.");
    EXPECT_TRUE(scope.questions.back().buttons.has(dialog_button::retry));
    EXPECT_FALSE(dm->qLocation.active());
    // Once the file is back the same frame must open it, which shows that the failed try left
    // nothing behind that blocks a later one.
    std::filesystem::rename(file + ".away", file);
    EXPECT_TRUE(frame->ReopenDatabase());
}

// A picture of the frame to look at (written into the test's folder).
TEST_F(Frame, Picture)
{
    add_boreholes();
    make();
    frame->resize(900, 520);
    frame->show();
    // A newly shown window still has layout and paint events waiting; they are handled before the
    // picture is taken. The test checks only that the file could be saved, not how the frame
    // looks.
    QApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(test_env::make_folder("pictures") + "borehole_manager_frame.png")));
}

} // namespace

namespace {

// The TabColumn rows of a table as python3 reads them from the
// dictionary's files: "Field=Width/Visible" in ColIndex order.
std::string stored_layout(const std::string& table)
{
    // The script finds the TabId of the first sheet with the table's name in TabSheet.xml, then
    // picks that sheet's rows from TabColumn.xml. ColIndex is sorted as a number, since as text 10
    // would come before 2. Reading the files outside the program shows what was really written,
    // not what the dictionary holds in memory.
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "tab=[r.get('TabId') for r in E.parse(sys.argv[2]).getroot().iter('ROW') if r.get('TableName')==sys.argv[3]][0]\n"
        "rows=sorted((r.attrib for r in E.parse(sys.argv[1]).getroot().iter('ROW') if r.get('TabId')==tab),\n"
        "            key=lambda r:int(r['ColIndex']))\n"
        "assert [int(r['ColIndex']) for r in rows]==list(range(len(rows))), 'ColIndex runs from 0'\n"
        "print(' '.join('%s=%s/%s' % (r['FieldName'], r['Width'], r['Visible']) for r in rows))\n";
    const std::string file = user_folder + "tab_columns.py";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before python3 starts.
    std::ofstream(file) << script;
    // Error output is joined to the result, so a failed assert in the script shows up in the text
    // that the callers print.
    std::string out = test_env::command_output("/usr/bin/python3 '" + file + "' '" + user_folder + "TabColumn.xml' '" +
                                               user_folder + "TabSheet.xml' '" + table + "' 2>&1");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The index found here also serves as the grid's column number. The name must match exactly, and
// -1 means the sheet has no such field.
int column_of(const TAbstractDbWex& sheet, const std::string& field)
{
    for (size_t c = 0; c < sheet.Columns.size(); ++c)
        if (sheet.Columns[c].field_name == field) return static_cast<int>(c);
    return -1;
}

} // namespace

TEST_F(Frame, TheSheetLayoutIsKeptInTheTabColumnRows)
{
    add_boreholes();
    make();
    const int lith = page("Lithology");
    frame->PageControl1->setCurrentIndex(lith);
    db_sheet_view* view = frame->page_view(lith);
    ASSERT_TRUE(view);
    const int depth1 = column_of(view->sheet(), "Depth1"), comment = column_of(view->sheet(), "Comment");
    ASSERT_GE(depth1, 0);
    ASSERT_GE(comment, 0);
    const size_t columns = view->sheet().Columns.size();
    // What the user does in the grid is what SaveSheetColumns stores.
    view->grid()->setColumnWidth(depth1, 91);
    view->grid()->setColumnHidden(comment, true);
    frame->SaveSheetColumns("Lithology");
    TdmDict& dict = get_data_dictionary();
    dict.RefreshDataSet(dict.cdTabColumn);
    std::string layout = stored_layout("Lithology");
    // The slash after the number makes the match exact: a stored width of 910 would not pass for
    // 91.
    EXPECT_NE(layout.find("Depth1=91/"), std::string::npos) << layout;
    // The expected width comes from the sheet's own column, because a Qt grid reports 0 for a
    // hidden one. Hiding a column must not lose its width.
    EXPECT_NE(layout.find("Comment=" + std::to_string(view->sheet().Columns[static_cast<size_t>(comment)].width) +
                          "/FALSE"),
              std::string::npos)
        << layout;
    // Each stored row prints exactly one equals sign, so counting them counts the rows: one for
    // each column, hidden ones included.
    EXPECT_EQ(static_cast<size_t>(std::count(layout.begin(), layout.end(), '=')), columns) << layout;

    // Closing the frame saves a layout the user changed (an unchanged one
    // leaves the files alone); a surplus row goes then. The next frame
    // shows the stored layout.
    dict.LocateTabSheet("Lithology");
    dict.cdTabColumn.append();
    // Columns are numbered from 0, so the column count is the first free index. The surplus row
    // thus keeps the numbering without a gap and is wrong only in naming a field the sheet lacks.
    dict.cdTabColumn.set_integer("ColIndex", static_cast<int64_t>(columns));
    dict.cdTabColumn.set_text("FieldName", "NoSuchField");
    dict.cdTabColumn.set_integer("Width", 10);
    dict.cdTabColumn.set_boolean("Visible", true);
    ASSERT_TRUE(dict.cdTabColumn.post());
    // The width has to change again here; without a change, closing would not write the layout and
    // the surplus row would stay.
    view->grid()->setColumnWidth(depth1, 93);
    // The frame is destroyed before make() so that the next one reads a layout already saved. From
    // here view points to a destroyed object until it is fetched again.
    frame.reset();
    dict.RefreshDataSet(dict.cdTabColumn);
    layout = stored_layout("Lithology");
    EXPECT_EQ(layout.find("NoSuchField"), std::string::npos) << layout;
    EXPECT_EQ(static_cast<size_t>(std::count(layout.begin(), layout.end(), '=')), columns) << layout;
    make();
    view = frame->page_view(page("Lithology"));
    ASSERT_TRUE(view);
    // depth1 and comment are plain numbers from the first frame. They still fit because the stored
    // layout keeps the columns in their order.
    EXPECT_EQ(view->grid()->columnWidth(depth1), 93);
    EXPECT_TRUE(view->grid()->isColumnHidden(comment));

    // "Reset Tab Columns" shows one column per field again.
    frame->PageControl1->setCurrentIndex(page("Lithology"));
    // The handler is given no page, so Lithology is made the current tab first.
    frame->pmiResetTabColumnsClick();
    EXPECT_FALSE(view->grid()->isColumnHidden(comment));
}

TEST_F(Frame, TheIDataTabShowsTheCurrentBoreholesValues)
{
    add_boreholes();
    // The sheet turns types into columns and depth pairs into rows. Alpha's three values make two
    // rows: 0 to 2 with Cu 0.5 and Pb 7, and 2 to 4 with Pb 8 alone. Bravo has one row with Cu 99.
    sql("INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu'), (2, 'Pb');"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
        "(1, 1, 0, 2, 0.5), (1, 2, 0, 2, 7), (1, 2, 2, 4, 8), (2, 1, 5, 6, 99);");
    make();
    const int idata = page("I-Data");
    ASSERT_GE(idata, 1);
    frame->PageControl1->setCurrentIndex(idata);
    db_sheet_view* view = frame->page_view(idata);
    ASSERT_TRUE(view);
    // This reference is used to the end of the test, so it relies on the tab keeping its model
    // when the borehole changes and when the database is refreshed.
    db_sheet_model& model = *view->model();
    ASSERT_EQ(model.rowCount(), 2) << "two depth pairs of the first borehole";
    // The stored layout gives the depth captions; the types follow it.
    std::vector<std::string> shown;
    for (int c = 0; c < model.columnCount(); ++c)
        if (!view->grid()->isColumnHidden(c)) shown.push_back(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Depth Top", "Depth Base", "Cu", "Pb"}));
    const int cu = column_of(view->sheet(), "Cu"), pb = column_of(view->sheet(), "Pb");
    EXPECT_EQ(model.data(model.index(0, cu), Qt::DisplayRole).toString(), "0.5");
    // Alpha has no Cu value from 2 to 4, so the cell must be empty and not show 0.
    EXPECT_EQ(model.data(model.index(1, cu), Qt::DisplayRole).toString(), "");
    EXPECT_EQ(model.data(model.index(1, pb), Qt::DisplayRole).toString(), "8");

    // A typed value goes to the Interval table; the second borehole's
    // tab shows its own values.
    ASSERT_TRUE(model.setData(model.index(1, cu), "1.25", Qt::EditRole));
    // The cell had no row behind it, so typing 1.25 must insert one with the type and depths of
    // its place. It appears as "1:2.0:1.25", ahead of the Pb value at the same depth because type
    // 1 sorts before type 2.
    db_statement s = dm->connection().prepare(
        "SELECT group_concat(v) FROM (SELECT IntervalTypeId || ':' || Depth1 || ':' || Value AS v FROM Interval "
        "WHERE BhId = 1 ORDER BY Depth1, IntervalTypeId)");
    ASSERT_TRUE(s.next_row());
    EXPECT_EQ(s.text(0), "1:0.0:0.5,2:0.0:7.0,1:2.0:1.25,2:2.0:8.0");
    frame->dbgBoreList->setCurrentCell(1, 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, cu), Qt::DisplayRole).toString(), "99");

    // A re-opened database builds the value sheets again; the tab follows.
    sql("INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (2, 2, 7, 8, 5)");
    frame->dbgBoreList->setCurrentCell(1, 1);
    frame->RefreshDataTab(idata);
    ASSERT_EQ(model.rowCount(), 2);
    // The Pb column is looked up again because the sheet was rebuilt and its old index need not
    // hold. The new pair, 7 to 8, comes after 5 to 6 and so fills the second row.
    EXPECT_EQ(model.data(model.index(1, column_of(view->sheet(), "Pb")), Qt::DisplayRole).toString(), "5");
}
