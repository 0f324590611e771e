// USGS DLG-3 import. No outside reader of the optional format exists, so
// the fixtures are written here from its published record layout, in both
// record forms (lines with line ends, and 80-character records without
// any); the plots are read back by the outside plot decoder.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotwindow/dlg_import.h"
#include "tests/plotwindow/plotwindow_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

using plotwindow_test::test_folder;
using test_env::source_root;

// Decodes a plot with the Python script and returns its records of type 44 in the order of the
// file. The paths are put in single quotes for the shell, so that a space in them does no harm.
std::vector<QJsonObject> polylines(const std::string& plot)
{
    const std::string json = test_env::command_output(
        "/usr/bin/python3 '" + (test_folder.parent_path() / "plotfile/decode_plot.py").string() + "' '" + plot + "'");
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // A missing key is undefined in Qt, which is not null, so output that is no JSON fails here as
    // well as an error the script reports. The list returned is then empty.
    EXPECT_TRUE(doc["error"].isNull()) << plot;
    std::vector<QJsonObject> out;
    for (const auto& r : doc["records"].toArray())
        if (r.toObject()["type"].toInt() == 44) out.push_back(r.toObject());
    return out;
}

// Takes the first two numbers of each entry in the record's blob as x and y.
std::vector<std::vector<double>> vertices(const QJsonObject& record)
{
    std::vector<std::vector<double>> out;
    for (const auto& p : record["blob"].toArray()) out.push_back({p.toArray()[0].toDouble(), p.toArray()[1].toDouble()});
    return out;
}

// A record with each text starting at its column (from 1).
std::string column_record(const std::vector<std::pair<size_t, std::string>>& texts)
{
    std::string r;
    for (const auto& [column, text] : texts) {
        // Pads with blanks up to the column before the text: the 16 characters of the map name
        // grow to 41, and the date starts in column 42. resize also shortens, so the texts must
        // come in column order and must not run into the next one's column.
        r.resize(column - 1, ' ');
        r += text;
    }
    return r;
}

// A DLG-3 file in the optional format: the header of 14 records, one
// category, two nodes, an area, and the line elements given.
std::vector<std::string> dlg_records(int zone, const std::vector<std::string>& elements)
{
    // The counts in a record say how many records follow it. Node 1 has two lines and one code
    // pair, hence one record for each; node 2 has 13 lines, twelve in one record and the last in
    // another. A reader that skips the wrong number loses its place before the line elements. The
    // zone is given with two digits, which keeps the fields after it in their columns.
    std::vector<std::string> r = {
        "USGS-NMD  DLG DATA - CHARACTER FORMAT - 09-29-82 VERSION",
        // Name in 1-40, date in 42-51, scale in 53-60, sectional in 64-66.
        column_record({{1, "LAKE TESTING, MN"}, {42, "1974, 1987"}, {53, "   24000"}, {64, "0.0"}}),
        "PRODUCED BY THE TESTS",
        "     3     1    " + std::to_string(zone) + "     2 0.61000000000D+01     4     0     4     1",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00  0.000000000000000D+00  0.000000000000000D+00",
        "  0.100000000000000D+01  0.000000000000000D+00  0.000000000000000D+00",
        "  0.000000000000000D+00",
        "SW       45.000000  -93.125000    490000.00  4983000.00",
        "NW       45.125000  -93.125000    490100.00  4996900.00",
        "NE       45.125000  -93.000000    499900.00  4996950.00",
        "SE       45.000000  -93.000000    499850.00  4983050.00",
        "HYDROGRAPHY            0010     2     2 010     1     1 010     6     6",
        "N     1   490500.00  4983500.00     2     0     1",
        "     1    -2",
        "    50     4",
        "N     2   491000.00  4984000.00    13     0     0",
        "     1     2     3     4     5     6     7     8     9    10    11    12",
        "    13",
        "A     1   490800.00  4983800.00     0     0     0     0     1",
        "    50   421",
    };
    // 14 header records, the category and 8 records for the nodes and the area come before this
    // point, so the first line element is record 24 of the file.
    r.insert(r.end(), elements.begin(), elements.end());
    return r;
}

