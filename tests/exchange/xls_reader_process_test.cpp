// .xls workbooks read through the reader program ov_xls_reader: good
// workbooks as xlrd reads them, and every way the program can fail (a
// crash, a limit on its memory, time or output, a refusal, output that is
// not its own) ends in a message naming the file, never in the caller's
// process. The program's output stream is checked on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "exchange/workbook_file.h"
#include "exchange/xls_reader_process.h"
#include "exchange/xls_wire.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and chooses which reader program runs. program_folder is
// shared state outside the fixture: SetUp points it at the built reader, and a test that replaces
// it affects the reads that follow until the next SetUp.
struct XlsReaderProcess : ::testing::Test {
    void SetUp() override
    {
        // The slash is added because paths are built by plain concatenation with file names.
        folder = test_env::make_folder("xls_reader") + "/";
        program_folder = OV_XLS_READER_FOLDER;
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failure instead of throwing, so a leftover file
        // cannot keep the services from being reset.
        std::error_code ec;
        fs::remove_all(folder, ec);
        test_env::reset_services();
    }
    // A program of the test's own in place of the reader.
    void fake_reader(const std::string& script)
    {
        // The script has to bear the reader's own name, since the switch is made through the
        // folder alone.
        const std::string bin = folder + "bin/";
        fs::create_directories(bin);
        test_env::write_file(bin + "ov_xls_reader", "#!/bin/sh\n" + script + "\n");
        // The file must be executable to be started as a program; owner_all includes that
        // permission.
        fs::permissions(bin + "ov_xls_reader", fs::perms::owner_all);
        program_folder = bin;
    }
    // Writes an .xls workbook with xlwt; the script gets the path as book.
    bool xlwt_book(const std::string& name, const std::string& body)
    {
        // Exit status 3 is kept for a missing xlwt, so that it can be told from a script that
        // fails, which Python ends with status 1. The body is pasted in at the outermost level and
        // must therefore be unindented statements that use wb and may use book.
        test_env::write_file(folder + "make.py", "import sys\ntry:\n    import xlwt\nexcept ImportError:\n    sys.exit(3)\n"
                                                 "book = sys.argv[1]\nwb = xlwt.Workbook()\n" + body + "\nwb.save(book)\n");
        int status = 0;
        const std::string out =
            test_env::command_output("/usr/bin/python3 '" + folder + "make.py' '" + folder + name + "' 2>&1", &status);
        // Status 3 makes the caller skip. Any other failure also returns false, but the failure
        // recorded here still counts, and the captured error output shows the Python message.
        EXPECT_TRUE(status == 0 || status == 3) << out;
        return status == 0;
    }
    std::string folder;
};

