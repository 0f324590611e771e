// The grid map maker with stand-in layers: the GRIDMAP command's checks
// in their order with their messages, the z range each source gives the
// interval confirmation, the eight 2D layers in their order (read back
// from the plot file by the outside decoder), the failures that stop a
// map, the flat-grid "MAP" plot of show_grid_map, the 3D surface (read
// back from the scene by Python's XML parser), and layers that this build
// lacks.
#include "gridding/grid_map.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/datasheet_grid.h"
#include "core/globals.h"
#include "core/variable_table.h"
#include "core/grid_object.h"
#include "gridding/grid_map_options.h"
#include "plotfile/compound_writer.h"
#include "plotfile/plot_services.h"
#include "tests/gridding/gridding_test_support.h"
#include "tests/gridding/scene_capture.h"
#include "tests/support/test_env.h"

namespace {

using gridding_test::source_dir;

// These texts are compared whole, with their \r breaks and double blanks, so a change of wording
// in the command has to be made here as well.
const std::string nothing_to_do =
    "Sorry ... You must either elect to create a grid model \rand/or a diagram.\r\r"
    "The menu is currently configured to do neither so \rthere is nothing for the program to do.";
const std::string missing_grid =
    "Diagram cannot be created because specified\rgrid model does not exist. Solutions;\r\r"
    "- Change grid model name.\r\r- Activate \"Create Grid Model\" option.\r\r"
    "- Disable map options that require grid models\r    (e.g. contouring, cellmaps, 3D diagrams).";
const std::string blank_name = "Error: The grid model name is blank.  Please specify a file name and try again.";
const std::string flat_grid = "Error: Nothing to map (surface is horizontal plane).";

// The fixture puts its own settings store, message scope, plot window hook and layer hooks in
// place, so a run leaves its trace in calls, shown, confirmed_range and messages. A test sets the
// options, calls run_map or show_grid_map and compares those traces.
struct GridMap : ::testing::Test {
    std::string folder;
    // The store found at the start, put back at the end.
    std::unique_ptr<ini_store> saved_store;
    // Held by pointer so that a test going through a table can begin each case with an empty
    // scope.
    std::unique_ptr<message_scope> messages;
    // What the stand-in layers were asked to do, in order.
    std::vector<std::string> calls;
    // The plot files handed to the plot window, in order. A map that fails must add nothing here.
    std::vector<std::string> shown;
    // The range last offered for confirmation. Empty means that the question was not asked, which
    // is different from a range of 0 to 0.
    std::optional<std::pair<double, double>> confirmed_range;
    // The scenes of the 3D maps; each viewer start is noted as "surface".
    std::unique_ptr<scene_capture_test::scene_capture> scenes;
    // The sheet handed to the command.
    datasheet_grid sheet;
    // What the stand-ins give back.
    bool confirm_result = true;
    bool fill_result = true;
    // Contouring has three outcomes: true, false when it is aborted, and an io_error whose text is
    // shown before the general message.
    io_result<bool> contour_result = true;
    bool fault_result = true;
    bool cell_result = true;
    bool points_result = true;

    // The order counts: the new store has to be in place before the defaults are written, or they
    // would land in the store that is being kept.
    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        messages = std::make_unique<message_scope>();
        write_default_settings();
        // In place of opening a window the file's name is noted, so a test can decode the plot
        // afterwards.
        plot_hooks().show_plot_window = [this](const std::string& file, double, double, double) {
            shown.push_back(file);
        };
        install_layers();
        scenes = std::make_unique<scene_capture_test::scene_capture>();
        scenes->on_view = [this](const std::string&) { calls.push_back("surface"); };
    }
    // The scene capture and the message scope go before the services are reset, and the earlier
    // store comes back last.
    void TearDown() override
    {
        scenes.reset();
        messages.reset();
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }

    // These setters write into whatever store settings_store holds at that moment, so they belong
    // between SetUp and TearDown.
    void set_bool(const std::string& s, const std::string& k, bool v) { settings_store->write_bool(s, k, v); }
    void set_int(const std::string& s, const std::string& k, int v) { settings_store->write_integer(s, k, v); }
    void set_real(const std::string& s, const std::string& k, double v) { settings_store->write_float(s, k, v); }
    void set_string(const std::string& s, const std::string& k, const std::string& v)
    {
        settings_store->write_string(s, k, v);
    }

    // A new grid and no map: inverse distance over 3 nodes along the
    // longer side, from the sheet or the point file.
    void new_grid_without_a_diagram(bool datasheet, bool contours)
    {
        // Call this after write_default_settings, which sets several of the same keys and would
        // undo it.
        set_bool("GRIDMAP", "CREATE_NEW_GRID", true);
        set_bool("GRIDMAP", "CREATE_DIAGRAM", false);
        set_bool("GRIDMAP", "DATAGRID_BASED", datasheet);
        // Contours are chosen apart from the diagram: they decide whether a z range is needed even
        // though no map is drawn.
        set_bool("CONTOURS", "INCLUDE_CONTOURS", contours);
        set_int("GRIDDING", "METHOD", 2);
        set_real("GRIDDING", "INVERSE_EXPONENT", 2);
        // The dimensions are neither fixed nor put to the user, so they come from the points and
        // the node density set below.
        set_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        set_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        set_int("GRIDSIZE", "DIMENSIONING_METHOD", 2);
        set_int("GRIDSIZE", "NODE_DENSITY", 3);
        // Without declustering the points reach the gridding as they were given, which the exact
        // corner values in the tests depend on.
        set_bool("DECLUSTER", "DECLUSTER", false);
    }

    // GRIDMAP with the options of the settings, as the command runs it.
    static bool run_map(datasheet_grid* sheet)
    {
        // The options are read at the moment of the call, so settings changed afterwards have no
        // effect. The result is false for a failure; a cancel counts as true.
        return run_grid_map(sheet, read_gridmap_options(), program_run_context());
    }

