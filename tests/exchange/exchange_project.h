#pragma once
// The fixture of the exchange tests that work on a project: a project of
// the shipped dictionary, its data module, and a TdmLoad on its database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "exchange/borehole_text_file.h"
#include "exchange/load_data_module.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"

// The heading of an import file's LOCATIONS block, every column named.
inline const std::string location_heading =
    "Bore\tFile\tEnabled\tRange\tTownship\tSection\tLegal\tLongitude\tLatitude\tEasting\tNorthing\tElevation\tTD\tSymbol\tColor";

// A project of the shipped dictionary with a module of its own on the
// project's database.
struct ExchangeProject : ::testing::Test {
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Project");
        project_test::start_data_module(folder);
        load.set_connection_string(dm->ConnectionString());
        seed_import_options();
    }
    // The options of the exchange imports, as the program's store holds
    // them; the block switches are left to each test (a missing one is
    // written as off when an import reads its options).
    static void seed_import_options()
    {
        settings_store->write_integer("BM_EXCHANGE", "REPLACE_MODE", 1);
        settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", true);
        settings_store->write_bool("BM_EXCHANGE", "MULTIPLY_DEPTHS", false);
        settings_store->write_float("BM_EXCHANGE", "DEPTH_MULTIPLIER", 1);
        settings_store->write_string("BM_EXCHANGE", "ROOT_NAME", "");
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
        settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0);
    }
    void TearDown() override
    {
        load.close_connection();
        project_test::end_data_module();
    }
    // The rows of a query, fields joined by '|', one line a row.
    std::vector<std::string> rows(const std::string& sql)
    {
        db_statement s = load.connection().prepare(sql);
        EXPECT_TRUE(s.valid()) << load.connection().last_error();
        std::vector<std::string> out;
        while (s.valid() && s.next_row()) {
            std::string line;
            for (int c = 0; c < s.column_count(); ++c) line += (c ? "|" : "") + bh_cell_text(s, c);
            out.push_back(line);
        }
        return out;
    }

    std::string folder;
    TdmLoad load;
};

