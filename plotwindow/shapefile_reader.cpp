/*
 * Decodes a shapefile held whole in memory into one flat list of blocks and writes that list out
 * as a plot. Creating a reader loads the bytes, checks the header and attaches the attribute table
 * if one parses; the records stay undecoded until ReadShapes walks them. A multipoint or part
 * block is followed directly by its points, and the plot writers find their way by that order
 * alone. The converter opens its reader on creation, and Convert reads the records, picks symbols,
 * polylines or polyfills by the header's shape type and finishes the plot. Failures travel back as
 * io_error values, not exceptions.
 */
#include "plotwindow/shapefile_reader.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/error_object.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "platform/dbase_table.h"
#include "platform/safe_file_write.h"
#include "plotfile/diagram_writer.h"
#include "core/shapefile_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t header_length = 100;

// Assembles the value byte by byte, so the result does not depend on the host's byte order.
// Neither this nor the two readers below check the range: callers compare the offset with the file
// or record length first.
int32_t le32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}
// Record headers are big-endian while the rest of what is read here is little-endian. Bytes 00 00
// 00 0A read as 0x0A000000 by le32 and become 10 after the swap.
int32_t be32(const std::string& b, size_t at) { return static_cast<int32_t>(swap_bytes32(uint32_t(le32(b, at)))); }
// Doubles in the file start at offsets that need not be multiples of 8, such as 36, so the bytes
// are copied out instead of being read through a cast pointer. The copy keeps the host's byte
// order, which must be little-endian like the file's.
double le64(const std::string& b, size_t at)
{
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

// Type 0 is refused here, although single records of type 0 are accepted later. Type 28 passes,
// but read_record has no case for it, so such a file fails at its first record of that type.
bool known_header_type(int32_t type)
{
    switch (type) {
    case 1: case 3: case 5: case 8: case 11: case 13: case 15: case 18: case 21: case 23: case 25: case 28:
        return true;
    default:
        return false;
    }
}

} // namespace

TShapeReader::~TShapeReader() = default;

io_result<std::unique_ptr<TShapeReader>> TShapeReader::Create(const std::string& file_name)
{
    return Create(file_name, program_run_context());
}

io_result<std::unique_ptr<TShapeReader>> TShapeReader::Create(const std::string& file_name, run_context& context)
{
    const fs::path given(file_name);
    const std::string base = (given.parent_path() / given.stem()).string();
    context.status("Opening " + base + ".shp");
    std::string shp;
    if (!read_whole_file(file_name, shp))
        return io_error{io_error_code::cannot_open, "Cannot open file \"" + file_name + "\"."};
    context.status("Opening " + base + ".dbf");
    std::string dbf_name;
    std::error_code ec;
    // Both spellings are tried because file names may be case-sensitive; the first one found wins.
    for (const char* extension : {".dbf", ".DBF"})
        if (fs::is_regular_file(base + extension, ec)) {
            dbf_name = base + extension;
            break;
        }
    std::string dbf;
    bool dbf_read = true;
    if (!dbf_name.empty()) dbf_read = read_whole_file(dbf_name, dbf);
    io_result<std::unique_ptr<TShapeReader>> reader = FromBytes(std::move(shp), dbf, file_name);
    if (!reader.ok()) return reader;
    // No table file at all is silent. One that is found but cannot be read, is empty or does not
    // parse gives a warning, and the shapes remain usable without it.
    if (!dbf_name.empty() && (!dbf_read || !reader.value->has_table()))
        context.warn("Error loading DBF [" + base + ".dbf" + "]");
    return reader;
}

io_result<std::unique_ptr<TShapeReader>> TShapeReader::FromBytes(std::string shp, const std::string& dbf,
                                                                const std::string& name)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<TShapeReader> reader(new TShapeReader);
    reader->name_ = name;
    reader->bytes_ = std::move(shp);
    if (io_error failed = reader->read_header()) return failed;
    if (!dbf.empty()) {
        auto table = std::make_unique<dbase_reader>();
        // An empty result from open_bytes means success. Otherwise table_ stays null, which
        // has_table reports, and the reader is still returned.
        if (table->open_bytes(dbf, name).empty()) reader->table_ = std::move(table);
    }
    return reader;
}

