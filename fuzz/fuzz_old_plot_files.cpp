// Fuzz target of the converters of older plot files: the bytes are
// written to a file and converted by each of the three converters (OV32,
// OV32D, OV32E) into a second file. Any input must end in a written plot
// of the current format or an error with a text that leaves no output.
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
#include "core/run_context.h"
#include "plotwindow/convert/older_plot_converters.h"

namespace {

// The names outlive the exit handler that removes their files.
const std::string& source_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_old_plot"));
    return name;
}

// The output gets a name of its own for every conversion, so that an
// error can be checked to have left none.
const std::string& output_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_converted") + ".vs6");
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "PATTERN_TABLE", OV_SOURCE_DIR "/System/ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", OV_SOURCE_DIR "/System/ov_sym.sym");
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
    for (const auto convert : {convert_ov32_plot, convert_ov32d_plot, convert_ov32e_plot}) {
        std::remove(output_file().c_str());
        collecting_run_context context;
        const io_error e = convert(source_file(), output_file(), context);
        if (e) {
            if (e.text.empty()) __builtin_trap();
            if (std::FILE* f = std::fopen(output_file().c_str(), "rb")) {
                std::fclose(f);
                __builtin_trap();
            }
        } else if (plot_file_signature_of(output_file()) != plot_file_signature::current) {
            __builtin_trap();
        }
    }
    return 0;
}