TEST_F(XlsReaderProcess, GoodWorkbookReadsAsXlrdReadsIt)
{
    if (!xlwt_book("good.xls", "ws = wb.add_sheet('Wells')\n"
                               "ws.write(0, 0, 'Name'); ws.write(0, 1, 'Depth')\n"
                               "ws.write(1, 0, 'BH-1'); ws.write(1, 1, 12.25)\n"
                               "ws.write(3, 2, -7)\n"
                               "ws.write(4, 0, 'two\\nlines')\n"
                               "wb.add_sheet('Empty')\n"
                               "wb.add_sheet('Third').write(2, 3, 1e-07)\n"))
        GTEST_SKIP() << "xlwt is not installed";
    // xlrd, an independent reader of the same file.
    int status = 0;
    // The independent reading is optional: if xlrd is missing the status is not 0, and the
    // comparison further down is left out while the fixed expectations still apply.
    const std::string xlrd = test_env::command_output(
        "/usr/bin/python3 -c \"import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
        "print(b.sheet_names())\nfor r in range(b.sheet_by_index(0).nrows): print(b.sheet_by_index(0).row_values(r))\" '" +
            folder + "good.xls' 2>&1",
        &status);
    workbook_file book;
    ASSERT_FALSE(book.open(folder + "good.xls").failed());
    EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{"Wells", "Empty", "Third"}));
    workbook_range range;
    ASSERT_FALSE(book.read_sheet(0, range).failed());
    // The last cell written is in row index 4, so there are five rows, including index 2, in which
    // nothing was written. Keeping that row as an empty list preserves the row positions.
    ASSERT_EQ(range.rows.size(), 5u);
    EXPECT_EQ(range.columns, 3);
    // Rows are not padded on the right: this one holds two texts although the range is three
    // columns wide. Code that walks a row must go by its own size, not by columns.
    EXPECT_EQ(range.rows[0], (std::vector<std::string>{"Name", "Depth"}));
    EXPECT_EQ(range.rows[1], (std::vector<std::string>{"BH-1", "12.25"}));
    EXPECT_EQ(range.rows[2], std::vector<std::string>{});
    // Gaps on the left are filled with empty texts, so the index of a text is still its column
    // offset. The number -7 is handed over as text, and numbers tells that the cell was numeric.
    EXPECT_EQ(range.rows[3], (std::vector<std::string>{"", "", "-7"}));
    EXPECT_TRUE(range.numbers[3][2]);
    EXPECT_EQ(range.rows[4], std::vector<std::string>{"two\nlines"});
    EXPECT_FALSE(range.numbers[4][0]);
    if (status == 0)
        EXPECT_EQ(xlrd, "['Wells', 'Empty', 'Third']\n['Name', 'Depth', '']\n['BH-1', 12.25, '']\n['', '', '']\n"
                        "['', '', -7.0]\n['two\\nlines', '', '']\n");
    // A sheet can be read again, and a later one after it.
    ASSERT_FALSE(book.read_sheet(0, range).failed());
    EXPECT_EQ(range.rows.size(), 5u);
    // A sheet without cells is a successful read with no rows, and it must also clear what the
    // previous sheet left in range.
    ASSERT_FALSE(book.read_sheet(1, range).failed());
    EXPECT_TRUE(range.rows.empty());
    ASSERT_FALSE(book.read_sheet(2, range).failed());
    // first_row and first_column count from 1, and the range starts at the first used cell: index
    // (2, 3) in xlwt becomes row 4 by column only after adding one, that is row 3 and column 4.
    // The single text is therefore at rows[0][0].
    EXPECT_EQ(range.first_row, 3);
    EXPECT_EQ(range.first_column, 4);
    EXPECT_EQ(range.rows, std::vector<std::vector<std::string>>{{"1e-07"}});
}

