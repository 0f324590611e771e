// The database sheets without a window: column layouts kept in the
// dictionary's TabColumn rows (read back from TabColumn.xml by python3),
// the kinds and text forms of special cells, the edit buttons with
// stand-in pickers, boolean toggling, the Edit Grid (paste, row delete
// and insert, the write-back read back with the sqlite3 program) and the
// lookup-table sheet's delete check.
#include "boreholedb/db_sheets.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_grid.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/lookup_sheets.h"
#include "boreholedb/sheet_queries.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Drops trailing line ends so that captured program output compares equal to a plain literal. Line
// ends inside the text stay, so a result of several rows is compared with "\n" between them.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Each test gets a fresh project with two boreholes and three lithology types. The sheets a test
// creates are locals of its body, so they are gone before TearDown frees the queries they point
// to.
struct DbSheets : ::testing::Test {
    std::string folder;
    // Owns the queries behind the sheets handed out by sheet(), which keep raw pointers to them.
    // Entries must stay until the test body has ended.
    std::vector<std::unique_ptr<sheet_query>> queries;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Sheets");
        project_test::start_data_module(folder);
        // The three FillPercent values 50, 0 and NULL are the cases of the swatch test. Explicit
        // ids let tests name boreholes 7 and 8 and types 1 to 3 directly.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
            "(7, 'B-7', 100, 200, 50, 40, 0), (8, 'B-8', 300, 400, 60, 30, 0);"
            "INSERT INTO LithType (LithTypeId, Name, FillPercent) VALUES (1, 'Sand', 50), (2, 'Clay', 0), "
            "(3, 'Gravel', NULL);");
        // sheet() opens its query for the borehole qLocation stands on, so the position has to be
        // set first. Tests that add rows through sql(), which refreshes the database, locate
        // borehole 7 again before opening a sheet.
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    }
    void TearDown() override
    {
        // The queries were built on the data module's connection, so they go before the module
        // ends. The hooks are shared state holding lambdas that capture a test's locals by
        // reference; resetting them keeps the next test from calling into a finished one.
        queries.clear();
        db_sheet_hooks() = {};
        lookup_editor_hooks() = {};
        project_test::end_data_module();
    }
    // Runs statements on the module's own connection and then refreshes the module so that its
    // data sets see the change. A failed ASSERT here leaves only this helper: the test is marked
    // as failed but its body goes on.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // Reads the database file through a separate process, so changes not yet committed do not show
    // up. Columns are joined with commas, a NULL prints as nothing, and error text lands in the
    // result through 2>&1. The query stands in shell double quotes, so it may hold single quotes
    // but no plain double quotes.
    std::string sqlite3(const std::string& query)
    {
        return trimmed(test_env::command_output("sqlite3 -separator , '" + dm->connection().file() + "' \"" + query +
                                                "\" 2>&1"));
    }
    // A sheet over the current borehole's rows of the table, with its
    // stored layout.
    std::unique_ptr<TAbstractDbWex> sheet(const std::string& table)
    {
        // The order matters: the query is built, given its fields and bound to its rules before it
        // is opened, and the columns are built last, from an open data set.
        auto q = BuildSheetQuery(get_data_dictionary(), table, dm->connection());
        CreateFields(get_data_dictionary(), table, *q);
        bind_table_sheet_rules(*dm, q->query, table == "Orientation");
        auto s = std::make_unique<TAbstractDbWex>(table);
        // Both pointers refer to the heap object owned by q. Moving the unique_ptr into queries
        // later does not move that object, so they stay valid.
        s->DataSet = &q->query;
        s->Query = q.get();
        EXPECT_TRUE(dm->OpenForBorehole(q->query, -1)) << q->query.last_error();
        // False takes the layout from the stored rows; true, used in the layout test, discards it
        // for one column per field.
        s->BuildColumns(false);
        queries.push_back(std::move(q));
        return s;
    }
};

// The layout rows python3 reads from TabColumn.xml for one tab.
std::string stored_layout(int tab_id)
{
    // Prints one "index:field:width:visible:caption" entry per column, joined by semicolons.
    // ColIndex is sorted as a number, because as text 10 would come before 2.
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "rows=[r.attrib for r in E.parse(sys.argv[1]).getroot().iter('ROW') if r.get('TabId')==sys.argv[2]]\n"
        "rows.sort(key=lambda r:int(r['ColIndex']))\n"
        "print(';'.join('%s:%s:%s:%s:%s'%(r['ColIndex'],r['FieldName'],r['Width'],r['Visible'],r['Caption']) "
        "for r in rows))\n";
    const std::string file = user_folder + "layout_check.py";
    // The temporary stream is destroyed at the end of this statement, which closes and flushes the
    // script before python3 runs it.
    std::ofstream(file) << script;
    return trimmed(test_env::command_output("/usr/bin/python3 '" + file + "' '" + user_folder + "TabColumn.xml' " +
                                            std::to_string(tab_id)));
}

