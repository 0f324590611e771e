#include "boreholemanager/ui/borehole_manager_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholemanager/frame_rules.h"
#include "boreholemanager/routine_ids.h"
#include "boreholemanager/ui/database_sheet.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "platform/record_set.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

TEST(FrameRules, OptionalFieldsTwoARow)
{
    struct field_case {
        location_field_definition field;
        bool placed;
    };
    const field_case fields[] = {
        {{"BhId", "Borehole Id", true, true, true, false}, false},
        {{"Name", "Name", true, true, true, true}, false},        // required and the maker's own
        {{"Basin", "Basin", true, false, true, true}, true},      // required, a user's field
        {{"Hidden", "Hidden", false, false, false, true}, false}, // not displayed
        {{"Range", "Range", false, true, true, true}, true},
        {{"Fixed", "Fixed", false, true, true, false}, false},    // not editable
        {{"NotInTable", "Gone", false, false, true, true}, false},
        {{"legal", "Legal Description", false, true, true, true}, true},  // column names ignore case
    };
    std::vector<location_field_definition> defs;
    for (const field_case& f : fields) defs.push_back(f.field);
    int height = 25;
    const auto places = place_optional_fields(defs, {"BhId", "Name", "Basin", "Hidden", "Range", "Fixed", "Legal"}, height);
    ASSERT_EQ(places.size(), 3u);
    const std::pair<int, int> at[] = {{8, 16}, {136, 16}, {8, 56}};
    const char* names[] = {"Basin", "Range", "legal"};
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].field_name, names[i]);
        EXPECT_EQ(places[i].left, at[i].first) << names[i];
        EXPECT_EQ(places[i].top, at[i].second) << names[i];
    }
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
    void TearDown() override
    {
        frame.reset();
        project_test::end_data_module();
    }
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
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
        memory_data_set& sheets = get_data_dictionary().cdTabSheet;
        if (!sheets.active()) sheets.open();
        ASSERT_TRUE(sheets.locate("Caption", ds_value(caption))) << caption;
        sheets.edit();
        sheets.set_value(field, std::move(value));
        ASSERT_TRUE(sheets.post());
    }
    void make() { frame = std::make_unique<TBM>(nullptr); }
    int page(const std::string& caption) { return frame->FindPageByCaption(caption); }

    std::unique_ptr<TBM> frame;
};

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
    struct at {
        const char* field;
        int left, top;
    };
    // The shipped Location fields that are neither required nor the
    // maker's own, in column order.
    const at expected[] = {{"Easting", 8, 16}, {"Northing", 136, 16}, {"Elevation", 8, 56}};
    for (const at& e : expected) {
        auto* label = frame->OptionalGroupBox->findChild<QLabel*>(QString("lbl") + e.field);
        auto* edit = frame->OptionalGroupBox->findChild<QLineEdit*>(QString("dbedt") + e.field);
        ASSERT_TRUE(label && edit) << e.field;
        EXPECT_EQ(label->pos(), QPoint(e.left, e.top)) << e.field;
        EXPECT_EQ(edit->pos(), QPoint(e.left, e.top + 16)) << e.field;
        EXPECT_EQ(edit->width(), 121);
    }
    for (const char* none : {"lblBhId", "lblName", "lblEnabled", "lblNeedXYZCalc", "lblOrientation", "lblBasin"})
        EXPECT_EQ(frame->OptionalGroupBox->findChild<QLabel*>(none), nullptr) << none;
    EXPECT_TRUE(frame->OptionalGroupBox->isVisibleTo(frame.get()));
    EXPECT_TRUE(settings_store->read_bool("GENERAL", "DISPLAY_OPTIONAL_FIELDS", false));

    // Hiding writes the setting; a new frame follows it.
    frame->cbxShowOptFields->setChecked(false);
    EXPECT_FALSE(frame->OptionalGroupBox->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->OptionalGroupBox->height(), 16);
    EXPECT_FALSE(frame->pmiViewOptionalFields->isChecked());
    EXPECT_FALSE(settings_store->read_bool("GENERAL", "DISPLAY_OPTIONAL_FIELDS", true));
    make();
    EXPECT_FALSE(frame->cbxShowOptFields->isChecked());
    EXPECT_FALSE(frame->OptionalGroupBox->isVisibleTo(frame.get()));
    frame->cbxShowOptFields->setChecked(true);
    EXPECT_GT(frame->OptionalGroupBox->height(), 25) << "shown again at its full height";
}

