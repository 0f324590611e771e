#pragma once
// The binary record files and small text files of the variogram
// programs: pair files of fixed-size records written and read in order,
// and reals in fixed notation for the point files they read back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"

class run_context;

// Tells a failure as an error; true when there was one.
bool told(run_context& context, const io_error& e);

// Fixed notation with 6 decimals in the file form of numbers ("." and no
// grouping whatever the locale), as the point readers read them.
std::string fixed_6(double value);
// Writes the text as the whole file.
io_error write_text_file(const std::string& file, const std::string& text);
// Writes the text over the file directly, without a temporary beside it
// or a wait for the disk; a failure may leave the file part written.
io_error write_text_file_in_place(const std::string& file, std::string_view text);

// Appends raw records to a new file, buffered.
class record_file_writer_base {
public:
    explicit record_file_writer_base(const std::string& file);
    ~record_file_writer_base();
    record_file_writer_base(const record_file_writer_base&) = delete;
    record_file_writer_base& operator=(const record_file_writer_base&) = delete;
    const io_error& error() const { return error_; }
    // Flushes and closes; the first failure of any write.
    io_error close();
    int64_t count() const { return count_; }

protected:
    void add_bytes(const void* bytes, size_t size);
    // count records of size bytes each, in one write.
    void add_run(const void* bytes, size_t size, size_t count);

private:
    std::string file_;
    std::FILE* f_ = nullptr;
    io_error error_;
    int64_t count_ = 0;
};

template <class R>
class record_file_writer : public record_file_writer_base {
public:
    using record_file_writer_base::record_file_writer_base;
    void add(const R& record) { add_bytes(&record, sizeof record); }
    void add(const std::vector<R>& records) { add_run(records.data(), sizeof(R), records.size()); }
};

// Reads the file record by record; a file that ends inside a record is
// refused before any record is handed over. progress, when given, gets
// the fraction of the file read.
io_error read_raw_records(const std::string& file, size_t record_size,
                          const std::function<void(const void* record)>& each,
                          const std::function<void(double fraction)>& progress = {});

template <class R, class F>
io_error read_records_file(const std::string& file, F each, const std::function<void(double)>& progress = {})
{
    return read_raw_records(
        file, sizeof(R),
        [&each](const void* bytes) {
            R record;
            std::memcpy(&record, bytes, sizeof record);
            each(record);
        },
        progress);
}

template <class R>
io_error write_records_file(const std::string& file, const std::vector<R>& records)
{
    record_file_writer<R> w(file);
    for (const R& r : records) w.add(r);
    return w.close();
}
