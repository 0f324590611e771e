// TLASReader: the header items, error codes, data rows, scans and options,
// on checked-in LAS 1.2 and 2.0 files and on small texts with hand-worked
// values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/message_box.h"
#include "exchange/las_reader.h"
#include "tests/support/test_env.h"

namespace {

// Checks what TLASReader makes of LAS texts: how header lines split, which error code or exception
// a faulty header gives, and which rows, ranges and messages come from the data. Checked-in files
// are read with ReadHeader and texts built here with ReadHeaderFromText; both fill the header and
// curve items. The tests then tick curves and call ReadData, which returns the row count and fills
// one flat vector with the ticked curves side by side. Options and marks live in the reader, so
// they are set between the header and the data.
std::string las_file(const std::string& name) { return test_env::data_folder() + "/las/" + name; }

// A minimal 2.0 header with the given ~W lines and curves and data text.
std::string las_text(const std::string& well, const std::string& curves, const std::string& data,
                     const std::string& version = " VERS. 2.0 : v\n WRAP. NO : w\n")
{
    return "~V\n" + version + "~W\n" + well + "~C\n" + curves + "~A\n" + data;
}

// Five lines, which the expected line numbers count on. Adding or removing one shifts the messages
// of many tests.
const std::string basic_well = " STRT.M 10 : s\n STOP.M 12 : e\n STEP.M 1 : st\n NULL. -999.25 : n\n WELL. BASIC : w\n";
const std::string three_curves = " DEPT.M : d\n GR.API : g\n RES.OHMM : r\n";

// Ticks the depth curve as well, so a row in the flat vector is as wide as CurveItems is long.
void select_all(TLASReader& r)
{
    for (auto& c : r.CurveItems) c->IsSelected = true;
}

} // namespace

TEST(LasVar, header_lines_split_into_their_fields)
{
    struct row {
        const char* line;
        const char* mnemonic;
        const char* unit;
        const char* data;
        const char* desc;
    };
    // The colon that starts the description is not simply the first or the last one. FLD splits at
    // its first colon and keeps "FIELD: NORTH" whole, while DATE splits at its third, after the
    // two of the time 10:15:30. A line with neither dot nor colon becomes a mnemonic alone.
    const row rows[] = {
        {"STRT.M   1670.0 : START DEPTH", "STRT", "M", "1670.0", "START DEPTH"},
        {"NULL.  -999.25 : NULL VALUE", "NULL", "", "-999.25", "NULL VALUE"},
        {"FLD .  WILD CAT : FIELD: NORTH", "FLD", "", "WILD CAT", "FIELD: NORTH"},
        {"DATE. 13/12/1986 10:15:30 : LOG DATE", "DATE", "", "13/12/1986 10:15:30", "LOG DATE"},
        {"date. 10:15 : when", "date", "", "10:15", "when"},
        {"DT  .US/M   : 2 SONIC", "DT", "US/M", "", "2 SONIC"},
        {"BARE", "BARE", "", "", ""},
        {"RHOB.K/M3", "RHOB", "K/M3", "", ""},
        {"API . 42-123 ", "API", "", "42-123", ""},
    };
    for (const row& r : rows) {
        const TLASVar v(r.line);
        EXPECT_EQ(v.Mnemonic, r.mnemonic) << r.line;
        EXPECT_EQ(v.UnitText, r.unit) << r.line;
        EXPECT_EQ(v.DataText, r.data) << r.line;
        EXPECT_EQ(v.DescText, r.desc) << r.line;
        // The import relies on these defaults: an item that is merely ticked goes to the comments.
        EXPECT_EQ(v.ImportTarget, "Comments");
        EXPECT_FALSE(v.IsSelected);
    }
    const TLASColVar c("GR.GAPI : gamma");
    // The leading blank is part of the value. The range starts as wide as possible, from -1e300 to
    // 1e300, until a scan replaces it.
    EXPECT_EQ(c.ImportTarget, " none");
    EXPECT_EQ(c.CurveMin, -1e300);
    EXPECT_EQ(c.CurveMax, 1e300);
}

TEST(LasReader, numbers_use_a_point_whatever_the_locale)
{
    struct row {
        const char* text;
        bool ok;
        double value;
    };
    // One comma may stand for the decimal point, but not two, nor a comma beside a point. Text
    // left over after the number, a value too large for a double, and the words nan and inf are
    // refused, so no such value can get into a row.
    const row rows[] = {{"1670.5", true, 1670.5}, {" -0.5e-1 ", true, -0.05}, {"+3", true, 3},   {".5", true, 0.5},
                        {"1,5", true, 1.5},       {"-999,25", true, -999.25}, {"1,5,0", false, 0},
                        {"1.5,0", false, 0},      {"1,5 2", false, 0},       {"abc", false, 0},         {"", false, 0},   {"1e400", false, 0},
                        {"nan", false, 0},        {"inf", false, 0},         {"+-1", false, 0}, {"12x", false, 0}};
    for (const row& r : rows) {
        double v = -1;
        EXPECT_EQ(las_text_to_number(r.text, v), r.ok) << r.text;
        // The value is checked on success only; what a refused text leaves in v is left open here.
        if (r.ok) EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    }
}

