// Fuzz target of the XML data-packet reader of the dictionary files: the
// bytes are read into a data set with fields of every kind. Every input
// must be read or refused with a data_set_error; one that is read must be
// written back and read again to the same packet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/memory_data_set.h"

namespace {

void define(memory_data_set& set)
{
    set.add_field({"TabId", ds_field_kind::integer, 0, false, "", {}, {}});
    set.add_field({"Caption", ds_field_kind::text, 50, false, "", {}, {}});
    set.add_field({"Name", ds_field_kind::wide_text, 50, true, "", {}, {}});
    set.add_field({"Visible", ds_field_kind::boolean, 0, false, "", {}, {}});
    set.add_field({"Weight", ds_field_kind::real, 0, false, "", {}, {}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    memory_data_set set("fuzz");
    define(set);
    try {
        set.load_packet(bytes, "fuzz.xml");
    } catch (const data_set_error&) {
        return 0;
    }
    const std::string written = set.packet_text();
    memory_data_set again("again");
    define(again);
    try {
        again.load_packet(written, "again.xml");
    } catch (const data_set_error&) {
        __builtin_trap();
    }
    if (again.packet_text() != written) __builtin_trap();
    return 0;
}
