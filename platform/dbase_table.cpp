/*
 * Writes and reads dBase tables as fixed-length records behind a binary header. The writer holds
 * one record in memory: create opens the file, append_record starts a blank record, the setters
 * overwrite its cells, and the next append_record or close sends it out. Write errors gather in
 * failed_ and are reported by close, so its result has to be looked at. The reader takes the whole
 * file, checks the header against the size and cuts out the records before text and deleted look
 * them up by index. Both sides keep a byte offset for each field.
 */
#include "platform/dbase_table.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/safe_file_write.h"

namespace {

constexpr size_t header_size = 32;
constexpr size_t descriptor_size = 32;
constexpr char header_end = 0x0D;
constexpr char file_end = 0x1A;

// Stores the low byte first whatever the host's byte order: 321 (0x0141) becomes 41 01. The string
// must already reach past at + 1.
void put16(std::string& out, size_t at, uint32_t v)
{
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get16(const std::string& in, size_t at)
{
    // Without the step through uint8_t, a byte from 0x80 up would be sign-extended where char is
    // signed.
    return uint32_t(uint8_t(in[at])) | uint32_t(uint8_t(in[at + 1])) << 8;
}
uint32_t get32(const std::string& in, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + i])) << (8 * i);
    return v;
}

// The text cut to at most width bytes, not inside a UTF-8 character.
std::string cut_to_width(const std::string& text, size_t width)
{
    if (text.size() <= width) return text;
    // text[end] is the first byte left out. For "aé" (three bytes) and width 2 it is a
    // continuation byte, so end moves back to 1 and "a" remains.
    size_t end = width;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::string header_bytes(const std::vector<dbase_field>& fields, uint32_t records, size_t record_length)
{
    // Two fields give 32 + 64 + 1 = 97 bytes, the last one for the end mark.
    const size_t header_length = header_size + descriptor_size * fields.size() + 1;
    std::string h(header_length, '\0');
    h[0] = 0x03;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    h[1] = static_cast<char>(std::clamp(local.tm_year, 0, 255));  // years since 1900
    h[2] = static_cast<char>(local.tm_mon + 1);
    h[3] = static_cast<char>(local.tm_mday);
    put32(h, 4, records);
    put16(h, 8, static_cast<uint32_t>(header_length));
    put16(h, 10, static_cast<uint32_t>(record_length));
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t at = header_size + descriptor_size * i;
        // Ten bytes at most, so the eleventh byte of the name stays the zero it was filled with.
        const std::string name = fields[i].name.substr(0, 10);
        std::memcpy(&h[at], name.data(), name.size());
        h[at + 11] = fields[i].type;
        h[at + 16] = static_cast<char>(fields[i].width);
        h[at + 17] = static_cast<char>(fields[i].decimals);
    }
    h[header_length - 1] = header_end;
    return h;
}

} // namespace

dbase_writer::~dbase_writer()
{
    if (file_) close();
}

std::string dbase_writer::create(const std::string& path, const std::vector<dbase_field>& fields)
{
    if (file_) close();
    fields_ = fields;
    offsets_.clear();
    // Byte 0 of a record is the deletion flag. Widths 10 and 8 thus get offsets 1 and 11 and a
    // record length of 19.
    record_length_ = 1;
    for (dbase_field& f : fields_) {
        f.width = std::clamp(f.width, 1, 254);
        f.decimals = f.type == 'C' ? 0 : std::clamp(f.decimals, 0, 254);
        offsets_.push_back(record_length_);
        record_length_ += static_cast<size_t>(f.width);
    }
    records_ = 0;
    record_.clear();
    failed_ = false;
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return "Cannot create file \"" + path + "\". " + std::strerror(errno);
    // The header is written again with the record count when the table is
    // closed.
    const std::string h = header_bytes(fields_, 0, record_length_);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
    return {};
}

void dbase_writer::flush_record()
{
    if (record_.empty() || !file_) return;
    if (std::fwrite(record_.data(), 1, record_.size(), file_) != record_.size()) failed_ = true;
    record_.clear();
}

void dbase_writer::append_record()
{
    // The previous record goes out before its buffer is reused; the blanks also set the new
    // record's flag to "not deleted".
    flush_record();
    record_.assign(record_length_, ' ');
    ++records_;
}

void dbase_writer::set_text(size_t field, const std::string& text)
{
    // record_ is empty until the first append_record, and a cell set before that is ignored.
    if (record_.empty() || field >= fields_.size()) return;
    const size_t width = static_cast<size_t>(fields_[field].width);
    const std::string cut = cut_to_width(text, width);
    std::string cell(width, ' ');
    if (fields_[field].type == 'C')
        std::copy(cut.begin(), cut.end(), cell.begin());
    else
        std::copy(cut.begin(), cut.end(), cell.begin() + static_cast<std::ptrdiff_t>(width - cut.size()));
    record_.replace(offsets_[field], width, cell);
}

