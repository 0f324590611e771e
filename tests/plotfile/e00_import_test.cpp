// Arc import from E00 text. The fixtures of tests/data/e00 are imported
// and their polylines compared with what GDAL's ogrinfo reads from the
// same files; further cases written here check values worked by hand,
// the records' fields, the status lines, and malformed files giving their
// error codes and line numbers.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/e00_import.h"
#include "plotfile/plot_format.h"
#include "plotfile/record_file.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using polyline = std::vector<xy_point>;

using plotfile_test::source_root;

std::string e00_fixture(const std::string& name)
{
    return test_env::data_folder() + "/e00/" + name;
}

// The plot read back with the record reader.
struct walked_plot {
    bool valid = false;
    std::vector<uint16_t> types;
    std::vector<polyline> polylines;
    std::vector<plot_polyline_payload> payloads;
};

walked_plot walk_e00_plot(const std::string& path)
{
    walked_plot out;
    if (!fs::exists(path)) return out;
    file_object file;
    file.file_name = path;
    file.load();
    plot_extents_payload extents;
    if (!read_plot_start(file, extents)) return out;
    plot_record_view rec;
    std::string error;
    plot_read_result r;
    while ((r = read_plot_record(file, rec, error)) == plot_read_result::record) {
        out.types.push_back(rec.type);
        if (rec.type != plot_polyline_type) continue;
        plot_polyline_payload p;
        decode_payload(rec, p);
        out.payloads.push_back(p);
        polyline pts(rec.blob.size() / sizeof(xy_point));
        std::memcpy(pts.data(), rec.blob.data(), pts.size() * sizeof(xy_point));
        out.polylines.push_back(pts);
    }
    out.valid = r == plot_read_result::end;
    return out;
}

using plotfile_test::status_lines;


struct import_run {
    bool ok = false;
    int code = 0;
    int64_t line = 0;
    std::string e00;
    std::string plot;
    std::string error;  // the text of the import's error
    std::vector<std::string> messages;
    std::vector<std::string> status;
    TStatusState final_state = TStatusState::reset;
    walked_plot result;
};

// The settings that name the libraries, as the program's defaults do.
struct e00_import_fixture : ::testing::Test {
    TStatusMonitor monitor;
    status_lines panel;
    TStatusMonitor* old_monitor = nullptr;
    std::string folder;

    void SetUp() override
    {
        program_folder = source_root();
        test_env::fresh_user_folder();
        open_settings();
        settings_store->write_string("TABLES", "PATTERN_TABLE", plotfile_test::system_folder() + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", plotfile_test::system_folder() + "ov_sym.sym");
        monitor.SetPanel(&panel);
        old_monitor = current_status_monitor;
        current_status_monitor = &monitor;
        folder = test_env::make_folder("e00");
    }
    void TearDown() override
    {
        current_status_monitor = old_monitor;
        settings_store.reset();
    }

    import_run run_file(const std::string& e00, const std::string& plot = {})
    {
        import_run run;
        run.e00 = e00;
        run.plot = plot.empty() ? folder + fs::path(e00).stem().string() + ".vs6" : plot;
        panel.lines.clear();
        message_scope recorder;
        {
            TOVArcImport importer(run.e00, run.plot, 255, 1, 2);
            const io_error failure = importer.Import();
            run.ok = !failure.failed();
            run.error = failure.text;
            run.code = importer.error_code();
            run.line = importer.error_line();
        }
        run.messages = recorder.texts();
        run.status = panel.lines;
        run.final_state = monitor.GetState();
        run.result = walk_e00_plot(run.plot);
        return run;
    }

    import_run run_text(const std::string& name, const std::string& text)
    {
        const std::string path = folder + name + ".e00";
        test_env::write_file(path, text);
        return run_file(path);
    }
};

std::string error_box(int code, int64_t line, const std::string& file)
{
    return "Error " + std::to_string(code) + " on line " + std::to_string(line) + " of file " + file + " : " +
           TOVArcImport::error_text(code);
}

void expect_points(const std::vector<polyline>& got, const std::vector<polyline>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t a = 0; a < want.size(); ++a) {
        ASSERT_EQ(got[a].size(), want[a].size()) << "arc " << a;
        for (size_t i = 0; i < want[a].size(); ++i) {
            EXPECT_EQ(got[a][i].x, want[a][i].x)
                << std::setprecision(17) << "arc " << a << " point " << i << ": x " << got[a][i].x;
            EXPECT_EQ(got[a][i].y, want[a][i].y)
                << std::setprecision(17) << "arc " << a << " point " << i << ": y " << got[a][i].y;
        }
    }
}

