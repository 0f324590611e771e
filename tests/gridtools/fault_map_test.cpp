// The fault map layer: the fault segments of a grid file as line records,
// read back by the outside decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gridtools/fault_map.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

// Draws the fault layer of small grid files into a plot and checks the line records that the
// decoder finds in the finished file. The fixture turns the layer on and gives it a dashed red
// line type, and the tests then call draw_fault_map and compare its result, the decoded lines and
// the reported messages. The base SetUp has to run first, because the settings written after it go
// through the base fixture.
struct FaultMap : map_layer_test::layer_fixture {
    void SetUp() override
    {
        layer_fixture::SetUp();
        set_bool("FAULTMAP", "INCLUDE", true);
        const auto colour_names = map_layer_test::source_root() / "System" / "color_names.tab";
        set_string("TABLES", "COLOR_NAME_TABLE", colour_names.string());
        set_string("FAULTMAP", "FAULT_LTYPE", "DASH/3/Red");
    }
};

TEST_F(FaultMap, EachFaultSegmentIsOneLineInTheFaultLineType)
{
    const std::vector<fault_segment> faults{{0.5, -1, 1.5, 3}, {1.5, 3, 4, 3.25}, {-2, 0, 0, -2}};
    const std::string grid = write_grid("faults.grd", {{1, 2}, {3, 4}}, 0, 0, 1, 1, faults);
    test_env::status_capture status;
    EXPECT_TRUE(draw_fault_map(grid, *plot));
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), "Generating fault map ..."), status.lines.end());
    const std::vector<QJsonObject> lines = records_of(finish_and_decode(), "line");
    // Stops the test on a wrong count, since the loop below indexes lines by fault number.
    ASSERT_EQ(lines.size(), faults.size());
    for (std::size_t k = 0; k < faults.size(); ++k) {
        // Exact comparison works because the coordinates, such as 3.25, are exact binary
        // fractions. Records are expected in the order of the faults.
        EXPECT_EQ(field(lines[k], "x1"), faults[k].x1) << k;
        EXPECT_EQ(field(lines[k], "y1"), faults[k].y1) << k;
        EXPECT_EQ(field(lines[k], "x2"), faults[k].x2) << k;
        EXPECT_EQ(field(lines[k], "y2"), faults[k].y2) << k;
        EXPECT_EQ(field(lines[k], "line_type.style"), 1) << k;
        EXPECT_EQ(field(lines[k], "line_type.width"), 3) << k;
        // Red comes out as 255, so the red part sits in the low byte of the colour.
        EXPECT_EQ(field(lines[k], "line_type.colour"), 255) << k;
    }
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(FaultMap, WithoutFaultsOrWithIncludeOffNoLinesAreWritten)
{
    const std::string plain = write_grid("plain.grd", {{1, 2}, {3, 4}});
    const std::string faulted = write_grid("faulted.grd", {{1, 2}, {3, 4}}, 0, 0, 1, 1, {{0, 0, 1, 1}});
    const struct {
        const char* what;
        bool include;
        std::string grid;
        bool result;
    } cases[] = {
        {"a grid without faults", true, plain, false},
        {"a grid that does not load", true, folder + "missing.grd", false},
        {"include off", false, faulted, true},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the message count below belongs to this case alone.
        messages->messages.clear();
        plot->begin_plot(folder + "none.vs6");
        set_bool("FAULTMAP", "INCLUDE", c.include);
        // A layer that is switched off counts as success, while an enabled layer with nothing to
        // draw returns false.
        EXPECT_EQ(draw_fault_map(c.grid, *plot), c.result) << c.what;
        EXPECT_TRUE(records_of(finish_and_decode(), "line").empty()) << c.what;
        // Only the missing file is reported, by its name.
        const bool missing = c.grid == folder + "missing.grd";
        ASSERT_EQ(messages->messages.size(), missing ? 1u : 0u) << c.what;
        if (missing) EXPECT_NE(messages->messages[0].second.find(c.grid), std::string::npos);
    }
}

} // namespace
