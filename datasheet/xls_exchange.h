#pragma once
// The utilities datasheet to and from spreadsheet workbooks: GU_2_XLS
// writes the sheet as one worksheet "Orvane Data" of a new .xlsx file,
// XLS_2_GU copies one worksheet of an .xlsx or .xls workbook into the
// sheet. Both move every value through one block of rows and columns.
#include <functional>
#include <string>
#include <vector>

#include "core/datasheet_grid.h"
#include "core/io_error.h"
#include "datasheet/sheet_file_options.h"

class run_context;

// Rows beyond this one are not written to a workbook.
inline constexpr int xls_row_limit = 65536;

class xls_object {
public:
    // The options of both directions (XLS2DATAGRID, DATAGRID2XLS); the
    // status lines and progress go to the context.
    xls_object(const xls_exchange_options& options, run_context& context);

    void set_grid(datasheet_grid& grid) { grid_ = &grid; }

    // The name the workbook is saved under: given the proposed one, the
    // chosen one, or "" when the user cancels (nothing is written).
    using save_chooser = std::function<std::string(const std::string& proposed)>;
    // GU_2_XLS: the failure that kept the workbook from being written.
    // A cancelled save dialog writes nothing and is no failure.
    io_error write_datasheet(const save_chooser& choose);
    // XLS_2_GU: why the workbook or the worksheet could not be read (the
    // sheet is then as it was).
    io_error read_worksheet();

    // The block GU_2_XLS writes: the titles first with HEADER, then rows 1
    // to the last used one (at most xls_row_limit), columns 1 on.
    std::vector<std::vector<std::string>> datasheet_block() const;
    // The last row (from 1) with a non-empty cell in a column from 1 on.
    int last_used_row() const;

    // Writes the block as the worksheet "Orvane Data" of a new workbook,
    // replacing the file only once it is complete. Every non-empty cell is
    // stored as the string it holds in the sheet, so that reading the
    // workbook back gives the same texts (in the locale's number form).
    static std::string write_workbook(const std::string& file, const std::vector<std::vector<std::string>>& block);

    bool write_header = false;
    std::string input_file;
    bool includes_header = false;
    bool process_header = false;
    int datasheet_number = 1;

private:
    datasheet_grid* grid_ = nullptr;
    run_context* context_;
};

// The save dialog of GU_2_XLS, which the user interface installs; without
// it (no window, batch runs) the proposed name is taken.
xls_object::save_chooser& xls_save_chooser();
// "Orvane Data.xlsx" in the project folder (the current folder without
// a project).
std::string default_xls_output_file();

// Registers run_datasheet_to_xls and run_xls_to_datasheet.
void register_xls_exchange_routines();