// Line elements: 050/0412 (table entry 50 400 499), one without codes,
// a road, an undefined code and a code whose entry is black.
const std::vector<std::string> usual_lines = {
    "L     1     1     2     1     2     5     1     0",
    "   490500.00  4983500.00   490600.00  4983550.00   490700.00  4983650.00",
    "   490800.00  4983700.00   491000.00  4984000.00",
    "    50   412",
    "L     2     2     1     1     1     2     0     0",
    "   491000.00  4984000.00   491200.00  4984100.00",
    "L     3     1     2     1     1     3     1     0",
    "   490000.00  4983000.00   490100.00  4983000.00   490200.00  4983100.00",
    "   170   201",
    "L     4     1     2     1     1     2     1     0",
    "   490000.00  4983000.00   490300.00  4983300.00",
    "   999     1",
    "L     5     1     2     1     1     2     1     0",
    "   495000.00  4985000.00   495300.00  4985300.00",
    "    60     7",
};

// Sets up the settings, a folder and an attribute table for the imports. A table row holds a major
// code, the lowest and highest minor code, a line type and, here, a description, parted by tabs.
// Code 50/412 thus takes the first row and not the second, whose range ends at 399.
struct DlgImport : ::testing::Test {
    std::string folder, table;
    void SetUp() override
    {
        // The program and user folders are chosen before open_settings, and the table paths are
        // written once the store is open.
        program_folder = source_root();
        test_env::fresh_user_folder();
        open_settings();
        settings_store->write_string("TABLES", "PATTERN_TABLE", source_root() + "System/ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", source_root() + "System/ov_sym.sym");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", source_root() + "System/color_names.tab");
        folder = test_env::make_folder("dlg");
        table = folder + "attributes.tab";
        test_env::write_file(table, "50\t400\t499\tDASH/2/Blue\tStreams\r\n"
                                    "50\t0\t399\tSOLID/1/Aqua\tShorelines\r\n"
                                    "170\t0\t999\tSOLID/3/Red\tRoads\r\n"
                                    "60\t0\t999\tSOLID/1/Black\tSuppressed\r\n");
    }
    void TearDown() override { settings_store.reset(); }

    // Writes the records with CR LF line ends or as 80-character records.
    std::string write_dlg(const std::string& name, const std::vector<std::string>& records, bool fixed_records)
    {
        std::string bytes;
        // Eighty blanks are added before the cut to 80 characters, so short records are padded and
        // longer ones trimmed to the same length, with nothing between them.
        for (const std::string& r : records) bytes += fixed_records ? (r + std::string(80, ' ')).substr(0, 80) : r + "\r\n";
        test_env::write_file(folder + name, bytes);
        return folder + name;
    }
    dlg_import_options options(const std::string& dlg, const std::string& plot)
    {
        dlg_import_options o;
        o.dlg_file = dlg;
        o.output_file = plot;
        o.attribute_table = table;
        // The record form is found by looking at the file, so the file must be written before
        // options() is called.
        o.no_line_breaks = dlg_file_has_no_line_breaks(dlg);
        // Style 0, width 1 and 8421504, which is 0x808080, a grey that no table row uses; a line
        // drawn with it is known to have missed the table.
        o.undefined_line_type = TLineTypeRec{0, 1, 8421504};
        return o;
    }
};

