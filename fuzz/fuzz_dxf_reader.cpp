// Fuzz target of the DXF import: the bytes are written to a file and
// imported with the DXF layers and the warnings on. Any input must end
// in a plot or a refusal, and a refusal must leave no plot behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/general_routines.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "fuzz/fuzz_scratch.h"
#include "plotwindow/formats/dxf_reader.h"

namespace {

// The names outlive the exit handler that removes their files.
const std::string& source_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_dxf") + ".dxf");
    return name;
}

const std::string& output_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_dxf_plot") + ".vs6");
    return name;
}

// The reader names its output with a temporary file of the user folder:
// the folder is a scratch folder of this run, and each input's temporary
// files are removed after it.
const std::string& scratch_folder()
{
    static const std::string& name = *new std::string([] {
        std::string folder = fuzz_scratch_path("ov_fuzz_dxf_home");
        std::remove(folder.c_str());
        ::mkdir(folder.c_str(), 0700);
        return folder + "/";
    }());
    return name;
}

size_t temp_files_removed = 0;

void remove_new_temp_files()
{
    const std::vector<std::string>& made = temp_files_made();
    for (; temp_files_removed < made.size(); ++temp_files_removed) std::remove(made[temp_files_removed].c_str());
}

bool exists(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    std::fclose(f);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    user_folder = scratch_folder();
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "PATTERN_TABLE", OV_SOURCE_DIR "/System/ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", OV_SOURCE_DIR "/System/ov_sym.sym");
    settings_store->write_bool("DXF_IMPORT", "SHOW_WARNINGS", true);
    settings_store->write_bool("DXF_IMPORT", "DXF_LAYERS", true);
    std::atexit([] {
        std::remove(source_file().c_str());
        std::remove(output_file().c_str());
        remove_new_temp_files();
        std::remove(temp_files_record_name().c_str());
        ::rmdir(scratch_folder().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(source_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::remove(output_file().c_str());
    const std::string plot = import_dxf_file(source_file(), output_file());
    if (plot.empty() == exists(output_file())) __builtin_trap();
    remove_new_temp_files();
    return 0;
}
