/*
 * Runs the text, penetrometer and workbook readers over small files written into a test folder and
 * compares the blocks they hand out with expected text. A reader test sets the file name, may list
 * the block names, then calls ReadNextBlock and looks at reader.block before calling again,
 * because the next call replaces it. The block table decides which blocks are handed out and, for
 * file sets and workbooks, in what order. The block type and the cell and depth rules are also
 * tested alone, without files.
 */
#include "exchange/import_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/message_box.h"
#include "exchange/exchange_format.h"
#include "exchange/workbook_file.h"
#include "tests/support/test_env.h"

namespace {

// Fixture for the tests that need files; the block and value rules are plain TESTs because they
// touch none. program_folder is set before each test since reading an .xls workbook takes a
// separate program.
struct ImportReaders : ::testing::Test {
    void SetUp() override
    {
        folder = test_env::make_folder("readers");
        // The .xls reader program of the build.
        program_folder = OV_XLS_READER_FOLDER;
    }
    // The test runner calls this even when an ASSERT has ended the test body early, so a failing
    // test does not skip the reset.
    void TearDown() override { test_env::reset_services(); }
    std::string write(const std::string& name, const std::string& text)
    {
        test_env::write_file(folder + name, text);
        return folder + name;
    }
    // Runs a python3 script that writes into the test's folder.
    void python(const std::string& script)
    {
        const std::string file = write("make.py", script);
        int status = 0;
        // The script runs inside the folder, so it can save workbooks under bare file names. The
        // 2>&1 puts python's traceback into the output that the check below prints.
        const std::string out = test_env::command_output("cd '" + folder + "' && /usr/bin/python3 make.py 2>&1", &status);
        // An ASSERT inside a helper leaves only the helper: after a failed script the test body
        // still goes on and adds its own failures to this one.
        ASSERT_EQ(status, 0) << out;
    }
    // Ends in a path separator: write() and the tests append bare file names to it, and the
    // file-set test cuts the last character off to pass the folder without one.
    std::string folder;
};

// Every cell of every row of the block, '|' between cells.
std::vector<std::string> block_rows(const TInputBlock& b)
{
    std::vector<std::string> out;
    for (int r = 0; r < b.row_count(); ++r) {
        std::string line;
        // The loop runs to the row's own cell count, not the block's width, so a short row stays
        // short: a lone "Clay" prints as "Clay", while "Sand||2" is three cells with an empty one
        // in the middle.
        for (int c = 0; c < b.cells_in_row(r); ++c) line += (c ? "|" : "") + b.cell(r, c);
        out.push_back(line);
    }
    return out;
}

using lines = std::vector<std::string>;

TEST(InputBlock, HeadingsDropEmptyItemsWhileRowsKeepEmptyCells)
{
    struct row_case {
        const char* text;
        lines cells;
    };
    const row_case cases[] = {
        {"1\t\t3", {"1", "", "3"}},
        {"a\tb\t", {"a", "b"}},          // a trailing TAB gives no extra cell
        {"  x\ty  \r", {"x", "y"}},      // the line is trimmed first
        {"\"q\tr\"\ts", {"\"q", "r\"", "s"}},  // quotes group headings only
    };
    for (const row_case& c : cases) {
        TInputBlock b;
        // Without this the first line added would be taken as the headings, as happens to block b
        // further down, and row_count() would stay 0.
        b.has_headings = false;
        b.AddLine(c.text, '\t');
        ASSERT_EQ(b.row_count(), 1) << c.text;
        // Joins the expected cells with '|' to get the form that block_rows gives: {"1", "", "3"}
        // becomes "1||3".
        EXPECT_EQ(block_rows(b), lines{[&] {
                      std::string s;
                      for (size_t i = 0; i < c.cells.size(); ++i) s += (i ? "|" : "") + c.cells[i];
                      return s;
                  }()})
            << c.text;
    }
    TInputBlock b;
    // Of the five fields the empty one between the two TABs is dropped, which leaves four
    // headings. The TAB between double quotes does not split, and the quote marks stay part of the
    // heading.
    b.AddLine("Bore\t\tDepth\t\"Two\tWords\"\t'it''s'", '\t');
    EXPECT_EQ(b.headings, (lines{"Bore", "Depth", "\"Two\tWords\"", "'it''s'"}));
    EXPECT_EQ(b.heading_count(), 4);
    EXPECT_EQ(b.row_count(), 0);
    b.AddLine("", '\t');  // an empty line adds nothing
    b.AddLine("BH-1\t\t5", '\t');
    EXPECT_EQ(block_rows(b), lines{"BH-1||5"});
    // An empty cell, a column past the row's last cell and a row past the last row all read as
    // empty text, so callers can ask for a cell without checking the row's length first.
    EXPECT_EQ(b.cell(0, 1), "");
    EXPECT_EQ(b.cell(0, 24), "");
    EXPECT_EQ(b.cell(3, 0), "");
}

TEST(InputBlock, WidthAndRowCapacityGrowth)
{
    TInputBlock b;
    b.has_headings = false;
    EXPECT_EQ(b.column_count(), 25);
    std::string wide;
    // Builds "0,1,...,29," with a comma at the end: thirty cells, five more than the 25 columns a
    // new block has. The last comma makes no 31st cell.
    for (int i = 0; i < 30; ++i) wide += std::to_string(i) + ",";
    b.AddLine(wide, ',');
    EXPECT_EQ(b.column_count(), 30);
    EXPECT_EQ(b.cell(0, 29), "29");
    // First 8, then +4 below 9, +16 up to 64, a quarter above.
    const std::pair<int, int> growth[] = {{1, 8}, {8, 8}, {9, 12}, {13, 28}, {29, 44}, {61, 76}, {77, 95}};
    TInputBlock g;
    g.has_headings = false;
    int added = 0;
    for (const auto& [rows, capacity] : growth) {
        // The same block grows through all the cases, so each case adds only the rows still
        // lacking. Capacities run 8, 12, 28, 44, 60, 76, 95: row 9 adds 4, row 13 adds 16, and row
        // 77 adds 76 / 4 = 19. The step to 60, at row 45, is passed without a check.
        while (added < rows) {
            g.AddLine("x", '\t');
            ++added;
        }
        EXPECT_EQ(g.row_capacity(), capacity) << rows;
    }
}

TEST(InputBlock, ArraysTakeEveryHeadingCell)
{
    TInputBlock b;
    // The first array is the headings, and its empty item stays, unlike in a heading line given to
    // AddLine, so each heading keeps the index of its column. The row {"Clay"} is not filled up to
    // the width of 3.
    b.AddValues({{"Name", "", "Size"}, {"Sand", "", "2"}, {"Clay"}}, 3);
    EXPECT_EQ(b.headings, (lines{"Name", "", "Size"}));
    EXPECT_EQ(block_rows(b), (lines{"Sand||2", "Clay"}));
    b.Clear();
    // Adding an empty array leaves the block as Clear made it, so the checks below show that the
    // old headings went along with the rows.
    b.AddValues({}, 0);
    EXPECT_EQ(b.row_count(), 0);
    EXPECT_TRUE(b.headings.empty());
}

TEST_F(ImportReaders, TaggedTextBlocksCasesAndUnknownBlocks)
{
    // The text mixes an empty line before the first tag, an end tag in another case, a block
    // outside the table, a tag with blanks and a TAB around it, an empty line between rows, and a
    // last block without its end tag.
    const std::string file = write("x.txt",
                                   "\r\n<LOCATIONS>\r\nBore\tFile\r\nBH-1\tBH-1\r\n</Locations>\r\n\r\n"
                                   "<GEOLOGY>\r\nignored\r\n</GEOLOGY>\r\n"
                                   "  <lithology>\t\r\nBore\tD1\r\n\r\nBH-1\t0\t\r\n</LITHOLOGY>\r\n"
                                   "<I-DATA>\r\nBore\r\nBH-1\t1\r\n");
    TASCIIReader reader;
    reader.SetFileName(file);
    EXPECT_EQ(reader.folder, folder);
    // Listing gives each opening tag, in file order, with the names put into one casing whatever
    // the file has. It does not use the blocks up: the reads below still start at the first one.
    reader.ListBlocks();
    EXPECT_EQ(reader.found_blocks, (lines{"Locations", "Geology", "Lithology", "I-Data"}));
    ASSERT_TRUE(reader.ReadNextBlock());
    // The block is named by the left side of its table entry, here Location=Locations, while the
    // list above shows the name of the tag.
    EXPECT_EQ(reader.block.name, "Location");
    EXPECT_EQ(reader.block.headings, (lines{"Bore", "File"}));
    EXPECT_EQ(block_rows(reader.block), lines{"BH-1|BH-1"});
    // GEOLOGY is not in the table and is read over.
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Lithology");
    EXPECT_EQ(block_rows(reader.block), lines{"BH-1|0"});
    // The unfinished I-DATA block is dropped.
    EXPECT_FALSE(reader.ReadNextBlock());
    // The row "BH-1 1" had been read before the text ended; after the failed read the block must
    // not still hold it.
    EXPECT_EQ(reader.block.row_count(), 0);
}

// The cells of a line as the block rule has them, written out plainly:
// the line trimmed of blanks and control characters, then each cell the
// text up to the next TAB, a TAB at the end making no further cell.
std::string plain_cells(std::string line)
{
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.erase(0, 1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
    std::string out;
    bool first = true;
    while (!line.empty()) {
        const size_t tab = line.find('\t');
        // When no TAB is left, find gives npos and substr takes the whole rest as the last cell.
        out += (first ? "" : "|") + line.substr(0, tab);
        first = false;
        // Removes the TAB together with its cell. Two TABs in a row therefore leave a TAB in
        // front, and the next round adds an empty cell: "a", TAB, TAB, "b" gives "a||b".
        line.erase(0, tab == std::string::npos ? line.size() : tab + 1);
    }
    return out;
}

// A file of many rows (a byte-order mark, LF, CR LF and lone CR line ends,
// empty cells, blanks and TABs at the ends, an unknown block between): each
// block's rows are the plain split of its lines, also when the rows are
// asked for out of order, and an error names the line it is on.
TEST_F(ImportReaders, ManyRowsGiveThePlainSplitOfTheirLines)
{
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string text = "\xEF\xBB\xBF<LOCATIONS>\r\nBore\tEasting\r\n";
    lines locations, points;
    for (int b = 0; b < 300; ++b) {
        // Every seventh row ends in two TABs. The trim takes them off, so BH-0 and BH-7 have two
        // cells like the others.
        const std::string line = "BH-" + std::to_string(b) + "\t" + std::to_string(1000 + b) + (b % 7 ? "" : "\t\t");
        text += line + ends[b % 3];
        locations.push_back(plain_cells(line));
    }
    text += "</LOCATIONS>\n<GEOLOGY>\nsome\tthing\n</GEOLOGY>\r<P-DATA>\nBore\tType\tDepth\tValue\n";
    for (int i = 0; i < 5000; ++i) {
        // Every eleventh Type and every fifth Value is empty. An empty Type keeps its place
        // between two TABs, but an empty Value leaves a TAB at the end, and the row then has three
        // cells instead of four.
        std::string line = "BH-" + std::to_string(i / 17) + "\t" + (i % 11 ? "Gamma" : "") + "\t" +
                           std::to_string(0.1 * i) + "\t" + (i % 5 ? std::to_string(i * 3 - 7) : "");
        if (i % 13 == 0) line = "  " + line + " \t";
        // Row 0 meets all these conditions at once: blanks and a TAB stand before it, a blank and
        // TABs after it, and its Type and Value are empty. Its expected text is "BH-0||0.000000".
        if (i % 29 == 0) line = "\t" + line;
        if (i % 401 == 0) text += std::string(ends[i % 3]);  // an empty line adds no row
        text += line + ends[i % 3];
        points.push_back(plain_cells(line));
    }
    text += "</P-DATA>\r\n";
    const std::string file = write("many.txt", text);

    TASCIIReader reader;
    reader.SetFileName(file);
    reader.ListBlocks();
    // Locations is the first name only if the byte-order mark before its tag is skipped.
    EXPECT_EQ(reader.found_blocks, (lines{"Locations", "Geology", "P-Data"}));
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Location");
    EXPECT_EQ(reader.block.headings, (lines{"Bore", "Easting"}));
    EXPECT_EQ(block_rows(reader.block), locations);
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Point");
    EXPECT_EQ(reader.block.headings, (lines{"Bore", "Type", "Depth", "Value"}));
    // Refers to the reader's own block, so the checks through b have to come before the next
    // ReadNextBlock, which replaces the content.
    const TInputBlock& b = reader.block;
    EXPECT_EQ(block_rows(b), points);
    // Rows asked for out of order, a row's cells one by one.
    for (int r : {4999, 0, 2600, 2599, 13, 13, 4998}) {
        // The row numbers jump to the end, back to the start, step back by one and repeat, so a
        // lookup must not depend on the row asked for before.
        std::string got;
        for (int c = 0; c < b.cells_in_row(r); ++c) got += (c ? "|" : "") + b.cell(r, c);
        EXPECT_EQ(got, points[static_cast<size_t>(r)]) << r;
        // The index one past the row's last cell must give empty text and not run on into the next
        // line of the file.
        EXPECT_EQ(b.cell(r, b.cells_in_row(r)), "") << r;
    }
    EXPECT_FALSE(reader.ReadNextBlock());

    // The same lines added to a block of its own, as copies.
    TInputBlock copy;
    copy.has_headings = false;
    for (int i = 0; i < 3; ++i) {
        std::string line = "  x" + std::to_string(i) + "\t\ty\t";
        copy.AddLine(line, '\t');
        // Overwrites the characters without changing the length. If the block kept a reference to
        // the text instead of a copy, its cells would now show '#'.
        line.assign(line.size(), '#');  // the block holds its own copy
    }
    EXPECT_EQ(block_rows(copy), (lines{"x0||y", "x1||y", "x2||y"}));

    // The error's line: the mark, the lone CR and the empty line count as
    // they stand.
    const std::string bad = write("bad_line.txt", "\xEF\xBB\xBF<POINT>\rBore\n\nBH-1\r\n</LITHOLOGY>\r\n");
    TASCIIReader failing;
    failing.SetFileName(bad);
    try {
        failing.ReadNextBlock();
        ADD_FAILURE() << "no error";
    } catch (const exchange_reader_error& e) {
        EXPECT_EQ(std::string(e.what()), "ASCII Reader error: bad endings: </LITHOLOGY> (" + bad + ", line 5)");
    }
}

TEST_F(ImportReaders, TaggedTextFormatErrorsNameTheLine)
{
    struct error_case {
        const char* text;
        const char* message;
    };
    // The cases are text outside a block that is no tag, the end tag of another block, and a line
    // in angle brackets inside a block that is not its end tag. A data row therefore cannot be
    // written as "<BH-2>".
    const error_case cases[] = {
        {"LOCATIONS\r\n", "ASCII Reader error: bad beginnings: LOCATIONS"},
        {"<LOCATIONS>\r\nBH-1\r\n</LITHOLOGY>\r\n", "ASCII Reader error: bad endings: </LITHOLOGY>"},
        {"<LOCATIONS>\r\nBH-1\r\n<BH-2>\r\n", "ASCII Reader error: bad endings: <BH-2>"},
    };
    for (const error_case& c : cases) {
        const std::string file = write("bad.txt", c.text);
        TASCIIReader reader;
        reader.SetFileName(file);
        try {
            reader.ReadNextBlock();
            ADD_FAILURE() << c.text;
        } catch (const exchange_reader_error& e) {
            const std::string text = e.what();
            // rfind with position 0 tests for a prefix. The message goes on with the file and
            // line, which the next check covers only for the file name.
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            EXPECT_NE(text.find(file), std::string::npos) << text;
        }
    }
    TASCIIReader missing;
    // Setting the name of a missing file raises nothing; the error comes when ListBlocks needs the
    // content.
    missing.SetFileName(folder + "none.txt");
    EXPECT_THROW(missing.ListBlocks(), std::runtime_error);
}

TEST_F(ImportReaders, FileSetReadsOneFilePerEntryAndStopsAtAMissingOne)
{
    // In a file set the name carries the block, as root, underscore, block name and .txt, and the
    // text has no tags. Root and extension match in any case; the .bak file and the file of
    // another root are left out.
    write("Site_Locations.txt", "Bore\r\nBH-1\t1\r\n");
    write("SITE_lith_units.TXT", "Name\r\nSand\r\n");
    write("Site_Dimensions.txt.bak", "ignored\r\n");
    write("Well_Comments.txt", "other root\r\n");
    TASCIIReaderM reader;
    reader.root_name = "Site";
    // Passed without its separator; the reader adds it, as the next check shows, because file
    // names are appended to it.
    reader.SetFileName(folder.substr(0, folder.size() - 1));
    EXPECT_EQ(reader.folder, folder);
    reader.ListBlocks();
    EXPECT_EQ(reader.found_blocks, (lines{"Locations", "Lith_Units"}));
    // The table gives the order of reading: Lith Type comes first here although it is listed
    // second. Its right side, Lith_Units, finds the file written as SITE_lith_units.TXT.
    reader.block_table = {"Lith Type=Lith_Units", "Location=Locations", "Lithology=Lithology", "Point=P-Data"};
    message_scope messages;
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Lith Type");
    EXPECT_EQ(block_rows(reader.block), lines{"Sand"});
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Location");
    EXPECT_EQ(block_rows(reader.block), lines{"BH-1|1"});
    // The folder has no Lithology file, so the set ends here. P-Data is missing as well, but the
    // single message shows that the reader did not go on to it.
    EXPECT_FALSE(reader.ReadNextBlock());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("Error opening file: " + folder + "Site_Lithology.txt\r\n", 0), 0u)
        << messages.texts()[0];
}

TEST_F(ImportReaders, PenetrometerLinesMakeOneLocationBlock)
{
    // The soil line, the line of column names and the remark give no row; the two lines with
    // coordinates do. Cells split at commas, and the blank after a comma stays in the cell.
    const std::string file = write("pen.csv",
                                   "Soil: silty clay\r\nLongitude,Latitude,x,y,z,0.5\r\n"
                                   "1000.5, 2000.25, N= PT-7, 0, 3.5, 4.0\r\nremark\r\n3,4,N=PT-8,1\r\n");
    TPenReader reader;
    reader.SetFileName(file);
    // Set on the reader's block before reading, so that the first coordinate line becomes a row
    // and not the headings.
    reader.block.has_headings = false;
    reader.ListBlocks();
    EXPECT_EQ(reader.found_blocks, lines{"Locations"});
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Location");
    EXPECT_EQ(block_rows(reader.block), (lines{"1000.5| 2000.25| N= PT-7| 0| 3.5| 4.0", "3|4|N=PT-8|1"}));
    EXPECT_FALSE(reader.ReadNextBlock());
}

TEST_F(ImportReaders, WorkbookFromOpenpyxl)
{
    // The used cells span B3 to E5. D3 is left without a heading, row 5 has only C5, and the
    // Dimensions sheet is empty.
    python("import openpyxl\n"
           "wb = openpyxl.Workbook()\n"
           "ws = wb.active\n"
           "ws.title = 'lithology'\n"
           "ws['B3'] = 'Bore'; ws['C3'] = 'Depth1'; ws['E3'] = 'Note'\n"
           "ws['B4'] = 'BH-1'; ws['C4'] = 2.5; ws['D4'] = 7; ws['E4'] = True\n"
           "ws['C5'] = 1e-7\n"
           "wb.create_sheet('Dimensions')\n"
           "wb.save('book.xlsx')\n");
    TExcelReader reader;
    reader.SetFileName(folder + "book.xlsx");
    reader.ListBlocks();
    EXPECT_EQ(reader.found_blocks, (lines{"Lithology", "Dimensions"}));
    reader.block_table = {"Location=Location", "Lithology=Lithology"};
    message_scope messages;
    // No Location sheet: a warning, and the reader goes on.
    ASSERT_TRUE(reader.ReadNextBlock());
    // A missing sheet still returns true, with an empty block name, so a caller has to check the
    // name before using the block. In a file set a missing file returns false instead.
    EXPECT_EQ(reader.block.name, "");
    EXPECT_EQ(messages.texts(), lines{"Error reading worksheet: Location"});
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.name, "Lithology");
    // The used range starts at B3: its first row is the headings.
    EXPECT_EQ(reader.block.headings, (lines{"Bore", "Depth1", "", "Note"}));
    // Row 4 gives "BH-1|2.5|7|True". In row 5 the empty B5 keeps its place before 1e-07, while the
    // empty cells after it are not held.
    EXPECT_EQ(block_rows(reader.block), (lines{"BH-1|2.5|7|True", "|1e-07"}));
    // The table is used up, so the reading ends; the Dimensions sheet is listed but has no entry
    // here and is not handed out.
    EXPECT_FALSE(reader.ReadNextBlock());
}