TEST(LasReader, reads_the_header_of_a_2_0_file)
{
    TLASReader r;
    r.ReadHeader(las_file("plain20.las"));
    EXPECT_EQ(r.ErrorCode, 0);
    EXPECT_DOUBLE_EQ(r.LasVersion, 2.0);
    EXPECT_FALSE(r.IsWrapped);
    EXPECT_EQ(r.WellName, "AAAAA_2");
    EXPECT_DOUBLE_EQ(r.StartDepth, 1670);
    EXPECT_DOUBLE_EQ(r.StopDepth, 1669);
    // The step is negative because the log runs upwards, from 1670 to 1669.
    EXPECT_DOUBLE_EQ(r.DepthStep, -0.5);
    EXPECT_DOUBLE_EQ(r.NullValue, -999.25);
    EXPECT_EQ(r.DepthUnits, 1);
    std::vector<std::string> header;
    // The items keep the order of the file, and those of the version section are not among them.
    for (const auto& item : r.HeaderItems) header.push_back(item->SectionName + ":" + item->Mnemonic);
    EXPECT_EQ(header, (std::vector<std::string>{"Well:STRT", "Well:STOP", "Well:STEP", "Well:NULL", "Well:COMP",
                                                "Well:WELL", "Well:FLD", "Well:DATE", "Well:UWI", "Params:BHT",
                                                "Params:MDEN"}));
    // Asked for in small letters here and in capitals below: the lookup ignores case.
    EXPECT_EQ(r.FindHeaderItem("date")->DataText, "13/12/1986 10:15:30");
    EXPECT_EQ(r.FindHeaderItem("DATE")->DescText, "LOG DATE");
    // STOP is marked by the reader itself, so an import fills the total depth unless the user
    // unticks it.
    const TLASVar* stop = r.FindHeaderItem("STOP");
    EXPECT_EQ(stop->ImportTarget, "TotalDepth");
    EXPECT_TRUE(stop->IsSelected);
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_EQ(r.CurveItems.size(), 4u);
    EXPECT_EQ(r.CurveItems[0]->ImportTarget, "Depth");
    EXPECT_TRUE(r.CurveItems[0]->IsSelected);
    EXPECT_EQ(r.CurveItems[2]->Mnemonic, "RHOB");
    EXPECT_EQ(r.CurveItems[2]->UnitText, "K/M3");
    EXPECT_EQ(r.CurveItems[2]->SectionName, "Curves");
    EXPECT_FALSE(r.CurveItems[2]->IsSelected);
    // The depth curve counts too, and it is the one ticked at the start.
    EXPECT_EQ(r.SelectedCurveCount(), 1);
    ASSERT_EQ(r.OtherLines.size(), 2u);
    EXPECT_EQ(r.OtherLines[1], "data between 625 metres and 615 metres to be invalid.");
}

TEST(LasReader, a_1_2_file_swaps_value_and_description_of_well_items)
{
    TLASReader r;
    r.ReadHeader(las_file("old12.las"));
    EXPECT_EQ(r.ErrorCode, 0);
    EXPECT_DOUBLE_EQ(r.LasVersion, 1.2);
    // In LAS 1.2 the value of a well item stands after the colon and its description before it.
    // The reader exchanges the two, so callers find the value in DataText for both versions.
    EXPECT_EQ(r.WellName, "OLD HOLE 12");
    EXPECT_EQ(r.FindHeaderItem("LOC")->DataText, "SEC 12");
    EXPECT_EQ(r.FindHeaderItem("LOC")->DescText, "LOCATION");
    // The depth items keep their places.
    EXPECT_EQ(r.FindHeaderItem("STRT")->DataText, "100.0");
    EXPECT_EQ(r.FindHeaderItem("STRT")->DescText, "Starting Depth");
    EXPECT_EQ(r.FindHeaderItem("NULL")->DescText, "Null Value");
    EXPECT_EQ(r.DepthUnits, 0);
    // The depth is ticked already, so the rows have two columns.
    r.CurveItems[1]->IsSelected = true;
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 3);
    // The null in the last row comes through as the file's own null value, since ConvertNull is
    // off.
    EXPECT_EQ(rows, (std::vector<double>{100.0, 50.5, 100.5, 51.5, 101.0, -999.25}));
}

