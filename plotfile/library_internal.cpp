#include "plotfile/library_internal.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/number_text.h"
#include "platform/safe_file_write.h"

namespace {

std::string file_label(const std::string& file_name, const library_file_kind& kind)
{
    return std::string("The ") + kind.noun + " file " + quoted_file_name(file_name);
}

// Opens the file and gives its number of records after checking its size.
int open_and_count(std::ifstream& in, const std::string& file_name, const library_file_kind& kind)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec))
        throw std::runtime_error(file_label(file_name, kind) + " does not exist or is not a file");
    in.open(file_name, std::ios::binary);
    if (!in)
        throw std::runtime_error(file_label(file_name, kind) + " cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw std::runtime_error(file_label(file_name, kind) + " cannot be read");
    const auto record_size = static_cast<std::streamoff>(kind.record_size);
    if (size % record_size != 0)
        throw std::runtime_error(file_label(file_name, kind) + " is damaged: its " + int_to_text(size) +
                                 " bytes are not a whole number of " + int_to_text(record_size) +
                                 "-byte records");
    if (size / record_size > kind.max_records)
        throw std::runtime_error(file_label(file_name, kind) + " is too large: it holds " +
                                 int_to_text(size / record_size) + " records, at most " +
                                 int_to_text(kind.max_records) + " are allowed");
    return static_cast<int>(size / record_size);
}

} // namespace

std::string quoted_file_name(const std::string& file_name)
{
    return "\"" + file_name + "\"";
}

std::string read_library_bytes(const std::string& file_name, const library_file_kind& kind)
{
    std::ifstream in;
    const int count = open_and_count(in, file_name, kind);
    std::string bytes(static_cast<size_t>(count) * kind.record_size, '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error(file_label(file_name, kind) + " cannot be read");
    return bytes;
}

bool read_library_record(const std::string& file_name, const library_file_kind& kind, int n, void* out)
{
    std::ifstream in;
    const int count = open_and_count(in, file_name, kind);
    if (n < 0 || n >= count)
        return false;
    in.seekg(static_cast<std::streamoff>(n) * static_cast<std::streamoff>(kind.record_size));
    if (!in.read(static_cast<char*>(out), static_cast<std::streamsize>(kind.record_size)))
        throw std::runtime_error(file_label(file_name, kind) + " cannot be read");
    return true;
}

void write_library_bytes(const std::string& file_name, const library_file_kind& kind, const std::string& bytes)
{
    const std::string why = write_file_safely(file_name, bytes);
    if (!why.empty())
        throw std::runtime_error(file_label(file_name, kind) + " cannot be written: " + why);
}

QColor colour_from_value(int32_t colour)
{
    const auto value = static_cast<uint32_t>(colour);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

int round_to_pixel(double value)
{
    // Far beyond any device; keeps the conversion defined for absurd
    // densities and NaN.
    constexpr double limit = 1 << 26;
    if (!(value > -limit)) return -static_cast<int>(limit);
    if (value > limit) return static_cast<int>(limit);
    return static_cast<int>(std::nearbyint(value));
}
