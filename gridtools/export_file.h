#pragma once
// The output file of the grid and solid exports: written in blocks to a
// temporary name in the output's folder and renamed over the output only
// when everything was written, so a failed export leaves no half file and
// never loses an older one. Numbers of these formats are written with "."
// and no grouping, whatever the locale: other programs read them.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "core/io_error.h"
#include "platform/safe_file_write.h"

class export_file {
public:
    export_file() = default;
    export_file(const export_file&) = delete;
    export_file& operator=(const export_file&) = delete;
    // Removes the temporary file unless commit succeeded.
    ~export_file();

    // Creates the temporary file beside path.
    io_error open(const std::string& path);
    void put(std::string_view bytes);
    // The text and a CR LF line end.
    void line(std::string_view text);
    template <class T>
    void put_binary(T value)
    {
        put(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
    }
    // Flushes, closes and renames the temporary file over the output.
    io_error commit();

private:
    void flush();
    std::string path_;
    std::optional<file_replacement> replacement_;
    std::ofstream out_;
    std::string buffer_;
    bool failed_ = false;
};

// Fixed-point text with the decimals (0 to 30) and ".", no padding or
// grouping: 2.5 with 2 decimals is "2.50"; 0 decimals give no point
// (format_file_fixed).
std::string export_fixed(double value, int decimals);
// Up to six decimals, trailing zeros dropped ("12.5", "3"), ".".
std::string export_short_real(double value);
