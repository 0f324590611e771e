// Fuzz target of the DLG import: the bytes are written to a file and
// converted with the installed attribute table, as lines and as fixed
// 80-character records. Any input must end in a conversion or a refusal,
// and a converted file must leave a plot behind.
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
#include "plotwindow/dlg_import.h"

namespace {

// The names outlive the exit handler that removes their files.
const std::string& source_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_dlg"));
    return name;
}

const std::string& output_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_dlg_plot") + ".vs6");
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
    for (const bool fixed_records : {false, true}) {
        std::remove(output_file().c_str());
        dlg_import_options o;
        o.dlg_file = source_file();
        o.output_file = output_file();
        o.attribute_table = OV_SOURCE_DIR "/System/dlg_attributes.tab";
        o.no_line_breaks = fixed_records;
        o.plot_undefined = true;
        o.undefined_line_type = TLineTypeRec{0, 1, 255};
        if (Tdlg_to_quenmark_object().Convert(o)) {
            std::FILE* f = std::fopen(output_file().c_str(), "rb");
            if (!f) __builtin_trap();
            std::fclose(f);
        }
    }
    return 0;
}
