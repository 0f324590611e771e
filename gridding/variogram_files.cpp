/*
 * Writes and reads the files of the variogram programs and reports file failures as io_error
 * values. record_file_writer_base keeps the first failure and ignores later writes, so a caller
 * can add records unchecked and learn the outcome from close(). read_raw_records checks the size
 * of the whole file first and then hands it over record by record through a callback.
 */
#include "gridding/variogram_files.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "core/run_context.h"
#include "core/number_text.h"
#include "platform/safe_file_write.h"

bool told(run_context& context, const io_error& e)
{
    if (!e) return false;
    context.error(e.text);
    return true;
}

std::string fixed_6(double value) { return format_file_fixed(6, value); }

io_error write_text_file(const std::string& file, const std::string& text)
{
    const std::string failure = write_file_safely(file, text);
    if (failure.empty()) return {};
    return {io_error_code::cannot_write, "Cannot create file \"" + file + "\". " + failure};
}

// Creates or empties the file in binary mode, so bytes are stored unchanged. A failed open leaves
// f_ null, which turns later adds into no-ops.
record_file_writer_base::record_file_writer_base(const std::string& file) : file_(file)
{
    f_ = std::fopen(file.c_str(), "wb");
    if (!f_)
        error_ = {io_error_code::cannot_write,
                  "Cannot create file \"" + file + "\". " + std::string(std::strerror(errno))};
}

record_file_writer_base::~record_file_writer_base() { close(); }

void record_file_writer_base::add_bytes(const void* bytes, size_t size)
{
    if (!f_ || error_) return;
    if (std::fwrite(bytes, 1, size, f_) != size)
        error_ = {io_error_code::cannot_write, "Cannot write file \"" + file_ + "\"."};
    else
        ++count_;
}

// count_ grows by records, not bytes, and stays as it is when a write falls short.
void record_file_writer_base::add_run(const void* bytes, size_t size, size_t count)
{
    if (!f_ || error_ || count == 0) return;
    if (std::fwrite(bytes, size, count, f_) != count)
        error_ = {io_error_code::cannot_write, "Cannot write file \"" + file_ + "\"."};
    else
        count_ += int64_t(count);
}

// fclose writes out what is still buffered, so a full disk may show only here. f_ is cleared so
// that the destructor's call after an explicit close() does nothing; the destructor drops the
// result.
io_error record_file_writer_base::close()
{
    if (f_) {
        if (std::fclose(f_) != 0 && !error_)
            error_ = {io_error_code::cannot_write, "Cannot write file \"" + file_ + "\"."};
        f_ = nullptr;
    }
    return error_;
}

io_error write_text_file_in_place(const std::string& file, std::string_view text)
{
    struct text_writer : record_file_writer_base {
        using record_file_writer_base::record_file_writer_base;
        void add(std::string_view t) { add_run(t.data(), 1, t.size()); }
    } out(file);
    out.add(text);
    return out.close();
}

io_error read_raw_records(const std::string& file, size_t record_size,
                          const std::function<void(const void* record)>& each,
                          const std::function<void(double fraction)>& progress)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {io_error_code::not_found, "Cannot open file \"" + file + "\"."};
    // record_size must not be 0. With records of 24 bytes, a file of 100 bytes leaves 4 over and
    // is refused.
    if (size % record_size != 0)
        return {io_error_code::bad_format, "The file \"" + file + "\" does not hold whole records of " +
                                               std::to_string(record_size) + " bytes (" + std::to_string(size) +
                                               " bytes)."};
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {io_error_code::cannot_open, "Cannot open file \"" + file + "\"."};
    // Holds a whole number of records, so none straddles two reads. The pointer given to each() is
    // valid only during the call, as the next block overwrites the buffer. An empty file skips the
    // loop and succeeds.
    std::vector<unsigned char> buffer(record_size * 4096);
    uint64_t done = 0;
    io_error error;
    while (done < size) {
        const size_t want = size_t(std::min<uint64_t>(buffer.size(), size - done));
        if (std::fread(buffer.data(), 1, want, f) != want) {
            error = {io_error_code::cannot_read, "Cannot read file \"" + file + "\"."};
            break;
        }
        for (size_t at = 0; at < want; at += record_size) each(buffer.data() + at);
        done += want;
        if (progress) progress(double(done) / double(size));
    }
    std::fclose(f);
    return error;
}
