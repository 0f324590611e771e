/*
 * Gathers output text and bytes in memory and passes them to a temporary file in large blocks. The
 * calls run open, then put or line as often as needed, then commit, which brings the output under
 * its final name. A failed write is remembered in failed_ and reported by commit, so callers need
 * not test each put.
 */
#include "gridtools/export_file.h"

#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

constexpr std::size_t export_block = std::size_t(1) << 20;

std::string write_failure(const std::string& path)
{
    return "Cannot write \"" + path + "\".";
}

} // namespace

export_file::~export_file() = default;

io_error export_file::open(const std::string& path)
{
    path_ = path;
    replacement_.emplace(path);
    if (replacement_->ready()) out_.open(replacement_->temporary(), std::ios::binary | std::ios::trunc);
    if (!replacement_->ready() || !out_) {
        // Without replacement_ a later commit fails as well, even if the caller passed over this
        // error.
        replacement_.reset();
        return {io_error_code::cannot_write, write_failure(path)};
    }
    buffer_.reserve(export_block + 4096);
    return {};
}

void export_file::put(std::string_view bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() >= export_block) flush();
}

void export_file::line(std::string_view text)
{
    put(text);
    put("\r\n");
}

void export_file::flush()
{
    if (!buffer_.empty() && !failed_) {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        if (!out_) failed_ = true;
    }
    buffer_.clear();
}

io_error export_file::commit()
{
    flush();
    // Closing writes out what the stream still holds, so a full disk shows in fail() before the
    // rename.
    out_.close();
    if (failed_ || out_.fail() || !replacement_) return {io_error_code::cannot_write, write_failure(path_)};
    const std::string why = replacement_->commit();
    if (!why.empty()) return {io_error_code::cannot_write, write_failure(path_) + " " + why};
    return {};
}

std::string export_fixed(double value, int decimals) { return format_file_fixed(decimals, value); }

std::string export_short_real(double value)
{
    std::string text = export_fixed(value, 6);
    // Without a point the zeros are digits of the number and must stay: 100 would become 1.
    if (text.find('.') == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}