// Saves a layout with fewer columns than stored rows, then one with more, and reads the XML with
// another program each time, so an error shared by SaveColumns and BuildColumns cannot hide
// itself.
TEST_F(DbSheets, LayoutIsSavedIntoTabColumnRowsAndReadBack)
{
    auto lith = sheet("Lithology");
    // The stored layout names the key LithTypeId; its column shows the names.
    ASSERT_GE(lith->Columns.size(), 5u);
    EXPECT_EQ(lith->Columns[2].field_name, "LithType");
    EXPECT_EQ(lith->Columns[2].caption, "Lithology");
    EXPECT_FALSE(lith->Columns[0].visible);

    // Fewer columns than stored rows: the surplus rows go.
    lith->Columns.resize(4);
    // Changes a width, a caption and a visibility, one in each kind of layout attribute, so that
    // each can be found again in the expected text.
    lith->Columns[3].width = 123;
    lith->Columns[3].caption = "Top";
    lith->Columns[1].visible = true;
    lith->SaveColumns();
    get_data_dictionary().RefreshDataSet(get_data_dictionary().cdTabColumn);
    // Tab 8 holds the Lithology sheet's columns. Row 2 now carries the lookup field LithType, the
    // name the column had in memory.
    EXPECT_EQ(stored_layout(8), "0:LithId:80:FALSE:Lithology Id;1:BhId:80:TRUE:Borehole;2:LithType:80:TRUE:Lithology;"
                                "3:Depth1:123:TRUE:Top");

    // Read back, then more columns than rows: new rows are appended.
    lith->BuildColumns(false);
    ASSERT_EQ(lith->Columns.size(), 4u);
    EXPECT_EQ(lith->Columns[3].caption, "Top");
    EXPECT_EQ(lith->Columns[3].width, 123);
    // The values are field name, caption, width and then visible, as the expected entry
    // "4:Comment:210:FALSE:Note" shows.
    lith->Columns.push_back({"Comment", "Note", 210, false, false, false});
    lith->SaveColumns();
    get_data_dictionary().RefreshDataSet(get_data_dictionary().cdTabColumn);
    EXPECT_EQ(stored_layout(8), "0:LithId:80:FALSE:Lithology Id;1:BhId:80:TRUE:Borehole;2:LithType:80:TRUE:Lithology;"
                                "3:Depth1:123:TRUE:Top;4:Comment:210:FALSE:Note");

    // Reset Tab Columns: one column per field, the lookup before its key.
    lith->BuildColumns(true);
    std::vector<std::string> names;
    for (const auto& c : lith->Columns) names.push_back(c.field_name);
    // The list follows the table's fields, including the ones the saved layout had dropped.
    // LithType stands directly before LithTypeId, the key it looks up.
    EXPECT_EQ(names, (std::vector<std::string>{"LithId", "BhId", "LithType", "LithTypeId", "Depth1", "Depth2",
                                               "Comment", "X1", "Y1", "Z1", "X2", "Y2", "Z2"}));
    EXPECT_EQ(lith->Columns[6].width, 220) << "a text of more than 50 characters is as wide as its display width";

    EXPECT_THROW(TAbstractDbWex("NoSuchTable").BuildColumns(false), data_set_error);
}

TEST_F(DbSheets, SpecialCellsHaveTheirKindsButtonsAndTextForms)
{
    // The second symbol row has a colour but no symbol type, which shows that the missing type
    // alone makes the cell text empty.
    sql("INSERT INTO Symbol (BhId, Depth, SymbolTypeId, Color) VALUES (7, 5, 14, 255), (7, 6, NULL, 3);"
        "INSERT INTO Pattern (BhId, Depth1, Depth2, PatternTypeId, PatternSize, PatternThick, Background, Foreground) "
        "VALUES (7, 0, 1, 3, 2.5, 2, 16777215, 65280);"
        "INSERT INTO Bitmap (BhId, Depth1, Depth2, Filename) VALUES (7, 0, 10, 'log.png');");
    dm->qLocation.locate("BhId", int64_t{7});
    auto symbols = sheet("Symbol");
    EXPECT_EQ(symbols->kind_of("SymbolTypeId"), sheet_cell_kind::symbol);
    EXPECT_EQ(symbols->kind_of("Color"), sheet_cell_kind::colour);
    EXPECT_EQ(symbols->kind_of("Depth"), sheet_cell_kind::plain);
    // A symbol cell joins two fields as "type/colour", here SymbolTypeId 14 and Color 255.
    EXPECT_EQ(symbols->cell_text("SymbolTypeId"), "14/255");
    symbols->DataSet->next();
    EXPECT_EQ(symbols->cell_text("SymbolTypeId"), "") << "an empty symbol cell";
    for (const auto& c : symbols->Columns)
        EXPECT_EQ(c.ellipsis, c.field_name == "SymbolTypeId" || c.field_name == "Color") << c.field_name;

    auto patterns = sheet("Pattern");
    EXPECT_EQ(patterns->kind_of("PatternTypeId"), sheet_cell_kind::pattern);
    // The order of the parts is number, density, background, foreground and thickness. The
    // thickness 2 comes last, although the table's columns and the INSERT name it before the two
    // colours.
    EXPECT_EQ(patterns->cell_text("PatternTypeId"), "3/2.5/16777215/65280/2");
    const TPatternFillRec fill = patterns->pattern();
    EXPECT_EQ(fill.number, 3);
    EXPECT_EQ(fill.density, 2.5);
    EXPECT_EQ(fill.thickness, 2);
    EXPECT_EQ(fill.foreground, 65280);
    EXPECT_EQ(patterns->swatch_right(10, 110), 110) << "no FillPercent field: the whole cell";

    auto bitmaps = sheet("Bitmap");
    EXPECT_EQ(bitmaps->kind_of("Filename"), sheet_cell_kind::raster_file);
    EXPECT_EQ(bitmaps->kind_of("DataOk"), sheet_cell_kind::boolean);
    // The INSERT gives DataOk no value, and the cell still reads as False rather than as empty
    // text.
    EXPECT_EQ(bitmaps->text("DataOk"), "False");

    // The FillPercent of a type row sets the swatch's right edge.
    auto types = std::make_unique<TAbstractDbWex>("LithType");
    // A lookup table's rows belong to no borehole, so this query is opened directly instead of
    // through sheet() and OpenForBorehole.
    auto q = BuildSheetQuery(get_data_dictionary(), "LithType", dm->connection());
    CreateFields(get_data_dictionary(), "LithType", *q);
    types->DataSet = &q->query;
    types->Query = q.get();
    ASSERT_TRUE(q->query.open());
    struct swatch_case {
        const char* name;
        int right;
    };
    // The cell runs from 10 to 111, a width of 101. Sand at 50 percent gives 10 + 50.5 = 60.5,
    // which comes out as 60. Clay at 0 ends at the left edge, and Gravel, whose value is NULL,
    // fills the whole cell up to 111.
    for (const swatch_case& c : {swatch_case{"Sand", 60}, {"Clay", 10}, {"Gravel", 111}}) {
        ASSERT_TRUE(q->query.locate("Name", std::string(c.name)));
        EXPECT_EQ(types->swatch_right(10, 111), c.right) << c.name;
    }
}

