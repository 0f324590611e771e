// The fracture roses of a small project: the readings of one borehole,
// the pooled rose of the enabled boreholes and the map of one rose per
// borehole, read back from the plot files.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "diagrams/fracture_rose.h"
#include "plotfile/plot_format.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/diagrams/diagrams_test_support.h"

namespace {

using diagrams_test::of_type;
using plotfile_test::read_plot;
using plotfile_test::record;

// Runs the rose commands in batch mode against a small project and checks them through the one
// plot file they write. Most checks count readings by the "Population:" row of the legends in that
// file.
struct fracture_roses : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::string folder, saved_program_folder, plot_file;

    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Roses");
        project_test::start_data_module(folder);
        saved_program_folder = program_folder;
        program_folder = diagrams_test::source_root().string() + "/";
        {
            // A scope of its own takes the messages of creating the defaults, so that they do not
            // appear among those the tests check. A true result counts as a failure.
            message_scope defaults;
            ASSERT_FALSE(create_default_settings());
        }
        // The order matters: these values replace the defaults made above, and the rose settings
        // that follow have the last word.
        diagrams_test::write_diagram_settings(*settings_store);
        // legends() finds nothing in a plot drawn without a legend, so the population checks
        // depend on this.
        settings_store->write_bool("ROSE", "PLOT_LEGEND", true);
        settings_store->write_bool("ROSE", "BIDIRECTIONAL", false);
        settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", false);
        // Plots go to one named file.
        batch_mode = true;
        plot_file = folder + "/out.vs6";
        settings_store->write_string("GENERAL", "2D_OUTPUT", plot_file);
        // Batch mode is on by now, so the scope is told explicitly to collect messages in that
        // mode too.
        messages = std::make_unique<message_scope>(message_scope::batch_rule::collect_in_batch_mode);
        // A and B are enabled, C is disabled and has fractures of its own.
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES "
            "(1, 'B', 5000, 6000, 30, 40, 1), (2, 'A', 1000, 2000, 50, 30, 1), (3, 'C', 0, 0, 0, 10, 0);"
            "INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination) VALUES "
            "(2, 1, 45.5, 10), (2, 2, 44.5, 10), (2, 3, 10.2, 10), (2, 4, NULL, 10), (1, 5, 200, 20), "
            "(3, 1, 300, 5), (3, 2, 301, 5);");
    }
    void TearDown() override
    {
        // Batch mode and the program folder are globals and would otherwise leak into the tests
        // that run next.
        messages.reset();
        batch_mode = false;
        program_folder = saved_program_folder;
        project_test::end_data_module();
    }
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        // The rows went in through the connection, so the module is refreshed before a command
        // looks at them.
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // The rows of every statistics legend in the plot.
    std::vector<std::vector<std::pair<std::string, std::string>>> legends()
    {
        std::vector<std::vector<std::pair<std::string, std::string>>> out;
        // The plot is decoded anew on each call, so the result reflects the file as the latest
        // command left it.
        const QJsonObject plot = diagrams_test::decode_plot(plot_file);
        for (const QJsonValue& v : plot["records"].toArray()) {
            const QJsonObject r = v.toObject();
            if (r["type"].toInt() != plot_text_table_type) continue;
            // Starts a new table for this record; the rows that follow go into it as pairs of left
            // and right text.
            out.emplace_back();
            for (const QJsonValue& row : r["blob"].toArray())
                out.back().emplace_back(row.toArray()[0].toString().toStdString(),
                                        row.toArray()[1].toString().toStdString());
        }
        return out;
    }
    static std::string row(const std::vector<std::pair<std::string, std::string>>& rows, const std::string& left)
    {
        for (const auto& [l, r] : rows)
            if (l == left) return r;
        // A text that no legend row holds, so a missing row shows up as a plain mismatch in
        // EXPECT_EQ.
        return "<none>";
    }
};

// 45.5 becomes 46 and 44.5 becomes 44; rounding halves upwards would make the second 45. Borehole
// 2 has four fractures, and the one with a null azimuth is dropped, which leaves three in depth
// order.
TEST_F(fracture_roses, AzimuthsRoundHalvesToEvenAndNullsAreLeftOut)
{
    const std::vector<orientation_record> a = borehole_fracture_readings(2);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].azimuth, 46);
    EXPECT_EQ(a[1].azimuth, 44);
    EXPECT_EQ(a[2].azimuth, 10);
    for (const orientation_record& r : a) EXPECT_DOUBLE_EQ(r.length, 1.0);
    // An id without a borehole gives an empty list and not an error.
    EXPECT_TRUE(borehole_fracture_readings(99).empty());
}

