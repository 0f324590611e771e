/*
 * Takes a scene document from fixed settings to lines a test can compare. write_scene_settings
 * fills the store, a test writes through a v3d_object, and finished() closes the document, checks
 * it and returns its path. raw_lines() or dump() then turn the file into lines for expect_block,
 * contains_line and count_lines. The settings store, global_obj and the service hooks are globals
 * shared with other tests, so the Scene fixture replaces them in SetUp and clears up in TearDown.
 * Checking starts xmllint and Python through a shell, so both must be installed.
 */
#pragma once
// The fixture of the scene writer tests: a project folder, the settings
// the writer reads, a recording viewer, and readers of the finished
// document (its raw lines, xmllint, Python's XML parser).
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/grid_object.h"
#include "core/solid_model.h"
#include "plotfile/plot_services.h"
#include "scene/scene_writer.h"
#include "tests/striplogs/scene_validation.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace scene_test {

// Returns what the command printed on standard output; callers add 2>&1 when they want the errors
// as well. The status is the raw value from pclose, in which exit code 1 usually reads as 256, so
// compare it only with 0. It stays -1 if the command could not be started.
inline std::string run_command(const std::string& command, int& status)
{
    std::string out;
    status = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose waits for the command to end. The output has to be read to its end first, or a
        // command that prints a lot could block or be cut off.
        status = pclose(p);
    }
    return out;
}

// Single quotes make the shell take a path with blanks as one argument.
inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A line end closes a line and does not open another, so text ending in one gives no empty last
// element, while an empty line in the middle is kept. Empty text gives no lines. The line end must
// not be empty, because the position would then never move on.
inline std::vector<std::string> split(const std::string& text, const std::string& line_end)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(line_end, at);
        // The last line has no line end of its own and is kept as it is.
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + line_end.size();
    }
    return lines;
}

// The document's lines as written (CR LF line ends).
inline std::vector<std::string> raw_lines(const std::string& file) { return split(test_env::read_file(file), "\r\n"); }

// Switches the C library and the program's separators to German for the
// test's length.
struct comma_locale {
    // Holds a copy of the locale name, because the text setlocale returns may be overwritten by
    // its next call.
    std::string previous;
    comma_locale()
    {
        // A null name only asks for the current locale and changes nothing.
        const char* p = std::setlocale(LC_NUMERIC, nullptr);
        previous = p ? p : "C";
        // If the German locale is not installed, setlocale returns null and leaves the C library
        // as it was; the program's own separators still change on the next line.
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        set_locale_separators({",", "."});
    }
    // The C locale returns to the saved name, but the separators return to a fixed point and
    // comma, whatever they were before. A test that needs other separators must set them again
    // afterwards.
    ~comma_locale()
    {
        set_locale_separators({".", ","});
        std::setlocale(LC_NUMERIC, previous.c_str());
    }
};

// xmllint finds the document well formed.
inline void expect_well_formed(const std::string& file)
{
    int status = 0;
    // Without network access, and without a request to validate, xmllint checks the syntax alone.
    // Its messages are merged into the output so that a failure shows them.
    const std::string out = run_command("xmllint --noout --nonet " + quoted(file) + " 2>&1", status);
    EXPECT_EQ(status, 0) << out;
}

inline void expect_valid(const std::string& file) { expect_valid_scene(file); }

