#pragma once
// The options of the datasheet's own files and of the workbook exchange,
// read in one pass when a command starts (or a form's OK) and handed to
// the engine, which reads no setting itself: the datasheet file's name
// (GENERAL ATD_FILE_NAME) and the workbook read (XLS2DATAGRID) and write
// (DATAGRID2XLS), the delimited text export (QU2TXT) and the Tobin well
// import (TOBIN2GU).
#include <cstdint>
#include <string>

// XLS_2_GU and GU_2_XLS.
struct xls_exchange_options {
    std::string input_file;
    bool includes_header = false;
    bool process_header = false;
    int32_t datasheet_number = 1;  // from 1
    bool write_header = false;
};
xls_exchange_options read_xls_exchange_options();

// The datasheet file the sheet is loaded from and saved to.
struct datasheet_file_options {
    std::string file_name;
};
datasheet_file_options read_datasheet_file_options();

// QU2TXT.
struct text_export_options {
    std::string output_file;
    int32_t delimiter = 1;  // 1 comma, 2 blank, 3 TAB, 4 one cell a line
    bool export_titles = false;
    bool remove_commas = false;
    bool edit_file = false;
};
text_export_options read_text_export_options();

// TOBIN2GU: INPUT_FILE, and each item's switch and column (the struct is
// datasheet/tobin_wcs.h's).
struct tobin_import_options;
tobin_import_options read_tobin_import_options();