TEST(LasReader, header_errors_and_warnings)
{
    // The text in what also serves as the file name handed to the reader, which is why it turns up
    // inside some expected messages.
    struct row {
        const char* what;
        std::string text;
        int code;
        bool fatal;
        const char* message;  // part of the exception's text
    };
    const std::string well_lines = basic_well;
    const row rows[] = {
        {"version 3.0 is refused at its VERS line", las_text(well_lines, three_curves, "", " VERS. 3.0 : v\n WRAP. YES : w\n"),
         106, true, "Fatal Error: LAS 3.0 is not read (only LAS 1.2 and 2.0) on line 2 of import file \"version 3.0"},
        {"version not a number", las_text(well_lines, three_curves, "", " VERS. two : v\n"), 1, false, ""},
        // A later 2.x is read as 2.0 with a warning; 3.0 and later are not.
        {"version 2.1", las_text(well_lines, three_curves, "", " VERS. 2.1 : v\n"), 1, false, ""},
        {"version 2.99", las_text(well_lines, three_curves, "", " VERS. 2.99 : v\n"), 1, false, ""},
        {"version 3.2", las_text(well_lines, three_curves, "", " VERS. 3.2 : v\n"), 106, true,
         "LAS 3.0 is not read (only LAS 1.2 and 2.0) on line 2 "},
        // A missing section is placed where it should have begun.
        {"no version section", "~W\n" + well_lines + "~C\n" + three_curves + "~A\n", 103, true,
         "Fatal Error: Missing ~Version Section on line 1 of import file \"no version section\"."},
        {"no curve", las_text(well_lines, "", "1 2 3\n"), 104, true, "Missing ~Curve Section on line 10 "},
        {"no section at all", "just words\nand more\n", 103, true, "Missing ~Version Section on line 1 "},
        {"no curve and no well name", las_text(" STRT.M 1 : s\n", "", "1\n"), 104, true, "Missing ~Curve Section"},
        {"no curve section", "~V\n VERS. 2.0 : v\n~W\n" + well_lines + "~A\n1\n", 104, true,
         "Missing ~Curve Section on line 9 "},
        // The line of the item itself, not the one read after it.
        {"bad start", las_text(" STRT.M x : s\n STOP.M 1 : e\n STEP.M 1 : s\n WELL. A : w\n", three_curves, ""), 101,
         true, "Missing or Invalid Start on line 5 "},
        {"bad stop", las_text(" STRT.M 1 : s\n STOP.M : e\n STEP.M 1 : s\n WELL. A : w\n", three_curves, ""), 102, true,
         "Missing or Invalid Stop on line 6 "},
        {"well line without dot and colon",
         las_text(" STRT.M 1 : s\n STOP.M 2 : e\n WELL   A-1\n", three_curves, "1 2 3\n"), 105, true,
         "Invalid LAS file (a header line without '.' and ':') on line 7 "},
        {"curve line without dot and colon", las_text(basic_well, " DEPT.M : d\n GR API\n", "1 2\n"), 105, true,
         "on line 12 "},
        {"version line without dot and colon", las_text(basic_well, three_curves, "", " VERSION TWO\n"), 105, true,
         "on line 2 "},
        {"bad step", las_text(" STRT.M 1 : s\n STOP.M 2 : e\n STEP.M ? : s\n WELL. A : w\n", three_curves, ""), 3,
         false, ""},
        {"bad null", las_text(" STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : s\n NULL. none : n\n WELL. A : w\n",
                              three_curves, ""),
         4, false, ""},
        {"metres and feet", las_text(" STRT.M 1 : s\n STOP.F 2 : e\n STEP.M 1 : s\n WELL. A : w\n", three_curves, ""),
         5, false, ""},
        {"no STRT but units", las_text(" STOP.M 2 : e\n STEP.M 1 : s\n WELL. A : w\n", three_curves, ""), 5, false,
         ""},
        {"no well name", las_text(" STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : s\n WELL. : w\n", three_curves, ""), 6,
         false, ""},
        // Other information is free text: no dot or colon needed.
        {"free other lines", las_text(basic_well, three_curves, "") + "~O\n just words\n", 0, false, ""},
    };
    for (const row& r : rows) {
        // A new reader for each case, so no code or header is carried over.
        TLASReader reader;
        std::string message;
        try {
            reader.ReadHeaderFromText(r.what, r.text);
        } catch (const ELASException& e) {
            message = e.what();
        }
        // The code is set even when the exception is thrown, so a caller can read it after
        // catching.
        EXPECT_EQ(reader.ErrorCode, r.code) << r.what;
        EXPECT_EQ(!message.empty(), r.fatal) << r.what << ": " << message;
        // For a warning the expected part is empty, and an empty text is found in any message, so
        // this check bears on the fatal cases.
        EXPECT_NE(message.find(r.message), std::string::npos) << r.what << ": " << message;
    }
}

TEST(LasReader, the_well_name_comes_from_well_uwi_or_api)
{
    struct row {
        const char* items;
        const char* name;
    };
    // The order of preference is fixed and does not follow the file: in the last case API comes
    // before UWI, yet U1 wins. An empty WELL counts as missing, and small letters are accepted.
    const row rows[] = {{" WELL. W1 : w\n UWI. U1 : u\n API. A1 : a\n", "W1"},
                        {" WELL. : w\n UWI. U1 : u\n API. A1 : a\n", "U1"},
                        {" well. : w\n api. A1 : a\n", "A1"},
                        {" API. A1 : a\n UWI. U1 : u\n", "U1"}};
    for (const row& r : rows) {
        TLASReader reader;
        reader.ReadHeaderFromText(r.items, las_text(std::string(" STRT.M 1 : s\n") + r.items, three_curves, ""));
        EXPECT_EQ(reader.WellName, r.name) << r.items;
        EXPECT_EQ(reader.ErrorCode, 5) << r.items;  // STOP and STEP are missing
    }
    // Without any of them the well is named after the file, the same at
    // every read.
    for (int read = 0; read < 2; ++read) {
        TLASReader reader;
        reader.ReadHeader(las_file("no_well_name.las"));
        // The name taken from the file does not clear the warning about the missing one.
        EXPECT_EQ(reader.ErrorCode, 6);
        EXPECT_EQ(reader.WellName, "no_well_name");
    }
}

TEST(LasReader, a_fatal_code_is_not_hidden_by_the_later_warnings)
{
    // Mismatched units and no well name come after the unreadable STRT.
    TLASReader r;
    // The text has three faults: STRT is no number (101), the units are M and F (5), and there is
    // no well name (6). The first must survive.
    EXPECT_THROW(r.ReadHeaderFromText("x", las_text(" STRT.M x : s\n STOP.F 2 : e\n", three_curves, "")),
                 ELASException);
    EXPECT_EQ(r.ErrorCode, 101);
}

