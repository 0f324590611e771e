// Fuzz target of the Tobin WCS reader: the bytes are one file's lines,
// read record by record until the reader gives no record. Unreadable
// lines end the reading with a message; anything else, and any crash, is
// a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "datasheet/tobin_wcs.h"
#include "platform/text_encoding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "WELL_STATUS_TABLE", OV_SOURCE_DIR "/System/well_status.tab");
    settings_store->write_string("TABLES", "COLOR_NAME_TABLE", OV_SOURCE_DIR "/System/color_names.tab");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    collecting_run_context context;
    tobin_wcs_object reader(context);
    reader.load_lines(split_lines(bytes), "fuzz.wcs");
    volatile size_t seen = 0;
    int records = 0;
    while (!reader.end_flag && reader.read_next_record()) {
        seen = seen + reader.api_number.size() + reader.metadata.size() + reader.state.size();
        if (++records > reader.line_count()) __builtin_trap();  // the reader must move on
    }
    return 0;
}