// Each picker hook records the values it was opened with and then changes some of them. The list
// checked at the end proves the start values, and the sqlite3 queries prove what was stored.
TEST_F(DbSheets, EditButtonsOpenThePickersAtTheirStartValues)
{
    // None of these rows holds a usable choice: the symbol and pattern types are NULL and the
    // colours are -1. The pickers therefore open at defaults: symbol 14 in colour 0, pattern 1
    // with density 3 and thickness 1, and colour 0 in place of -1.
    sql("INSERT INTO Symbol (BhId, Depth, SymbolTypeId, Color) VALUES (7, 5, NULL, -1);"
        "INSERT INTO Pattern (BhId, Depth1, Depth2) VALUES (7, 0, 1);"
        "INSERT INTO Fracture (BhId, Depth, Color) VALUES (7, 3, -1);");
    dm->qLocation.locate("BhId", int64_t{7});
    // The library names live in the settings, not in the row. A picker gets the name by reference,
    // and an accepted change is written back, so the second symbol click starts with "new.sym".
    settings_store->write_string("TABLES", "SYMBOL_TABLE", "old.sym");
    settings_store->write_string("TABLES", "PATTERN_TABLE", "old.pat");

    std::vector<std::string> seen;
    auto& hooks = db_sheet_hooks();
    hooks.show_symbol_dialog = [&](std::string& library, int32_t& symbol, int32_t& colour) {
        seen.push_back(library + " " + std::to_string(symbol) + " " + std::to_string(colour));
        library = "new.sym";
        return true;  // the same symbol and colour
    };
    hooks.show_pattern_dialog = [&](std::string& library, TPatternFillRec& fill) {
        seen.push_back(library + " " + std::to_string(fill.number) + " " + std::to_string(fill.density) + " " +
                       std::to_string(fill.thickness) + " " + std::to_string(fill.background) + " " +
                       std::to_string(fill.foreground));
        library = "new.pat";
        // Only the number and the thickness change. The stored row must still receive the density
        // and both colours the picker was opened with, which gives "9,3.0,4,16777215,0".
        fill.number = 9;
        fill.thickness = 4;
        return true;
    };
    hooks.pick_colour = [&](int32_t& colour) {
        seen.push_back("colour " + std::to_string(colour));
        colour = 255;
        return true;
    };

    auto symbols = sheet("Symbol");
    // An empty symbol counts as a change even when the picker keeps 14/0.
    EXPECT_TRUE(symbols->EditButtonClick("SymbolTypeId"));
    // The tests post after an accepted click, because a change that is still being edited in the
    // data set would not appear in what sqlite3 reads.
    ASSERT_TRUE(symbols->DataSet->post()) << symbols->DataSet->last_error();
    EXPECT_EQ(read_setting_string("TABLES", "SYMBOL_TABLE"), "new.sym");
    // Now it holds 14/0: the same choice changes nothing.
    EXPECT_FALSE(symbols->EditButtonClick("SymbolTypeId"));

    auto patterns = sheet("Pattern");
    EXPECT_TRUE(patterns->EditButtonClick("PatternTypeId"));
    ASSERT_TRUE(patterns->DataSet->post());
    EXPECT_EQ(read_setting_string("TABLES", "PATTERN_TABLE"), "new.pat");

    auto fractures = sheet("Fracture");
    EXPECT_TRUE(fractures->EditButtonClick("Color"));
    ASSERT_TRUE(fractures->DataSet->post());
    EXPECT_FALSE(fractures->EditButtonClick("Depth")) << "a plain cell has no edit button";

    // Four entries for five clicks: the symbol picker opened twice, and the click on Depth opened
    // nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"old.sym 14 0", "new.sym 14 0", "old.pat 1 3.000000 1 16777215 0",
                                              "colour 0"}));
    EXPECT_EQ(sqlite3("SELECT SymbolTypeId, Color FROM Symbol"), "14,0");
    EXPECT_EQ(sqlite3("SELECT PatternTypeId, PatternSize, PatternThick, Background, Foreground FROM Pattern"),
              "9,3.0,4,16777215,0");
    EXPECT_EQ(sqlite3("SELECT Color FROM Fracture"), "255");
}

