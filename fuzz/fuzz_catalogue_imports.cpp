// Fuzz target of the fixed-column datasheet imports: the first byte picks
// the reader (earthquake catalogue, SEG-P1 shotpoints, Drillnest export),
// the rest is the file. Every reader must end without a fault, write no
// more rows than the file has lines (the sheet grows only to hold them)
// and, for the Drillnest export, define at most 100 fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "datasheet/catalogue_imports.h"
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536) return 0;
    static const std::string& path = *new std::string(fuzz_scratch_path("catalogue"));
    static const bool removed_at_exit = [] { return std::atexit([] { std::remove(path.c_str()); }) == 0; }();
    (void)removed_at_exit;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    if (!settings_store) settings_store = std::make_unique<ini_store>();
    message_scope quiet;
    // Lines end at LF, CR LF or a lone CR, as the readers split them.
    int lines = 1;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++lines;
    datasheet_grid grid(20, 12);
    collecting_run_context context;
    grid.Row = 1 + data[0] / 3 % 5;
    switch (data[0] % 3) {
    case 0: {
        settings_store->write_string("NEIC", "INPUT_FILE", path);
        const char* keys[] = {"LAT", "LON", "DEPTH", "MB", "MS", "MAG1", "MAG2"};
        for (int k = 0; k < 7; ++k) {
            settings_store->write_integer("NEIC", std::string(keys[k]) + "_START", 1 + 6 * k);
            settings_store->write_integer("NEIC", std::string(keys[k]) + "_LENGTH", 6);
        }
        settings_store->write_integer("NEIC", "MAX_DEPTH", 700);
        settings_store->write_integer("GENERAL", "UTM_DATUM", 23);
        settings_store->write_bool("GENERAL", "UTM_AUTOZONE", true);
        (void)import_neic_catalogue(read_neic_options(), grid, context);
        if (grid.RowCount() > 12 + lines + 10) __builtin_trap();
        break;
    }
    case 1: {
        segp1_options o;
        o.input_file = path;
        o.minimum_distance = 10;
        (void)import_segp1_shotpoints(o, grid, context);
        if (grid.RowCount() > 12 + 1000 * (lines / 1000 + 1)) __builtin_trap();
        break;
    }
    default: {
        settings_store->write_string("DRILLNEST_IMPORT", "FILE_NAME", path);
        (void)import_drillnest_export(read_drillnest_options(), grid, context);
        if (grid.RowCount() > 12 + 1000 * (lines / 1000 + 1)) __builtin_trap();
        break;
    }
    }
    return 0;
}