TEST_F(ImportReaders, OlderWorkbookFromXlwt)
{
    // xlwt counts rows and columns from 0, so write(2, 1) is cell B3 and the used range again
    // starts away from A1. The last row has only its second cell, which reads as "|0.25".
    python("import xlwt\n"
           "wb = xlwt.Workbook()\n"
           "ws = wb.add_sheet('Lith Units')\n"
           "ws.write(2, 1, 'Name'); ws.write(2, 2, 'Pattern')\n"
           "ws.write(3, 1, 'Sand'); ws.write(3, 2, 5); ws.write(4, 2, 0.25)\n"
           "wb.add_sheet('Location')\n"
           "wb.save('old.xls')\n");
    TExcelReader reader;
    reader.SetFileName(folder + "old.xls");
    reader.ListBlocks();
    EXPECT_EQ(reader.found_blocks, (lines{"Lith Units", "Location"}));
    reader.block_table = {"Lith Type=Lith Units"};
    ASSERT_TRUE(reader.ReadNextBlock());
    EXPECT_EQ(reader.block.headings, (lines{"Name", "Pattern"}));
    EXPECT_EQ(block_rows(reader.block), (lines{"Sand|5", "|0.25"}));
}

TEST_F(ImportReaders, WorkbookMissingFileEndsSilentlyAfterItsReport)
{
    TExcelReader reader;
    reader.SetFileName(folder + "none.xlsx");
    message_scope messages;
    // The user has been told by the time this is thrown, so the exception serves only to end the
    // import; a caller showing a message of its own would report the same failure twice.
    EXPECT_THROW(reader.ListBlocks(), exchange_silent_end);
    EXPECT_EQ(messages.texts(), lines{"Excel import error: file does not exist '" + folder + "none.xlsx'"});
}