io_error TShapeReader::read_header()
{
    if (bytes_.size() < header_length)
        return {io_error_code::bad_format, "\"" + name_ + "\" is not a shapefile: it is shorter than its header."};
    const int32_t type = le32(bytes_, 32);
    if (!known_header_type(type))
        return {io_error_code::bad_format, "Error: Invalid ShapeType " + std::to_string(type) + " (\"" + name_ + "\")"};
    shape_type_ = type & 0xFF;
    // The file stores x min, y min, x max, y max, while bounds_ holds min and max in pairs per
    // axis; hence the indexes 0, 2, 1, 3.
    bounds_[0] = le64(bytes_, 36);
    bounds_[2] = le64(bytes_, 44);
    bounds_[1] = le64(bytes_, 52);
    bounds_[3] = le64(bytes_, 60);
    const bool has_z = type == 11 || type == 13 || type == 15 || type == 18;
    // -1e27 in both z bounds marks a file type without z; 0 would look like a real height.
    bounds_[4] = has_z ? le64(bytes_, 68) : -1e27;
    bounds_[5] = has_z ? le64(bytes_, 76) : -1e27;
    // The count goes from -1, no header accepted yet, to 0.
    records_ = 0;
    return {};
}

// Meant to be called once per reader: blocks and the record count are added to what is there, not
// reset. After an error the blocks of the earlier records remain in the list.
io_result<int32_t> TShapeReader::ReadShapes()
{
    size_t at = header_length;
    int32_t number = 0;
    // About a block per point: a point takes at least 16 bytes of the
    // file, and 24 with its z.
    if (bytes_.size() > header_length) blocks_.reserve(blocks_.size() + (bytes_.size() - header_length) / 24);
    while (at < bytes_.size()) {
        // Records are numbered by their position in the file, for the messages; the number stored
        // in the record header is not read.
        ++number;
        const std::string where = "\"" + name_ + "\": record " + std::to_string(number);
        if (bytes_.size() - at < 8)
            return io_error{io_error_code::bad_format, where + ": the record header is cut off."};
        // The content length counts 16-bit words and excludes the 8-byte record header. In a
        // 228-byte file with a record at 100, start is 108 and 120 bytes are left: 60 words just
        // fit, 61 are refused. Holding it in 64 bits keeps the doubling from overflowing.
        const int64_t words = be32(bytes_, at + 4);
        const size_t start = at + 8;
        if (words < 0 || static_cast<uint64_t>(words) * 2 > bytes_.size() - start)
            return io_error{io_error_code::bad_format,
                            where + ": its content length " + std::to_string(words) + " runs past the end of the file."};
        const size_t length = static_cast<size_t>(words) * 2;
        if (io_error failed = read_record(start, length, number)) return failed;
        // Null shapes are counted too, so the number of records can be above zero while the block
        // list is empty.
        ++records_;
        at = start + length;
    }
    return records_;
}

