// Fuzz target of the shapefile reader and the dBase table reader, from
// memory. The input is a 4-byte little-endian length, that many bytes of
// ".shp" and the rest as its ".dbf". Any input must give a block list whose
// parts and multipoints are followed by exactly their points, or an error
// with a text; a table that opens must give every cell.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dbase_table.h"
#include "plotwindow/shapefile_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    uint32_t shp_size = 0;
    std::memcpy(&shp_size, data, 4);
    const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    shp_size = static_cast<uint32_t>(shp_size % (bytes.size() + 1));
    const std::string shp = bytes.substr(0, shp_size), dbf = bytes.substr(shp_size);

    auto reader = TShapeReader::FromBytes(shp, dbf, "fuzz.shp");
    if (!reader.ok()) {
        if (reader.error.text.empty()) __builtin_trap();
    } else {
        const io_result<int32_t> n = reader.value->ReadShapes();
        if (!n.ok() && n.error.text.empty()) __builtin_trap();
        const auto& blocks = reader.value->blocks();
        for (size_t i = 0; i < blocks.size(); ++i) {
            const shape_block& b = blocks[i];
            if (b.kind != shape_block_kind::part && b.kind != shape_block_kind::multipoint) continue;
            const size_t end = i + 1 + static_cast<size_t>(b.point_count);
            if (b.point_count < 0 || end > blocks.size()) __builtin_trap();
            for (size_t j = i + 1; j < end; ++j)
                if (blocks[j].kind != shape_block_kind::xy && blocks[j].kind != shape_block_kind::xyz) __builtin_trap();
        }
    }

    dbase_reader table;
    if (table.open_bytes(dbf, "fuzz.dbf").empty()) {
        size_t total = 0;
        for (uint32_t r = 0; r < table.record_count(); ++r)
            for (size_t f = 0; f < table.fields().size(); ++f) total += table.text(r, f).size();
        if (total > dbf.size()) __builtin_trap();
    }
    return 0;
}