// ------------------------------------------------------------ ogrinfo

struct ogr_reading {
    bool opened = false;
    std::vector<polyline> arcs;  // the ARC layer's line strings in order
    std::string output;
};

bool parse_c_number(std::string_view text, double& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// "LINESTRING (x y,x y,...)" as points; false for anything else.
bool parse_linestring(const std::string& line, polyline& points)
{
    const std::string head = "LINESTRING (";
    const size_t start = line.find(head);
    const size_t close = line.rfind(')');
    if (start == std::string::npos || close == std::string::npos || close < start + head.size()) return false;
    std::stringstream body(line.substr(start + head.size(), close - start - head.size()));
    std::string vertex;
    while (std::getline(body, vertex, ',')) {
        const size_t blank = vertex.find(' ');
        xy_point p;
        if (blank == std::string::npos || !parse_c_number(std::string_view(vertex).substr(0, blank), p.x) ||
            !parse_c_number(std::string_view(vertex).substr(blank + 1), p.y))
            return false;
        points.push_back(p);
    }
    return true;
}

// Runs ogrinfo -al on the file. A missing ogrinfo fails the calling test.
ogr_reading read_with_ogrinfo(const std::string& path)
{
    ogr_reading out;
    QProcess ogrinfo;
    ogrinfo.setProcessChannelMode(QProcess::MergedChannels);
    ogrinfo.start("ogrinfo", {"-al", "-q", QString::fromStdString(path)});
    if (!ogrinfo.waitForStarted(30000)) {
        ADD_FAILURE() << "ogrinfo (package gdal-bin) could not be started: " << ogrinfo.errorString().toStdString()
                      << "; run scripts/install-deps";
        return out;
    }
    ogrinfo.waitForFinished(120000);
    out.output = ogrinfo.readAllStandardOutput().toStdString();
    out.opened = ogrinfo.exitStatus() == QProcess::NormalExit && ogrinfo.exitCode() == 0;
    std::stringstream lines(out.output);
    std::string line, layer;
    while (std::getline(lines, line)) {
        if (line.rfind("Layer name: ", 0) == 0) {
            layer = line.substr(12);
        } else if (layer == "ARC" && line.find("LINESTRING") != std::string::npos) {
            polyline points;
            if (!parse_linestring(line, points)) ADD_FAILURE() << "ogrinfo line not understood: " << line;
            out.arcs.push_back(points);
        }
    }
    return out;
}

// Whether the value is a single-precision number: at most 24 significant
// bits and within the single range.
bool is_single_value(double v)
{
    if (v == 0) return true;
    int exponent = 0;
    const double mantissa = std::frexp(v, &exponent);  // 0.5 <= |m| < 1
    const double scaled = std::ldexp(mantissa, 24);
    return std::abs(v) <= 3.4028234663852886e38 && exponent > -125 && scaled == std::trunc(scaled);
}

// Half a single-precision step at the value.
double half_single_step(double v)
{
    int exponent = 0;
    std::frexp(v, &exponent);
    return std::ldexp(1.0, exponent - 25);
}

enum class precision { single, full };

// Our coordinate against GDAL's: GDAL keeps the text's double; a
// single-precision section gives its nearest single-precision value, a
// double-precision one the value itself (ogrinfo prints 15 digits).
void expect_close(double ours, double gdal, precision p, const std::string& where)
{
    if (p == precision::single) {
        EXPECT_TRUE(is_single_value(ours)) << where << std::setprecision(17) << ": " << ours;
        EXPECT_LE(std::abs(ours - gdal), half_single_step(gdal))
            << where << std::setprecision(17) << ": ours " << ours << ", ogrinfo " << gdal;
    } else {
        EXPECT_LE(std::abs(ours - gdal), 1e-15 + 1e-14 * std::abs(gdal))
            << where << std::setprecision(17) << ": ours " << ours << ", ogrinfo " << gdal;
    }
}

} // namespace

// ----------------------------------------------------- against ogrinfo

