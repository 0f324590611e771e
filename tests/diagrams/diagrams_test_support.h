/*
 * Gives the diagram tests known input and an independent check on the output. Settings go into a
 * store that the fixture installs as the global one, table data is served through a cell callback,
 * and plots or statistics are checked by Python scripts that answer in JSON. A script that fails
 * marks the test as failed and yields an empty object, so callers carry on and must not take an
 * empty answer for a result. The fixture sets the global store aside before a test and puts it
 * back afterwards, and in between any message the test did not announce counts as a failure.
 */
#pragma once
// What the diagrams tests share: the outside reference programs (python3
// with numpy and scipy, the plot decoder of the plot-file tests), and a
// settings store with the libraries of the source tree.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/settings_store.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace diagrams_test {

inline std::filesystem::path source_root()
{
    // For a path that ends in a slash, parent_path only removes the slash: "/src/" becomes "/src".
    // Without the closing slash it would remove the last folder instead.
    return std::filesystem::path(test_env::source_root()).parent_path();
}

// Runs /usr/bin/python3 on the script with the arguments, the input on
// its standard input, and gives its standard output read as JSON.
inline QJsonObject run_python(const std::filesystem::path& script, const QStringList& arguments,
                              const QByteArray& input = {})
{
    QProcess python;
    python.start("/usr/bin/python3", QStringList{QString::fromStdString(script.string())} + arguments);
    // The waits block, so no event loop is needed: up to 60 seconds for the start and 120 for the
    // run.
    if (!python.waitForStarted(60000)) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    // Closing the channel gives the script the end of its input; one that reads standard input to
    // the end would otherwise wait until the timeout.
    python.closeWriteChannel();
    // A timeout and a non-zero exit code are treated alike. After a timeout the QProcess
    // destructor kills the script that is still running.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << script.filename().string() << " failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    // Output that is not valid JSON, or whose top level is not an object, gives an empty object
    // here without a failure of its own.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

inline QJsonObject reference_statistics(const QJsonObject& request)
{
    return run_python(source_root() / "tests/diagrams/reference_statistics.py", {},
                      QJsonDocument(request).toJson(QJsonDocument::Compact));
}

// The plot decoder's reading of a plot file.
inline QJsonObject decode_plot(const std::string& plot)
{
    // The path is the script's only argument; its standard input is empty and closed at once.
    return run_python(source_root() / "tests/plotfile/decode_plot.py", {QString::fromStdString(plot)});
}

// The records of one type in a plot read back, in file order.
inline std::vector<plotfile_test::record> of_type(const plotfile_test::plot_contents& p, uint16_t type)
{
    // The matching records are copied, so the result stays valid after the plot contents are gone.
    std::vector<plotfile_test::record> out;
    for (const plotfile_test::record& r : p.records)
        if (r.type == type) out.push_back(r);
    return out;
}

// The settings the diagrams read, as a user would leave them: every key
// present, so that a test sees a message only when the code under test
// shows one. Tests overwrite what they are about.
inline void write_diagram_settings(ini_store& store)
{
    // Absolute paths into the source tree, so the tables are found whatever the working directory
    // is.
    const std::string system = (source_root() / "System").string() + "/";
    store.write_string("TABLES", "PATTERN_TABLE", system + "ov_pat.pat");
    store.write_string("TABLES", "SYMBOL_TABLE", system + "ov_sym.sym");
    store.write_string("TABLES", "COLOR_NAME_TABLE", system + "color_names.tab");
    store.write_string("TABLES", "SYMBOL_RANGE_TABLE", "");
    const std::vector<std::pair<std::string, std::string>> univariate = {
        {"MIN_FILTER", "0"}, {"MIN_FILTER_CUTOFF", "0"}, {"MAX_FILTER", "0"}, {"MAX_FILTER_CUTOFF", "0"}};
    for (const auto& [k, v] : univariate) store.write_string("UNIVARIATE", k, v);
    // The starting point is a linear axis with fixed bins 2 wide, and with titles, labels and
    // statistics switched off, so a test turns on just what it checks. The four class colours
    // differ from one another, which lets a test tell the class from a column's colour.
    const std::vector<std::pair<std::string, std::string>> histogram = {
        {"LOG_SCALE", "0"}, {"LOG_AUTOMATIC_BINS", "0"}, {"LOG_BIN_NUMBER", "10"}, {"LOG_BIN_SIZE", "1"},
        {"LINEAR_AUTO_BINS", "0"}, {"LINEAR_BIN_WIDTH", "2"}, {"PRIMARY_TITLE", ""},
        {"PRIMARY_TITLE_FONT", "Arial/4/0/90"}, {"SECONDARY_TITLE", ""}, {"SECONDARY_TITLE_FONT", "Arial/3/0/90"},
        {"PLOT_STATISTICS", "0"}, {"STATISTICS_FONT", "Arial/2/255/90"}, {"PLOT_X_AXIS_LABELS", "0"},
        {"X_AXIS_FONT", "Arial/2/0/90"}, {"PLOT_Y_AXIS_LABELS", "0"}, {"Y_AXIS_FONT", "Arial/2/0/90"},
        {"PLOT_PERCENTAGES", "0"}, {"COLOR_SCHEME", "0"}, {"MONOCHROME_COLOR", "12632256"},
        {"BACKGROUND_COLOR", "65280"}, {"SLIGHT_COLOR", "65535"}, {"MODERATE_COLOR", "33023"},
        {"STRONG_COLOR", "255"}, {"MAX_SD", "3"}, {"VERBOSE_STATISTICS", "0"}, {"CONFIRM_RANGE", "0"}};
    for (const auto& [k, v] : histogram) store.write_string("HISTOGRAM", k, v);

    // Sets all three columns to 0 first; the next two lines then replace X and Y, so only Z_COLUMN
    // stays 0.
    for (const char* k : {"X_COLUMN", "Y_COLUMN", "Z_COLUMN"}) store.write_string("MAP", k, "0");
    store.write_string("MAP", "X_COLUMN", "1");
    store.write_string("MAP", "Y_COLUMN", "2");
    store.write_string("SYMAP", "PLOT_SYMBOLS", "0");
    store.write_string("SYMAP", "UNISYM_SYMBOL", "14/0");
    store.write_string("SYMAP", "COLMSYM_SYMBOL_COLUMN", "0");
    // Key names are put together from the symbol kind: UNISYM gives PLOT_UNISYM, UNISYM_FIXED,
    // UNISYM_FIXED_SIZE and so on. A new suffix in one of the inner lists is written for all three
    // kinds.
    for (const char* p : {"UNISYM", "COLMSYM", "CIRCSYM"}) {
        const std::string prefix = p;
        store.write_string("SYMAP", "PLOT_" + prefix, "0");
        for (const char* k : {"_FIXED", "_LINEAR"}) store.write_string("SYMAP", prefix + k, "0");
        for (const char* k : {"_FIXED_SIZE", "_Z_COLUMN", "_SCALER", "_MIN", "_MAX"})
            store.write_string("SYMAP", prefix + k, "0");
    }
    for (const char* k : {"CIRCSYM_PERIMETER_THICKNESS", "FILL_CIRCSYM", "MONOCHROME_CIRCSYM",
                          "MONOCHROME_CIRCSYM_COLOR", "CIRCSYM_COLOR_COLUMN", "PLOT_TABSYM", "TABSYM_Z_COLUMN"})
        store.write_string("SYMAP", k, "0");
    for (const char* k : {"PLOT_LABELS", "AUTO_OFFSET", "ORIENTATION", "FONT_SIZE", "OFFSET", "PERIMETER_POINTER",
                          "PERIMETER_FRAME", "FRAME_COLOR", "FRAME_THICKNESS", "PERIMETER_LEADER", "LEADER_COLOR",
                          "LEADER_THICKNESS"})
        store.write_string("RADLAB", k, "0");
    // The labels are numbered from 1 to 8, with the number at the end of the key, such as
    // COLUMN_3. Prefix and suffix are texts, so they are left empty: a "0" there would be a
    // character and not an off switch.
    for (int n = 1; n <= 8; ++n) {
        const std::string i = std::to_string(n);
        for (const char* k : {"PLOT_", "COLUMN_", "FOREGROUND_", "OPAQUE_", "BACKGROUND_"})
            store.write_string("RADLAB", k + i, "0");
        store.write_string("RADLAB", "PREFIX_" + i, "");
        store.write_string("RADLAB", "SUFFIX_" + i, "");
    }

    // X and Y come from columns 1 and 2, on linear axes in a diagram 100 wide and 50 high. The
    // manual ranges and subdivisions are all 0, and their MANUAL switches are off.
    const std::vector<std::pair<std::string, std::string>> scattergram = {
        {"X_COLUMN", "1"}, {"Y_COLUMN", "2"}, {"LOG_X", "0"}, {"LOG_Y", "0"}, {"PLOT_CONNECTORS", "0"},
        {"CONNCETOR_LTYPE", "SOLID/1/0"}, {"PLOT_SMOOTHIE", "0"}, {"SMOOTHING_FACTOR", "1"},
        {"SMOOTHIE_LTYPE", "SOLID/1/0"}, {"PLOT_REGRESSION", "0"}, {"REGRESSION_LTYPE", "SOLID/1/255"},
        {"SHOW_REGRESSION_REPORT", "0"}, {"PLOT_BORDER_ANNOTATION", "0"}, {"PLOT_MAJOR_HORS", "0"},
        {"MAJOR_HOR_LTYPE", "SOLID/1/0"}, {"PLOT_MAJOR_VERTS", "0"}, {"MAJOR_VERT_LTYPE", "SOLID/1/0"},
        {"PLOT_MINOR_HORS", "0"}, {"MINOR_HOR_LTYPE", "DOT/1/0"}, {"PLOT_MINOR_VERTS", "0"},
        {"MINOR_VERT_LTYPE", "DOT/1/0"}, {"DIAGRAM_WIDTH", "100"}, {"DIAGRAM_HEIGHT", "50"},
        {"MANUAL_RANGE", "0"}, {"X_MIN_RANGE", "0"}, {"X_MAX_RANGE", "0"}, {"Y_MIN_RANGE", "0"},
        {"Y_MAX_RANGE", "0"}, {"MANUAL_SUBDIVISIONS", "0"}, {"X_MINOR_SUBDIVISIONS", "0"},
        {"X_MAJOR_SUBDIVISIONS", "0"}, {"Y_MINOR_SUBDIVISIONS", "0"}, {"Y_MAJOR_SUBDIVISIONS", "0"},
        {"PLOT_POLYNOMIAL", "0"}, {"POLYNOMIAL_ORDER", "2"}, {"POLYNOMIAL_LTYPE", "SOLID/1/16711680"},
        {"SHOW_POLYNOMIAL_REPORT", "0"}};
    for (const auto& [k, v] : scattergram) store.write_string("SCATTERGRAM", k, v);
    // Each side gets the same nine keys with its name built in. The titles differ ("WEST title",
    // "EAST title"), so a title found in a plot tells which side it belongs to.
    for (const char* side : {"WEST", "EAST", "SOUTH", "NORTH"}) {
        const std::string p = side;
        store.write_string("SCATTERGRAM", "PLOT_" + p + "_AXIS", "0");
        store.write_string("SCATTERGRAM", p + "_PLOT_TICKS", "0");
        store.write_string("SCATTERGRAM", p + "_TICK_SIZE", "2");
        store.write_string("SCATTERGRAM", p + "_TICK_COLOR", "0");
        store.write_string("SCATTERGRAM", p + "_PLOT_LABELS", "0");
        store.write_string("SCATTERGRAM", p + "_LABEL_FONT", "Arial/2/0/90");
        store.write_string("SCATTERGRAM", p + "_PLOT_TITLE", "0");
        store.write_string("SCATTERGRAM", p + "_TITLE_FONT", "Arial/3/0/90");
        store.write_string("SCATTERGRAM", p + "_TITLE", p + " title");
    }
}

// A datasheet of rows of cells (row 0 the titles, column 0 the row
// numbers, which the rows here leave out: cells[r][c - 1] is column c).
struct sheet {
    std::vector<std::vector<std::string>> rows;
    // The callback keeps a pointer to this sheet, so the sheet must outlive the cells and must not
    // be moved meanwhile. The row count is taken now: rows added later can be read but are not
    // counted.
    datasheet_cells cells() const
    {
        datasheet_cells d;
        d.row_count = static_cast<int>(rows.size());
        d.cell = [this](int column, int row) -> std::string {
            // Any position outside the data gives an empty text. With the rows {"A", "B"} and
            // {"1"}, column 2 of row 1 is empty because that row has one cell, and column 0 is
            // always empty because no row numbers are stored.
            if (row < 0 || row >= static_cast<int>(rows.size()) || column < 1) return {};
            const auto& r = rows[static_cast<size_t>(row)];
            return column <= static_cast<int>(r.size()) ? r[static_cast<size_t>(column - 1)] : std::string();
        };
        return d;
    }
};

// A fresh user folder with the program folder at the source tree, a
// settings store of write_diagram_settings and a message scope; the
// tests expect no message unless they say so.
struct diagrams_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::string folder;

    void SetUp() override
    {
        program_folder = source_root().string() + "/";
        folder = test_env::fresh_user_folder();
        // Leaves the global store null for a moment, until the next line installs the test's own.
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        write_diagram_settings(*settings_store);
        messages = std::make_unique<message_scope>();
    }
    void TearDown() override
    {
        // Must come before the scope is released, since the messages are kept in it.
        if (!messages->messages.empty() && !expect_messages)
            ADD_FAILURE() << "unexpected message: " << messages->texts().front();
        messages.reset();
        // The services are reset while the test's store is still installed; the saved store
        // returns last.
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }
    // A test that provokes messages sets this to true and then checks them itself. Each test has
    // its own fixture object, so the value does not carry over to the next one.
    bool expect_messages = false;
};

} // namespace diagrams_test
