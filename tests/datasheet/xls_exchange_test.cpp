// The datasheet to and from workbooks: the block written, the workbook
// read back by openpyxl, and worksheets made by openpyxl (.xlsx) and xlwt
// (.xls) read into the sheet as those readers see them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/xls_exchange.h"
#include "tests/datasheet/sheet_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/file_size_limit.h"

namespace {

struct XlsExchange : sheet_fixture {
    void SetUp() override
    {
        sheet_fixture::SetUp();
        // The .xls reader program of the build.
        program_folder = OV_XLS_READER_FOLDER;
    }
    void TearDown() override
    {
        set_locale_separators({});
        sheet_fixture::TearDown();
    }
    // Runs a Python script with the folder as its argument; false (and the
    // test skipped) when the module it needs is missing.
    bool python(const std::string& script, std::string* output = nullptr)
    {
        const std::string path = folder + "/script.py";
        test_env::write_file(path, script);
        int status = 0;
        const std::string out = test_env::command_output("/usr/bin/python3 '" + path + "' '" + folder + "' 2>&1", &status);
        if (output) *output = out;
        if (out.find("No module named") != std::string::npos) return false;
        EXPECT_EQ(status, 0) << out;
        return status == 0;
    }
    void reading(const std::string& file, int sheet, bool includes, bool process)
    {
        settings_store->write_string("XLS2DATAGRID", "INPUT_FILE", file);
        settings_store->write_integer("XLS2DATAGRID", "DATASHEET", sheet);
        settings_store->write_bool("XLS2DATAGRID", "INCLUDES_HEADER", includes);
        settings_store->write_bool("XLS2DATAGRID", "PROCESS_HEADER", process);
        settings_store->write_bool("DATAGRID2XLS", "HEADER", false);
    }
    collecting_run_context context;
};

datasheet_grid numbered_sheet(int cols, int rows)
{
    datasheet_grid g(cols, rows);
    for (int r = 1; r < rows; ++r) g.SetCell(0, r, int_to_text(r));
    for (int c = 1; c < cols; ++c) g.SetCell(c, 0, "T" + int_to_text(c));
    return g;
}

TEST_F(XlsExchange, TheBlockEndsAtTheLastUsedRow)
{
    datasheet_grid grid = numbered_sheet(5, 400);
    grid.SetCell(1, 1, "a");
    grid.SetCell(4, 250, "last");
    for (const bool header : {false, true}) {
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        xls.write_header = header;
        const auto block = xls.datasheet_block();
        ASSERT_EQ(block.size(), header ? 251u : 250u);
        ASSERT_EQ(block[0].size(), 4u);
        EXPECT_EQ(block[0][0], header ? "T1" : "a");
        EXPECT_EQ(block.back()[3], "last");
    }
    // Rows beyond 65536 are not copied; their rows of the block stay empty.
    datasheet_grid tall = numbered_sheet(2, 70001);
    for (const int r : {65536, 65537, 70000}) tall.SetCell(1, r, "r" + int_to_text(r));
    xls_object capped(read_xls_exchange_options(), context);
    capped.set_grid(tall);
    const auto rows = capped.datasheet_block();
    ASSERT_EQ(rows.size(), 70000u);
    EXPECT_EQ(rows[65535][0], "r65536");
    EXPECT_EQ(rows[65536][0], "");
    EXPECT_EQ(rows[69999][0], "");

    datasheet_grid empty = numbered_sheet(5, 10);
    xls_object xls(read_xls_exchange_options(), context);
    xls.set_grid(empty);
    EXPECT_TRUE(xls.datasheet_block().empty());
}

TEST_F(XlsExchange, WrittenWorkbookReadsBackInOpenpyxl)
{
    datasheet_grid grid = numbered_sheet(4, 5);
    grid.SetCell(1, 0, "Depth (ft)");
    grid.SetCell(1, 1, "12.5");
    grid.SetCell(2, 1, "New York");
    grid.SetCell(3, 3, "0012");
    settings_store->write_bool("DATAGRID2XLS", "HEADER", true);
    xls_object xls(read_xls_exchange_options(), context);
    xls.set_grid(grid);
    ASSERT_TRUE(xls.write_header);
    std::string proposed;
    const std::string file = folder + "/out.xlsx";
    ASSERT_FALSE(xls.write_datasheet([&](const std::string& p) {
        proposed = p;
        return file;
    }));
    EXPECT_EQ(proposed, default_xls_output_file());
    EXPECT_NE(proposed.find("Orvane Data.xlsx"), std::string::npos);
    std::string out;
    if (!python("import openpyxl,sys\n"
                "wb=openpyxl.load_workbook(sys.argv[1]+'/out.xlsx')\n"
                "print(wb.sheetnames)\n"
                "for row in wb.active.iter_rows(values_only=True): print(list(row))\n",
                &out))
        GTEST_SKIP() << out;
    EXPECT_EQ(out,
              "['Orvane Data']\n"
              "['Depth (ft)', 'T2', 'T3']\n"
              "['12.5', 'New York', None]\n"
              "[None, None, None]\n"
              "[None, None, '0012']\n");
    // A folder that does not exist is reported and nothing is left.
    {
        xls_object failing(read_xls_exchange_options(), context);
        failing.set_grid(grid);
        message_scope scope;
        const io_error e = failing.write_datasheet([&](const std::string&) { return folder + "/none/x.xlsx"; });
        EXPECT_EQ(e.code, io_error_code::cannot_write);
        EXPECT_NE(e.text.find(folder + "/none/x.xlsx"), std::string::npos) << e.text;
        // The engine shows nothing: the command shows what it returns.
        EXPECT_TRUE(scope.texts().empty());
    }
    // Cancel in the save dialog writes nothing and is no failure.
    xls_object cancelled(read_xls_exchange_options(), context);
    cancelled.set_grid(grid);
    std::filesystem::remove(file);
    EXPECT_FALSE(cancelled.write_datasheet([](const std::string&) { return std::string(); }));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(proposed));
}

