/*
 * Sets up and takes down the global state that borehole database tests share: the user folder, the
 * settings and the data module dm. A test calls prepare_user_folder first, then start_data_module,
 * and end_data_module at the end. The project folder reaches the module through the settings file.
 */
#include "tests/boreholedb/project_test_support.h"

#include <gtest/gtest.h>

#include "boreholedb/commands.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/error_object.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/dictionary_test_support.h"
#include "tests/support/test_env.h"

namespace project_test {

std::string new_project_folder(const std::string& name)
{
    std::string folder = test_env::make_folder(name);
    folder.pop_back();
    return folder;
}

void prepare_user_folder()
{
    test_env::fresh_user_folder();
    dictionary_test::install_dictionary_files();
    batch_mode = false;
}

void start_data_module(const std::string& folder)
{
    // The folder must be saved in MenuSettings.ini before Tdm is constructed, and the old module
    // and settings store are gone before the file is rewritten.
    dm.reset();
    settings_store.reset();
    ini_store seed(user_folder + "MenuSettings.ini");
    seed.write_string("GENERAL", "PROJECT_FOLDER", folder);
    ASSERT_TRUE(seed.save());
    register_data_module_services();
    dm = std::make_unique<Tdm>();
    ASSERT_TRUE(dm->connection().is_open());
}

void end_data_module()
{
    dm.reset();
    settings_store.reset();
    free_data_dictionary();
    error_obj().Init();
    test_env::reset_services();
}

std::vector<std::vector<double>> real_rows(db_connection& connection, const std::string& query)
{
    std::vector<std::vector<double>> out;
    db_statement q = connection.prepare(query);
    // EXPECT, because a gtest ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(q.valid()) << connection.last_error();
    while (q.next_row()) {
        std::vector<double> r;
        for (int c = 0; c < q.column_count(); ++c) r.push_back(q.real(c));
        out.push_back(r);
    }
    return out;
}

} // namespace project_test