// Offsets inside are relative to start, the first byte of the content, where the shape type lies.
// Each case checks the length it needs before reading, since ReadShapes has only made sure that
// the whole content lies within the file.
io_error TShapeReader::read_record(size_t start, size_t length, int32_t number)
{
    const std::string where = "\"" + name_ + "\": record " + std::to_string(number);
    const auto bad = [&](const std::string& why) { return io_error{io_error_code::bad_format, where + ": " + why}; };
    if (length < 4) return bad("it has no shape type.");
    const int32_t type = le32(bytes_, start);
    // A null shape gives nothing; a record of another type than the
    // file's is read by its own type.
    if (type == 0) return {};
    const auto need = [&](uint64_t bytes) { return bytes <= length; };
    shape_block b;
    b.shape_type = type;
    switch (type) {
    case 1:
    case 21:
    case 11:
        if (!need(type == 11 ? 28 : 20)) return bad("the point is cut off.");
        b.kind = type == 11 ? shape_block_kind::point_z : shape_block_kind::point;
        b.x = le64(bytes_, start + 4);
        b.y = le64(bytes_, start + 12);
        if (type == 11) {
            b.z = le64(bytes_, start + 20);
            shape_block_head h;
            // The measure is the optional tail of a type 11 record: 28 bytes are enough for x, y
            // and z, and a record shorter than 36 gets a measure of 0.
            h.m = need(36) ? le64(bytes_, start + 28) : 0.0;
            b.head = static_cast<int32_t>(heads_.size());
            heads_.push_back(h);
        }
        blocks_.push_back(b);
        return {};
    case 8:
    case 18: {
        if (!need(40)) return bad("the multipoint header is cut off.");
        const int32_t n = le32(bytes_, start + 36);
        // The z section follows the points and opens with 16 bytes of z range, which are skipped.
        // With 3 points z_at is 88, the z values start at 104, and a type 18 record needs 128
        // bytes. A negative count is turned away in the next test before z_at is used.
        const uint64_t z_at = 40 + 16 * uint64_t(uint32_t(n));
        if (n < 0 || !need(z_at + (type == 18 ? 16 + 8 * uint64_t(n) : 0)))
            return bad(std::to_string(n) + " points do not fit the record.");
        b.kind = shape_block_kind::multipoint;
        shape_block_head h;
        for (int k = 0; k < 4; ++k) h.box[k] = le64(bytes_, start + 4 + 8 * k);
        b.head = static_cast<int32_t>(heads_.size());
        heads_.push_back(h);
        b.point_count = n;
        blocks_.push_back(b);
        for (int32_t i = 0; i < n; ++i) {
            shape_block p;
            p.kind = type == 18 ? shape_block_kind::xyz : shape_block_kind::xy;
            p.x = le64(bytes_, start + 40 + 16 * size_t(i));
            p.y = le64(bytes_, start + 48 + 16 * size_t(i));
            if (type == 18) p.z = le64(bytes_, start + z_at + 16 + 8 * size_t(i));
            blocks_.push_back(p);
        }
        return {};
    }
    case 3:
    case 5:
    case 23:
    case 25:
    case 13:
    case 15: {
        if (!need(44)) return bad("the part header is cut off.");
        const int32_t parts = le32(bytes_, start + 36);
        const int32_t n = le32(bytes_, start + 40);
        if (parts < 0 || n < 0) return bad("negative part or point counts.");
        // Sums are in 64 bits so that huge counts cannot wrap round and pass the check. For 2
        // parts and 7 points, points_at is 52 and z_at 164; with z the record needs 164 + 16 + 56
        // = 236 bytes.
        const uint64_t points_at = 44 + 4 * uint64_t(parts);
        const uint64_t z_at = points_at + 16 * uint64_t(n);
        const bool z = type == 13 || type == 15;
        if (!need(z_at + (z ? 16 + 8 * uint64_t(n) : 0)))
            return bad(std::to_string(parts) + " parts of " + std::to_string(n) + " points do not fit the record.");
        // Allocated only after the counts are known to fit, so a corrupt count cannot ask for more
        // than the record could hold. The extra last entry is the point count, which lets every
        // part end where the next one starts.
        std::vector<int32_t> first(static_cast<size_t>(parts) + 1);
        for (int32_t i = 0; i < parts; ++i) {
            first[size_t(i)] = le32(bytes_, start + 44 + 4 * size_t(i));
            // Starts may repeat but not go back. That keeps each count below from being negative
            // and each point index under n.
            if (first[size_t(i)] < 0 || first[size_t(i)] > n || (i > 0 && first[size_t(i)] < first[size_t(i) - 1]))
                return bad("part " + std::to_string(i + 1) + " starts at point " + std::to_string(first[size_t(i)]) +
                           ", outside the record's points or before the part ahead of it.");
        }
        first[size_t(parts)] = n;
        for (int32_t i = 0; i < parts; ++i) {
            const int32_t count = first[size_t(i) + 1] - first[size_t(i)];
            // Two equal starts make an empty part, which leaves no block.
            if (count == 0) continue;
            shape_block part;
            part.kind = shape_block_kind::part;
            part.shape_type = type;
            part.point_count = count;
            // Only part 0 carries the record's box and part count. Later parts keep head at -1,
            // for which head() throws.
            if (i == 0) {
                shape_block_head h;
                for (int k = 0; k < 4; ++k) h.box[k] = le64(bytes_, start + 4 + 8 * k);
                h.part_count = parts;
                h.first_part = first[0];
                part.head = static_cast<int32_t>(heads_.size());
                heads_.push_back(h);
            }
            blocks_.push_back(part);
            for (int32_t j = first[size_t(i)]; j < first[size_t(i) + 1]; ++j) {
                shape_block p;
                p.kind = z ? shape_block_kind::xyz : shape_block_kind::xy;
                p.x = le64(bytes_, start + points_at + 16 * size_t(j));
                p.y = le64(bytes_, start + points_at + 8 + 16 * size_t(j));
                if (z) p.z = le64(bytes_, start + z_at + 16 + 8 * size_t(j));
                blocks_.push_back(p);
            }
        }
        return {};
    }
    default:
        return {io_error_code::bad_format,
                "ShapeType " + std::to_string(type) + ", is not handled by the ShapeFileReader (" + where + ")"};
    }
}

