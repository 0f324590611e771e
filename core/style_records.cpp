#include "core/style_records.h"

#include <cstring>

namespace {

// The byte length of the UTF-8 sequence that starts at s[i]; a byte that
// starts no well-formed sequence counts as one character of its own.
size_t sequence_length(const std::string& s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 1;
    if ((c & 0xE0) == 0xC0) len = 2;
    else if ((c & 0xF0) == 0xE0) len = 3;
    else if ((c & 0xF8) == 0xF0) len = 4;
    if (len == 1 || i + len > s.size()) return 1;
    for (size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return len;
}

} // namespace

std::string short_string20::str() const
{
    return std::string(chars, length <= sizeof chars ? length : sizeof chars);
}

void short_string20::set(const std::string& text)
{
    size_t bytes = 0;
    int characters = 0;
    while (bytes < text.size() && characters < 20) {
        const size_t len = sequence_length(text, bytes);
        if (bytes + len > sizeof chars) break;
        bytes += len;
        ++characters;
    }
    std::memset(chars, 0, sizeof chars);
    std::memcpy(chars, text.data(), bytes);
    length = static_cast<uint8_t>(bytes);
}
