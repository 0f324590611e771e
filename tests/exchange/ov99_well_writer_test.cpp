/*
 * Checks the path from tab-separated text lines to rows in a borehole project. The first tests
 * call the parsing functions on their own, turning text into depths, lines into fields and zone
 * lines into symbols or patterns. The later ones run a TSaveWell against a project whose type
 * tables are refilled before each test, then read the result back with SQL. An import creates the
 * borehole itself when there is none yet, so the location values must be set on the object
 * beforehand. Status texts and message boxes are caught by scoped objects, which have to exist
 * before the import they observe.
 */
#include "exchange/ov99_well_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholemanager/project_maintenance.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/status.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

// Keeps every status text while it lives.
struct status_texts : status_panel {
    // The former monitor is saved before the global pointer is redirected to this object's own, so
    // these scopes can nest as long as they end in reverse order.
    status_texts() : previous(current_status_monitor)
    {
        monitor.SetPanel(this);
        current_status_monitor = &monitor;
    }
    // Runs before the members are destroyed, so the global pointer never refers to a dead monitor.
    ~status_texts() override { current_status_monitor = previous; }
    // Captions are appended rather than replaced, so a test can still find a message that later
    // ones have overwritten.
    void set_caption(const std::string& text) override { texts.push_back(text); }
    std::string caption() const override { return texts.empty() ? std::string() : texts.back(); }
    void repaint_now() override {}
    // Both parts must occur in the same text. An empty part matches every text, so has(x, "")
    // looks for x alone.
    bool has(const std::string& a, const std::string& b) const
    {
        for (const std::string& t : texts)
            if (t.find(a) != std::string::npos && t.find(b) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> texts;
    TStatusMonitor monitor;
    TStatusMonitor* previous;
};

TEST(Ov99Depth, ModesAndTextsThatAreNotNumbers)
{
    struct depth_case {
        std::string text;
        int mode;
        double expected;
    };
    // Elevation mode subtracts the value from the reference of 100, so 25 gives 75 and " 7 " gives
    // 93 once its blanks are ignored. The comma is a grouping mark here, and a trailing letter as
    // in "12m" makes the whole text unreadable instead of yielding 12.
    const depth_case cases[] = {
        {"25", ov99_elevation, 75},        {"25", ov99_positive_depth, 25}, {"25", ov99_negative_depth, -25},
        {"1,250.5", ov99_positive_depth, 1250.5}, {" 7 ", ov99_elevation, 93},
        {"", ov99_positive_depth, ov99_no_value},  {"abc", ov99_elevation, ov99_no_value},
        {"12m", ov99_negative_depth, ov99_no_value},
    };
    for (const depth_case& c : cases) EXPECT_DOUBLE_EQ(ov99_to_depth(c.text, c.mode, 100.0), c.expected) << c.text;
}

TEST(Ov99Depth, TheDecimalSeparatorOfTheSystemIsRead)
{
    // The decimal separator comes first, the grouping one second. The setting outlasts this test,
    // so it is put back below; EXPECT rather than ASSERT lets that happen even when the check
    // fails.
    set_locale_separators({",", "."});
    EXPECT_DOUBLE_EQ(ov99_to_depth("1.234,5", ov99_positive_depth, 0), 1234.5);
    set_locale_separators({".", ","});
}

TEST(Ov99Lines, TabFieldsUpToTheLastNonEmptyOneAndAtMost49)
{
    // The three empty fields at the end are dropped, but the empty third field is kept, so later
    // columns hold their position and the count is 4.
    const ov99_fields f = split_ov99_line("1\t2\t\tsand\t\t\t", ov99_max_fields);
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.fields, (std::vector<std::string>{"1", "2", "", "sand"}));
    // Reading past the count gives empty text, so a caller can ask for an optional column without
    // checking first.
    EXPECT_EQ(f.at(10), "");

    std::string wide;
    for (int i = 1; i <= 60; ++i) wide += std::to_string(i) + "\t";
    const ov99_fields w = split_ov99_line(wide, ov99_max_fields);
    EXPECT_EQ(w.count, 49);
    EXPECT_EQ(w.fields.back(), "49");

    EXPECT_EQ(split_ov99_line("", ov99_max_fields).count, 0);
    // A line of tabs alone counts as empty, just like a line without text.
    EXPECT_EQ(split_ov99_line("\t\t", ov99_max_fields).count, 0);
}

TEST(Ov99Lines, ZoneLinesByTheirFirstField)
{
    // Elevation 100 in mode 0: depths are 100 minus the values.
    const ov99_zone_row symbol = parse_ov99_zone_line("SYMBOL:\t10\t5\tspring", ov99_elevation, 100);
    ASSERT_EQ(symbol.what, ov99_zone_row::kind::symbol);
    EXPECT_DOUBLE_EQ(symbol.symbol.Depth, 90);
    EXPECT_EQ(symbol.symbol.SymbolTypeId, 5);
    EXPECT_EQ(symbol.symbol.Color, 0);
    EXPECT_EQ(symbol.symbol.Comment, "spring");

    // The keyword is matched without regard to case, an unreadable symbol type falls back to 1,
    // and the comment of 90 characters is cut to 80.
    const ov99_zone_row bad_number = parse_ov99_zone_line("symbol:\t10\tx\t" + std::string(90, 'c'), 1, 0);
    EXPECT_EQ(bad_number.symbol.SymbolTypeId, 1);
    EXPECT_EQ(bad_number.symbol.Comment, std::string(80, 'c'));

    // A text line has no type column; it is stored as a symbol of type 0 with its words in the
    // comment.
    const ov99_zone_row text = parse_ov99_zone_line("TEXT:\t12\tcasing set", ov99_positive_depth, 0);
    ASSERT_EQ(text.what, ov99_zone_row::kind::symbol);
    EXPECT_EQ(text.symbol.SymbolTypeId, 0);
    EXPECT_DOUBLE_EQ(text.symbol.Depth, 12);
    EXPECT_EQ(text.symbol.Comment, "casing set");

    // The line supplies two depths, a number, a density and a comment; colours and thickness are
    // not in it and take fixed values. Negative mode flips both depths, so Depth1 is the larger
    // one here.
    const ov99_zone_row pattern = parse_ov99_zone_line("PATTERN:\t3\t8\t7\t2.5\tgravel", ov99_negative_depth, 0);
    ASSERT_EQ(pattern.what, ov99_zone_row::kind::pattern);
    EXPECT_DOUBLE_EQ(pattern.pattern.Depth1, -3);
    EXPECT_DOUBLE_EQ(pattern.pattern.Depth2, -8);
    EXPECT_EQ(pattern.pattern.Pattern.number, 7);
    EXPECT_DOUBLE_EQ(pattern.pattern.Pattern.density, 2.5);
    EXPECT_EQ(pattern.pattern.Pattern.background, 16776960);
    EXPECT_EQ(pattern.pattern.Pattern.foreground, 0);
    EXPECT_EQ(pattern.pattern.Pattern.thickness, 1);
    EXPECT_EQ(pattern.pattern.Comment, "gravel");

    // Number and density fall back separately, to 2 and 3.0, and the line still counts as a
    // pattern.
    const ov99_zone_row defaults = parse_ov99_zone_line("PATTERN:\t3\t8\tx\ty", ov99_positive_depth, 0);
    EXPECT_EQ(defaults.pattern.Pattern.number, 2);
    EXPECT_DOUBLE_EQ(defaults.pattern.Pattern.density, 3.0);

    EXPECT_EQ(parse_ov99_zone_line("NOTE:\t3", 1, 0).what, ov99_zone_row::kind::none);
    EXPECT_EQ(parse_ov99_zone_line("", 1, 0).what, ov99_zone_row::kind::none);
}

// A project with three interval types, two point types and three
// stratigraphy types.
struct Ov99Well : ExchangeProject {
    // The base set-up comes first because the statements run on its connection. The type tables
    // are emptied so that the value columns of a test meet just the types inserted here.
    void SetUp() override
    {
        ExchangeProject::SetUp();
        for (const char* table : {"IntervalType", "PointType", "StratType"})
            sql(std::string("Delete from ") + table);
        // The ids have gaps, so a column matches a type by its place in id order: the second value
        // goes to id 5, not to id 2.
        sql("Insert into IntervalType (IntervalTypeId, Name, MinValue, MaxValue) Values (3, 'Cu', 0, 0), "
            "(5, 'Zn', 0, 0), (9, 'Pb', 0, 0)");
        // Gamma is inserted before SP but has the higher id, which tells id order apart from
        // insertion order.
        sql("Insert into PointType (PointTypeId, Name, MinValue, MaxValue) Values (4, 'Gamma', 0, 0), "
            "(2, 'SP', 0, 0)");
        sql("Insert into StratType (StratTypeId, Name) Values (1, 'A'), (2, 'B'), (3, 'C')");
        load.close_connection();
    }
    void TearDown() override
    {
        // The hook may hold a lambda that refers to locals of a finished test, so it must not
        // outlive that test.
        boreholemanager_hooks().choose_open_files = nullptr;
        ExchangeProject::TearDown();
    }
    // A failed statement marks the test as failed and leaves this helper, but the calling function
    // carries on.
    void sql(const std::string& text) { ASSERT_TRUE(load.connection().execute(text)) << load.connection().last_error(); }
    std::string file(const std::string& name, const std::string& text)
    {
        const std::string path = folder + "/" + name;
        test_env::write_file(path, text);
        return path;
    }
    // Gives a well with all four location values set, so that it would be enabled. Nothing is in
    // the database yet, and BhId stays -1 until an import creates the borehole.
    TSaveWell well(const std::string& name = "W1")
    {
        TSaveWell w(load, name);
        w.Easting = 500;
        w.Northing = 600;
        w.Elevation = 100;
        w.TotalDepth = 300;
        w.Symbol = "7/1,234";
        return w;
    }
};

TEST_F(Ov99Well, TheBoreholeIsEnabledOnlyWithAllFourLocationValues)
{
    struct location_case {
        double easting, northing, elevation, total_depth;
        std::string symbol;
        std::string expected;  // Enabled|SymbolTypeId|Color
    };
    // One zero among the four values disables the borehole, and an elevation of 1e-8 counts as
    // zero. The symbol text is split at the slash: "7/1,234" gives type 7 and colour 1234. An
    // unreadable or empty type becomes 14, a missing colour 0.
    const location_case cases[] = {
        {500, 600, 100, 300, "7/1,234", "1|7|1234"},
        {0, 600, 100, 300, "7/255", "0|7|255"},
        {500, 600, 100, 0, "x/y", "0|14|0"},
        {500, 600, 1e-8, 300, "", "0|14|0"},
        {500, 600, 100, 300, "3", "1|3|0"},
    };
    int n = 0;
    for (const location_case& c : cases) {
        TSaveWell w(load, "B" + std::to_string(++n));
        w.Easting = c.easting;
        w.Northing = c.northing;
        w.Elevation = c.elevation;
        w.TotalDepth = c.total_depth;
        w.Symbol = c.symbol;
        w.CreateBorehole();
        EXPECT_GT(w.BhId, 0);
        EXPECT_EQ(rows("Select Enabled, SymbolTypeId, Color from Location where BhId = " + std::to_string(w.BhId)),
                  std::vector<std::string>{c.expected})
            << w.Name;
    }
}

TEST_F(Ov99Well, ABoreholeThatCannotBeInsertedEndsTheImport)
{
    // The name consists of blanks only, and the error text quotes it untrimmed.
    TSaveWell w(load, "   ");
    try {
        w.CreateBorehole();
        FAIL() << "no error";
    } catch (const database_error& e) {
        EXPECT_EQ(std::string(e.what()), "Could not locate the new borehole '   ' to continue with the import.");
    }
}

TEST_F(Ov99Well, LithologyLinesMakeTypesAndRows)
{
    TSaveWell w = well();
    // The third row's "sand" finds the type Sand made by the first, so three rows need only two
    // types. The blank line and the heading are passed over without ending the import.
    const std::string lith = file("w1.lit", "0\t10\tSand\tfine\r\n\r\n10\t25.5\tClay\r\n25.5\t30\tsand\t\r\n"
                                            "Top\tBase\tName\r\n");
    message_scope messages;
    w.ImportTable("Lithology", lith, 2, ov99_positive_depth);
    EXPECT_EQ(rows("Select t.Name, l.Depth1, l.Depth2, l.Comment from Lithology l join LithType t on "
                   "t.LithTypeId = l.LithTypeId order by l.Depth1"),
              (std::vector<std::string>{"Sand|0|10|fine", "Clay|10|25.5|", "Sand|25.5|30|"}));
    // Types made from the file get the same default pattern, size, background and fill, since a
    // lithology line carries only a name.
    EXPECT_EQ(rows("Select Name, PatternTypeId, PatternSize, Background, FillPercent from LithType where Name in "
                   "('Sand', 'Clay') order by Name"),
              (std::vector<std::string>{"Clay|1|3|16777215|100", "Sand|1|3|16777215|100"}));
    // The heading line has no depths.
    EXPECT_EQ(rows("Select count(*) from Location"), std::vector<std::string>{"1"});
}

TEST_F(Ov99Well, GeochemistryValuesGoToTypesByIdOrderAndAddTracks)
{
    TSaveWell w = well();
    // The first line has five values for three types, so the fourth and fifth make "Track 4" and
    // "Track 5". In the second line the empty value is skipped and x7 is not stored, which leaves
    // only the 6.
    const std::string chem = file("w1.chm", "10\t20\t1\t2\t3\t4\t5\n20\t30\t6\t\tx7\n");
    status_texts status;
    w.ImportTable("GEOCHEMISTRY", chem, 2, ov99_positive_depth);
    EXPECT_EQ(rows("Select t.Name, i.Depth1, i.Depth2, i.Value from Interval i join IntervalType t on "
                   "t.IntervalTypeId = i.IntervalTypeId order by i.Depth1, i.Value"),
              (std::vector<std::string>{"Cu|10|20|1", "Zn|10|20|2", "Pb|10|20|3", "Track 4|10|20|4",
                                        "Track 5|10|20|5", "Cu|20|30|6"}));
    EXPECT_EQ(rows("Select count(*) from IntervalType"), std::vector<std::string>{"5"});
    // The value that is not a number is reported with its file and line.
    EXPECT_TRUE(status.has("'x7'", chem + " line 2"));
    EXPECT_TRUE(status.has("Importing GEOCHEMISTRY table '" + chem + "' ...", ""));
}

TEST_F(Ov99Well, LogValuesTakeOneDepthAndThePointTypes)
{
    TSaveWell w = well();
    const std::string logs = file("w1.log", "5\t40\t-3\t9\n");
    // With one depth column the values start in the second field. The depth is the well's
    // elevation minus 5, hence 95, and the values go to SP (id 2), Gamma (id 4) and a new third
    // track.
    w.ImportTable("elogs", logs, 1, ov99_elevation);
    EXPECT_EQ(rows("Select t.Name, p.Depth, p.Value from Point p join PointType t on t.PointTypeId = p.PointTypeId "
                   "order by p.PointTypeId"),
              (std::vector<std::string>{"SP|95|40", "Gamma|95|-3", "Track 3|95|9"}));
}

TEST_F(Ov99Well, OtherTablesAndDepthCountsImportNothing)
{
    TSaveWell w = well();
    const std::string f = file("w1.txt", "1\t2\tSand\n");
    // Lithology needs two depth columns. A count of 3 is turned down before the borehole is made,
    // so BhId is still -1.
    w.ImportTable("Lithology", f, 3, ov99_positive_depth);
    EXPECT_EQ(w.BhId, -1);
    // With an accepted depth count an unknown table name gets further: the borehole is created,
    // but no rows follow.
    w.ImportTable("Aquifer", f, 2, ov99_positive_depth);
    EXPECT_GT(w.BhId, 0);
    EXPECT_EQ(rows("Select count(*) from Lithology"), std::vector<std::string>{"0"});
}

TEST_F(Ov99Well, AMissingFileAsksToBrowse)
{
    const std::string missing = folder + "/gone.lit";
    const std::string other = file("other.lit", "0\t5\tSand\n");
    {
        // No: nothing is imported, the borehole is still made.
        TSaveWell w = well("W1");
        message_scope messages;
        messages.answer = dialog_result::no;
        w.ImportTable("Lithology", missing, 2, ov99_positive_depth);
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text,
                  "Unable to find the file [" + missing + "]. Do you want to browse for the file?");
        EXPECT_EQ(messages.questions[0].kind, dialog_kind::error);
        EXPECT_GT(w.BhId, 0);
    }
    {
        std::string seen_filter, seen_folder, seen_name;
        // The replacement dialog records what it was asked and picks the other file. It captures
        // locals of this block by reference, so it may be called only while the block runs.
        boreholemanager_hooks().choose_open_files = [&](const std::string&, const std::string& filter,
                                                        const std::string& start, bool, const std::string& name) {
            seen_filter = filter;
            seen_folder = start;
            seen_name = name;
            return std::vector<std::string>{other};
        };
        TSaveWell w = well("W2");
        message_scope messages;
        messages.answer = dialog_result::yes;
        w.ImportTable("Lithology", missing, 2, ov99_positive_depth);
        EXPECT_EQ(seen_filter, "Lithology *.lit|*.lit|All Files (*.*)|*.*");
        EXPECT_EQ(seen_folder, folder);
        EXPECT_EQ(seen_name, "gone.lit");
        // The row must belong to W2, which shows that the chosen file was read in place of the
        // missing one.
        EXPECT_EQ(rows("Select count(*) from Lithology where BhId = " + std::to_string(w.BhId)),
                  std::vector<std::string>{"1"});
    }
}

