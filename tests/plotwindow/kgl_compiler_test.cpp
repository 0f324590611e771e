// The graphics command language compiler: each case compiles a small
// file and reads the plot back with the outside plot decoder, so that the
// records are checked against a second reading of the file format.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotwindow/kgl_compiler.h"
#include "tests/plotwindow/plotwindow_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotwindow_test::test_folder;
using test_env::source_root;

// What the outside decoder found. ok tells a valid plot without objects from one that could not be
// decoded, since records is empty in both cases.
struct decoded_plot {
    std::vector<QJsonObject> records;  // without signature, extents and layer
    QJsonObject extents;
    bool ok = false;
};

// Runs the Python decoder as a separate process and takes its JSON from standard output. Paths
// stand in single quotes for the shell, so they may hold blanks but not a single quote.
decoded_plot decode(const std::string& plot)
{
    const std::string json = test_env::command_output("/usr/bin/python3 '" +
                                                      (test_folder.parent_path() / "plotfile/decode_plot.py").string() +
                                                      "' '" + plot + "'");
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    decoded_plot out;
    // The decoder must write an explicit null error. A missing key reads as undefined, for which
    // isNull is false, so output that is not JSON at all also leaves ok false.
    out.ok = doc["error"].isNull() && doc.contains("records");
    for (const auto& r : doc["records"].toArray()) {
        const QJsonObject o = r.toObject();
        const int type = o["type"].toInt();
        if (type == 11) out.extents = o["fields"].toObject();
        // These records do not come from a drawing command. Leaving them out lets a test index the
        // records by the order of its commands, starting at 0.
        if (type == 0 || type == 11 || type == 400) continue;
        out.records.push_back(o);
    }
    return out;
}

// Turns a record's blob into lists of numbers, one list a point. The length is whatever the
// decoder gives: two for a polyline vertex, nine for a colour-filled triangle. A blob that is not
// an array gives an empty list.
std::vector<std::vector<double>> points_of(const QJsonObject& record)
{
    std::vector<std::vector<double>> out;
    for (const auto& p : record["blob"].toArray()) {
        std::vector<double> v;
        for (const auto& c : p.toArray()) v.push_back(c.toDouble());
        out.push_back(v);
    }
    return out;
}

// Gives each test fresh settings and a work folder, and runs texts through the compiler and the
// decoder. Tests call compile, check the record types first, and then look at single fields by
// index.
struct KglCompiler : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        program_folder = source_root();
        test_env::fresh_user_folder();
        open_settings();
        // The table paths go into the store that open_settings sets up, so they are written after
        // it and before any compile. The tables are those of the source tree, so the colour names
        // and symbol numbers in the tests must agree with them.
        settings_store->write_string("TABLES", "PATTERN_TABLE", source_root() + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source_root() + "System/ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
        folder = test_env::make_folder("kgl");
    }
    void TearDown() override
    {
        // The store is global, so it is dropped here; otherwise the next test would start with
        // this one's settings.
        settings_store.reset();
        test_env::reset_services();
    }

    // compiled is the compiler's own answer, plot is what the decoder read back, and messages are
    // the texts shown during the compile. A false compiled may still come with records, since a
    // stopped compile keeps what it wrote.
    struct result {
        bool compiled = false;
        decoded_plot plot;
        std::vector<std::string> messages;
    };
    // Writes the text to a file, compiles it and decodes the result. Every call uses the same two
    // file names, so a test may compile several texts in turn but must not count on an earlier
    // output file.
    result compile(const std::string& text)
    {
        const std::string input = folder + "in.agl";
        const std::string output = folder + "out.vs6";
        test_env::write_file(input, text);
        // Without this a compile that wrote nothing would be judged by the plot of the call before
        // it.
        fs::remove(output);
        result r;
        // The scope must exist before the compile starts, as it collects the messages shown while
        // it is alive.
        message_scope messages;
        r.compiled = compile_kgl_file(input, output);
        r.messages = messages.texts();
        r.plot = decode(output);
        // This holds for failed compiles too: a plot that stops at a bad entry must still be a
        // complete file that can be decoded.
        EXPECT_TRUE(r.plot.ok) << "the plot does not decode";
        return r;
    }
    static std::vector<int> types(const result& r)
    {
        std::vector<int> out;
        for (const auto& rec : r.plot.records) out.push_back(rec["type"].toInt());
        return out;
    }
    // An index past the end gives an empty object, whose fields then read as 0 or an empty text. A
    // check against 0 would pass on it, so the number of records has to be asserted beforehand.
    static QJsonObject fields(const result& r, size_t i)
    {
        return i < r.plot.records.size() ? r.plot.records[i]["fields"].toObject() : QJsonObject();
    }
};