// Every fixture is read by both. GDAL keeps arcs of one point, which we
// do not write; it reads past some faults that stop our import (then our
// arcs are the first of its arcs) and refuses some files outright.
TEST_F(e00_import_fixture, PolylinesAgreeWithOgrinfo)
{
    enum class gdal_reads { same_arcs, more_arcs, refuses };
    const struct {
        const char* file;
        precision prec;
        int code;       // 0 for a successful import
        int64_t line;   // the error line
        size_t arcs;    // polylines written
        gdal_reads gdal;
    } cases[] = {
        {"single_precision.e00", precision::single, 0, -1, 3, gdal_reads::same_arcs},
        {"double_precision.e00", precision::full, 0, -1, 2, gdal_reads::same_arcs},
        {"odd_count.e00", precision::single, 0, -1, 4, gdal_reads::same_arcs},
        {"no_arc.e00", precision::single, 0, -1, 0, gdal_reads::same_arcs},
        {"after_skipped.e00", precision::single, 0, -1, 2, gdal_reads::same_arcs},
        {"bad_precision.e00", precision::single, 1001, 2, 0, gdal_reads::refuses},
        {"bad_arc_header.e00", precision::single, 1001, 5, 1, gdal_reads::more_arcs},
        {"bad_coordinate.e00", precision::single, 1002, 6, 1, gdal_reads::more_arcs},
        {"truncated_arc.e00", precision::single, 1002, 8, 1, gdal_reads::same_arcs},
        {"missing_closing_line.e00", precision::single, 1000, 7, 2, gdal_reads::same_arcs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const import_run run = run_file(e00_fixture(c.file));
        EXPECT_EQ(run.ok, c.code == 0);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.line, c.line);
        ASSERT_TRUE(run.result.valid);
        ASSERT_EQ(run.result.polylines.size(), c.arcs);

        const ogr_reading gdal = read_with_ogrinfo(run.e00);
        if (c.gdal == gdal_reads::refuses) {
            EXPECT_FALSE(gdal.opened) << gdal.output;
            EXPECT_NE(gdal.output.find("Unable to open datasource"), std::string::npos) << gdal.output;
            continue;
        }
        ASSERT_TRUE(gdal.opened) << gdal.output;
        std::vector<polyline> lines;
        for (const polyline& arc : gdal.arcs)
            if (arc.size() >= 2) lines.push_back(arc);
        if (c.gdal == gdal_reads::same_arcs) {
            ASSERT_EQ(lines.size(), c.arcs) << gdal.output;
        } else {
            ASSERT_GT(lines.size(), c.arcs) << gdal.output;
        }
        for (size_t a = 0; a < c.arcs; ++a) {
            const polyline& ours = run.result.polylines[a];
            ASSERT_EQ(ours.size(), lines[a].size()) << "arc " << a;
            for (size_t i = 0; i < ours.size(); ++i) {
                const std::string where = "arc " + std::to_string(a) + " point " + std::to_string(i);
                expect_close(ours[i].x, lines[a][i].x, c.prec, where + " x");
                expect_close(ours[i].y, lines[a][i].y, c.prec, where + " y");
            }
        }
    }
}

// ----------------------------------------------------- worked values

// 1234567.89 lies between the single-precision neighbours 1234567.875 and
// 1234568 (steps of 0.125 between 2^20 and 2^21) and is kept as the
// nearer one; the one-point arc writes nothing. A double-precision
// section keeps every digit.
TEST_F(e00_import_fixture, CoordinatesKeepTheirSectionsPrecision)
{
    const import_run single = run_file(e00_fixture("single_precision.e00"));
    ASSERT_TRUE(single.ok);
    expect_points(single.result.polylines,
                  {{{1, 2}, {3, 4}, {1234567.875, 5}},
                   {{-15.5, 0.001f}, {-250.125, -3.0e-5f}, {6.4e5, -7.25e4}, {12.5, -0.5}, {9.875, 0.001f}},
                   {{0.1f, 0.2f}, {0.3f, 0.4f}}});

    const import_run full = run_file(e00_fixture("double_precision.e00"));
    ASSERT_TRUE(full.ok);
    expect_points(full.result.polylines,
                  {{{1234567.89012345, -1.23456789012345e-4}, {5123456.78901234, 612345.678901234}, {-2.5, 3}},
                   {{0.1, 0.2}, {987654321.123456, 7}, {1e-10, -1e-10}, {0.3, 0.7}}});
}