TEST(LasReader, reads_rows_of_the_selected_curves)
{
    TLASReader r;
    r.ReadHeader(las_file("plain20.las"));
    // Filled beforehand to show that ReadData empties the vector even when it returns no rows.
    std::vector<double> rows{1, 2, 3};
    // A depth without another curve gives no rows, although the file has three.
    EXPECT_EQ(r.ReadData(rows), 0);  // only the depth is selected
    EXPECT_TRUE(rows.empty());
    r.CurveItems[1]->IsSelected = true;
    r.CurveItems[3]->IsSelected = true;
    ASSERT_EQ(r.ReadData(rows), 3);
    // Three values a row: depth, curve 1 and curve 3. RHOB, curve 2, is not ticked and takes no
    // column.
    EXPECT_EQ(rows, (std::vector<double>{1670.0, 123.45, 0.45, 1669.5, -999.25, 0.451, 1669.0, 125.125, -0.05}));
    // Reading again gives the same rows.
    std::vector<double> again;
    // The data are read from their start at each call, so a caller may read twice without reading
    // the header again.
    EXPECT_EQ(r.ReadData(again), 3);
    EXPECT_EQ(again, rows);
}

TEST(LasReader, a_wrapped_file_gives_one_row_per_depth_step)
{
    TLASReader r;
    r.ReadHeader(las_file("wrapped20.las"));
    EXPECT_TRUE(r.IsWrapped);
    EXPECT_EQ(r.WellName, "WRAP-7");
    EXPECT_EQ(r.DepthUnits, 0);
    select_all(r);
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 3);
    // Six values make a step, however the file spreads them over lines; the trailing marks keep
    // one step to a line here.
    EXPECT_EQ(rows, (std::vector<double>{910, -999.25, 2.692, 0.181, -999.25, 3.5,  //
                                         909.5, 124, 2.694, 0.174, 22.1, -999.25,   //
                                         909, 125.5, 2.7, 0.17, 23.5, 4.25}));
}

TEST(LasReader, a_wrapped_file_ending_mid_step_fills_the_step_with_nulls)
{
    TLASReader r;
    // The header has no NULL line, so the missing RES value of the second step is filled with the
    // reader's default, -999.25.
    r.ReadHeaderFromText("cut", las_text(" STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : s\n WELL. A : w\n", three_curves,
                                         "1\n 5 6\n2\n 7\n", " VERS. 2.0 : v\n WRAP. YES : w\n"));
    select_all(r);
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 2);
    EXPECT_EQ(rows, (std::vector<double>{1, 5, 6, 2, 7, -999.25}));
}

TEST(LasReader, short_rows_bad_tokens_comments_and_trailing_blank_lines)
{
    TLASReader r;
    r.ReadHeaderFromText("short", las_text(basic_well, three_curves,
                                           "10\t1.5 2.5\n#  skipped\n\n11 3,5\n12 x 4\n13 5 6 7\n  \n\n# end\n"));
    select_all(r);
    std::vector<double> rows;
    // The rows of two and four values are left out, each named by its line;
    // a token that is no number is a null in its own column.
    ASSERT_EQ(r.ReadData(rows), 2);
    EXPECT_EQ(rows, (std::vector<double>{10, 1.5, 2.5, 12, -999.25, 4}));
    EXPECT_EQ(r.DataMessages, (std::vector<std::string>{
                                  "Line 18 of \"short\": 2 values for 3 curves; the row is left out.",
                                  "Line 20 of \"short\": 4 values for 3 curves; the row is left out."}));
    // The scan leaves them out too: the 6 of line 20 is no RES value.
    ASSERT_TRUE(r.ScanMinMax(true));
    // The kept rows have RES values 2.5 and 4.
    EXPECT_EQ(r.CurveItems[2]->CurveMax, 4);
    // ReadData and the scan meet the same two rows, but each is reported once.
    EXPECT_EQ(r.DataMessages.size(), 2u);
}

TEST(LasReader, the_filter_applies_to_the_converted_depth)
{
    TLASReader r;
    // Times 0.3048 the depths become 91.44, 100.584, 152.4, 199.9488 and 213.36. The middle three
    // lie within 100 to 200; compared unconverted, none of the five would.
    r.ReadHeaderFromText("ft", las_text(basic_well, three_curves,
                                        "300 1 2\n330 3 4\n500 5 -999.25\n656 7 8\n700 9 10\n"));
    select_all(r);
    r.ConvertDepth = true;
    r.DepthFactor = 0.3048;
    r.FilterDepth = true;
    r.DepthMin = 100;
    r.DepthMax = 200;
    // Nulls become -1 in the rows. The depth factor applies to the first column alone: the 5
    // beside the converted null stays 5.
    r.ConvertNull = true;
    r.NullReplacement = -1;
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 3);  // 91.44 and 213.36 are outside
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_DOUBLE_EQ(rows[0], 330 * 0.3048);
    EXPECT_DOUBLE_EQ(rows[6], 656 * 0.3048);
    EXPECT_DOUBLE_EQ(rows[3], 500 * 0.3048);
    EXPECT_EQ(rows[5], -1);  // the null became the replacement
    EXPECT_EQ(rows[4], 5);
}

