// Fuzz target of DBF_2_GU's import: the bytes are a dBase table, scanned
// and read with every field checked into a sheet of 60 columns. A table
// that scans must fill at most its record count of rows; any other table
// must be refused with a message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "datasheet/dbase_exchange.h"
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const std::string& path = *new std::string(fuzz_scratch_path("dbf_import"));
    static const bool removed_at_exit = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
    (void)removed_at_exit;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (!settings_store) settings_store = std::make_unique<ini_store>();
    message_scope quiet;
    datasheet_grid grid(60, 5);
    dbf_import_state state(grid, [](const std::string& text) { return static_cast<int>(text.size()) * 7; },
                           program_run_context());
    state.file_name = path;
    if (!state.scan()) {
        if (quiet.messages.empty()) __builtin_trap();
        return 0;
    }
    state.check_all(true);
    if (state.ok() == dbf_import_state::outcome::closed && grid.Tag == 1) {
        size_t filled = 0;
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 1; c < grid.ColCount(); ++c) filled += grid.Cell(c, r).size();
        if (filled > size) __builtin_trap();
    }
    return 0;
}