    // The menus' defaults of the sections make_grid reads, with the
    // declustering and the dimensions chosen before it: GRIDMAP reads them
    // all as it starts when it makes a new grid.
    void write_gridding_defaults()
    {
        // The lambda runs once in the whole test program and its list is kept. Each later call
        // only copies the values, so the defaults are not created anew for every test and every
        // table case.
        static const std::vector<std::array<std::string, 3>> defaults = [] {
            // create_default_settings fills the global store, so an empty one takes its place
            // meanwhile; otherwise all the defaults would spill into the test's own settings.
            std::unique_ptr<ini_store> own = std::move(settings_store);
            settings_store = std::make_unique<ini_store>();
            // The program folder points at the source tree just while the defaults are created,
            // and is put back right after.
            const std::string installed = program_folder;
            program_folder = test_env::source_root();
            // Without overwrite_existing the copy would throw if the file were already in the user
            // folder.
            std::filesystem::copy_file(test_env::data_folder() + "menus/color_names.tab",
                                       user_folder + "color_names.tab",
                                       std::filesystem::copy_options::overwrite_existing);
            {
                message_scope quiet;
                EXPECT_FALSE(create_default_settings());
            }
            program_folder = installed;
            std::vector<std::array<std::string, 3>> values;
            // These sections are taken whole, key by key, so a key added to one of them later is
            // picked up without a change here.
            for (const char* section :
                 {"GRIDDING", "KRIG", "TRIGRID", "TREND_RESIDUALS", "HYBRID", "MLR", "DECLUSTER", "GRIDSIZE"})
                for (const std::string& key : settings_store->key_names(section))
                    values.push_back({section, key, settings_store->read_string(section, key, "")});
            // From PROJECT only these two keys are taken; the rest of that section is left to the
            // test.
            for (const char* key : {"CONFIRM_DIMENSIONS", "HARDWIRE_DIMENSIONS"})
                values.push_back({"PROJECT", key, settings_store->read_string("PROJECT", key, "")});
            // The test's store has to be back before the loop below writes, because that loop goes
            // to the global store.
            settings_store = std::move(own);
            return values;
        }();
        for (const auto& [section, key, value] : defaults) settings_store->write_string(section, key, value);
    }

    // Every setting the map maker reads, for a 2D map of an existing grid
    // with no layer switched on.
    void write_default_settings()
    {
        // This comes first so that the choices below, such as METHOD 1, win over the menus'
        // defaults. Tests call the function again between table cases. It overwrites but does not
        // empty the store, so a key that is not written here keeps the value of the case before.
        write_gridding_defaults();
        set_string("TABLES", "PATTERN_TABLE", source_dir + "/System/ov_pat.pat");
        set_string("TABLES", "SYMBOL_TABLE", source_dir + "/System/ov_sym.sym");
        // A mere name, not a path: with the fill replaced by a hook, it is only looked for again
        // in the legend's record.
        set_string("TABLES", "COLORFILL_TABLE", "colours.tab");
        set_string("TABLES", "COLOR_NAME_TABLE", source_dir + "/System/color_names.tab");
        set_int("GRIDDING", "METHOD", 1);
        set_bool("GRIDMAP", "DATAGRID_BASED", true);
        // Column 0 of the test sheets holds the row labels, so the data start at column 1.
        set_int("MAP", "X_COLUMN", 1);
        set_int("MAP", "Y_COLUMN", 2);
        set_int("MAP", "Z_COLUMN", 3);
        set_string("GRIDMAP", "ASCII_FILE", folder + "points.txt");
        set_int("GRIDMAP", "ASCII_X_COLUMN", 1);
        set_int("GRIDMAP", "ASCII_Y_COLUMN", 2);
        set_int("GRIDMAP", "ASCII_Z_COLUMN", 3);
        set_int("GRIDMAP", "ASCII_DELIMITER", 1);
        set_bool("GRIDMAP", "CREATE_DIAGRAM", true);
        set_bool("GRIDMAP", "2D", true);
        set_bool("GRIDMAP", "CREATE_NEW_GRID", false);
        set_string("GRIDMAP", "NEW_GRID_NAME", folder + "new.grd");
        set_string("GRIDMAP", "OLD_GRID_NAME", folder + "old.grd");
        set_bool("GRIDMAP", "FLAT_SURFACE", false);
        set_real("GRIDMAP", "FLAT_SURFACE_ELEVATION", 0);
        set_bool("GRIDMAP", "BOOLEAN_COLORS", false);
        set_int("GRIDMAP", "BOOLEAN_FALSE_COLOR", 16777215);
        set_int("GRIDMAP", "BOOLEAN_TRUE_COLOR", 255);
        set_bool("GRIDMAP", "SKIRT", false);
        set_bool("SYMAP", "PLOT_SYMBOLS", false);
        set_bool("RADLAB", "PLOT_LABELS", false);
        set_bool("CONTOURS", "INCLUDE_CONTOURS", false);
        set_bool("CONTOURS", "REGULAR_INTERVALS", true);
        set_bool("COLORFILL", "INCLUDE_COLORFILL", false);
        set_int("COLORFILL", "COLOR_SCHEME", 3);
        set_real("COLORFILL", "CONTOUR_INTERVAL", 2.5);
        // These differ from the two Boolean colours set above, so a legend that took its colours
        // from the wrong section would be caught.
        set_int("COLORFILL", "FALSE_COLOR", 65280);
        set_int("COLORFILL", "TRUE_COLOR", 16711680);
        set_bool("FAULTMAP", "INCLUDE", false);
        set_bool("MAP_BORDER", "PLOT_BORDER", false);
        const std::string l = "2D_COLOR_LEGEND";
        set_bool(l, "ACTIVE", false);
        set_real(l, "X_OFFSET", 5);
        set_real(l, "Y_OFFSET", 10);
        set_real(l, "WIDTH", 20);
        set_real(l, "HEIGHT", 60);
        set_string(l, "BORDER_LTYPE", "Solid/1/0");
        set_bool(l, "PLOT_TITLE", true);
        set_string(l, "TITLE", "Depth");
        set_real(l, "TITLE_WIDTH", 60);
        set_real(l, "TITLE_HEIGHT", 10);
        set_real(l, "CELL_WIDTH", 30);
        set_real(l, "CELL_SPACING", 1);
        // The three margins are all different, so two of them swapped in the legend's record would
        // show.
        set_real(l, "LEFT_MARGIN", 4);
        set_real(l, "CENTER_MARGIN", 6);
        set_real(l, "RIGHT_MARGIN", 8);
        set_bool(l, "PLOT_OUTLINES", true);
        set_string(l, "OUTLINE_LTYPE", "Solid/1/0");
        set_bool(l, "PLOT_TICKS", false);
        set_string(l, "TICK_LTYPE", "Solid/1/0");
        set_bool(l, "MANUAL_DECIMALS", true);
        set_int(l, "DECIMALS", 3);
        set_bool(l, "PLOT_BORDER", true);
    }