TEST(LasReader, scan_fills_the_ranges_with_or_without_nulls)
{
    TLASReader r;
    r.ReadHeader(las_file("plain20.las"));
    // No curve needs to be ticked for the scan: it fills the ranges of curves 1 and 3 here while
    // the depth is the one ticked.
    ASSERT_TRUE(r.ScanMinMax(true));
    EXPECT_EQ(r.CurveItems[0]->CurveMin, 1669.0);
    EXPECT_EQ(r.CurveItems[0]->CurveMax, 1670.0);
    EXPECT_EQ(r.CurveItems[1]->CurveMin, 123.45);
    EXPECT_EQ(r.CurveItems[1]->CurveMax, 125.125);
    EXPECT_EQ(r.CurveItems[3]->CurveMin, -0.05);
    EXPECT_EQ(r.CurveItems[3]->CurveMax, 0.451);
    // A second scan starts its ranges afresh. Now the null counts as a value and becomes the
    // minimum.
    ASSERT_TRUE(r.ScanMinMax(false));
    EXPECT_EQ(r.CurveItems[1]->CurveMin, -999.25);
    EXPECT_EQ(r.CurveItems[2]->CurveMin, -999.25);
    EXPECT_EQ(r.CurveItems[2]->CurveMax, 2551.5);
    // A curve of nulls only keeps the start values when nulls are ignored.
    TLASReader n;
    n.ReadHeaderFromText("n", las_text(basic_well, three_curves, "1 -999.25 2\n"));
    ASSERT_TRUE(n.ScanMinMax(true));
    // The scan starts with the minimum at 1e300 and the maximum at -1e300, so that the first value
    // replaces both. A curve without values keeps this reversed pair, so a minimum above the
    // maximum means nothing was found.
    EXPECT_EQ(n.CurveItems[1]->CurveMin, 1e300);
    EXPECT_EQ(n.CurveItems[1]->CurveMax, -1e300);
    TLASReader none;
    // Without a data section the header still reads, and it is the scan that reports failure.
    none.ReadHeaderFromText("no data", "~V\n VERS. 2.0 : v\n~W\n WELL. A : w\n~C\n DEPT.M : d\n");
    EXPECT_FALSE(none.ScanMinMax(true));
}

TEST(LasReader, the_same_name_keeps_the_header_and_the_marks)
{
    TLASReader r;
    r.ReadHeader(las_file("plain20.las"));
    r.CurveItems[2]->IsSelected = true;
    r.ConvertNull = true;
    // The same name again keeps the loaded header, so marks and options set in between survive.
    r.ReadHeader(las_file("plain20.las"));
    EXPECT_TRUE(r.CurveItems[2]->IsSelected);
    EXPECT_TRUE(r.ConvertNull);
    // Another name starts over, options included: ConvertNull is off again and the curves are
    // those of the new file.
    r.ReadHeader(las_file("old12.las"));
    EXPECT_FALSE(r.ConvertNull);
    EXPECT_EQ(r.CurveItems.size(), 2u);
    // A file that cannot be opened throws its own exception type, not the one for faults in the
    // header.
    EXPECT_THROW(r.ReadHeader(las_file("missing.las")), las_file_error);
}

TEST(LasReader, an_overlong_line_is_refused_with_its_line_number)
{
    TLASReader header;
    std::string message;
    try {
        // Within the header a line over the limit is fatal, and the message names it by line and
        // file.
        header.ReadHeaderFromText("long", "~V\n VERS. 2.0 : v\n" + std::string(las_max_line_length + 10, 'x') + "\n");
    } catch (const ELASException& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("on line 3 of import file \"long\"."), std::string::npos) << message;

    // In the data the rows before the line are kept and the reason is shown.
    TLASReader r;
    r.ReadHeaderFromText("long data", las_text(basic_well, three_curves,
                                               "10 1 2\n11 3 4\n" + std::string(las_max_line_length + 1, '7') + "\n"));
    select_all(r);
    // Must be in place before ReadData, which reports this fault as a message and does not throw.
    message_scope scope;
    std::vector<double> rows;
    // The caller gets the count of the rows before the fault, so the count alone does not tell
    // that reading broke off.
    EXPECT_EQ(r.ReadData(rows), 2);
    EXPECT_EQ(rows.size(), 6u);
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0].first, dialog_kind::error);
    EXPECT_NE(scope.messages[0].second.find(" - Unable to read the LAS data."), std::string::npos);
}

TEST(LasReader, error_texts)
{
    EXPECT_EQ(TLASReader::ErrorText(5), "Mismatched Units");
    EXPECT_EQ(TLASReader::ErrorText(105), "Invalid LAS file");
    EXPECT_EQ(TLASReader::ErrorText(106), "LAS 3.0 is not read (only LAS 1.2 and 2.0)");
    // A code without a text of its own gives "Unknown" and does not fail.
    EXPECT_EQ(TLASReader::ErrorText(7), "Unknown");
    // Feet give 0, metres 1, and anything else, an empty unit included, gives 2. Case does not
    // matter.
    EXPECT_EQ(TLASReader::DepthUnitCode("ft"), 0);
    EXPECT_EQ(TLASReader::DepthUnitCode("M"), 1);
    EXPECT_EQ(TLASReader::DepthUnitCode("S"), 2);
    EXPECT_EQ(TLASReader::DepthUnitCode(""), 2);
}

