#include "plotfile/record_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/status.h"
#include "platform/safe_file_write.h"

file_object::file_object() = default;

file_object::~file_object()
{
    if (!open_) return;
    try {
        save();
    } catch (const std::exception& e) {
        status_message(e.what());
    }
}

void file_object::begin_write()
{
    image_.clear();
    position_ = 0;
    open_ = true;
}

void file_object::discard()
{
    image_.clear();
    position_ = 0;
    open_ = false;
}

void file_object::write_raw(const void* data, size_t count)
{
    if (count == 0) return;
    if (position_ > image_.size()) image_.resize(position_, '\0');
    const size_t overwrite = std::min<size_t>(count, image_.size() - position_);
    std::memcpy(image_.data() + position_, data, overwrite);
    image_.append(static_cast<const char*>(data) + overwrite, count - overwrite);
    position_ += count;
}

void file_object::write_word(int value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF)};
    write_raw(bytes, word_width);
}

size_t file_object::read_to_global(void* block, size_t count)
{
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, remaining()));
    if (n > 0) std::memcpy(block, image_.data() + position_, n);
    position_ += n;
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
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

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
    image_ = std::move(bytes);
    position_ = 0;
    open_ = false;
}

void file_object::save()
{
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
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, remaining()));
    std::string block(image_, at_end() ? image_.size() : position_, n);
    position_ += n;
    return block;
}

size_t file_object::read_bytes(void* buffer, uint16_t count) { return read_to_global(buffer, count); }

void file_object::seek(uint64_t position) { position_ = position; }