TEST_F(XlsReaderProcess, EveryFailureOfTheProgramIsAMessageNamingTheFile)
{
    // None of the scripts opens this file, so its content has no influence on the outcomes; its
    // name has to turn up in the messages.
    test_env::write_file(folder + "book.xls", "not a workbook");
    const std::string file = folder + "book.xls";
    struct failure_case {
        const char* name;
        const char* script;  // "" for no program at all
        xls_reader_limits limits;
        io_error_code code;
        const char* says;
    };
    const xls_reader_limits normal;
    // Each of the three copies tightens one limit and leaves the others normal, so a case can end
    // for one reason only. The output limit of 1 << 20 bytes is what the message calls 1 MB.
    xls_reader_limits short_time = normal, little_output = normal, little_cpu = normal;
    short_time.wall_ms = 300;
    little_output.output_bytes = size_t{1} << 20;
    little_cpu.cpu_seconds = 1;
    // Death by one of the two signals is blamed on the workbook (bad_format). Of the exit
    // statuses, 2 passes on the program's error output as the reason, 3 means out of memory, and
    // 7, which has no meaning of its own, gives cannot_read with the number in the text. The hang
    // and endless output scripts use exec so that the shell is replaced and the process started is
    // itself the one to be stopped.
    const failure_case cases[] = {
        {"crash", "kill -SEGV $$", normal, io_error_code::bad_format, "broke down over the workbook "},
        {"abort", "kill -ABRT $$", normal, io_error_code::bad_format, "(signal SIGABRT)"},
        {"hang", "exec sleep 30", short_time, io_error_code::cannot_read, "took longer than 300 ms over the workbook"},
        {"endless output", "exec yes", little_output, io_error_code::too_large,
         "holds more cells than the .xls reader may hand over (1 MB)"},
        {"processor time", "while :; do :; done", little_cpu, io_error_code::cannot_read,
         "used up its processor time over the workbook"},
        {"refusal", "echo 'cannot be read as an .xls file' >&2; exit 2", normal, io_error_code::bad_format,
         "cannot be read as an .xls file."},
        {"memory", "exit 3", normal, io_error_code::out_of_memory, "needs more memory than the .xls reader may use (1024 MB)"},
        {"other status", "exit 7", normal, io_error_code::cannot_read, "ended with status 7 over the workbook"},
        {"foreign output", "echo hello", normal, io_error_code::bad_format, "output for the workbook"},
        {"cut output", "printf 'OVXLS 1\\nN 1\\nT 3\\nabc\\n'", normal, io_error_code::bad_format, "is damaged"},
        {"missing", "", normal, io_error_code::not_supported, "is missing, so the workbook"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty script means an empty folder, in which no program can be found.
        if (*c.script) fake_reader(c.script);
        else program_folder = test_env::make_folder("xls_reader_none") + "/";
        std::vector<xls_wire_sheet> sheets;
        const io_error e = read_xls_through_reader(file, c.limits, sheets);
        EXPECT_EQ(e.code, c.code) << e.text;
        EXPECT_NE(e.text.find(c.says), std::string::npos) << e.text;
        EXPECT_NE(e.text.find(file), std::string::npos) << e.text;
        // The cut output names one sheet before it breaks off, so this also shows that a partly
        // read result is not handed over.
        EXPECT_TRUE(sheets.empty());
    }
}

TEST_F(XlsReaderProcess, TheRealProgramRefusesDamageAndAHugeSheetBeyondItsMemory)
{
    workbook_file book;
    // Plain text under an .xls name goes to the real reader here, and the full message shows how
    // the file name and the program's reason are joined.
    test_env::write_file(folder + "text.xls", "Name\tDepth\nBH-1\t3\n");
    io_error e = book.open(folder + "text.xls");
    EXPECT_EQ(e.code, io_error_code::bad_format);
    EXPECT_EQ(e.text, "The workbook " + folder + "text.xls cannot be read as an .xls file.");
    EXPECT_TRUE(book.sheet_names().empty());

    // Two cells, A1 and the format's last, IV65536: the library allocates
    // the whole declared sheet (16.7 million cells), more than 64 MB.
    if (!xlwt_book("far.xls", "ws = wb.add_sheet('Far')\nws.write(0, 0, 'first')\nws.write(65535, 255, 'last')\n"))
        GTEST_SKIP() << "xlwt is not installed";
    xls_reader_limits small;
    small.memory_bytes = size_t{64} << 20;
    // The limits are stored in the workbook object and take effect at the next open, so they must
    // be set before it. 64 << 20 is 67,108,864 bytes, shown as 64 MB.
    book.set_xls_reader_limits(small);
    e = book.open(folder + "far.xls");
    ASSERT_TRUE(e.failed());
    EXPECT_NE(e.text.find(folder + "far.xls"), std::string::npos) << e.text;
    EXPECT_EQ(e.code, io_error_code::out_of_memory) << e.text;
    EXPECT_EQ(e.text, "The workbook " + folder + "far.xls needs more memory than the .xls reader may use (64 MB).");
    // Within the usual limits the same workbook reads: its two cells.
    book.set_xls_reader_limits(xls_reader_limits{});
    ASSERT_FALSE(book.open(folder + "far.xls").failed());
    workbook_range range;
    ASSERT_FALSE(book.read_sheet(0, range).failed());
    // The two cells span the whole sheet, 65,536 rows by 256 columns. The last row is filled with
    // empty texts up to its one cell, which is why back().back() finds it.
    EXPECT_EQ(range.rows.size(), 65536u);
    EXPECT_EQ(range.columns, 256);
    EXPECT_EQ(range.rows.front().front(), "first");
    EXPECT_EQ(range.rows.back().back(), "last");
}

TEST(XlsWire, CellsComeBackAsTheyWentIn)
{
    std::vector<xls_wire_sheet> sheets(3);
    sheets[0].name = "Lines\nand tabs\t";
    // Line ends inside a text must not be taken for the end of a record, and an empty text is
    // still a cell. 65536 and 256 are the highest row and column accepted. The cells are out of
    // order on purpose, as the order has to survive, and numbers travel as text so that no digit
    // changes.
    sheets[0].cells = {{1, 1, 't', "a\nb\r\nc"}, {65536, 256, 'd', "-1.5e-300"}, {2, 3, 'i', "42"}, {3, 1, 't', ""}};
    sheets[1].readable = false;
    // The length is given because a plain literal would end at the zero byte: 3 + 1 + 4 = 8 bytes.
    // The two-byte cell text below needs it for the same reason.
    sheets[2].name = std::string("nul\0byte", 8);
    sheets[2].cells = {{7, 2, 't', std::string("\0\xff", 2)}};
    std::string stream;
    write_xls_wire(sheets, stream);
    std::vector<xls_wire_sheet> back;
    std::string error;
    ASSERT_TRUE(read_xls_wire(stream, back, error)) << error;
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].name, sheets[i].name);
        EXPECT_EQ(back[i].readable, sheets[i].readable);
        // The sizes must agree before the inner loop indexes both lists, hence ASSERT and not
        // EXPECT.
        ASSERT_EQ(back[i].cells.size(), sheets[i].cells.size());
        for (size_t c = 0; c < sheets[i].cells.size(); ++c) {
            EXPECT_EQ(back[i].cells[c].row, sheets[i].cells[c].row);
            EXPECT_EQ(back[i].cells[c].column, sheets[i].cells[c].column);
            EXPECT_EQ(back[i].cells[c].kind, sheets[i].cells[c].kind);
            EXPECT_EQ(back[i].cells[c].text, sheets[i].cells[c].text);
        }
    }
    std::vector<xls_wire_sheet> none;
    // Emptying the stream makes the comparison below hold whether the writer appends or replaces.
    stream.clear();
    write_xls_wire(none, stream);
    EXPECT_EQ(stream, "OVXLS 1\nN 0\nEND\n");
    // back still holds the three sheets of the first round, so finding it empty afterwards shows
    // that a read replaces the old content.
    ASSERT_TRUE(read_xls_wire(stream, back, error));
    EXPECT_TRUE(back.empty());
}

