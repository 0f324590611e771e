// The Strivex log data files: the writer's text of a small borehole
// checked line by line against hand-written expectations, the export
// scopes and the overwrite question, the importer's readers on small
// files, and a borehole written and imported back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "exchange/sx_dat_writer.h"
#include "exchange/sx_importer.h"
#include "tests/exchange/exchange_project.h"

namespace {

namespace fs = std::filesystem;

// Splits at "\r\n" only, so a lone "\n" stays inside its line and shows up as a mismatch in the
// tests. "a\r\n\r\nb" gives "a", "" and "b"; a break at the very end adds no empty line.
std::vector<std::string> sx_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        // Text after the last break is kept as a final line, so an unterminated ending is still
        // compared.
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string read_all(const std::string& file)
{
    // Binary mode keeps "\r\n" as it is on disk, which sx_lines depends on. A file that cannot be
    // opened gives an empty string, not an error.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One PNG of 4 by 8 grey pixels.
void write_png(const std::string& file)
{
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x00, 0xfb, 0x58, 0x01, 0xd9, 0x00, 0x00, 0x00,
        0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x68, 0x00, 0x02, 0x06, 0xc2, 0x04, 0x00, 0x40, 0x37, 0x10,
        0x01, 0xc2, 0x6d, 0x39, 0x5b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The temporary stream closes at the end of the statement, so the picture is complete before
    // the writer looks for it. sizeof gives the byte count because png is an array, not a pointer.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
}

// Fixture with an output folder below the project folder. Keeping the two apart lets a test tell a
// copied picture from the original.
struct SxFiles : ExchangeProject {
    void SetUp() override
    {
        // Has to come first: out is built from folder, which the base fixture provides.
        ExchangeProject::SetUp();
        out = folder + "/out";
        fs::create_directories(out);
    }

    // A failing ASSERT_TRUE leaves only this helper, and the calling test carries on. The message
    // therefore holds the database error and the statement, to explain the failures that follow.
    void run(const std::string& sql)
    {
        ASSERT_TRUE(load.connection().execute(sql)) << load.connection().last_error() << "\n" << sql;
    }

    // One borehole with a row of every kind the writer knows.
    int fill_borehole(const std::string& name = "BH/1:a")
    {
        // The default name holds '/' and ':', which cannot stay in a file name. The easting has a
        // third decimal, so the rounded SETUP line and the unrounded EDIT-TEXT block can be told
        // apart.
        const int bh = load.InsertBorehole(name, true, 500100.125, 6000200.5, 812.25, 120.5, 12, 255);
        const std::string id = std::to_string(bh);
        // char(13,10) puts a line break into the comment, which the writer turns into two
        // NOTE-TEXT lines.
        run("UPDATE Location SET Range = 'R7', Comments = 'first' || char(13,10) || 'second' WHERE BhId = " + id);
        run("INSERT INTO LithType (Name, PatternTypeId, PatternSize, Background, Foreground, FillPercent, [G-Value]) "
            "VALUES ('Sand', 5, 2.5, 255, 0, 100, 1), ('Clay', 7, 3, 0, 255, 100, 2)");
        // Upper has G-Value 2 and Lower 1, the reverse of both depth and insertion order, so the
        // expected text shows which order the writer follows.
        run("INSERT INTO StratType (Name, PatternTypeId, PatternSize, Background, Foreground, FillPercent, [G-Value]) "
            "VALUES ('Upper', 2, 3, 16777215, 0, 100, 2), ('Lower', 3, 3, 16777215, 0, 100, 1)");
        run("INSERT INTO WellConstructionType (Name, PatternTypeId, PatternSize, Background, Foreground, FillPercent, "
            "[G-Value]) VALUES ('Casing', 1, 3, 16777215, 0, 100, 1)");
        run("INSERT INTO IntervalType (Name) VALUES ('Cu'), ('Au')");
        run("INSERT INTO PointType (Name) VALUES ('Gamma')");
        run("INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (" + id + ", 0, 45, -90), (" + id +
            ", 50, 47.5, -89.25)");
        // The boundary 10.004 has more decimals than the file keeps: it is written as -10.00 and
        // reads back as 10. Clay has a NULL comment, so its row ends in "^" with no description
        // line.
        run("INSERT INTO Lithology (BhId, Depth1, Depth2, LithTypeId, Comment) VALUES (" + id +
            ", 0, 10.004, (SELECT LithTypeId FROM LithType WHERE Name = 'Sand'), 'fine sand'), (" + id +
            ", 10.004, 30, (SELECT LithTypeId FROM LithType WHERE Name = 'Clay'), NULL)");
        run("INSERT INTO Stratigraphy (BhId, Depth1, Depth2, StratTypeId) VALUES (" + id +
            ", 0, 20, (SELECT StratTypeId FROM StratType WHERE Name = 'Upper')), (" + id +
            ", 20, 60, (SELECT StratTypeId FROM StratType WHERE Name = 'Lower'))");
        // Cu goes in before Au, yet the expected text has Au first, so the sections do not follow
        // insertion order.
        run("INSERT INTO Interval (BhId, Depth1, Depth2, Value, IntervalTypeId) SELECT " + id +
            ", 1, 2, 0.5, IntervalTypeId FROM IntervalType WHERE Name = 'Cu'");
        run("INSERT INTO Interval (BhId, Depth1, Depth2, Value, IntervalTypeId) SELECT " + id +
            ", 3, 4, 7, IntervalTypeId FROM IntervalType WHERE Name = 'Au'");
        run("INSERT INTO Point (BhId, Depth, Value, PointTypeId) SELECT " + id +
            ", 1.5, 1234.5678, PointTypeId FROM PointType");
        // Radius 2 and Aperture 0.5 differ so that the last column of the fracture row tells which
        // one fracture_field picked.
        run("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Color, Radius, Aperture) VALUES (" + id +
            ", 5, 120, 30, 255, 2, 0.5)");
        run("INSERT INTO Vector (BhId, Depth, Azimuth, Inclination, Color, Value) VALUES (" + id +
            ", 6, 90, 10, 3, 2.5)");
        run("INSERT INTO Aquifer (BhId, Depth1, Depth2, [Date]) VALUES (" + id + ", 7, 8, '2024-05-06 07:08:09')");
        run("INSERT INTO Symbol (BhId, Depth, SymbolTypeId, Color) VALUES (" + id + ", 8, 12, 255)");
        // The second comment is just blanks. Its interval still appears under Patterns but gets no
        // row in Patterns Description.
        run("INSERT INTO Pattern (BhId, Depth1, Depth2, Comment) VALUES (" + id + ", 1, 2, 'one'), (" + id +
            ", 2, 3, '  ')");
        // The file name has no folder; the picture itself is put into the project folder below.
        run("INSERT INTO Bitmap (BhId, Depth1, Depth2, Header, Footer, Filename, DataOk) VALUES (" + id +
            ", 5, 13, 0, 8, 'log.png', 1)");
        // The two diameters differ because the writer puts Diameter2 first: 0.15 and then 0.1.
        run("INSERT INTO WellConstruction (BhId, Depth1, Depth2, Diameter1, Diameter2, Offset, WellConstTypeId, "
            "Comment) VALUES (" + id + ", 0, 40, 0.1, 0.15, 0, (SELECT WellConstTypeId FROM WellConstructionType), "
            "'steel')");
        write_png(folder + "/log.png");
        // The rows went in through load, after the query may have been opened. Opening it again
        // makes the new borehole part of its result.
        dm->qLocation.close();
        dm->qLocation.open();
        return bh;
    }

    std::string out;
};

TEST_F(SxFiles, WriterTextOfOneBorehole)
{
    fill_borehole();
    TSxDatWriter writer;
    // The trailing slash is dropped by SetFolder; otherwise the file path expected below would
    // hold two.
    writer.SetFolder(out + "/");
    EXPECT_EQ(writer.folder(), out);
    // 2 selects Aperture, so the fracture row ends in 0.5.
    writer.fracture_field = 2;
    message_scope messages;
    const std::string file = writer.write_borehole(dm->qLocation, dm->connection());
    // The name loses '/' and ':' and ends in "_".
    EXPECT_EQ(file, out + "/BH1a_.dat");
    const std::vector<std::string> lines = sx_lines(read_all(file));
    // Stops the test here if the file is empty or nearly so, because lines[0] and lines.begin() +
    // 1 below would then be out of range.
    ASSERT_GT(lines.size(), 2u);
    // The date changes from run to run, so only its prefix is checked. rfind with position 0 can
    // match just at the start of the line.
    EXPECT_EQ(lines[0].rfind(":Last Modified - ", 0), 0u);
    // Depths are negated and written with two decimals, apart from the well base noted below: a
    // base of 30 becomes -30.00 and the total depth 120.5 becomes -120.50. The easting 500100.125
    // lies exactly halfway and rounds to 500100.12. "^" closes a free text, following directly on
    // the last field where there is no text.
    const std::vector<std::string> expected = {
        "",
        "SETUP:\t0\t-120.50\t500100.12\t6000200.50\t812.25\t",
        "",
        // Every displayed and editable field with a value but the
        // comments, which have a block of their own.
        "EDIT-TEXT:\tEasting", "500100.125", "",
        "EDIT-TEXT:\tNorthing", "6000200.5", "",
        "EDIT-TEXT:\tElevation", "812.25", "",
        "EDIT-TEXT:\tTotal Depth", "120.5", "",
        "EDIT-TEXT:\tSymbol", "12", "",
        "EDIT-TEXT:\tColor", "255", "",
        "EDIT-TEXT:\tRange", "R7", "",
        "NOTE-TEXT:\tBorehole Comments", "first", "second^", "",
        "ORIENTATION:\tOrientation", "0.00\t45\t-90", "-50.00\t47.5\t-89.25", "END-DATA:", "",
        "LITH:\tLithology", "0.00\t-10.00\tSand", "fine sand^", "-10.00\t-30.00\tClay^", "END-DATA:", "",
        // Ordered by the G-Value of the types.
        "LITH:\tStratigraphy", "-20.00\t-60.00\tLower^", "0.00\t-20.00\tUpper^", "END-DATA:", "",
        "HISTOGRAM:\tAu", "-3.00\t-4.00\t7", "END-DATA:", "",
        "HISTOGRAM:\tCu", "-1.00\t-2.00\t0.5", "END-DATA:", "",
        "CURVE:\tGamma", "-1.50\t1234.5678", "END-DATA:", "",
        "TADPOLE:\tFractures", "-5.00\t120\t30\t255\t0.5", "END-DATA:", "",
        "TEXT-COLUMN:\tWater Levels", "-7.00\t2024-05-06 07:08:09^", "END-DATA:", "",
        // No caption: no companion section.
        "SYMBOL-COLUMN:\tSymbols", "-8.00\t12\\255\t0.50\t", "END-DATA:", "",
        "FILLBAR:\tPatterns", "-1.00\t-2.00\t", "-2.00\t-3.00\t", "END-DATA:", "",
        "TEXT-COLUMN:\tPatterns Description", "-1.00\tone^", "END-DATA:", "",
        // The output folder is not the project folder: the picture is copied.
        "BITMAP:\tBitmaps", "-5.00\t-13.00\tlog.png", "END-DATA:", "",
        "TADPOLE:\tVectors", "-6.00\t90\t10\t3\t2.5", "END-DATA:", "",
        // The base of a well-construction row is not negated.
        "WELL-COLUMN:\tWell Construction", "0.00\t40\t0.15\t0.1\tCasing", "END-DATA:", "",
        "TEXT-COLUMN:\tWell Construction Description", "0.00\tsteel^", "END-DATA:", "",
        "",
        "END-LOG:",
    };
    // The date line is left out. The rest must match in content, order and number of lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
    EXPECT_TRUE(fs::exists(out + "/log.png"));
}

TEST_F(SxFiles, FractureValueColumnAndBitmapPlaces)
{
    fill_borehole("B");
    // One writer setting with the fracture row and the bitmap row it must produce.
    struct row {
        uint8_t field;
        bool copy;
        bool own_folder;
        std::string fracture;
        std::string bitmap;
    };
    // Field 0 leaves the value empty, 1 writes Radius and 2 writes Aperture. The picture is named
    // without a folder when it is copied or already lies in the output folder; with copying off
    // and another output folder it needs its full path.
    const std::vector<row> cases = {
        {0, true, false, "-5.00\t120\t30\t255\t", "-5.00\t-13.00\tlog.png"},
        {1, false, false, "-5.00\t120\t30\t255\t2", "-5.00\t-13.00\t" + folder + "/log.png"},
        {2, true, true, "-5.00\t120\t30\t255\t0.5", "-5.00\t-13.00\tlog.png"},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(int(c.field));
        // Clears the copy made by the first case, which would otherwise make the existence check
        // of the second one fail. Removing a file that is not there is no error.
        fs::remove(out + "/log.png");
        TSxDatWriter writer;
        writer.fracture_field = c.field;
        writer.copy_bitmaps = c.copy;
        writer.SetFolder(c.own_folder ? folder : out);
        // The picture is copied while the text is built, so the check below works without writing
        // a data file.
        const std::vector<std::string> lines = sx_lines(writer.borehole_text(dm->qLocation, dm->connection()));
        // Returns the line after a header, which is the first row of that section. A section that
        // is not there gives "(none)", so it fails the comparison instead of reading past the end.
        auto after = [&](const std::string& header) {
            for (size_t i = 0; i + 1 < lines.size(); ++i)
                if (lines[i] == header) return lines[i + 1];
            return std::string("(none)");
        };
        EXPECT_EQ(after("TADPOLE:\tFractures"), c.fracture);
        EXPECT_EQ(after("BITMAP:\tBitmaps"), c.bitmap);
        // Copied only into another folder with copying on.
        EXPECT_EQ(fs::exists(out + "/log.png"), c.copy && !c.own_folder);
    }
}

TEST_F(SxFiles, APictureThatCannotBeCopiedFailsTheExportAfterWritingTheFile)
{
    fill_borehole("B");
    // The Bitmap row still names the picture, so the copy has no source.
    fs::remove(folder + "/log.png");
    collecting_run_context context;
    // With a context passed in, errors and status lines are collected there and the test can read
    // them back.
    TSxDatWriter writer(context);
    writer.SetFolder(out);
    const io_error outcome = writer.Export(2);
    EXPECT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.text, "");  // told through the context already
    const std::vector<std::string> errors = context.texts(report_severity::error);
    // ASSERT, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("log.png"), std::string::npos) << errors[0];
    // The failed copy does not stop the data file from being written, so a failed result does not
    // mean that there is no output.
    EXPECT_TRUE(fs::exists(out + "/B_.dat"));
    // Where each file was written is a status line of the context.
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Writing " + out + "/B_.dat"});
    // The next run with the picture back does not fail.
    write_png(folder + "/log.png");
    // The same writer is used again, so a failure of one run must not carry over into the next.
    EXPECT_FALSE(writer.Export(2).failed());
}

TEST_F(SxFiles, ScopesAndTheOverwriteQuestion)
{
    // The false leaves the boreholes disabled. Scope 1 therefore finds nothing to export, while
    // scope 2 takes both.
    load.InsertBorehole("A", false, 1, 2, 3, 10, 1, 0);
    load.InsertBorehole("B", false, 1, 2, 3, 10, 1, 0);
    // Both boreholes were added through load, so the query is opened again to see them.
    dm->qLocation.close();
    dm->qLocation.open();
    TSxDatWriter writer;
    writer.SetFolder(out);
    writer.Export(1);  // none is enabled
    EXPECT_TRUE(fs::is_empty(out));
    writer.Export(2);
    EXPECT_TRUE(fs::exists(out + "/A_.dat"));
    EXPECT_TRUE(fs::exists(out + "/B_.dat"));
    // An empty borehole still has its date, SETUP and END-LOG.
    const std::vector<std::string> lines = sx_lines(read_all(out + "/A_.dat"));
    EXPECT_EQ(lines.back(), "END-LOG:");
    // Index 2, because the date line and an empty line come first. The depth 10 is negated to
    // -10.00 and the coordinates 1, 2 and 3 get two decimals.
    EXPECT_EQ(lines[2], "SETUP:\t0\t-10.00\t1.00\t2.00\t3.00\t");

    // Known contents show afterwards whether a file was replaced.
    std::ofstream(out + "/A_.dat") << "old";
    std::ofstream(out + "/B_.dat") << "old";
    {
        message_scope messages;
        // Cancel refuses the one file asked about and the run goes on, so there are two questions
        // and both files keep "old".
        messages.answer = dialog_result::cancel;
        writer.Export(2);
        ASSERT_EQ(messages.questions.size(), 2u);
        EXPECT_EQ(messages.questions[0].text, "The file: " + out + "/A_.dat  exists, overwrite it?");
        EXPECT_EQ(read_all(out + "/A_.dat"), "old");
        EXPECT_EQ(read_all(out + "/B_.dat"), "old");
    }
    {
        message_scope messages;
        messages.answer = dialog_result::yes_to_all;
        writer.Export(2);
        EXPECT_EQ(messages.questions.size(), 1u);  // Yes to All holds for the rest of the run
        // B is the file that got no question of its own, so its new contents show that the earlier
        // answer was applied to it.
        EXPECT_NE(read_all(out + "/B_.dat"), "old");
    }
}

// ---- Reading ----

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    // Splits at "\n" and keeps a "\r" if there is one. A break at the end of the text adds no
    // empty line.
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

TEST(SxReading, RowFieldsNumbersAndQuotedNames)
{
    // Tabs separate the fields, blanks at the ends are trimmed and empty fields are dropped, so a
    // field's index counts the non-empty ones. The blank inside "c d" stays.
    EXPECT_EQ(sx_row_fields(" a\t\tb \t c d\t"), (std::vector<std::string>{"a", "b", "c d"}));
    // With a limit of 3 the third field takes the rest of the row, including its tab. This lets a
    // description hold tabs.
    EXPECT_EQ(sx_row_fields("1\t2\tx\ty z", 3), (std::vector<std::string>{"1", "2", "x\ty z"}));
    double v = 0;
    EXPECT_TRUE(sx_read_number("-12.5", v));
    EXPECT_EQ(v, -12.5);
    // The whole text has to be one finite number with a decimal point: a comma, a unit, a leading
    // blank or an empty text is refused.
    for (const char* bad : {"1,5", "12.5m", "", "nan", "inf", " 1"}) EXPECT_FALSE(sx_read_number(bad, v)) << bad;
    // Text outside the quotes joins the next name; an unclosed quote gives none.
    EXPECT_EQ(sx_quoted_names("Depth \"Gamma\"\t\"Res\" x\"Neu"), (std::vector<std::string>{"Depth Gamma", "Res"}));
}

TEST(SxReading, TemplateKinds)
{
    // SETUP makes no entity, and the CURVE after END-LOG is not reached. MULTICURVE makes one
    // curve for each quoted name, so eight sections give nine entities.
    const std::vector<std::string> lines = split_lines(
        "SETUP:\t0\t-1\t0\t0\t0\t\n"
        "EDIT-TEXT:\tRange\nR1\n"
        "LITH:\tLithology\n0\t-1\tSand^\nEND-DATA:\n"
        "ORIENTATION:\tOrientation\nEND-DATA:\n"
        "WELL-COLUMN:\tWell Construction\nEND-DATA:\n"
        "BITMAP:\tBitmaps\nEND-DATA:\n"
        "HISTOGRAM:\tCu\nEND-DATA:\n"
        "TADPOLE:\tFractures\nEND-DATA:\n"
        "MULTICURVE:\tLogs\n\"Gamma\"\t\"Res\"\nunits\nEND-DATA:\n"
        "END-LOG:\nCURVE:\tAfter\n");
    // selected_by_data_file is the state right after a data file is loaded as the template, before
    // SelectEntity is called.
    struct expectation {
        sx_line_kind kind;
        const char* name;
        bool selected_by_data_file;
    };
    const expectation expected[] = {
        {sx_line_kind::edit_text, "Range", true},       {sx_line_kind::lith, "Lithology", false},
        {sx_line_kind::orientation, "Orientation", true}, {sx_line_kind::well_column, "Well Construction", true},
        {sx_line_kind::bitmap, "Bitmaps", true},        {sx_line_kind::histogram, "Cu", false},
        {sx_line_kind::tadpole, "Fractures", false},    {sx_line_kind::curve, "Gamma", false},
        {sx_line_kind::curve, "Res", false},
    };
    TSXImporter importer;
    ASSERT_TRUE(importer.LoadTemplateLines(lines, false));
    // ASSERT, because the loop indexes entities() by the length of expected.
    ASSERT_EQ(importer.entities().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const sx_entity& e = importer.entities()[i];
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.selected, expected[i].selected_by_data_file) << e.name;
    }
    // The lith section called "Lithology" starts out marked as lithology without a SelectEntity
    // call.
    EXPECT_TRUE(importer.entities()[1].lithology);
    EXPECT_EQ(importer.entities()[5].track, 0);