    // Each stand-in notes its call and writes one line whose width tells
    // which layer wrote it; together the lines span 0..100 x 0..50.
    void install_layers()
    {
        auto mark = [](g_object& plot, int32_t width) {
            TLineTypeRec lt;
            lt.width = width;
            plot.write_line(-1, lt, 0, 0, 100, 50, true);
        };
        grid_map_services& h = grid_map_hooks();
        // Draws nothing. It notes the range it was offered and answers with confirm_result, so
        // false plays the user's cancel.
        h.confirm_intervals = [this](double z_min, double z_max) {
            calls.push_back("intervals");
            confirmed_range = {z_min, z_max};
            return confirm_result;
        };
        h.background = [this, mark](g_object& plot) {
            calls.push_back("background");
            mark(plot, 1);
            return true;
        };
        // The note carries the file's name and the z range. std::to_string gives six decimals,
        // hence "fill old.grd 1.000000 6.000000" in the tests.
        h.colour_fill = [this, mark](const std::string& grid, g_object& plot, double z_min, double z_max) {
            calls.push_back("fill " + std::filesystem::path(grid).filename().string() + " " +
                            std::to_string(z_min) + " " + std::to_string(z_max));
            mark(plot, 2);
            return fill_result;
        };
        h.contours = [this, mark](const std::string&, g_object& plot) {
            calls.push_back("contours");
            mark(plot, 3);
            return contour_result;
        };
        // Unlike the other layers, a false from this one does not stop the map;
        // AGridWithoutFaultsStillGivesAMap relies on that.
        h.fault_map = [this, mark](const std::string&, g_object& plot) {
            calls.push_back("faults");
            mark(plot, 4);
            return fault_result;
        };
        h.cell_map = [this, mark](const std::string&, g_object& plot) {
            calls.push_back("cells");
            mark(plot, 5);
            return cell_result;
        };
        // The columns go into the note so that a test can see they were passed on in the order X,
        // Y.
        h.point_layer = [this, mark](datasheet_grid&, g_object& plot, int x_column, int y_column) {
            calls.push_back("points " + std::to_string(x_column) + " " + std::to_string(y_column));
            mark(plot, 6);
            return points_result;
        };
    }

    // A grid of 3 x 2 nodes with the values given column by column.
    std::string write_grid(const std::string& name, const std::vector<double>& values)
    {
        grid_object g;
        // X runs from 0 to 20 in steps of 10 with 3 nodes, Y from 0 to 10 in steps of 10 with 2.
        g.set_dimensions({0, 20, 10, 3, 0, 10, 10, 2});
        // Value i * 2 + j belongs to node (i, j), so the third value is node (1, 0). The list must
        // hold at least six values, as the index is not checked.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 2; ++j) g.set_node(i, j, values[static_cast<size_t>(i * 2 + j)]);
        EXPECT_FALSE(g.save_to_file(folder + name));
        return folder + name;
    }

    std::vector<std::string> texts() const { return messages->texts(); }

    // Runs the outside decoder on the plot and returns its JSON. The exit status and the "error"
    // field are both checked, with the decoder's output shown on a failure.
    static QJsonObject decode(const std::string& plot_file)
    {
        int status = 0;
        const std::string out = test_env::command_output(
            "/usr/bin/python3 '" + source_dir + "/tests/plotfile/decode_plot.py' '" + plot_file + "'", &status);
        EXPECT_EQ(status, 0) << out;
        const QJsonObject decoded = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
        // isNull holds only if the key is present with a null. Output that is not JSON gives an
        // empty object, whose "error" is undefined, and so fails here too.
        EXPECT_TRUE(decoded.value("error").isNull()) << out;
        return decoded;
    }
    static std::vector<QJsonObject> records(const QJsonObject& decoded)
    {
        std::vector<QJsonObject> out;
        for (const QJsonValue& r : decoded.value("records").toArray()) out.push_back(r.toObject());
        return out;
    }
    // A field that is absent or not a number reads as 0, so a misspelt name looks like a zero and
    // not like an error.
    static double field(const QJsonObject& record, const char* name)
    {
        return record.value("fields").toObject().value(name).toDouble();
    }
    // The kinds of the drawing records after the plot's head, a line as
    // "line <width>".
    static std::vector<std::string> drawing(const QJsonObject& decoded)
    {
        // The plot's signature, extents and layer records are passed over; any other kind goes in
        // under its own name, such as "color_legend".
        std::vector<std::string> out;
        for (const QJsonObject& r : records(decoded)) {
            const std::string kind = r.value("kind").toString().toStdString();
            if (kind == "line")
                out.push_back("line " + std::to_string(static_cast<int>(field(r, "line_type.width"))));
            else if (kind != "signature" && kind != "extents" && kind != "layer")
                out.push_back(kind);
        }
        return out;
    }
};

// ---- The checks of GRIDMAP, in their order ----