// Follows a picture from a place outside the project through the copy into the project folder and
// the calibrator to the stored row, then tries a second picture of the same name.
TEST_F(DbSheets, RasterFileIsCopiedInAndCalibrated)
{
    sql("INSERT INTO Bitmap (BhId, Depth1, Depth2, Header, Footer) VALUES (7, 0, 10, 0, 0);");
    dm->qLocation.locate("BhId", int64_t{7});
    const std::string outside = test_env::home() + "/scan.png";
    // The width of 20 identifies this picture later, when the test checks which of the two files
    // the project folder holds.
    QImage picture(20, 500, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString(outside)));
    auto& hooks = db_sheet_hooks();
    std::string filter;
    hooks.open_picture = [&](const std::string&, const std::string&, const std::string& f) {
        filter = f;
        return outside;
    };
    std::string calibrated;
    // The calibrator returns its results through the references, and these replace the row's
    // former values: depths 0 and 10 become 2 and 8, header and footer become 11 and 400.
    hooks.raster_calibrator = [&](const std::string& file, double& top, double& base, int& header, int& footer) {
        calibrated = file;
        top = 2;
        base = 8;
        header = 11;
        footer = 400;
        return true;
    };
    auto bitmaps = sheet("Bitmap");
    ASSERT_TRUE(bitmaps->EditButtonClick("Filename"));
    ASSERT_TRUE(bitmaps->DataSet->post()) << bitmaps->DataSet->last_error();
    // rfind with position 0 can match only at the start, so this tests that the filter begins with
    // the text.
    EXPECT_EQ(filter.rfind("All Raster Images|", 0), 0u);
    EXPECT_TRUE(fs::exists(folder + "/scan.png"));
    // The calibrator is given the copy in the project folder and not the file that was picked, so
    // the copy has to be made first.
    EXPECT_EQ(calibrated, folder + "/scan.png");
    // The row stores the bare file name without its folder, and DataOk becomes 1 once the
    // calibrator has accepted.
    EXPECT_EQ(sqlite3("SELECT Filename, Depth1, Depth2, Header, Footer, DataOk FROM Bitmap"), "scan.png,2.0,8.0,11,400,1");

    // Another file of that name is replaced only after asking; No keeps all.
    const auto size_before = fs::file_size(folder + "/scan.png");
    QImage other(30, 40, QImage::Format_RGB32);
    other.fill(Qt::black);
    // Overwrites the outside file under the same path, so the open_picture hook, still set, now
    // offers a different picture with a name the project already has.
    ASSERT_TRUE(other.save(QString::fromStdString(outside)));
    message_scope scope;
    scope.answer = dialog_result::no;
    EXPECT_FALSE(bitmaps->EditButtonClick("Filename"));
    ASSERT_EQ(scope.questions.size(), 1u);
    EXPECT_EQ(fs::file_size(folder + "/scan.png"), size_before) << "the project's file is kept";
    // Two different pictures could happen to have files of equal size, so the width is checked
    // too: 20 is the first picture, 30 would be the second.
    EXPECT_EQ(QImage(QString::fromStdString(folder + "/scan.png")).width(), 20);
}

// A toggle returns true only when it changed the value. The text is read after each accepted
// toggle, and again after the read-only refusal to show that the cell kept its value.
TEST_F(DbSheets, BooleanCellsToggleByClickAndSpaceUnlessReadOnly)
{
    sql("INSERT INTO Bitmap (BhId, Depth1, Depth2, DataOk) VALUES (7, 0, 10, 0);");
    dm->qLocation.locate("BhId", int64_t{7});
    auto bitmaps = sheet("Bitmap");
    EXPECT_TRUE(bitmaps->toggle_on_click("DataOk"));
    EXPECT_EQ(bitmaps->text("DataOk"), "True");
    EXPECT_FALSE(bitmaps->toggle_on_key("DataOk", 'x'));
    EXPECT_TRUE(bitmaps->toggle_on_key("DataOk", ' '));
    EXPECT_EQ(bitmaps->text("DataOk"), "False");
    EXPECT_FALSE(bitmaps->toggle_on_click("Depth1")) << "not a boolean";
    // The column's own read_only flag is enough to block the toggle; the data set itself stays
    // editable.
    for (auto& c : bitmaps->Columns)
        if (c.field_name == "DataOk") c.read_only = true;
    EXPECT_FALSE(bitmaps->toggle_on_click("DataOk")) << "a read-only column";
    EXPECT_EQ(bitmaps->text("DataOk"), "False");
}

