/*
 * Keeps the file image as two adjoining parts: bytes 0 to spilled_ on disk and the rest in image_.
 * Reads and writes at position_ first let spilled_part() serve the disk share, then work in image_
 * at position_ - spilled_. write_raw() passes a grown image_ to spill(), and save() either
 * completes and renames the temporary or writes image_ whole. After such a rename the front part
 * lives in the saved file with no descriptor open, so calls that need it go through restore()
 * first.
 */
#include "plotfile/record_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/status.h"
#include "platform/safe_file_write.h"

namespace {

// One value for all streams in the process; write_raw() looks it up on each call, so a change also
// affects streams already being written.
size_t spill_threshold_bytes = size_t(256) << 10;

// pwrite takes its own offset, so appending and patching earlier bytes can alternate on one
// descriptor without seeking. The loop is needed because a call may write only part of the bytes.
bool spill_write_at(int fd, const char* bytes, size_t count, uint64_t at)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, bytes, count, off_t(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        count -= size_t(n);
        at += uint64_t(n);
    }
    return true;
}

bool spill_read_at(int fd, char* bytes, size_t count, uint64_t at)
{
    while (count > 0) {
        const ssize_t n = ::pread(fd, bytes, count, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended before count bytes came, which counts as a failure here:
        // callers ask only for bytes they know were spilled.
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
        at += uint64_t(n);
    }
    return true;
}

} // namespace

size_t file_object::spill_threshold() { return spill_threshold_bytes; }
void file_object::set_spill_threshold(size_t bytes) { spill_threshold_bytes = bytes; }

file_object::file_object() = default;

file_object::~file_object()
{
    if (open_) {
        try {
            // During destruction this runs file_object's own save(), not an override. The
            // exception must be caught, since one leaving a destructor ends the program.
            save();
        } catch (const std::exception& e) {
            status_message(e.what());
        }
    }
    // After a failed save this also removes the temporary, so no stray file stays beside the
    // target.
    drop_spill();
}

void file_object::begin_write()
{
    drop_spill();
    image_.clear();
    position_ = 0;
    open_ = true;
    no_spill_ = false;
}

void file_object::discard()
{
    drop_spill();
    image_.clear();
    position_ = 0;
    open_ = false;
}

// Const, with mutable fields, because restore() needs it under the const image(). It does not
// touch image_, so a caller that still needs the spilled bytes must have read them back before.
void file_object::drop_spill() const
{
    if (spill_fd_ >= 0) ::close(spill_fd_);
    spill_fd_ = -1;
    if (!spill_temporary_.empty()) ::unlink(spill_temporary_.c_str());
    spill_temporary_.clear();
    spill_target_.clear();
    spilled_ = 0;
    spill_saved_ = false;
}

bool file_object::spill()
{
    if (spill_fd_ < 0) {
        std::string temporary, target;
        const int fd = file_name.empty() ? -1 : create_replacement_temporary(file_name, temporary, target);
        if (fd < 0) {
            // Remembered so that later writes do not try to create the temporary again each time;
            // begin_write() and load() clear it.
            no_spill_ = true;
            return false;
        }
        spill_fd_ = fd;
        spill_temporary_ = temporary;
        spill_target_ = target;
    }
    if (!spill_write_at(spill_fd_, image_.data(), image_.size(), spilled_)) {
        // The bytes stay in memory; save() tries the temporary again.
        no_spill_ = true;
        return false;
    }
    // Counted only after the whole block is written. A partial write leaves spilled_ and image_ as
    // they were, so the same offsets are simply written again later.
    spilled_ += image_.size();
    image_.clear();
    // clear() keeps the capacity for the next round. At the default threshold a buffer above 512
    // KB, left by one large blob, is given back.
    if (image_.capacity() > 2 * spill_threshold_bytes) image_.shrink_to_fit();
    return true;
}

void file_object::restore() const
{
    if (spilled_ == 0) return;
    // Built in a separate string and moved in only after a full read, so a failure raises with the
    // stream's state unchanged.
    std::string whole(static_cast<size_t>(spilled_), '\0');
    bool read = false;
    if (spill_saved_) {
        const int fd = ::open(spill_target_.c_str(), O_RDONLY | O_CLOEXEC);
        read = fd >= 0 && spill_read_at(fd, whole.data(), whole.size(), 0);
        if (fd >= 0) ::close(fd);
    } else {
        read = spill_read_at(spill_fd_, whole.data(), whole.size(), 0);
    }
    if (!read) throw std::runtime_error("Cannot read the file \"" + (spill_saved_ ? spill_target_ : spill_temporary_) + "\"");
    whole.append(image_);
    image_ = std::move(whole);
    drop_spill();
}

std::string_view file_object::image() const
{
    restore();
    // Stops later writes from moving the bytes to disk behind the caller. The view still becomes
    // invalid once image_ is changed.
    no_spill_ = true;
    return image_;
}

size_t file_object::spilled_part(char* buffer, size_t count, bool writing)
{
    if (position_ >= spilled_) return 0;
    // With spilled_ = 1000, position_ = 990 and count = 30, front is 10; the caller handles the
    // other 20 bytes from the start of image_.
    const size_t front = static_cast<size_t>(std::min<uint64_t>(count, spilled_ - position_));
    if (!(writing ? spill_write_at(spill_fd_, buffer, front, position_) : spill_read_at(spill_fd_, buffer, front, position_)))
        throw std::runtime_error(std::string(writing ? "Cannot write" : "Cannot read") + " the file \"" + file_name +
                                 "\": " + std::strerror(errno));
    position_ += front;
    return front;
}

