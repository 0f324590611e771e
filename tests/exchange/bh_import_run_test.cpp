/*
 * Runs whole borehole text imports against a project and checks what a run leaves in the database,
 * the project dimensions and the error log. The fixture points the stored import folder at a test
 * directory; the tests write small files there, call load.ImportBhFiles with options read from the
 * settings, and query the tables. Settings therefore have to be written before
 * read_bh_import_options is called. After an import that returns, load gets its connection string
 * again before the next query or run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/project_dimensions.h"
#include "core/error_object.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "exchange/borehole_text_file.h"
#include "exchange/exchange_options.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

struct BhImportRun : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        data = test_env::make_folder("runfiles");
        if (data.back() != '/') data += '/';
        // The folder is stored without its trailing slash and with a blank at both ends, while
        // data keeps the slash. The files are found only if the import trims the setting and adds
        // the separator itself.
        settings_store->write_string("BM_EXCHANGE", "BH_IMPORT_FOLDER", " " + data.substr(0, data.size() - 1) + " ");
        // The keys of the import's options, as the program's store has them.
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
        settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0);
        settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", true);
    }
    void write(const std::string& name, const std::string& text) { test_env::write_file(data + name, text); }
    std::string data;
};

// There is no ID, so a borehole is named after its file: a.bh becomes A. The total depth of 40
// limits the depths of the rows.
const std::string clean_header = "<EASTING>\r\n1\r\n</EASTING>\r\n<NORTHING>\r\n2\r\n</NORTHING>\r\n"
                                 "<ELEVATION>\r\n3\r\n</ELEVATION>\r\n<TD>\r\n40\r\n</TD>\r\n";

TEST_F(BhImportRun, TitleFilesInTheirOrderOfChoice)
{
    // The first choice wins over the second; names compare in any case.
    write("chem_titles.TXT", "Cu\r\n\r\nPb\r\n");
    write("IData_Column_Titles.txt", "Never\r\n");
    write("PData_Column_Titles.txt", "Gamma\r\n");
    // The GEOCHEMISTRY row runs from 1 to 2 and has three values for the titles Cu, empty and Pb,
    // so the empty title is filled with the name of its position, Column2. The ELOGS row is one
    // depth and one value.
    write("a.bh", clean_header + "<GEOCHEMISTRY>\r\n1\t2\t1\t2\t3\r\n</GEOCHEMISTRY>\r\n<ELOGS>\r\n1\t9\r\n</ELOGS>\r\n");
    load.ImportBhFiles({"a.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name FROM IntervalType ORDER BY IntervalTypeId"),
              (std::vector<std::string>{"Cu", "Column2", "Pb"}));
    EXPECT_EQ(rows("SELECT t.Name, i.Value FROM [Interval] i JOIN IntervalType t USING (IntervalTypeId) ORDER BY 2"),
              (std::vector<std::string>{"Cu|1", "Column2|2", "Pb|3"}));
    EXPECT_EQ(rows("SELECT Name FROM PointType"), std::vector<std::string>{"Gamma"});
    // UpdateTypeRanges ran at the end.
    EXPECT_EQ(rows("SELECT MinValue, MaxValue FROM IntervalType WHERE Name = 'Pb'"), std::vector<std::string>{"3|3"});
}

TEST_F(BhImportRun, TitlesGrowAcrossTheFilesOfOneRun)
{
    write("a.bh", clean_header + "<GEOCHEMISTRY>\r\n1\t2\t1\t2\r\n</GEOCHEMISTRY>\r\n");
    // The empty third field means no value for the first column, so B gets only the 5 of the
    // second.
    write("b.bh", clean_header + "<ID>\r\nB\r\n</ID>\r\n<GEOCHEMISTRY>\r\n1\t2\t\t5\r\n</GEOCHEMISTRY>\r\n");
    load.ImportBhFiles({"a.bh", "b.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    // No title files: Column1 exists, the columns get the numbered names,
    // and the second file's second column is the type the first made.
    EXPECT_EQ(rows("SELECT Name FROM IntervalType ORDER BY IntervalTypeId"),
              (std::vector<std::string>{"Column1", "Interval Type 1", "Interval Type 2"}));
    EXPECT_EQ(rows("SELECT l.Name, t.Name, i.Value FROM [Interval] i JOIN IntervalType t USING (IntervalTypeId) "
                   "JOIN Location l USING (BhId) ORDER BY 1, 2"),
              (std::vector<std::string>{"A|Interval Type 1|1", "A|Interval Type 2|2", "B|Interval Type 2|5"}));
}

TEST_F(BhImportRun, ProjectDimensionsOfAnOlderProjectFile)
{
    {
        TProjectData older(data + "ov_project.dat");
        older.Xmin = -50;
        older.Xmax = 450;
        older.Xspacing = 5;
        older.Xnodes = 101;
        older.Zmin = -20;
        ASSERT_TRUE(older.Save());
    }
    // The upper-case name requires the project file to be found in any case, even on a file system
    // that tells cases apart.
    std::filesystem::rename(data + "ov_project.dat", data + "OV_PROJECT.DAT");
    write("a.bh", clean_header);
    ASSERT_TRUE(project_data);
    // Copies only the dimension part of the project data, as a snapshot that later runs do not
    // change. The cast below compares the same part.
    const project_dimension_values before = *project_data;

    settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", false);
    load.ImportBhFiles({"a.bh"}, read_bh_import_options(), program_run_context());
    EXPECT_TRUE(static_cast<const project_dimension_values&>(*project_data) == before);

    settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", true);
    message_scope messages;
    // The first run already stored borehole A, so the second meets a stored borehole; yes lets it
    // be replaced.
    messages.answer = dialog_result::yes;
    load.set_connection_string(dm->ConnectionString());
    load.ImportBhFiles({"a.bh"}, read_bh_import_options(), program_run_context());
    EXPECT_DOUBLE_EQ(project_data->Xmin, -50);
    EXPECT_DOUBLE_EQ(project_data->Xmax, 450);
    EXPECT_EQ(project_data->Xnodes, 101);
    EXPECT_DOUBLE_EQ(project_data->Zmin, -20);
    EXPECT_DOUBLE_EQ(project_data->Ymax, before.Ymax);
    // Saved with the project: a fresh read of the database agrees.
    TProjectDataDB stored(dm->connection());
    stored.Load();
    EXPECT_DOUBLE_EQ(stored.Xmax, 450);
    // No temporary copy stays behind in the user folder.
    for (const auto& entry : std::filesystem::directory_iterator(user_folder))
        EXPECT_EQ(entry.path().extension().string().find(".dat"), std::string::npos) << entry.path();
}

TEST_F(BhImportRun, MissingTypeTableEndsTheRunBeforeAnyFile)
{
    write("a.bh", clean_header);
    settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", data + "missing.tab");
    // The type table is loaded before the borehole files are read, so the exception leaves
    // Location empty.
    EXPECT_THROW(load.ImportBhFiles({"a.bh"}, read_bh_import_options(), program_run_context()), database_error);
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), std::vector<std::string>{"0"});

    // A named table is loaded first and its units are found by the rows.
    write("strat.tab", "Upper\t7\r\n");
    // UPPER has to find the table's Upper in spite of its case; the 7 checked below comes from the
    // table, not from this row.
    write("b.bh", clean_header + "<STRATIGRAPHY>\r\n0\t5\tUPPER\r\n</STRATIGRAPHY>\r\n");
    settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", " " + data + "strat.tab ");
    load.ImportBhFiles({"b.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT t.Name, t.PatternTypeId FROM Stratigraphy JOIN StratType t USING (StratTypeId)"),
              std::vector<std::string>{"Upper|7"});
}

TEST_F(BhImportRun, AbortStopsTheRunButItStillEndsProperly)
{
    write("a.bh", clean_header + "<TD>\r\nbad\r\n</TD>\r\n");
    write("b.bh", clean_header);
    const std::string standard_log = error_obj().LogFileName();
    TStatusMonitor monitor;
    // The global points at a local object, so it has to be cleared before the test returns. The
    // state is already aborted when the run starts.
    current_status_monitor = &monitor;
    monitor.SetState(TStatusState::aborted);
    load.ImportBhFiles({"a.bh", "b.bh"}, read_bh_import_options(), program_run_context());
    current_status_monitor = nullptr;
    load.set_connection_string(dm->ConnectionString());
    // Nothing of the aborted file is saved, and the second is not read.
    EXPECT_EQ(rows("SELECT count(*) FROM Location"), std::vector<std::string>{"0"});
    // The log name and the error mode have to be restored even when a run stops early.
    EXPECT_EQ(error_obj().LogFileName(), standard_log);
    EXPECT_EQ(error_obj().Mode(), TErrorMode::dialogs);
}

} // namespace