// ---- Edit Grid ----

TEST_F(DbSheets, EditGridOfAnEmptySheetHasOneNumberedRow)
{
    auto lith = sheet("Lithology");
    edit_grid grid;
    grid.LoadSheet(*lith, "Lithology for Borehole B-7");
    // RowCount includes the title row, so an empty sheet gives 2: the titles and one blank row to
    // type into. Cells are addressed as column, then row; column 0 holds the row numbers.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "Row#");
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.ColWidth(0), 35);
    EXPECT_EQ(grid.Cell(1, 0), "Lithology") << "the first visible column";
    // The panels count data rows only, so the total is 1 while RowCount is 2.
    EXPECT_EQ(grid.status_panels(),
              (std::vector<std::string>{"Column: 1", "Row: 1", "Total Rows: 1", "Mode: Range select"}));
}

TEST_F(DbSheets, EditGridPasteFillsSelectionsAndExtendsTheGrid)
{
    edit_grid grid;
    grid.SetColCount(4);
    grid.SetRowCount(3);
    // One value without a tab fills each cell of a 3 x 2 selection.
    grid.selection = {1, 1, 3, 2};
    grid.paste("x\r\n");
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid.Cell(c, r), "x") << c << "," << r;
    // Two tab-separated lines from the last row grow the grid; fields beyond
    // the last column are dropped.
    grid.selection = {2, 2, 2, 2};
    grid.col = 2;
    grid.row = 2;
    // Pasting starts at column 2 of row 2 in a grid whose last column is 3. The first line puts a
    // and b into columns 2 and 3 and loses c and d; the second needs row 3, so RowCount grows from
    // 3 to 4.
    grid.paste("a\tb\tc\td\r\ne\tf\r\n");
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(0, 3), "3") << "new rows are numbered";
    EXPECT_EQ(grid.Cell(1, 2), "x");
    EXPECT_EQ(grid.Cell(2, 2), "a");
    EXPECT_EQ(grid.Cell(3, 2), "b");
    EXPECT_EQ(grid.Cell(2, 3), "e");
    EXPECT_EQ(grid.Cell(3, 3), "f");
    grid.selection = {2, 2, 3, 3};
    // Copied text has tabs between cells and a CR LF after each line, the last one included, which
    // is the same form paste accepts.
    EXPECT_EQ(grid.copy_text(), "a\tb\r\ne\tf\r\n");
}

TEST_F(DbSheets, EditGridRowDeleteAndInsertRenumber)
{
    edit_grid grid;
    grid.SetColCount(2);
    // Five rows are the title row and four data rows, filled with v1 to v4 so that moved rows can
    // be recognised.
    grid.SetRowCount(5);
    for (int r = 1; r < 5; ++r) grid.SetCell(1, r, "v" + std::to_string(r));
    {
        message_scope scope;
        // Selects rows 2 and 3. After their removal v4 moves up from row 4 to row 2, and column 0
        // is numbered anew instead of moving with the rows.
        grid.selection = {1, 2, 1, 3};
        ASSERT_TRUE(grid.delete_rows());
        ASSERT_EQ(scope.questions.size(), 1u);
        EXPECT_EQ(scope.questions[0].text, "Confirm row deletions.\rDelete rows 2 thru 3?");
    }
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 2), "v4");
    EXPECT_EQ(grid.Cell(0, 2), "2");
    // Two blank rows go in at row 1, which pushes v1 down to row 3 and v4 to row 4.
    grid.insert_rows(1, 2);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.Cell(1, 3), "v1");
    EXPECT_EQ(grid.Cell(0, 4), "4");
    {
        message_scope scope;
        // Selecting the corner cell stands for the whole grid. The question names rows 1 thru 4,
        // so the title row is not part of the deletion.
        grid.select_cell(0, 0);
        ASSERT_TRUE(grid.delete_rows());
        EXPECT_EQ(scope.questions[0].text, "Confirm row deletions.\rDelete rows 1 thru 4?");
    }
    EXPECT_EQ(grid.RowCount(), 2) << "one empty row is kept";
    EXPECT_EQ(grid.Cell(0, 1), "1");
    EXPECT_EQ(grid.Cell(1, 1), "");
    grid.key_down();
    EXPECT_EQ(grid.RowCount(), 3) << "Down on the last row adds a row";
}