TEST_F(GridMap, EachCheckStopsTheCommandWithItsMessage)
{
    // A sound grid stands ready under the default name, so each case fails through the setting it
    // changes and nothing else.
    const std::string grid = write_grid("old.grd", {1, 2, 3, 4, 5, 6});
    struct check_case {
        const char* what;
        std::function<void(GridMap&)> settings;
        std::vector<std::string> messages;
    };
    const std::vector<check_case> cases = {
        {"neither a grid nor a diagram",
         [](GridMap& t) {
             // The blank name would be an error too. Only the "nothing to do" text may appear,
             // which shows that this check comes first.
             t.set_bool("GRIDMAP", "CREATE_DIAGRAM", false);
             t.set_string("GRIDMAP", "OLD_GRID_NAME", "");
         },
         {nothing_to_do}},
        {"a missing grid with contours",
         [](GridMap& t) {
             // Only a layer that has to read the grid makes its absence an error.
             // LayersThatAreOffAreLeftOut shows the same absent grid going through when neither
             // fill nor contours are on.
             t.set_string("GRIDMAP", "OLD_GRID_NAME", t.folder + "none.grd");
             t.set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
         },
         {missing_grid}},
        {"a missing grid with a colour fill",
         [](GridMap& t) {
             t.set_string("GRIDMAP", "OLD_GRID_NAME", t.folder + "none.grd");
             t.set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
         },
         {missing_grid}},
        {"a missing grid for a 3D surface",
         [](GridMap& t) {
             t.set_string("GRIDMAP", "OLD_GRID_NAME", t.folder + "none.grd");
             t.set_bool("GRIDMAP", "2D", false);
         },
         {missing_grid}},
        {"a missing grid in a missing folder: the grid is named first",
         [](GridMap& t) {
             t.set_string("GRIDMAP", "OLD_GRID_NAME", t.folder + "nowhere/none.grd");
             t.set_bool("GRIDMAP", "2D", false);
         },
         {missing_grid}},
        {"a new grid in a missing folder",
         [](GridMap& t) {
             // Here the output's folder is tested. The default grid exists, but it plays no part
             // once a new one is to be made.
             t.set_bool("GRIDMAP", "CREATE_NEW_GRID", true);
             t.set_string("GRIDMAP", "NEW_GRID_NAME", t.folder + "nowhere/new.grd");
         },
         {"The output model's path [" + folder + "nowhere/new.grd] is invalid."}},
        {"a blank name of a grid that a 2D map without fill or contours reads",
         [](GridMap& t) { t.set_string("GRIDMAP", "OLD_GRID_NAME", ""); },
         {blank_name}},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the case before has set; without it the blank names and absent files would
        // pile up.
        write_default_settings();
        calls.clear();
        messages = std::make_unique<message_scope>();
        c.settings(*this);
        // The sheet is null although DATAGRID_BASED stays on, so these cases also cover stopping
        // with no sheet at hand.
        EXPECT_FALSE(run_map(nullptr));
        EXPECT_EQ(texts(), c.messages);
        // The text after << is evaluated only when the check fails, and then calls has an entry,
        // so front() is not called on an empty vector.
        EXPECT_TRUE(calls.empty()) << calls.front();
        EXPECT_TRUE(shown.empty());
    }
    (void)grid;
}

TEST_F(GridMap, CancelledIntervalsEndTheCommandBeforeTheNameIsChecked)
{
    // A new grid without a name, from a point file, with contours.
    test_env::write_file(folder + "points.txt", "0\t0\t1\n10\t10\t3\n");
    set_bool("GRIDMAP", "CREATE_NEW_GRID", true);
    // The name is blank on purpose. If it were checked before the intervals, the first run would
    // show a message instead of ending silently.
    set_string("GRIDMAP", "NEW_GRID_NAME", "");
    set_bool("GRIDMAP", "DATAGRID_BASED", false);
    set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    confirm_result = false;
    // A cancel ends the command, and does not fail it.
    EXPECT_TRUE(run_map(nullptr));
    EXPECT_EQ(calls, std::vector<std::string>{"intervals"});
    EXPECT_TRUE(texts().empty()) << texts().front();

    // The same settings, now confirmed: the command gets past the question and stops at the blank
    // name, before any layer is called.
    confirm_result = true;
    calls.clear();
    run_map(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"intervals"});
    EXPECT_EQ(texts(), std::vector<std::string>{blank_name});
    EXPECT_TRUE(shown.empty());
}

TEST_F(GridMap, TheMapsZRangeComesFromItsSource)
{
    // A new grid's range: 0 to 5 for the density method, else the points'.
    test_env::write_file(folder + "points.txt", "10\t20\t-3.5\n30\t40\t7.25\n20\t10\t1\n");
    // range is the pair that must reach the interval confirmation, lowest value first.
    struct range_case {
        const char* what;
        std::function<void(GridMap&)> settings;
        std::pair<double, double> range;
    };
    // The density method offers 0 to 5 without regard to the data. The point file's three z values
    // -3.5, 7.25 and 1 give -3.5 to 7.25. In the sheet, 12 and -4 count and "deep" does not.
    const std::vector<range_case> cases = {
        {"density", [](GridMap& t) { t.set_int("GRIDDING", "METHOD", 12); }, {0, 5}},
        {"point file", [](GridMap& t) { t.set_bool("GRIDMAP", "DATAGRID_BASED", false); }, {-3.5, 7.25}},
        {"datasheet",
         [](GridMap& t) {
             // Rows 1 and 2 hold X, Y and Z in columns 1 to 3; row 3 has
             // no number in Z and is left out.
             static const char* rows[4][4] = {
                 {"", "X", "Y", "Z"}, {"1", "5", "5", "12"}, {"2", "9", "1", "-4"}, {"3", "7", "7", "deep"}};
             t.sheet = datasheet_grid(4, 4);
             // SetCell takes the column before the row, while the table is indexed by row first.
             for (int row = 0; row < 4; ++row)
                 for (int column = 0; column < 4; ++column) t.sheet.SetCell(column, row, rows[row][column]);
         },
         {-4, 12}},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_default_settings();
        set_bool("GRIDMAP", "CREATE_NEW_GRID", true);
        set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
        // Cancelling ends the run as soon as the range was noted, so no grid is made; the last
        // check of the loop confirms that.
        confirm_result = false;
        // Cleared for each case, so that a range left by the one before cannot pass for this one.
        confirmed_range.reset();
        messages = std::make_unique<message_scope>();
        sheet = datasheet_grid();
        c.settings(*this);
        run_map(&sheet);
        // An ASSERT, because the next line reads the optional's value.
        ASSERT_TRUE(confirmed_range);
        EXPECT_EQ(*confirmed_range, c.range);
        EXPECT_FALSE(std::filesystem::exists(folder + "new.grd"));
    }
}

TEST_F(GridMap, PointsThatCannotBeReadEndTheCommandWithTheReadersMessage)
{
    set_bool("GRIDMAP", "CREATE_NEW_GRID", true);
    set_bool("GRIDMAP", "DATAGRID_BASED", false);
    set_string("GRIDMAP", "ASCII_FILE", folder + "missing.txt");
    // Points that cannot be read are a failure, unlike the cancel above, which returns true.
    EXPECT_FALSE(run_map(nullptr));
    ASSERT_EQ(texts().size(), 1u);
    // Only the file's name is looked for, so the reader's wording is free to change.
    EXPECT_NE(texts()[0].find("missing.txt"), std::string::npos) << texts()[0];
    EXPECT_TRUE(calls.empty());
}

