#pragma once
// What the pattern and the symbol library share: reading and writing
// their flat record files with every size checked against the file, and
// the colour conversion of the drawing code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <QColor>

// One kind of library file.
struct library_file_kind {
    const char* noun;      // "pattern" or "symbol", for messages
    size_t record_size;    // bytes per record
    int max_records;       // records a file may hold at most
};

inline constexpr library_file_kind pattern_file_kind{"pattern", 206, 251};
inline constexpr library_file_kind symbol_file_kind{"symbol", 202, 326};

// The quoted file name as messages show it: "name".
std::string quoted_file_name(const std::string& file_name);

// The whole file. Throws std::runtime_error naming the file when it
// cannot be read, when its size is not a whole number of records, or
// when it holds more records than the kind allows.
std::string read_library_bytes(const std::string& file_name, const library_file_kind& kind);

// The bytes of the file as read_library_bytes gives them, kept from one
// call to the next while the file keeps its size, modification time and
// identity, so that painting a grid of library entries reads the file
// once. A file modified less than a second before it was read is read
// again at each call, since a second change within the same tick of the
// file system's clock would leave its time as it was. Throws as
// read_library_bytes does.
std::shared_ptr<const std::string> cached_library_bytes(const std::string& file_name, const library_file_kind& kind);
// How many times cached_library_bytes has read a file from the disk.
uint64_t library_file_reads();

// Reads record n (n >= 0) into out (kind.record_size bytes) and gives
// true; gives false when the file ends before record n. Throws as
// read_library_bytes does for a file that cannot be read or is damaged.
// The record comes from cached_library_bytes.
bool read_library_record(const std::string& file_name, const library_file_kind& kind, int n, void* out);

// Writes the bytes over the file (through a temporary file, so a failure
// leaves the old file as it was) and drops the file from the cache.
// Throws std::runtime_error naming the file on failure.
void write_library_bytes(const std::string& file_name, const library_file_kind& kind, const std::string& bytes);

// A Windows colour value (red in the lowest byte) as a QColor.
QColor colour_from_value(int32_t colour);

// A pixel coordinate rounded to the nearest integer (halves to even),
// kept inside a range that the painter handles.
int round_to_pixel(double value);