TEST_F(DbSheets, EditGridSaveKeepsHiddenFieldsAndIdentifiers)
{
    // The row of borehole 8 is there to show that saving borehole 7's grid leaves other boreholes
    // alone. The comments on rows 31 and 32 are hidden from the grid and must survive the save.
    sql("INSERT INTO Lithology (LithId, BhId, LithTypeId, Depth1, Depth2, Comment, X1, Y1, Z1) VALUES "
        "(31, 7, 1, 0, 10, 'top soil', 100, 200, 50), (32, 7, 2, 10, 20, 'clay', 100, 200, 40), "
        "(33, 8, 1, 0, 5, 'other hole', 300, 400, 60);");
    dm->qLocation.locate("BhId", int64_t{7});
    bind_location_rules(*dm);
    auto lith = sheet("Lithology");
    // The grid shows lithology, depths and nothing else.
    for (auto& c : lith->Columns)
        c.visible = c.field_name == "LithType" || c.field_name == "Depth1" || c.field_name == "Depth2";
    edit_grid grid;
    grid.LoadSheet(*lith, "Lithology");
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 1), "Sand");
    EXPECT_EQ(grid.Cell(2, 2), "10");
    // A 3 x 2 paste over both rows, then a new row below.
    grid.selection = {1, 1, 3, 2};
    // Swaps the two types and changes the second base depth. The x and y land in the depth cells
    // of row 1 and are replaced by 0 and 10 before the save, since those fields hold numbers.
    grid.paste("Clay\tx\ty\r\nSand\t10\t25\r\n");
    grid.SetCell(2, 1, "0");
    grid.SetCell(3, 1, "10");
    // Row 3 lies one below the last grid row, so this paste appends a row.
    grid.selection = {1, 3, 1, 3};
    grid.col = 1;
    grid.row = 3;
    grid.paste("Gravel\t25\t30\r\n");
    message_scope scope;
    scope.answer = dialog_result::yes;
    ASSERT_EQ(grid.Save(*lith, program_run_context()), edit_grid::save_result::kept) << testing::PrintToString(scope.texts());
    EXPECT_EQ(scope.questions.back().text, "Data has been copied back.  Last chance, keep these changes?");
    // Rows 31 and 32 keep their identifiers and comments while their types change to 2 and 1, so
    // existing rows are updated in place. The appended row gets the next identifier, 34, with
    // borehole 7 filled in although the grid does not show it, and an empty comment.
    EXPECT_EQ(sqlite3("SELECT LithId, BhId, LithTypeId, Depth1, Depth2, Comment FROM Lithology ORDER BY BhId, Depth1"),
              "31,7,2,0.0,10.0,top soil\n32,7,1,10.0,25.0,clay\n34,7,3,25.0,30.0,\n33,8,1,0.0,5.0,other hole");
}

// Three outcomes of Save are checked against the database file: kept, failed and rolled back.
TEST_F(DbSheets, EditGridPatternCellsRoundTripAndBadNamesKeepNothing)
{
    sql("INSERT INTO Pattern (BhId, Depth1, Depth2, PatternTypeId, PatternSize, PatternThick, Background, Foreground) "
        "VALUES (7, 0, 1, 3, 2.5, 2, 16777215, 65280);"
        "INSERT INTO Lithology (LithId, BhId, LithTypeId, Depth1, Depth2) VALUES (31, 7, 1, 0, 10);");
    dm->qLocation.locate("BhId", int64_t{7});
    const std::string stored =
        "SELECT PatternId, BhId, Depth1, Depth2, PatternTypeId, PatternSize, PatternThick, Background, Foreground, "
        "Comment FROM Pattern";
    // Taken before the grid is loaded, so saving an unchanged grid can be compared over all listed
    // fields, including the identifier and the pattern parts that are packed into one cell.
    const std::string before = sqlite3(stored);
    EXPECT_EQ(before, "1,7,0.0,1.0,3,2.5,2,16777215,65280,");
    auto patterns = sheet("Pattern");
    edit_grid grid;
    grid.LoadSheet(*patterns, "Patterns");
    {
        message_scope scope;
        scope.answer = dialog_result::yes;
        ASSERT_EQ(grid.Save(*patterns, program_run_context()), edit_grid::save_result::kept);
    }
    EXPECT_EQ(grid.Cell(3, 1), "3/2.5/16777215/65280/2");
    EXPECT_EQ(sqlite3(stored), before);

    // A name the lookup table lacks: the message, and nothing is kept.
    auto lith = sheet("Lithology");
    edit_grid lith_grid;
    lith_grid.LoadSheet(*lith, "Lithology");
    lith_grid.SetCell(1, 1, "Marble");
    // A valid change next to the invalid name. Depth1 must still be 0.0 afterwards, which shows
    // that a failed save does not keep the part that could be converted.
    lith_grid.SetCell(2, 1, "3");
    {
        message_scope scope;
        EXPECT_EQ(lith_grid.Save(*lith, program_run_context()), edit_grid::save_result::failed);
        ASSERT_EQ(scope.messages.size(), 1u);
        EXPECT_EQ(scope.messages[0].second, "Could not complete writing changes.\nCould not find \"Marble\" in LithType");
    }
    // Answering No to the last question takes everything back too.
    lith_grid.SetCell(1, 1, "Clay");
    {
        message_scope scope;
        scope.answer = dialog_result::no;
        EXPECT_EQ(lith_grid.Save(*lith, program_run_context()), edit_grid::save_result::rolled_back);
    }
    EXPECT_EQ(sqlite3("SELECT LithTypeId, Depth1 FROM Lithology"), "1,0.0");
    // All rows empty: the borehole's rows are deleted.
    lith_grid.SetCell(1, 1, "");
    lith_grid.SetCell(2, 1, "");
    lith_grid.SetCell(3, 1, "");
    {
        message_scope scope;
        scope.answer = dialog_result::yes;
        EXPECT_EQ(lith_grid.Save(*lith, program_run_context()), edit_grid::save_result::kept);
    }
    EXPECT_EQ(sqlite3("SELECT COUNT(*) FROM Lithology"), "0");
}

