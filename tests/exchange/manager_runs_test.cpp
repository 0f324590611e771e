// The exchange runs the Borehole Manager starts through its hooks: the
// boreholes a new project leaves out, and the BH-file import and export.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boreholemanager/project_maintenance.h"
#include "core/settings_store.h"
#include "exchange/manager_runs.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;

struct ManagerRuns : ExchangeProject {};

TEST_F(ManagerRuns, DeletesEveryRowOfTheBoreholes)
{
    // Borehole 1 must survive with its lithology row while 2 and 3 go. The only orientation row
    // belongs to 2, so that table must end up empty, and the lithology type is shared by all three
    // and has to stay.
    ASSERT_TRUE(load.connection().execute(
        "INSERT INTO Location (BhId, Name, Enabled) VALUES (1, 'Keep', 1), (2, 'Drop', 0), (3, 'Gone', 0);"
        "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand');"
        "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 5), (2, 1, 0, 6), (3, 1, 1, 2);"
        "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (2, 0, 10, 80)"));
    // The run gets only a connection string, so the fixture's own connection is closed before it
    // and pointed at the project again for the queries.
    load.close_connection();
    delete_boreholes_in(dm->ConnectionString(), {2, 3});
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name FROM Location"), strings{"Keep"});
    EXPECT_EQ(rows("SELECT BhId FROM Lithology"), strings{"1"});
    EXPECT_TRUE(rows("SELECT * FROM Orientation").empty());
    EXPECT_EQ(rows("SELECT count(*) FROM LithType"), strings{"1"});
}

TEST_F(ManagerRuns, ImportAndExportOfBhFilesAndTheHooks)
{
    install_manager_exchange_runs();
    const auto& hooks = boreholemanager_hooks();
    ASSERT_TRUE(hooks.delete_boreholes && hooks.import_bh_files && hooks.export_bh_files);
    std::string data = test_env::make_folder("bhrun");
    // The path from make_folder ends in a separator, as the file name is appended to it directly
    // below; the setting is stored without it. The import is given the bare name a.bh, so the
    // folder has to come from this setting.
    settings_store->write_string("BM_EXCHANGE", "BH_IMPORT_FOLDER", data.substr(0, data.size() - 1));
    test_env::write_file(data + "a.bh", "<ID>\r\nWell A\r\n</ID>\r\n<EASTING>\r\n1\r\n</EASTING>\r\n<NORTHING>\r\n2\r\n"
                                        "</NORTHING>\r\n<ELEVATION>\r\n3\r\n</ELEVATION>\r\n<TD>\r\n40\r\n</TD>\r\n");
    load.close_connection();
    EXPECT_TRUE(hooks.import_bh_files(dm->ConnectionString(), {"a.bh"}));
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name, TotalDepth FROM Location"), strings{"Well A|40"});
    load.close_connection();
    const std::string out = test_env::make_folder("bhout");
    // The exported file takes its name from the borehole, so a.bh comes back as "Well A.bh".
    hooks.export_bh_files(dm->ConnectionString(), out);
    EXPECT_TRUE(std::filesystem::exists(out + "Well A.bh"));
}

} // namespace
