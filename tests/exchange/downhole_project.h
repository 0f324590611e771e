/*
 * SetUp edits the user folder's TabColumn.xml first, then starts the data module on a new project
 * folder, adds locations and point types through sql, and leaves qLocation on BhId 7. Tests built
 * on it put input files into that folder with write and compare database contents through rows.
 * These steps share the global dm, which TearDown ends.
 */
#pragma once
// The fixture of the COLOG and Fugro import tests: a project of the
// shipped dictionary whose P-Data sheet shows the tracks "Gamma",
// "Resistivity" and "Sonic" (in that order, with a hidden "Density"
// between them), one borehole B-1 current in the borehole list, and rows
// read back with plain SQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

struct DownholeProject : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        project_test::prepare_user_folder();
        // The P-Data sheet's columns as the Borehole Manager keeps them.
        const std::string tab_columns = user_folder + "TabColumn.xml";
        std::string xml = test_env::read_file(tab_columns);
        const std::string anchor = "<ROW ColumnId=\"58\" TabId=\"6\"";
        const size_t at = xml.find(anchor);
        // An insert at npos would throw, so a dictionary without this row stops SetUp here with a
        // plain test failure.
        ASSERT_NE(at, std::string::npos);
        // One FieldName, "resistivity", is lower case while its caption and its PointType name are
        // capitalised, so names from the two sources match only when case is ignored.
        xml.insert(at, "<ROW ColumnId=\"901\" TabId=\"6\" ColIndex=\"10\" Width=\"80\" Visible=\"TRUE\" "
                       "FieldName=\"Gamma\" Caption=\"Gamma\"/>\n"
                       "<ROW ColumnId=\"902\" TabId=\"6\" ColIndex=\"11\" Width=\"80\" Visible=\"FALSE\" "
                       "FieldName=\"Density\" Caption=\"Density\"/>\n"
                       "<ROW ColumnId=\"903\" TabId=\"6\" ColIndex=\"12\" Width=\"80\" Visible=\"TRUE\" "
                       "FieldName=\"resistivity\" Caption=\"Resistivity\"/>\n"
                       "<ROW ColumnId=\"904\" TabId=\"6\" ColIndex=\"13\" Width=\"80\" Visible=\"TRUE\" "
                       "FieldName=\"Sonic\" Caption=\"Sonic\"/>\n");
        test_env::write_file(tab_columns, xml);
        folder = project_test::new_project_folder("Downhole");
        project_test::start_data_module(folder);
        bind_location_rules(*dm);
        // The type ids run Sonic, Gamma, Resistivity, unlike the sheet's order, so a result sorted
        // by id can be told from one sorted by column.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) "
            "VALUES (3, 'A-3', 0, 0, 0, 10, 0), (7, 'B-1', 100, 200, 50, 40, 0);"
            "INSERT INTO PointType (PointTypeId, Name, RangeChecking) VALUES "
            "(11, 'Sonic', 0), (12, 'Gamma', 0), (13, 'Resistivity', 0), (14, 'Density', 0);");
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    }
    void TearDown() override { project_test::end_data_module(); }
    void sql(const std::string& text)
    {
        // ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    std::vector<std::string> rows(const std::string& query)
    {
        db_statement s = dm->connection().prepare(query);
        // EXPECT is used because ASSERT cannot return from a function with a result; an invalid
        // statement gives an empty list.
        EXPECT_TRUE(s.valid()) << dm->connection().last_error();
        std::vector<std::string> out;
        while (s.valid() && s.next_row()) {
            std::string line;
            for (int c = 0; c < s.column_count(); ++c)
                line += (c ? "|" : "") + (s.is_null(c) ? std::string("<null>") : s.text(c));
            out.push_back(line);
        }
        return out;
    }
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, text);
        return path;
    }
};
