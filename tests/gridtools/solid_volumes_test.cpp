// Volumes by unit of lithology and stratigraphy models: the interval
// lists, the voxel counts, volumes, masses and shares worked by hand on
// small models whose levels straddle the intervals, the table layout
// with its totals block, and both commands over a project database and
// a real datasheet.
#include "gridtools/solid_volumes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "commands/command_services.h"
#include "commands/strat_type_cache.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "gridtools/solid_tool_options.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/solid_model.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/gridtools/sheet_fixture.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

using strings = std::vector<std::string>;
using grid_nulls::null_voxel;

// An nx x 1 x nz model, x spacing 2, y spacing 3, levels from z_min at
// z spacing dz; voxels column by column, bottom level first.
solid_model_object column_model(int32_t nx, int32_t nz, double z_min, double dz, const std::vector<float>& v)
{
    solid_model_object m;
    // The maximum is the last node, not the outer edge of its voxel: ten levels from 5 at spacing
    // 10 give z_max = 5 + 10 * 9 = 95.
    m.x_min = 0, m.x_spacing = 2, m.nx = nx, m.x_max = 2.0 * (nx - 1);
    m.y_min = 0, m.y_spacing = 3, m.ny = 1, m.y_max = 0;
    m.z_min = z_min, m.z_spacing = dz, m.nz = nz, m.z_max = z_min + dz * (nz - 1);
    // Initializing comes before the values go in, because it sizes the voxel array from the node
    // counts; the next check then compares that size with the list given, so a test that passes
    // too few or too many values is reported here.
    EXPECT_FALSE(m.initialize(0));
    EXPECT_EQ(v.size(), m.voxels.size());
    m.voxels = v;
    return m;
}

// Gives each test its own settings store holding the creation options. The global store is moved
// aside in SetUp and moved back in TearDown, so what a test writes to settings does not reach the
// next one.
class UnitVolumes : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    void SetUp() override
    {
        test_env::fresh_user_folder();
        // Moving leaves the global pointer empty, so a new store has to be put in place before the
        // creation options are written through it.
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
    }
    void TearDown() override
    {
        settings_store = std::move(saved);
        test_env::reset_services();
    }
};

TEST_F(UnitVolumes, IntervalsFromTheTopDown)
{
    // Levels at 5, 15, ... 95. A level stands for the slab half a spacing to either side of it, so
    // the top one covers 95 + 5 = 100 down to 90 and the bottom one 10 down to 0.
    const solid_model_object ten = column_model(1, 10, 5, 10, std::vector<float>(10, 1));
    unit_volume_options layers;
    // With all layers on, the intervals come from the model's own levels; top, base and interval
    // stay unset here.
    layers.all_layers = true;
    const std::vector<volume_interval> slabs = volume_intervals(ten, layers);
    ASSERT_EQ(slabs.size(), 10u);
    EXPECT_EQ(slabs.front(), (volume_interval{100, 90})) << "the top level first";
    EXPECT_EQ(slabs[1], (volume_interval{90, 80}));
    EXPECT_EQ(slabs.back(), (volume_interval{10, 0}));

    // Fixed intervals run down from the top by the step until the base is reached or passed. The
    // last one keeps its full height rather than being clipped: from 100 to 75 by 10 it is 80 to
    // 70.
    struct fixed_case {
        double top, base, step;
        std::vector<volume_interval> expected;
    };
    const fixed_case cases[] = {
        {100, 75, 10, {{100, 90}, {90, 80}, {80, 70}}},  // the last reaches below the base
        {100, 80, 10, {{100, 90}, {90, 80}}},            // ends on the base
        {100, 100, 10, {{100, 90}}},                     // always one
        {0, -1, 0.25, {{0, -0.25}, {-0.25, -0.5}, {-0.5, -0.75}, {-0.75, -1}}},
        {100, 0, 0, {}},                                 // no step
        {100, 0, -5, {}},
    };
    // The same ten-level model goes into each case, yet 0 to -1 by 0.25 still gives four intervals
    // although the model's slabs end at 0: fixed intervals depend on the options and not on the
    // model's extent.
    for (const fixed_case& c : cases) {
        unit_volume_options o;
        o.top_elevation = c.top, o.base_elevation = c.base, o.interval = c.step;
        EXPECT_EQ(volume_intervals(ten, o), c.expected) << c.top << " " << c.base << " " << c.step;
    }
    // Fixed intervals that would run to more than 100,000 rows are
    // refused before the work; all layers and a missing step are left to
    // their own rules.
    struct bound_case {
        // The last two members are the all-layers switch and whether the options are expected to
        // be refused.
        double top, base, step;
        bool all_layers, refused;
    };
    // 100 / 0.001 is 100,000 intervals, just at the limit and accepted; 100 / 0.0009 is about
    // 111,111 and refused, as is 2,000,000 / 0.5 = 4,000,000. With all layers on the tiny step
    // does not matter, and a top below the base is not refused either.
    const bound_case bounds[] = {{100, 0, 0.001, false, false}, {100, 0, 0.0009, false, true},
                                 {1e6, -1e6, 0.5, false, true}, {100, 0, 1e-9, true, false},
                                 {100, 0, 0, false, false},     {0, 100, 1e-9, false, false}};
    for (const bound_case& c : bounds) {
        unit_volume_options o;
        o.top_elevation = c.top, o.base_elevation = c.base, o.interval = c.step, o.all_layers = c.all_layers;
        // An empty text means the options are accepted.
        const std::string e = fixed_volume_interval_error(o);
        EXPECT_EQ(!e.empty(), c.refused) << c.top << " " << c.base << " " << c.step << " " << e;
        if (c.refused) EXPECT_NE(e.find("gives more than 100,000 intervals"), std::string::npos) << e;
    }
}

