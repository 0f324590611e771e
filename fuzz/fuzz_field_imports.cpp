// Fuzz target of the datasheet's field instrument and delimited text
// imports. The first byte picks the reader, the rest is the file it reads:
// 0 comma text, 1 blank text, 2 laser rangefinder records, 3 DeLorme log,
// 4 Garmin waypoints, 5 Garmin track points, 6 EM38 line file (over a fixed
// data file), 7 EM38 data file (over a fixed line file), 8 EM38 dump,
// 9 GSM-19 dump, 10 Scintrex dump, 11 HYPACK raw log, 12 MODPATH pathlines.
// Any bytes must leave a sheet of the columns it had, and an error must
// have a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/run_context.h"
#include "datasheet/ascii_import.h"
#include "core/datasheet_grid.h"
#include "datasheet/em38_import.h"
#include "datasheet/gps_import.h"
#include "datasheet/hypack_import.h"
#include "datasheet/import_options.h"
#include "datasheet/laser_import.h"
#include "datasheet/magnetometer_import.h"
#include "datasheet/modpath_import.h"
#include "fuzz/fuzz_scratch.h"

namespace {

std::string write_scratch(const char* stem, const char* data, std::size_t size)
{
    const std::string path = fuzz_scratch_path(stem);
    std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(size));
    return path;
}

void check(const io_error& e)
{
    if (e && e.text.empty()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int which = data[0] % 13;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;
    const std::string file = write_scratch("field_import", bytes, n);
    // The EM38 readings go through a temporary file of the user folder.
    const std::string scratch_folder = file.substr(0, file.rfind('/') + 1);
    user_folder = scratch_folder;
    datasheet_grid grid(12, 3);
    switch (which) {
    case 0:
    case 1: {
        AsciiImportObject importer;
        check(importer.import_file(grid, file, which == 0 ? 1 : 2, "", n % 2 == 0, true, 1 + static_cast<int>(n % 3),
                                    program_run_context()));
        break;
    }
    case 2: {
        TAtlanta laser(grid, laser_import_options{});
        laser.file_name = file;
        laser.log_file = scratch_folder + "laser_log.txt";
        laser.save_ids = laser.save_symbol = true;
        collecting_run_context context;
        (void)laser.import_records(context);
        std::remove(laser.log_file.c_str());
        break;
    }
    case 3:
        check(import_delorme_log(file, true, "yyyy-MM-dd hh:mm:ss.zzz", -7, true, true, 23, true, 13, false, 0, 0, true,
                                 true, grid, program_run_context()));
        break;
    case 4:
    case 5:
        check(import_garmin_text(file, which == 4, 23, which == 4, 13, true, grid, program_run_context()));
        break;
    case 6:
    case 7: {
        const std::string fixed =
            which == 6 ? write_scratch("em38_data", "h\nL 1\nR 1 2\nL 2\nR 2 3\nR 2 4\n", 28)
                       : write_scratch("em38_lines", "1 0 0 10 10\n2 5 5 5 -5\n", 24);
        em38_object importer;
        check(which == 6 ? importer.import_lines(fixed, file, grid, program_run_context())
                         : importer.import_lines(file, fixed, grid, program_run_context()));
        std::remove(fixed.c_str());
        break;
    }
    case 8:
        check(import_em38_time_magnitude(file, grid, program_run_context()));
        break;
    case 9: {
        gsm19_options o;
        o.input_file = file;
        o.include_ids = o.include_time = o.include_mag1 = o.include_mag2 = true;
        check(import_gsm19_dump(o, grid, program_run_context()));
        break;
    }
    case 10:
        check(import_scintrex_dump(file, grid, program_run_context()));
        break;
    case 11: {
        std::vector<hypack_point> store;
        check(hypack_read_raw_file(file, store, program_run_context()));
        hypack_remove_duplicates(store);
        hypack_apply_layback(store, 2.5);
        hypack_save_points(grid, store, true, 1, program_run_context());
        break;
    }
    case 12: {
        modpath_options o;
        o.input_file = file;
        check(import_modpath_pathlines(o, grid, program_run_context()));
        break;
    }
    }
    std::remove(file.c_str());
    if (grid.ColCount() != 12) std::abort();
    return 0;
}
