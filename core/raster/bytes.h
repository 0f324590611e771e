#pragma once
// Little- and big-endian reads from image bytes, every one checked
// against the end of the bytes, and the writes of the encoders.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct raster_bytes {
    std::string_view data;
    const char* format;  // names the format in errors: "BMP", "PCX", ...

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error(std::string("The ") + format + " picture is damaged: " + what);
    }
    // True when length bytes from offset lie inside the data.
    bool holds(uint64_t offset, uint64_t length) const
    {
        return offset <= data.size() && length <= data.size() - offset;
    }
    void need(uint64_t offset, uint64_t length, const char* what) const
    {
        if (!holds(offset, length)) fail(std::string(what) + " lies beyond the end of the data (truncated?)");
    }
    uint8_t u8(uint64_t offset) const
    {
        need(offset, 1, "a header field");
        return static_cast<uint8_t>(data[offset]);
    }
    uint16_t u16(uint64_t offset) const
    {
        need(offset, 2, "a header field");
        return static_cast<uint16_t>(uint8_t(data[offset]) | uint8_t(data[offset + 1]) << 8);
    }
    uint32_t u32(uint64_t offset) const
    {
        need(offset, 4, "a header field");
        return uint32_t(uint8_t(data[offset])) | uint32_t(uint8_t(data[offset + 1])) << 8 |
               uint32_t(uint8_t(data[offset + 2])) << 16 | uint32_t(uint8_t(data[offset + 3])) << 24;
    }
    int32_t i32(uint64_t offset) const { return static_cast<int32_t>(u32(offset)); }
    const uint8_t* at(uint64_t offset) const { return reinterpret_cast<const uint8_t*>(data.data()) + offset; }
};

inline void put_u8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
inline void put_u16(std::string& out, uint32_t v)
{
    put_u8(out, v);
    put_u8(out, v >> 8);
}
inline void put_u32(std::string& out, uint32_t v)
{
    put_u16(out, v);
    put_u16(out, v >> 16);
}