// ------------------------------------------------------------ conversion

namespace {

using shape_style = shape_to_plot_options;

bool is_point_type(int32_t t) { return t == 1 || t == 8 || t == 11 || t == 18 || t == 21; }
bool is_line_type(int32_t t) { return t == 3 || t == 13 || t == 23; }
bool is_polygon_type(int32_t t) { return t == 5 || t == 15 || t == 25; }

// Symbols are sized from the diagonal of the header's bounds: bounds of 300 by 400 with a
// symbol_size of 0.01 give 5 plot units.
void write_points(diagram_object& out, const TShapeReader& reader, const shape_style& style)
{
    const double size = std::hypot(reader.x_max() - reader.x_min(), reader.y_max() - reader.y_min()) *
                        style.symbol_size;
    symbol_fields symbol;
    symbol.Index = static_cast<uint16_t>(style.symbol_number);
    symbol.Line = TLineTypeRec{0, 1, style.symbol_colour};
    symbol.Width = symbol.Height = size;
    symbol.Angle = 90;
    for (const shape_block& b : reader.blocks()) {
        // These blocks are only heads and have no position of their own; their points come as
        // blocks after them.
        if (b.kind == shape_block_kind::multipoint || b.kind == shape_block_kind::part) continue;
        // Written as a negated range test so that NaN coordinates, which fail every comparison,
        // are skipped along with the huge ones.
        if (!(b.x > -1e27 && b.x < 1e27 && b.y > -1e27 && b.y < 1e27)) continue;
        out.write_symbol(0, xy_point{b.x, b.y}, symbol, true);
    }
}

// Each part with its points: the polyline or polyfill of the part.
template <typename Write>
void for_each_part(diagram_object& out, const TShapeReader& reader, Write write)
{
    const std::vector<shape_block>& blocks = reader.blocks();
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind != shape_block_kind::part) continue;
        out.points.Clear();
        double last_z = 0;
        size_t j = i + 1;
        for (; j < blocks.size() && j <= i + size_t(blocks[i].point_count); ++j) {
            out.points.Add(xy_point{blocks[j].x, blocks[j].y});
            last_z = blocks[j].z;
        }
        write(blocks[i], last_z);
        out.points.Clear();
        // Continues after the part's points. A part at index 4 with 3 points uses 5 to 7, j stops
        // at 8, i becomes 7 and the loop's increment moves on to 8.
        i = j - 1;
    }
}

} // namespace

