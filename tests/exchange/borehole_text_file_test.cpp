/*
 * Checks the import and export of borehole text files: header elements, depth limits, data rows,
 * log entries, summary messages and the round trip between two projects. A test writes exact bytes
 * into the import folder, runs load.ImportBhFiles or load.ExportBhFiles, and compares database
 * rows, files, recorded messages or the log as parsed by read_log. Expected line numbers rest on
 * the layout that header produces, so a change there shifts them. Settings have to be written
 * before a run's options are read, and a message_scope has to exist before the run it answers. The
 * last tests call the name and number functions directly.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/resource.h>

#include "core/error_object.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "exchange/borehole_text_file.h"
#include "exchange/exchange_options.h"
#include "exchange/load_data_module.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"
#include "tests/support/file_size_limit.h"

namespace {

// One entry of the borehole error log.
struct log_entry {
    std::string severity, file;
    int line = -1;
    std::string contents, message;
    bool operator==(const log_entry&) const = default;
};

// Gives GoogleTest a readable form of an entry when a comparison fails. The file is not printed,
// so entries that differ only there look alike.
std::ostream& operator<<(std::ostream& os, const log_entry& e)
{
    return os << e.severity << " line " << e.line << " [" << e.contents << "] " << e.message;
}

// The entries of a log the reader wrote: "Severity: time", then the
// text "\r\n   File = ...\r\n   Line Number = ...\r\n   Line Contents =
// \"...\"" with the message on its own line, then an empty line.
std::vector<log_entry> read_log(const std::string& path, std::string* heading = nullptr)
{
    const std::string text = test_env::read_file(path);
    // The marker begins with the line break that ends an entry's header line, so its position is
    // also the end of that header.
    const std::string marker = "\r\n\r\n   File = ";
    std::vector<size_t> starts;  // where each entry's header line starts
    std::vector<size_t> markers;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        markers.push_back(at);
        // Searching back from one character before the marker passes over the marker's own line
        // break and finds the one before the header line. If there is none, the entry starts at
        // the beginning of the text.
        const size_t line_start = text.rfind("\r\n", at - 1);
        starts.push_back(line_start == std::string::npos ? 0 : line_start + 2);
    }
    if (heading) *heading = text.substr(0, starts.empty() ? text.size() : starts.front());
    std::vector<log_entry> entries;
    for (size_t k = 0; k < markers.size(); ++k) {
        log_entry e;
        const std::string head = text.substr(starts[k], markers[k] - starts[k]);
        e.severity = head.substr(0, head.find(':'));
        // The four characters are the two line breaks that close an entry. They are cut off before
        // the next header or, for the last entry, from the end of the text.
        const size_t end = k + 1 < markers.size() ? starts[k + 1] - 4 : text.size() - 4;
        const std::string body = text.substr(markers[k] + marker.size(), end - markers[k] - marker.size());
        e.file = body.substr(0, body.find("\r\n"));
        // 17 is the length of the label, so line_at is the position of the first digit; stoi stops
        // at the line end.
        const size_t line_at = body.find("   Line Number = ") + 17;
        e.line = std::stoi(body.substr(line_at));
        const size_t contents_at = body.find("   Line Contents = \"") + 20;
        const size_t contents_end = body.find("\r\n", contents_at);
        // The closing quote is searched backwards from the line end, so quotes inside the logged
        // line stay part of the contents.
        e.contents = body.substr(contents_at, body.rfind('"', contents_end) - contents_at);
        if (contents_end != std::string::npos) {
            e.message = body.substr(contents_end + 2);
            while (!e.message.empty() && (e.message.back() == '\n' || e.message.back() == '\r')) e.message.pop_back();
        }
        entries.push_back(e);
    }
    return entries;
}

// Adds an import folder and fixed import settings to the exchange project. A test that needs other
// settings writes them after SetUp and before it builds the options.
struct BhFiles : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        data = test_env::make_folder("bhdata") + "/";
        settings_store->write_string("BM_EXCHANGE", "BH_IMPORT_FOLDER", data);
        settings_store->write_bool("BM_EXCHANGE", "BH_IMPORT_DIMENSIONS", false);
        // The keys of the import's options, as the program's store has them.
        settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
        // This number takes the place of a negative value when NEGATIVE_BEHAVIOR is 2. With 0
        // negative values are kept, with 1 they are discarded.
        settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0);
    }
    void write(const std::string& name, const std::string& text) { test_env::write_file(data + name, text); }
    std::string log_path() const { return user_folder + "BhImportErrors.txt"; }
    std::string upper_path(const std::string& name) const
    {
        // The log names files by their full path in upper case. QString also converts letters
        // beyond ASCII, which a bytewise conversion of UTF-8 would miss.
        return QString::fromStdString(data + name).toUpper().toStdString();
    }
    std::string data;
};

// The header of a clean file with the given TD, in the writer's form.
std::string header(const std::string& enabled, const std::string& id, const std::string& td)
{
    // Six elements of four lines each (tag, value, end tag, empty line) make 24 lines. The log
    // counts from zero: the total depth is on the 22nd line and is reported as 21, and text that a
    // test appends starts at 24.
    return "<ENABLED>\r\n" + enabled + "\r\n</ENABLED>\r\n\r\n<ID>\r\n" + id +
           "\r\n</ID>\r\n\r\n<EASTING>\r\n100\r\n</EASTING>\r\n\r\n<NORTHING>\r\n200\r\n</NORTHING>\r\n\r\n"
           "<ELEVATION>\r\n10\r\n</ELEVATION>\r\n\r\n<TD>\r\n" + td + "\r\n</TD>\r\n\r\n";
}

TEST_F(BhFiles, HeaderElementsAndValidity)
{
    struct header_case {
        std::string file, text;
        std::string location;  // Name|Enabled|TotalDepth
        std::vector<log_entry> log;
    };
    // ENABLED depends on case: yes leaves the borehole disabled, while Y and YES enable it. A bad,
    // zero or negative total depth or a bad easting disables it too, but it is still stored, with
    // 12,5 becoming 0 and -5 kept. g.v2.bh has no TD at all and is disabled without a log entry.
    const header_case cases[] = {
        {"a.bh", header("yes", "Lower", "50"), "Lower|0|50", {}},
        {"b.bh", header("Y", "Capital", "50"), "Capital|1|50", {}},
        // A tag directly after ENABLED is its (empty) value and is not read.
        {"c.bh", "<ENABLED>\r\n<ID>\r\nIgnored\r\n</ID>\r\n", "C|0|0", {}},
        {"d.bh", header("YES", "Zero", "0"), "Zero|0|0",
         {{"Warning", "", 21, "0", "\"TD\" (Total Depth) is zero.  Borehole will be disabled."}}},
        {"e.bh", header("YES", "Minus", "-5"), "Minus|0|-5",
         {{"Error", "", 21, "-5", "\"TD\" (Total Depth) is less than zero.  Borehole will be disabled."}}},
        // Tags in any case and anywhere in a line that begins with '<';
        // the last one wins.
        {"f.bh", header("YES", "First", "50") + "  <x><id>\r\nSecond\r\n<easting> \r\nabc\r\n", "Second|0|50",
         {{"Error", "", 27, "abc", "\"Easting\" is bad.  Borehole will be disabled."}}},
        // No ID: the upper-cased file name without ".BH".
        {"g.v2.bh", "<ENABLED>\r\nYES\r\n</ENABLED>\r\n", "G.V2|0|0", {}},
        {"h.bh", header("YES", "Comma", "12,5"), "Comma|0|0",
         {{"Error", "", 21, "12,5", "\"TD\" (Total Depth) is bad.  Borehole will be disabled."}}},
    };
    std::vector<std::string> names;
    std::vector<log_entry> expected_log;
    for (const header_case& c : cases) {
        write(c.file, c.text);
        names.push_back(c.file);
        // Copied by value so that the path, known only at run time, can be filled in without
        // changing the const table.
        for (log_entry e : c.log) {
            e.file = upper_path(c.file);
            expected_log.push_back(e);
        }
    }
    const std::string standard_log = error_obj().LogFileName();
    message_scope messages;
    const io_error outcome = load.ImportBhFiles(names, read_bh_import_options(), program_run_context());
    // An error among the problems fails the run; the log told it.
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.text, "");
    load.set_connection_string(dm->ConnectionString());
    std::vector<std::string> expected_rows;
    for (const header_case& c : cases) expected_rows.push_back(c.location);
    EXPECT_EQ(rows("SELECT Name, Enabled, TotalDepth FROM Location ORDER BY BhId"), expected_rows);
    std::string heading;
    EXPECT_EQ(read_log(log_path(), &heading), expected_log);
    EXPECT_NE(heading.find("Borehole File Compilation Errors & Warnings"), std::string::npos);
    // The question names the count and the log after the summary of what
    // came in (only b.bh stays enabled; the first three problems are
    // listed); unattended its answer is No.
    ASSERT_FALSE(messages.questions.empty());
    // The lines of the message are separated by lone carriage returns. The four entries come from
    // d.bh, e.bh, f.bh and h.bh; the last is counted but not listed.
    EXPECT_EQ(messages.questions.back().text,
              "Borehole files read: 8\rBoreholes imported: 8 (1 enabled, 7 disabled)\rData rows imported: 0"
              "\rErrors and warnings: 4\rThe first of them:"
              "\r   D.BH, line 21: \"TD\" (Total Depth) is zero.  Borehole will be disabled."
              "\r   E.BH, line 21: \"TD\" (Total Depth) is less than zero.  Borehole will be disabled."
              "\r   F.BH, line 27: \"Easting\" is bad.  Borehole will be disabled."
              "\rAll errors and warnings are in the file \"" + log_path() + "\".\r\r"
              "There were 4 import errors recorded in the file \"" + log_path() + "\". Would you like to view the error report?");
    EXPECT_EQ(messages.questions.back().default_result, dialog_result::no);
    // The error object is back on its standard log.
    EXPECT_EQ(error_obj().LogFileName(), standard_log);
    EXPECT_EQ(error_obj().ErrorCount(), 0);
    EXPECT_EQ(error_obj().Mode(), TErrorMode::dialogs);
}

// The validators are called directly, with a total depth of 50. They correct the depths through
// their arguments and return false with a message when nothing usable is left.
TEST_F(BhFiles, DepthValidators)
{
    const double blank = exchange_blank_real;
    struct interval_case {
        double d1, d2;
        bool allow_negative_top;
        bool ok;
        double out1, out2;
        std::string message;
    };
    // Reversed depths are swapped, so 30 and 10 give 10 to 30. An interval reaching past an end is
    // cut: 40 to 70 becomes 40 to 50, and -2 to 5 becomes 0 to 5. One wholly outside is refused,
    // but allow_negative_top keeps -4 to -2 unchanged.
    const interval_case intervals[] = {
        {blank, 5, false, false, 0, 0, "Starting depth is blank"},
        {1, blank, false, false, 0, 0, "Ending depth is blank"},
        {30, 10, false, true, 10, 30, ""},
        {60, 70, false, false, 0, 0, "Interval is below log total depth"},
        {40, 70, false, true, 40, 50, ""},
        {-2, 5, false, true, 0, 5, ""},
        {-4, -2, false, false, 0, 0, "Interval is above log top"},
        {-4, -2, true, true, -4, -2, ""},
    };
    for (const interval_case& c : intervals) {
        double d1 = c.d1, d2 = c.d2;
        std::string message;
        EXPECT_EQ(TdmLoad::ValidateIntervalDepths(d1, d2, message, c.allow_negative_top, 50), c.ok) << c.d1 << " " << c.d2;
        EXPECT_EQ(message, c.message) << c.d1 << " " << c.d2;
        // The depths left behind by a refused interval are not checked; the zeros in those table
        // rows mean nothing.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d1, c.out1);
            EXPECT_DOUBLE_EQ(d2, c.out2);
        }
    }
    struct point_case {
        double depth;
        std::string message;
    };
    // The limit itself is valid: 50 passes and 51 does not. A point outside is refused, not moved
    // to the limit. An empty message in the list stands for a valid depth.
    for (const point_case& c : {point_case{blank, "Depth is blank"}, point_case{51, "Point is below log total depth"},
                                point_case{-1, "Point is above top of log"}, point_case{50, ""}}) {
        std::string message;
        EXPECT_EQ(TdmLoad::ValidatePointDepth(c.depth, message, 50), c.message.empty()) << c.depth;
        EXPECT_EQ(message, c.message);
    }
    struct strat_case {
        bool has1;
        double d1;
        bool has2;
        double d2;
        bool ok;
        double out1, out2;
        std::string message;
    };
    // Missing depths are marked by flags here, not by a blank value. A single missing depth reads
    // as zero but is not swapped: 60 alone is refused instead of becoming 0 to 50, while a second
    // depth of 70 alone gives 0 to 50. With both missing the row is refused as blank.
    const strat_case strats[] = {
        {false, 0, false, 0, false, 0, 0, "Starting depth is blank"},
        {true, 30, true, 10, true, 10, 30, ""},
        {true, 60, false, 0, false, 0, 0, "Interval is below log total depth"},
        {false, 0, true, 70, true, 0, 50, ""},
        {true, -3, false, 0, true, 0, 0, ""},
        {true, -3, true, -1, false, 0, 0, "Second depth is above log top"},
    };
    for (const strat_case& c : strats) {
        TStratRowRec row;
        row.HasDepth1 = c.has1;
        row.Depth1 = c.d1;
        row.HasDepth2 = c.has2;
        row.Depth2 = c.d2;
        std::string message;
        EXPECT_EQ(TdmLoad::ValidateStratDepths(row, message, 50), c.ok) << c.d1 << " " << c.d2;
        EXPECT_EQ(message, c.message);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(row.Depth1, c.out1);
            EXPECT_DOUBLE_EQ(row.Depth2, c.out2);
        }
    }
}

TEST_F(BhFiles, BlocksRowsAndTheirLogEntries)
{
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 1);
    // Two titles, Cu and an empty one, stand against three value columns in the block. The case of
    // the file name differs from the one the export writes.
    write("Idata_Column_Titles.txt", "Cu\r\n\r\n");
    write("pdata_column_titles.TXT", "Gamma\r\n");
    const std::string body =
        "<LITHOLOGY>\r\n30\t10\tSand\tfine\r\n40\t70\tClay\r\n60\t70\tClay\r\n-2\t5\tsand\r\n</LITHOLOGY>\r\n"
        "<STRATIGRAPHY>\r\n30\t10\tUpper\textra\r\n\t\tUpper\r\n</STRATIGRAPHY>\r\n"
        "<GEOCHEMISTRY>\r\n1\t2\t5\t\t7\r\n2\t3\t-1\tx\r\n</GEOCHEMISTRY>\r\n"
        "<ELOGS>\r\n1\t10\r\n99\t1\r\n</ELOGS>\r\n"
        "<WATER>\r\n2020-03-04T05:06:07\t-1\t2\r\nnot a date\t1\t2\r\n2020-03-04\r\n</WATER>\r\n"
        "<FRACTURES>\r\n5\t\t1\r\n5\t30\r\n</FRACTURES>\r\n"
        "</SYMBOLS>\r\n"
        "<BITMAPS>\r\n1\t2\t0\t0\tmissing.png\r\n</BITMAPS>\r\n";
    write("rows.bh", header("YES", "Rows", "50") + body);
    message_scope messages;
    load.ImportBhFiles({"rows.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    // The summary counts the rows the tables now hold and every log entry.
    const std::vector<std::string> held = rows(
        "SELECT (SELECT count(*) FROM Orientation) + (SELECT count(*) FROM Lithology) + (SELECT count(*) FROM "
        "Stratigraphy) + (SELECT count(*) FROM [Interval]) + (SELECT count(*) FROM Point) + (SELECT count(*) FROM "
        "Aquifer) + (SELECT count(*) FROM Fracture) + (SELECT count(*) FROM Bitmap)");
    // Three lithology rows, two interval values and one row each of stratigraphy, point, aquifer,
    // fracture and bitmap make ten.
    ASSERT_EQ(held, std::vector<std::string>{"10"});
    ASSERT_FALSE(messages.questions.empty());
    const std::string& summary = messages.questions.back().text;
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // summary begins.
    EXPECT_EQ(summary.rfind("Borehole files read: 1\rBoreholes imported: 1 (1 enabled, 0 disabled)\r"
                            "Data rows imported: 10\rErrors and warnings: 10\rThe first of them:\r", 0), 0u) << summary;

    // The row with sand finds the type Sand made by the first row. The row from 60 to 70 is
    // missing because it lies below the total depth of 50.
    EXPECT_EQ(rows("SELECT l.Depth1, l.Depth2, t.Name, l.Comment FROM Lithology l JOIN LithType t USING (LithTypeId) "
                   "ORDER BY l.rowid"),
              (std::vector<std::string>{"10|30|Sand|fine", "40|50|Clay|", "0|5|Sand|"}));
    EXPECT_EQ(rows("SELECT s.Depth1, s.Depth2, t.Name FROM Stratigraphy s JOIN StratType t USING (StratTypeId)"),
              std::vector<std::string>{"10|30|Upper"});
    // A third value column with two titles makes "Interval Type 3"; the
    // empty title is Column2; the negative value is discarded.
    EXPECT_EQ(rows("SELECT i.Depth1, i.Depth2, t.Name, i.Value FROM [Interval] i JOIN IntervalType t "
                   "USING (IntervalTypeId) ORDER BY i.Depth1, t.Name"),
              (std::vector<std::string>{"1|2|Cu|5", "1|2|Interval Type 3|7"}));
    EXPECT_EQ(rows("SELECT Name FROM IntervalType ORDER BY IntervalTypeId"),
              (std::vector<std::string>{"Cu", "Column2", "Interval Type 3"}));
    EXPECT_EQ(rows("SELECT p.Depth, t.Name, p.Value FROM Point p JOIN PointType t USING (PointTypeId)"),
              std::vector<std::string>{"1|Gamma|10"});
    // The T between date and time becomes a blank in the table. Unlike a lithology depth, an
    // aquifer depth above the top is kept, here -1.
    EXPECT_EQ(rows("SELECT Date, Depth1, Depth2 FROM Aquifer"), std::vector<std::string>{"2020-03-04 05:06:07|-1|2"});
    // Fields missing at the end of a row take defaults: inclination 0, radius 1, aperture 1. An
    // empty azimuth has no default, so the other row is refused.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination, Radius, Aperture FROM Fracture"),
              std::vector<std::string>{"5|30|0|1|1"});
    // A picture that is not found is logged as an error but still leaves its row, with DataOk at
    // 0.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Filename, DataOk FROM Bitmap"), std::vector<std::string>{"1|2|missing.png|0"});

    const std::string file = upper_path("rows.bh");
    // The block check runs before the rows: its entry comes first.
    const std::vector<log_entry> expected = {
        {"Error", file, 51, "</SYMBOLS>", "</SYMBOLS> has no start tag: the block was not read."},
        {"Error", file, 27, "60\t70\tClay", "Lithology:Interval is below log total depth"},
        {"Error", file, 32, "\t\tUpper", "Stratigraphy: Starting depth is blank"},
        {"Warning", file, 36, "2\t3\t-1\tx", "I-Data: Negative value discarded for Cu"},
        {"Error", file, 36, "2\t3\t-1\tx", "I-Data: Invalid value for Column2"},
        {"Error", file, 40, "99\t1", "P-Data: Point is below log total depth"},
        {"Error", file, 48, "5\t\t1", "Fracture: Azimuth is blank."},
        {"Error", file, 44, "not a date\t1\t2", "Aquifer: Invalid date [not a date]"},
        {"Error", file, 45, "2020-03-04", "Aquifer: Depths are blank."},
        {"Error", file, 53, "1\t2\t0\t0\tmissing.png", "Bitmap \"" + data + "missing.png\" was not found. "},
    };
    const std::vector<log_entry> log = read_log(log_path());
    EXPECT_EQ(log, expected);
}

TEST_F(BhFiles, NewTypesTakeTheirLookFromTheTablesAndTheSummaryNamesTheOthers)
{
    // The lithology table names Sand; Clay and the unit Upper come in from
    // their names alone, with the default white and pattern 1.
    write("lith.tab", "Sand\t2/3/65535/0/1\t100\t1.8\t1\t\r\n");
    // Of the group 2/3/65535/0/1 in the table line, the first number is the pattern and the third
    // the background that are checked below for Sand.
    settings_store->write_string("TABLES", "LITHOLOGY_TABLE", data + "lith.tab");
    // An empty setting means that no table is loaded, which the summary words differently from a
    // type that is absent from a loaded table.
    settings_store->write_string("TABLES", "STRATIGRAPHY_TABLE", "");
    // The row with clay has to find the type made by Clay, so one type is stored and the summary
    // names it once.
    write("types.bh", header("YES", "Types", "50") +
                          "<LITHOLOGY>\r\n0\t10\tSand\r\n10\t20\tClay\r\n20\t30\tclay\r\n</LITHOLOGY>\r\n"
                          "<STRATIGRAPHY>\r\n0\t30\tUpper\r\n</STRATIGRAPHY>\r\n");
    message_scope messages;
    load.ImportBhFiles({"types.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name, PatternTypeId, Background FROM LithType ORDER BY Name"),
              (std::vector<std::string>{"Clay|1|16777215", "Sand|2|65535"}));
    // A clean run shows its summary as a message.
    ASSERT_FALSE(messages.messages.empty());
    const std::string& summary = messages.messages.back().second;
    EXPECT_NE(summary.find("\rNew lithology types without a colour (not in the lithology table): Clay"),
              std::string::npos) << summary;
    EXPECT_NE(summary.find("\rNew stratigraphy types without a colour (no stratigraphy table): Upper"),
              std::string::npos) << summary;
    // Sand has its look from the table, so its name must not appear anywhere in the summary.
    EXPECT_EQ(summary.find("Sand"), std::string::npos) << summary;
}

TEST_F(BhFiles, LongElogBlocksKeepTheOrderAndKeysOfOneRowAtATime)
{
    // 230 rows of two value columns (more than two statements' worth of
    // point rows), one blank and one bad field among them, then a short
    // block in a second file: every row in reading order, the keys one
    // after the other across both files.
    write("pdata_column_titles.txt", "Gamma\r\nRes\r\n");
    std::string long_block = "<ELOGS>\r\n", short_block = "<ELOGS>\r\n";
    std::vector<std::string> expected;
    int key = 0;
    // Adds one expected row and gives it the next key. The key rises only here, so a skipped field
    // leaves no gap in the numbering.
    const auto add = [&](int depth, const char* title, int value) {
        expected.push_back(std::to_string(++key) + "|" + title + "|" + std::to_string(depth) + "|" +
                           std::to_string(value));
    };
    for (int d = 1; d <= 230; ++d) {
        // Row 9 has a bad Gamma field and row 7 an empty Res field, but the other value of the row
        // is still stored: row 9 gives only Res with 28.
        const std::string gamma = d == 9 ? "x" : std::to_string(3 * d), res = d == 7 ? "" : std::to_string(3 * d + 1);
        long_block += std::to_string(d) + "\t" + gamma + "\t" + res + "\r\n";
        if (d != 9) add(d, "Gamma", 3 * d);
        if (d != 7) add(d, "Res", 3 * d + 1);
    }
    // The first file gives 2 * 230 - 2 = 458 rows, so this one runs from key 459 to 488. Its
    // single value column takes the first title, Gamma.
    for (int d = 1; d <= 30; ++d) {
        short_block += std::to_string(d) + "\t" + std::to_string(1000 + d) + "\r\n";
        add(d, "Gamma", 1000 + d);
    }
    write("long.bh", header("YES", "Long", "500") + long_block + "</ELOGS>\r\n");
    write("short.bh", header("YES", "Short", "500") + short_block + "</ELOGS>\r\n");
    message_scope messages;
    load.ImportBhFiles({"long.bh", "short.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    // The %g format writes these whole numbers without a decimal point, as to_string does for the
    // expected rows.
    EXPECT_EQ(rows("SELECT p.PointId, t.Name, printf('%g|%g', p.Depth, p.Value) FROM Point p "
                   "JOIN PointType t USING (PointTypeId) ORDER BY p.PointId"),
              expected);
    EXPECT_EQ(rows("SELECT count(DISTINCT BhId) FROM Point"), std::vector<std::string>{"2"});
}

TEST_F(BhFiles, WindowsTextIsReadAsWindows1252)
{
    // The bytes fc and f6 are ü and ö in Windows-1252 and are not valid UTF-8 here. A hex escape
    // runs on as long as hex digits follow, so these literals work only because h and s are none.
    write("cp.bh", header("YES", "M\xfchle", "50") + "<LITHOLOGY>\r\n0\t1\tL\xf6ss\r\n</LITHOLOGY>\r\n");
    load.ImportBhFiles({"cp.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name FROM Location"), std::vector<std::string>{"M\u00fchle"});
    EXPECT_EQ(rows("SELECT t.Name FROM Lithology JOIN LithType t USING (LithTypeId)"),
              std::vector<std::string>{"L\u00f6ss"});
}

TEST_F(BhFiles, NegativeValuesReplacedOrKept)
{
    write("neg.bh", header("YES", "Neg", "50") + "<ELOGS>\r\n1\t-3\r\n</ELOGS>\r\n");
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 2);
    settings_store->write_float("GENERAL", "NEGATIVE_REPLACEMENT", 0.5);
    // A warning alone does not fail the run.
    EXPECT_FALSE(load.ImportBhFiles({"neg.bh"}, read_bh_import_options(), program_run_context()).failed());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Depth, Value FROM Point"), std::vector<std::string>{"1|0.5"});
    const auto log = read_log(log_path());
    // The size check ends the test on failure, since the lines below read the first entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, "P-Data: Negative value replaced with 0.5");
    EXPECT_EQ(log[0].severity, "Warning");
    // Without titles the first column is "Point Type 1"; Column1 exists.
    EXPECT_EQ(rows("SELECT Name FROM PointType ORDER BY PointTypeId"),
              (std::vector<std::string>{"Column1", "Point Type 1"}));

    // The same file is imported again with negative values kept; the change takes effect because
    // the options are read anew. The single row with -3 shows that the old 0.5 went with the
    // replaced borehole.
    settings_store->write_integer("GENERAL", "NEGATIVE_BEHAVIOR", 0);
    message_scope messages;
    messages.answer = dialog_result::yes;  // replace the stored borehole
    load.ImportBhFiles({"neg.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Depth, Value FROM Point"), std::vector<std::string>{"1|-3"});
}

TEST_F(BhFiles, ClearsAbsentBlocksOfAReplacedBorehole)
{
    // The lines of the comment are trimmed one by one, and the empty line between them stays.
    write("one.bh", header("YES", "Same", "50") + "<SURVEY>\r\n0\t10\t80\r\n</SURVEY>\r\n<COMMENTS>\r\n  first \r\n\r\n second\r\n</COMMENTS>\r\n");
    // The ID same matches the stored Same in spite of its case, and the new spelling is stored.
    // Without SURVEY and COMMENTS in this file, the old survey row and comment have to go.
    write("two.bh", header("YES", "same", "60"));
    message_scope messages;
    messages.answer = dialog_result::yes;
    EXPECT_FALSE(load.ImportBhFiles({"one.bh"}, read_bh_import_options(), program_run_context()).failed());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination FROM Orientation"), std::vector<std::string>{"0|10|80"});
    EXPECT_EQ(rows("SELECT Comments FROM Location"), std::vector<std::string>{"first\r\n\r\nsecond"});
    load.ImportBhFiles({"two.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    EXPECT_EQ(rows("SELECT Name, TotalDepth, Comments FROM Location"), std::vector<std::string>{"same|60|"});
    EXPECT_EQ(rows("SELECT count(*) FROM Orientation"), std::vector<std::string>{"0"});
    // A clean run asks nothing and leaves no borehole log.
    EXPECT_FALSE(std::filesystem::exists(log_path()));
}

// The source project: one borehole holding a row of every table.
void fill_source(TdmLoad& load, const std::string& picture_folder)
{
    TBhHeaderRec h;
    h.Name = "BH-1";
    h.Enabled = true;
    h.Easting = 1234.5;
    h.Northing = 0.1;
    h.Elevation = 100.25;
    h.TotalDepth = 50;
    h.Longitude = -104.5;
    h.Latitude = 51.25;
    h.Range = "R1";
    h.Township = "T2";
    h.Section = 7;
    h.Legal = "L3";
    h.SymbolTypeId = 3;
    h.Color = 255;
    // The returned id ties the rows below to this borehole, so the header is stored first. The
    // type ids do the same for the rows that have a type.
    const int bh = load.InsertBhLocation(h);
    load.SaveBhComment(bh, " line one\r\nline two ");
    TGeoTypeRec sand;
    sand.Name = "Sand";
    const int sand_id = load.SaveGeoType(sand, load_type_table::lith, false);
    TGeoTypeRec upper;
    upper.Name = "Upper";
    const int upper_id = load.SaveGeoType(upper, load_type_table::strat, false);
    const int cu = load.FindOrAddType("Cu", load_type_table::interval);
    const int zn = load.FindOrAddType("Zn", load_type_table::interval);
    const int gamma = load.FindOrAddType("Gamma", load_type_table::point);
    load.InsertSurveyRow(bh, {0, 45, 80});
    load.InsertSurveyRow(bh, {20, 47.5, 79});
    load.InsertLithRow(bh, sand_id, {0, 12.5, 0, "a comment"});
    TStratRowRec s;
    s.HasDepth1 = s.HasDepth2 = true;
    s.Depth1 = 1;
    s.Depth2 = 9;
    load.InsertStratRow(bh, upper_id, s);
    load.InsertIntervalRow(bh, cu, {1, 2, 0.1});
    load.InsertIntervalRow(bh, zn, {1, 2, 3e-7});
    load.InsertIntervalRow(bh, zn, {1, 2, 4});  // a second value of one type at one depth
    load.InsertIntervalRow(bh, zn, {5, 6, 1e20});
    load.InsertPointRow(bh, gamma, {3.25, 77});
    load.InsertFractureRow(bh, {4, 120, 30, 65280, 2, 0.5});
    load.InsertVectorRow(bh, {6, 90, 10, 16711680, 2.5});
    load.InsertSymbolRow(bh, {7, 12, 255, "a symbol"});
    TPatternRowRec p;
    p.Depth1 = 8;
    p.Depth2 = 9;
    // The fifth number, the thickness, is not written to the text file, so the 2 comes back as 1.
    p.Pattern = {4, 2.5, 65535, 255, 2};
    p.Comment = "a pattern";
    load.InsertPatternRow(bh, p);
    TAquiferRowRec a;
    a.DateText = "2021-06-30T12:00:00";
    a.Depth1 = 3;
    a.Depth2 = 4;
    load.InsertAquiferRow(bh, a);
    QImage picture(10, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The picture has to exist in the folder that the import reads, or DataOk would come back as
    // 0. GoogleTest allows a fatal assertion here because the function returns void; a failure
    // leaves only this function.
    ASSERT_TRUE(picture.save(QString::fromStdString(picture_folder + "log.png")));
    TBitmapRowRec b;
    b.Depth1 = 10;
    b.Depth2 = 20;
    b.Header = 2;
    b.Footer = 18;
    b.Filename = "log.png";
    b.DataOk = true;
    load.InsertBitmapRow(bh, b);
}

// What both projects must agree on.
const char* const compared[] = {
    "SELECT Name, Enabled, Easting, Northing, Elevation, TotalDepth, Longitude, Latitude, Range, Township, Section, "
    "Legal, SymbolTypeId, Color, Comments FROM Location",
    "SELECT Depth, Azimuth, Inclination FROM Orientation ORDER BY Depth",
    "SELECT l.Depth1, l.Depth2, t.Name FROM Lithology l JOIN LithType t USING (LithTypeId)",
    "SELECT s.Depth1, s.Depth2, t.Name FROM Stratigraphy s JOIN StratType t USING (StratTypeId)",
    "SELECT i.Depth1, i.Depth2, t.Name, i.Value FROM [Interval] i JOIN IntervalType t USING (IntervalTypeId) "
    "ORDER BY 1, 2, 3, 4",
    "SELECT p.Depth, t.Name, p.Value FROM Point p JOIN PointType t USING (PointTypeId)",
    "SELECT Depth, Azimuth, Inclination, Color, Radius, Aperture FROM Fracture",
    "SELECT Depth, Azimuth, Inclination, Color, Value FROM Vector",
    "SELECT Depth, SymbolTypeId, Color, Comment FROM Symbol",
    "SELECT Depth1, Depth2, PatternTypeId, PatternSize, Background, Foreground, Comment FROM Pattern",
    "SELECT Date, Depth1, Depth2 FROM Aquifer",
    "SELECT Depth1, Depth2, Header, Footer, Filename, DataOk FROM Bitmap",
};

TEST_F(BhFiles, WrittenFilesReadBackIntoAnotherProject)
{
    fill_source(load, data);
    std::vector<std::vector<std::string>> source;
    for (const char* sql : compared) source.push_back(rows(sql));
    // The comment comes back trimmed.
    const std::string stored_comment = " line one\r\nline two ";
    // Comments is the last column of the first query, so its text ends the row. The assertion
    // makes sure of that before the replacement cuts by length.
    ASSERT_EQ(source[0][0].substr(source[0][0].size() - stored_comment.size()), stored_comment);
    source[0][0].replace(source[0][0].size() - stored_comment.size(), stored_comment.size(), "line one\r\nline two");

    load.ExportBhFiles(data, program_run_context());
    const std::string text = test_env::read_file(data + "BH-1.bh");
    EXPECT_EQ(text.substr(0, text.find("<BITMAPS>")),
              "<ENABLED>\r\nYES\r\n</ENABLED>\r\n\r\n<ID>\r\nBH-1\r\n</ID>\r\n\r\n<RANGE>\r\nR1\r\n</RANGE>\r\n\r\n"
              "<TOWNSHIP>\r\nT2\r\n</TOWNSHIP>\r\n\r\n<SECTION>\r\n7\r\n</SECTION>\r\n\r\n<LEGAL>\r\nL3\r\n</LEGAL>\r\n\r\n"
              "<LONGITUDE>\r\n-104.5\r\n</LONGITUDE>\r\n\r\n<LATITUDE>\r\n51.25\r\n</LATITUDE>\r\n\r\n"
              "<EASTING>\r\n1234.5\r\n</EASTING>\r\n\r\n<NORTHING>\r\n0.1\r\n</NORTHING>\r\n\r\n"
              "<ELEVATION>\r\n100.25\r\n</ELEVATION>\r\n\r\n<TD>\r\n50\r\n</TD>\r\n\r\n"
              "<SYMBOL>\r\n3/255\r\n</SYMBOL>\r\n<COMMENTS>\r\nline one\r\nline two\r\n</COMMENTS>\r\n\r\n");
    const auto has = [&](const std::string& part) { return text.find(part) != std::string::npos; };
    // A line holds one depth pair with a field for each title. The second Zn value from 1 to 2
    // needs a line of its own, where the Cu field stays empty.
    EXPECT_TRUE(has("<GEOCHEMISTRY>\r\n1\t2\t0.1\t3e-07\r\n1\t2\t\t4\r\n5\t6\t\t1e+20\r\n</GEOCHEMISTRY>\r\n\r\n"));
    EXPECT_TRUE(has("<PATTERNS>\r\n8\t9\t4/2.5/65535/255\ta pattern\r\n</PATTERNS>\r\n\r\n"));
    EXPECT_TRUE(has("<SYMBOLS>\r\n7\t12/255\ta symbol\r\n</SYMBOLS>\r\n\r\n"));
    EXPECT_TRUE(has("<WATER>\r\n2021-06-30T12:00:00\t3\t4\r\n</WATER>\r\n\r\n"));
    EXPECT_TRUE(has("<LITHOLOGY>\r\n0\t12.5\tSand\r\n</LITHOLOGY>\r\n\r\n"));
    // The borehole file itself holds no column titles. Without these two files the import would
    // name the columns by number and the comparison would fail.
    EXPECT_EQ(test_env::read_file(data + "IData_Column_Titles.txt"), "Cu\r\nZn\r\n");
    EXPECT_EQ(test_env::read_file(data + "PData_Column_Titles.txt"), "Gamma\r\n");

    // The connection to the source project is closed before the target project is opened; load
    // then gets the target's connection string.
    load.close_connection();
    project_test::start_data_module(project_test::new_project_folder("Target"));
    load.set_connection_string(dm->ConnectionString());
    settings_store->write_string("BM_EXCHANGE", "BH_IMPORT_FOLDER", data);
    load.ImportBhFiles({"BH-1.bh"}, read_bh_import_options(), program_run_context());
    load.set_connection_string(dm->ConnectionString());
    for (size_t i = 0; i < std::size(compared); ++i) {
        // Pattern thickness comes back as 1 and the comment of a
        // lithology row is not written: neither is compared here.
        EXPECT_EQ(rows(compared[i]), source[i]) << compared[i];
    }
    EXPECT_EQ(rows("SELECT PatternThick FROM Pattern"), std::vector<std::string>{"1"});
    // The adjusted depths are those of the picture's edges. Rows 2 to 18 cover depths 10 to 20, or
    // 10 / 16 = 0.625 a row, so the top is 10 - 2 * 0.625 = 8.75 and the bottom of the 20 rows is
    // 20 + 2 * 0.625 = 21.25.
    EXPECT_EQ(rows("SELECT Depth1Adj, Depth2Adj FROM Bitmap"), std::vector<std::string>{"8.75|21.25"});
}

TEST_F(BhFiles, ExportAsksBeforeOverwriting)
{
    for (const char* name : {"A", "B", "C"}) load.InsertBorehole(name, true, 0, 0, 0, 10, 1, 0);
    load.InsertBorehole("../escape", true, 0, 0, 0, 10, 1, 0);
    for (const char* name : {"A.bh", "B.bh", "C.bh"}) write(name, "old");
    {
        message_scope messages;
        messages.answer = dialog_result::cancel;
        load.ExportBhFiles(data, program_run_context());
        // Cancel ends the whole export at the first question, before the title files are written.
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text, "File: A.bh exists.  Delete it?");
        EXPECT_EQ(test_env::read_file(data + "A.bh"), "old");
        EXPECT_FALSE(std::filesystem::exists(data + "IData_Column_Titles.txt"));
    }
    {
        message_scope messages;
        messages.answer = dialog_result::no;
        load.ExportBhFiles(data, program_run_context());
        // No skips just the one file, so the other two are asked about as well and the export goes
        // on to the title files.
        EXPECT_EQ(messages.questions.size(), 3u);
        EXPECT_EQ(test_env::read_file(data + "C.bh"), "old");
        EXPECT_TRUE(std::filesystem::exists(data + "IData_Column_Titles.txt"));
        // The name that would leave the folder is not written, and said.
        EXPECT_FALSE(std::filesystem::exists(data + "../escape.bh"));
        EXPECT_NE(messages.texts().back().find("\"../escape\""), std::string::npos);
    }
    {
        message_scope messages;
        messages.answer = dialog_result::yes_to_all;
        load.ExportBhFiles(data, program_run_context());
        // The answer to the first question holds for the remaining files, so C.bh is replaced
        // without another one.
        EXPECT_EQ(messages.questions.size(), 1u);
        EXPECT_NE(test_env::read_file(data + "C.bh"), "old");
    }
}

// A borehole file that cannot be written whole (files may grow no further
// than 64 bytes) leaves the file it was to replace as it was, and the
// failure names the file.
TEST_F(BhFiles, AnExportThatFailsKeepsTheOldFile)
{
    load.InsertBorehole("A", true, 0, 0, 0, 10, 1, 0);
    write("A.bh", "old");
    std::string failure;
    {
        message_scope messages;
        messages.answer = dialog_result::yes_to_all;
        // Declared inside the block so that it ends before the checks run. The header elements
        // alone take more than 64 bytes, so the file cannot be completed.
        const file_size_limit limit(64);
        try {
            load.ExportBhFiles(data, program_run_context());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    EXPECT_NE(failure.find("Cannot create the file " + data + "A.bh."), std::string::npos) << failure;
    EXPECT_EQ(test_env::read_file(data + "A.bh"), "old");
    // No file whose name starts with a dot may remain in the folder after the failed write.
    for (const auto& entry : std::filesystem::directory_iterator(data))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(BhFileNames, OnlyPlainNamesBecomeFiles)
{
    for (const char* name : {"BH-1", "Well 7 (deep)", "Ölquelle", "why?"}) EXPECT_TRUE(bh_safe_file_name(name)) << name;
    // Refused are the empty name, the parent folder, path separators, several reserved characters
    // and a control character. The question mark is not among them, as the list above shows.
    for (const char* name : {"", "..", "a/b", "a\\b", "a:b", "a*b", "a\"b", "a<b", "a>b", "a|b", "x\x01y"})
        EXPECT_FALSE(bh_safe_file_name(name)) << name;
}

TEST(BhNumbers, ShortestRoundTripWithAPoint)
{
    for (double v : {0.1, 1234.5, -104.5, 3e-7, 1e20, 1.0 / 3.0, 50.0}) {
        double back = 0;
        ASSERT_TRUE(bh_read_real(format_file_real_exact(v), back)) << format_file_real_exact(v);
        // Compared exactly and not within a tolerance: the text has to give back the very same
        // double, even for 1.0 / 3.0, which has no finite decimal form.
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(format_file_real_exact(50.0), "50");
    double v = 0;
    // A comma is refused in any role, 1e999 is beyond the range of a double, and nan is refused
    // although the C library's strtod would accept it.
    for (const char* bad : {"12,5", "1.000,5", "", "abc", "1e999", "nan"}) EXPECT_FALSE(bh_read_real(bad, v)) << bad;
}

} // namespace
