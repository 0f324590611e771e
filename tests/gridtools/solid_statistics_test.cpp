// A solid model against the datasheet: the cross-plot pairs and their
// correlation (hand-worked), the residual cells, and the histogram values
// of a model file; the three commands, the plots through their hooks and
// the residuals into a datasheet grid.
#include "gridtools/solid_statistics.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "gridding/grid_statistics.h"
#include "core/solid_model.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using grid_nulls::null_voxel;

datasheet_cells statistics_cells(const std::vector<std::vector<std::string>>& rows)
{
    datasheet_cells sheet;
    sheet.row_count = int(rows.size());
    sheet.column_count = int(rows[0].size());
    sheet.cell = [&rows](int column, int row) {
        const auto& r = rows[std::size_t(row)];
        return std::size_t(column) < r.size() ? r[std::size_t(column)] : std::string();
    };
    return sheet;
}

class SolidStatistics : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<ini_store> saved;
    solid_model_object m;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
        // The plot writer's tables.
        const std::string source = OV_SOURCE_DIR;
        settings_store->write_string("TABLES", "PATTERN_TABLE", source + "/System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source + "/System/ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source + "/System/color_names.tab");
        // 2 x 2 x 2 voxels at x 0, 10; y 0, 10; z 0, 5: voxel (i, j, k)
        // = 1 + i + 2 j + 4 k, except (1, 1, 1), which is null.
        m.x_min = 0, m.x_spacing = 10, m.nx = 2, m.x_max = 10;
        m.y_min = 0, m.y_spacing = 10, m.ny = 2, m.y_max = 10;
        m.z_min = 0, m.z_spacing = 5, m.nz = 2, m.z_max = 5;
        EXPECT_FALSE(m.initialize(0));
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t j = 0; j < 2; ++j)
                for (int32_t k = 0; k < 2; ++k) m.set_node(i, j, k, float(1 + i + 2 * j + 4 * k));
        m.set_node(1, 1, 1, null_voxel);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

TEST_F(SolidStatistics, CrossPlotPairsAndTheirCorrelationByHand)
{
    // Columns: 1 X, 2 Y, 3 Z, 4 G.
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "Y", "Z", "G"},
        {"1", "1", "-2", "0.5", "1"},       // voxel (0, 0, 0) = 1
        {"2", "9", "1", "1", "2"},          // (1, 0, 0) = 2, not 3: pair (2, 2)
        {"3", "0", "0", "0", ""},           // empty G: skipped
        {"4", "x", "0", "0", "5"},          // not a number: skipped
        {"5", "10", "10", "5", "9"},        // the null voxel: skipped
        {"6", "-50", "14", "99", "3"},      // outside: the border node (0, 1, 1) = 7
    };
    const solid_kgram_pairs r = solid_kgram_values(m, statistics_cells(rows), 1, 2, 3, 4);
    ASSERT_EQ(r.pairs.size(), 3u);
    EXPECT_EQ(r.pairs[0], (std::array<double, 2>{1, 1}));
    EXPECT_EQ(r.pairs[1], (std::array<double, 2>{2, 2}));
    EXPECT_EQ(r.pairs[2], (std::array<double, 2>{3, 7}));
    // G 1, 2, 3 against m 1, 2, 7: sums 6 and 10, products 1 + 4 + 21 = 26,
    // squares 14 and 54: (26 - 20) / sqrt((14 - 12) (54 - 100 / 3)).
    ASSERT_TRUE(r.correlation.has_value());
    EXPECT_NEAR(*r.correlation, 6 / std::sqrt(2 * (54 - 100.0 / 3)), 1e-12);
    // One pair: no correlation.
    const std::vector<std::vector<std::string>> one = {{"", "X", "Y", "Z", "G"}, {"1", "0", "0", "0", "4"}};
    EXPECT_FALSE(solid_kgram_values(m, statistics_cells(one), 1, 2, 3, 4).correlation.has_value());
}

TEST_F(SolidStatistics, ResidualCellsAndNanOnANullVoxel)
{
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "Y", "Z", "G", "P", "R"},
        {"1", "0", "10", "5", "10.5", "", ""},     // (0, 1, 1) = 7
        {"2", "10", "10", "5", "3", "", "old"},    // null voxel
        {"3", "0", "0", "", "1", "keep", "keep"},  // no Z: skipped
    };
    const std::vector<sheet_cell_edit> edits = solid_residual_edits(m, statistics_cells(rows), 1, 2, 3, 4, 5, 6);
    const std::vector<sheet_cell_edit> expected = {
        {5, 1, format_real(6, 7)}, {6, 1, format_real(6, 3.5)}, {5, 2, "NAN"}, {6, 2, "NAN"}};
    EXPECT_EQ(edits, expected);
    // A model that did not load predicts nothing.
    EXPECT_TRUE(solid_residual_edits(solid_model_object(), statistics_cells(rows), 1, 2, 3, 4, 5, 6).empty());

    // The command writes them into the datasheet grid it reads, which is
    // then marked as changed; the cells it does not predict stay.
    ASSERT_FALSE(m.save_to_file(folder + "m.mod"));
    const std::string s = "SOLID_RESIDUALS";
    settings_store->write_string(s, "SOLID_NAME", folder + "m.mod");
    const int columns[] = {1, 2, 3, 4, 5, 6};
    const char* keys[] = {"X_COLUMN", "Y_COLUMN", "Z_COLUMN", "G_OBSERVED_COLUMN", "G_PREDICTED_COLUMN",
                          "RESIDUALS_COLUMN"};
    for (int n = 0; n < 6; ++n) settings_store->write_integer(s, keys[n], columns[n]);
    datasheet_grid grid(7, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 7; ++c) grid.SetCell(c, r, rows[size_t(r)][size_t(c)]);
    EXPECT_FALSE(run_solid_residuals(read_solid_residual_options(), grid, cells_of_sheet(grid)).failed());
    for (const sheet_cell_edit& e : expected) EXPECT_EQ(grid.Cell(e.column, e.row), e.text) << e.column << "," << e.row;
    EXPECT_EQ(grid.Cell(5, 3), "keep");
    EXPECT_EQ(grid.Cell(6, 3), "keep");
    EXPECT_EQ(grid.Tag, 1);

    // A model that does not load fails the command with the file named,
    // and the sheet is unchanged.
    settings_store->write_string(s, "SOLID_NAME", folder + "gone.mod");
    datasheet_grid untouched(7, 4);
    const io_error failed = run_solid_residuals(read_solid_residual_options(), untouched, statistics_cells(rows));
    EXPECT_TRUE(failed.failed());
    EXPECT_NE(failed.text.find("gone.mod"), std::string::npos) << failed.text;
    EXPECT_EQ(untouched.Tag, 0);
}