TEST_F(XlsExchange, XlsxWorksheetsAsOpenpyxlReadsThem)
{
    std::string out;
    if (!python("import openpyxl,sys\n"
                "wb=openpyxl.Workbook(); ws=wb.active; ws.title='first'\n"
                "ws['B2']='  Name '; ws['C2']='Depth'; ws['B3']='well'; ws['C3']=12.5\n"
                "ws2=wb.create_sheet('second'); ws2['A1']='only'\n"
                "ws3=wb.create_sheet('third')\n"
                "for r in range(1,15): ws3.cell(row=r,column=1,value=r); ws3.cell(row=r,column=4,value='x%d'%r)\n"
                "wb.save(sys.argv[1]+'/book.xlsx')\n"
                "for row in wb['first'].iter_rows(min_row=1,min_col=1,values_only=True): print(list(row))\n",
                &out))
        GTEST_SKIP() << out;
    EXPECT_EQ(out, "[None, None, None]\n[None, '  Name ', 'Depth']\n[None, 'well', 12.5]\n");
    const std::string book = folder + "/book.xlsx";

    // Used range B2:C3 from A1, trimmed, into the sheet from the selected row.
    datasheet_grid grid = numbered_sheet(100, 10);
    grid.SetCell(1, 1, "above");
    grid.Row = 2;
    reading(book, 1, false, false);
    {
        message_scope scope;
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        ASSERT_FALSE(xls.read_worksheet());
        EXPECT_TRUE(scope.texts().empty()) << scope.texts()[0];
    }
    EXPECT_EQ(grid.Cell(1, 1), "above");
    EXPECT_EQ(grid.Cell(2, 3) + "|" + grid.Cell(3, 3) + "|" + grid.Cell(2, 4) + "|" + grid.Cell(3, 4),
              "Name|Depth|well|12.5");
    EXPECT_EQ(grid.Cell(1, 3), "");
    EXPECT_EQ(grid.Tag, 1);

    // With both header flags block row 1 gives the titles: for this sheet
    // the empty first row.
    grid = numbered_sheet(3, 4);
    grid.Row = 1;
    reading(book, 3, true, true);
    {
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        ASSERT_FALSE(xls.read_worksheet());
    }
    // Row 1 (1 .. x1) became the titles; 13 data rows grew a 4-row sheet by
    // tens without numbering; columns beyond the sheet's last are dropped.
    EXPECT_EQ(grid.Cell(1, 0), "1");
    EXPECT_EQ(grid.Cell(2, 0), "");
    EXPECT_EQ(grid.RowCount(), 14);
    EXPECT_EQ(grid.Cell(1, 13), "14");
    EXPECT_EQ(grid.Cell(0, 13), "");
    EXPECT_EQ(grid.Cell(2, 13), "");

    // A worksheet of one cell goes into cell (1, 1) whatever row is selected.
    grid = numbered_sheet(5, 5);
    grid.Row = 3;
    reading(book, 2, false, false);
    {
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        ASSERT_FALSE(xls.read_worksheet());
    }
    EXPECT_EQ(grid.Cell(1, 1), "only");
    EXPECT_EQ(grid.Cell(1, 3), "");
}