void file_object::write_raw(const void* data, size_t count)
{
    if (count == 0) return;
    if (spill_saved_) restore();
    const char* bytes = static_cast<const char*>(data);
    // Back into the spilled part (the extents record near the start).
    const size_t front = spilled_part(const_cast<char*>(bytes), count, true);
    // The const_cast above is harmless to the data: with writing set, the buffer is only read.
    bytes += front;
    count -= front;
    if (count == 0) return;
    const size_t at = static_cast<size_t>(position_ - spilled_);
    // A seek past the end followed by a write fills the gap with zero bytes.
    if (at > image_.size()) image_.resize(at, '\0');
    // With 10 bytes in image_, at = 6 and count = 8, four bytes are overwritten and four appended,
    // giving 14.
    const size_t overwrite = std::min<size_t>(count, image_.size() - at);
    std::memcpy(image_.data() + at, bytes, overwrite);
    image_.append(bytes + overwrite, count - overwrite);
    position_ += count;
    // The position test keeps a patch of earlier bytes from triggering a spill; only writing at
    // the end does.
    if (open_ && !no_spill_ && spill_threshold_bytes > 0 && image_.size() >= spill_threshold_bytes &&
        position_ == size())
        spill();
}

void file_object::write_word(int value)
{
    // Low byte first whatever the host order: 0x1234 is stored as 34 12.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    write_raw(bytes, word_width);
}

size_t file_object::read_to_global(void* block, size_t count)
{
    // Clamping to remaining() keeps both the disk read and the memcpy inside the image.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, remaining()));
    if (n == 0) return 0;
    if (spill_saved_ && position_ < spilled_) restore();
    char* out = static_cast<char*>(block);
    const size_t front = spilled_part(out, n, false);
    out += front;
    const size_t left = n - front;
    if (left > 0) std::memcpy(out, image_.data() + (position_ - spilled_), left);
    position_ += left;
    return n;
}

int16_t file_object::read_word()
{
    uint8_t bytes[2] = {0, 0};
    read_to_global(bytes, 2);
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

int32_t file_object::read_int()
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    read_to_global(bytes, 4);
    // Widened to unsigned before shifting, so a top byte of 0x80 or more does not shift into the
    // sign of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

// May pass the end; remaining() is then 0 and reads return nothing.
void file_object::skip(uint16_t count) { position_ += count; }

void file_object::load()
{
    std::error_code ec;
    if (std::filesystem::is_directory(file_name, ec))
        throw std::runtime_error("Cannot read the file \"" + file_name + "\": it is a folder");
    std::ifstream in(file_name, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open the file \"" + file_name + "\"");
    // One sized read: plots of millions of records load in a fraction of
    // the time a character-by-character copy takes.
    std::string bytes;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) throw std::runtime_error("Cannot read the file \"" + file_name + "\"");
    // Nothing in the object changes before this point, so a failed load keeps the previous image
    // and any pending output.
    drop_spill();
    no_spill_ = false;
    image_ = std::move(bytes);
    position_ = 0;
    open_ = false;
}

void file_object::save()
{
    // The temporary was already renamed by an earlier save, so the image is gathered in memory and
    // written whole below.
    if (spill_saved_) restore();
    // A stream renamed since it spilled is saved whole under its new name.
    if (spilled_ > 0 && replacement_target(file_name) != spill_target_) restore();
    if (spilled_ > 0) {
        // The rest after the spilled bytes, then the temporary renamed over
        // the file; on a failure the temporary stays for another try.
        std::string why;
        // fsync comes before the rename so that the name does not move to content that is not yet
        // on disk. A retry writes the tail at the same offset again.
        if (!spill_write_at(spill_fd_, image_.data(), image_.size(), spilled_) || ::fsync(spill_fd_) != 0)
            why = std::strerror(errno);
        else if (::rename(spill_temporary_.c_str(), spill_target_.c_str()) != 0)
            why = std::strerror(errno);
        if (!why.empty()) throw std::runtime_error("Cannot write the file \"" + file_name + "\": " + why);
        ::close(spill_fd_);
        spill_fd_ = -1;
        // Without clearing the name, drop_spill() could later unlink by it. spilled_ and image_
        // stay, so size() and reads continue as before.
        spill_temporary_.clear();
        spill_saved_ = true;
        open_ = false;
        return;
    }
    const std::string why = write_file_safely(file_name, image_);
    if (!why.empty()) throw std::runtime_error("Cannot write the file \"" + file_name + "\": " + why);
    open_ = false;
}

void file_object::write_record(uint16_t type, const void* buffer, uint16_t count)
{
    write_word(type);
    write_word(count);
    write_raw(buffer, count);
}

void file_object::write_stream(std::string_view bytes) { write_raw(bytes.data(), bytes.size()); }

std::string file_object::read_stream(uint64_t count)
{
    // Clamped before allocating, so an oversized length in a damaged record does not reserve that
    // much memory.
    std::string block(static_cast<size_t>(std::min<uint64_t>(count, remaining())), '\0');
    read_to_global(block.data(), block.size());
    return block;
}

size_t file_object::read_bytes(void* buffer, uint16_t count) { return read_to_global(buffer, count); }

void file_object::seek(uint64_t position) { position_ = position; }