// Workbooks assembled by python's zipfile: inline strings, rich text,
// and parts that must be refused.
TEST_F(ImportReaders, WorkbookPartsWrittenByHand)
{
    // In inline.xlsx the second cell has no reference and so takes the column after A2; its shared
    // string joins both runs and leaves the phonetic text out. badref uses XFE, one column past
    // the last one, XFD. badshared names string 3 with no string part at all. bomb holds 65 << 20
    // = 68,157,440 blanks, which deflate to a small file, so the size on disk does not show the
    // size of the sheet.
    python(R"(import zipfile
def book(name, sheet, shared=None, declared_big=False):
    z = zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED)
    z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
               'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
               '<sheet name="Locations" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId1" Target="/xl/worksheets/s1.xml"/></Relationships>')
    if shared: z.writestr('xl/sharedStrings.xml', shared)
    z.writestr('xl/worksheets/s1.xml', sheet)
    z.close()
NS = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
book('inline.xlsx', NS + '<row r="2"><c r="A2" t="inlineStr"><is><t>BH-1</t></is></c><c t="s"><v>0</v></c>'
     '<c r="D2" t="b"><v>0</v></c></row></sheetData></worksheet>',
     '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><r><t>Rich</t></r><r><t> text</t></r>'
     '<rPh><t>phonetic</t></rPh></si></sst>')
