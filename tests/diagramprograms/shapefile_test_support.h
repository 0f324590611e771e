#pragma once
// Shapefiles read back from their bytes for the fence tests: the rings of
// a PolygonZ file's records and the character fields of its dBase table;
// and the fence programs' settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "tests/support/test_env.h"

namespace shapefile_test {

inline uint32_t be32(const std::string& b, std::size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
inline int32_t le32(const std::string& b, std::size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return int32_t(v);
}
inline double le_double(const std::string& b, std::size_t at)
{
    double v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// The rings of a PolygonZ file's records, read from its bytes.
inline std::vector<std::vector<xyz_point>> rings(const std::string& file)
{
    const std::string b = test_env::read_file(file);
    std::vector<std::vector<xyz_point>> rings;
    EXPECT_GE(b.size(), 100u);
    EXPECT_EQ(le32(b, 32), 15) << "PolygonZ";
    std::size_t at = 100;
    while (at + 8 <= b.size()) {
        const std::size_t length = std::size_t(be32(b, at + 4)) * 2;
        const std::size_t c = at + 8;
        EXPECT_EQ(le32(b, c), 15);
        const int32_t parts = le32(b, c + 36), n = le32(b, c + 40);
        const std::size_t xy = c + 44 + 4 * std::size_t(parts);
        const std::size_t z = xy + 16 * std::size_t(n) + 16;
        std::vector<xyz_point> ring;
        for (int32_t k = 0; k < n; ++k)
            ring.push_back({le_double(b, xy + 16 * k), le_double(b, xy + 16 * k + 8), le_double(b, z + 8 * k)});
        rings.push_back(ring);
        at = c + length;
    }
    return rings;
}

// The character fields of every record of a dBase table, trimmed.
inline std::vector<std::vector<std::string>> dbf_rows(const std::string& file)
{
    const std::string b = test_env::read_file(file);
    std::vector<std::vector<std::string>> rows;
    if (b.size() < 32) return rows;
    const uint32_t count = uint32_t(le32(b, 4));
    const std::size_t header = uint8_t(b[8]) | (std::size_t(uint8_t(b[9])) << 8);
    const std::size_t record = uint8_t(b[10]) | (std::size_t(uint8_t(b[11])) << 8);
    std::vector<std::size_t> widths;
    for (std::size_t at = 32; at + 32 <= header && b[at] != '\r'; at += 32) widths.push_back(uint8_t(b[at + 16]));
    for (uint32_t r = 0; r < count; ++r) {
        std::size_t at = header + r * record + 1;
        std::vector<std::string> row;
        for (const std::size_t w : widths) {
            std::string f = b.substr(at, w);
            trim_text(f);
            row.push_back(f);
            at += w;
        }
        rows.push_back(row);
    }
    return rows;
}

// The fence programs' own settings as a user leaves them: the stored
// fence used as it stands, no reminders, no smoothing, no rebuild.
inline void write_fence_program_settings(ini_store& s)
{
    s.write_integer("FENCELOC", "STYLE", 1);
    s.write_bool("FENCELOC", "SHOW_MAP", false);
    s.write_bool("FENCELOC", "SNAP", false);
    s.write_bool("GENERAL", "REMINDERS", false);
    s.write_integer("STRAT_EFENCE", "SMOOTHING", 0);
    s.write_bool("STRATMOD", "INTERPOLATE_SURFACES", false);
}

} // namespace shapefile_test
