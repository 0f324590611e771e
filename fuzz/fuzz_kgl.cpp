// Fuzz target of the graphics language compiler: the bytes are written to
// a file and compiled into a temporary plot. Any input must end in a plot,
// complete or cut short at an invalid entry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "fuzz/fuzz_scratch.h"
#include "plotwindow/kgl_compiler.h"

namespace {

// The names outlive the exit handler that removes their files.
const std::string& source_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_kgl"));
    return name;
}

const std::string& output_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_kgl_plot") + ".vs6");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "PATTERN_TABLE", OV_SOURCE_DIR "/System/ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", OV_SOURCE_DIR "/System/ov_sym.sym");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", OV_SOURCE_DIR "/System/color_names.tab");
    std::atexit([] {
        std::remove(source_file().c_str());
        std::remove(output_file().c_str());
        std::remove(output_file().substr(0, output_file().size() - 4).c_str());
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
    compile_kgl_file(source_file(), output_file());
    std::FILE* f = std::fopen(output_file().c_str(), "rb");
    if (!f) __builtin_trap();
    std::fclose(f);
    return 0;
}