TEST(XlsWire, StreamsThatAreNotTheReadersAreRefused)
{
    // A well-formed beginning: one sheet whose name is the 1 byte S. The cases add R with the
    // number of cells, then for a cell the row, column, kind and text length, followed by the text
    // and a line end. A single defect is thus placed after a part that is known to parse.
    const std::string head = "OVXLS 1\nN 1\nT 1\nS\n";
    const struct {
        const char* name;
        std::string stream;
    } cases[] = {
        {"empty", ""},
        {"other head", "OVXLS 2\nN 0\nEND\n"},
        {"no end", "OVXLS 1\nN 0\n"},
        {"bytes after the end", "OVXLS 1\nN 0\nEND\nx"},
        {"more sheets than bytes", "OVXLS 1\nN 99999\nEND\n"},
        {"negative count", "OVXLS 1\nN -1\nEND\n"},
        {"name longer than the stream", "OVXLS 1\nN 1\nT 500\nS\nX\nEND\n"},
        {"more cells than bytes", head + "R 1000\n1 1 t 0\n\nEND\n"},
        {"row 0", head + "R 1\n0 1 t 1\nx\nEND\n"},
        {"row beyond the format", head + "R 1\n65537 1 t 1\nx\nEND\n"},
        {"column beyond the format", head + "R 1\n1 257 t 1\nx\nEND\n"},
        {"unknown kind", head + "R 1\n1 1 q 1\nx\nEND\n"},
        {"text shorter than it says", head + "R 1\n1 1 t 5\nx\nEND\n"},
        {"text without its line end", head + "R 1\n1 1 t 1\nxyEND\n"},
        {"missing sheet", head + "END\n"},
        {"spaces doubled", head + "R 1\n1  1 t 1\nx\nEND\n"},
    };
    // A refusal must do three things together: return false, give a reason, and leave no sheets.
    // In "text shorter than it says", the 5 announced bytes would swallow x, its line end and END,
    // so trusting the length would lose the end mark.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<xls_wire_sheet> sheets;
        std::string error;
        EXPECT_FALSE(read_xls_wire(c.stream, sheets, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(sheets.empty());
    }
}

} // namespace
