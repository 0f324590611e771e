/*
 * Exports a small project as tagged text, as one text file per block and as a workbook, then
 * checks the output literally, through Python scripts and by importing it again.
 * ExchangeExport::fill imports fixture_text through the shared load object; tests then change
 * BM_EXCHANGE switches in settings_store, which the export helpers read at the moment of the call.
 * snapshot takes the block rows before and after a round trip, with empty_project between them.
 * The remaining tests check the query lines, the writers driven by hand, memo splitting and the
 * mapping of import blocks. The Python checks need /usr/bin/python3, and the workbook ones also
 * openpyxl.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boreholedb/project_dimensions.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "exchange/export_writers.h"
#include "exchange/import_block_mapper.h"
#include "exchange/routine_ids.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using lines = std::vector<std::string>;

// Binary mode keeps the CR LF pairs as written, since the expected texts spell them out. A file
// that cannot be opened comes back as an empty string.
std::string read_text(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the layout the one-file export is expected to write, so fixture and output can be
// compared by eye: tagged("POINT TYPE", {"Name", "Gamma"}) gives the opening tag, the heading row,
// one data row, the closing tag and a blank line.
std::string tagged(const std::string& tag, const lines& rows)
{
    std::string text = "<" + tag + ">\r\n";
    for (const std::string& r : rows) text += r + "\r\n";
    return text + "</" + tag + ">\r\n\r\n";
}

// A project holding rows of every exported table, imported from a tagged
// file; BH-2 is disabled.
const std::string fixture_text =
    tagged("DIMENSIONS", {"X-Min", "500000.25\t500900.5\t10\t6000000\t6000800\t20\t-50\t300.125\t2.5\t91\t41\t141"}) +
    tagged("LITH TYPE", {"Name\tPattern\tSize\tBackground\tForeground\tThickness\tPercent\tDensity\tG-Value",
                         "Sand\t5\t2.5\t16777215\t255\t1\t100\t2.65\t1", "Clay\t7\t3\t0\t65280\t2\t80\t1.9\t2"}) +
    tagged("STRAT TYPE", {"Name\tPattern\tSize\tBackground\tForeground\tThickness\tPercent\tDensity\tG-Value",
                          "Upper\t2\t3\t16777215\t0\t1\t100\t2\t1", "Lower\t3\t3\t16777215\t0\t1\t100\t1\t2"}) +
    tagged("WELL CONST TYPE", {"Name\tPattern\tSize\tBackground\tForeground\tThickness\tPercent\tDensity\tG-Value",
                               "Casing\t1\t3\t16777215\t0\t1\t100\t1.5\t1"}) +
    tagged("INTERVAL TYPE", {"Name", "Cu", "Porosity"}) + tagged("POINT TYPE", {"Name", "Gamma"}) +
    tagged("LOCATIONS",
           {"Bore\tFile\tEnabled\tRange\tTownship\tSection\tLegal\tLongitude\tLatitude\tEasting\tNorthing\tElevation\tTD"
            "\tSymbol\tColor",
            "BH-1\tBH-1\t1\tR1\tT2\t7\tL3\t-104.123456789012\t51.0000000001\t500123.123456789\t6000123.987654321\t"
            "812.004\t120.5\t12\t255",
            "BH-2\tBH-2\t0\t\t\t\t\t\t\t500200\t6000200\t800\t80\t3\t0",
            "BH-3\tBH-3\t1\t\t\t\t\t\t\t500300.5\t6000300.25\t790.1\t60\t4\t65280"}) +
    tagged("ORIENTATION", {"Bore\tDepth\tAzimuth\tInclination", "BH-1\t0\t45\t-60", "BH-1\t50\t47.5\t-61.25"}) +
    tagged("LITHOLOGY", {"Bore\tDepth1\tDepth2\tLithology\tComment", "BH-1\t0\t10.004\tSand\tfine", "BH-1\t10.004\t30\tClay\t",
                         "BH-2\t0\t5\tClay\tx", "BH-3\t1\t2\tSand\ty"}) +
    tagged("STRATIGRAPHY", {"Bore\tDepth1\tDepth2\tStratigraphy", "BH-1\t0\t20\tUpper", "BH-3\t5\t50\tLower"}) +
    tagged("WELLCONSTRUCTION", {"Bore\tDiameter1\tDiameter2\tOffset\tDepth1\tDepth2\tWellConstruction\tComment",
                                "BH-1\t0.1\t0.15\t0\t0\t40\tCasing\tsteel"}) +
    tagged("I-DATA", {"Bore\tType\tDepth1\tDepth2\tValue", "BH-1\tCu\t1\t2\t0.004", "BH-1\tPorosity\t1\t2\t0.3",
                      "BH-2\tCu\t3\t4\t5"}) +
    tagged("P-DATA", {"Bore\tType\tDepth\tValue", "BH-1\tGamma\t1.5\t1234.5678", "BH-3\tGamma\t2\t-0.1"}) +
    tagged("FRACTURES", {"Bore\tDepth\tAzimuth\tInclination\tColor\tRadius\tAperture", "BH-1\t5\t120\t30\t255\t2\t0.5"}) +
    tagged("VECTORS", {"Bore\tDepth\tAzimuth\tInclination\tColor\tValue", "BH-1\t6\t90\t10\t3\t2.5"}) +
    tagged("AQUIFERS", {"Bore\tDate\tDepth1\tDepth2", "BH-1\t2024-05-06 07:08:09\t-10\t-5", "BH-3\t\t1\t2"}) +
    tagged("SYMBOLS", {"Bore\tDepth\tSymbol\tColor\tComment", "BH-1\t8\t12\t255\tnote"}) +
    tagged("PATTERNS", {"Bore\tDepth1\tDepth2\tPattern\tSize\tBackground\tForeground\tThickness\tComment",
                        "BH-1\t1\t2\t5\t2.5\t255\t0\t2\tone"}) +
    tagged("BITMAPS", {"Bore\tDepth1\tDepth2\tHeader\tFooter\tFilename", "BH-1\t5\t13\t10\t90\tlog.png"}) +
    tagged("COMMENTS", {"Bore\tComments", "BH-1\tfirst line", "BH-1\tsecond line", "BH-1\tthird line"});

// The text export's data blocks (and their tables) as the exports query them.
const char* const compared_blocks[] = {"Lith Type", "Strat Type", "Well Const Type", "Interval Type", "Point Type",
                                       "Locations", "Orientation", "Lithology", "Stratigraphy", "Well Construction",
                                       "Interval", "Point", "Fracture", "Vector", "Aquifer", "Symbol", "Pattern",
                                       "Bitmap", "Comments"};

// Tables holding borehole or type ids come before Location and the type tables, so no delete takes
// away a row that a later table in the list still refers to.
const char* const emptied_tables[] = {"Orientation", "Lithology", "Stratigraphy", "WellConstruction", "Interval",
                                      "Point", "Fracture", "Vector", "Aquifer", "Symbol", "Pattern", "Bitmap",
                                      "Location", "LithType", "StratType", "WellConstructionType", "IntervalType",
                                      "PointType"};

// Gives a test its own data folder and a known set of exchange options on top of the base project.
// The project has no fixture rows until the test calls fill.
struct ExchangeExport : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        // File names are appended straight to data, so the folder name has to end with a
        // separator.
        data = test_env::make_folder("export");
        // The fixture's BITMAPS row names log.png, so the picture is put in the folder that fill
        // writes fixture.txt to.
        ASSERT_TRUE(QImage(10, 100, QImage::Format_RGB32).save(QString::fromStdString(data + "log.png")));
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 2);
        settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", true);
        settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", false);
        settings_store->write_bool("BM_EXCHANGE", "EDIT_FILE", false);
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
        // Every block switch on, as the menus leave them.
        for (const exchange_block_switch& s : exchange_block_switches)
            settings_store->write_bool("BM_EXCHANGE", s.key, true);
    }
    // The exports with the options the settings hold now.
    void export_ascii(const std::string& file, bool one_file, int scope, bool xyz, int borehole)
    {
        // With one_file, file names the single output; without it, file is a root to which the
        // block names are added. Scope 1 takes in all boreholes; scope 0 takes the one whose id is
        // given, or the enabled ones when borehole is 0.
        load.ExportAscii(file, one_file, scope, xyz, borehole, read_exchange_export_options(), program_run_context());
    }
    void export_excel(int scope, bool xyz, int borehole)
    {
        load.ExportExcel(scope, xyz, borehole, read_exchange_export_options(), program_run_context());
    }
    void fill()
    {
        test_env::write_file(data + "fixture.txt", fixture_text);
        import(0, data + "fixture.txt");
        // The fixture lists three boreholes, and the disabled BH-2 must be stored too. A failure
        // here ends fill but not the test that called it.
        ASSERT_EQ(rows("SELECT count(*) FROM Location"), lines{"3"});
    }
    // Kind 0 reads one tagged text file, kind 1 a folder of per-block files found by the ROOT_NAME
    // setting, and kind 2 a workbook. Settings that steer the import must be stored before the
    // call, because the options are read inside it.
    void import(int kind, const std::string& source)
    {
        load.ImportExchange(kind, source, read_exchange_import_options(), program_run_context());
        // snapshot and the query tests read through load.connection(), so load is pointed at the
        // project database again once the import is done.
        load.set_connection_string(dm->ConnectionString());
    }
    // Every exported block's rows, by the export's own queries.
    std::vector<lines> snapshot()
    {
        std::vector<lines> all;
        // Element i of the result belongs to compared_blocks[i], which the workbook test relies
        // on. prepare_export_query is not called, so the scope and coordinate columns it chooses
        // play no part and two snapshots differ only through the data.
        for (const char* b : compared_blocks) {
            TExportQuery q(load.connection());
            setup_export_block(q, b);
            all.push_back(rows(q.sql_text()));
        }
        return all;
    }
    void empty_project()
    {
        for (const char* t : emptied_tables)
            ASSERT_TRUE(load.connection().execute(std::string("DELETE FROM [") + t + "]")) << t;
        // The connection that did the deletes is closed before the string is set again, so the
        // next import does not carry on with it.
        load.close_connection();
        load.set_connection_string(dm->ConnectionString());
    }
    // An unknown name gives no row, and at(0) then throws, which ends the test instead of passing
    // a wrong id on. The name goes between single quotes as it is, so it must not contain one.
    int bh_id(const std::string& name) { return std::stoi(rows("SELECT BhId FROM Location WHERE Name = '" + name + "'").at(0)); }
    std::string data;
};

TEST_F(ExchangeExport, QueryLinesForScopesAndCoordinates)
{
    // Input and expected query of one case. An empty bh with all off asks for the enabled
    // boreholes through the parameter :val; a filled bh writes the id into the WHERE line and
    // binds nothing.
    struct query_case {
        const char* block;
        bool xyz, all;
        std::string bh;
        std::string first_tail;  // what the first line ends with
        std::string third;       // the third line
        bool bound_val;
    };
    // Coordinates depend on the block: Lithology, with two depths, gains a second set of columns
    // for the base, Fracture gains X, Y and Z, and Orientation, Locations and Comments stay as
    // they are even with xyz on.
    const query_case cases[] = {
        {"Lithology", false, false, "17", "[Comment]", " WHERE L.BhId = 17", false},
        {"Lithology", false, false, "", "[Comment]", " WHERE L.[Enabled] = :val", true},
        {"Lithology", false, true, "", "[Comment]", " ORDER BY 1, 2, 3", false},
        {"Lithology", true, true, "", ", X2 AS [X-Base], Y2 AS [Y-Base], Z2 AS [Z-Base]", " ORDER BY 1, 2, 3", false},
        {"Fracture", true, true, "", "[Aperture], X, Y, Z", " ORDER BY 1, 2, 3", false},
        {"Orientation", true, true, "", "[Inclination]", " ORDER BY 1, 2", false},
        {"Locations", true, true, "", "[Color]", " ORDER BY [Name]", false},
        {"Comments", true, false, "3", "[Comments]", " WHERE L.BhId = 3", false},
    };
    for (const query_case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " " + c.third);
        TExportQuery q(load.connection());
        setup_export_block(q, c.block);
        prepare_export_query(q, c.xyz, c.all, c.bh);
        // The lines are SELECT, FROM, an optional WHERE and ORDER BY. With all set there is no
        // WHERE, so index 2 is the ORDER BY. The size is asserted because the checks below index
        // into the list.
        ASSERT_EQ(q.sql.size(), c.all ? 3u : 4u);
        EXPECT_TRUE(q.sql[0].ends_with(c.first_tail)) << q.sql[0];
        EXPECT_EQ(q.sql[2], c.third);
        EXPECT_EQ(q.parameters.size(), c.bound_val ? 1u : 0u);
        // Every form is SQL the database takes.
        EXPECT_TRUE(load.connection().prepare(q.sql_text()).valid()) << q.sql_text() << load.connection().last_error();
    }
    // The table above looks at line ends only, so one query is also compared whole, including its
    // joins and the doubled blank between them.
    TExportQuery q(load.connection());
    setup_export_block(q, "Lithology");
    prepare_export_query(q, false, false, "17");
    EXPECT_EQ(q.sql, (lines{"SELECT L.[Name] as [Bore], [Depth1], [Depth2], lt.[Name] as [Lithology], [Comment]",
                            " FROM ([Lithology] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId))  INNER JOIN [LithType] "
                            "lt ON (a1.LithTypeId=lt.LithTypeId)",
                            " WHERE L.BhId = 17", " ORDER BY 1, 2, 3"}));
}

TEST_F(ExchangeExport, TextFileBlocksHeadingsMemoRowsAndNumbers)
{
    fill();
    // Switching off the dimensions and the blocks listed below leaves three on: point types,
    // P-Data and comments. That keeps the expected file short enough to spell out.
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_PROJECT_DIMENSIONS", false);
    for (const char* key : {"INCLUDE_LITHOLOGY_TABLE", "INCLUDE_STRAT_UNITS", "INCLUDE_WELLCONST_UNITS",
                            "INCLUDE_IDAT_TITLES", "INCLUDE_LOCATIONS", "INCLUDE_ORIENTATIONS", "INCLUDE_LITHOLOGY",
                            "INCLUDE_STRATIGRAPHY", "INCLUDE_WELL_CONSTRUCTION", "INCLUDE_IDAT", "INCLUDE_FRACTURES",
                            "INCLUDE_VECTORS", "INCLUDE_AQUIFERS", "INCLUDE_SYMBOLS", "INCLUDE_PATTERNS",
                            "INCLUDE_BITMAPS"})
        settings_store->write_bool("BM_EXCHANGE", key, false);
    // The .dat ending is replaced, not extended: the output is out.txt, and no out.dat may appear.
    export_ascii(data + "out.dat", true, 1, false, 0);
    EXPECT_FALSE(std::filesystem::exists(data + "out.dat"));
    // Reals in the shortest form that reads back; "." whatever the locale.
    EXPECT_EQ(read_text(data + "out.txt"),
              "<POINT TYPE>\r\nName\r\nGamma\r\n</POINT TYPE>\r\n\r\n"
              "<POINT>\r\nBore\tType\tDepth\tValue\r\nBH-1\tGamma\t1.5\t1234.5678\r\nBH-3\tGamma\t2\t-0.1\r\n</POINT>\r\n\r\n"
              "<COMMENTS>\r\nName\tComments\r\nBH-1\tfirst line\r\nBH-1\tsecond line\r\nBH-1\tthird line\r\n"
              "</COMMENTS>\r\n\r\n");

    // All switches off: the file is there, with no block.
    for (const char* key : {"INCLUDE_PDAT_TITLES", "INCLUDE_PDAT", "INCLUDE_COMMENTS"})
        settings_store->write_bool("BM_EXCHANGE", key, false);
    // A name without an ending gets .txt as well.
    export_ascii(data + "none", true, 1, false, 0);
    EXPECT_EQ(read_text(data + "none.txt"), "");

    // Without titles, the one current borehole: Interval of BH-1 only.
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", false);
    // The other block switches are still off from the steps above, so I-Data is the single block
    // in the next two files.
    settings_store->write_bool("BM_EXCHANGE", "INCLUDE_IDAT", true);
    export_ascii(data + "one.txt", true, 0, false, bh_id("BH-1"));
    EXPECT_EQ(read_text(data + "one.txt"),
              "<INTERVAL>\r\nBH-1\tCu\t1\t2\t0.004\r\nBH-1\tPorosity\t1\t2\t0.3\r\n</INTERVAL>\r\n\r\n");
    // The enabled boreholes: BH-2's row is left out.
    export_ascii(data + "enabled.txt", true, 0, false, 0);
    // BH-1 and BH-3 are enabled, but BH-3 has no I-Data rows, so this file must equal the one
    // written for BH-1 alone.
    EXPECT_EQ(read_text(data + "enabled.txt"), read_text(data + "one.txt"));
}

// EDIT_FILE opens the one file written (with ".txt"), outside
// command-file runs only; the per-block form opens nothing.
TEST_F(ExchangeExport, EditFileOpensTheWrittenFile)
{
    std::vector<std::string> opened;
    // The routine holds a reference to the local vector, so it has to be unregistered before the
    // test ends; a later export could otherwise call it after the vector is gone.
    register_routine(routine::open_export_file, [&](const std::string& file) { opened.push_back(file); });
    settings_store->write_bool("BM_EXCHANGE", "EDIT_FILE", true);
    export_ascii(data + "edit.dat", true, 1, false, 0);
    export_ascii(data + "set", false, 1, false, 0);
    // batch_mode is global and goes back to false right after this export, so the following tests
    // do not run as command-file runs.
    batch_mode = true;
    export_ascii(data + "batch.txt", true, 1, false, 0);
    batch_mode = false;
    unregister_routine(routine::open_export_file.name);
    // Three exports ran, but one name is expected: edit.dat was opened under the name it was
    // written to, edit.txt.
    EXPECT_EQ(opened, lines{data + "edit.txt"});
}

// Drives TASCIIWriter by hand in the order it needs: base name and block first, then BeginExport,
// BeginBlock, the content, EndBlock and EndExport. The fixture's heading row holds just X-Min, yet
// the output has twelve titles over twelve values. The node counts fit the extents, for example
// 800 / 20 + 1 = 41 in Y.
TEST_F(ExchangeExport, DimensionsBlock)
{
    fill();
    TExportQuery q(load.connection());
    TASCIIWriter w(q);
    w.base_file_name = data + "dims";
    setup_export_block(q, "Dimensions");
    w.BeginExport();
    w.BeginBlock();
    w.WriteDimensions();
    w.EndBlock();
    w.EndExport();
    EXPECT_EQ(read_text(data + "dims.txt"),
              "<DIMENSIONS>\r\nX-Min\tX-Max\tX-Spacing\tY-Min\tY-Max\tY-Spacing\tZ-Min\tZ-Max\tZ-Spacing\tX-Nodes\tY-Nodes\t"
              "Z-Nodes\r\n500000.25\t500900.5\t10\t6000000\t6000800\t20\t-50\t300.125\t2.5\t91\t41\t141\r\n"
              "</DIMENSIONS>\r\n\r\n");
}

TEST_F(ExchangeExport, PerBlockFilesAndTheOverwriteQuestion)
{
    fill();
    for (const char* key : {"INCLUDE_PROJECT_DIMENSIONS", "INCLUDE_LITHOLOGY_TABLE", "INCLUDE_STRAT_UNITS",
                            "INCLUDE_WELLCONST_UNITS", "INCLUDE_IDAT_TITLES", "INCLUDE_ORIENTATIONS",
                            "INCLUDE_LITHOLOGY", "INCLUDE_STRATIGRAPHY", "INCLUDE_WELL_CONSTRUCTION", "INCLUDE_IDAT",
                            "INCLUDE_FRACTURES", "INCLUDE_VECTORS", "INCLUDE_AQUIFERS", "INCLUDE_SYMBOLS",
                            "INCLUDE_PATTERNS", "INCLUDE_BITMAPS", "INCLUDE_COMMENTS", "INCLUDE_LOCATIONS"})
        settings_store->write_bool("BM_EXCHANGE", key, false);
    // Point Type and Point: Well_Point Type.txt and Well_Point.txt.
    const std::string root = data + "Well";
    // A per-block file is named root, underscore, block name and .txt; the blank in "Point Type"
    // stays in the file name.
    const std::string types = root + "_Point Type.txt", points = root + "_Point.txt";
    // What one answer must lead to when both files already exist: how many questions are asked,
    // which files are replaced and whether the export ends with an exception.
    struct answer_case {
        dialog_result answer;
        size_t questions;
        bool types_written, points_written;
        bool cancelled;
    };
    // Yes to all is asked once and covers the second file. No and yes count for one file each, so
    // two questions come. Cancel ends the export at the first question, before either file is
    // touched.
    const answer_case cases[] = {
        {dialog_result::yes_to_all, 1, true, true, false},
        {dialog_result::no, 2, false, false, false},
        {dialog_result::cancel, 1, false, false, true},
        {dialog_result::yes, 2, true, true, false},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Both files are reset for each case, because an earlier case may have replaced them. No
        // export writes the bare text "old", so a changed content shows that the file was written.
        test_env::write_file(types, "old");
        test_env::write_file(points, "old");
        // A new scope for each case starts the question list empty; the answer must be set before
        // the export asks.
        message_scope messages;
        messages.answer = c.answer;
        if (c.cancelled) {
            try {
                export_ascii(root, false, 1, false, 0);
                // Reached only if the export returned normally, which must not happen after
                // cancel.
                ADD_FAILURE() << "no cancel";
            } catch (const EExportError& e) {
                EXPECT_STREQ(e.what(), "User cancelled export");
            }
        } else {
            export_ascii(root, false, 1, false, 0);
        }
        // Asserted because questions[0] is read next. That first question is about the Point Type
        // file, since this block is written before Point.
        ASSERT_EQ(messages.questions.size(), c.questions);
        EXPECT_EQ(messages.questions[0].text, "File: " + types + " exists.  Delete it?");
        EXPECT_TRUE(messages.questions[0].buttons.has(dialog_button::yes_to_all));
        EXPECT_EQ(read_text(types) != "old", c.types_written);
        EXPECT_EQ(read_text(points) != "old", c.points_written);
    }
    // The last case answered yes, so the file holds fresh rows. Per-block files have the heading
    // and the rows but no tags around them.
    EXPECT_EQ(read_text(points), "Bore\tType\tDepth\tValue\r\nBH-1\tGamma\t1.5\t1234.5678\r\nBH-3\tGamma\t2\t-0.1\r\n");

    // The one-file form asks with Yes and Cancel only.
    message_scope messages;
    // The Point Type file is left over from the loop, so exporting to the same name is sure to
    // raise the question.
    export_ascii(types, true, 1, false, 0);
    ASSERT_EQ(messages.questions.size(), 1u);
    EXPECT_EQ(messages.questions[0].buttons, dialog_button::yes | dialog_button::cancel);
}

// The text export read by Python's csv module (TAB) equals the export's
// queries run by Python's sqlite3; then a new import of the export gives
// every table back, reals exactly.
TEST_F(ExchangeExport, TextExportReadsBackAndReimports)
{
    fill();
    const std::vector<lines> before = snapshot();
    // A copy and not a reference, because the imports below may change the values project_data
    // points to.
    const project_dimension_values dims = *project_data;
    // The two exports differ on purpose: the per-block files carry coordinate columns and the
    // single file does not. Both must import to the same tables, so the added columns may not
    // disturb the second import.
    export_ascii(data + "set", false, 1, true, 0);
    export_ascii(data + "all.txt", true, 1, false, 0);

    std::string script = "import csv, sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\nbad = 0\n";
    for (const char* b : compared_blocks) {
        TExportQuery q(load.connection());
        setup_export_block(q, b);
        // Must ask for the same as the export to "set" did, coordinates on and all boreholes, or
        // the columns and rows would not line up.
        prepare_export_query(q, true, true, "");
        std::string sql = q.sql_text();
        for (char& ch : sql)
            if (ch == '\n') ch = ' ';
        // Turns the query result into the text expected in the file: the column names first, NULL
        // as an empty cell, and reals by repr, the shortest form that reads back. A trailing .0 is
        // cut, so 10.0 becomes 10 while 1234.5678 stays.
        script += "rows = list(csv.reader(open(sys.argv[2] + '_" + std::string(b) +
                  ".txt', newline=''), delimiter='\\t'))\n"
                  "cur = db.execute(\"\"\"" + sql + "\"\"\")\n"
                  "want = [[d[0] for d in cur.description]]\n"
                  "for r in cur.fetchall():\n"
                  "    cells = ['' if v is None else (repr(v) if isinstance(v, float) else str(v)) for v in r]\n"
                  "    cells = [c[:-2] if c.endswith('.0') else c for c in cells]\n"
                  "    want.append(cells)\n";
        // The query returns a borehole's comment as one value, while the file has one row per line
        // with the name repeated. BH-1's three lines therefore become three expected rows; the
        // heading is kept apart.
        if (std::string(b) == "Comments")
            script += "want = [want[0]] + [[r[0], l] for r in want[1:] for l in r[1].strip().splitlines()]\n";
        script += "if rows != want:\n    bad += 1\n    print('" + std::string(b) + "', rows, want)\n";
    }
    // The exit status is the number of blocks that differ, so 0 means that all of them match.
    script += "sys.exit(bad)\n";
    test_env::write_file(data + "check.py", script);
    int status = 0;
    // Error output is merged in, so a Python traceback shows up in the failure message.
    const std::string out = test_env::command_output(
        "/usr/bin/python3 '" + data + "check.py' '" + dm->ConnectionString() + "' '" + data + "set' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;

    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        empty_project();
        // Makes sure the old rows are really gone; otherwise the comparison after the import could
        // pass on leftovers.
        ASSERT_NE(snapshot(), before);
        // Kind 1 is given just the folder and finds set_Point.txt and the others through this root
        // name.
        settings_store->write_string("BM_EXCHANGE", "ROOT_NAME", "set");
        import(kind, kind == 0 ? data + "all.txt" : data);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(*project_data == dims);
    }
}

TEST_F(ExchangeExport, WorkbookSheetsAndReimport)
{
    fill();
    const std::vector<lines> before = snapshot();
    export_excel(1, false, 0);
    // The workbook goes to the project's folder, beside its database.
    const std::string book =
        (std::filesystem::path(dm->ConnectionString()).parent_path() / "Untitled.xlsx").string();
    ASSERT_TRUE(std::filesystem::exists(book)) << book;
    int status = 0;
    // Row 1 holds the titles and the boreholes follow by name, so row 3 is BH-2, whose empty cells
    // must read as None. O2 is BH-1's comment, the 15th column; H2 and L2 are Z-Max and Z-Nodes.
    const std::string out = test_env::command_output(
        "/usr/bin/python3 -c \"import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print('|'.join(wb.sheetnames))\n"
        "ws = wb['Location']\n"
        "print([c.value for c in ws[1]])\n"
        "print([c.value for c in ws[3]])\n"
        "print(repr(ws['O2'].value))\n"
        "print(wb['Dimensions']['H2'].value, wb['Dimensions']['L2'].value)\n"
        "\" '" + book + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << out;
    // The sheets stand in reverse block order, from Location down to Dimensions, with Sheet1 last.
    // Unlike the text export, the comment is one cell with line breaks inside.
    EXPECT_EQ(out,
              "Location|Bitmap|Pattern|Symbol|Aquifer|Vector|Fracture|Point|Interval|Well Construction|Stratigraphy|"
              "Lithology|Orientation|Point Type|Interval Type|Well Const Type|Strat Type|Lith Type|Dimensions|Sheet1\n"
              "['Bore', 'File', 'Range', 'Township', 'Section', 'Legal', 'Longitude', 'Latitude', 'Easting', "
              "'Northing', 'Elevation', 'TD', 'Symbol', 'Color', 'Comments']\n"
              "['BH-2', 'BH-2', None, None, None, None, None, None, 500200, 6000200, 800, 80, 3, 0, None]\n"
              "'first line\\nsecond line\\nthird line'\n"
              "300.125 141\n");

    // The workbook carries no Enabled column and no comments block; its
    // pictures are looked for beside it.
    std::filesystem::copy_file(data + "log.png", std::filesystem::path(book).parent_path() / "log.png");
    empty_project();
    import(2, book);
    std::vector<lines> after = snapshot();
    for (size_t i = 0; i < std::size(compared_blocks); ++i) {
        const std::string b = compared_blocks[i];
        // These two cannot come back whole from a workbook, so they are left out here and the
        // location columns it does carry are checked by the query below.
        if (b == "Comments" || b == "Locations") continue;
        EXPECT_EQ(after[i], before[i]) << b;
    }
    EXPECT_EQ(rows("SELECT Name, Longitude, Latitude, Easting, Northing, Elevation, TotalDepth FROM Location ORDER BY Name"),
              (lines{"BH-1|-104.123456789012|51.0000000001|500123.123456789|6000123.987654321|812.004|120.5",
                     "BH-2|||500200|6000200|800|80", "BH-3|||500300.5|6000300.25|790.1|60"}));
}

// The limit of 65536 rows includes the title row, so 65535 records are the most that fit.
TEST_F(ExchangeExport, WorkbookRowLimit)
{
    struct limit_case {
        int records;
        int rows_written;
        bool message;
    };
    // 65535 records plus the title fill the sheet exactly and raise no message. 65536 is the first
    // count that is too large: one record is dropped and the message appears. With 65537, two are
    // dropped but there is still just one message.
    const limit_case cases[] = {{65535, 65536, false}, {65536, 65536, true}, {65537, 65536, true}};
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.records);
        const std::string book = data + "limit.xlsx";
        message_scope messages;
        {
            // The inner block destroys the writer and its query before Python opens the workbook.
            TExportQuery q(load.connection());
            TExcelWriter w(q, book);
            // Block name and SQL are set directly instead of through setup_export_block, so no
            // table has to be filled. The recursive query counts from 1 to c.records.
            q.block_name = "Point";
            q.sql = {"WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " +
                     std::to_string(c.records) + ") SELECT n AS [N] FROM c"};
            w.BeginExport();
            w.BeginBlock();
            w.WriteData();
            w.EndBlock();
            w.EndExport();
        }
        EXPECT_EQ(messages.texts().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(messages.texts()[0].find("Point: The maximum number of Excel rows (65536) has been exceeded."),
                      std::string::npos);
        }
        int status = 0;
        const std::string out = test_env::command_output(
            "/usr/bin/python3 -c \"import openpyxl, sys\n"
            "ws = openpyxl.load_workbook(sys.argv[1], read_only=True)['Point']\n"
            "print(ws.max_row, ws.cell(ws.max_row, 1).value)\" '" + book + "' 2>&1",
            &status);
        // Record n stands in row n + 1 below the title, so the last row must hold its own number
        // less one: row 65536 holds 65535. This shows that records are cut from the end.
        EXPECT_EQ(out, std::to_string(c.rows_written) + " " + std::to_string(c.rows_written - 1) + "\n");
    }
}

TEST(ExchangeMemoLines, SplitsTrimmedTextAtEveryLineEnd)
{
    // The outer blanks and line ends go first, so no empty last line appears. CR LF counts as one
    // break, and a lone CR or LF also splits.
    EXPECT_EQ(export_memo_lines("  a\r\nb\rc\nd  \r\n"), (lines{"a", "b", "c", "d"}));
    // A text of nothing but blanks and line ends gives no lines at all, not one empty line.
    EXPECT_EQ(export_memo_lines(" \r\n "), lines{});
    EXPECT_EQ(export_memo_lines("one"), lines{"one"});
}

TEST(ImportBlockMapping, FillsDragsAndClears)
{
    // The entries have the form left=right, and a source name may match either side whatever its
    // case. "LITH TYPE" matches the left of the first entry and takes that entry's spelling;
    // "Locations" matches the right of the second. Names without a match stay in available.
    import_block_mapping m;
    m.fill({"Lith Type=Lith_Units", "Location=Locations", "Lithology=Lithology", "Interval=I-Data", "Point=P-Data"},
           {"LITH TYPE", "Locations", "Interval", "Geology", "Extra"});
    ASSERT_EQ(m.rows.size(), 5u);
    EXPECT_EQ(m.rows[0].block, "Lith Type");
    EXPECT_EQ(m.rows[1].block, "Locations");
    // Neither side of this entry is among the source names, so the row stays, with an empty block.
    EXPECT_EQ(m.rows[2].block, "");
    EXPECT_EQ(m.rows[3].block, "Interval");
    EXPECT_EQ(m.available, (lines{"Geology", "Extra"}));
    // The first index is into available, the second into rows: Geology goes to the Lithology row
    // and leaves the list. The Point row is still empty and so is missing from mapped_entries.
    m.place_available(0, 2);
    EXPECT_EQ(m.mapped_entries(), (lines{"Lith Type=Lith Type", "Location=Locations", "Lithology=Geology",
                                         "Interval=Interval"}));
    // A row dropped on another sends the target's block back.
    m.move_row(3, 1);
    // Interval moved from row 3 to row 1 and left row 3 empty; the Locations block it pushed out
    // went to the end of the list.
    EXPECT_EQ(m.rows[1].block, "Interval");
    EXPECT_EQ(m.rows[3].block, "");
    EXPECT_EQ(m.available, (lines{"Extra", "Locations"}));
    // On itself: back to the list.
    m.move_row(1, 1);
    EXPECT_EQ(m.rows[1].block, "");
    EXPECT_EQ(m.available.back(), "Interval");
    m.clear();
    EXPECT_TRUE(m.mapped_entries().empty());
    // All five names given to fill are back, so the moves have neither lost nor doubled one.
    EXPECT_EQ(m.available.size(), 5u);

    // Without a dialog the filled rows are the table.
    std::vector<std::string> table{"Location=Locations", "Point=P-Data"};
    // The table is changed in place: "locations" matches the first entry, which keeps its own
    // spelling, and the Point entry is removed because no source block fits it.
    EXPECT_TRUE(map_import_blocks(table, {"locations"}));
    EXPECT_EQ(table, lines{"Location=Locations"});
}

} // namespace