TEST_F(GridMap, AnExistingGridCutShortEndsTheCommandNamingIt)
{
    // The header asks for 3 x 3 nodes; only four follow, then the file ends.
    const std::string grid = folder + "cut.grd";
    // The third and fourth lines hold the counts less one, so 2 and 2 ask for 3 x 3 = 9 nodes.
    test_env::write_file(grid, "0\r\n0\r\n2\r\n2\r\n10\r\n10\r\n1\r\n2\r\n3\r\n4\r\n");
    set_bool("GRIDMAP", "CREATE_NEW_GRID", false);
    set_string("GRIDMAP", "OLD_GRID_NAME", grid);
    set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    EXPECT_FALSE(run_map(nullptr));
    ASSERT_EQ(texts().size(), 1u);
    // The grid reader's own text reaches the user unchanged, and it is the only message.
    EXPECT_EQ(texts()[0], "Grid file \"" + grid + "\" is short: its header asks for 3 x 3 nodes, and 4 lines follow it.");
    EXPECT_TRUE(calls.empty()) << "no intervals are proposed for a grid that was not read";
    EXPECT_TRUE(shown.empty());
}

// ---- The 2D layers ----

TEST_F(GridMap, EveryLayerIsDrawnInItsOrderAndTheLegendLast)
{
    write_grid("old.grd", {1, 2, 3, 4, 5, 6});
    set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    set_bool("FAULTMAP", "INCLUDE", true);
    set_bool("SYMAP", "PLOT_SYMBOLS", true);
    // Columns other than the default 1 and 2, so that "points 4 7" can only come from these
    // settings.
    set_int("MAP", "X_COLUMN", 4);
    set_int("MAP", "Y_COLUMN", 7);
    set_bool("2D_COLOR_LEGEND", "ACTIVE", true);
    run_map(&sheet);

    EXPECT_TRUE(texts().empty()) << texts().front();
    // The nodes 1 to 6 give the fill its range. Background and cells have no switch set here and
    // are called all the same.
    const std::vector<std::string> expected_calls = {
        "intervals", "background", "fill old.grd 1.000000 6.000000", "contours", "faults", "cells", "points 4 7"};
    EXPECT_EQ(calls, expected_calls);
    ASSERT_EQ(shown.size(), 1u);
    const QJsonObject decoded = decode(shown[0]);
    const std::vector<std::string> expected_records = {"line 1", "line 2", "line 3", "line 4",
                                                       "line 5", "line 6", "color_legend"};
    // The order in the file agrees with the order of the calls. The legend's record comes from the
    // map maker itself and not from a layer, and it stands last.
    EXPECT_EQ(drawing(decoded), expected_records);

    // The legend beside the 100 x 50 plot: 5 % of the width to the right,
    // 20 % wide, 60 % high, centred on the plot and raised by 10 %.
    const QJsonObject legend = records(decoded).back();
    // X starts at 100 + 5 % of 100 = 105 and ends 20 further on, at 125. The height is 60 % of 50
    // = 30; the centre 25 is raised by 10 % of 50 to 30, which gives 15 to 45.
    EXPECT_DOUBLE_EQ(field(legend, "x_min"), 105);
    EXPECT_DOUBLE_EQ(field(legend, "x_max"), 125);
    EXPECT_DOUBLE_EQ(field(legend, "y_min"), 15);
    EXPECT_DOUBLE_EQ(field(legend, "y_max"), 45);
    const QJsonObject f = legend.value("fields").toObject();
    EXPECT_EQ(f.value("title").toString(), "Depth");
    // The legend shows the range the fill was given, that is the grid's own.
    EXPECT_DOUBLE_EQ(f.value("z_min").toDouble(), 1);
    EXPECT_DOUBLE_EQ(f.value("z_max").toDouble(), 6);
    EXPECT_EQ(f.value("scheme").toInt(), 3);
    EXPECT_DOUBLE_EQ(f.value("contour_interval").toDouble(), 2.5);
    EXPECT_EQ(f.value("false_colour").toInt(), 65280);
    EXPECT_EQ(f.value("true_colour").toInt(), 16711680);
    EXPECT_EQ(f.value("table_name").toString(), "colours.tab");
    EXPECT_DOUBLE_EQ(f.value("left_margin").toDouble(), 4);
    EXPECT_DOUBLE_EQ(f.value("centre_margin").toDouble(), 6);
    EXPECT_DOUBLE_EQ(f.value("right_margin").toDouble(), 8);
    EXPECT_EQ(f.value("manual_decimals").toInt(), 1);
    EXPECT_EQ(f.value("decimals").toInt(), 3);
}

TEST_F(GridMap, LayersThatAreOffAreLeftOut)
{
    // A missing existing grid for a 2D map without fill or contours goes
    // on: the layers that decide themselves, and the points.
    set_string("GRIDMAP", "OLD_GRID_NAME", folder + "none.grd");
    // Labels alone are enough to call the point layer; the symbols are still off.
    set_bool("RADLAB", "PLOT_LABELS", true);
    set_bool("2D_COLOR_LEGEND", "ACTIVE", true);  // no fill, so no legend
    run_map(&sheet);
    EXPECT_TRUE(texts().empty()) << texts().front();
    // Without fill or contours there are no intervals to confirm, so the question is not asked
    // either.
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "cells", "points 1 2"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(drawing(decode(shown[0])), (std::vector<std::string>{"line 1", "line 5", "line 6"}));
}

