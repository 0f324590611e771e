/*
 * Writes one set of .shp, .shx and .dbf files: a shape becomes a record in the first, that
 * record's offset and length in the second and a table row in the third. The constructor opens
 * temporary files, and Finish puts them in place together when no step has failed. WriteHeader
 * belongs before the first AddShape, because it clears the extents that AddShape widens and Finish
 * stores. The first failure stays in error_ and is what Finish returns.
 */
#include "core/shapefile_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/number_text.h"
#include "platform/dbase_table.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

namespace {

// Starting value of a running minimum, and negated of a maximum, so that the first coordinate
// compared replaces it.
constexpr double range_reset = 1.7e308;
// The order is shared with replacements_: index 0 is the .shp, 1 the .shx and 2 the .dbf.
constexpr const char* shapefile_extensions[3] = {".shp", ".shx", ".dbf"};

void put_le32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Swapping first makes the low-byte-first writer emit the high byte first: 9994 is 0x0000270A,
// swapped 0x0A270000, written as 00 00 27 0A.
void put_be32(std::string& out, uint32_t v) { put_le32(out, swap_bytes32(v)); }
void put_double(std::string& out, double v)
{
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    out.append(bytes, 8);
}

bool write_all(std::FILE* file, const std::string& bytes)
{
    return file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

int32_t shape_type_of_kind(int32_t kind)
{
    // Indexed by kind, so kind 4 gives 13; a kind outside 0 to 5 gives 0.
    static constexpr int32_t types[] = {1, 3, 5, 11, 13, 15};
    return kind >= 0 && kind < 6 ? types[kind] : 0;
}

} // namespace

uint32_t swap_bytes32(uint32_t value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

void TShapeDBFHeader::AddField(uint8_t include, const std::string& name, char type, int32_t width, int32_t decimals)
{
    fields_.push_back({include, name.substr(0, 255), type, width, decimals});
}

bool TShapeDBFHeader::GetField(int index, uint8_t& include, std::string& name, char& type, int32_t& width,
                               int32_t& decimals) const
{
    // A bad index leaves all the output arguments as they were.
    if (index < 0 || index >= FieldCount()) return false;
    const field& f = fields_[static_cast<size_t>(index)];
    include = f.include;
    name = f.name;
    type = f.type;
    width = f.width;
    decimals = f.decimals;
    return true;
}

TShapeFile::TShapeFile(const std::string& file_name, const TShapeDBFHeader& fields, flavour kind)
    : flavour_(kind), table_(std::make_unique<dbase_writer>())
{
    const fs::path given(file_name);
    const fs::path folder = given.parent_path();
    // The plot tools lower-case the base name; the viewer keeps the name
    // the user typed.
    const std::string stem = given.stem().string();
    base_ = (folder / (kind == flavour::viewer ? stem : lower_case(stem))).string();
    // The three files are written under temporary names and replaced
    // together by Finish; the file named is removed then when its name is
    // not already the set's.
    named_ = file_name;
    for (int i = 0; i < 3; ++i) {
        replacements_[i] = std::make_unique<file_replacement>(base_ + shapefile_extensions[i]);
        if (!replacements_[i]->ready()) {
            error_ = {io_error_code::cannot_write, "Cannot write file \"" + base_ + shapefile_extensions[i] + "\". " +
                                                       replacements_[i]->failure()};
            return;
        }
    }
    std::vector<dbase_field> structure;
    for (int i = 0; i < fields.FieldCount(); ++i) {
        uint8_t include = 0;
        dbase_field f;
        int32_t width = 0, decimals = 0;
        fields.GetField(i, include, f.name, f.type, width, decimals);
        // Skipped fields get no entry in field_types_ either, so AddShape's attributes count the
        // included fields only: with A and C included and B not, attributes[1] belongs to C.
        if (!include) continue;
        f.width = width;
        f.decimals = f.type == 'C' ? 0 : (flavour_ == flavour::viewer && f.type == 'N' ? 9 : decimals);
        structure.push_back(f);
        field_types_.push_back(f.type);
    }
    shp_ = std::fopen(replacements_[0]->temporary().c_str(), "w+b");
    if (!shp_) {
        // Returning here leaves shx_ null, which turns WriteHeader and AddShape into no-ops;
        // Finish then reports the error.
        fail(base_ + ".shp");
        return;
    }
    shx_ = std::fopen(replacements_[1]->temporary().c_str(), "w+b");
    if (!shx_) {
        fail(base_ + ".shx");
        return;
    }
    if (!table_->create(replacements_[2]->temporary(), structure).empty()) fail(base_ + ".dbf");
    // The header's place is kept from the start, so that shapes added
    // before WriteHeader do not lie where Finish writes the header.
    write_header_to(shp_, 0);
    write_header_to(shx_, 0);
}

TShapeFile::~TShapeFile()
{
    // This body runs before the members are destroyed, so both streams are closed by the time
    // replacements_ gives up its temporary files.
    table_.reset();
    if (shx_) std::fclose(shx_);
    if (shp_) std::fclose(shp_);
    // Without a Finish the temporaries go and the old files stay.
}

void TShapeFile::fail(const std::string& file)
{
    // Later failures are often consequences of the first, so only the first is kept. Call this
    // right after the failing operation, while errno still belongs to it.
    if (error_.failed()) return;
    error_ = {io_error_code::cannot_write, "Cannot write file \"" + file + "\". " + std::strerror(errno)};
}

void TShapeFile::write_header_to(std::FILE* file, uint32_t length_words)
{
    std::string h;
    put_be32(h, 9994);
    for (int i = 0; i < 5; ++i) put_le32(h, 0);
    put_be32(h, length_words);
    put_le32(h, 1000);
    put_le32(h, static_cast<uint32_t>(shape_type_));
    for (double v : box_) put_double(h, v);
    // The header is overwritten in place, then the position returns to the end, where AddShape
    // appends and reads its record offset.
    if (std::fseek(file, 0, SEEK_SET) != 0 || !write_all(file, h) || std::fseek(file, 0, SEEK_END) != 0)
        fail(file == shp_ ? shp_name() : base_ + ".shx");
}

void TShapeFile::WriteHeader(int32_t kind)
{
    if (!shp_ || !shx_) return;
    kind_ = kind;
    // The viewer's kind counts by its low seven bits only: 130 becomes 2 and gives type 5, while
    // the other flavour gets 0 for 130.
    shape_type_ = shape_type_of_kind(flavour_ == flavour::viewer ? (kind & 0x7F) : kind);
    std::fill(std::begin(box_), std::end(box_), 0.0);
    write_header_to(shp_, 0);
    write_header_to(shx_, 0);
    // Elements 0, 1 and 4 are the minima of x, y and z, and 2, 3 and 5 their maxima. The measure
    // range in 6 and 7 stays 0, which is the value of every measure written.
    box_[0] = box_[1] = box_[4] = range_reset;
    box_[2] = box_[3] = box_[5] = -range_reset;
}

void TShapeFile::AddShape(int32_t shape_type, const std::vector<xy_point>& points, const std::vector<double>& z,
                          int n, const std::vector<std::string>& attributes)
{
    if (!shp_ || !shx_) return;
    // The count is cut to the shorter of the two arrays, so 5 points with 4 z values give 4; a
    // negative count gives 0.
    n = std::max(0, std::min({n, static_cast<int>(points.size()), static_cast<int>(z.size())}));
    double x_min = range_reset, y_min = range_reset, z_min = range_reset, m_min = range_reset;
    double x_max = -range_reset, y_max = -range_reset, z_max = -range_reset, m_max = -range_reset;
    // The viewer's rings carry no measures: their records end after the Z
    // values, so that readers take them for plain 3D polygons.
    const bool measures = flavour_ != flavour::viewer;
    // Length in 16-bit words, without the record's own 8-byte header. For 5 points the viewer's
    // record has 24 * 5 + 64 = 184 bytes, or 92 words; with measures it has 32 * 5 + 80 = 240
    // bytes, or 120 words. It must change together with the fields written below, or readers lose
    // their place.
    const uint32_t content_words =
        static_cast<uint32_t>(((measures ? 32 : 24) * int64_t{n} + (measures ? 80 : 64)) / 2);
    // Taken before the record is written, as the index needs its start. The first one follows the
    // 100-byte header, so its offset is 50 words.
    const long position = std::ftell(shp_);

    std::string index;
    put_be32(index, static_cast<uint32_t>(position / 2));
    put_be32(index, content_words);
    if (!write_all(shx_, index)) return fail(base_ + ".shx");

    ++records_;
    std::string record;
    put_be32(record, static_cast<uint32_t>(records_));
    put_be32(record, content_words);
    put_le32(record, static_cast<uint32_t>(shape_type));
    const size_t box_at = record.size();
    // The box precedes the points but is known only after the loop, so 32 bytes are reserved here
    // and replaced afterwards.
    record.append(32, '\0');
    // One part, holding all n points and starting at point 0.
    put_le32(record, 1);
    put_le32(record, static_cast<uint32_t>(n));
    put_le32(record, 0);
    for (int i = 0; i < n; ++i) {
        const xy_point& p = points[static_cast<size_t>(i)];
        put_double(record, p.x);
        put_double(record, p.y);
        x_min = std::min(x_min, p.x), x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y), y_max = std::max(y_max, p.y);
        z_min = std::min(z_min, z[static_cast<size_t>(i)]), z_max = std::max(z_max, z[static_cast<size_t>(i)]);
        m_min = std::min(m_min, 0.0), m_max = std::max(m_max, 0.0);
    }
    put_double(record, z_min);
    put_double(record, z_max);
    for (int i = 0; i < n; ++i) put_double(record, z[static_cast<size_t>(i)]);
    if (measures) {
        put_double(record, m_min);
        put_double(record, m_max);
        for (int i = 0; i < n; ++i) put_double(record, m_min);
    }
    std::string box;
    for (double v : {x_min, y_min, x_max, y_max}) put_double(box, v);
    record.replace(box_at, 32, box);
    if (!write_all(shp_, record)) return fail(shp_name());

    box_[0] = std::min(box_[0], x_min), box_[1] = std::min(box_[1], y_min);
    box_[2] = std::max(box_[2], x_max), box_[3] = std::max(box_[3], y_max);
    box_[4] = std::min(box_[4], z_min), box_[5] = std::max(box_[5], z_max);
    box_[6] = std::min(box_[6], m_min), box_[7] = std::max(box_[7], m_max);

    // One row per shape keeps the table in step with the records. Surplus attributes are ignored,
    // missing ones leave their fields unset, and text that is no number is stored as 0 in a field
    // not of type C.
    table_->append_record();
    for (size_t i = 0; i < field_types_.size() && i < attributes.size(); ++i) {
        if (field_types_[i] == 'C')
            table_->set_text(i, attributes[i]);
        else
            table_->set_number(i, str_to_real_def(attributes[i], 0.0));
    }
}

io_error TShapeFile::Finish()
{
    // A repeated call changes nothing and returns the first call's result.
    if (finished_) return error_;
    finished_ = true;
    if (shp_ && shx_) {
        std::fseek(shp_, 0, SEEK_END);
        std::fseek(shx_, 0, SEEK_END);
        // Lengths are in words and include the header: one 5-point viewer shape gives (100 + 8 +
        // 184) / 2 = 146 for the .shp and (100 + 8) / 2 = 54 for the .shx.
        const auto shp_words = static_cast<uint32_t>(std::ftell(shp_) / 2);
        const auto shx_words = static_cast<uint32_t>(std::ftell(shx_) / 2);
        write_header_to(shp_, shp_words);
        write_header_to(shx_, shx_words);
    }
    for (std::FILE** file : {&shp_, &shx_}) {
        if (*file == nullptr) continue;
        // Buffered data may reach the disk only now, so a failed close counts as a failed write
        // and must be seen before the files are replaced.
        if (std::fclose(*file) != 0) fail(file == &shp_ ? shp_name() : base_ + ".shx");
        *file = nullptr;
    }
    if (table_ && !table_->close().empty()) fail(base_ + ".dbf");
    table_.reset();
    if (error_.failed()) {
        // Dropping the replacements uncommitted leaves the old set untouched, even when just one
        // of the three files failed.
        for (auto& r : replacements_) r.reset();
        return error_;
    }
    file_replacement* set[] = {replacements_[0].get(), replacements_[1].get(), replacements_[2].get()};
    std::string failed_file;
    if (const std::string why = commit_replacements(set, failed_file); !why.empty()) {
        error_ = {io_error_code::cannot_write, "Cannot write file \"" + failed_file + "\". " + why};
        return error_;
    }
    std::error_code ec;
    if (fs::path(named_) != fs::path(shp_name()) && fs::exists(fs::symlink_status(named_, ec))) fs::remove(named_, ec);
    return error_;
}
