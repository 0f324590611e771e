// The legend block appended to a small plot, replayed through the
// recording sink of the plot-file tests: beside and below the plot, blocks
// in new columns with their dividers, the simple arrow turned 90 degrees;
// the index-table reader; an index table that cannot be read. The
// listings live in tests/data/plot_replay (OV_UPDATE_GOLDEN=1 rewrites
// them after checking a change).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/variable_table.h"
#include "diagrams/legend_block.h"
#include "plotfile/diagram_writer.h"
#include "tests/diagrams/diagrams_test_support.h"
#include "tests/plotfile/plot_replay_support.h"

namespace {

using replay_test::expect_golden;

struct LegendBlock : diagrams_test::diagrams_fixture {
    void SetUp() override
    {
        diagrams_fixture::SetUp();
        // Every LEGEND key as the menus define it, the libraries of the
        // source tree.
        ASSERT_FALSE(create_default_settings().failed());
        diagrams_test::write_diagram_settings(*settings_store);
        const std::string samples = diagrams_test::source_root().string() + "/Samples/";
        set("TABLES", "SYMBOL_INDEX_TABLE", samples + "symbol_index.tab");
        set("TABLES", "PATTERN_INDEX_TABLE", samples + "pattern_index.tab");
        set("TABLES", "COLOR_INDEX_TABLE", samples + "color_index.tab");
        set("TABLES", "LINE_STYLE_INDEX_TABLE", samples + "line_index.tab");
        for (const char* key : {"PLOT_LOGO", "PLOT_TITLE", "PLOT_ARROW", "PLOT_Y_SCALE", "PLOT_X_SCALE", "PLOT_SYMBOLS",
                                "PLOT_PATTERNS", "PLOT_STRAT", "PLOT_LITH", "PLOT_COLORS", "PLOT_LINES",
                                "PLOT_REVISIONS"})
            set("LEGEND", key, "F");
    }
    void set(const std::string& section, const std::string& key, const std::string& value)
    {
        if (value == "T" || value == "F") settings_store->write_bool(section, key, value == "T");
        else settings_store->write_string(section, key, value);
    }
    // A plot of one 100 by 80 rectangle with the legend appended, as the
    // sink replays it; error is the legend's.
    std::vector<std::string> legend_lines(io_error* error = nullptr, plot_extents_payload* extents = nullptr)
    {
        const std::string file = folder + "legend.vs6";
        {
            diagram_object d(1, file);
            rectangle_fields rect;
            d.write_rectangle(0, 0, 0, 100, 80, rect, true);
            legend_object legend;
            const io_error e = legend.run(d);
            if (error) *error = e;
            if (extents) *extents = d.extents;
            d.finish(true, false, 1.0);
        }
        replay_test::recording_sink sink;
        sink.file_name = file;
        EXPECT_FALSE(sink.replay());
        return sink.lines();
    }
};

} // namespace

TEST(LegendIndexTable, FieldsAfterTheSecondAreIgnoredAndEmptyLinesAreRows)
{
    const auto rows = parse_index_table("14/Red\tWell\textra\r\n\r\n\tNo sample\r\n3/Black\r\nlast\tline");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"14/Red", "Well"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"", "No sample"}));
    EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"3/Black", ""}));
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"last", "line"}));
    EXPECT_EQ(read_index_table("/no/such/index.tab").error.code, io_error_code::cannot_open);
}

TEST_F(LegendBlock, BesideThePlotEveryBlockStacksInOneColumn)
{
    set("LEGEND", "LEGEND_TO_RIGHT", "T");
    for (const char* key : {"PLOT_TITLE", "PLOT_ARROW", "PLOT_Y_SCALE", "PLOT_X_SCALE", "PLOT_SYMBOLS", "PLOT_PATTERNS",
                            "PLOT_COLORS", "PLOT_LINES", "PLOT_REVISIONS"})
        set("LEGEND", key, "T");
    set("LEGEND", "REVISION_1", "Drawn by the field crew");
    set("LEGEND", "REVISION_3", "Checked");
    plot_extents_payload extents;
    const std::vector<std::string> lines = legend_lines(nullptr, &extents);
    // The frame spans at least the plot's full height.
    EXPECT_LE(extents.y_min, 0);
    EXPECT_GE(extents.y_max, 80);
    EXPECT_GT(extents.x_min, -1e-9);
    expect_golden(lines, "legend_right.txt");
}

TEST_F(LegendBlock, BelowThePlotWithNewColumnsAndDividers)
{
    set("LEGEND", "LEGEND_TO_RIGHT", "F");
    set("LEGEND", "PLOT_DIVIDERS", "T");
    for (const char* key : {"PLOT_TITLE", "PLOT_X_SCALE", "PLOT_SYMBOLS", "PLOT_COLORS"}) set("LEGEND", key, "T");
    set("LEGEND", "NEW_SYMBOL_COLUMN", "T");
    set("LEGEND", "NEW_COLOR_COLUMN", "T");
    plot_extents_payload extents;
    const std::vector<std::string> lines = legend_lines(nullptr, &extents);
    // Below the plot the frame spans at least its width.
    EXPECT_LE(extents.x_min, 0);
    EXPECT_GE(extents.x_max, 100);
    EXPECT_LT(extents.y_min, 0);
    expect_golden(lines, "legend_below_columns.txt");
}

TEST_F(LegendBlock, TheSimpleArrowTurnedToTheRight)
{
    set("LEGEND", "PLOT_ARROW", "T");
    set("LEGEND", "SIMPLE_ARROW", "T");
    set("LEGEND", "ARROW_ANGLE", "90");
    expect_golden(legend_lines(), "legend_arrow_90.txt");
}

TEST_F(LegendBlock, AnIndexTableThatCannotBeReadEndsTheRun)
{
    set("LEGEND", "PLOT_TITLE", "T");
    set("LEGEND", "PRIMARY_TITLE", "Site plan");
    set("LEGEND", "PLOT_SYMBOLS", "T");
    set("LEGEND", "PLOT_COLORS", "T");
    set("TABLES", "SYMBOL_INDEX_TABLE", folder + "missing.tab");
    io_error error;
    const std::vector<std::string> lines = legend_lines(&error);
    EXPECT_EQ(error.code, io_error_code::cannot_open);
    EXPECT_NE(error.text.find("missing.tab"), std::string::npos);
    // The title written before stays; no colour box and no frame follow.
    bool title = false;
    for (const std::string& l : lines) {
        if (l.find("Site plan") != std::string::npos) title = true;
        EXPECT_EQ(l.find("16711680"), std::string::npos) << l;
    }
    EXPECT_TRUE(title);
}