TEST_F(fracture_roses, ThePooledRoseCountsTheEnabledBoreholesOnly)
{
    run_fracture_rose(read_fracture_rose_options(), program_run_context());
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    const auto tables = legends();
    ASSERT_EQ(tables.size(), 1u);
    // Three readings of A and one of B. With the null azimuth or the two fractures of C the number
    // would be higher.
    EXPECT_EQ(row(tables[0], "Population:"), "4");
    // The borehole list's current row is where it was.
    EXPECT_FALSE(dm->qLocation.eof());
}

TEST_F(fracture_roses, NoFractureInAnEnabledBoreholeWarnsAndDrawsNothing)
{
    // Only the fractures of the disabled C are left, so the enabled boreholes have none between
    // them although the table is not empty.
    sql("DELETE FROM Fracture WHERE BhId <> 3;");
    run_fracture_rose(read_fracture_rose_options(), program_run_context());
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_EQ(messages->texts()[0], "Uable to create diagram - insufficient data.");
    EXPECT_FALSE(std::filesystem::exists(plot_file));
}

TEST_F(fracture_roses, TheMapHoldsOneRosePerBoreholeInsideItsRectangle)
{
    settings_store->write_float("ROSE_MAP", "ROSE_WIDTH", 10);
    settings_store->write_float("ROSE_MAP", "ROSE_HEIGHT", 20);
    settings_store->write_bool("ROSE", "PLOT_TITLE", true);
    run_rose_map(read_rose_map_options(), program_run_context());
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
    const double size = project_diagram_size();
    // Width and height are percentages of the diagram size, and 0.005 turns a percentage into half
    // of that share. With a size of 1000 the half width is 50 and the half height 100.
    const double hw = size * 10 * 0.005, hh = size * 20 * 0.005;
    const auto tables = legends();
    ASSERT_EQ(tables.size(), 2u);  // C has none: it is disabled
    EXPECT_EQ(row(tables[0], "Population:"), "3");  // A comes first in the list (by name)
    EXPECT_EQ(row(tables[1], "Population:"), "1");
    // Every text lies in the rectangle of its borehole.
    const plotfile_test::plot_contents p = read_plot(plot_file);
    // Counts the texts in each rectangle, so that the check cannot pass just because a borehole
    // has no text at all.
    int in_a = 0, in_b = 0;
    for (const record& r : of_type(p, plot_text_type)) {
        const auto t = r.as<plot_text_payload>();
        // The small tolerance admits a text that sits exactly on the edge but for rounding.
        const bool a = std::abs(t.x - 1000) <= hw + 1e-6 && std::abs(t.y - 2000) <= hh + 1e-6;
        const bool b = std::abs(t.x - 5000) <= hw + 1e-6 && std::abs(t.y - 6000) <= hh + 1e-6;
        EXPECT_TRUE(a || b) << t.Text << " at " << t.x << " " << t.y;
        in_a += a;
        in_b += b;
        if (t.Text == "A") {
            EXPECT_TRUE(a);
        }
        if (t.Text == "B") {
            EXPECT_TRUE(b);
        }
    }
    EXPECT_GT(in_a, 0);
    EXPECT_GT(in_b, 0);
    // The scratch plots of the run are gone from the user folder.
    for (const auto& e : std::filesystem::directory_iterator(user_folder))
        EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// Differs from the pooled rose, which warns and writes no file on the same data: the map is
// written without a message and simply holds no legend.
TEST_F(fracture_roses, AMapWithoutRosesIsStillMade)
{
    sql("DELETE FROM Fracture WHERE BhId <> 3;");
    run_rose_map(read_rose_map_options(), program_run_context());
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(std::filesystem::exists(plot_file));
    EXPECT_TRUE(legends().empty());
}

TEST_F(fracture_roses, AClassIntervalOutsideTheNineIsRefusedByBoth)
{
    settings_store->write_integer("ROSE", "CELL_WIDTH", 7);
    // Both commands take the same options type and have the same signature, so one loop can run
    // each with its own reader.
    const std::pair<io_error (*)(const fracture_rose_options&, run_context&), fracture_rose_options (*)()> commands[] =
        {{&run_fracture_rose, &read_fracture_rose_options}, {&run_rose_map, &read_rose_map_options}};
    for (const auto& [command, read] : commands) {
        // Cleared for each command, so that the count of one message below does not include that
        // of the command before.
        messages->messages.clear();
        EXPECT_TRUE(command(read(), program_run_context()).failed());
        ASSERT_EQ(messages->texts().size(), 1u);
        EXPECT_NE(messages->texts()[0].find("The class interval must be one of"), std::string::npos);
        // The refusal comes before any plot is written, so neither command may leave a file
        // behind.
        EXPECT_FALSE(std::filesystem::exists(plot_file));
    }
}

} // namespace
