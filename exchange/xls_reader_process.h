#pragma once
// Runs the .xls reader program ov_xls_reader of the program folder for one
// workbook and reads its sheets: the program gets a cap on its address
// space and processor time (setrlimit), a wall-clock limit and a cap on
// its output, so a damaged workbook that crashes the .xls library or
// declares a huge sheet costs the main program nothing but a message.
#include <cstddef>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "exchange/xls_wire.h"

struct xls_reader_limits {
    size_t memory_bytes = size_t{1} << 30;   // address space of the reader
    int cpu_seconds = 30;
    int wall_ms = 60000;
    size_t output_bytes = size_t{256} << 20;
};

// The reader program's path: "ov_xls_reader" in the program folder.
std::string xls_reader_program();

// Reads the workbook file (named so in messages) through the reader
// program; every failure (the program missing, its refusal, a crash, a
// limit, output that is not the reader's) is an io_error naming the file.
io_error read_xls_through_reader(const std::string& file, const xls_reader_limits& limits,
                                 std::vector<xls_wire_sheet>& sheets);
