#pragma once
// What the tests of the Borehole Manager's project commands and data
// checks share: a frame over a project of the shipped dictionary, and
// python3's sqlite3 reading database files as an outside program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "core/global_obj.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace maintenance_test {

// The rows of the query on the database file as python3's sqlite3 reads
// them: the fields of a row joined by "|", None as "".
inline std::vector<std::string> sqlite_rows(const std::string& file, const std::string& sql)
{
    static const std::string script = [] {
        const std::string path = test_env::home() + "/sqlite_rows.py";
        test_env::write_file(path,
                             "import sqlite3, sys\n"
                             "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                             "for r in c.execute(sys.argv[2]):\n"
                             "    print('|'.join('' if v is None else str(v) for v in r))\n");
        return path;
    }();
    int status = 0;
    const std::string out =
        test_env::command_output("/usr/bin/python3 '" + script + "' '" + file + "' \"" + sql + "\" 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        rows.push_back(out.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return rows;
}

inline std::string integrity(const std::string& file)
{
    const auto rows = sqlite_rows(file, "PRAGMA integrity_check");
    return rows.empty() ? "" : rows.front();
}

// A frame over the project "Proj" with two boreholes.
struct ProjectFrame : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Proj");
        project_test::start_data_module(folder);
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
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc) VALUES "
            "(1, 'Alpha', 100, 200, 30, 100, 1, 0), (2, 'Bravo', 5000, 6000, 31, 50, 0, 0)");
    }
    void make() { frame = std::make_unique<TBM>(nullptr); }
    std::string database() const { return database_file_of(folder); }

    std::string folder;
    std::unique_ptr<TBM> frame;
};

} // namespace maintenance_test