TEST_F(GridMap, AFailedLayerStopsTheMapWhichIsSavedButNotShown)
{
    write_grid("old.grd", {1, 2, 3, 4, 5, 6});
    // calls_after_intervals lists the layers reached, the failing one last. messages is empty
    // where the map stops without telling the user more.
    struct failure_case {
        const char* what;
        std::function<void(GridMap&)> fail;
        std::vector<std::string> calls_after_intervals;
        std::vector<std::string> messages;
    };
    const std::vector<failure_case> cases = {
        {"colour fill", [](GridMap& t) { t.fill_result = false; }, {"background", "fill"}, {"colorfill failed"}},
        {"contours aborted", [](GridMap& t) { t.contour_result = false; }, {"background", "fill", "contours"},
         {"contouring failed"}},
        {"contours refused",
         [](GridMap& t) { t.contour_result = io_error{io_error_code::bad_value, "The interval is refused."}; },
         {"background", "fill", "contours"},
         {"The interval is refused.", "contouring failed"}},
        {"cell map aborted", [](GridMap& t) { t.cell_result = false; },
         {"background", "fill", "contours", "faults", "cells"}, {}},
        {"points", [](GridMap& t) { t.points_result = false; },
         {"background", "fill", "contours", "faults", "cells", "points"}, {}},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        write_default_settings();
        set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
        set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
        set_bool("FAULTMAP", "INCLUDE", true);
        set_bool("SYMAP", "PLOT_SYMBOLS", true);
        // The results live in the fixture and not in the settings, so write_default_settings does
        // not restore them; the case before would otherwise still fail.
        fill_result = true;
        contour_result = true;
        cell_result = true;
        points_result = true;
        calls.clear();
        shown.clear();
        messages = std::make_unique<message_scope>();
        c.fail(*this);
        run_map(&sheet);
        std::vector<std::string> names;
        // Starts at 1 to leave out "intervals" and keeps the first word of each note: "fill
        // old.grd 1.000000 6.000000" becomes "fill". A note without a blank is kept whole.
        for (size_t i = 1; i < calls.size(); ++i) names.push_back(calls[i].substr(0, calls[i].find(' ')));
        EXPECT_EQ(names, c.calls_after_intervals);
        EXPECT_EQ(texts(), c.messages);
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(GridMap, AGridWithoutFaultsStillGivesAMap)
{
    write_grid("old.grd", {1, 2, 3, 4, 5, 6});
    set_bool("FAULTMAP", "INCLUDE", true);
    // The fault layer reports false, yet the cells after it are drawn and the plot is shown.
    fault_result = false;
    run_map(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "faults", "cells"}));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(texts().empty());
}

TEST_F(GridMap, ANewGridWithoutADiagramConfirmsNoIntervalsAndMakesNoMap)
{
    test_env::write_file(folder + "points.txt", "0\t0\t1\n10\t10\t3\n");
    // Contours are on, but with no diagram there is nothing for the intervals to be used on.
    new_grid_without_a_diagram(false, true);
    run_map(nullptr);
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_TRUE(shown.empty());
    grid_object grid;
    ASSERT_FALSE(grid.load_from_file(folder + "new.grd"));
    // The points span 10 by 10, so three nodes along the longer side give three along the other as
    // well.
    EXPECT_EQ(grid.ncols, 3);
    EXPECT_EQ(grid.nrows, 3);
    // The corners are the points (0, 0) with 1 and (10, 10) with 3.
    EXPECT_DOUBLE_EQ(grid.get_node(0, 0), 1);
    // The points lie exactly on the corner nodes, and there inverse distance returns the point's
    // own value.
    EXPECT_DOUBLE_EQ(grid.get_node(2, 2), 3);
}

// The points read for the map's range are the ones gridded: a point file
// is read once. The sheet's Z column is read for the grid even when the
// range left it out (no contours, no colour fill).
TEST_F(GridMap, ANewGridIsMadeOfThePointsReadForTheRange)
{
    test_env::write_file(folder + "points.txt", "0\t0\t1\n10\t10\t3\n");
    // The same two points as in the file, with a heading row and a label column, so both sources
    // must give the same grid.
    static const char* rows[3][4] = {{"", "X", "Y", "Z"}, {"1", "0", "0", "1"}, {"2", "10", "10", "3"}};
    // reads is the number of "Extracting data from " status lines expected. Only the sheet without
    // contours needs two: the first read leaves Z out, and the grid then has to fetch it.
    const struct {
        const char* what;
        bool datasheet, contours;
        size_t reads;
    } cases[] = {
        {"point file with contours", false, true, 1},
        {"point file without contours", false, false, 1},
        {"datasheet with contours", true, true, 1},
        {"datasheet without contours", true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_default_settings();
        // Removed so that a grid left by the case before cannot pass for this one's. It is no
        // error if there is none.
        std::filesystem::remove(folder + "new.grd");
        // Has to follow write_default_settings, which would switch the new grid off again.
        new_grid_without_a_diagram(c.datasheet, c.contours);
        // Four columns and three rows: the size is given in the same order as SetCell's arguments.
        sheet = datasheet_grid(4, 3);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) sheet.SetCell(column, row, rows[row][column]);
        test_env::status_capture status;
        run_map(&sheet);
        const size_t reads = static_cast<size_t>(std::count_if(
            status.lines.begin(), status.lines.end(), [](const std::string& line) {
                // rfind with position 0 looks only at the start of the line, so this asks whether
                // the line begins with the text.
                return line.rfind("Extracting data from ", 0) == 0;
            }));
        EXPECT_EQ(reads, c.reads);
        grid_object grid;
        ASSERT_FALSE(grid.load_from_file(folder + "new.grd"));
        EXPECT_EQ(grid.ncols, 3);
        EXPECT_DOUBLE_EQ(grid.get_node(0, 0), 1);
        EXPECT_DOUBLE_EQ(grid.get_node(2, 2), 3);
    }
}

