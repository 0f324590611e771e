// Polylines to planes: a trace lying on a known plane (z = 100 - x / 2,
// dipping 26.57 degrees towards the east) read from a polyline file, and
// the rows, corners and polydata file worked from it by hand.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagrams/polylines_to_planes.h"
#include "tests/diagrams/diagrams_test_support.h"

namespace {

// The name is what follows the first TAB, cut down to the kept characters. A second TAB is not one
// of them, so "a-b" and "more" close up; "#", the brackets and the bytes of a non-ASCII letter go
// the same way, while inner blanks stay.
TEST(PolylineFileLines, NamesKeepOnlyBlanksDashesDotsUnderscoresDigitsAndLetters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<POLYLINE>\tFault #3 (west)", "Fault 3 west"},
        {"<polyline>\tTrace_1.a-b\tmore", "Trace_1.a-bmore"},
        {"<POLYLINE>", "POLYLINE"}, // no TAB: the whole line
        {"x<POLYLINE>\t\xc3\xa9t\xc3\xa9 2", "t 2"},
    };
    for (const auto& [line, name] : cases) EXPECT_EQ(polyline_name(line), name) << line;
}

// The tag may be indented and in either case, and a field after z is passed over. A blank beside a
// number, a decimal comma, an empty or missing field, or blanks in place of the TABs refuse the
// line.
TEST(PolylineFileLines, VertexFieldsMustBeWholeNumbersWithAPoint)
{
    const struct {
        const char* line;
        bool ok;
        double x, y, z;
    } cases[] = {
        {"<VERTEX>\t1.5\t2\t-3e2", true, 1.5, 2, -300},
        {"  <vertex>\t10\t20\t30\tcomment", true, 10, 20, 30},
        {"<VERTEX>\t1\t2\t3 ", false, 0, 0, 0},
        {"<VERTEX>\t 1\t2\t3", false, 0, 0, 0},
        {"<VERTEX>\t1,5\t2\t3", false, 0, 0, 0},
        {"<VERTEX>\t1\t2", false, 0, 0, 0},
        {"<VERTEX>\t1\t\t3", false, 0, 0, 0},
        {"<VERTEX> 1 2 3", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // No accepted case expects -1, so a coordinate that the parser left unwritten would show.
        // For a refused line only the result is checked, not the point.
        xyz_point v{-1, -1, -1};
        ASSERT_EQ(parse_vertex_line(c.line, v), c.ok) << c.line;
        if (c.ok) {
            EXPECT_TRUE(v.x == c.x && v.y == c.y && v.z == c.z) << c.line;
        }
    }
}

// The datasheet: cells by (column, row), and each row count it was set to.
struct fake_sheet {
    // Rows 0 and 1 exist at the start, so a table written from row 1 on must grow the grid before
    // its second row.
    int rows = 2;
    std::vector<int> growth;
    std::map<std::pair<int, int>, std::string> cells;
    polypro_sheet sheet()
    {
        // The three callbacks hold this, so the returned polypro_sheet must not be used once this
        // fake_sheet is gone.
        polypro_sheet s;
        s.row_count = [this] { return rows; };
        s.set_row_count = [this](int n) { rows = n, growth.push_back(n); };
        s.set_cell = [this](int c, int r, const std::string& t) {
            // Catches a writer that sets a cell before asking for the rows to hold it. The text is
            // stored all the same, so later checks can still read it.
            EXPECT_LT(r, rows) << "a cell written beyond the grid";
            cells[{c, r}] = t;
        };
        return s;
    }
    std::string text(int c, int r) const
    {
        // An absent cell reads as empty text, which is how the tests see that a row or column was
        // not written. Using find leaves the map unchanged, as a const method must.
        const auto it = cells.find({c, r});
        return it == cells.end() ? std::string() : it->second;
    }
    double number(int c, int r) const
    {
        double v = -1.7e308;
        EXPECT_TRUE(parse_coordinate_text(text(c, r), v)) << "column " << c << " row " << r << ": " << text(c, r);
        return v;
    }
    // Points k = 0, 1, 2 of a row (columns 3-5, 6-8, 9-11).
    xyz_point point(int r, int k) const { return {number(3 + 3 * k, r), number(4 + 3 * k, r), number(5 + 3 * k, r)}; }
};

// On z = 100 - x / 2, curved in plan so that the vertices are not in a
// line; the middle vertex (5 div 2 = 2nd) is (10, 5, 95).
const char* const plane_trace = "<POLYLINE>\tFault #3 (west)\r\n"
                                "<VERTEX>\t0\t0\t100\r\n"
                                "<VERTEX>\t10\t5\t95\r\n"
                                "<VERTEX>\tten\t5\t95\r\n" // bad data: skipped
                                "<VERTEX>\t20\t0\t90\r\n"
                                "some other line\r\n"
                                "<VERTEX>\t30\t8\t85\r\n"
                                "<VERTEX>\t40\t0\t80\r\n"
                                "</POLYLINE>\r\n";

struct polypro_run : diagrams_test::diagrams_fixture {
    fake_sheet sheet;
    polypro_options o;
    io_error error;
    collecting_run_context reports;

    void SetUp() override
    {
        // The base set-up comes first because the paths below are built from its folder.
        diagrams_fixture::SetUp();
        o.input_file = folder + "traces.txt";
        o.output_folder = folder;
        // Only the three-point plane is switched on here. The trend surface keeps its default, and
        // the tests that want row 1 alone switch polyfit off.
        o.three_point = true;
    }
    void run(const std::string& file_text)
    {
        // The unnamed stream is closed at the end of this statement, so the whole text is on disk
        // before p.run reads it. Binary mode keeps the line ends exactly as each test wrote them.
        std::ofstream(o.input_file, std::ios::binary) << file_text;
        polypro_object p(o, reports);
        polypro_sheet s = sheet.sheet();
        error = p.run(s);
    }
};

void expect_point(const xyz_point& got, const xyz_point& expected, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(got.y, expected.y, 1e-5) << what;
    EXPECT_NEAR(got.z, expected.z, 0.01) << what;
}

// Row 1 is the three-point plane through the first, last and middle vertices. Rows 2 to 5 are the
// trend surface, cut into four triangles that share its centre. Both describe the same plane, so
// each row must give dip direction 90 and the same dip.
TEST_F(polypro_run, BothPlanesGiveFiveRowsAroundTheTrace)
{
    run(plane_trace);
    ASSERT_FALSE(error) << error.text;
    const double dip = std::atan(0.5) * 180 / M_PI; // 26.565
    const xyz_point P1{0, 0, 100}, Pn{40, 0, 80}, Pm{10, 5, 95};
    // The line P1-Pn runs east: the corners lie 1000 north (A, C) and
    // south (B, D) of its ends.
    const xyz_point A{0, 1000, 100}, B{0, -1000, 100}, C{40, 1000, 80}, D{40, -1000, 80}, G{20, 0, 90};
    // The triangles go round the rectangle in the order A, C, D, B and back to A, each starting at
    // G. G is the mean of the corners: x = (0 + 0 + 40 + 40) / 4 = 20 and z = (100 + 100 + 80 +
    // 80) / 4 = 90.
    const struct {
        int colour;
        xyz_point a, b, c;
    } rows[] = {{255, P1, Pn, Pm}, {16711680, G, A, C}, {16711680, G, C, D}, {16711680, G, D, B}, {16711680, G, B, A}};
    for (int r = 1; r <= 5; ++r) {
        const auto& e = rows[r - 1];
        EXPECT_EQ(sheet.text(1, r), "Fault 3 west");
        EXPECT_EQ(sheet.text(2, r), std::to_string(e.colour));
        expect_point(sheet.point(r, 0), e.a, "row " + std::to_string(r) + " point 1");
        expect_point(sheet.point(r, 1), e.b, "row " + std::to_string(r) + " point 2");
        expect_point(sheet.point(r, 2), e.c, "row " + std::to_string(r) + " point 3");
        EXPECT_NEAR(sheet.number(12, r), 90, 0.05) << r;
        EXPECT_NEAR(sheet.number(13, r), dip, 0.05) << r;
        if (r < 5) {
            EXPECT_EQ(sheet.text(14, r), "") << r;
        }
    }
    // The disc columns of the last row: mid point of P1 and Pn, and their
    // distance.
    expect_point({sheet.number(14, 5), sheet.number(15, 5), sheet.number(16, 5)}, {20, 0, 90}, "disc centre");
    // The distance is taken in space, not in plan: 40 across and 20 down give about 44.72.
    EXPECT_NEAR(sheet.number(17, 5), std::sqrt(40.0 * 40 + 20 * 20), 1e-5);
    EXPECT_EQ(sheet.text(1, 6), "");
    EXPECT_EQ(sheet.growth, std::vector<int>{12}); // row 2 reached the 2 rows
}

TEST_F(polypro_run, RightHandRuleStrikeInPlaceOfTheDipDirection)
{
    // The strike lies 90 degrees anticlockwise of the dip direction, so 90 becomes 0 for this
    // plane.
    o.dip_direction = false;
    o.polyfit = false;
    run(plane_trace);
    // Adding 360 and taking the remainder lets a strike written as 360 pass as well as one written
    // as 0.
    EXPECT_NEAR(std::fmod(sheet.number(12, 1) + 360, 360), 0, 0.05);
    EXPECT_NEAR(sheet.number(13, 1), std::atan(0.5) * 180 / M_PI, 0.05);
    EXPECT_EQ(sheet.text(1, 2), "");
}

TEST_F(polypro_run, LowerCaseTagsAndGrowthInStepsOfTen)
{
    // Three copies of the trace at five rows each fill rows 1 to 15. The grid grows from 2 to 12
    // at row 2 and from 12 to 22 at row 12, so the names are read on both sides of a polyline's
    // change and just past the end.
    std::string file;
    for (const char* name : {"one", "two", "three"}) {
        std::string lower = plane_trace;
        // The inner search starts from the beginning each time and ends because a lowered tag no
        // longer matches the upper-case one. The replacement has the same length, so nothing else
        // in the text moves.
        for (const std::string tag : {"<POLYLINE>", "<VERTEX>", "</POLYLINE>"})
            for (size_t at; (at = lower.find(tag)) != std::string::npos;) {
                std::string t = tag;
                for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                lower.replace(at, tag.size(), t);
            }
        // 15 is the length of "Fault #3 (west)", so the whole name is exchanged and the TAB and
        // line end around it stay.
        lower.replace(lower.find("Fault #3 (west)"), 15, name);
        file += lower;
    }
    run(file);
    ASSERT_FALSE(error);
    EXPECT_EQ(sheet.text(1, 5), "one");
    EXPECT_EQ(sheet.text(1, 6), "two");
    EXPECT_EQ(sheet.text(1, 15), "three");
    EXPECT_EQ(sheet.text(1, 16), "");
    EXPECT_EQ(sheet.growth, (std::vector<int>{12, 22}));
}

TEST_F(polypro_run, VerticesPastTheThousandthAreIgnored)
{
    o.polyfit = false;
    std::ostringstream file;
    file << "<POLYLINE>\tlong\n";
    // Each vertex carries its own number as x, so the sheet shows which ones were used. With all
    // 1005 kept, the last point would be (1005, 1, -402.5) and the middle one number 502.
    for (int k = 1; k <= 1005; ++k) file << "<VERTEX>\t" << k << "\t" << (k % 2) << "\t" << 100 - k / 2.0 << "\n";
    file << "</POLYLINE>\n";
    run(file.str());
    // The last vertex kept is the 1000th; the middle one the 500th.
    expect_point(sheet.point(1, 1), {1000, 0, -400}, "last vertex");
    expect_point(sheet.point(1, 2), {500, 0, -150}, "middle vertex");
}

TEST_F(polypro_run, SavedPolydataHoldsTheCentreAndCornersInLongRealForm)
{
    o.polyfit_save = true;
    o.polyfit_prefix = "P_";
    run(plane_trace);
    ASSERT_FALSE(error) << error.text;
    // The file name is the prefix followed by the cleaned polyline name, not the name as it stands
    // in the input.
    std::ifstream in(folder + "P_Fault 3 west.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The centre comes first, then the corners in the order in which the triangles go round: A, C,
    // D, B.
    const xyz_point expected[] = {{20, 0, 90}, {0, 1000, 100}, {40, 1000, 80}, {40, -1000, 80}, {0, -1000, 100}};
    std::istringstream lines(bytes);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        // Must stop the test before expected[n] is read past its five entries.
        ASSERT_LT(n, 5);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        // Three fields of 23 characters and two TABs make 71, so the fields start at 0, 24 and 48.
        // The exponent letter at place 17 and its sign at 18 leave four places for the exponent
        // digits.
        ASSERT_EQ(line.size(), 23u * 3 + 2) << line;
        EXPECT_EQ(line[23], '\t');
        EXPECT_EQ(line[47], '\t');
        const double v[3] = {std::strtod(line.substr(0, 23).c_str(), nullptr),
                             std::strtod(line.substr(24, 23).c_str(), nullptr),
                             std::strtod(line.substr(48, 23).c_str(), nullptr)};
        for (const size_t field : {0u, 24u, 48u}) {
            EXPECT_EQ(line[field + 17], 'E') << line;
            EXPECT_TRUE(line[field + 18] == '+' || line[field + 18] == '-') << line;
        }
        expect_point({v[0], v[1], v[2]}, expected[n], "polydata line " + std::to_string(n + 1));
        ++n;
    }
    EXPECT_EQ(n, 5);
}

TEST_F(polypro_run, DegenerateAndFailingPolylines)
{
    expect_messages = true;
    // Two vertices: no plane. A level trace: the trend surface is refused
    // (no z range), so only its three-point row is written.
    run("<POLYLINE>\tshort\n<VERTEX>\t0\t0\t0\n<VERTEX>\t1\t1\t1\n</POLYLINE>\n"
        "<POLYLINE>\tlevel\n<VERTEX>\t0\t0\t5\n<VERTEX>\t10\t3\t5\n<VERTEX>\t20\t0\t5\n</POLYLINE>\n");
    ASSERT_FALSE(error);
    // The short polyline took no row: "level" stands in row 1, not in row 2.
    EXPECT_EQ(sheet.text(1, 1), "level");
    EXPECT_NEAR(sheet.number(13, 1), 0, 0.05);
    EXPECT_EQ(sheet.text(1, 2), "");
    // The disc columns go with the last trend-surface row, so a polyline with only its three-point
    // row leaves them empty.
    EXPECT_EQ(sheet.text(14, 1), "");
    EXPECT_EQ(messages->messages.size(), 1u);
    const std::vector<std::string> steps = reports.texts(report_severity::status);
    EXPECT_NE(std::find(steps.begin(), steps.end(),
                        "Error: Polyline \"short\" has fewer than 3 vertices; no plane computed."),
              steps.end());
    // Neither polyline stops the run or sets the error; the closing status is still reported last.
    EXPECT_EQ(steps.back(), "Process complete.");
}

TEST_F(polypro_run, AMissingPolylineFileIsAnError)
{
    expect_messages = true;
    o.input_file = folder + "none.txt";
    polypro_sheet s = sheet.sheet();
    // Starting from -1 shows that the 0 below was set by make_polypro itself.
    int written = -1;
    const io_error e = make_polypro(s, o, reports, written);
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_NE(e.text.find("none.txt"), std::string::npos);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(sheet.cells.empty());
}

} // namespace