// A missing file or a bad header fails here; a bad record shows up only in Convert.
io_result<std::unique_ptr<TShape2Vsk>> TShape2Vsk::Create(const shape_to_plot_options& options,
                                                           run_context& context)
{
    std::unique_ptr<TShape2Vsk> converter(new TShape2Vsk);
    converter->options_ = options;
    converter->output_ = options.output_file;
    auto reader = TShapeReader::Create(options.shp_name, context);
    if (!reader.ok()) return reader.error;
    converter->reader_ = std::move(reader.value);
    return converter;
}

io_result<std::unique_ptr<TShape2Vsk>> TShape2Vsk::Create()
{
    return Create(read_shape_to_plot_options(), program_run_context());
}

// The shapefile is read and its type judged before the output is opened, so a bad or empty one
// never touches the output file.
io_result<bool> TShape2Vsk::Convert()
{
    const io_result<int32_t> read = reader_->ReadShapes();
    if (!read.ok()) return read.error;
    if (read.value == 0) return false;
    const int32_t type = reader_->shape_type();
    if (!is_point_type(type) && !is_line_type(type) && !is_polygon_type(type)) return false;
    const shape_style& style = options_;
    std::unique_ptr<diagram_object> out;
    // The constructor reports failure by throwing; it is turned into an io_error here to match the
    // other failures.
    try {
        out = std::make_unique<diagram_object>(1, output_);
    } catch (const std::exception& e) {
        return io_error{io_error_code::cannot_open, e.what()};
    }
    if (!out->has_plot()) return false;
    if (is_point_type(type)) {
        write_points(*out, *reader_, style);
    } else if (is_line_type(type)) {
        const polyline_fields base{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1.0,
                                   .CaptionOpaque = false, .CaptionBackground = 16777215, .CaptionSpacing = 1000.0,
                                   .Z = 0, .Smoothing = 0, .AppendageType = 0, .AppendageSize = 1.0,
                                   .AppendageSpacing = 1000.0, .SymbolNumber = 1};
        for_each_part(*out, *reader_, [&](const shape_block&, double last_z) {
            polyline_fields line = base;
            // A polyline has one Z for its whole length, so it takes that of the part's last
            // point. The header's type decides, not the record's: in a file of type 3 the value is
            // 0 even for a type 13 record.
            line.Z = type == 13 ? last_z : 0.0;
            out->write_polyline(0, style.line, line, true);
        });
    } else {
        polyfill_fields fill;
        fill.Border = true;
        fill.PatternLineType = TLineTypeRec{0, 1, style.foreground};
        fill.PatternNumber = static_cast<int16_t>(style.fill_pattern);
        fill.PatternSize = style.fill_density;
        fill.BackgroundColour = style.background;
        // Fill type 1 fills with the background colour alone. Type 2 draws the pattern and fills
        // behind it unless the background is 16777215, white; other types leave just the border.
        fill.FillBackground = style.fill_type == 1 || (style.fill_type == 2 && style.background != 16777215);
        fill.PatternFill = style.fill_type == 2;
        for_each_part(*out, *reader_, [&](const shape_block&, double) { out->write_polyfill(0, style.line, fill, true); });
    }
    out->finish(true, false, 1.0);
    return true;
}

io_result<bool> shape_to_plot(const shape_to_plot_options& options, run_context& context)
{
    auto converter = TShape2Vsk::Create(options, context);
    if (!converter.ok()) return converter.error;
    return converter.value->Convert();
}

// False covers both a failure and a shapefile with nothing to convert; callers that must tell them
// apart need the overload returning io_result.
bool shape_to_plot()
{
    run_context& context = program_run_context();
    const io_result<bool> converted = shape_to_plot(read_shape_to_plot_options(), context);
    context.error(converted.error);
    return converted.ok() && converted.value;
}