TEST_F(DbSheets, LocationsAsDatasheetCells)
{
    // Only borehole 7 gets a symbol, so borehole 8 shows the empty form. The easting of 100.125
    // shows that all three decimals reach the cell.
    sql("UPDATE Location SET SymbolTypeId = 14, Color = 255, Easting = 100.125 WHERE BhId = 7;");
    const io_result<location_cells> read = copy_locations_to_datasheet(250);
    ASSERT_TRUE(read.ok()) << read.error.text;
    const location_cells& cells = read.value;
    // The title row plus one row for each of the two boreholes.
    ASSERT_EQ(cells.rows.size(), 3u);
    const auto& titles = cells.rows[0];
    EXPECT_EQ(titles[0], "Row#");
    // Finds a column by its title, because the order of the columns is not fixed here. It returns
    // -1 for a missing title, which the checks for left-out fields rely on.
    auto column = [&titles](const std::string& t) {
        for (size_t i = 0; i < titles.size(); ++i)
            if (titles[i] == t) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GT(column("Symbol"), 0);
    EXPECT_EQ(cells.symbol_columns, std::vector<int>{column("Symbol")});
    EXPECT_EQ(column("Comments"), -1) << "memo fields are left out";
    EXPECT_EQ(column("Needs XYZ Calculation"), -1) << "not displayed";
    EXPECT_EQ(cells.rows[1][0], "1");
    EXPECT_EQ(cells.rows[1][static_cast<size_t>(column("Name"))], "B-7");
    EXPECT_EQ(cells.rows[1][static_cast<size_t>(column("Symbol"))], "14/255");
    EXPECT_EQ(cells.rows[2][static_cast<size_t>(column("Symbol"))], "");
    EXPECT_EQ(cells.rows[1][static_cast<size_t>(column("Easting"))], "100.125");
    // Elevation was inserted as 60; a whole number in this field is written with one decimal.
    EXPECT_EQ(cells.rows[2][static_cast<size_t>(column("Elevation"))], "60.0");
}

TEST_F(DbSheets, ABoreholeListThatCannotBeReadIsTheError)
{
    // The list is closed and the table renamed directly on the connection. The sql() helper would
    // refresh the module afterwards and require that to succeed, which cannot be expected without
    // the Location table.
    dm->qLocation.close();
    ASSERT_TRUE(dm->connection().execute("ALTER TABLE Location RENAME TO Gone"));
    const io_result<location_cells> read = copy_locations_to_datasheet(250);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error.text.find("Location"), std::string::npos) << read.error.text;
}

// ---- Lookup tables ----

struct LookupSheet : DbSheets {
    std::unique_ptr<sheet_query> types;
    TdbFkWex fk;
    // Called by the tests rather than from SetUp, so that a test can add types before the query is
    // opened. It leaves Sand with three references over two boreholes, Clay with one and Gravel
    // with none.
    void bind()
    {
        sql("INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (7, 1, 0, 1), (7, 1, 1, 2), (8, 1, 0, 3), "
            "(8, 2, 3, 4);");
        types = BuildSheetQuery(get_data_dictionary(), "LithType", dm->connection());
        CreateFields(get_data_dictionary(), "LithType", *types);
        fk.SetTableName("LithType");
        fk.SetDataSet(&types->query, types.get());
        fk.ReferencingTable = "Lithology";
    }
    void TearDown() override
    {
        // fk is a member and outlives this function, so its pointer to the query is cleared before
        // the query is freed. The query in turn goes before the base class ends the data module.
        fk.DataSet = nullptr;
        types.reset();
        DbSheets::TearDown();
    }
};