// A new grid from a point file reads the file once whatever the method:
// the triangles (with and without the edge points), every other method
// and the passes that put the points back (high fidelity after the
// logarithm) grid the points read for the range.
TEST_F(GridMap, EveryMethodGridsThePointFileReadOnce)
{
    std::string points;
    // 37 and 53 share no factor with 100, so the 40 points have 40 different x and 40 different y
    // values. z lies between 1 and 17, always above zero, as the logarithm needs. For k = 3 the
    // point is (11, 59) with z = 1 + 33 % 17 = 17.
    for (int k = 0; k < 40; ++k)
        points += std::to_string((k * 37) % 100) + "\t" + std::to_string((k * 53) % 100) + "\t" +
                  std::to_string(1 + (k * 11) % 17) + "\n";
    test_env::write_file(folder + "points.txt", points);
    const struct {
        const char* what;
        int method;
        // One flag turns on both LOGARITHMIC and HIGH_FIDELITY, since it is the two together that
        // put the points back after the logarithm.
        bool edge_points, log_and_fidelity;
    } cases[] = {
        {"triangles", 1, false, false},
        {"triangles with edge points", 1, true, false},
        {"triangles after the logarithm, high fidelity", 1, false, true},
        {"inverse distance", 2, false, false},
        {"trend", 3, false, false},
        {"distance weighting", 6, false, false},
        {"distance to point", 7, false, false},
        {"closest point", 8, false, false},
        {"point frequency", 11, false, false},
        {"point density", 12, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_default_settings();
        std::filesystem::remove(folder + "new.grd");
        set_bool("GRIDMAP", "CREATE_NEW_GRID", true);
        set_bool("GRIDMAP", "CREATE_DIAGRAM", false);
        set_bool("GRIDMAP", "DATAGRID_BASED", false);
        // Contours make the command read the points for the range first, so a method that read the
        // file again for itself would bring the count to 2.
        set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
        set_int("GRIDDING", "METHOD", c.method);
        set_bool("TRIGRID", "ADD_EDGE_POINTS", c.edge_points);
        set_bool("GRIDDING", "LOGARITHMIC", c.log_and_fidelity);
        set_bool("GRIDDING", "HIGH_FIDELITY", c.log_and_fidelity);
        set_bool("PROJECT", "HARDWIRE_DIMENSIONS", false);
        set_bool("PROJECT", "CONFIRM_DIMENSIONS", false);
        set_int("GRIDSIZE", "DIMENSIONING_METHOD", 2);
        set_int("GRIDSIZE", "NODE_DENSITY", 3);
        set_bool("DECLUSTER", "DECLUSTER", false);
        test_env::status_capture status;
        run_map(nullptr);
        const size_t reads = static_cast<size_t>(
            std::count_if(status.lines.begin(), status.lines.end(),
                          [](const std::string& line) { return line.rfind("Extracting data from ", 0) == 0; }));
        EXPECT_EQ(reads, 1u);
        // Only the file's presence is checked; the nodes each method computes are not examined
        // here.
        EXPECT_TRUE(std::filesystem::exists(folder + "new.grd"));
    }
}

// ---- The 3D surface ----

TEST_F(GridMap, TheSurfaceCarriesTheGridsRangeAndTheSurfaceSettings)
{
    using scene_capture_test::element_of;
    using scene_capture_test::text_of;
    // The lowest and highest values, -2 and 9, stand at the first and the last node and have to
    // come back as the scene's limits.
    const std::string grid = write_grid("old.grd", {-2, 2, 3, 4, 5, 9});
    set_bool("GRIDMAP", "2D", false);
    // Symbols are on, yet the only call is the viewer's: a 3D map does not go through the 2D point
    // layer.
    set_bool("SYMAP", "PLOT_SYMBOLS", true);
    run_map(nullptr);
    EXPECT_TRUE(texts().empty()) << texts().front();
    EXPECT_EQ(calls, std::vector<std::string>{"surface"});
    EXPECT_TRUE(shown.empty());
    // A plain surface: the grid's z range in the cold-to-hot scheme from
    // red, solid, without a skirt or perimeter.
    const std::vector<std::string> plain = element_of(scenes->last(), "GROUP Name=\"Surface\" Enabled=\"y\"");
    // An absent group gives an empty list, and every check below would then fail with a less
    // telling message.
    ASSERT_FALSE(plain.empty()) << "no group Surface";
    EXPECT_EQ(text_of(plain, "GRID_NAME"), grid);
    EXPECT_EQ(scene_capture_test::count_of(plain, "ELEVGRID Enabled=\"y\""), 1u);
    EXPECT_EQ(scene_capture_test::count_of(plain, "FILL_TYPE Fill_Type=\"ftSolid\""), 1u);
    EXPECT_EQ(scene_capture_test::count_of(plain, "COLOR_SCHEME Scheme=\"gcCold2Hot\""), 1u);
    EXPECT_EQ(scene_capture_test::count_of(plain, "COLOR Red=\"255\" Green=\"0\" Blue=\"0\""), 2u);
    // The plain surface uses a scheme and no colour table file; the Boolean one below names its
    // table here.
    EXPECT_EQ(text_of(plain, "FILENAME"), "<none>");
    EXPECT_EQ(text_of(plain, "MINIMUM_VALUE"), "-2.000000");
    EXPECT_EQ(text_of(plain, "MAXIMUM_VALUE"), "9.000000");
    EXPECT_TRUE(element_of(plain, "GROUP Name=\"Skirt\" Enabled=\"y\"").empty());
    EXPECT_EQ(scene_capture_test::count_of(plain, "NAME = Perimeter"), 0u);

    // Flat at its elevation, in the Boolean colours (a table of the false
    // and the true colour in the project), with a skirt.
    set_bool("GRIDMAP", "SKIRT", true);
    // The flat surface takes its height from the setting below and not from the grid's nodes.
    set_bool("GRIDMAP", "FLAT_SURFACE", true);
    set_real("GRIDMAP", "FLAT_SURFACE_ELEVATION", 12.5);
    set_bool("GRIDMAP", "BOOLEAN_COLORS", true);
    run_map(nullptr);
    EXPECT_TRUE(texts().empty()) << texts().front();
    // The capture keeps the first scene too, so last() is the second one only if this run really
    // wrote it.
    ASSERT_EQ(scenes->count(), 2u);
    const std::vector<std::string> flat = element_of(scenes->last(), "GROUP Name=\"Surface\" Enabled=\"y\"");
    EXPECT_EQ(scene_capture_test::count_of(flat, "FLATGRID Enabled=\"y\""), 1u);
    EXPECT_EQ(text_of(flat, "ELEVATION"), "12.500000");
    EXPECT_EQ(text_of(flat, "FILENAME"), "BCOLORS.TAB");
    // One line for each colour: lower limit, upper limit, colour. A node of 0 falls between -0.5
    // and 0.5 and gets the false colour, a node of 1 falls between 0.5 and 1.5 and gets the true
    // one.
    EXPECT_EQ(test_env::read_file(scenes->project + "/BCOLORS.TAB"), "-0.5 0.5 16777215\r\n0.5 1.5 255\r\n");
    EXPECT_FALSE(element_of(flat, "GROUP Name=\"Skirt\" Enabled=\"y\"").empty());
}

TEST_F(GridMap, ASceneThatFailsIsReported)
{
    write_grid("old.grd", {1, 2, 3, 4, 5, 6});
    set_bool("GRIDMAP", "2D", false);
    // With the project folder gone the scene has nowhere to be written.
    std::filesystem::remove_all(scenes->project);
    run_map(nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"Error: Project directory (" + scenes->project + ") does not exist."});
    // The viewer is not started for a scene that was not written, so "surface" is not noted.
    EXPECT_TRUE(calls.empty());
}