TEST_F(XlsExchange, XlsWorksheetsAsXlrdReadsThem)
{
    std::string out;
    if (!python("import xlwt,xlrd,sys\n"
                "wb=xlwt.Workbook(); ws=wb.add_sheet('data')\n"
                "ws.write(0,0,'Title A'); ws.write(0,1,'Title B')\n"
                "ws.write(1,0,1.5); ws.write(1,1,'text')\n"
                "ws.write(2,0,-2); ws.write(2,1,' padded ')\n"
                "wb.add_sheet('other').write(0,0,'x')\n"
                "wb.save(sys.argv[1]+'/book.xls')\n"
                "s=xlrd.open_workbook(sys.argv[1]+'/book.xls').sheet_by_index(0)\n"
                "for r in range(s.nrows): print(s.row_values(r))\n",
                &out))
        GTEST_SKIP() << out;
    EXPECT_EQ(out, "['Title A', 'Title B']\n[1.5, 'text']\n[-2.0, ' padded ']\n");
    datasheet_grid grid = numbered_sheet(10, 10);
    // INCLUDES_HEADER alone reads the title row as data.
    reading(folder + "/book.xls", 1, true, false);
    xls_object xls(read_xls_exchange_options(), context);
    xls.set_grid(grid);
    ASSERT_FALSE(xls.read_worksheet());
    EXPECT_EQ(grid.Cell(1, 0), "T1");
    EXPECT_EQ(grid.Cell(1, 1) + "|" + grid.Cell(2, 1), "Title A|Title B");
    EXPECT_EQ(grid.Cell(1, 2), "1.5");
    EXPECT_EQ(grid.Cell(2, 2), "text");
    EXPECT_EQ(str_to_real_def(grid.Cell(1, 3), 0), -2);
    EXPECT_EQ(grid.Cell(2, 3), "padded");

    // Numbers come in the locale's form; texts stay as they are.
    set_locale_separators({",", "."});
    datasheet_grid german = numbered_sheet(10, 10);
    xls_object de(read_xls_exchange_options(), context);
    de.set_grid(german);
    ASSERT_FALSE(de.read_worksheet());
    EXPECT_EQ(german.Cell(1, 2), "1,5");
    EXPECT_EQ(german.Cell(1, 3), "-2");
}