// Two columns, four levels at 0.5 to 3.5 (slabs 0-1, 1-2, 2-3, 3-4), cell
// area 6: column 0 holds 1, 1, 2, null from the bottom; column 1 holds 1,
// 2, 2, 7.
class StraddlingLevels : public UnitVolumes {
protected:
    // A unit is its name, G-value and density. The undefined entry comes last and collects the
    // voxels that match no other unit, so slot 2 is the undefined one in the expected cells.
    std::vector<volume_unit> units{{"Sand", 1, 2}, {"Clay", 2, 1.5}, undefined_volume_unit()};
    // The boundary at 2.5 cuts the slab from 2 to 3 in half, 1 falls between two slabs, and the
    // last interval lies wholly below the model.
    std::vector<volume_interval> intervals{{4, 2.5}, {2.5, 1}, {1, -0.5}, {-10, -20}};
    // Indexed by interval first, then by slot in the order of the units.
    volume_table cells;
    void SetUp() override
    {
        // The base fixture's SetUp has to be called by hand, since this override replaces it; the
        // settings store must be in place before the model is built.
        UnitVolumes::SetUp();
        collecting_run_context context;
        // The first four values are column 0 from the bottom up, the next four column 1.
        cells = unit_volume_cells(column_model(2, 4, 0.5, 1, {1, 1, 2, null_voxel, 1, 2, 2, 7}), units, intervals,
                                  context);
        // One status line and one step for each interval.
        EXPECT_EQ(context.texts(report_severity::status).size(), intervals.size());
        // Progress is the fraction of intervals finished; quarters are exact in binary, so the
        // list can be compared without a tolerance.
        EXPECT_EQ(context.steps, (std::vector<double>{0.25, 0.5, 0.75, 1}));
    }
};

// A level adds volume by the part of its slab inside the interval, but its voxels count as whole
// nodes wherever they overlap. Level 2 is split at 2.5, so its two voxels are counted in both
// intervals and the node total is 10 for a model of 8 voxels.
TEST_F(StraddlingLevels, EachLevelCountsWithItsOverlap)
{
    ASSERT_EQ(cells.size(), 4u);
    struct expected_cell {
        size_t interval, slot;
        int64_t nodes;
        double volume, mass, percent;
    };
    // The first interval worked through: clay has one half voxel in each column, 2 * 6 * 0.5 = 6,
    // its mass is 6 * 1.5 = 9 and its share 6 / 18. The share is of the interval's volume, not of
    // its nodes or mass.
    const expected_cell expected[] = {
        // 4 to 2.5: level 3 whole (6 each), level 2 half (3 each).
        {0, 0, 0, 0, 0, 0},
        {0, 1, 2, 6, 9, 100.0 / 3},
        {0, 2, 2, 12, 0, 200.0 / 3},  // the null and the 7: no unit, no mass
        // 2.5 to 1: level 2 half, level 1 whole.
        {1, 0, 1, 6, 12, 100.0 / 3},
        {1, 1, 3, 12, 18, 200.0 / 3},
        {1, 2, 0, 0, 0, 0},
        // 1 to -0.5: level 0 whole.
        {2, 0, 2, 12, 24, 100},
        {2, 1, 0, 0, 0, 0},
        // No level reaches it: zero cells, no shares.
        {3, 0, 0, 0, 0, 0},
        {3, 2, 0, 0, 0, 0},
    };
    for (const expected_cell& e : expected) {
        const volume_cell& c = cells[e.interval][e.slot];
        EXPECT_EQ(c.nodes, e.nodes) << e.interval << "/" << e.slot;
        EXPECT_DOUBLE_EQ(c.volume, e.volume) << e.interval << "/" << e.slot;
        EXPECT_DOUBLE_EQ(c.mass, e.mass) << e.interval << "/" << e.slot;
        EXPECT_NEAR(c.percent, e.percent, 1e-12) << e.interval << "/" << e.slot;
    }
}