    // The same entities as an entity list select none.
    const std::vector<std::string> list = split_lines(
        "EDIT-TEXT: Range\nLITH:Lithology\nORIENTATION : Orientation\nWELL-COLUMN:Well Construction\n"
        "BITMAP:Bitmaps\nhistogram:Cu\nTADPOLE:Fractures\nno colon here\nMULTICURVE:Logs\n");
    ASSERT_TRUE(importer.LoadTemplateLines(list, true));
    // Nine lines give seven entities: the line without a colon and the MULTICURVE line add none.
    // Blanks around the colon and a lower-case keyword are accepted. The nine entities of the
    // earlier load are replaced, not added to.
    ASSERT_EQ(importer.entities().size(), 7u);
    for (const sx_entity& e : importer.entities()) EXPECT_FALSE(e.selected) << e.name;
    EXPECT_EQ(importer.entities()[5].name, "Cu");

    // An empty template throws, while lines without a known section return false; a caller has to
    // handle both.
    EXPECT_THROW(importer.LoadTemplateLines({}, false), std::runtime_error);
    EXPECT_FALSE(importer.LoadTemplateLines({"nothing", "here"}, false));
}

TEST(SxReading, FreeTextWithAndWithoutTerminator)
{
    // The Sand description runs over two lines and has text after its "^". The Clay row has
    // positive depths and an empty description.
    const std::string body =
        "SETUP:\t0\t-10\t1\t2\t3\t\n"
        "LITH:\tL\n"
        "-1.5\t-2\tSand\n"
        "coarse\n"
        "grey^ ignored\n"
        "2\t3\tClay^\n"
        "END-DATA:\n"
        "TEXT-COLUMN:\tT\n"
        "-4\tnote\n"
        "more^\n"
        "END-DATA:\n"
        "END-LOG:\n";
    // What the same body must give under one terminator.
    struct row {
        std::string terminator;
        std::vector<std::string> lith;  // type|description
        std::vector<std::string> texts;
    };
    // With "^" the lines are joined by blanks into "coarse grey", and what follows the mark on its
    // line is dropped. An empty terminator acts like one that does not occur: the first row
    // swallows END-DATA and the next section, so no text rows are left.
    const std::vector<row> cases = {
        {"^", {"Sand|coarse grey", "Clay|"}, {"4|note more"}},
        // "~" is nowhere: the first row of each section takes every following line.
        {"~", {"Sand|coarse grey^ ignored 2\t3\tClay^ END-DATA: TEXT-COLUMN:\tT -4\tnote more^ END-DATA: END-LOG:"}, {}},
        {"", {"Sand|coarse grey^ ignored 2\t3\tClay^ END-DATA: TEXT-COLUMN:\tT -4\tnote more^ END-DATA: END-LOG:"}, {}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE("terminator '" + c.terminator + "'");
        TSXImporter importer;
        importer.LoadTemplateLines(split_lines(body), false);
        // Selects section "L" by the name "l", so names match without regard to case. The last
        // argument sends its rows to lithology when true and to stratigraphy when false.
        importer.SelectEntity(sx_line_kind::lith, "l", -1, true);
        importer.SelectEntity(sx_line_kind::text_column, "T", -1, false);
        // Has to be set before ReadLog, which is where the descriptions are cut.
        importer.terminator = c.terminator;
        const sx_log log = importer.ReadLog(split_lines(body));
        std::vector<std::string> lith, texts;
        for (const TDescription& d : log.lithology) lith.push_back(d.type + "|" + d.text);
        for (const sx_symbol_row& t : log.texts) texts.push_back(t.depth + "|" + t.rest);
        EXPECT_EQ(lith, c.lith);
        EXPECT_EQ(texts, c.texts);
        ASSERT_FALSE(log.lithology.empty());
        // The sign of the file's depth is dropped: -1.5 becomes 1.5.
        EXPECT_EQ(log.lithology[0].Depth1, 1.5);
        EXPECT_TRUE(log.setup.present);
    }
}

TEST(SxReading, SectionReaders)
{
    // Good and malformed rows side by side in the same sections, so the checks below show which
    // faults drop a row and which just put a default in one field.
    const std::string text =
        ":A comment  \n"
        "SETUP:\t0\t-120.5\t500100\tx\t812\t\n"
        "EDIT-TEXT:\tRange\n  R7  \n"
        "EDIT-TEXT:\tEmpty\n\n"
        "ORIENTATION:\tOrientation\n-5\t45\t-60\nbad\t1\t2\nEND-DATA:\n"
        "TADPOLE:\tFractures\n-5\t120\t30\t2.5\tvalue\n-6\t1\t-2\t7\t0.5\nEND-DATA:\n"
        "TADPOLE:\tVectors\n-7\t90\t10\t3\t2.5\nEND-DATA:\n"
        "SYMBOL-COLUMN:\tSymbols\n-8\t12\\255\t0.5\t\n-9\t4\t0.5\nEND-DATA:\n"
        "WELL-COLUMN:\tW\n-1\t40\t0.15\tx\tCasing\n-2\t3\t0.1\t0.2\t\nEND-DATA:\n"
        "BITMAP:\tB\n-5\t-13\tC:\\pics\\log.png\nEND-DATA:\n"
        "MULTIHISTOGRAM:\tM\n\"Cu\" \"Au\"\nskip\n1\t2\t0.5\tx\n"
        "END-DATA:\n"
        "MULTIHISTOGRAM:\tM2\n\"Zn\"\nskip\n1\t2\t9\nEND-DATA:\n"
        "END-LOG:\n"
        "ORIENTATION:\tOrientation\n-99\t1\t1\n";
    TSXImporter importer;
    importer.LoadTemplateLines(split_lines(text), false);
    importer.SelectEntity(sx_line_kind::tadpole, "Fractures", -1, false);
    importer.SelectEntity(sx_line_kind::tadpole, "Vectors", -1, false);
    importer.SelectEntity(sx_line_kind::symbol_column, "Symbols", -1, false);
    // Both tadpole sections are of the same kind, so these two names decide which rows become
    // fractures and which vectors. "VECTORS" finds "Vectors" because case is ignored.
    importer.fracture_entity = "Fractures";
    importer.vector_entity = "VECTORS";
    importer.dip_from_vertical = true;
    // Section first, then database field. "Empty" is not mapped, which leaves one entry in
    // log.fields.
    importer.MapField("range", "Range");
    const sx_log log = importer.ReadLog(split_lines(text));
    // The leading colon and the trailing blanks are cut off.
    EXPECT_EQ(log.comments, std::vector<std::string>{"A comment"});
    EXPECT_TRUE(log.setup.present);
    // The file holds this depth negated, -120.5, and it is turned back.
    EXPECT_EQ(log.setup.total_depth, 120.5);
    EXPECT_EQ(log.setup.x, 500100);
    EXPECT_EQ(log.setup.y, 0);  // not a number
    ASSERT_EQ(log.fields.size(), 1u);
    EXPECT_EQ(log.fields[0].field, "Range");
    EXPECT_EQ(log.fields[0].value, "R7");
    // Read after END-LOG: nothing; the row with "bad" is dropped.
    ASSERT_EQ(log.survey.size(), 1u);
    EXPECT_EQ(log.survey[0].depth, 5);
    // With dip_from_vertical set, -60 becomes 30. In WrittenBoreholeReadsBack, where the flag is
    // left alone, -90 stays -90.
    EXPECT_EQ(log.survey[0].inclination, 30);
    ASSERT_EQ(log.fractures.size(), 2u);
    // The colour field holds 2.5, which is no whole number, and gives -1. The value field holds a
    // word and gives -1e300. The row itself is kept in both cases.
    EXPECT_EQ(log.fractures[0].colour, -1);
    EXPECT_EQ(log.fractures[0].value, -1e300);
    // A positive dip is negated, 30 to -30, while one that is already negative, -2 in the next
    // row, is left as it is.
    EXPECT_EQ(log.fractures[0].inclination, -30);
    EXPECT_EQ(log.fractures[1].inclination, -2);
    ASSERT_EQ(log.vectors.size(), 1u);
    ASSERT_EQ(log.symbols.size(), 2u);
    EXPECT_EQ(log.symbols[0].depth, "8");
    // The backslash between symbol and colour becomes a slash. A symbol without a colour, as in
    // the second row, gets colour 0.
    EXPECT_EQ(log.symbols[0].symbol, "12/255");
    EXPECT_EQ(log.symbols[1].symbol, "4/0");
    ASSERT_EQ(log.wells.size(), 1u);  // the row without a material is dropped
    EXPECT_EQ(log.wells[0].Depth1, 1);
    EXPECT_EQ(log.wells[0].Depth2, 40);
    // The "x" stands in the fourth column, which is Diameter1. An unreadable diameter becomes 0
    // and keeps the row, unlike an empty material.
    EXPECT_EQ(log.wells[0].Diameter1, 0);
    EXPECT_EQ(log.well_types, std::vector<std::string>{"Casing"});
    ASSERT_EQ(log.bitmaps.size(), 1u);
    // The folder part of the path is dropped, backslashes included.
    EXPECT_EQ(log.bitmaps[0].file_name, "log.png");
    EXPECT_EQ(log.bitmaps[0].Depth2, 13);
    // Only the first MULTIHISTOGRAM is read; "x" is skipped for Au only.
    ASSERT_EQ(log.intervals.size(), 1u);
    EXPECT_EQ(log.intervals[0].type, "Cu");
    // Au is listed as a type although its value could not be read and it has no interval.
    EXPECT_EQ(log.interval_types, (std::vector<std::string>{"Cu", "Au"}));
}

TEST(SxReading, SecondLithSelectionWinsAndNamesAreFree)
{
    const std::vector<std::string> lines = split_lines("LITH:\tUnits\n0\t-1\tA^\nEND-DATA:\n");
    TSXImporter importer;
    importer.LoadTemplateLines(lines, false);
    // Selecting the same section twice does not fill both tables: the second call, with false,
    // moves its rows to stratigraphy.
    importer.SelectEntity(sx_line_kind::lith, "Units", -1, true);
    importer.SelectEntity(sx_line_kind::lith, "Units", -1, false);
    const sx_log log = importer.ReadLog(lines);
    EXPECT_TRUE(log.lithology.empty());
    EXPECT_EQ(log.stratigraphy.size(), 1u);
    // The lines hold no SETUP. ReadLog still returns the rows, and present tells the caller that
    // the header was absent.
    EXPECT_FALSE(log.setup.present);

    struct row {
        const char* name;
        int n;
        const char* next;
    };
    // A number after the last "_" is replaced, so x_12 with 3 gives x_3. A name ending in "_" just
    // gets the number, and other names get "_" and the number, even if they hold a "_" further in,
    // like A_b.
    for (const row& r : {row{"BH", 1, "BH_1"}, row{"BH_1", 2, "BH_2"}, row{"BH-1_", 1, "BH-1_1"},
                         row{"A_b", 1, "A_b_1"}, row{"x_12", 3, "x_3"}})
        EXPECT_EQ(TSXImporter::next_free_name(r.name, r.n), r.next) << r.name;
}

// ---- Import ----

struct SxImport : SxFiles {
    // Binary mode writes the line breaks as given, whether "\r\n" or "\n". The stream is closed
    // before the path is returned, so the importer can open the file at once.
    std::string write_file(const std::string& name, const std::string& text)
    {
        const std::string file = out + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};

TEST_F(SxImport, WrittenBoreholeReadsBack)
{
    fill_borehole("BH-1");
    TSxDatWriter writer;
    // 1 writes Radius, so the fracture row carries 2, not the Aperture of 0.5.
    writer.fracture_field = 1;
    writer.SetFolder(out);
    const std::string file = writer.write_borehole(dm->qLocation, dm->connection());
    ASSERT_FALSE(file.empty());

    TSXImporter importer;
    ASSERT_TRUE(importer.LoadTemplate(file));
    // Kinds that do not start selected have to be chosen by hand. Orientation, Well Construction
    // and Bitmaps need no call, because a data file used as the template selects them itself.
    importer.SelectEntity(sx_line_kind::lith, "Lithology", -1, true);
    importer.SelectEntity(sx_line_kind::lith, "Stratigraphy", -1, false);
    importer.SelectEntity(sx_line_kind::histogram, "Cu", 1, false);
    importer.SelectEntity(sx_line_kind::histogram, "Au", 2, false);
    importer.SelectEntity(sx_line_kind::curve, "Gamma", 1, false);
    importer.SelectEntity(sx_line_kind::symbol_column, "Symbols", -1, false);
    importer.SelectEntity(sx_line_kind::text_column, "Water Levels", -1, false);
    importer.SelectEntity(sx_line_kind::tadpole, "Fractures", -1, false);
    importer.SelectEntity(sx_line_kind::tadpole, "Vectors", -1, false);
    importer.fracture_entity = "Fractures";
    importer.vector_entity = "Vectors";
    importer.MapField("Range", "Range");
    std::vector<std::string> status;
    importer.status = [&](const std::string& s) { status.push_back(s); };
    message_scope messages;
    // Importing the same file twice must add two boreholes with different names instead of merging
    // them. The count is of boreholes added.
    ASSERT_EQ(importer.Import({file, file}, load, program_run_context()), 2);
    // The file's name is taken twice: "BH-1_" and then "BH-1_1".
    EXPECT_EQ(rows("SELECT Name FROM Location ORDER BY BhId"),
              (std::vector<std::string>{"BH-1", "BH-1_", "BH-1_1"}));
    // Picks the first of the two imported boreholes, not the one fill_borehole made.
    const std::string bh = "(SELECT BhId FROM Location WHERE Name = 'BH-1_')";
    // The easting returns as 500100.12, not 500100.125: it comes from the rounded SETUP line, as
    // the Easting block is not mapped to a field.
    EXPECT_EQ(rows("SELECT Easting, Northing, Elevation, TotalDepth, Range, Enabled FROM Location WHERE BhId = " + bh),
              std::vector<std::string>{"500100.12|6000200.5|812.25|120.5|R7|1"});
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination FROM Orientation WHERE BhId = " + bh + " ORDER BY Depth"),
              (std::vector<std::string>{"0|45|-90", "50|47.5|-89.25"}));
    // The boundary stored as 10.004 comes back as 10 in both rows, so the intervals still meet.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, T.Name, Comment FROM Lithology L JOIN LithType T USING (LithTypeId) "
                   "WHERE BhId = " + bh + " ORDER BY Depth1"),
              (std::vector<std::string>{"0|10|Sand|fine sand", "10|30|Clay|"}));
    EXPECT_EQ(rows("SELECT Depth1, Depth2, T.Name FROM Stratigraphy S JOIN StratType T USING (StratTypeId) "
                   "WHERE BhId = " + bh + " ORDER BY Depth1"),
              (std::vector<std::string>{"0|20|Upper", "20|60|Lower"}));
    EXPECT_EQ(rows("SELECT Depth1, Depth2, T.Name, Value FROM Interval I JOIN IntervalType T USING (IntervalTypeId) "
                   "WHERE BhId = " + bh + " ORDER BY T.Name"),
              (std::vector<std::string>{"3|4|Au|7", "1|2|Cu|0.5"}));
    EXPECT_EQ(rows("SELECT Depth, Value FROM Point WHERE BhId = " + bh), std::vector<std::string>{"1.5|1234.5678"});
    // The fracture value (Radius here) arrives in both Radius and Aperture.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination, Color, Radius, Aperture FROM Fracture WHERE BhId = " + bh),
              std::vector<std::string>{"5|120|-30|255|2|2"});
    // The inclination returns with its sign turned, 10 as -10, so a round trip does not restore
    // it.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination, Color, Value FROM Vector WHERE BhId = " + bh),
              std::vector<std::string>{"6|90|-10|3|2.5"});
    // Text column rows are stored as symbols: the water level becomes type 1 and colour 0 with its
    // date as the comment. Its lower depth, 8, was not in the file and is lost.
    EXPECT_EQ(rows("SELECT Depth, SymbolTypeId, Color, Comment FROM Symbol WHERE BhId = " + bh + " ORDER BY Depth"),
              (std::vector<std::string>{"7|1|0|2024-05-06 07:08:09", "8|12|255|"}));
    // The writer puts the larger diameter first and the reader turns the order back, so Diameter1
    // is 0.1 again.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Diameter1, Diameter2, Offset FROM WellConstruction WHERE BhId = " + bh),
              std::vector<std::string>{"0|40|0.1|0.15|0"});
    // The picture is copied from the data file's folder into the project.
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Filename FROM Bitmap WHERE BhId = " + bh),
              std::vector<std::string>{"5|13|log.png"});
    // The date line is a comment line; NOTE-TEXT is passed over.
    const std::vector<std::string> comments = rows("SELECT Comments FROM Location WHERE BhId = " + bh);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0].rfind("Last Modified - ", 0), 0u) << comments[0];
    EXPECT_EQ(comments[0].find("second"), std::string::npos);
    EXPECT_NE(std::find(status.begin(), status.end(), "  Borehole Added: BH-1_"), status.end());
    EXPECT_NE(std::find(status.begin(), status.end(), "  Inserting FRACTURES..."), status.end());
}