// ---- show_grid_map ----

TEST_F(GridMap, AFlatGridGivesTheMapErrorPlot)
{
    const std::string grid = write_grid("flat.grd", {4, 4, 4, 4, 4, 4});
    // The fill would need a range to divide, and here the lowest and highest values are both 4.
    // The map is given up before any layer is called.
    set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    show_grid_map(nullptr, true, grid);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(shown.size(), 1u);
    // The name tells the two outcomes apart: the error plot starts with "MAP", a real map with
    // "Grid".
    EXPECT_EQ(std::filesystem::path(shown[0]).filename().string().substr(0, 3), "MAP");
    const QJsonObject decoded = decode(shown[0]);
    std::vector<std::string> text_records;
    for (const QJsonObject& r : records(decoded))
        if (r.value("kind").toString() == "text")
            text_records.push_back(r.value("fields").toObject().value("text").toString().toStdString());
    // The error is written into the plot itself, and no message is shown as well.
    EXPECT_EQ(text_records, std::vector<std::string>{flat_grid});
    EXPECT_TRUE(texts().empty());
}

TEST_F(GridMap, AFlatGridIsMappedInBooleanColoursAndIn3D)
{
    const std::string grid = write_grid("flat.grd", {1, 1, 1, 1, 1, 1});
    // With Boolean colours a flat grid is let through, as the colour does not depend on a range.
    set_bool("GRIDMAP", "BOOLEAN_COLORS", true);
    show_grid_map(nullptr, true, grid);
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "cells"}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(std::filesystem::path(shown[0]).filename().string().substr(0, 4), "Grid");

    // This turns the Boolean colours off again, so the second half shows that 3D alone is enough
    // to let a flat grid through.
    write_default_settings();
    calls.clear();
    show_grid_map(nullptr, false, grid);
    EXPECT_EQ(calls, std::vector<std::string>{"surface"});
    // Both limits are 1: the surface carries the range as it is and does not widen it.
    EXPECT_EQ(scene_capture_test::text_of(scenes->last(), "MINIMUM_VALUE"), "1.000000");
    EXPECT_EQ(scene_capture_test::text_of(scenes->last(), "MAXIMUM_VALUE"), "1.000000");
}

TEST_F(GridMap, ShowGridMapDrawsNoPointsAndConfirmsOnlyRegularIntervals)
{
    const std::string grid = write_grid("map.grd", {1, 2, 3, 4, 5, 6});
    // Symbols and labels are both on, so the absence of "points" below comes from show_grid_map
    // and not from the settings.
    set_bool("SYMAP", "PLOT_SYMBOLS", true);
    set_bool("RADLAB", "PLOT_LABELS", true);
    set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    set_bool("GRIDMAP", "CREATE_DIAGRAM", false);  // forced on
    show_grid_map(nullptr, true, grid);
    // The intervals are asked for although CREATE_DIAGRAM was set to false, because this way in
    // always makes a map.
    EXPECT_EQ(calls, (std::vector<std::string>{"intervals", "background", "contours", "cells"}));
    EXPECT_EQ(shown.size(), 1u);

    // Intervals that are not regular are not put to the user, but the contours are still drawn.
    set_bool("CONTOURS", "REGULAR_INTERVALS", false);
    calls.clear();
    show_grid_map(nullptr, true, grid);
    EXPECT_EQ(calls, (std::vector<std::string>{"background", "contours", "cells"}));
    EXPECT_TRUE(texts().empty()) << texts().front();
}

TEST_F(GridMap, AGridThatCannotBeReadIsNamed)
{
    // A grid that cannot be read ends the call with one message, before any layer is reached and
    // without a plot.
    show_grid_map(nullptr, true, folder + "none.grd");
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_NE(texts()[0].find("none.grd"), std::string::npos) << texts()[0];
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(shown.empty());
}

// ---- A build without the layers ----

TEST_F(GridMap, LayersThisBuildLacksAreNamedAndTheMapGoesOn)
{
    const std::string grid = write_grid("old.grd", {1, 2, 3, 4, 5, 6});
    // Empties every layer hook. The plot window hook is a separate one and still notes the file.
    grid_map_hooks() = {};
    set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
    set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
    set_bool("SYMAP", "PLOT_SYMBOLS", true);
    test_env::status_capture status;
    run_map(nullptr);
    // A layer the settings asked for is named in a message, as the user would miss it on the map.
    EXPECT_EQ(texts(), (std::vector<std::string>{"The colour fill layer is not available in this build.",
                                                 "The contour layer is not available in this build.",
                                                 "The point layer is not available in this build."}));
    // The plot is shown even though no layer drew anything into it.
    EXPECT_EQ(shown.size(), 1u);
    // These steps were not chosen through a switch, so their absence goes to the status lines and
    // does not interrupt the user.
    for (const char* layer : {"The contour interval confirmation", "The background layer", "The cell map layer"})
        EXPECT_NE(std::find(status.lines.begin(), status.lines.end(),
                            std::string(layer) + " is not available in this build."),
                  status.lines.end())
            << layer;

    // The 3D surface needs no layer.
    messages = std::make_unique<message_scope>();
    set_bool("GRIDMAP", "2D", false);
    run_map(nullptr);
    EXPECT_TRUE(texts().empty()) << texts().front();
    // The fill, contour and point settings are still on here, yet the surface is written and no
    // message appears.
    ASSERT_EQ(scenes->count(), 1u);
    EXPECT_EQ(scene_capture_test::text_of(scenes->last(), "GRID_NAME"), grid);
}

} // namespace