TEST_F(DlgImport, BothRecordFormsGiveTheLinesWithTheirTableLineTypes)
{
    // The same records go through both forms and must give the same three lines.
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "80-character records" : "lines");
        const std::string dlg = write_dlg(fixed ? "fixed.dlg" : "lines.dlg", dlg_records(15, usual_lines), fixed);
        // Checks the detection by itself, as options() relies on it for the conversion below.
        EXPECT_EQ(dlg_file_has_no_line_breaks(dlg), fixed);
        const std::string plot = folder + (fixed ? "fixed.vs6" : "lines.vs6");
        message_scope messages;
        // A new converter is made for each conversion, so nothing carries over from the one
        // before.
        EXPECT_TRUE(Tdlg_to_quenmark_object().Convert(options(dlg, plot)));
        EXPECT_TRUE(messages.texts().empty()) << messages.texts().front();
        const std::vector<QJsonObject> lines = polylines(plot);
        // The stream (its entry's dashed blue), the line without codes (the
        // undefined type) and the road; not the undefined code, nor the
        // code whose entry is black.
        ASSERT_EQ(lines.size(), 3u);
        // The element gives five pairs, three in its first record and two in the next, so this
        // also checks that reading goes on across records.
        EXPECT_EQ(vertices(lines[0]), (std::vector<std::vector<double>>{{490500, 4983500}, {490600, 4983550},
                                                                         {490700, 4983650}, {490800, 4983700},
                                                                         {491000, 4984000}}));
        const QJsonObject f0 = lines[0]["fields"].toObject();
        // The row DASH/2/Blue gives style 1 and width 2. 16711680 is 0xFF0000: blue sits in the
        // high byte of a colour and red in the low one.
        EXPECT_EQ(f0["line_type.style"].toInt(), 1);
        EXPECT_EQ(f0["line_type.width"].toInt(), 2);
        EXPECT_EQ(f0["line_type.colour"].toInt(), 16711680);
        EXPECT_EQ(f0["elevation"].toDouble(), 0.0);
        EXPECT_EQ(f0["symbol_number"].toInt(), 14);
        // The line without codes is plotted in the undefined type although plot_undefined is not
        // set here. A line whose code is missing from the table, 999/1, is left out instead.
        EXPECT_EQ(lines[1]["fields"].toObject()["line_type.colour"].toInt(), 8421504);
        EXPECT_EQ(vertices(lines[1]), (std::vector<std::vector<double>>{{491000, 4984000}, {491200, 4984100}}));
        // The road's code 170/201 falls in the row 170, 0 to 999, SOLID/3/Red: width 3, and red is
        // 255 in the low byte.
        EXPECT_EQ(lines[2]["fields"].toObject()["line_type.width"].toInt(), 3);
        EXPECT_EQ(lines[2]["fields"].toObject()["line_type.colour"].toInt(), 255);
    }
}

TEST_F(DlgImport, UndefinedCodesArePlottedOrReportedWhenAsked)
{
    const std::string dlg = write_dlg("a.dlg", dlg_records(15, usual_lines), false);
    dlg_import_options o = options(dlg, folder + "undefined.vs6");
    // Plotting and warning are separate options; with both set, the line with code 999/1 is drawn
    // and also reported, once.
    o.plot_undefined = true;
    o.warn_undefined = true;
    message_scope messages;
    EXPECT_TRUE(Tdlg_to_quenmark_object().Convert(o));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Warning: 999/1 not defined."}));
    const std::vector<QJsonObject> lines = polylines(folder + "undefined.vs6");
    // One line more than in the test above. The line with code 60/7 stays out even now, since its
    // code is defined and its entry is black.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(vertices(lines[3]), (std::vector<std::vector<double>>{{490000, 4983000}, {490300, 4983300}}));
}

TEST_F(DlgImport, ClippingKeepsThePointsInsideTheBox)
{
    const std::string dlg = write_dlg("a.dlg", dlg_records(15, usual_lines), false);
    dlg_import_options o = options(dlg, folder + "clip.vs6");
    o.clip = true;
    // The limits belong to the box: the vertex at x 490600 and the one at (491000, 4984000) lie on
    // its edges and are kept, while the first vertex, at x 490500, is dropped.
    o.clip_x_min = 490600, o.clip_x_max = 491000, o.clip_y_min = 4983000, o.clip_y_max = 4984000;
    EXPECT_TRUE(Tdlg_to_quenmark_object().Convert(o));
    const std::vector<QJsonObject> lines = polylines(folder + "clip.vs6");
    // The line without codes has only (491000, 4984000) inside, and a single point is not written
    // as a line. The road runs from x 490000 to 490200 and has no point in the box.
    ASSERT_EQ(lines.size(), 1u) << "the road keeps one point only, the other line none";
    EXPECT_EQ(vertices(lines[0]), (std::vector<std::vector<double>>{{490600, 4983550}, {490700, 4983650},
                                                                     {490800, 4983700}, {491000, 4984000}}));
}