TEST_F(Frame, TabsFromTheTabSheetRows)
{
    set_tab_sheet("Location", "Visible", ds_value(int64_t{0}));
    set_tab_sheet("Fractures", "CreateTab", ds_value(int64_t{7}));  // unknown: no tab
    set_tab_sheet("Symbols", "CreateTab", ds_value(int64_t{2}));    // multi-value on another table
    set_tab_sheet("Lithology", "Background", ds_value(int64_t{255}));
    set_tab_sheet("Orientation", "Background", ds_value(int64_t{255}));
    settings_store->write_bool("GENERAL", "COLORED_DATASHEETS", false);
    add_boreholes();
    make();
    ASSERT_EQ(page("Location"), 0);
    EXPECT_FALSE(frame->PageControl1->isTabVisible(0)) << "a CreateTab 0 row hides the built-in page";
    EXPECT_EQ(page("Fractures"), -1);
    EXPECT_EQ(page("Interval Type"), -1) << "a CreateTab 0 row whose page does not exist is ignored";
    ASSERT_GE(page("Lithology"), 1);
    auto* lith = frame->page_sheet(page("Lithology"));
    ASSERT_TRUE(lith);
    EXPECT_EQ(lith->objectName(), "LithologyWex");
    EXPECT_EQ(lith->table_name(), "Lithology");
    EXPECT_EQ(lith->grid()->palette().color(QPalette::Base), frame->palette().color(QPalette::Window));

    auto* interval = qobject_cast<TdbMultiWex*>(frame->page_sheet(page("I-Data")));
    auto* point = qobject_cast<TdbMultiWex*>(frame->page_sheet(page("P-Data")));
    auto* symbols = qobject_cast<TdbMultiWex*>(frame->page_sheet(page("Symbols")));
    ASSERT_TRUE(interval && point && symbols);
    EXPECT_EQ(interval->objectName(), "IntervalWex");
    EXPECT_EQ(interval->NamesTable(), &dm->qIntervalNames);
    EXPECT_EQ(point->NamesTable(), &dm->qPointNames);
    EXPECT_EQ(symbols->NamesTable(), nullptr) << "no type list for another table";
    EXPECT_THROW(symbols->setDataSet(nullptr), std::logic_error);

    settings_store->write_bool("GENERAL", "COLORED_DATASHEETS", true);
    make();
    EXPECT_EQ(frame->page_sheet(page("Lithology"))->grid()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(Frame, XyzColumnsFollowTheCheck)
{
    add_boreholes();
    make();
    const int lith = page("Lithology");
    frame->PageControl1->setCurrentIndex(lith);
    TAbstractDbWex* sheet = frame->page_sheet(lith);
    ASSERT_TRUE(sheet);
    for (bool shown : {false, true, false}) {
        frame->ShowXYZValues_->setChecked(shown);
        frame->RefreshDataTab(lith);
        int xyz = 0;
        for (int c = 0; c < sheet->column_count(); ++c) {
            const std::string field = sheet->column_field(c);
            const bool hidden = sheet->grid()->isColumnHidden(c);
            if (is_xyz_column(field)) {
                ++xyz;
                EXPECT_EQ(hidden, !shown) << field;
            } else {
                EXPECT_FALSE(hidden) << field;
            }
        }
        EXPECT_EQ(xyz, 6) << "X1 to Z2";
    }
    EXPECT_EQ(sheet->grid()->rowCount(), 1) << "the first borehole's lithology row";
}

TEST_F(Frame, TheCurrentBoreholeIsKeptForTheProgram)
{
    add_boreholes();
    make();
    EXPECT_EQ(g_current_bh_id, 1);
    EXPECT_EQ(settings_store->read_string("GENERAL", "BOREHOLE_NAME", ""), "Alpha");
    EXPECT_FALSE(frame->lblNeedsXYZCalc->isVisibleTo(frame.get()));
    frame->dbgBoreList->setCurrentCell(1, 1);
    EXPECT_EQ(g_current_bh_id, 2);
    EXPECT_EQ(settings_store->read_string("GENERAL", "BOREHOLE_NAME", ""), "Bravo");
    EXPECT_TRUE(frame->lblNeedsXYZCalc->isVisibleTo(frame.get()));
    EXPECT_EQ(frame->findChild<QLineEdit*>("edtName")->text(), "Bravo");
    ASSERT_TRUE(find_routine(routine::TBM::current_borehole_id));
    EXPECT_EQ((*find_routine(routine::TBM::current_borehole_id))(), 2);

    // The Enabled column: a click and the space bar each switch it.
    frame->dbgBoreListCellClick(1, 0);
    EXPECT_FALSE(dm->qLocation.field("Enabled").as_boolean());
    frame->dbgBoreList->setCurrentCell(1, 0);
    frame->dbgBoreListKeyPress(Qt::Key_Space);
    EXPECT_TRUE(dm->qLocation.field("Enabled").as_boolean());
    frame->dbgBoreListCellClick(0, 0);
    db_statement s = dm->connection().prepare("SELECT group_concat(Enabled) FROM (SELECT Enabled FROM Location ORDER BY BhId)");
    ASSERT_TRUE(s.next_row());
    EXPECT_EQ(s.text(0), "0,1");
}

TEST_F(Frame, EveryPendingEditIsAskedAbout)
{
    add_boreholes();
    make();
    TAbstractDbWex* lith = frame->page_sheet(page("Lithology"));
    ASSERT_TRUE(lith && lith->GetDataSet());
    struct close_case {
        dialog_result answer;
        bool can_close;
    };
    const close_case cases[] = {{dialog_result::cancel, false}, {dialog_result::no, true}};
    for (const close_case& c : cases) {
        dm->qLocation.edit();
        lith->GetDataSet()->edit();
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
    message_scope scope;
    scope.answer = dialog_result::yes;
    bool can_close = true;
    frame->FormCloseQuery(can_close);
    EXPECT_TRUE(can_close);
    EXPECT_FALSE(dm->qLocation.editing());
    EXPECT_FALSE(lith->GetDataSet()->editing());
}

TEST_F(Frame, TabMenuOnlyOnTheTabStrip)
{
    make();
    EXPECT_TRUE(frame->tab_menu_allowed(5));
    EXPECT_FALSE(frame->tab_menu_allowed(frame->PageControl1->tabBar()->height() + 40));
}

TEST_F(Frame, AFailedReopenLeavesTheDatabaseClosedAndOffersARetry)
{
    make();
    const std::string file = dm->ConnectionString();
    dm->CloseDatabase();
    std::filesystem::rename(file, file + ".away");
    message_scope scope;
    scope.answer = dialog_result::cancel;
    EXPECT_FALSE(frame->ReopenDatabase());
    ASSERT_FALSE(scope.questions.empty());
    EXPECT_EQ(scope.questions.back().text, "The project database could not be opened again.");
    EXPECT_TRUE(scope.questions.back().buttons.has(dialog_button::retry));
    EXPECT_FALSE(dm->qLocation.active());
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
    QApplication::processEvents();
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(test_env::make_folder("pictures") + "borehole_manager_frame.png")));
}

} // namespace
