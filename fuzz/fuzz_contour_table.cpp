// Fuzz target of the contour-line table reader: the bytes are a contour-
// line table file, built into the temporary contour table of 280-byte
// records and read back. Any input must give records whose labels fit the
// short string, whose labelled flag says whether there is a label and
// whose line style is one of the five, and the file must read back to the
// same records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "fuzz/fuzz_scratch.h"
#include "gridtools/contour_table.h"

namespace {

const std::string& table_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_contour_lines");
    return name;
}

const std::string& record_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_contab");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No colour-name table, so that no run reads one from disk: every line
    // type's colour reads as 0 (the name lookup belongs to the settings
    // store, not to the table reader).
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", "");
    std::atexit([] {
        std::remove(table_file().c_str());
        std::remove(record_file().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto levels = parse_contour_line_table(bytes);
    for (const contour_level_record& r : levels) {
        if (r.labelled != (r.label.length > 0 ? 1 : 0) || r.line_style > 4) __builtin_trap();
        if (r.label.str().empty() != (r.label.length == 0)) __builtin_trap();
    }
    {
        std::ofstream out(table_file(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    contour_table_options options;
    options.regular = false;
    options.table_file = table_file();
    collecting_run_context quiet_context;
    if (build_contour_table(options, record_file(), 1, 0, quiet_context)) __builtin_trap();
    const auto back = read_contour_table_file(record_file());
    if (!back || back.value.size() != levels.size()) __builtin_trap();
    for (std::size_t k = 0; k < levels.size(); ++k)
        if (std::memcmp(&back.value[k], &levels[k], sizeof(contour_level_record)) != 0) __builtin_trap();
    return 0;
}
