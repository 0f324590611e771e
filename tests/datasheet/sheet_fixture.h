#pragma once
// The fixture of the datasheet file tests: a fresh user folder, a folder
// for the test's files, a settings store of its own and the type letters
// all T, each put back at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "tests/support/test_env.h"

struct sheet_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved;
    std::string folder;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        folder = test_env::make_folder("sheets");
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        datasheet_column_type_letters.fill('T');
    }
    void TearDown() override
    {
        datasheet_column_type_letters.fill('T');
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

// One case of a reader's table: the bytes read, the grid's size after
// and some cells (column, row, text) it must hold.
struct grid_case {
    const char* name;
    std::string bytes;
    int cols, rows;
    std::vector<std::tuple<int, int, std::string>> cells;
};

inline void expect_grid(const datasheet_grid& grid, const grid_case& c)
{
    EXPECT_EQ(grid.ColCount(), c.cols);
    EXPECT_EQ(grid.RowCount(), c.rows);
    for (const auto& [col, r, text] : c.cells) EXPECT_EQ(grid.Cell(col, r), text) << col << "," << r;
}