// The field files of tests/data/las: what each one reads as, worked by
// hand from the file's text. Every curve is selected.
TEST(LasReader, field_files_read_as_their_text_says)
{
    // The rows are one flat list, as ReadData fills it: with three curves the values 0 to 2 are
    // the first row.
    struct row {
        const char* file;
        const char* well;
        std::vector<std::string> curves;  // "mnemonic unit"
        std::vector<double> rows;
        std::vector<std::string> messages;  // parts of the data messages
    };
    const std::vector<std::string> gr_only{"DEPT M", "GR GAPI"};
    const std::vector<double> unicode_rows{100, 51.5, 101, 52.5, 102, 53.5};
    // A repeated mnemonic gets its number added, so the second SFLU becomes "SFLU:2" and the two
    // stay apart. The mark and encoding files hold the same rows, and their well names must come
    // out as UTF-8. A "~OTHER" after the data is reported and begins no further log.
    const row rows_[] = {
        {"short_row.las", "SHORT-1", {"DEPT M", "GR GAPI", "RES OHMM"}, {100, 45.5, 12, 102, 47, 14},
         {"Line 16 of \"short_row.las\": 2 values for 3 curves; the row is left out."}},
        {"run_on_row.las", "RUNON-1", {"DEPT M", "GR GAPI", "RES OHMM"}, {100, 45.5, 12, 102, 47, 14},
         {"Line 16 of \"run_on_row.las\": 4 values for 3 curves; the row is left out."}},
        {"two_sflu.las", "SFLU-2", {"DEPT M", "SFLU OHMM", "SFLU:2 OHMM"},
         {100, 10.5, 11.5, 101, 20.5, 21.5, 102, 30.5, -999.25}, {}},
        {"dot_mnemonics.las", "DOTS-1", {"DEPT M", ".ILM OHMM", "ILD OHMM"}, {100, 5.25, 6.25, 101, 5.5, 6.5, 102, 5.75, 6.75},
         {}},
        {"no_well_name.las", "no_well_name", gr_only, {100, 61, 101, 62, 102, 63}, {}},
        {"comma_decimals.las", "KOMMA-1", {"DEPT M", "GR GAPI", "RHOB G/C3"},
         {100, 45.5, 2.65, 100.5, -999.25, 2.70, 101, 47.25, 2.71}, {}},
        {"after_data.las", "AFTER-1", gr_only, {100, 45.5, 101, 46.5},
         {"Line 16 of \"after_data.las\": \"~OTHER\" after the data section begins no new log"}},
        {"utf8_bom.las", "Öd UTF-8 mark", gr_only, unicode_rows, {}},
        {"utf16le_bom.las", "Öd 16LE mark", gr_only, unicode_rows, {}},
        {"utf16be_bom.las", "Öd 16BE mark", gr_only, unicode_rows, {}},
        {"utf16le.las", "Öd 16LE", gr_only, unicode_rows, {}},
        {"utf16be.las", "Öd 16BE", gr_only, unicode_rows, {}},
        {"cp1252.las", "Müller 3", gr_only, unicode_rows, {}},
    };
    for (const row& r : rows_) {
        SCOPED_TRACE(r.file);
        TLASReader reader;
        // Ends the test if the header throws, as the checks below need a loaded header.
        ASSERT_NO_THROW(reader.ReadHeader(las_file(r.file)));
        EXPECT_EQ(reader.WellName, r.well);
        EXPECT_DOUBLE_EQ(reader.LasVersion, 2.0);
        std::vector<std::string> curves;
        for (const auto& c : reader.CurveItems) curves.push_back(c->Mnemonic + " " + c->UnitText);
        EXPECT_EQ(curves, r.curves);
        select_all(reader);
        std::vector<double> values;
        reader.ReadData(values);
        EXPECT_EQ(values, r.rows);
        // The counts must agree before the loop, which indexes both lists.
        ASSERT_EQ(reader.DataMessages.size(), r.messages.size());
        for (size_t i = 0; i < r.messages.size(); ++i)
            EXPECT_NE(reader.DataMessages[i].find(r.messages[i]), std::string::npos) << reader.DataMessages[i];
        // Zero says that no further log follows in the file.
        EXPECT_EQ(reader.NextLogLine(), 0);
    }
}

TEST(LasReader, field_files_that_are_refused_name_the_line_of_the_fault)
{
    struct row {
        const char* file;
        const char* message;
    };
    // The whole message is compared here, not a part of it. It names the file without its folder.
    const row rows_[] = {
        {"las30.las", "Fatal Error: LAS 3.0 is not read (only LAS 1.2 and 2.0) on line 2 of import file \"las30.las\"."},
        {"no_dot_colon.las", "Fatal Error: Invalid LAS file (a header line without '.' and ':') on line 7 of import file "
                             "\"no_dot_colon.las\"."},
    };
    for (const row& r : rows_) {
        TLASReader reader;
        std::string message;
        try {
            reader.ReadHeader(las_file(r.file));
        } catch (const ELASException& e) {
            message = e.what();
        }
        // If nothing is thrown the message stays empty and this check fails, so a file accepted by
        // mistake is noticed.
        EXPECT_EQ(message, r.message);
    }
}

