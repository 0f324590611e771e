// Fuzz target of the land-grid readers: the first byte chooses an import
// format (0 to 4) or, for 5, the land-grid table reader; the other bytes
// are the file. Every bad field is answered No (go on reading), so the
// readers meet the whole input. Rows are written from row 1 of the grid,
// one per section; the table reader gives at most one record a line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "fuzz/fuzz_scratch.h"
#include "hydrosurvey/land_grid.h"

namespace {

const std::string& scratch_file()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_land_grid"));
    return *name;
}
void remove_scratch_file() { std::remove(scratch_file().c_str()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        std::atexit(remove_scratch_file);
        return true;
    }();
    (void)prepared;
    if (size < 1) return 0;
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        if (!out) std::abort();
    }
    message_scope messages;
    messages.answer = dialog_result::no;
    const int choice = data[0] % 6;
    if (choice == 5) {
        const io_result<std::vector<land_record>> records = read_land_table(scratch_file(), nullptr);
        if (records.error) std::abort();
        size_t lines = 1;
        for (size_t k = 1; k < size; ++k) lines += data[k] == '\n';
        if (records.value.size() > lines) std::abort();
        return 0;
    }
    datasheet_grid grid(15, 10);
    collecting_run_context context;
    land_import_options options;
    options.format = choice;
    options.filter = size % 2 == 0;
    options.limits = {-30, 30, -30, 30};
    const io_result<int> rows = import_land_file(scratch_file(), options, grid, context);
    if (rows.error || rows.value < 0 || rows.value >= grid.RowCount()) std::abort();
    return 0;
}
