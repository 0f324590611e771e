// The LAS 2.0 fixtures read by the outside reader las-js (npm, through
// node): the well name, the curves with their units and every value must
// agree with TLASReader.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/las_reader.h"
#include "tests/support/test_env.h"

namespace {

const std::string las_js_folder = std::string(OV_SOURCE_DIR) + "/tests/las_js";

bool las_js_available()
{
    return std::filesystem::exists(las_js_folder + "/node_modules/las-js/package.json") &&
           test_env::command_output("command -v node").find("node") != std::string::npos;
}

struct outside_reading {
    std::string well;
    std::vector<std::string> curves;  // "mnemonic unit"
    std::vector<std::vector<double>> rows;
};

outside_reading read_with_las_js(const std::string& file)
{
    int status = -1;
    const std::string out =
        test_env::command_output("node '" + las_js_folder + "/read_las.js' '" + file + "'", &status);
    EXPECT_EQ(status, 0) << out;
    outside_reading r;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        if (cells.empty()) continue;
        if (cells[0] == "WELL" && cells.size() > 1) r.well = cells[1];
        if (cells[0] == "CURVE") r.curves.push_back(cells[1] + " " + (cells.size() > 2 ? cells[2] : ""));
        if (cells[0] == "ROW") {
            std::vector<double> row;
            for (size_t i = 1; i < cells.size(); ++i) {
                double v = 0;
                EXPECT_TRUE(las_text_to_number(cells[i], v)) << line;
                row.push_back(v);
            }
            r.rows.push_back(row);
        }
    }
    return r;
}

} // namespace

TEST(LasReaderOutside, las_js_reads_the_same_wells_curves_and_values)
{
    if (!las_js_available()) GTEST_SKIP() << "las-js is not installed in tests/las_js (scripts/install-deps)";
    for (const char* name : {"plain20.las", "wrapped20.las", "nulls20.las"}) {
        const std::string file = test_env::data_folder() + "/las/" + name;
        const outside_reading outside = read_with_las_js(file);
        TLASReader r;
        r.ReadHeader(file);
        EXPECT_EQ(r.WellName, outside.well) << name;
        std::vector<std::string> curves;
        for (auto& c : r.CurveItems) {
            curves.push_back(c->Mnemonic + " " + c->UnitText);
            c->IsSelected = true;
        }
        EXPECT_EQ(curves, outside.curves) << name;
        std::vector<double> values;
        const int64_t n = r.ReadData(values);
        ASSERT_EQ(n, static_cast<int64_t>(outside.rows.size())) << name;
        ASSERT_GT(n, 0) << name;
        const size_t k = r.CurveItems.size();
        for (int64_t i = 0; i < n; ++i) {
            const std::vector<double> ours(values.begin() + i * k, values.begin() + (i + 1) * k);
            EXPECT_EQ(ours, outside.rows[i]) << name << " row " << i;
        }
    }
}

namespace {

// Every row our reader gives for the file with all curves selected.
std::vector<std::vector<double>> our_rows(TLASReader& r)
{
    for (auto& c : r.CurveItems) c->IsSelected = true;
    std::vector<double> values;
    const int64_t n = r.ReadData(values);
    const size_t k = r.CurveItems.size();
    std::vector<std::vector<double>> rows;
    for (int64_t i = 0; i < n; ++i) rows.emplace_back(values.begin() + i * k, values.begin() + (i + 1) * k);
    return rows;
}

} // namespace

// The field faults' fixtures: a later 2.x version (wrapped), mnemonics that
// are empty or hold dots, and rows of fewer values than curves.
TEST(LasReaderOutside, las_js_reads_the_values_of_the_field_fixtures)
{
    if (!las_js_available()) GTEST_SKIP() << "las-js is not installed in tests/las_js (scripts/install-deps)";
    for (const char* name : {"vers21.las", "odd_mnemonics.las"}) {
        const std::string file = test_env::data_folder() + "/las/" + name;
        const outside_reading outside = read_with_las_js(file);
        TLASReader r;
        r.ReadHeader(file);
        EXPECT_EQ(r.WellName, outside.well) << name;
        EXPECT_EQ(r.CurveItems.size(), outside.curves.size()) << name;
        const auto rows = our_rows(r);
        ASSERT_FALSE(rows.empty()) << name;
        EXPECT_EQ(rows, outside.rows) << name;
    }
    // las-js runs every file's values on across the lines as if wrapped, so
    // rows of four values for six curves are read from the same data
    // under a curve section of the four curves that hold columns (and
    // without the row of five, which we leave out).
    const std::string folder = test_env::make_folder("las_js_columns");
    std::string text = test_env::read_file(test_env::data_folder() + "/las/short_columns.las");
    for (const char* cut : {" RHOB.G/C3 : BULK DENSITY\n", " DT  .US/F : SONIC\n", "102.0 47.0 14.0 0.31 2.5\n"})
        text.erase(text.find(cut), std::strlen(cut));
    test_env::write_file(folder + "/four.las", text);
    const outside_reading outside = read_with_las_js(folder + "/four.las");
    TLASReader r;
    r.ReadHeader(test_env::data_folder() + "/las/short_columns.las");
    const auto rows = our_rows(r);
    ASSERT_EQ(rows.size(), outside.rows.size());
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::vector<double>(rows[i].begin(), rows[i].begin() + 4), outside.rows[i]) << "row " << i;
        EXPECT_EQ(rows[i][4], r.NullValue) << "RHOB has no column";
        EXPECT_EQ(rows[i][5], r.NullValue) << "DT has no column";
    }
}