TEST_F(DlgImport, TheHeaderReportGoesToDlgRep)
{
    // Written as 80-character records, because the report has a "CD-ROM Format." line for that
    // form only.
    const std::string dlg = write_dlg("report.dlg", dlg_records(15, usual_lines), true);
    // The report name compares without case.
    const std::string report = user_folder + "dlg.rep";
    EXPECT_TRUE(Tdlg_to_quenmark_object().Convert(options(dlg, report)));
    // The values come from the header in dlg_records. The counts 4, 0, 4 and 1 end its fourth
    // record, the resolution is repeated as it stands in the file, and the corners are printed
    // with longitude first although the file gives latitude first. For zone 15 the central
    // meridian is 6 * 15 - 183 = -93.
    const std::string golden =
        "USGS-NMD  DLG DATA - CHARACTER FORMAT - 09-29-82 VERSION\r\n"
        "\r\n"
        "CD-ROM Format.\r\n"
        "\r\n"
        "Map Name ............................ LAKE TESTING, MN\r\n"
        "Map Date (original/photorevision) ... 1974, 1987\r\n"
        "Map Scale ........................... 1:24000\r\n"
        "Sectional Indicator ................. 0.0\r\n"
        "DLG Level ........................... DLG/3\r\n"
        "Ground Reference System ............. UTM\r\n"
        "Ground Reference Zone ............... 15\r\n"
        "Central Meridian (based on zone) .... -93\r\n"
        "Ground Reference Units .............. METERS\r\n"
        "Resolution (0.001\") ................. 0.61000000000D+01\r\n"
        "Transformation Parameters ........... 4\r\n"
        "Accuracy/Miscellaneous Records ...... 0\r\n"
        "Control Points ...................... 4\r\n"
        "Number Of Categories ................ 1\r\n"
        "\r\n"
        "Control Coordinates  Longitude  Latitude   Easting   Northing\r\n"
        "------------------- ----------- --------- --------- ----------\r\n"
        " Southwest Corner    -93.125000 45.000000 490000.00 4983000.00\r\n"
        " Northwest Corner    -93.125000 45.125000 490100.00 4996900.00\r\n"
        " Northeast Corner    -93.000000 45.125000 499900.00 4996950.00\r\n"
        " Southeast Corner    -93.000000 45.000000 499850.00 4983050.00\r\n";
    EXPECT_EQ(test_env::read_file(report), golden);

    // No line elements are needed, as the report is made from the header.
    write_dlg("zone20.dlg", dlg_records(20, {}), false);
    EXPECT_TRUE(Tdlg_to_quenmark_object().Convert(options(folder + "zone20.dlg", report)));
    EXPECT_NE(test_env::read_file(report).find("Central Meridian (based on zone) .... -100\r\n"), std::string::npos);
    // The report file is the same as before and that one had the CD-ROM line, so its absence shows
    // that the file is replaced and not added to.
    EXPECT_EQ(test_env::read_file(report).find("CD-ROM"), std::string::npos);
}