// The element listing of scene_dump.py.
inline std::vector<std::string> dump(const std::string& file)
{
    int status = 0;
    const std::string script = std::string(OV_SOURCE_DIR) + "/tests/striplogs/scene_dump.py";
    // Error output is merged in, so a Python traceback appears in the failure text. The check does
    // not stop the test, and the lines returned then hold that traceback.
    const std::string out = run_command("/usr/bin/python3 " + quoted(script) + " " + quoted(file) + " 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    return split(out, "\n");
}

// The lines of block stand one after another somewhere in lines. When
// they do not, the lines after the first occurrence of the block's first
// line are shown against it.
inline void expect_block(const std::vector<std::string>& lines, const std::vector<std::string>& block)
{
    // An empty block would be found in any listing and prove nothing, and block[0] below needs an
    // element.
    ASSERT_FALSE(block.empty());
    // The result is settled here, over all places in the listing. What follows only explains a
    // failure.
    if (std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end()) return;
    // The comparison starts at the first occurrence, which may not be the one meant. With two
    // legends that both begin with the same LEGEND line, the differences shown can belong to the
    // other legend.
    const auto first = std::find(lines.begin(), lines.end(), block[0]);
    ASSERT_NE(first, lines.end()) << "missing: " << block[0];
    std::size_t at = std::size_t(first - lines.begin());
    for (std::size_t k = 0; k < block.size(); ++k, ++at) {
        // Leaves the function when the listing is shorter than the block, before lines[at] would
        // be read past its end.
        ASSERT_LT(at, lines.size()) << "ends before: " << block[k];
        EXPECT_EQ(lines[at], block[k]) << "line " << k << " of the block";
    }
    // At least one difference has been reported by the time control gets here; the closing message
    // says that it concerns the whole block.
    ADD_FAILURE() << "the block is not there";
}

// Compares complete lines, indentation included, so a line at another depth of the document does
// not count.
inline bool contains_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline std::size_t count_lines(const std::vector<std::string>& lines, const std::string& line)
{
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

inline std::string vertex(double x, double y, double z)
{
    std::ostringstream s;
    // The classic locale keeps the decimal point and leaves out digit grouping even if the global
    // C++ locale differs. With six fixed decimals, 2.5 becomes 2.500000.
    s.imbue(std::locale::classic());
    s.setf(std::ios::fixed);
    s.precision(6);
    s << "<VERTEX_3D><X>" << x << "</X><Y>" << y << "</Y><Z>" << z << "</Z></VERTEX_3D>";
    return s.str();
}

// The cage options of a cage that is not drawn when the scene is freed:
// every face and label off, method 2 over a box 0..100 with steps 50.
inline void write_cage_settings(ini_store& s)
{
    for (const char* key : {"PLOT_CAGE", "PLOT_PANELS", "PLOT_LINES", "PLOT_LABELS", "PLOT_LEADERS", "NORTH", "SOUTH",
                            "WEST", "EAST", "BASE", "TOP"})
        s.write_bool("CAGE", key, false);
    s.write_integer("CAGE", "PANEL_COLOR", 65280);
    s.write_string("CAGE", "LINE_LTYPE", "SOLID/2/255");
    s.write_string("CAGE", "FONT", "Arial/8");
    s.write_string("CAGE", "LABEL_OFFSET", "10");
    s.write_integer("CAGE", "DIMENSION_METHOD", 2);
    // Three keys are built per axis, such as X_MIN, X_MAX and X_SPACING, so the axes divide at 0,
    // 50 and 100.
    for (const char* axis : {"X", "Y", "Z"}) {
        s.write_string("CAGE", std::string(axis) + "_MIN", "0");
        s.write_string("CAGE", std::string(axis) + "_MAX", "100");
        s.write_string("CAGE", std::string(axis) + "_SPACING", "50");
    }
}

// Every setting the writer and its element writers read.
inline void write_scene_settings(ini_store& s)
{
    // A font is stored as name and size with a slash between them and appears in the document as
    // NAME Arial and SIZE 12.
    s.write_string("LEGEND_3D", "FONT", "Arial/12");
    s.write_string("LEGEND_3D", "SCALER", "1.5");
    // Automatic decimals and, further down, automatic intervals are off, so the manual values 2
    // and 5 reach the document and do not depend on a legend's range.
    s.write_bool("LEGEND_3D", "AUTO_DECIMALS", false);
    s.write_integer("LEGEND_3D", "MANUAL_DECIMALS", 2);
    // These differ on purpose-built values from IDATA_LEGEND below, 3.5 and -2 against 11 and 12,
    // so a reader of the wrong section is noticed.
    s.write_integer("LEGEND_3D", "IDATA_POSITION", 1);
    s.write_string("LEGEND_3D", "IDATA_X_OFFSET", "3.5");
    s.write_string("LEGEND_3D", "IDATA_Y_OFFSET", "-2");
    s.write_bool("LEGEND_3D", "AUTOMATIC_INTERVALS", false);
    s.write_string("LEGEND_3D", "MANUAL_INTERVAL", "5");
    s.write_bool("3D_LITH_LEGEND", "INCLUDE", true);
    s.write_integer("3D_LITH_LEGEND", "POSITION", 2);
    s.write_integer("3D_LITH_LEGEND", "X_OFFSET", 4);
    s.write_string("3D_LITH_LEGEND", "Y_OFFSET", "1.25");
    // Off by default: a test that wants one of these legends sets INCLUDE itself and finds it at
    // the left with no offset.
    for (const char* section : {"3D_STRAT_LEGEND", "3D_WELL_CONST_LEGEND"}) {
        s.write_bool(section, "INCLUDE", false);
        s.write_integer(section, "POSITION", 1);
        s.write_string(section, "X_OFFSET", "0");
        s.write_string(section, "Y_OFFSET", "0");
    }
    s.write_integer("PDATA_LEGEND", "POSITION", 2);
    s.write_string("PDATA_LEGEND", "X_OFFSET", "7");
    s.write_string("PDATA_LEGEND", "Y_OFFSET", "8");
    s.write_bool("GENERAL", "3D_DISPLAY", false);
    s.write_string("GENERAL", "3D_OUTPUT", "batch_output.xml");
    s.write_string("TABLES", "SYMBOL_TABLE", std::string(OV_SOURCE_DIR) + "/System/ov_sym.sym");
    s.write_bool("GRIDMAP", "PLOT_3D_FAULTS", false);
    s.write_integer("GRIDMAP", "3D_FAULT_LINE_WIDTH", 3);
    s.write_integer("GRIDMAP", "3D_FAULT_PANEL_COLOR", 65280);
    s.write_integer("GRID_PERIMETER", "COLOR", 16711680);
    s.write_string("GRID_PERIMETER", "RADIUS", "0.5");
    for (const char* key : {"SKIRT_AUTOBASE", "SKIRT_FILL_BACKGROUND", "SKIRT_FILL_BASE", "SKIRT_FRAME",
                            "SKIRT_FRAME_CORNERS", "SKIRT_FRAME_TOP", "SKIRT_FRAME_BASE", "SKIRT_DIVIDERS",
                            "SKIRT_BEVEL"})
        s.write_bool("GRIDMAP", key, false);
    for (const char* key : {"SKIRT_BACKGROUND_COLOR", "SKIRT_BASE_COLOR", "SKIRT_FRAME_COLOR", "SKIRT_DIVIDER_COLOR"})
        s.write_integer("GRIDMAP", key, 0);
    for (const char* key : {"SKIRT_BASE_ELEVATION", "SKIRT_FRAME_RADIUS", "SKIRT_DIVIDER_RADIUS", "SKIRT_BEVEL_OFFSET"})
        s.write_string("GRIDMAP", key, "0");
    for (const char* key : {"ALGORITHM", "DWEIGHT_DIRECTION", "DWEIGHT_STRENGTH", "IDW_HOR_INCREMENT",
                            "IDW_VERT_INCREMENT"})
        s.write_integer("MOD", key, 0);
    s.write_string("MOD", "IDW_HORIZONTAL_EXPONENT", "2");
    s.write_string("MOD", "IDW_VERTICAL_EXPONENT", "2");
    s.write_bool("MOD", "IDW_ALL_POINTS", false);
    s.write_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY", 0);
    s.write_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY", 0);
    s.write_string("TABLES", "COLOR_NAME_TABLE", std::string(OV_SOURCE_DIR) + "/System/color_names.tab");
    write_cage_settings(s);
    // Font, size and decimals differ from those in LEGEND_3D, so the document shows which section
    // a data legend was styled from. Position and offsets are set outside the loop because they
    // differ between the two.
    for (const char* section : {"IDATA_LEGEND", "PDATA_LEGEND"}) {
        s.write_bool(section, "INCLUDE", true);
        s.write_bool(section, "AUTO_DECIMALS", false);
        s.write_integer(section, "MANUAL_DECIMALS", 3);
        s.write_string(section, "SIZE", "0.75");
        s.write_string(section, "FONT", "Times New Roman/9");
        s.write_bool(section, "FRAME", true);
    }
    s.write_integer("IDATA_LEGEND", "POSITION", 1);
    s.write_string("IDATA_LEGEND", "X_OFFSET", "11");
    s.write_string("IDATA_LEGEND", "Y_OFFSET", "12");
}

// Tests the writer without a real database: the open hook just reports success. Use it where a
// test needs no types from SQL.
struct Scene : ::testing::Test {
    std::string project;
    std::vector<std::string> viewer_calls;
    // Owns the settings store that was in place before the test, until TearDown puts it back.
    std::unique_ptr<ini_store> saved;

    void SetUp() override
    {
        test_env::fresh_user_folder();
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        write_scene_settings(*settings_store);
        project = test_env::make_folder("Project");
        // Drops the last character of the folder name, so that paths can be built as project + "/"
        // + name.
        project.pop_back();
        // The empty file and the open hook take the place of a database, and both are ready before
        // SetProjectFolder is called.
        test_env::write_file(database_file_of(project), "");
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        plot_hooks().project.diagram_size = [] { return 1000.0; };
        scene_hooks().start_viewer = [this](const std::string& file) { viewer_calls.push_back(file); };
    }
    void TearDown() override
    {
        // The global object goes first, while the test's own settings and hooks are still in
        // place. Moving the saved store back then destroys the test's store.
        global_obj.reset();
        settings_store = std::move(saved);
        test_env::reset_services();
    }

    // Finishes the writer and checks the document with both readers.
    std::string finished(v3d_object& scene)
    {
        const io_error e = scene.finish();
        EXPECT_FALSE(e) << e.text;
        expect_well_formed(scene.scene_file());
        return scene.scene_file();
    }

    // Sets four fields and leaves the others of the element at their defaults.
    static grid_surface_element surface(const std::string& name, const std::string& grid_file, bool flat,
                                        double elevation)
    {
        grid_surface_element s;
        s.name = name;
        s.grid_file = grid_file;
        s.flat = flat;
        s.elevation = elevation;
        return s;
    }
    // The lines of a finished scene that holds the one surface.
    std::vector<std::string> scene_with(const grid_surface_element& s)
    {
        // The lines are read while the writer still exists, but after finish() has closed the
        // document.
        v3d_object scene;
        EXPECT_FALSE(scene.write_grid_surface(s));
        return raw_lines(finished(scene));
    }

    // A 3 x 3 grid from (100, 200) with spacings 10 and 20 whose nodes run
    // from 10 to 18, with two fault segments.
    std::string write_grid(const std::string& name, bool faults)
    {
        grid_dimensions d;
        d.xmin = 100, d.xspacing = 10, d.ncols = 3;
        d.ymin = 200, d.yspacing = 20, d.nrows = 3;
        grid_object g;
        g.set_dimensions(d);
        // Nodes grow by 3 along x and by 1 along y: node (0, 0) is 10, node (1, 0) is 13 and node
        // (2, 2) is 10 + 6 + 2 = 18. All nine values differ, so exchanged indices would show.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) g.set_node(i, j, 10 + i * 3 + j);
        if (faults) {
            g.has_faults = true;
            // Both segments lie on the diagonal of the grid, which spans 100 to 120 and 200 to
            // 240. The first runs from corner to corner and the second lies within it.
            g.faults = {{100, 200, 120, 240}, {105, 210, 115, 230}};
        }
        const std::string file = project + "/" + name;
        // EXPECT is used because the function returns a string; after a failed save the path is
        // still returned.
        EXPECT_FALSE(g.save_to_file(file));
        return file;
    }
};

} // namespace scene_test
