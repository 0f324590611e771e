#include "boreholedb/project_dimensions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "boreholedb/commands.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/support/test_env.h"

namespace {

std::string run_sqlite3(const std::string& file, const std::string& sql)
{
    return test_env::command_output("sqlite3 '" + file + "' \"" + sql + "\"");
}

// Item -> Value of the Dimensions rows, as the sqlite3 program reads them.
std::map<std::string, std::string> stored_items(const std::string& file)
{
    std::map<std::string, std::string> items;
    std::istringstream lines(run_sqlite3(file, "SELECT Item, Value FROM ProjectInfo WHERE Category='Dimensions'"));
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.find('|');
        if (bar != std::string::npos) items[line.substr(0, bar)] = line.substr(bar + 1);
    }
    return items;
}

struct ProjectDimensionsDb : ::testing::Test {
    void SetUp() override
    {
        dictionary_test::install_dictionary_files();
        file = test_env::make_folder("dims") + "dims.sqlite";
        ASSERT_EQ(TdmDict::CreateDatabase(file), file);
        ASSERT_TRUE(db.open(file, db_connection::open_mode::existing)) << db.last_error();
    }
    void TearDown() override { free_data_dictionary(); }
    std::string file;
    db_connection db;
};

TEST_F(ProjectDimensionsDb, NewDatabaseGivesTheDefaults)
{
    TProjectDataDB dims(db);
    EXPECT_EQ(static_cast<project_dimension_values&>(dims), project_dimension_values{});
    EXPECT_EQ(dims.Xmax, 100);
    EXPECT_EQ(dims.Znodes, 11);
}

TEST_F(ProjectDimensionsDb, SaveAndLoadRoundTripInTheLongRealForm)
{
    project_dimension_values values;
    values.Xmin = 0.1;
    values.Xmax = 1.0 / 3;
    values.Xspacing = -1.7e308;  // the undefined value survives as itself
    values.Xnodes = -7;
    values.Ymin = 4.9e-324;
    values.Ymax = 512345.678901234567;
    values.Yspacing = 1e-300;
    values.Ynodes = 2147483647;
    values.Zmin = -0.0000123;
    values.Zmax = 1e27;
    values.Zspacing = 2.5;
    values.Znodes = 0;
    {
        TProjectDataDB dims(db);
        static_cast<project_dimension_values&>(dims) = values;
        ASSERT_TRUE(dims.Save());
        ASSERT_TRUE(dims.Save()) << "a second save updates the items";
    }
    // Reals keep 15 significant digits; those with fewer come back exactly.
    project_dimension_values expected = values;
    expected.Xmax = 0.333333333333333;
    expected.Ymax = 512345.678901235;
    TProjectDataDB again(db);
    EXPECT_EQ(static_cast<project_dimension_values&>(again), expected);

    // The sqlite3 program sees twelve items, one each, with the values.
    EXPECT_EQ(run_sqlite3(file, "SELECT COUNT(*) FROM ProjectInfo WHERE Category='Dimensions'"), "12\n");
    const auto items = stored_items(file);
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items.at("Xmin"), " 1.00000000000000E-0001");
    EXPECT_EQ(items.at("Xmax"), " 3.33333333333333E-0001");
    EXPECT_EQ(items.at("Xspacing"), "-1.70000000000000E+0308");
    EXPECT_EQ(items.at("Ymin"), " 4.94065645841247E-0324");
    EXPECT_EQ(items.at("Ymax"), " 5.12345678901235E+0005");
    EXPECT_EQ(items.at("Zmin"), "-1.23000000000000E-0005");
    EXPECT_EQ(items.at("Zmax"), " 1.00000000000000E+0027");
    EXPECT_EQ(items.at("Zspacing"), " 2.50000000000000E+0000");
    EXPECT_EQ(items.at("Xnodes"), "-7");
    EXPECT_EQ(items.at("Ynodes"), "2147483647");
    EXPECT_EQ(items.at("Znodes"), "0");
}

TEST_F(ProjectDimensionsDb, ItemsWrittenElsewhereAreRead)
{
    // The long scientific form of older projects, blanks around a count,
    // and an unreadable item that keeps its default.
    run_sqlite3(file, "INSERT INTO ProjectInfo (Item, Category, Value) VALUES "
                      "('Xmax', 'Dimensions', ' 1.25000000000000E+0003'), "
                      "('Ynodes', 'Dimensions', ' 42 '), "
                      "('Zmin', 'Dimensions', 'abc'), "
                      "('Zmax', 'Other', '7')");
    TProjectDataDB dims(db);
    EXPECT_EQ(dims.Xmax, 1250);
    EXPECT_EQ(dims.Ynodes, 42);
    EXPECT_EQ(dims.Zmin, 0);
    EXPECT_EQ(dims.Zmax, 100) << "only the Dimensions category is read";
}

// The data module rebuilds the object on every refresh and registers its
// save with the project switch.
struct ProjectDimensionsDataModule : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        dictionary_test::install_dictionary_files();
        batch_mode = false;
        folder = test_env::make_folder("DimsPit");
        folder.pop_back();
        ini_store seed(user_folder + "MenuSettings.ini");
        seed.write_string("GENERAL", "PROJECT_FOLDER", folder);
        ASSERT_TRUE(seed.save());
        register_data_module_services();
        dm = std::make_unique<Tdm>();
    }
    void TearDown() override
    {
        dm.reset();
        settings_store.reset();
        free_data_dictionary();
        test_env::reset_services();
    }
    std::string folder;
};

TEST_F(ProjectDimensionsDataModule, RefreshRebuildsAndTheHookSaves)
{
    ASSERT_TRUE(project_data);
    EXPECT_EQ(current_project_dimensions(), project_data.get());
    project_data->Xspacing = 12.5;
    ASSERT_TRUE(core_hooks().project_database.save_project_dimensions);
    core_hooks().project_database.save_project_dimensions();
    project_data->Xspacing = 99;  // unsaved: lost at the next refresh
    // A holder of the object from before the refresh reads the reloaded
    // values through the same object.
    project_dimension_values* held = current_project_dimensions();
    dm->RefreshDatabase();
    EXPECT_EQ(current_project_dimensions(), held);
    EXPECT_EQ(held->Xspacing, 12.5);
    EXPECT_EQ(project_data->Xspacing, 12.5);
    // Items written by another program come in with the next refresh; an
    // item no longer stored goes back to its default.
    run_sqlite3(database_file_of(folder), "UPDATE ProjectInfo SET Value='7' WHERE Category='Dimensions' AND Item='Ynodes'");
    run_sqlite3(database_file_of(folder), "DELETE FROM ProjectInfo WHERE Category='Dimensions' AND Item='Xmax'");
    held->Xmax = 555;
    dm->RefreshDatabase();
    EXPECT_EQ(current_project_dimensions(), held);
    EXPECT_EQ(held->Ynodes, 7);
    EXPECT_EQ(held->Xmax, 100);
    EXPECT_EQ(stored_items(database_file_of(folder)).at("Xspacing"), " 1.25000000000000E+0001");
}

} // namespace