book('badref.xlsx', NS + '<row><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>')
book('badshared.xlsx', NS + '<row><c r="A1" t="s"><v>3</v></c></row></sheetData></worksheet>')
book('badindex.xlsx', NS + '<row><c r="A1" t="s"><v>0x</v></c></row></sheetData></worksheet>',
     '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>First</t></si></sst>')
book('bomb.xlsx', NS + '<row>' + ' ' * (65 << 20) + '</row></sheetData></worksheet>')
open('broken.xlsx', 'wb').write(b'PK not a zip')
)");
    workbook_file book;
    ASSERT_FALSE(book.open(folder + "inline.xlsx").failed());
    EXPECT_EQ(book.sheet_names(), lines{"Locations"});
    workbook_range range;
    ASSERT_FALSE(book.read_sheet(0, range).failed());
    EXPECT_EQ(range.columns, 4);
    ASSERT_EQ(range.rows.size(), 1u);
    // A and B hold the two strings, C is absent from the file and is filled with empty text, and D
    // is the boolean 0. The range has one row because it starts at row 2, the first one used.
    EXPECT_EQ(range.rows[0], (lines{"BH-1", "Rich text", "", "False"}));

    struct refused {
        const char* file;
        const char* words;
    };
    const refused cases[] = {
        {"badref.xlsx", "\"XFE1\" is beyond the sheet"},
        {"badshared.xlsx", "names a shared string that the workbook lacks"},
        {"badindex.xlsx", "names a shared string that the workbook lacks"},  // "0x" is no index, not 0
        {"bomb.xlsx", "is too large"},
    };
    for (const refused& c : cases) {
        workbook_file w;
        // Opening succeeds for each of these, since the fault lies in the sheet's content and is
        // found only when read_sheet goes through it. The broken archive further down already
        // fails at open().
        ASSERT_FALSE(w.open(folder + c.file).failed()) << c.file;
        const io_error e = w.read_sheet(0, range);
        EXPECT_TRUE(e.failed()) << c.file;
        EXPECT_NE(e.text.find(c.words), std::string::npos) << e.text;
        EXPECT_NE(e.text.find(c.file), std::string::npos) << e.text;
    }
    workbook_file broken;
    const io_error e = broken.open(folder + "broken.xlsx");
    EXPECT_TRUE(e.failed());
    EXPECT_NE(e.text.find("broken.xlsx"), std::string::npos);
}