TEST_F(XlsExchange, CellsBeyondTheReadSheetSizeAreLeftOutWithAWarning)
{
    // A1 and one far cell: the used range would need a million rows (or
    // thousands of columns) of the datasheet.
    struct far_case {
        const char* far_cell;
        const char* reached;
    };
    const far_case cases[] = {
        {"A1048576", "up to row 1,048,576 and column 1;"},
        {"XFD1048576", "up to row 1,048,576 and column 16,384;"},
        {"IW2", "up to row 2 and column 257;"},
    };
    for (const far_case& c : cases) {
        SCOPED_TRACE(c.far_cell);
        std::string out;
        if (!python(std::string("import openpyxl,sys\n"
                                "wb=openpyxl.Workbook(); ws=wb.active\n"
                                "ws['A1']='first'; ws['B2']=2.5; ws['") +
                        c.far_cell +
                        "']='far'\n"
                        "wb.save(sys.argv[1]+'/far.xlsx')\n",
                    &out))
            GTEST_SKIP() << out;
        const std::string book = folder + "/far.xlsx";
        datasheet_grid grid = numbered_sheet(100, 10);
        reading(book, 1, false, false);
        message_scope scope;
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        ASSERT_FALSE(xls.read_worksheet());
        ASSERT_EQ(scope.messages.size(), 1u);
        EXPECT_EQ(scope.messages[0].first, dialog_kind::warning);
        EXPECT_EQ(scope.texts()[0], "Sheet \"Sheet\" of the workbook " + book + " names cells " + c.reached +
                                        " only its first 65,536 rows and 256 columns were read.");
        // What lies within is read as it stands; the sheet keeps its size.
        EXPECT_EQ(grid.Cell(1, 1), "first");
        EXPECT_EQ(grid.Cell(2, 2), "2.5");
        EXPECT_EQ(grid.RowCount(), 10);
        EXPECT_EQ(grid.Tag, 1);
    }
}

TEST_F(XlsExchange, MissingWorkbookAndSheetBeyondTheCount)
{
    datasheet_grid grid = numbered_sheet(5, 5);
    reading(folder + "/none.xlsx", 1, false, false);
    {
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        const io_error e = xls.read_worksheet();
        EXPECT_EQ(e.code, io_error_code::not_found);
        EXPECT_EQ(e.text, "Error: Unable to find " + folder + "/none.xlsx file.");
    }
    const std::string file = folder + "/one.xlsx";
    ASSERT_EQ(xls_object::write_workbook(file, {{"a"}}), "");
    for (const int index : {2, 0}) {
        reading(file, index, false, false);
        xls_object xls(read_xls_exchange_options(), context);
        xls.set_grid(grid);
        EXPECT_EQ(xls.read_worksheet().text, index == 2 ? "The DataSheet index (2) exceeds the DataSheet count (1)."
                                                      : "The DataSheet index (0) must be 1 or more.");
    }
    EXPECT_EQ(grid.Cell(1, 1), "");
    EXPECT_EQ(grid.Tag, 0);
}

// A workbook that cannot be written whole (files may grow no further than
// 4096 bytes) leaves the old workbook as it was and no temporary beside
// it, and the failure names the workbook.
TEST_F(XlsExchange, AWorkbookThatFailsKeepsTheOldOne)
{
    const std::string own = folder + "/kept";
    std::filesystem::create_directories(own);
    const std::string file = own + "/kept.xlsx";
    ASSERT_EQ(xls_object::write_workbook(file, {{"old"}}), "");
    const std::string old = test_env::read_file(file);
    std::vector<std::vector<std::string>> block(2000, std::vector<std::string>(8));
    for (size_t r = 0; r < block.size(); ++r)
        for (size_t c = 0; c < 8; ++c) block[r][c] = "cell " + std::to_string(r * 8 + c);
    std::string failure;
    {
        const file_size_limit limit(4096);
        failure = xls_object::write_workbook(file, block);
    }
    EXPECT_NE(failure.find("The workbook " + file + " could not be"), std::string::npos) << failure;
    EXPECT_EQ(test_env::read_file(file), old);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(own)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.xlsx"});
}

} // namespace