TEST_F(SxImport, TypesLocationAndEditTextErrors)
{
    // Pattern values are separated by slashes. Gravel has a slash after its fourth value and Silt
    // does not, which decides whether that value is read.
    const std::string keys = write_file("strivex.key",
                                        "<KEY99> Lithology keywords\nGravel\t12/2.5/255/65280/\t1/1\nSilt\t4/1.5/99/7\n");
    // Gravel, Silt and Peat appear in this order, and the types get the G-Values 0, 1 and 2 to
    // match. The file has no borehole name, so the file name without its extension, "Log", is
    // used.
    const std::string file = write_file("Log.dat",
        ": note one\r\n"
        "SETUP:\t0\t-50\t-104.5\t51.25\t800\t\r\n"
        "EDIT-TEXT:\tRange\r\nR9\r\n"
        "EDIT-TEXT:\tLon\r\nnot a number\r\n"
        "LITH:\tLithology\r\n0\t-5\tGravel^\r\n-5\t-9\tSilt^\r\n-9\t-12\tPeat^\r\nEND-DATA:\r\n"
        "END-LOG:\r\n");
    TSXImporter importer;
    ASSERT_TRUE(importer.LoadTemplate(file));
    importer.SelectEntity(sx_line_kind::lith, "Lithology", -1, true);
    // Sends the SETUP coordinates to Longitude and Latitude; Easting and Northing stay 0.
    importer.long_lat = true;
    importer.keyword_file = keys;
    importer.symbol = 3;
    importer.colour = 255;
    importer.MapField("Range", "Range");
    // The text for this field is no number. It is refused with a warning, and Longitude keeps the
    // -104.5 from SETUP.
    importer.MapField("Lon", "Longitude");
    message_scope shown;
    collecting_run_context messages;
    // The second file has no SETUP line and adds no borehole, so the count is 1 and Location holds
    // a single row.
    ASSERT_EQ(importer.Import({file, write_file("NoSetup.dat", "LITH:\tLithology\r\n0\t-5\tGravel^\r\n")}, load,
                              messages),
              1);
    EXPECT_EQ(rows("SELECT Name, Easting, Northing, Longitude, Latitude, SymbolTypeId, Color, Range, Comments "
                   "FROM Location"),
              std::vector<std::string>{"Log|0|0|-104.5|51.25|3|255|R9|note one\r\n"});
    // Keyword patterns; "Silt" has no '/' after its last value, so its
    // foreground keeps the default; "Peat" has no keyword line.
    EXPECT_EQ(rows("SELECT Name, PatternTypeId, PatternSize, Background, Foreground, FillPercent, [G-Value] "
                   "FROM LithType ORDER BY [G-Value]"),
              (std::vector<std::string>{"Gravel|12|2.5|255|65280|100|0", "Silt|4|1.5|99|0|100|1",
                                        "Peat|1|3|16777215|0|100|2"}));
    // With a context passed to Import, the warning goes there and no message box appears.
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(messages.reports.size(), 1u);
    EXPECT_EQ(messages.texts(report_severity::warning),
              std::vector<std::string>{"Some Edit-Text data cannot be converted:\r\n\r\n"
                                       "Error in Log: Field [Longitude] cannot accept the value [not a number]\r\n"});
}