TEST_F(SolidStatistics, HistogramValuesSkipTheHeaderAndTheNulls)
{
    ASSERT_FALSE(m.save_to_file(folder + "m.mod"));
    const std::string text = test_env::read_file(folder + "m.mod");
    std::vector<double> values = solid_histogram_values(text);
    // Seven defined voxels; the header's numbers (0, 10, 10, 1, ...) are
    // not among them.
    std::sort(values.begin(), values.end());
    ASSERT_EQ(values.size(), 7u);
    const double expected[] = {1, 2, 3, 4, 5, 6, 7};
    for (std::size_t n = 0; n < 7; ++n) EXPECT_DOUBLE_EQ(values[n], expected[n]);
    // All null: an empty list.
    ASSERT_FALSE(m.initialize(null_voxel));
    ASSERT_FALSE(m.save_to_file(folder + "null.mod"));
    EXPECT_TRUE(solid_histogram_values(test_env::read_file(folder + "null.mod")).empty());

    // The command hands the list to the histogram.
    settings_store->write_string("SOLID_HISTOGRAM", "INPUT_FILE", folder + "m.mod");
    std::vector<double> drawn;
    grid_statistics_hooks().histogram = [&drawn](const std::vector<double>& v, diagram_object&) {
        drawn = v;
        return true;
    };
    collecting_run_context context;
    EXPECT_FALSE(run_solid_histogram(read_solid_histogram_options(), context).failed());
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Extracting nodes into histogram input array ...", "Creating histogram..."}));
    EXPECT_EQ(drawn.size(), 7u);
    // A file that is not there fails the command and draws nothing.
    settings_store->write_string("SOLID_HISTOGRAM", "INPUT_FILE", folder + "gone.mod");
    drawn.clear();
    const io_error missing = run_solid_histogram(read_solid_histogram_options(), context);
    EXPECT_EQ(missing.text, "Error: " + folder + "gone.mod solid model does not exist.");
    EXPECT_TRUE(drawn.empty());
}

TEST_F(SolidStatistics, CrossPlotCommandHandsTheTableAndTheCoefficient)
{
    ASSERT_FALSE(m.save_to_file(folder + "m.mod"));
    const std::string s = "SOLID_KGRAM";
    settings_store->write_string(s, "SOLID_NAME", folder + "m.mod");
    settings_store->write_integer(s, "X_COLUMN", 1);
    settings_store->write_integer(s, "Y_COLUMN", 2);
    settings_store->write_integer(s, "Z_COLUMN", 3);
    settings_store->write_integer(s, "G_COLUMN", 4);
    settings_store->write_float(s, "SYMBOL_SIZE", 1.5);
    const std::vector<std::vector<std::string>> rows = {
        {"", "X", "Y", "Z", "G"}, {"1", "0", "0", "0", "2"}, {"2", "10", "0", "0", "4"}, {"3", "0", "10", "0", "6"}};
    std::vector<std::string> table;
    std::string subtitle;
    double size = 0;
    grid_statistics_hooks().scattergram = [&](const datasheet_cells& t, diagram_object&, const kgram_symbol& look,
                                              const std::string& sub) {
        for (int row = 0; row < t.row_count; ++row) table.push_back(t.cell(1, row) + "|" + t.cell(2, row));
        subtitle = sub;
        size = look.size;
        return true;
    };
    EXPECT_FALSE(run_solid_kgram(read_solid_kgram_options(), statistics_cells(rows)).failed());
    // m = 1, 2, 3 against G = 2, 4, 6: r = 1.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], "Observed|Modelled");
    EXPECT_EQ(table[2], format_real(6, 4) + "|" + format_real(6, 2));
    EXPECT_EQ(subtitle, "Correlation Coefficient = " + format_real(6, 1));
    EXPECT_EQ(size, 1.5);

    // A model that does not load fails the command; its plot has no points.
    table.clear();
    settings_store->write_string(s, "SOLID_NAME", folder + "gone.mod");
    const io_error missing = run_solid_kgram(read_solid_kgram_options(), statistics_cells(rows));
    EXPECT_NE(missing.text.find("gone.mod"), std::string::npos) << missing.text;
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(subtitle, "Correlation Coefficient = n/a");
}

} // namespace