TEST(LasReader, each_log_of_a_file_reads_on_its_own)
{
    TLASReader r;
    // Without a log number the first log is read.
    r.ReadHeader(las_file("several_logs.las"));
    EXPECT_EQ(r.WellName, "LOG-A");
    select_all(r);
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 3);
    // No value of the second log comes into the first one's curves.
    EXPECT_EQ(rows, (std::vector<double>{100, 45.5, 12, 101, -999.25, 13.5, 102, 47, 14}));
    EXPECT_TRUE(r.DataMessages.empty());
    // The line on which the second log begins, known once the data of the first have been read to
    // their end.
    EXPECT_EQ(r.NextLogLine(), 19);

    // The name is the same as before, but another log number makes the reader load that log's
    // header.
    r.ReadHeader(las_file("several_logs.las"), 2);
    EXPECT_EQ(r.LogNumber, 2);
    EXPECT_EQ(r.WellName, "LOG-B");
    // The null value belongs to the log: -9999 here, where the first log had -999.25.
    EXPECT_EQ(r.NullValue, -9999);
    ASSERT_EQ(r.CurveItems.size(), 2u);
    EXPECT_EQ(r.CurveItems[1]->Mnemonic, "NPHI");
    // Its scan and its rows are its own; the line count goes on from the
    // file's start.
    ASSERT_TRUE(r.ScanMinMax(true));
    EXPECT_EQ(r.CurveItems[0]->CurveMin, 200);
    EXPECT_EQ(r.CurveItems[1]->CurveMax, 0.31);
    select_all(r);
    ASSERT_EQ(r.ReadData(rows), 3);
    EXPECT_EQ(rows, (std::vector<double>{200, 0.25, 201, -9999, 202, 0.31}));
    EXPECT_EQ(r.NextLogLine(), 0);

    // A reader that goes straight to the second log reads the same.
    TLASReader direct;
    direct.ReadHeader(las_file("several_logs.las"), 2);
    EXPECT_EQ(direct.WellName, "LOG-B");
    select_all(direct);
    std::vector<double> direct_rows;
    EXPECT_EQ(direct.ReadData(direct_rows), 3);
    EXPECT_EQ(direct_rows, rows);

    // Each next log is found where the last one's data ended, whatever the
    // marks and line ends before it: here a UTF-8 mark, CR LF and lone CR.
    const std::string one = las_text(" WELL. ONE : w\n", " DEPT.M : d\n GR.API : g\n", "1 10\n");
    std::string crlf;
    for (char ch : one) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string cr = las_text(" WELL. THREE : w\n", " DEPT.M : d\n GR.API : g\n", "3 30\n");
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    // The first log ends its lines with CR LF, the second with LF and the third with a lone CR,
    // behind one UTF-8 mark at the very start.
    const std::string three_logs = "\xEF\xBB\xBF" + crlf + las_text(" WELL. TWO : w\n", " DEPT.M : d\n GR.API : g\n", "2 20\n") + cr;
    TLASReader m;
    std::vector<std::string> wells;
    for (int32_t log = 1; log <= 3; ++log) {
        m.ReadHeaderFromText("three", three_logs, log);
        select_all(m);
        ASSERT_EQ(m.ReadData(rows), 1) << log;
        wells.push_back(m.WellName + "|" + std::to_string(static_cast<int>(rows[1])));
        // Gives 11 after the first log and 21 after the second. Counting CR LF as two line ends
        // would already make the first one wrong.
        EXPECT_EQ(m.NextLogLine(), log < 3 ? 10 * log + 1 : 0);  // ten lines a log
    }
    EXPECT_EQ(wells, (std::vector<std::string>{"ONE|10", "TWO|20", "THREE|30"}));

    std::string message;
    try {
        // The file holds two logs, so a third is an error that throws and does not give an empty
        // header.
        r.ReadHeader(las_file("several_logs.las"), 3);
    } catch (const ELASException& e) {
        message = e.what();
    }
    EXPECT_NE(message.find("No log 3"), std::string::npos) << message;

    // A wrapped step cut off by the next log is filled with nulls; the next
    // log still begins where it does.
    TLASReader w;
    w.ReadHeaderFromText("wrapped logs", las_text(basic_well, three_curves, "10\n 1 2\n11\n 3\n",
                                                  " VERS. 2.0 : v\n WRAP. YES : w\n") +
                                             las_text(basic_well, three_curves, "20 5 6\n"));
    select_all(w);
    ASSERT_EQ(w.ReadData(rows), 2);
    // The second log's 20 5 6 must not be used to fill the open step.
    EXPECT_EQ(rows, (std::vector<double>{10, 1, 2, 11, 3, -999.25}));
    EXPECT_EQ(w.NextLogLine(), 19);
}

TEST(LasReader, line_ends_and_dotted_mnemonics)
{
    // A lone CR ends a line as LF and CR LF do.
    TLASReader r;
    r.ReadHeaderFromText("cr", "~V\r VERS. 2.0 : v\r~W\r WELL. CR-1 : w\r~C\r DEPT.M : d\r GR.API : g\r~A\r1 2\r3 4\r");
    EXPECT_EQ(r.WellName, "CR-1");
    select_all(r);
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 2);
    EXPECT_EQ(rows, (std::vector<double>{1, 2, 3, 4}));

    struct row {
        const char* line;
        const char* mnemonic;
        const char* unit;
        const char* data;
    };
    // A dot at the start belongs to the mnemonic when another dot after it can part mnemonic and
    // unit, as in ".ILM.OHMM". In ".M .5" the second dot begins a value, so the first one is the
    // separator and the mnemonic is empty. After the separator ".1IN" keeps its dot because a
    // digit follows, while "ILD..OHMM" loses the second dot.
    const row rows_[] = {
        {".ILM.OHMM   : medium", ".ILM", "OHMM", ""},
        {".ILM .OHMM : medium", ".ILM", "OHMM", ""},
        {".M .5 : a value with a point", "", "M", ".5"},
        // Two dots in a well item's value are its value.
        {"WELL.  A..B : w", "WELL", "", "A..B"},
        {"NULL.  -999..25 : not a unit", "NULL", "", "-999..25"},
        // A dot and a digit after the first dot: a scaled unit.
        {"DEPT..1IN : d", "DEPT", ".1IN", ""},
        {"DEPT.1IN : d", "DEPT", "1IN", ""},
        {"..X.M 5 : two dots", "..X", "M", "5"},
        {"ILD..OHMM : deep", "ILD", "OHMM", ""},
        // A first dot followed by a blank stays the separator.
        {". 12.5 : no mnemonic", "", "", "12.5"},
        {".M 3 : unit only", "", "M", "3"},
    };
    for (const row& x : rows_) {
        const TLASVar v(x.line);
        EXPECT_EQ(v.Mnemonic, x.mnemonic) << x.line;
        EXPECT_EQ(v.UnitText, x.unit) << x.line;
        EXPECT_EQ(v.DataText, x.data) << x.line;
    }
}