TEST_F(LookupSheet, DeletingAReferencedTypeDeletesOrRepointsItsRows)
{
    TdbFkWex unbound;
    // bind() calls SetTableName before SetDataSet; without a table name the data set is refused
    // with an exception.
    EXPECT_THROW(unbound.SetDataSet(&dm->qLocation), data_set_error);
    bind();
    EXPECT_TRUE(fk.AllowDelete);
    ASSERT_TRUE(fk.DataSet->locate("Name", std::string("Sand")));
    // The count covers all boreholes: two Sand rows in borehole 7 and one in borehole 8.
    EXPECT_EQ(fk.CountReferences(), 3);

    // Cancel: nothing changes.
    std::vector<fk_delete_question> asked;
    lookup_editor_hooks().ask_delete = [&](const fk_delete_question& q, bool&, int64_t&) {
        asked.push_back(q);
        return false;
    };
    EXPECT_FALSE(fk.DeleteCurrent());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Delete Sand Dialog");
    EXPECT_EQ(asked[0].warning, "There are 3 Lithology entries for 'Sand'.");
    // The choices offered for re-pointing are the remaining types with their keys, without the
    // type being deleted.
    EXPECT_EQ(asked[0].others, (std::vector<std::pair<std::string, int64_t>>{{"Clay", 2}, {"Gravel", 3}}));
    EXPECT_EQ(sqlite3("SELECT COUNT(*) FROM Lithology WHERE LithTypeId = 1"), "3");

    // Re-pointed to Gravel.
    lookup_editor_hooks().ask_delete = [](const fk_delete_question&, bool& change, int64_t& key) {
        change = true;
        key = 3;
        return true;
    };
    ASSERT_TRUE(fk.DeleteCurrent());
    // Sand's three rows now belong to type 3, and Clay's single row is untouched.
    EXPECT_EQ(sqlite3("SELECT LithTypeId, COUNT(*) FROM Lithology GROUP BY LithTypeId"), "2,1\n3,3");
    EXPECT_EQ(sqlite3("SELECT Name FROM LithType ORDER BY Name"), "Clay\nGravel");

    // Deleted with its entries.
    lookup_editor_hooks().ask_delete = [](const fk_delete_question&, bool& change, int64_t&) {
        // With change set to false, the three rows that were moved to Gravel are deleted together
        // with the type.
        change = false;
        return true;
    };
    ASSERT_TRUE(fk.DataSet->locate("Name", std::string("Gravel")));
    ASSERT_TRUE(fk.DeleteCurrent());
    EXPECT_EQ(sqlite3("SELECT LithTypeId, COUNT(*) FROM Lithology GROUP BY LithTypeId"), "2,1");

    // A type nothing refers to goes without a question.
    sql("INSERT INTO LithType (LithTypeId, Name) VALUES (9, 'Unused');");
    // The new type was inserted past the sheet's own query, so the query is read again before
    // locate can find it.
    fk.Reopen();
    lookup_editor_hooks().ask_delete = [](const fk_delete_question&, bool&, int64_t&) -> bool {
        ADD_FAILURE() << "asked";
        return false;
    };
    ASSERT_TRUE(fk.DataSet->locate("Name", std::string("Unused")));
    EXPECT_TRUE(fk.DeleteCurrent());

    // Deletes refused by the opener.
    fk.AllowDelete = false;
    message_scope scope;
    EXPECT_FALSE(fk.DeleteCurrent());
    // The refusal comes as a message before any question, and Clay, the last type, remains in the
    // table.
    EXPECT_EQ(scope.texts(), std::vector<std::string>{"You may not delete from here.\rUse the Borehole Manager or Tables tab"});
    EXPECT_EQ(sqlite3("SELECT Name FROM LithType"), "Clay");
}

TEST_F(LookupSheet, CaseChangesLegendSwitchesAndClosing)
{
    // The type with a hyphen checks that proper case also capitalises the letter after it: "Sandy
    // Clay-Silt".
    sql("INSERT INTO LithType (LithTypeId, Name) VALUES (4, 'SANDY CLAY'), (5, 'sandy clay-silt');");
    bind();
    change_name_case(fk, name_case::proper);
    EXPECT_EQ(sqlite3("SELECT Name FROM LithType ORDER BY LithTypeId"), "Sand\nClay\nGravel\nSandy Clay\nSandy Clay-Silt");
    change_name_case(fk, name_case::upper);
    EXPECT_EQ(sqlite3("SELECT Name FROM LithType WHERE LithTypeId = 4"), "SANDY CLAY");
    change_name_case(fk, name_case::lower);
    EXPECT_EQ(sqlite3("SELECT Name FROM LithType WHERE LithTypeId = 1"), "sand");

    EXPECT_EQ(legend_menu_items(fk), (std::vector<std::string>{"Turn on all Lithology", "Turn off unused Lithology"}));
    HideUnusedInLegend(fk);
    // Types 1 and 2 have Lithology rows and stay on; 3, 4 and 5 have none and are switched off.
    EXPECT_EQ(sqlite3("SELECT LithTypeId, ShowInLegend FROM LithType ORDER BY LithTypeId"), "1,1\n2,1\n3,0\n4,0\n5,0");
    ShowAllInLegend(fk);
    EXPECT_EQ(sqlite3("SELECT COUNT(*) FROM LithType WHERE ShowInLegend = 1"), "5");

    // Emptied and closed: one type "Undefined" is left.
    lookup_editor_hooks().ask_delete = [](const fk_delete_question&, bool& change, int64_t&) {
        change = false;
        return true;
    };
    // Each pass deletes the first type, and the hook agrees to delete referencing rows as well.
    // The ASSERT also ends the loop if a delete fails, which would otherwise repeat forever.
    while (!fk.DataSet->empty()) {
        fk.DataSet->first();
        ASSERT_TRUE(fk.DeleteCurrent());
    }
    close_lookup_editor(fk);
    EXPECT_EQ(sqlite3("SELECT Name FROM LithType"), "Undefined");
}

} // namespace