TEST_F(SxImport, InvalidKeywordFileWarnsAndDefaults)
{
    // The first line lacks the "<KEY99>" form used in the test above. The 9s are there to show up
    // in the type table if the file were read anyway.
    const std::string keys = write_file("bad.key", "KEYS\nSand\t9/9/9/9/\n");
    const std::string file = write_file("K.dat", "SETUP:\t0\t-5\t1\t2\t3\nLITH:\tL\n0\t-1\tSand^\n");
    TSXImporter importer;
    importer.LoadTemplate(file);
    // With false the section fills the stratigraphy, so the type is looked up in StratType below.
    importer.SelectEntity(sx_line_kind::lith, "L", -1, false);
    importer.keyword_file = keys;
    collecting_run_context messages;
    // A refused keyword file costs the patterns but not the import: the borehole is still added.
    ASSERT_EQ(importer.Import({file}, load, messages), 1);
    ASSERT_FALSE(messages.texts(report_severity::warning).empty());
    EXPECT_EQ(messages.texts(report_severity::warning)[0],
              keys + "  is not a valid Keyword file.\r\n"
                     "Manually edit the Stratigraphy and Lithology tables after import.");
    // Sand gets pattern 1 and background 16777215, the same defaults as a type without a keyword
    // line.
    EXPECT_EQ(rows("SELECT Name, PatternTypeId, Background FROM StratType"),
              std::vector<std::string>{"Sand|1|16777215"});
    EXPECT_EQ(importer.boreholes_added, 1);
}

} // namespace