// Each section keeps its own precision within one file; a CR LF file
// reads as its LF twin.
TEST_F(e00_import_fixture, PrecisionChangesWithTheSectionAndLineEndsDoNotMatter)
{
    const std::string text =
        "EXP  0 /T/MIXED.E00\n"
        "ARC  2\n"
        "         1         1         1         2         0         0         2\n"
        " 1.2345679E+06 2.0000000E+00 3.0000000E-01 4.0000000E+00\n"
        "        -1         0         0         0         0         0         0\n"
        "ARC  3\n"
        "         1         1         1         2         0         0         2\n"
        " 1.23456789012345E+06 2.00000000000000E+00\n"
        " 3.00000000000000E-01 4.00000000000000E+00\n"
        "        -1         0         0         0         0         0         0\n"
        "EOS\n";
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string cr = text;
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    for (const auto& [name, body] : {std::pair{"lf", text}, std::pair{"crlf", crlf}, std::pair{"cr", cr}}) {
        SCOPED_TRACE(name);
        const import_run run = run_text(name, body);
        ASSERT_TRUE(run.ok) << run.code;
        expect_points(run.result.polylines,
                      {{{1234567.875, 2}, {0.3f, 4}}, {{1234567.89012345, 2}, {0.3, 4}}});
    }
}

// Every arc is a polyline on layer "Default" in the dialog's line type,
// without caption, smoothing or embellishment, visible, boxed by its
// points.
TEST_F(e00_import_fixture, PolylineRecordsCarryTheLineTypeAndNoDecoration)
{
    const import_run run = run_file(e00_fixture("after_skipped.e00"));
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.result.payloads.size(), 2u);
    EXPECT_EQ(run.result.types,
              (std::vector<uint16_t>{plot_layer_type, plot_polyline_type, plot_polyline_type}));
    const plot_polyline_payload& p = run.result.payloads[0];
    EXPECT_EQ(p.layer, 0);
    EXPECT_EQ(p.LineType.colour, 255);
    EXPECT_EQ(p.LineType.style, 1);
    EXPECT_EQ(p.LineType.width, 2);
    EXPECT_EQ(p.Caption.length(), 0u);
    EXPECT_EQ(p.CaptionFontColour, 0);
    EXPECT_EQ(p.CaptionFontSize, 1.0);
    EXPECT_EQ(p.CaptionOpaque, 1);
    EXPECT_EQ(p.CaptionBackground, 0xFFFFFF);
    EXPECT_EQ(p.CaptionSpacing, 100);
    EXPECT_EQ(p.Z, 0);
    EXPECT_EQ(p.Smoothing, 0);
    EXPECT_EQ(p.AppendageType, 0);
    EXPECT_EQ(p.AppendageSize, 1);
    EXPECT_EQ(p.AppendageSpacing, 10);
    EXPECT_EQ(p.SymbolNumber, 14);
    EXPECT_EQ(p.blob_size, 3u * 16u);
    EXPECT_EQ(p.box.visible, 1);
    EXPECT_EQ(p.box.x_min, 100);
    EXPECT_EQ(p.box.x_max, 120);
    EXPECT_EQ(p.box.y_min, 190);
    EXPECT_EQ(p.box.y_max, 210);
}

// ---------------------------------------------------- sections and keys