void dbase_writer::set_number(size_t field, double value)
{
    if (record_.empty() || field >= fields_.size()) return;
    const dbase_field& f = fields_[field];
    const size_t width = static_cast<size_t>(f.width);
    // The largest double has 309 digits before the point, so sign and point leave room for 89
    // decimals; if the text does not fit, to_chars fails and the cell keeps its asterisks.
    char buffer[400];
    const auto written =
        std::isfinite(value)
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, f.decimals)
            : std::to_chars_result{buffer, std::errc::value_too_large};
    // Asterisks stay when the number is not finite or too wide. With width 5 and 2 decimals,
    // 3.14159 becomes " 3.14", while 1234.5 needs seven bytes and gives "*****".
    std::string cell(width, '*');
    if (written.ec == std::errc{}) {
        const size_t n = static_cast<size_t>(written.ptr - buffer);
        if (n <= width) {
            cell.assign(width - n, ' ');
            cell.append(buffer, n);
        }
    }
    record_.replace(offsets_[field], width, cell);
}

std::string dbase_writer::close()
{
    if (!file_) return {};
    flush_record();
    if (std::fputc(file_end, file_) == EOF) failed_ = true;
    // The same fields give a header of the same length, so it replaces the first one exactly and
    // leaves the records alone.
    const std::string h = header_bytes(fields_, records_, record_length_);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
    // Buffered bytes may reach the disk only here, so a failing fclose counts as a failed write.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) return "Cannot write file \"" + path_ + "\".";
    return {};
}

std::string dbase_reader::open(const std::string& path)
{
    std::string bytes;
    if (!read_whole_file(path, bytes)) return "Cannot open file \"" + path + "\".";
    return open_bytes(bytes, path);
}

std::string dbase_reader::open_bytes(const std::string& bytes, const std::string& name)
{
    fields_.clear();
    offsets_.clear();
    records_.clear();
    const auto bad = [&](const std::string& why) { return "\"" + name + "\" is not a dBase table: " + why + "."; };
    if (bytes.size() < header_size + 1) return bad("the file is shorter than its header");
    const uint32_t count = get32(bytes, 4);
    const size_t header_length = get16(bytes, 8);
    const size_t record_length = get16(bytes, 10);
    if (header_length < header_size + 1 || header_length > bytes.size())
        return bad("the header length " + std::to_string(header_length) + " does not fit the file");
    if (record_length < 1) return bad("the record length is 0");
    // Field descriptors up to the 0x0D that ends them.
    size_t at = header_size;
    size_t offset = 1;
    while (at < header_length && bytes[at] != header_end) {
        if (at + descriptor_size > header_length) return bad("field " + std::to_string(fields_.size() + 1) +
                                                             " runs past the header");
        dbase_field f;
        const char* raw = &bytes[at];
        // A name that fills all 11 bytes has no terminating zero, hence the bounded length.
        f.name.assign(raw, strnlen(raw, 11));
        f.type = bytes[at + 11];
        f.width = uint8_t(bytes[at + 16]);
        f.decimals = uint8_t(bytes[at + 17]);
        if (f.width == 0) return bad("field " + std::to_string(fields_.size() + 1) + " has no width");
        offsets_.push_back(offset);
        offset += static_cast<size_t>(f.width);
        fields_.push_back(f);
        at += descriptor_size;
    }
    // Keeps every cell that text cuts out inside its record; a record longer than its fields is
    // accepted.
    if (offset > record_length)
        return bad("its fields take " + std::to_string(offset) + " bytes of a record of " +
                   std::to_string(record_length));
    // Rounding down ignores a trailing end mark: 136 bytes with a 97-byte header and 19-byte
    // records hold 39 / 19 = 2.
    const size_t available = (bytes.size() - header_length) / record_length;
    if (count > available)
        return bad("it names " + std::to_string(count) + " records and holds " + std::to_string(available));
    records_.reserve(count);
    for (uint32_t r = 0; r < count; ++r) records_.push_back(bytes.substr(header_length + r * record_length, record_length));
    return {};
}

std::string dbase_reader::text(uint32_t record, size_t field) const
{
    if (record >= records_.size() || field >= fields_.size()) return {};
    std::string cell = records_[record].substr(offsets_[field], static_cast<size_t>(fields_[field].width));
    // Character fields are padded on the right; numbers on the left.
    const size_t last = cell.find_last_not_of(std::string(" \0", 2));
    if (last == std::string::npos) return {};
    cell.erase(last + 1);
    // The cell still holds a non-blank character here, so the search always finds one.
    if (fields_[field].type != 'C') cell.erase(0, cell.find_first_not_of(' '));
    return cell;
}

bool dbase_reader::deleted(uint32_t record) const
{
    // Deleted records keep their index and their text; callers that want to skip them ask here.
    return record < records_.size() && !records_[record].empty() && records_[record][0] == '*';
}