TEST(ExchangeFormat, BlockTablesAndValueForms)
{
    EXPECT_EQ(text_block_table().size(), 20u);
    EXPECT_EQ(excel_block_table().size(), 19u);
    // Both tables use the same name on the left; on the right the tagged text has the plural
    // Locations and the workbook the singular Location.
    EXPECT_EQ(text_block_table()[5], "Location=Locations");
    EXPECT_EQ(excel_block_table()[5], "Location=Location");
    EXPECT_EQ(excel_block_table().back(), "Dimensions=Dimensions");

    struct real_case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around a number and a leading plus are accepted. A comma is neither a decimal sign
    // nor a thousands mark, and text after the number refuses the whole cell.
    const real_case reals[] = {{"2.5", true, 2.5}, {" -3 ", true, -3}, {"+1e3", true, 1000}, {"", false, 0},
                               {"12,5", false, 0}, {"1,000", false, 0}, {"abc", false, 0}, {"5m", false, 0}};
    for (const real_case& c : reals) {
        double v = 0;
        EXPECT_EQ(exchange_cell_real(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(exchange_cell_integer(" 7 ", 1), 7);
    // The second argument is what comes back when the cell is no whole number: "7.5" gives 1 and
    // is not cut to 7.
    EXPECT_EQ(exchange_cell_integer("7.5", 1), 1);

    // Interval rule on a limit of 100; strat rule with missing depths.
    struct depth_case {
        double top, base;
        bool allow_negative, ok;
        double stored_top, stored_base;
    };
    // In order: swapped depths are put right, a base below the limit is cut to 100, an interval
    // wholly below it is refused, a top above 0 is moved to 0, and an interval wholly above 0 is
    // refused unless negative depths are allowed, when it is stored unchanged.
    const depth_case intervals[] = {
        {12, 5, false, true, 5, 12},   {90, 120, false, true, 90, 100}, {110, 120, false, false, 0, 0},
        {-5, 10, false, true, 0, 10},  {-10, -5, false, false, 0, 0},   {-10, -5, true, true, -10, -5},
    };
    for (const depth_case& c : intervals) {
        // Copies, because the function changes its first two arguments in place.
        double top = c.top, base = c.base;
        EXPECT_EQ(exchange_interval_depths(top, base, 100, c.allow_negative), c.ok) << c.top << " " << c.base;
        if (c.ok) EXPECT_EQ(std::make_pair(top, base), std::make_pair(c.stored_top, c.stored_base));
    }
    double top = exchange_missing_real, base = 40;
    EXPECT_TRUE(exchange_strat_depths(top, base, 100));
    EXPECT_TRUE(is_missing_real(top));
    base = exchange_missing_real;
    // top is still missing from the call before, so now both depths are missing and nothing is
    // left to place the layer by. One known depth was enough above.
    EXPECT_FALSE(exchange_strat_depths(top, base, 100));
    // The limit itself is still a valid depth; a negative or a missing one is not.
    EXPECT_TRUE(exchange_point_depth_ok(100, 100));
    EXPECT_FALSE(exchange_point_depth_ok(-0.1, 100));
    EXPECT_FALSE(exchange_point_depth_ok(exchange_missing_real, 100));
}

} // namespace