// Record type numbers as the decoder reports them. They do not map one to one to commands: POLYGON
// and POLYLINE both write t_polyline, and TRICOLOR writes t_color_fill.
constexpr int t_triangle = 34, t_quad = 35, t_polyfill = 36, t_text = 37, t_circle = 38, t_scalebar = 40,
              t_symbol = 41, t_raster = 42, t_line = 43, t_polyline = 44, t_text_table = 45, t_grid = 46,
              t_color_fill = 47, t_color_legend = 48;

TEST_F(KglCompiler, EmptyFileGivesAValidPlotWithoutObjects)
{
    // Nothing to draw counts as success without a message. The plot must still decode, which
    // compile checks, so the file cannot simply be left empty or unwritten.
    for (const std::string text : {"", "\r\n\r\n", ": only a comment line\n{ and a brace comment\n"}) {
        const result r = compile(text);
        EXPECT_TRUE(r.compiled);
        EXPECT_TRUE(r.plot.records.empty());
        EXPECT_TRUE(r.messages.empty());
    }
}

TEST_F(KglCompiler, MissingInputWritesNothing)
{
    // The compiler is called directly because compile would first create the input and then expect
    // a plot that decodes.
    message_scope messages;
    EXPECT_FALSE(compile_kgl_file(folder + "absent.agl", folder + "absent.vs6"));
    EXPECT_FALSE(fs::exists(folder + "absent.vs6"));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"The input file [" + folder + "absent.agl] does not exist."}));
}

TEST_F(KglCompiler, AnUnwritableOutputIsAFailure)
{
    test_env::write_file(folder + "ok.agl", "LINE: 0 0 1 1\n");
    message_scope messages;
    // The input is good, so the missing output folder is the one cause of failure. The single
    // message has to name the output file, not the input.
    EXPECT_FALSE(compile_kgl_file(folder + "ok.agl", folder + "no/such/folder/out.vs6"));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find("out.vs6"), std::string::npos) << messages.texts()[0];
}

// The style state: COLOR takes its first field as a colour name or an
// integer; LINESTYLE gives width or dash style.
TEST_F(KglCompiler, ColourAndLineStyleReachTheLineType)
{
    // A colour is one integer with red in its lowest byte, so RED is 255 and 65280 is pure green.
    // For LINESTYLE a positive number is a width with style 0, and -1 to -4 is a dash style with
    // width 0. The unknown -7 leaves both at 0.
    struct row {
        const char* commands;
        int colour, width, style;
        bool warning;
    } rows[] = {
        {"COLOR: RED", 255, 1, 0, false},
        {"COLOR: DarkRed", 139, 1, 0, false},
        {"COLOR: 255", 255, 1, 0, false},
        {"COLOR: 255 0 0", 255, 1, 0, false},
        {"color: 65280", 65280, 1, 0, false},
        {"LINESTYLE: -3", 0, 0, 3, false},
        {"LINESTYLE: -1", 0, 0, 1, false},
        {"LINESTYLE: 4", 0, 4, 0, false},
        {"LINESTYLE: -7", 0, 0, 0, true},
        {"COLOR: 16711680\nLINESTYLE: -4", 16711680, 0, 4, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.commands);
        // Each case is a compile of its own, and the style starts anew in each: after the COLOR
        // cases, LINESTYLE: -3 alone gives colour 0 again. A lone COLOR leaves the width at its
        // starting value of 1.
        const result r = compile(std::string(c.commands) + "\nLINE: 0 0 1 1\n");
        EXPECT_TRUE(r.compiled);
        ASSERT_EQ(types(r), std::vector<int>{t_line});
        const QJsonObject f = fields(r, 0);
        EXPECT_EQ(f["line_type.colour"].toInt(), c.colour);
        EXPECT_EQ(f["line_type.width"].toInt(), c.width);
        EXPECT_EQ(f["line_type.style"].toInt(), c.style);
        EXPECT_EQ(f["layer"].toInt(), 0);
        // A bad line style number is a warning and the compile goes on. A line style that is not a
        // number stops it, as InvalidEntriesStopWithAPartialPlot shows.
        EXPECT_EQ(r.messages, c.warning ? std::vector<std::string>{"WARNING: Invalid linestyle!"}
                                        : std::vector<std::string>{});
    }
}

