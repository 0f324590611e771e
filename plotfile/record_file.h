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
//
// A stream being written (begin_write) does not keep a large image in
// memory: once the bytes held pass spill_threshold() while the position
// is at the end, they go to the replacement temporary beside the file
// (the one save() renames over it), and only the bytes written since stay
// in memory. Reads and writes that reach back into the written part go to
// that temporary; save() adds the rest and renames it over the file; the
// image as a whole (image()) is read back into memory when asked for. The
// bytes the stream reads and saves are the same as without spilling.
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
    // The size of the image held in memory beyond which a stream being
    // written spills to its temporary (256 KB; 0 never spills).
    static size_t spill_threshold();
    static void set_spill_threshold(size_t bytes);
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
    bool at_end() const { return position_ >= size(); }
    uint64_t position() const { return position_; }
    uint64_t size() const { return spilled_ + image_.size(); }
    // Bytes between the position and the end (0 at or past the end).
    uint64_t remaining() const { return at_end() ? 0 : size() - position_; }

    // The image itself, for readers that take blobs directly from it (a
    // spilled stream is read back into memory first and spills no more).
    std::string_view image() const;

    std::string file_name;
    const uint16_t word_width = 2;
    bool is_open() const { return open_; }

protected:
    // Writes count bytes at the position, extending the image.
    void write_raw(const void* data, size_t count);

private:
    // Moves the bytes in memory to the temporary (made on first use); false
    // when it cannot be made or written, and the bytes stay in memory.
    bool spill();
    // Brings the spilled bytes (from the temporary, or from the saved file
    // after a save) back in front of the bytes in memory.
    void restore() const;
    // The part of count bytes at the position that lies in the spilled
    // bytes, written from or read into buffer; the position moves past
    // it. Raises std::runtime_error naming the file when that fails.
    size_t spilled_part(char* buffer, size_t count, bool writing);
    // Forgets the spilled bytes and removes the temporary.
    void drop_spill() const;

    // The image from byte spilled_ on (all of it when nothing is spilled).
    mutable std::string image_;
    uint64_t position_ = 0;
    bool open_ = false;
    // Bytes 0 to spilled_ of the image lie in the temporary (open as
    // spill_fd_, to be renamed over spill_target_) or, after a save, in
    // the saved file spill_target_.
    mutable uint64_t spilled_ = 0;
    mutable int spill_fd_ = -1;
    mutable std::string spill_temporary_, spill_target_;
    mutable bool spill_saved_ = false;
    mutable bool no_spill_ = false;
};