TEST_F(DlgImport, RefusedFilesWriteNoPlot)
{
    // A null message stands for the text with the file's path in it, which is known only at run
    // time and is put together in the loop.
    struct row {
        const char* what;
        std::string dlg;
        std::string table;
        const char* message;
    };
    std::string big_table;
    // The codes run from 0 to 300, which makes 301 entries. Each row is well formed, so only their
    // number can be the reason for the refusal.
    for (int i = 0; i < 301; ++i) big_table += std::to_string(i) + "\t0\t9\tSOLID/1/Red\r\n";
    const std::string not_dlg = folder + "not.dlg";
    test_env::write_file(not_dlg, "SOMETHING ELSE\r\n");
    test_env::write_file(folder + "big.tab", big_table);
    const std::string good = write_dlg("good.dlg", dlg_records(15, usual_lines), false);
    const row rows[] = {
        {"not a DLG file", not_dlg, table, nullptr},
        {"301 table entries", good, folder + "big.tab", "Maximum attributes exceeded."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        dlg_import_options o = options(r.dlg, folder + "refused.vs6");
        // options() fills in the fixture's table; the row's own replaces it, which matters for the
        // second row only.
        o.attribute_table = r.table;
        message_scope messages;
        EXPECT_FALSE(Tdlg_to_quenmark_object().Convert(o));
        // An assertion and not an expectation, since the next line reads the first message.
        ASSERT_EQ(messages.texts().size(), 1u);
        EXPECT_EQ(messages.texts()[0], r.message ? std::string(r.message) : not_dlg + " is not a valid DLG file.");
        // The output must not exist even as an empty file, so a refusal has to come before the
        // plot is created.
        EXPECT_FALSE(fs::exists(folder + "refused.vs6"));
    }
}

TEST_F(DlgImport, CountsBeyondTheRecordsAreReadAsFarAsTheFileGoes)
{
    // A line that claims a million pairs: its one record is read, and the
    // file ends.
    const std::string dlg = write_dlg("long.dlg",
                                      dlg_records(15, {"L     1     1     2     1     2 1000000     0     0",
                                                       "   490500.00  4983500.00   490600.00  4983550.00   1 2"}),
                                      false);
    message_scope messages;
    // Reaching the end of the file inside an element is no failure: Convert returns true and
    // raises no message.
    EXPECT_TRUE(Tdlg_to_quenmark_object().Convert(options(dlg, folder + "long.vs6")));
    EXPECT_TRUE(messages.texts().empty());
    const std::vector<QJsonObject> lines = polylines(folder + "long.vs6");
    ASSERT_EQ(lines.size(), 1u);
    // The one record holds three pairs, the last being 1 and 2, and these are the vertices kept
    // out of the million claimed.
    EXPECT_EQ(vertices(lines[0]).size(), 3u);

    // A record short of its pairs asks whether to abort, naming the file
    // and the record: No reads the missing numbers as 0, Yes stops with
    // the plot so far.
    const std::string short_dlg = write_dlg("short.dlg",
                                            dlg_records(15, {"L     1     1     2     1     2     3     0     0",
                                                             "   490500.00  4983500.00", "L     2     1     2     1     2     2     0     0",
                                                             "   1 2 3 4"}),
                                            false);
    // The first element claims three pairs but its record holds one. The second element is
    // complete, so after No there is still a sound element to read.
    for (const dialog_result answer : {dialog_result::no, dialog_result::yes}) {
        SCOPED_TRACE(answer == dialog_result::no ? "No" : "Yes");
        message_scope asked;
        // The answer is set beforehand, because the question comes up and is answered inside
        // Convert.
        asked.answer = answer;
        // Convert returns true when the user goes on and false when the user aborts, although a
        // plot file is expected in both cases.
        EXPECT_EQ(Tdlg_to_quenmark_object().Convert(options(short_dlg, folder + "short.vs6")), answer == dialog_result::no);
        // How many questions follow is left open; only the first is looked at.
        ASSERT_FALSE(asked.questions.empty());
        EXPECT_NE(asked.questions[0].text.find("short.dlg"), std::string::npos);
        // The line element is record 24, after the 23 records of the header, nodes and area, so
        // its short record of coordinates is 25.
        EXPECT_NE(asked.questions[0].text.find("Line Number = 25"), std::string::npos) << asked.questions[0].text;
        EXPECT_TRUE(fs::exists(folder + "short.vs6"));
    }
}

} // namespace
