// Fuzz target of the type-table readers of the exchange module: the first
// byte chooses the reader (a .tab type table, updating or not, or a
// keyword file beginning "<KEY99>"), the other bytes are the file. It is
// read into a fresh in-memory LithType table, written out again as a .tab
// type table and read back into another fresh table, which must then hold
// as many types. Nothing may throw: bad lines are the reader's to judge.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/error_object.h"
#include "core/globals.h"
#include "exchange/load_data_module.h"
#include "fuzz/fuzz_scratch.h"
#include "platform/database.h"

namespace {

const char* const schema =
    "CREATE TABLE LithType (LithTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, Density REAL, "
    "[G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, Background INTEGER, "
    "Foreground INTEGER, ShowInLegend INTEGER);";

const std::string& input_file()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_type_table"));
    return *name;
}
const std::string& export_file()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_type_export"));
    return *name;
}
void remove_scratch_files()
{
    std::remove(input_file().c_str());
    std::remove(export_file().c_str());
}

int64_t type_count(TdmLoad& load)
{
    db_statement count = load.connection().prepare("SELECT COUNT(*) FROM LithType");
    if (!count.next_row()) std::abort();
    return count.integer(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        std::atexit(remove_scratch_files);
        batch_mode = true;
        const std::string& file = input_file();
        user_folder = file.substr(0, file.find_last_of('/') + 1);
        error_obj().SetMode(TErrorMode::silent);
        return true;
    }();
    (void)prepared;
    if (size == 0) return 0;
    const int reader = data[0] % 3;
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        if (!out) std::abort();
    }
    try {
        TdmLoad load;
        load.set_connection_string(":memory:");
        if (!load.connection().execute(schema)) std::abort();
        if (reader == 2) {
            try {
                load.ImportTypesFromKeyFile(input_file(), load_type_table::lith);
            } catch (const std::runtime_error& e) {
                // A file that is no keyword file is refused, and nothing is read.
                if (std::string(e.what()).find(" is not a valid Strivex Key Word file.") == std::string::npos)
                    std::abort();
                if (type_count(load) != 0) std::abort();
                return 0;
            }
        } else
            load.ImportTypesFromTab(input_file(), load_type_table::lith, reader == 1);
        const int64_t read = type_count(load);
        load.ExportTypesToTab(export_file(), load_type_table::lith);
        TdmLoad again;
        again.set_connection_string(":memory:");
        if (!again.connection().execute(schema)) std::abort();
        again.ImportTypesFromTab(export_file(), load_type_table::lith, true);
        if (type_count(again) != read) std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