TEST(LasReader, a_later_2_x_version_reads_as_2_0_with_a_logged_warning)
{
    TLASReader r;
    // In place before the header is read, because the warning is logged during the read.
    test_env::status_capture status;
    r.ReadHeader(las_file("vers21.las"));
    EXPECT_EQ(r.ErrorCode, 1);
    // The version is stored as the one it is read as, not as the 2.1 of the file.
    EXPECT_EQ(r.LasVersion, 2.0);
    const std::string warning = "WARNING: Line 2 of \"vers21.las\": LAS version 2.1 is read as 2.0.";
    // The warning is kept in the reader and also sent to the status output, checked next.
    EXPECT_EQ(r.HeaderMessages, std::vector<std::string>{warning});
    EXPECT_NE(std::find(status.lines.begin(), status.lines.end(), warning), status.lines.end());
    // The WRAP after the version still counts.
    EXPECT_TRUE(r.IsWrapped);
    select_all(r);
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 3);
    EXPECT_EQ(rows, (std::vector<double>{100, 45.5, 12, 101, 46.5, -999.25, 102, 47, 14}));
}

TEST(LasReader, rows_that_all_hold_another_count_than_the_curves)
{
    // Four values a row for six curves: the first four curves take them,
    // the two without a column are named; the one row of five is left out.
    TLASReader r;
    r.ReadHeader(las_file("short_columns.las"));
    select_all(r);
    std::vector<double> rows;
    ASSERT_EQ(r.ReadData(rows), 4);
    // Short name for the file's null value, which keeps the expected rows readable.
    const double N = -999.25;
    // Six columns a row, though the file gives four. The row at depth 102 is the one left out, and
    // the null in the third column at 103 is the file's own.
    EXPECT_EQ(rows, (std::vector<double>{100, 45.5, 12, 0.25, N, N, 101, 46, 13.5, 0.26, N, N, 103, 48, N, 0.33, N, N,
                                         104, 49.5, 15, 0.35, N, N}));
    const std::vector<std::string> messages{
        "\"short_columns.las\": the rows hold 4 values for 6 curves; the curves RHOB, DT have no values.",
        "Line 20 of \"short_columns.las\": 5 values for 6 curves where the other rows hold 4; the row is left out."};
    // The message about the whole section comes before the one about a single row.
    EXPECT_EQ(r.DataMessages, messages);
    ASSERT_TRUE(r.ScanMinMax(true));
    EXPECT_EQ(r.CurveItems[3]->CurveMax, 0.35);
    // A curve without a column keeps the scan's start value and does not take the null as its
    // minimum.
    EXPECT_EQ(r.CurveItems[4]->CurveMin, 1e300) << "RHOB holds no value";
    // The scan works out the same column count again but adds no second copy of the messages.
    EXPECT_EQ(r.DataMessages, messages);

    // More values than curves: the curves take the first columns.
    TLASReader more;
    // Two rows hold five values and one holds four, so five is taken as the width. The row of four
    // is left out although it has enough values for the three curves.
    more.ReadHeaderFromText("more", las_text(basic_well, three_curves, "10 1 2 7 8\n11 3 4 7 8\n12 5 6 7\n"));
    select_all(more);
    ASSERT_EQ(more.ReadData(rows), 2);
    EXPECT_EQ(rows, (std::vector<double>{10, 1, 2, 11, 3, 4}));
    EXPECT_EQ(more.DataMessages,
              (std::vector<std::string>{
                  "\"more\": the rows hold 5 values for 3 curves; the last 2 values of each row are not read.",
                  "Line 17 of \"more\": 4 values for 3 curves where the other rows hold 5; the row is left out."}));

    // As many rows of each count: the count of the curves wins.
    TLASReader tie;
    // One row of two values and one of three: neither count is more frequent, so the row that
    // matches the three curves is kept.
    tie.ReadHeaderFromText("tie", las_text(basic_well, three_curves, "10 1\n11 2 3\n"));
    select_all(tie);
    ASSERT_EQ(tie.ReadData(rows), 1);
    EXPECT_EQ(rows, (std::vector<double>{11, 2, 3}));
}

TEST(LasReader, curves_without_a_mnemonic_are_named_after_their_place)
{
    TLASReader r;
    r.ReadHeader(las_file("odd_mnemonics.las"));
    std::vector<std::string> names, units;
    for (const auto& c : r.CurveItems) {
        names.push_back(c->Mnemonic);
        units.push_back(c->UnitText);
    }
    // The number is the place counted from 1 with the depth included, so the fourth curve becomes
    // CURVE4. A dot inside a mnemonic, as in "I. Res", is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"DEPT", "I. Res", ".ILM", "CURVE4", "CURVE5"}));
    EXPECT_EQ(units, (std::vector<std::string>{".1IN", "OHM-M", "OHMM", "OHMM", "OHMM"}));
}
