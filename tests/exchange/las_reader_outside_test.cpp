// The LAS 2.0 fixtures read by the outside reader las-js (npm, through
// node): the well name, the curves with their units and every value must
// agree with TLASReader.
#include <gtest/gtest.h>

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
