#pragma once
// The record stream under the 2D plot files: a complete copy of one file
// in memory, read and written at a current position, and written back to
// the file as a whole. A record is a 16-bit type, a 16-bit payload length
// and the payload; larger data (a record's blob) is written and read
// directly. Loading reads the whole file; saving replaces the whole file
// (through a temporary file in the same folder, so that a failed save
// leaves the old file as it was).
//
// Reading never goes beyond the image: a read near the end returns fewer
// bytes than asked (the rest of a fixed-size value reads as zero), and
// readers test at_end() and the remaining size before each record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class file_object {
public:
    file_object();
    // Saves when output is pending (the open flag is set). A failure of
    // that save is not raised out of the destructor: it goes to the
    // status line and log.
    virtual ~file_object();
    file_object(const file_object&) = delete;
    file_object& operator=(const file_object&) = delete;

    // Empties the image (size 0, position 0) and sets the open flag.
    virtual void begin_write();
    // Writes the low word_width bytes of the value at the position.
    virtual void write_word(int value);
    // Reads up to count bytes from the position into block; returns how
    // many were read.
    virtual size_t read_to_global(void* block, size_t count);
    // Reads 2 bytes (0 for bytes beyond the end).
    virtual int16_t read_word();
    // Reads 4 bytes (0 for bytes beyond the end).
    virtual int32_t read_int();
    // Moves the position forward by count.
    virtual void skip(uint16_t count);
    // Replaces the image with the whole file named by file_name and moves
    // to position 0; the open flag is cleared. Raises std::runtime_error
    // naming the file when it is missing or cannot be read.
    virtual void load();
    // Writes the whole image to the file named by file_name, replacing
    // it, and clears the open flag. Raises std::runtime_error naming the
    // file when it cannot be written (the old file is then unchanged).
    virtual void save();

    // Drops the image and the pending output: nothing is saved, also not
    // when the object is freed (a conversion that failed half-way).
    void discard();
    // type, count, then the first count bytes of buffer.
    void write_record(uint16_t type, const void* buffer, uint16_t count);
    // Writes all the bytes at the position (a record's blob).
    void write_stream(std::string_view bytes);
    // A new block of count bytes from the position (fewer at the end).
    std::string read_stream(uint64_t count);
    // Reads up to count bytes into buffer; returns how many were read.
    size_t read_bytes(void* buffer, uint16_t count);
    void seek(uint64_t position);
    bool at_end() const { return position_ >= image_.size(); }
    uint64_t position() const { return position_; }
    uint64_t size() const { return image_.size(); }
    // Bytes between the position and the end (0 at or past the end).
    uint64_t remaining() const { return at_end() ? 0 : image_.size() - position_; }

    // The image itself, for readers that take blobs directly from it.
    std::string_view image() const { return image_; }

    std::string file_name;
    const uint16_t word_width = 2;
    bool is_open() const { return open_; }

protected:
    // Writes count bytes at the position, extending the image.
    void write_raw(const void* data, size_t count);

private:
    std::string image_;
    uint64_t position_ = 0;
    bool open_ = false;
};
