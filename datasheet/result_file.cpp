#include "datasheet/result_file.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

replacing_text_file::replacing_text_file(const std::string& name) : name_(name)
{
    // A name of its own beside the target (never one that exists).
    const std::filesystem::path target(name);
    if (target.filename().empty()) return;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temporary_ = pattern;
    out_.open(temporary_, std::ios::binary | std::ios::trunc);
}

replacing_text_file::~replacing_text_file()
{
    if (!committed_ && !temporary_.empty()) {
        out_.close();
        std::error_code ec;
        std::filesystem::remove(temporary_, ec);
    }
}

std::string replacing_text_file::commit()
{
    out_.flush();
    const bool written = static_cast<bool>(out_);
    out_.close();
    if (!written) return "The file " + name_ + " could not be written.";
    std::error_code ec;
    std::filesystem::rename(temporary_, name_, ec);
    if (ec) return "The file " + name_ + " could not be written: " + ec.message();
    committed_ = true;
    return {};
}

std::string file_real_text(int decimals, double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (decimals < 0) decimals = 0;
    if (decimals > 100) decimals = 100;
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    std::string digits(buf, r.ptr);
    if (decimals > 0) {
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits += '0';
    }
    // A value that rounds to zero is written without a sign.
    const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    return negative ? "-" + digits : digits;
}
