/*
 * Copies integers out of a byte string at any offset, aligned or not, on a little-endian host. A
 * field that would run past the end reads as 0, so callers check the length first.
 */
#pragma once
// Little-endian fields of metafile bytes, for the metafile tests.
#include <cstdint>
#include <cstring>
#include <string>

namespace metafile_test {

inline uint32_t u32_at(const std::string& b, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline int32_t i32_at(const std::string& b, size_t at) { return static_cast<int32_t>(u32_at(b, at)); }
inline uint16_t u16_at(const std::string& b, size_t at)
{
    uint16_t v = 0;
    if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
    return v;
}
inline int16_t i16_at(const std::string& b, size_t at) { return static_cast<int16_t>(u16_at(b, at)); }

} // namespace metafile_test
