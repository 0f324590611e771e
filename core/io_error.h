#pragma once
// What a reader or writer gives back when it fails: a code for callers
// that act on the kind of failure and a text for the user that names the
// file and the place. Engine code returns it; the command layer decides
// whether it is shown, logged or collected (report_io_error in
// core/error_object.h). An empty value is success.
#include <cstdint>
#include <string>
#include <utility>

enum class io_error_code : uint8_t {
    none = 0,
    not_found,      // the file or folder does not exist
    cannot_open,    // it exists but cannot be opened
    cannot_read,    // reading stopped part-way
    cannot_write,   // the file or its folder cannot take the output
    bad_format,     // the bytes are not what the format expects
    too_large,      // a size or count beyond what can be held
    out_of_memory,
    not_supported,  // a variant of the format that this build does not read
    bad_value,      // a value handed in that the format cannot take
};

struct io_error {
    io_error_code code = io_error_code::none;
    std::string text;

    io_error() = default;
    io_error(io_error_code c, std::string t) : code(c), text(std::move(t)) {}

    bool failed() const { return code != io_error_code::none; }
    explicit operator bool() const { return failed(); }
};

// A value read from a file, or the reason there is none.
template <class T>
struct io_result {
    T value{};
    io_error error;

    io_result() = default;
    io_result(T v) : value(std::move(v)) {}
    io_result(io_error e) : error(std::move(e)) {}

    bool ok() const { return !error.failed(); }
    explicit operator bool() const { return ok(); }
};