// An interval takes one row for each quantity shown, here nodes, volume and percent, with the
// elevations on the first of them. The totals block repeats the same rows under a row that holds
// just its label.
TEST_F(StraddlingLevels, TableWithItsTotalsBlock)
{
    unit_volume_options o;
    // The decimals apply to the node counts as well, which is why they read 2.0 and not 2.
    o.decimals = 1;
    o.show_mass = false;
    o.elevation_suffix = "m";
    o.volume_suffix = "m3";
    o.percent_suffix = "%";
    // The total shares are worked out again from the summed volumes and are not a sum or mean of
    // the interval shares: sand is 18 / 48 = 37.5 %.
    const auto rows = unit_volume_rows(units, intervals, cells, o);
    const std::vector<strings> expected{
        {"MaxZ", "MinZ", "Sand", "Clay", "Undefined", "Total"},
        {"4.0 m", "2.5 m", "0.0", "2.0", "2.0", "4.0"},
        {"", "", "0.0 m3", "6.0 m3", "12.0 m3", "18.0 m3"},
        {"", "", "0.0 %", "33.3 %", "66.7 %", "100.0 %"},
        {"2.5 m", "1.0 m", "1.0", "3.0", "0.0", "4.0"},
        {"", "", "6.0 m3", "12.0 m3", "0.0 m3", "18.0 m3"},
        {"", "", "33.3 %", "66.7 %", "0.0 %", "100.0 %"},
        {"1.0 m", "-0.5 m", "2.0", "0.0", "0.0", "2.0"},
        {"", "", "12.0 m3", "0.0 m3", "0.0 m3", "12.0 m3"},
        {"", "", "100.0 %", "0.0 %", "0.0 %", "100.0 %"},
        {"-10.0 m", "-20.0 m", "0.0", "0.0", "0.0", "0.0"},
        {"", "", "0.0 m3", "0.0 m3", "0.0 m3", "0.0 m3"},
        {"", "", "0.0 %", "0.0 %", "0.0 %", "0.0 %"},
        {"Total:"},
        {"", "", "3.0", "5.0", "2.0", "10.0"},
        {"", "", "18.0 m3", "18.0 m3", "12.0 m3", "48.0 m3"},
        {"", "", "37.5 %", "37.5 %", "25.0 %"},  // of the grand volume; no total cell
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(StraddlingLevels, MassRowsAndTheirTotals)
{
    unit_volume_options o;
    o.decimals = 0;
    // With three of the four quantities off, an interval shrinks to a single row, which then has
    // to carry the elevations itself.
    o.show_nodes = o.show_volume = o.show_percent = false;
    const auto rows = unit_volume_rows(units, intervals, cells, o);
    // The header, one mass row for each of the four intervals, then the label and one row of
    // totals. This is an ASSERT because the rows are indexed up to 6 below.
    ASSERT_EQ(rows.size(), 1u + 4u + 2u);
    // 2.5 without decimals: the half goes to the even neighbour.
    EXPECT_EQ(rows[1], (strings{"4", "2", "0", "9", "0", "9"})) << "the elevations on the only row";
    EXPECT_EQ(rows[2], (strings{"2", "1", "12", "18", "0", "30"}));
    EXPECT_EQ(rows[5], strings{"Total:"});
    // Sand 12 + 24 = 36 and clay 9 + 18 = 27. The undefined voxels add volume but no mass, so the
    // grand mass is 63.
    EXPECT_EQ(rows[6], (strings{"", "", "36", "27", "0", "63"}));
}

TEST_F(UnitVolumes, AVoxelBelongsToEveryUnitWithinTheTolerance)
{
    // A and B lie 0.00005 apart, close enough for one voxel to match both. Matching does not stop
    // at the first unit, so such a voxel is counted twice.
    const std::vector<volume_unit> units{{"A", 1, 1}, {"B", 1.00005, 1}, {"C", 3, 1}, undefined_volume_unit()};
    struct match_case {
        float voxel;
        std::vector<int64_t> nodes;  // per slot
    };
    // The cases bracket the tolerance: a difference of 0.00005 still matches (1.0 with B, 2.99995
    // with C), while 1.0002 is 0.00015 from B and matches nothing.
    const match_case cases[] = {
        {1.0f, {1, 1, 0, 0}},
        {1.00003f, {1, 1, 0, 0}},
        {1.0002f, {0, 0, 0, 1}},
        {2.99995f, {0, 0, 1, 0}},
        {-1.0f, {0, 0, 0, 1}},  // the undefined entry's own G-value matches no unit
        {null_voxel, {0, 0, 0, 1}},
    };
    for (const match_case& c : cases) {
        collecting_run_context context;
        // One voxel at elevation 0 with spacing 1 fills the slab from -0.5 to 0.5, which is
        // exactly the interval asked for.
        const volume_table cells = unit_volume_cells(column_model(1, 1, 0, 1, {c.voxel}), units, {{0.5, -0.5}}, context);
        std::vector<int64_t> nodes;
        for (const volume_cell& cell : cells[0]) nodes.push_back(cell.nodes);
        EXPECT_EQ(nodes, c.nodes) << c.voxel;
    }
}

// Both commands over a project database and a real datasheet: four
// levels at 70 to 100 of 10 m, each straddling an interval boundary of
// the fixed intervals 100 / 90 / 80 / 70.
class UnitVolumeCommands : public ::testing::Test {
protected:
    std::unique_ptr<message_scope> messages;
    std::string folder;
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Volumes");
        project_test::start_data_module(folder);
        // Collects the messages shown while a test runs, so that a test can check that the
        // commands show none themselves.
        messages = std::make_unique<message_scope>();
        solid_test::write_creation_options(*settings_store);
        // Sand from the top level down to 80, clay at the bottom.
        solid_model_object m = column_model(1, 4, 70, 10, {2, 1, 1, 1});
        ASSERT_FALSE(m.save_to_file(folder + "/lith.mod"));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the message scope goes before the data module.
        messages.reset();
        project_test::end_data_module();
    }
    // Writes a complete set of volume options into the section named, so both commands start from
    // the same values; a test then overwrites the few it is about.
    void options(const std::string& s)
    {
        ini_store& st = *settings_store;
        st.write_string(s, "INPUT_FILE", folder + "/lith.mod");
        // This loop also clears SHOW_MASS, so switching the mass on has to come after it.
        for (const char* key : {"SHOW_NODES", "SHOW_VOLUME", "SHOW_MASS", "SHOW_PERCENT"}) st.write_bool(s, key, false);
        st.write_bool(s, "SHOW_MASS", true);
        for (const char* key : {"ELEVATION_SUFFIX", "NODE_SUFFIX", "VOLUME_SUFFIX", "PERCENT_SUFFIX"})
            st.write_string(s, key, "");
        st.write_string(s, "MASS_SUFFIX", "t");
        st.write_bool(s, "ALL_LAYERS", false);
        st.write_float(s, "TOP_ELEVATION", 100);
        // The base is 75 but the step is 10, so the last interval ends at 70.
        st.write_float(s, "BASE_ELEVATION", 75);
        st.write_float(s, "INTERVAL", 10);
        st.write_integer(s, "DECIMALS", 1);
        st.write_bool(s, "SHOW_ALL_UNITS", true);
        st.write_bool(s, "SORT_BY_NAME", true);
    }
    // Reads from column 1, leaving out column 0, while rows start at 0 with the header. The rows
    // come back at a fixed width, so short table rows appear padded with empty cells.
    static std::vector<strings> sheet_rows(datasheet_grid& g, int rows, int columns)
    {
        std::vector<strings> out;
        for (int r = 0; r < rows; ++r) {
            strings row;
            for (int c = 1; c <= columns; ++c) row.push_back(g.Cell(c, r));
            out.push_back(row);
        }
        return out;
    }
};

TEST_F(UnitVolumeCommands, LithologyTableOverFixedIntervals)
{
    // Clay is kept out of the legend, which matters for the second half of the test. The G-values
    // match the voxels written in SetUp.
    ASSERT_TRUE(dm->connection().execute("INSERT INTO LithType (LithTypeId, Name, Density, [G-Value], ShowInLegend) "
                                         "VALUES (1, 'Sand', 2, 1, 1), (2, 'Clay', 1.5, 2, 0)"));
    options("LITH_VOLUME");
    // Fewer rows than the table needs, so the command has to enlarge the sheet; the row count is
    // checked before the cells are read.
    datasheet_grid g(10, 3);
    EXPECT_FALSE(report_lith_volumes(read_unit_volume_options("LITH_VOLUME"), g, program_run_context()).failed());
    // Cell area 6, each interval holding two half levels (30 m3 each).
    const std::vector<strings> expected{
        {"MaxZ", "MinZ", "Clay", "Sand", "Undefined", "Total"},
        {"100.0", "90.0", "0.0 t", "120.0 t", "0.0 t", "120.0 t"},
        {"90.0", "80.0", "0.0 t", "120.0 t", "0.0 t", "120.0 t"},
        {"80.0", "70.0", "45.0 t", "60.0 t", "0.0 t", "105.0 t"},
        {"Total:", "", "", "", "", ""},
        {"", "", "45.0 t", "300.0 t", "0.0 t", "345.0 t"},
    };
    ASSERT_GE(g.RowCount(), 6);
    EXPECT_EQ(sheet_rows(g, 6, 6), expected);
    EXPECT_EQ(g.Tag, 1);
    EXPECT_TRUE(messages->texts().empty());

    // Only the types shown in legends, by G-value: clay's voxels are
    // undefined then.
    settings_store->write_bool("LITH_VOLUME", "SHOW_ALL_UNITS", false);
    // The options are read again because the setting has just changed. With clay left out of the
    // units, the undefined entry still follows the last real one.
    lithmod_volumetrics_object shown(read_unit_volume_options("LITH_VOLUME"), program_run_context());
    ASSERT_EQ(shown.units.size(), 2u);
    EXPECT_EQ(shown.units[0].name, "Sand");
    EXPECT_EQ(shown.units[1].name, "Undefined");
}

TEST_F(UnitVolumeCommands, StratigraphyFromTheTypeCache)
{
    // The hook supplies the stratigraphic types in place of the database: two types, one with a
    // name longer than a column heading may be.
    command_hooks().strat_types = [] {
        StratTypeRecord till;
        till.name = std::string(100, 'T');
        till.g_value = 1, till.density = 1;
        StratTypeRecord rock;
        rock.name = "Bedrock", rock.g_value = 2, rock.density = 3;
        return std::vector<StratTypeRecord>{till, rock};
    };
    options("STRATVOL");
    settings_store->write_bool("STRATVOL", "ALL_LAYERS", true);
    settings_store->write_integer("STRATVOL", "DECIMALS", 0);
    datasheet_grid g(10, 2);
    EXPECT_FALSE(report_strat_volumes(read_unit_volume_options("STRATVOL"), g, program_run_context()).failed());
    // Column 3 is the first unit after the two elevations. The long name stands before Bedrock
    // although SORT_BY_NAME is on, so this command does not order its units by name.
    EXPECT_EQ(g.Cell(3, 0), std::string(80, 'T')) << "names are cut to 80 characters";
    // Row 4 is the fourth level below the header, at 70 with slab 75 to 65: 6 * 10 = 60 of rock at
    // density 3 gives 180.
    EXPECT_EQ(sheet_rows(g, 6, 6)[4], (strings{"75", "65", "0 t", "180 t", "0 t", "180 t"}))
        << "the bottom level last";
    // The hook is cleared before the cache is loaded again; the other way round the two types of
    // this test would be loaded once more.
    command_hooks().strat_types = nullptr;
    load_strat_type_cache();
}

TEST_F(UnitVolumeCommands, FailuresWriteNothing)
{
    options("LITH_VOLUME");
    settings_store->write_float("LITH_VOLUME", "INTERVAL", 0);
    datasheet_grid g(10, 3);
    const io_error no_interval = report_lith_volumes(read_unit_volume_options("LITH_VOLUME"), g, program_run_context());
    // The interval is made valid again so that the second run can fail on nothing but the missing
    // model.
    settings_store->write_float("LITH_VOLUME", "INTERVAL", 10);
    settings_store->write_string("LITH_VOLUME", "INPUT_FILE", folder + "/missing.mod");
    const io_error missing = report_lith_volumes(read_unit_volume_options("LITH_VOLUME"), g, program_run_context());
    EXPECT_NE(no_interval.text.find("interval"), std::string::npos) << no_interval.text;
    EXPECT_NE(missing.text.find("missing.mod"), std::string::npos) << missing.text;
    EXPECT_TRUE(messages->texts().empty()) << "the command branch shows them";
    // Both failing runs were given this same sheet, so an empty heading cell and a zero Tag show
    // that neither wrote to it or marked it as changed.
    EXPECT_EQ(g.Cell(1, 0), "");
    EXPECT_EQ(g.Tag, 0);
}

} // namespace