TEST_F(Ov99Well, ZoneFilesWriteSymbolsAndPatterns)
{
    TSaveWell w = well();
    // Five lines yield three rows: the unknown keyword is ignored, and the last text line is
    // dropped because x is not a depth.
    const std::string zone = file("w1.zon", "SYMBOL:\t10\t5\twet\nTEXT:\t20\tnote\nPATTERN:\t30\t40\t6\t2\tband\n"
                                            "junk\t1\t2\nTEXT:\tx\tno depth\n");
    w.ImportZone(zone, ov99_positive_depth);
    EXPECT_EQ(rows("Select Depth, SymbolTypeId, Color, Comment from Symbol order by Depth"),
              (std::vector<std::string>{"10|5|0|wet", "20|0|0|note"}));
    EXPECT_EQ(rows("Select Depth1, Depth2, PatternTypeId, PatternSize, Background, Foreground, PatternThick, "
                   "Comment from Pattern"),
              std::vector<std::string>{"30|40|6|2|16776960|0|1|band"});
}

TEST_F(Ov99Well, StratigraphyUnitsRunFromDepthToTheNextDepth)
{
    // Units and depths are paired by index. "Unknown" is not among the project's stratigraphy
    // types and gets no row in either import.
    const std::vector<std::string> units{"A", "B", "C", "Unknown"};
    const std::vector<double> depths{100, ov99_no_value, 200, ov99_no_value};
    const std::string query = "Select t.Name, s.Depth1, s.Depth2 from Stratigraphy s join StratType t on "
                              "t.StratTypeId = s.StratTypeId where s.BhId = ";
    TSaveWell with_blank = well("W1");
    // With the flag set, a unit without a depth is kept and borrows the next one. B starts at 200,
    // where C also starts, so it has no thickness; A ends there too, and C runs to the total depth
    // of 300.
    with_blank.ImportStratigraphy(units, depths, true);
    EXPECT_EQ(rows(query + std::to_string(with_blank.BhId) + " order by s.Depth1, s.Depth2"),
              (std::vector<std::string>{"A|100|200", "B|200|200", "C|200|300"}));
    TSaveWell without = well("W2");
    // Without the flag B is left out, and A still ends at 200, where C begins.
    without.ImportStratigraphy(units, depths, false);
    EXPECT_EQ(rows(query + std::to_string(without.BhId) + " order by s.Depth1"),
              (std::vector<std::string>{"A|100|200", "C|200|300"}));
    // A first unit without a depth starts at the top of the hole.
    TSaveWell first_blank = well("W3");
    // The lower-case "a" still finds type A. It runs from 0 to 150, the depth of the next unit.
    first_blank.ImportStratigraphy({"a", "C"}, {ov99_no_value, 150}, true);
    EXPECT_EQ(rows(query + std::to_string(first_blank.BhId) + " order by s.Depth1"),
              (std::vector<std::string>{"A|0|150", "C|150|300"}));
}

} // namespace