// Files that give an empty plot (the "Default" layer only) and succeed,
// and files whose sections decide which arcs are read.
TEST_F(e00_import_fixture, SectionKeysDecideWhatIsRead)
{
    const std::string arc_a =
        "ARC  2\n"
        "         1         1         1         2         0         0         2\n"
        " 1.0000000E+00 2.0000000E+00 3.0000000E+00 4.0000000E+00\n"
        "        -1         0         0         0         0         0         0\n";
    const std::string arc_b =
        "ARC  2\n"
        "         1         1         1         2         0         0         2\n"
        " 5.0000000E+00 6.0000000E+00 7.0000000E+00 8.0000000E+00\n"
        "        -1         0         0         0         0         0         0\n";
    const std::string cnt =
        "CNT  2\n"
        "         1 1.0000000E+00 1.0000000E+00\n"
        "        -1 0.0000000E+00 0.0000000E+00\n";
    const polyline a = {{1, 2}, {3, 4}};
    const polyline b = {{5, 6}, {7, 8}};
    const struct {
        const char* name;
        std::string text;
        std::vector<polyline> arcs;
    } cases[] = {
        {"empty_file", "", {}},
        {"header_only", "EXP  0 X\n", {}},
        {"no_eos", "EXP  0 X\nPRJ  2\nUnits METERS\n~\nEOP\n", {}},
        // The first line is the header even when it begins with "ARC".
        {"header_is_arc", arc_a, {}},
        // Keys are compared with regard to case.
        {"lower_case_arc", "EXP  0 X\narc  2\n 1 1 1 2 0 0 2\n 1.0E+00 2.0E+00 3.0E+00 4.0E+00\n", {}},
        {"lower_then_real", "EXP  0 X\narc  2\n" + arc_b.substr(6) + arc_a + "EOS\n", {a}},
        // A section right after a skipped one is read.
        {"arc_after_cnt", "EXP  0 X\n" + cnt + arc_a + "EOS\n", {a}},
        {"two_arc_sections", "EXP  0 X\n" + arc_a + cnt + arc_b + "EOS\n", {a, b}},
        // Nothing after EOS is read, also when EOS ends a skipped section.
        {"after_eos", "EXP  0 X\n" + arc_a + "EOS\n" + arc_b, {a}},
        {"eos_after_skip", "EXP  0 X\n" + cnt + "EOS\n" + arc_b, {}},
        // The last line without a line end.
        {"no_final_line_end", "EXP  0 X\n" + arc_a + "EOS", {a}},
        {"arc_section_ends_file", "EXP  0 X\n" + cnt + arc_a, {a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const import_run run = run_text(c.name, c.text);
        EXPECT_TRUE(run.ok) << run.code;
        EXPECT_TRUE(run.messages.empty()) << run.messages.front();
        ASSERT_TRUE(run.result.valid);
        EXPECT_EQ(run.result.types.front(), plot_layer_type);
        EXPECT_EQ(run.result.types.size(), 1 + c.arcs.size());
        expect_points(run.result.polylines, c.arcs);
    }
}

// The status lines of a small file, with the line counts at each step.
TEST_F(e00_import_fixture, StatusLinesFollowTheSections)
{
    const std::string text =
        "EXP  0 /T/STATUS.E00\n"                                                // 1
        "CNT  2\n"                                                              // 2
        "        -1 0.0000000E+00 0.0000000E+00\n"                              // 3
        "ARC  2\n"                                                              // 4
        "         1         1         1         2         0         0         3\n"  // 5
        " 1.0000000E+00 2.0000000E+00 3.0000000E+00 4.0000000E+00\n"            // 6
        " 5.0000000E+00 6.0000000E+00\n"                                        // 7
        "        -1         0         0         0         0         0         0\n"  // 8
        "EOS\n";                                                                // 9
    const import_run run = run_text("status", text);
    ASSERT_TRUE(run.ok);
    const std::vector<std::string> want = {
        "Opening " + run.e00 + " ...",
        "Creating " + run.plot + " ....",
        "Reading E00 header: EXP  0 /T/STATUS.E00",
        "Found CNT Section - 2",
        "Finished skipping ARC - 4",
        "Found ARC Section - 4",
        "Finished ARC poly - 7",
        "Finished ARC Section - 8",
        "Found EOS Section - 9",
        "",  // the diagram writer's finish ends in the done state, which clears the line
        "",  // and so does the import's own end
    };
    EXPECT_EQ(run.status, want);
    EXPECT_EQ(run.final_state, TStatusState::done);
}

// ------------------------------------------------------------- errors

// Malformed files: the code, the line count at the error, the one error
// box, and the plot finished with the arcs written before the error.
TEST_F(e00_import_fixture, MalformedInputGivesErrorCodes)
{
    const std::string head = "EXP  0 X\n";
    const std::string arc = head + "ARC  2\n";
    const std::string good = " 1 1 1 2 0 0 2\n 1.0E+00 2.0E+00 3.0E+00 4.0E+00\n";
    const struct {
        const char* name;
        std::string text;
        int code;
        int64_t line;
        size_t arcs_kept;
    } cases[] = {
        // The section's precision.
        {"precision_5", head + "ARC  5\n" + good, 1001, 2, 0},
        {"precision_word", head + "ARC  two\n" + good, 1001, 2, 0},
        {"precision_missing", head + "ARC\n" + good, 1001, 2, 0},
        {"precision_fraction", head + "ARC  2.5\n" + good, 1001, 2, 0},
        // An arc's header line.
        {"count_word", arc + good + " 2 2 2 3 0 0 x\n", 1001, 5, 1},
        {"six_fields", arc + " 1 1 1 2 0 0\n", 1001, 3, 0},
        {"blank_line", arc + good + "\n", 1001, 5, 1},
        {"count_too_large", arc + " 1 1 1 2 0 0 99999999999\n", 1001, 3, 0},
        // A negative count reads no coordinates: the next line is taken as
        // the next arc's header.
        {"negative_count", arc + " 1 1 1 2 0 0 -2\n 1.0E+00 2.0E+00 3.0E+00 4.0E+00\n", 1001, 4, 0},
        // Coordinates.
        {"garbage", arc + " 1 1 1 2 0 0 2\n 1.0E+00 abcE+00 3.0E+00 4.0E+00\n", 1002, 4, 0},
        {"no_exponent", arc + " 1 1 1 2 0 0 2\n 1.0 2.0 3.0 4.0\n", 1002, 4, 0},
        {"lower_case_exponent", arc + " 1 1 1 2 0 0 2\n 1.0e+00 2.0e+00 3.0e+00 4.0e+00\n", 1002, 4, 0},
        {"missing_pair", arc + " 1 1 1 2 0 0 2\n 1.0E+00 2.0E+00\n", 1002, 4, 0},
        {"cut_exponent", arc + " 1 1 1 2 0 0 2\n 1.0E+00 2.0E+00 3.0E+00 4.0E+\n", 1002, 4, 0},
        {"beyond_single", arc + " 1 1 1 2 0 0 2\n 1.0E+00 2.0E+00 3.0E+39 4.0E+00\n", 1002, 4, 0},
        // A count far beyond the lines that remain stops at the file's end.
        {"count_past_end", arc + good + " 2 2 2 3 0 0 1000000000\n 1.0E+00 2.0E+00 3.0E+00 4.0E+00\n", 1002, 6, 1},
        // The file ends where an arc's header line is due.
        {"no_closing_line", arc + good, 1000, 4, 1},
        {"arc_key_last_line", head + "ARC  2\n", 1000, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const import_run run = run_text(c.name, c.text);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.line, c.line);
        EXPECT_EQ(run.error, error_box(c.code, c.line, run.e00));
        EXPECT_TRUE(run.messages.empty()) << "the caller shows the error";
        EXPECT_EQ(run.final_state, TStatusState::done);
        ASSERT_TRUE(run.result.valid);
        EXPECT_EQ(run.result.polylines.size(), c.arcs_kept);
    }
}

TEST(E00Import, ErrorTexts)
{
    const std::pair<int, const char*> texts[] = {
        {1000, "ARC section header expected."},   {1001, "Invalid ARC header."},
        {1002, "Invalid point coordinate."},      {1003, "IO Error: unable to open file."},
        {1004, "Unable to create graphics object."}, {999, ""},
    };
    for (const auto& [code, text] : texts) EXPECT_EQ(TOVArcImport::error_text(code), text) << code;
}

// An input that cannot be opened, libraries that cannot be opened, and an
// output that cannot be written.
TEST_F(e00_import_fixture, FilesThatCannotBeOpenedOrWritten)
{
    const std::string input = folder + "in.e00";
    test_env::write_file(input, "EXP  0 X\nEOS\n");
    {
        SCOPED_TRACE("missing input");
        const import_run run = run_file(folder + "missing.e00");
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.code, 1003);
        EXPECT_EQ(run.error, error_box(1003, 0, folder + "missing.e00"));
        EXPECT_TRUE(run.messages.empty()) << "the caller shows the error";
        EXPECT_FALSE(fs::exists(run.plot));
    }
    {
        SCOPED_TRACE("folder as input");
        fs::create_directories(folder + "folder.e00");
        const import_run run = run_file(folder + "folder.e00");
        EXPECT_EQ(run.code, 1003);
    }
    {
        SCOPED_TRACE("output folder missing");
        const import_run run = run_file(input, folder + "no_such_folder/out.vs6");
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.code, 1004);
        EXPECT_EQ(run.line, 2);
        EXPECT_EQ(run.error, error_box(1004, 2, input));
        EXPECT_TRUE(run.messages.empty()) << "the caller shows the error";
    }
    {
        SCOPED_TRACE("missing libraries");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", folder + "none.sym");
        const import_run run = run_file(input);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.code, 1004);
        EXPECT_EQ(run.line, 0);
        EXPECT_EQ(run.error, error_box(1004, 0, input));
        EXPECT_TRUE(run.messages.empty()) << "the caller shows the error";
        EXPECT_FALSE(fs::exists(run.plot));
    }
}
