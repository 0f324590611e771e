/*
 * Walks a plot file image record by record and copies payload bytes into packed blocks. The file
 * object's position is the shared cursor: a successful read leaves it at the next record header,
 * and a failed one leaves it where it was. A caller passes the start of the plot first, with or
 * without taking the extents, and then reads records until the end or damage is reported. The
 * signature check stands apart, opening the file by name itself.
 */
#include "plotfile/plot_format.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "core/number_text.h"
#include "plotfile/record_file.h"

namespace {

// The caller must have checked that two bytes exist at the offset. Going through uint8_t keeps a
// byte of 0x80 or more from being sign-extended into the high half; bytes 90 01 give 0x90 + 0x100
// = 400, a layer record.
uint16_t get_u16(std::string_view bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

uint64_t get_u64(std::string_view bytes, size_t at)
{
    uint64_t value = 0;
    // Copied rather than cast, since packed fields fall on unaligned offsets, such as 330 in a
    // polyline.
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::string damage(const file_object& file, uint64_t offset, const std::string& what)
{
    return "The plot file \"" + file.file_name + "\" is damaged at byte " + int_to_text(static_cast<int64_t>(offset)) +
           ": " + what;
}

} // namespace

std::string read_plot_signature(const std::string& file_name)
{
    std::ifstream in(file_name, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open the file \"" + file_name + "\"");
    char bytes[12] = {};
    in.read(bytes, sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes)) return std::string(plot_signature_none);
    // The view has an explicit length of 8, so the trailing zero bytes take part in the
    // comparison.
    const std::string_view signature(bytes + 4, 8);
    for (std::string_view accepted : {plot_signature_current, plot_signature_e, plot_signature_d, plot_signature_old})
        if (signature == accepted) return std::string(signature);
    return std::string(plot_signature_none);
}

plot_read_result read_plot_record(file_object& file, plot_record_view& record, std::string& error)
{
    const uint64_t start = file.position();
    const uint64_t left = file.remaining();
    if (left == 0) return plot_read_result::end;
    const std::string_view image = file.image();
    if (left < plot_record_header_size) {
        error = damage(file, start,
                       "the record header is cut short (" + int_to_text(static_cast<int64_t>(left)) + " of 4 bytes)");
        return plot_read_result::damaged;
    }
    const uint16_t type = get_u16(image, start);
    const uint16_t length = get_u16(image, start + 2);
    // Cannot wrap: at least 4 bytes are known to be left here.
    const uint64_t after_header = left - plot_record_header_size;
    if (length > after_header) {
        error = damage(file, start,
                       "the payload of the record of type " + int_to_text(type) + " is " + int_to_text(length) +
                           " bytes long, but only " + int_to_text(static_cast<int64_t>(after_header)) + " remain");
        return plot_read_result::damaged;
    }
    const plot_record_kind* kind = find_plot_record_kind(type);
    const std::string_view payload = image.substr(start + plot_record_header_size, length);
    std::string_view blob;
    // A record of unknown type is taken to have no blob, so only its header and payload are passed
    // over.
    if (kind != nullptr && kind->blob_size_offset >= 0) {
        const size_t size_at = static_cast<size_t>(kind->blob_size_offset);
        // Only the bytes up to the end of the size field are required: a polyline needs 330 + 8 =
        // 338 of its 387.
        if (length < size_at + sizeof(uint64_t)) {
            error = damage(file, start,
                           "the " + std::string(kind->name) + " record's payload of " + int_to_text(length) +
                               " bytes is too short to hold its blob size (the record has " +
                               int_to_text(kind->payload_size) + " bytes)");
            return plot_read_result::damaged;
        }
        const uint64_t blob_size = get_u64(payload, size_at);
        const uint64_t after_payload = after_header - length;
        // Compared with what remains instead of being added to an offset, because a huge 64-bit
        // size could wrap the sum and pass.
        if (blob_size > after_payload) {
            error = damage(file, start,
                           "the " + std::string(kind->name) + " record's blob of " +
                               (blob_size > static_cast<uint64_t>(INT64_MAX)
                                    ? std::string("more than 2^63")
                                    : int_to_text(static_cast<int64_t>(blob_size))) +
                               " bytes runs past the end of the file (" +
                               int_to_text(static_cast<int64_t>(after_payload)) + " bytes remain)");
            return plot_read_result::damaged;
        }
        blob = image.substr(start + plot_record_header_size + length, static_cast<size_t>(blob_size));
    }
    // The view is filled only after every check has passed, so a damaged record leaves the
    // caller's previous one intact. Payload and blob point into the image and are not copies.
    record.offset = start;
    record.type = type;
    record.length = length;
    record.kind = kind;
    record.payload = payload;
    record.blob = blob;
    // Steps by the stored length, not the kind's size. A polyline of 387 bytes with three 16-byte
    // points advances 4 + 387 + 48 = 439.
    file.seek(start + plot_record_header_size + length + blob.size());
    return plot_read_result::record;
}

void decode_payload_bytes(std::string_view payload, void* block, size_t block_size)
{
    const size_t n = payload.size() < block_size ? payload.size() : block_size;
    std::memcpy(block, payload.data(), n);
    // Missing bytes become zero, not the struct's defaults: a layer payload of 260 bytes leaves
    // visible at 0, although a new block has 1.
    std::memset(static_cast<char*>(block) + n, 0, block_size - n);
}

bool skip_plot_signature(file_object& file)
{
    constexpr uint64_t signature_record = plot_record_header_size + sizeof(plot_signature_payload);
    if (file.size() < signature_record) return false;
    file.seek(signature_record);
    return true;
}

bool read_plot_start(file_object& file, plot_extents_payload& extents)
{
    // Kept because passing the signature moves the position before the extents are checked.
    const uint64_t old_position = file.position();
    if (!skip_plot_signature(file)) return false;
    const std::string_view image = file.image();
    const uint64_t at = file.position();
    const uint64_t left = file.remaining();
    // The size test must come first, as it guards the two-byte read of the type.
    if (left < plot_record_header_size + sizeof(plot_extents_payload) || get_u16(image, at) != plot_extents_type) {
        file.seek(old_position);
        return false;
    }
    const uint16_t length = get_u16(image, at + 2);
    if (length < sizeof(plot_extents_payload) || length > left - plot_record_header_size) {
        file.seek(old_position);
        return false;
    }
    std::memcpy(&extents, image.data() + at + plot_record_header_size, sizeof extents);
    // A payload longer than 52 bytes is accepted, and its extra bytes are skipped here.
    file.seek(at + plot_record_header_size + length);
    return true;
}