TEST_F(KglCompiler, KeywordsAreFoundByPrefixInTableOrder)
{
    // "CIRCLE:ABC" is a circle with its arguments after the blank;
    // COLOR_LEGEND works with or without a colon; unknown words and
    // stray number lines are skipped.
    const result r = compile("circle:abc 1 2 3\n"
                             "COLOR_LEGEND 0 0 10 10 0 100 10 T1\n"
                             "COLOR_LEGEND: 0 0 10 10 0 100 10 T2\n"
                             "FROBNICATE: 1 2 3\n"
                             "1 2 3 4\n"
                             "LINE:5 6 7 8\n"
                             "LINE: 0 0 2 2\n");
    EXPECT_TRUE(r.compiled);
    // Five records from seven lines: the unknown word and the stray numbers leave no record and do
    // not make the compile fail.
    ASSERT_EQ(types(r), (std::vector<int>{t_circle, t_color_legend, t_color_legend, t_line, t_line}));
    EXPECT_EQ(fields(r, 0)["x"].toDouble(), 1);
    EXPECT_EQ(fields(r, 0)["radius"].toDouble(), 3);
    EXPECT_EQ(fields(r, 1)["title"].toString(), "T1");
    EXPECT_EQ(fields(r, 2)["title"].toString(), "T2");
    // "LINE:5" has lost its first number to the keyword.
    EXPECT_EQ(fields(r, 3)["x1"].toDouble(), 6);
    EXPECT_EQ(fields(r, 3)["y1"].toDouble(), 7);
    EXPECT_EQ(fields(r, 3)["x2"].toDouble(), 8);
    // Three numbers are left for four coordinates, and the missing last one reads as 0 instead of
    // stopping the compile.
    EXPECT_EQ(fields(r, 3)["y2"].toDouble(), 0);
}

TEST_F(KglCompiler, PointListsEndAtBlankLinesBracesAndCommands)
{
    // POLYGON repeats its first vertex at the end, so three vertices come back as four. A command
    // that ends a list is itself carried out, which is why the LINE after a list still gives a
    // record. The numbers after the brace line are no longer part of any list and are skipped as
    // stray lines. first_points is compared with the first record alone.
    struct row {
        const char* name;
        const char* text;
        std::vector<int> types;
        std::vector<std::vector<double>> first_points;
    } rows[] = {
        {"polyline then line", "POLYLINE:\n0 0\n1 0\n1 1\nLINE: 0 0 1 1\n", {t_polyline, t_line},
         {{0, 0}, {1, 0}, {1, 1}}},
        {"polygon closes its ring", "POLYGON:\n0 0\n1 0\n1 1\n", {t_polyline}, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
        {"a brace line ends the list", "POLYLINE:\n0 0\n1 0\n{ comment\n5 5\n6 6\n", {t_polyline},
         {{0, 0}, {1, 0}}},
        {"a colon line is skipped", "POLYLINE:\n0 0\n: note\n1 0\n2 2\n\n", {t_polyline}, {{0, 0}, {1, 0}, {2, 2}}},
        {"a blank line ends the list", "POLYGON:\n0 0\n4 0\n4 4\n   \nLINE: 9 9 8 8\n", {t_polyline, t_line},
         {{0, 0}, {4, 0}, {4, 4}, {0, 0}}},
        {"one vertex writes no polyline", "POLYLINE:\n3 3\n", {}, {}},
        {"a polygon vertex without y writes nothing", "POLYGON:\n0 0\n1\n2 2\n", {}, {}},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const result r = compile(c.text);
        EXPECT_TRUE(r.compiled);
        EXPECT_EQ(types(r), c.types);
        // The type check above does not stop the test, so records may be empty here when a case
        // fails, and indexing it would crash the whole run.
        if (!c.first_points.empty() && !r.plot.records.empty()) {
            EXPECT_EQ(points_of(r.plot.records[0]), c.first_points);
        }
    }
}

TEST_F(KglCompiler, PolylineRecordsCarryTheFixedOptions)
{
    const result r = compile("COLOR: 255\nLINESTYLE: 3\nPOLYLINE:\n0 0\n1 1\n");
    ASSERT_EQ(types(r), std::vector<int>{t_polyline});
    const QJsonObject f = fields(r, 0);
    EXPECT_EQ(f["line_type.colour"].toInt(), 255);
    EXPECT_EQ(f["line_type.width"].toInt(), 3);
    // No command in the text sets the values from here on. They are what the compiler writes into
    // every polyline of its own accord, and another value would change how existing command files
    // are drawn.
    EXPECT_EQ(f["caption"].toString(), "");
    EXPECT_EQ(f["caption_colour"].toInt(), 0);
    EXPECT_EQ(f["caption_height"].toDouble(), 1.0);
    EXPECT_EQ(f["caption_opaque"].toInt(), 1);
    EXPECT_EQ(f["caption_background"].toInt(), 16777215);
    EXPECT_EQ(f["caption_spacing"].toDouble(), 100.0);
    EXPECT_EQ(f["elevation"].toDouble(), 0.0);
    EXPECT_EQ(f["smoothing"].toInt(), 0);
    EXPECT_EQ(f["embellishment"].toInt(), 0);
    EXPECT_EQ(f["embellishment_size"].toDouble(), 1.0);
    EXPECT_EQ(f["embellishment_spacing"].toDouble(), 10.0);
    EXPECT_EQ(f["symbol_number"].toInt(), 14);
}

TEST_F(KglCompiler, TextTableRowsAreTwoFieldsALine)
{
    const result r = compile("TEXT_TABLE: 0 0 10 5 My  Table\nA B\nC D\n  \nE F\n");
    EXPECT_TRUE(r.compiled);
    ASSERT_EQ(types(r), std::vector<int>{t_text_table});
    const QJsonObject f = fields(r, 0);
    // Runs of blanks in the title are reduced to one, as in a LABEL caption.
    EXPECT_EQ(f["title"].toString(), "My Table");
    EXPECT_EQ(f["left_justify"].toInt(), 2);
    EXPECT_EQ(f["right_justify"].toInt(), 0);
    EXPECT_EQ(f["border"].toInt(), 1);
    EXPECT_EQ(f["horz_dividers"].toInt(), 1);
    EXPECT_EQ(f["vert_divider"].toInt(), 1);
    const QJsonArray rows = r.plot.records[0]["blob"].toArray();
    // The line of two blanks ends the table, so "E F" is a stray line and not a third row. A line
    // of no length at all behaves differently, as the next compile shows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toArray()[0].toString(), "A");
    EXPECT_EQ(rows[0].toArray()[1].toString(), "B");
    EXPECT_EQ(rows[1].toArray()[0].toString(), "C");
    EXPECT_EQ(rows[1].toArray()[1].toString(), "D");

    // A zero-length line is skipped and ends nothing; quoted fields keep
    // their blanks; a row of one field ends the table.
    const result q = compile("TEXT_TABLE: 0 0 10 5 T\n\n\"Left one\" \"Right  two\"\nlonely\n");
    ASSERT_EQ(types(q), std::vector<int>{t_text_table});
    const QJsonArray qrows = q.plot.records[0]["blob"].toArray();
    // "lonely" has one field where a row needs two, so it closes the table without being stored,
    // and the compile still succeeds.
    ASSERT_EQ(qrows.size(), 1);
    EXPECT_EQ(qrows[0].toArray()[0].toString(), "Left one");
}

TEST_F(KglCompiler, LabelCaptionCollapsesBlanksAndKeepsSixtyCharacters)
{
    // Eighty characters are past the limit of 60. The text taken starts with the blank after the
    // height, so 59 of the x's are left. In the third label the blank, three letters and 56 of the
    // y's make 60, although two of those letters take two bytes each; a cut by bytes would leave
    // fewer y's.
    const std::string long_caption(80, 'x');
    const result r = compile("COLOR: 65280\nLABEL: 1 2 3 two  words   here\nLABEL: 0 0 1 " + long_caption +
                             "\nLABEL: 0 0 1 \xc3\xa9t\xc3\xa9" + std::string(70, 'y') + "\n");
    EXPECT_TRUE(r.compiled);
    ASSERT_EQ(types(r), (std::vector<int>{t_text, t_text, t_text}));
    const QJsonObject f = fields(r, 0);
    EXPECT_EQ(f["text"].toString(), "two words here");
    EXPECT_EQ(f["x"].toDouble(), 1);
    EXPECT_EQ(f["y"].toDouble(), 2);
    EXPECT_EQ(f["height"].toDouble(), 3);
    // LABEL reads a position, a height and the text. The angle and the two alignments are not in
    // the command and are the compiler's own values.
    EXPECT_EQ(f["angle"].toDouble(), 90);
    EXPECT_EQ(f["h_align"].toInt(), 0);
    EXPECT_EQ(f["v_align"].toInt(), 2);
    EXPECT_EQ(f["colour"].toInt(), 65280);
    EXPECT_EQ(f["opaque"].toInt(), 0);
    EXPECT_EQ(f["background"].toInt(), 16777215);
    // 60 characters of the rest of the line, its leading blank among them.
    EXPECT_EQ(fields(r, 1)["text"].toString().toStdString(), std::string(59, 'x'));
    // Characters, not bytes.
    EXPECT_EQ(fields(r, 2)["text"].toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9") + QString(56, 'y'));
}

TEST_F(KglCompiler, InvalidEntriesStopWithAPartialPlot)
{
    // A bad entry ends the compile, so the LINE after it gives no record, while what came before
    // stays in the plot. The line number leaves out skipped lines: in "lines counted as delivered"
    // LINE is 1 and LINESTYLE is 2. Lines of blanks and brace lines do count, which makes the next
    // case 4. An unreadable POLYFILL vertex keeps the vertices read before it, but with none read
    // there is no record.
    struct row {
        const char* name;
        const char* text;
        std::vector<int> types;
        int line;
    } rows[] = {
        {"linestyle not an integer", "LINE: 0 0 1 1\nLINESTYLE: thick\nLINE: 0 0 2 2\n", {t_line}, 2},
        {"symbol number missing", "LINE: 0 0 1 1\nSYMBOL: 1 1 2\nLINE: 0 0 2 2\n", {t_line}, 2},
        // Skipped empty and ':' lines are not counted.
        {"lines counted as delivered", "\n: a\n\nLINE: 0 0 1 1\n\n: b\nLINESTYLE: x\n", {t_line}, 2},
        {"blank lines are delivered", "   \nLINE: 0 0 1 1\n{c}\nLINESTYLE: x\n", {t_line}, 4},
        {"polyfill vertex unreadable", "POLYFILL: 3 2.5\n0 0\n1 0\nabc 1\nLINE: 0 0 1 1\n", {t_polyfill}, 4},
        {"polyfill with no vertex", "POLYFILL: 3 2.5\n\nLINE: 0 0 1 1\n", {}, 2},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.name);
        const result r = compile(c.text);
        EXPECT_FALSE(r.compiled);
        EXPECT_EQ(types(r), c.types);
        // back() needs at least one message, so this has to be an ASSERT.
        ASSERT_FALSE(r.messages.empty());
        // Finding the text at position 0 is a test for how the message starts. What follows the
        // tab is not checked, and the last message is taken because others may come before it.
        EXPECT_EQ(r.messages.back().rfind("Invalid entry on line " + std::to_string(c.line) + ":\r\n\t", 0), 0u)
            << r.messages.back();
    }
}

TEST_F(KglCompiler, PolyfillRecordHoldsPatternAndOutline)
{
    // POLYFILL takes a pattern number and a density, followed by the vertices. COLOR gives the
    // colour of both outline and pattern, and LINESTYLE the width of the outline.
    const result r = compile("COLOR: 255\nLINESTYLE: 2\nPOLYFILL: 7 1.5\n0 0\n2 0\n2 2\n");
    EXPECT_TRUE(r.compiled);
    ASSERT_EQ(types(r), std::vector<int>{t_polyfill});
    const QJsonObject f = fields(r, 0);
    EXPECT_EQ(f["fill"].toInt(), 0);
    EXPECT_EQ(f["fill_colour"].toInt(), 16777215);
    EXPECT_EQ(f["outline"].toInt(), 1);
    EXPECT_EQ(f["outline_type.colour"].toInt(), 255);
    EXPECT_EQ(f["outline_type.width"].toInt(), 2);
    EXPECT_EQ(f["pattern"].toInt(), 1);
    EXPECT_EQ(f["pattern_number"].toInt(), 7);
    EXPECT_EQ(f["pattern_type.colour"].toInt(), 255);
    EXPECT_EQ(f["pattern_density"].toDouble(), 1.5);
    // The ring is stored as given, three vertices in and three out; the closing vertex that
    // POLYGON adds is not added here.
    EXPECT_EQ(points_of(r.plot.records[0]), (std::vector<std::vector<double>>{{0, 0}, {2, 0}, {2, 2}}));
}

TEST_F(KglCompiler, SingleLineRecordsHoldTheirFixedValues)
{
    // The order of the commands matters: GRID runs before COLOR and so shows the starting style,
    // and SCALEBAR comes after GRID because it uses the extents reached by then.
    const result r = compile("GRID: 0 0 100 50 20 10 5 2.5\n"
                             "COLOR: 255\n"
                             "QUADFILL: 0 0 1 0 1 1 0 1\n"
                             "TRIFILL: 0 0 1 0 0 1\n"
                             "SCALEBAR: 0 0 100 0 0 1000 5 Scale  of km\n"
                             "SYMBOL: 5 6 2 12\n"
                             "SYMBOL: 5 6 2 400\n"
                             "TRICOLOR: 0 30 5\n"
                             "0 0 0 1 0 10 0 1 20\n"
                             "1 1 -1e27 2 1 5 1 2 5\n"
                             "1 1 1 2 1 5\n"
                             "COLOR_LEGEND 0 0 10 20 -5 50 5 Depth  (m)\n");
    EXPECT_TRUE(r.compiled);
    // Nine commands give seven records. COLOR only changes the state, and the symbol with number
    // 400 is left out without making the compile fail, unlike a symbol number that is missing.
    ASSERT_EQ(types(r),
              (std::vector<int>{t_grid, t_quad, t_triangle, t_scalebar, t_symbol, t_color_fill, t_color_legend}));

    // GRID gives both lower limits before the upper ones, then the spacings as major x, major y,
    // minor x, minor y.
    const QJsonObject g = fields(r, 0);
    EXPECT_EQ(g["x_min"].toDouble(), 0);
    EXPECT_EQ(g["x_max"].toDouble(), 100);
    EXPECT_EQ(g["y_min"].toDouble(), 0);
    EXPECT_EQ(g["y_max"].toDouble(), 50);
    EXPECT_EQ(g["major_x_spacing"].toDouble(), 20);
    EXPECT_EQ(g["major_y_spacing"].toDouble(), 10);
    EXPECT_EQ(g["minor_x_spacing"].toDouble(), 5);
    EXPECT_EQ(g["minor_y_spacing"].toDouble(), 2.5);
    for (const char* flag : {"plot_major_horz", "plot_minor_horz", "plot_major_vert", "plot_minor_vert"})
        EXPECT_EQ(g[flag].toInt(), 1) << flag;
    // No COLOR or LINESTYLE has run at this point, so the colour of the minor lines and the width
    // 2 of the major ones are the grid's own values, not the style state.
    for (const char* minor : {"minor_vert_type", "minor_horz_type"}) {
        EXPECT_EQ(g[QString(minor) + ".colour"].toInt(), 12632256);
        EXPECT_EQ(g[QString(minor) + ".width"].toInt(), 1);
    }
    for (const char* major : {"major_vert_type", "major_horz_type"}) {
        EXPECT_EQ(g[QString(major) + ".colour"].toInt(), 0);
        EXPECT_EQ(g[QString(major) + ".width"].toInt(), 2);
    }
    EXPECT_EQ(g["auto_intervals"].toInt(), 0);

    // Both fills take the colour set just before them, which was 0 while the grid was drawn.
    EXPECT_EQ(fields(r, 1)["colour"].toInt(), 255);
    EXPECT_EQ(fields(r, 1)["x3"].toDouble(), 1);
    EXPECT_EQ(fields(r, 2)["colour"].toInt(), 255);

    // SCALEBAR reads the start point, the end point, the two end values, a size and the title. The
    // shapes between GRID and this command lie inside the grid, so they do not change the extents
    // it uses.
    const QJsonObject s = fields(r, 3);
    EXPECT_EQ(s["end_x"].toDouble(), 100);
    EXPECT_EQ(s["start_value"].toDouble(), 0);
    EXPECT_EQ(s["end_value"].toDouble(), 1000);
    // The diagonal of the extents so far: the grid's 100 by 50.
    EXPECT_NEAR(s["reference_length"].toDouble(), std::hypot(100.0, 50.0), 1e-9);
    EXPECT_EQ(s["line_type.colour"].toInt(), 255);
    EXPECT_EQ(s["label_colour"].toInt(), 255);
    EXPECT_EQ(s["label_opaque"].toInt(), 0);
    EXPECT_EQ(s["labels_right"].toInt(), 1);
    EXPECT_EQ(s["end_caption"].toString(), "");
    EXPECT_EQ(s["label_size"].toDouble(), 5);
    EXPECT_EQ(s["labels_parallel"].toInt(), 1);
    // Ticks are a tenth of the label size: 5 gives 0.5. The one size in the command also serves
    // for the title.
    EXPECT_DOUBLE_EQ(s["tick_size"].toDouble(), 0.5);
    EXPECT_EQ(s["manual_intervals"].toInt(), 0);
    EXPECT_EQ(s["tick_interval"].toDouble(), 1.0);
    EXPECT_EQ(s["label_interval"].toDouble(), 1.0);
    EXPECT_EQ(s["title_colour"].toInt(), 0);
    EXPECT_EQ(s["title_size"].toDouble(), 5);
    EXPECT_EQ(s["title_parallel"].toInt(), 1);
    EXPECT_EQ(s["title"].toString(), "Scale of km");
    EXPECT_EQ(s["plot_labels"].toInt(), 1);
    EXPECT_EQ(s["decimals"].toInt(), 1);
    EXPECT_EQ(s["clip"].toInt(), 0);
    EXPECT_EQ(s["tick_style"].toInt(), 2);

    // SYMBOL reads a position, one size and the number, so width and height are both 2.
    const QJsonObject y = fields(r, 4);
    EXPECT_EQ(y["number"].toInt(), 12);
    EXPECT_EQ(y["width"].toDouble(), 2);
    EXPECT_EQ(y["height"].toDouble(), 2);
    EXPECT_EQ(y["rotation"].toDouble(), 0);
    EXPECT_EQ(y["line_type.colour"].toInt(), 255);

    // The three numbers of TRICOLOR are z_min, z_max and the contour interval. Each line below it
    // is a triangle of three x, y, z corners, nine numbers in all; a line of six therefore closes
    // the list and the legend after it is read as a command.
    const QJsonObject c = fields(r, 5);
    EXPECT_EQ(c["z_min"].toDouble(), 0);
    EXPECT_EQ(c["z_max"].toDouble(), 30);
    EXPECT_EQ(c["contour_interval"].toDouble(), 5);
    EXPECT_EQ(c["scheme"].toInt(), 2);
    EXPECT_EQ(c["false_colour"].toInt(), 255);
    EXPECT_EQ(c["true_colour"].toInt(), 16777215);
    EXPECT_EQ(c["table_name"].toString(), "");
    // The triangle with a null z is left out; the short line ends the list.
    EXPECT_EQ(points_of(r.plot.records[5]), (std::vector<std::vector<double>>{{0, 0, 0, 1, 0, 10, 0, 1, 20}}));

    // The last three numbers of COLOR_LEGEND are z_min, z_max and the interval, and the rest of
    // the line is the title with its blanks reduced.
    const QJsonObject l = fields(r, 6);
    EXPECT_EQ(l["title"].toString(), "Depth (m)");
    EXPECT_EQ(l["z_min"].toDouble(), -5);
    EXPECT_EQ(l["z_max"].toDouble(), 50);
    EXPECT_EQ(l["contour_interval"].toDouble(), 5);
    EXPECT_EQ(l["title_width"].toDouble(), 90);
    EXPECT_EQ(l["title_height"].toDouble(), 20);
    EXPECT_EQ(l["cell_width"].toDouble(), 25);
    EXPECT_EQ(l["cell_spacing"].toDouble(), 5);
    EXPECT_EQ(l["left_margin"].toDouble(), 5);
    EXPECT_EQ(l["centre_margin"].toDouble(), 5);
    EXPECT_EQ(l["right_margin"].toDouble(), 5);
    EXPECT_EQ(l["scheme"].toInt(), 2);
    EXPECT_EQ(l["false_colour"].toInt(), 16777215);
    EXPECT_EQ(l["true_colour"].toInt(), 255);
    EXPECT_EQ(l["plot_rectangles"].toInt(), 1);
    EXPECT_EQ(l["plot_ticks"].toInt(), 1);
    EXPECT_EQ(l["manual_decimals"].toInt(), 0);
    EXPECT_EQ(l["decimals"].toInt(), 0);
    EXPECT_EQ(l["border_type.width"].toInt(), 1);
}

TEST_F(KglCompiler, RasterFullPathsAndProjectNames)
{
    const std::string png = folder + "pixel.png";
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
    // The size is taken from the file on disk once it is saved, because the length of the PNG
    // depends on the encoder and cannot be written here as a constant.
    const int png_bytes = static_cast<int>(fs::file_size(png));
    const result r = compile("RASTER: 0 0 10 10 " + png + "\nRASTER: 0 0 10 10 missing.png\nLINE: 0 0 1 1\n");
    EXPECT_TRUE(r.compiled);
    // The picture that cannot be found leaves no record, but the compile succeeds and goes on to
    // the LINE.
    ASSERT_EQ(types(r), (std::vector<int>{t_raster, t_line}));
    const QJsonObject f = fields(r, 0);
    EXPECT_EQ(f["file_name"].toString().toStdString(), png);
    EXPECT_EQ(f["clipped"].toInt(), 0);
    EXPECT_EQ(f["border"].toInt(), 0);
    EXPECT_EQ(f["stretch"].toInt(), 1);
    EXPECT_EQ(f["clip.right"].toInt(), 0);
    // The record carries the image data itself beside the name, and its byte count must equal the
    // size of the whole PNG file.
    EXPECT_EQ(r.plot.records[0]["blob"].toObject()["bytes"].toInt(), png_bytes);
}

TEST_F(KglCompiler, UnreadableNumbersAreReportedAndReadAsZero)
{
    // An unreadable coordinate is reported once and read as 0, and the compile goes on. This is
    // milder than for LINESTYLE and SYMBOL, where an unreadable integer stops it.
    const result r = compile("CIRCLE: 1 two 3\n");
    EXPECT_TRUE(r.compiled);
    ASSERT_EQ(types(r), std::vector<int>{t_circle});
    EXPECT_EQ(fields(r, 0)["y"].toDouble(), 0);
    EXPECT_EQ(fields(r, 0)["filled"].toInt(), 0);
    EXPECT_EQ(fields(r, 0)["perimeter"].toInt(), 1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("in.agl"), std::string::npos) << r.messages[0];
}

TEST_F(KglCompiler, HostileInputGivesMessagesNotCrashes)
{
    // A very long line, a 300-character text, a long list and control bytes.
    std::string text = "LABEL: 0 0 1 " + std::string(300, 'q') + "\n";
    // The title of 400 characters and the cells of 300 are each expected to come back cut to 255.
    // The empty line after the row ends nothing, so it is the POLYLINE line that closes the table,
    // and it is still carried out as a command.
    text += "TEXT_TABLE: 0 0 1 1 " + std::string(400, 't') + "\n" + std::string(300, 'a') + " " + std::string(300, 'b') +
            "\n\n";
    text += "POLYLINE:\n";
    // Twenty thousand vertices must all arrive, so a point list may not be held in a buffer of
    // fixed size.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
    // These numbers lie outside the range of a double or are not numbers, with control bytes among
    // them. The test does not say what record results, only that the compile gets past this line.
    text += "LINE: 1e400 -1e400 nan\x01\x02 5\n";
    text += std::string(200000, '7') + "\n";
    text += "SYMBOL: 1 1 1 99999999999\n";
    const result r = compile(text);
    EXPECT_FALSE(r.compiled);  // the symbol number does not fit an integer
    const std::vector<int> t = types(r);
    // The count is a lower bound because the record of the odd LINE is left open. It must be an
    // ASSERT, since records 1 and 2 are indexed below.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], t_text);
    EXPECT_EQ(fields(r, 1)["title"].toString().size(), 255);
    EXPECT_EQ(r.plot.records[1]["blob"].toArray()[0].toArray()[0].toString().size(), 255);
    EXPECT_EQ(r.plot.records[2]["blob"].toArray().size(), 20000);
}

} // namespace
