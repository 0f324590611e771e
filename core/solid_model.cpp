/*
 * Keeps a box of float voxels as one flat array and moves it to and from text. load_from_file and
 * import_ascii read the bytes and pass them to a text loader, which checks the header, sets the
 * lattice, has initialize size the array and fills it through index_of. Model text runs layer,
 * row, column, while the array runs column, row, layer, so readers and writers go through the
 * index. Counts and voxels must agree: after changing nx, ny or nz, call initialize before
 * indexing. Failures come back as an io_error that tests true. The remaining code compares
 * lattices, works on defined voxels and keeps the search sectors, which build_sector_table must
 * set up before sector_of can find one.
 */
#include "core/solid_model.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/grid_object.h"
#include "platform/safe_file_write.h"
#include "platform/thread_policy.h"

namespace {

// Rounds halves to even, then clamps: with 5 nodes, 2.5 gives 2, 3.5 gives 4 and 9.0 gives 4. The
// range is tested on the double, before the cast, because converting a double too large for
// int32_t is undefined.
int32_t clamped_index(double quotient, int32_t count)
{
    const double r = std::nearbyint(quotient);
    if (!(r > 0)) return 0;  // also NaN
    // A count of 0 makes count - 1 negative; the max turns that into index 0, so an empty lattice
    // still yields 0 and the caller must know that there is no node there.
    if (r >= double(count - 1)) return std::max(count - 1, 0);
    return static_cast<int32_t>(r);
}

// Lattice values that went through text or arithmetic can differ in their last digits, so they are
// compared by difference. The tolerance is absolute and does not grow with the size of the
// coordinates.
bool lattice_reals_equal(double a, double b) { return is_negligible(a - b); }

// "nx x ny x nz" with thousand separators.
std::string counts_text(const int32_t counts[3])
{
    return int_to_text_grouped(counts[0]) + " x " + int_to_text_grouped(counts[1]) + " x " +
           int_to_text_grouped(counts[2]);
}

// Reads a text file's numbers one at a time: blanks, tabs and line ends
// before a number are skipped and the number runs to the next blank or
// line end; after a number that ends its record the rest of its line is
// skipped. kind names the file in the messages ("solid model file").
class solid_number_reader {
public:
    // The reader keeps a view of the bytes and a reference to the file name, so both must outlive
    // it.
    solid_number_reader(std::string_view bytes, const std::string& file_name, const char* kind)
        : bytes_(bytes), file_name_(file_name), kind_(kind)
    {
    }

    // The number of lines from here to the end that can still hold a
    // number (an upper bound: every line end, plus a last line without).
    std::size_t lines_left() const
    {
        std::size_t n = 0;
        // CR LF counts once, at its LF; a CR counts only when no LF follows. The text "1\r\n2" has
        // one line end here and gets its second line from the test after the loop.
        for (std::size_t p = pos_; p < bytes_.size(); ++p)
            if (bytes_[p] == '\n' || (bytes_[p] == '\r' && (p + 1 == bytes_.size() || bytes_[p + 1] != '\n'))) ++n;
        if (pos_ < bytes_.size() && bytes_.back() != '\n' && bytes_.back() != '\r') ++n;
        return n;
    }

    // Nothing but blanks and line ends is left.
    bool at_end()
    {
        // This moves the position forward, which does no harm because next_token would skip the
        // same characters before its number.
        skip_blanks_and_line_ends();
        return pos_ >= bytes_.size();
    }

    // The whole token must be a number, so "1.5x" is refused. from_chars takes no leading plus
    // sign, hence its removal first. It does accept "inf" and "nan", so callers that need a finite
    // value test for that themselves.
    io_error read_real(double& value, bool rest_of_line_skipped = true)
    {
        const std::string_view token = next_token(rest_of_line_skipped);
        std::string_view text = token;
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return bad(token, "a number");
        return {};
    }

    // A real that a voxel can hold: finite, and finite once narrowed.
    io_error read_voxel(float& value, bool rest_of_line_skipped = true)
    {
        double wide = 0;
        if (io_error e = read_real(wide, rest_of_line_skipped)) return e;
        value = static_cast<float>(wide);
        if (!std::isfinite(wide))
            return {io_error_code::bad_format, "Line " + int_to_text_grouped(token_line_) + " of " + kind_ + " \"" +
                                                   file_name_ + "\" holds a value that is not a finite number."};
        // A value such as 1e39 is finite as a double but above the largest float, about 3.4e38, so
        // it passes the first test and is caught here with a message of its own.
        if (!std::isfinite(value))
            return {io_error_code::bad_format, "Line " + int_to_text_grouped(token_line_) + " of " + kind_ + " \"" +
                                                   file_name_ + "\" holds a value beyond single precision."};
        return {};
    }

    // The file holds the index of the last node, one less than the count: 99 in the text gives 100
    // nodes. Only whole numbers pass; "99.0" is refused because from_chars stops at the point.
    io_error read_count(int32_t& value)
    {
        const std::string_view token = next_token(true);
        std::string_view text = token;
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int64_t n = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return bad(token, "an integer");
        // The upper bound keeps n + 1 within int32_t.
        if (n < 0 || n >= std::numeric_limits<int32_t>::max())
            return {io_error_code::bad_format, "Line " + int_to_text_grouped(token_line_) + " of " + kind_ + " \"" +
                                                   file_name_ + "\" gives a node count of " + int_to_text(n + 1) +
                                                   "; a model has at least one and fewer than 2,147,483,647."};
        value = static_cast<int32_t>(n + 1);
        return {};
    }

    // The line where the last token began, not the line the reader has moved on to, so that
    // callers can name it in their own messages.
    int64_t token_line() const { return token_line_; }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t'; }
    static bool is_line_end(char c) { return c == '\r' || c == '\n'; }

    // Takes CR LF, a lone CR or a lone LF as one line end. Call it only when standing on one,
    // since it counts a line in any case.
    void skip_line_end()
    {
        if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        ++line_;
    }

    void skip_blanks_and_line_ends()
    {
        for (;;) {
            while (pos_ < bytes_.size() && is_space(bytes_[pos_])) ++pos_;
            if (pos_ < bytes_.size() && is_line_end(bytes_[pos_])) {
                skip_line_end();
                continue;
            }
            break;
        }
    }

    // The token is a view into the text, not a copy. It is empty only when the text has run out,
    // because blanks and line ends are skipped first; bad relies on this to tell a short file from
    // a wrong value.
    std::string_view next_token(bool rest_of_line_skipped)
    {
        skip_blanks_and_line_ends();
        // Noted before the rest of the line is skipped: skip_line_end moves line_ on, and a
        // message would otherwise name the line after the faulty one.
        token_line_ = line_;
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && !is_space(bytes_[pos_]) && !is_line_end(bytes_[pos_])) ++pos_;
        const std::string_view token = bytes_.substr(start, pos_ - start);
        // With the rest skipped, "12.5 note" reads as 12.5 and the next call starts on the
        // following line. Without it, the next call can take another number from the same line.
        if (rest_of_line_skipped) {
            while (pos_ < bytes_.size() && !is_line_end(bytes_[pos_])) ++pos_;
            if (pos_ < bytes_.size()) skip_line_end();
        }
        return token;
    }

    io_error bad(std::string_view token, const char* what) const
    {
        if (token.empty()) {
            std::string kind = kind_;
            // The kind opens this sentence, so its first letter is raised; in the other messages
            // it stands in the middle and stays as given.
            kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
            return {io_error_code::bad_format, kind + " \"" + file_name_ + "\" ends at line " +
                                                   int_to_text_grouped(token_line_) +
                                                   " before all of its values were read."};
        }
        // At most 40 characters are shown, with control characters turned to blanks, so that a
        // binary file cannot flood or break up the message. The unsigned cast keeps bytes of 128
        // and above from comparing as negative.
        std::string shown(token.substr(0, 40));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        return {io_error_code::bad_format, "Line " + int_to_text_grouped(token_line_) + " of " + kind_ + " \"" +
                                               file_name_ + "\" is not " + what + ": \"" + shown + "\"."};
    }

    std::string_view bytes_;
    const std::string& file_name_;
    const char* kind_;
    std::size_t pos_ = 0;
    int64_t line_ = 1;
    int64_t token_line_ = 1;
};

} // namespace

// Each new object reads these settings, even one made only to load a file for a comparison. The
// lattice starts with no nodes. The two increments reach the sector table only when
// build_sector_table runs.
solid_model_object::solid_model_object()
{
    algorithm = read_setting_integer("MOD", "ALGORITHM");
    horizontal_exponent = read_setting_real("MOD", "IDW_HORIZONTAL_EXPONENT");
    vertical_exponent = read_setting_real("MOD", "IDW_VERTICAL_EXPONENT");
    dweight_direction = read_setting_integer("MOD", "DWEIGHT_DIRECTION");
    dweight_strength = read_setting_integer("MOD", "DWEIGHT_STRENGTH");
    all_points = read_setting_boolean("MOD", "IDW_ALL_POINTS");
    horizontal_increment = read_setting_integer("MOD", "IDW_HOR_INCREMENT");
    vertical_increment = read_setting_integer("MOD", "IDW_VERT_INCREMENT");
    horizontal_density = read_setting_integer("SOLID_RESOLUTION", "HORIZONTAL_DENSITY");
    vertical_density = read_setting_integer("SOLID_RESOLUTION", "VERTICAL_DENSITY");
}

// With x_min 100 and spacing 10, x = 125 gives 2.5 and column 2, and x = 135 gives 3.5 and column
// 4. The result is always clamped, so it cannot tell whether x lay inside the model.
int32_t solid_model_object::column_of_x(double x) const { return clamped_index((x - x_min) / x_spacing, nx); }
int32_t solid_model_object::row_of_y(double y) const { return clamped_index((y - y_min) / y_spacing, ny); }
int32_t solid_model_object::layer_of_z(double z) const { return clamped_index((z - z_min) / z_spacing, nz); }

float solid_model_object::get_node(int32_t i, int32_t j, int32_t k) const
{
    // Counts can be set while there are no voxels, as after a load that failed midway, so the
    // empty test is needed besides the index tests. The 0.0 returned is an ordinary value, not a
    // null.
    if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz || voxels.empty()) return 0.0f;
    return voxels[index_of(i, j, k)];
}

void solid_model_object::set_node(int32_t i, int32_t j, int32_t k, float value)
{
    if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz || voxels.empty()) return;
    voxels[index_of(i, j, k)] = value;
}

// Uses the counts already set and drops the old voxels first. A count below 1 is not an error: the
// result is a success with no voxels, which has_voxels shows. The factors are widened before
// multiplying, since 2,000 x 2,000 x 1,000 nodes already exceed int32_t.
io_error solid_model_object::initialize(float value)
{
    status_message("Initializing solid model ...");
    voxels.clear();
    if (nx < 1 || ny < 1 || nz < 1) return {};
    try {
        voxels.assign(std::size_t(nx) * std::size_t(ny) * std::size_t(nz), value);
    } catch (const std::bad_alloc& e) {
        return {io_error_code::out_of_memory,
                std::string(e.what()) + " - creating a solid model of " + int_to_text_grouped(nx) + " x " +
                    int_to_text_grouped(ny) + " x " + int_to_text_grouped(nz) + " nodes"};
    }
    return {};
}

io_error solid_model_object::save_to_file(const std::string& file_name) const
{
    status_message("Saving solid model in " + file_name + " file ...");
    std::string text;
    try {
        const std::size_t count = voxels.size();
        // Only an estimate to save regrowth, allowing for the twelve header lines; the resize
        // below sets the real length.
        text.reserve((count + 12) * 25);
        const auto line = [&text](const std::string& s) {
            text += s;
            text += "\r\n";
        };
        const auto axis = [&](double min, double max, double spacing, int32_t n) {
            line(format_long_real(min));
            line(format_long_real(max));
            line(format_long_real(spacing));
            // Writes the last node's index, to which read_count adds the one back: 100 nodes are
            // written as 99.
            line(std::to_string(int64_t(n) - 1));
        };
        axis(x_min, x_max, x_spacing, nx);
        axis(y_min, y_max, y_spacing, ny);
        axis(z_min, z_max, z_spacing, nz);
        // Every voxel line is as wide as every other, so each layer's lines
        // have their own place in the text and the layers are formatted on
        // threads of their own, each a run of whole layers.
        constexpr std::size_t width = long_real_width + 2;
        // Negative counts become 0 before the conversion to an unsigned type, which would turn
        // them into huge sizes.
        const std::size_t layers = std::size_t(std::max(nz, 0));
        const std::size_t layer_lines = std::size_t(std::max(nx, 0)) * std::size_t(std::max(ny, 0));
        const std::size_t header = text.size();
        // The text gets its full length before any thread starts. From here on it must not be
        // resized, as the threads hold pointers into it.
        text.resize(header + layers * layer_lines * width);
        // A voxel with the bits of the one before it (a model's codes come
        // in runs) takes a copy of its line.
        const auto format_layers = [&](std::size_t first, std::size_t last) {
            // Each run finds its start by arithmetic alone, so the threads write to separate
            // stretches and need no lock. previous_line starts as null in each run, so that no
            // thread copies a line another one may still be writing.
            char* at = text.data() + header + first * layer_lines * width;
            const char* previous_line = nullptr;
            uint32_t previous_bits = 0;
            for (std::size_t k = first; k < last; ++k)
                for (int32_t j = 0; j < ny; ++j)
                    for (int32_t i = 0; i < nx; ++i) {
                        const float value = get_node(i, j, int32_t(k));
                        // Bits are compared rather than values: 0.0 and -0.0 compare equal though
                        // their signs differ, and a NaN never equals itself.
                        const uint32_t bits = std::bit_cast<uint32_t>(value);
                        if (previous_line && bits == previous_bits) {
                            std::memcpy(at, previous_line, width);
                            at += width;
                            continue;
                        }
                        previous_line = at;
                        previous_bits = bits;
                        at = write_long_real(at, value);
                        *at++ = '\r';
                        *at++ = '\n';
                    }
        };
        // Between one and eight threads, and no more than there are layers; the inner max keeps
        // one worker when there are no layers, so that the division below is defined.
        const std::size_t workers = std::min(std::size_t(std::clamp(usable_cores(), 1, 8)), std::max<std::size_t>(layers, 1));
        // Rounded up so that no layer is left over: 10 layers on 4 workers give 3 each, as 0-2,
        // 3-5, 6-8 and 9. The min calls below cut the last runs short or leave them empty, as for
        // 9 layers on 8 workers.
        const std::size_t per_worker = (layers + workers - 1) / workers;
        std::vector<std::thread> helpers;
        for (std::size_t w = 1; w < workers; ++w) {
            const std::size_t first = std::min(layers, w * per_worker), last = std::min(layers, first + per_worker);
            try {
                helpers.emplace_back(format_layers, first, last);
            } catch (const std::system_error&) {
                // When the system gives no further thread, this one formats the run itself, so the
                // file comes out the same, only later.
                format_layers(first, last);
            }
        }
        format_layers(0, std::min(layers, per_worker));
        // The helpers use this function's local variables by reference, so all must have ended
        // before the text is written or the function returns.
        for (std::thread& t : helpers) t.join();
        status_progress(1);
    } catch (const std::bad_alloc& e) {
        return {io_error_code::out_of_memory,
                std::string(e.what()) + " - Unable to save solid model file \"" + file_name + "\""};
    }
    // An empty result means success; otherwise it is the reason, placed at the front of the
    // message.
    const std::string failure = write_file_safely(file_name, text);
    if (!failure.empty())
        return {io_error_code::cannot_write, failure + " - Unable to save solid model file \"" + file_name + "\""};
    return {};
}

io_error solid_model_object::load_from_file(const std::string& file_name)
{
    std::error_code ec;
    // Tested before anything is cleared, so a missing file leaves the model as it was. With the
    // error code given, the test reports trouble as false instead of throwing.
    if (!std::filesystem::is_regular_file(file_name, ec))
        return {io_error_code::not_found, "Error: " + file_name + " solid model does not exist."};
    // One read into one buffer of the file's size.
    std::string bytes;
    if (!read_whole_file(file_name, bytes)) {
        // The read gives only success or failure, so the file is opened once more to choose
        // between the two messages.
        if (!std::ifstream(file_name, std::ios::binary))
            return {io_error_code::cannot_open, "Unable to open solid model file (" + file_name + ")."};
        return {io_error_code::cannot_read, "Unable to read solid model file (" + file_name + ")."};
    }
    return load_from_text(bytes, file_name);
}

io_error solid_model_object::load_from_text(std::string_view bytes, const std::string& file_name)
{
    status_message("Loading solid model from " + file_name + " file ...");
    // Voxels go first, so any error from here on leaves the model without them. The lattice
    // members keep their old values until the whole header has been read and checked.
    voxels.clear();
    solid_number_reader reader(bytes, file_name, "solid model file");
    double header[9];
    int32_t counts[3];
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 3; ++k) {
            double& v = header[axis * 3 + k];
            if (io_error e = reader.read_real(v)) return e;
            // read_real lets "inf" and "nan" through, and a lattice cannot be built on them.
            if (!std::isfinite(v))
                return {io_error_code::bad_format, "The header of solid model file \"" + file_name +
                                                       "\" holds a value that is not a finite number."};
        }
        if (io_error e = reader.read_count(counts[axis])) return e;
    }
    // Every voxel needs a line of its own: the file must hold them before
    // they are allocated.
    const uint64_t wanted = uint64_t(counts[0]) * uint64_t(counts[1]) * uint64_t(counts[2]);
    // Blank lines count as well, so this is an upper bound. A file padded with blank lines can
    // pass here and is then reported by read_voxel when the values run out.
    const std::size_t available = reader.lines_left();
    if (wanted > available)
        return {io_error_code::bad_format, "Solid model file \"" + file_name + "\" is short: its header asks for " +
                                               counts_text(counts) + " nodes, and " +
                                               int_to_text_grouped(int64_t(available)) + " lines follow it."};
    x_min = header[0], x_max = header[1], x_spacing = header[2], nx = counts[0];
    y_min = header[3], y_max = header[4], y_spacing = header[5], ny = counts[1];
    z_min = header[6], z_max = header[7], z_spacing = header[8], nz = counts[2];
    if (io_error e = initialize(0.0f)) return e;
    // Starting values beyond the data, so that the first defined voxel replaces both. A model of
    // nulls alone keeps g_min above g_max, which shows that it has no range.
    g_min = 1e27;
    g_max = -1e27;
    // The loops follow the file, with the column changing fastest. In the array the layer changes
    // fastest, so values cannot simply be appended; index_of puts each in its place.
    for (int32_t k = 0; k < nz; ++k) {
        for (int32_t j = 0; j < ny; ++j) {
            for (int32_t i = 0; i < nx; ++i) {
                float narrowed = 0;
                if (io_error e = reader.read_voxel(narrowed)) {
                    // A half-filled model is not kept. The new lattice stays in the members, so
                    // the counts can be above zero while there are no voxels.
                    voxels.clear();
                    return e;
                }
                voxels[index_of(i, j, k)] = narrowed;
                // Nulls are large negative numbers and would become g_min if they were counted.
                if (!is_null_value(narrowed)) {
                    g_min = std::min(g_min, double(narrowed));
                    g_max = std::max(g_max, double(narrowed));
                }
            }
        }
        status_progress(double(k) / nz);
    }
    return {};
}

// Works through the flat array directly, since positions do not matter here. The result goes to
// the arguments only; the members g_min and g_max keep their values.
void solid_model_object::scan_g_range(double& g_min_out, double& g_max_out) const
{
    status_message("Scanning solid model to determine g-range ...");
    g_min_out = 1e27;
    g_max_out = -1e27;
    for (const float v : voxels) {
        if (is_null_value(v)) continue;
        g_min_out = std::min(g_min_out, double(v));
        g_max_out = std::max(g_max_out, double(v));
    }
}

bool solid_model_object::matches_grid_file(const std::string& grid_file) const
{
    grid_object grid;
    // A returned error tests true, so a grid that cannot be loaded counts as no match and its
    // reason is dropped.
    if (grid.load_from_file(grid_file)) return false;
    return grid_matches_solid(grid, *this);
}

bool grid_matches_solid(const grid_object& grid, const solid_model_object& solid)
{
    // Equal counts, minima and spacings put the nodes at the same places, so the maxima are not
    // compared. The z axis and the values play no part.
    return grid.ncols == solid.nx && grid.nrows == solid.ny && lattice_reals_equal(grid.xmin, solid.x_min) &&
           lattice_reals_equal(grid.ymin, solid.y_min) && lattice_reals_equal(grid.xspacing, solid.x_spacing) &&
           lattice_reals_equal(grid.yspacing, solid.y_spacing);
}

bool solids_match(const solid_model_object& a, const solid_model_object& b)
{
    return a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && lattice_reals_equal(a.x_min, b.x_min) &&
           lattice_reals_equal(a.y_min, b.y_min) && lattice_reals_equal(a.z_min, b.z_min) &&
           lattice_reals_equal(a.x_spacing, b.x_spacing) && lattice_reals_equal(a.y_spacing, b.y_spacing) &&
           lattice_reals_equal(a.z_spacing, b.z_spacing);
}

bool grid_file_matches_solid_file(const std::string& grid_file, const std::string& solid_file)
{
    grid_object grid;
    // The grid is loaded first, so when it fails the solid, which is read with all of its voxels,
    // need not be loaded.
    if (grid.load_from_file(grid_file)) return false;
    solid_model_object solid;
    if (solid.load_from_file(solid_file)) return false;
    return grid_matches_solid(grid, solid);
}

// Returns true once the voxels are rounded and false for an increment that is zero or not finite.
// It indexes without testing, so the voxels must fill the lattice. g_min and g_max are not
// updated.
bool solid_model_object::round_nodes(double increment)
{
    status_message("Rounding model ...");
    // A zero or undefined increment has no multiples: the voxels stay.
    if (increment == 0 || !std::isfinite(increment)) return false;
    for (int32_t k = 0; k < nz; ++k) {
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                float& v = voxels[index_of(i, j, k)];
                // With increment 0.25, 1.4 becomes 5.6 steps, then 6, then 1.5. Halves go to the
                // even multiple: with increment 5, 12.5 gives 10. A null is passed over because
                // rounding could shift its value.
                if (!is_null_value(v)) v = static_cast<float>(increment * std::nearbyint(double(v) / increment));
            }
        status_progress(double(k) / nz);
    }
    return true;
}

// Each position counts by its voxel's value: 1 at x = 0 and 3 at x = 10 give 30 / 4 = 7.5. The
// three outputs are written only when the result is true.
bool solid_model_object::centroid(double& x, double& y, double& z) const
{
    if (voxels.empty()) return false;
    double s = 0, sx = 0, sy = 0, sz = 0;
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t k = 0; k < nz; ++k) {
                const double v = voxels[index_of(i, j, k)];
                if (is_null_value(v)) continue;
                s += v;
                sx += v * x_of_column(i);
                sy += v * y_of_row(j);
                sz += v * z_of_layer(k);
            }
    // Negative values can cancel positive ones, so the sum may be near zero even with many defined
    // voxels; dividing by it would give a meaningless position.
    if (is_negligible(s)) return false;
    x = sx / s;
    y = sy / s;
    z = sz / s;
    return true;
}

// Clears only what the last search found; the counts and angle ranges stay. Any real distance is
// below 1e27, so the first point to fall in a sector takes it.
void search_sector_table::reset()
{
    for (int32_t a = 0; a < azimuth_count; ++a)
        for (int32_t b = 0; b < inclination_count; ++b) {
            sectors[a][b].distance = 1e27;
            sectors[a][b].point_index = -1;
        }
}

bool search_sector_table::sector_of(double azimuth, double inclination, int32_t& a, int32_t& b) const
{
    if (horizontal_increment <= 0 || vertical_increment <= 0) return false;
    // Written as negated comparisons so that a NaN angle is refused too. Exactly 90 is refused
    // because the ranges leave out their upper end.
    if (!(azimuth >= 0) || !(inclination >= -90) || !(inclination < 90)) return false;
    // Inclination sectors count down from straight up. With both increments at 30, azimuth 65
    // gives a = 2 (60 to 90), and inclination 20 gives 70 / 30, rounded up to 3, less 1, so b = 2
    // (0 to 30).
    a = static_cast<int32_t>(std::floor(azimuth / horizontal_increment));
    b = static_cast<int32_t>(std::ceil((90.0 - inclination) / vertical_increment)) - 1;
    // The quotients may land one off at a bound: the ranges decide.
    for (int32_t da = -1; da <= 1; ++da)
        for (int32_t db = -1; db <= 1; ++db) {
            const int32_t ta = a + da, tb = b + db;
            if (ta < 0 || ta >= azimuth_count || tb < 0 || tb >= inclination_count) continue;
            const search_sector& s = sectors[ta][tb];
            if (s.azimuth_from <= azimuth && azimuth < s.azimuth_to && s.inclination_from <= inclination &&
                inclination < s.inclination_to) {
                a = ta;
                b = tb;
                return true;
            }
        }
    // Reached when whole sectors do not fill the circle: an increment of 50 gives 7 sectors ending
    // at 350, so azimuth 355 has none. a and b then hold only the first estimate and must not be
    // used.
    return false;
}

// Run this after changing either increment and before searching. The table takes copies of the
// increments, so that sector_of divides by the same values from which the ranges were made.
void solid_model_object::build_sector_table()
{
    sectors.horizontal_increment = horizontal_increment;
    sectors.vertical_increment = vertical_increment;
    // Whole-number division counts full sectors only, and the cap keeps the index inside the
    // array. An increment of 45 gives 8 sectors; 5 would ask for 72 and get 36, covering just 0 to
    // 180 degrees.
    sectors.azimuth_count = horizontal_increment > 0 ? std::min(360 / horizontal_increment, 36) : 0;
    sectors.inclination_count = vertical_increment > 0 ? std::min(180 / vertical_increment, 18) : 0;
    for (int32_t a = 0; a < sectors.azimuth_count; ++a)
        for (int32_t b = 0; b < sectors.inclination_count; ++b) {
            search_sector& s = sectors.sectors[a][b];
            s.azimuth_from = a * horizontal_increment;
            s.azimuth_to = (a + 1) * horizontal_increment;
            s.inclination_from = 90 - (b + 1) * vertical_increment;
            s.inclination_to = 90 - b * vertical_increment;
        }
    // Must follow the new counts, because reset clears only as many sectors as they name.
    sectors.reset();
}

void azimuth_inclination_length(double dx, double dy, double dz, double& azimuth, double& inclination,
                                double& length)
{
    double from_vertical = 0;
    vector_to_azimuth({dx, dy, dz}, azimuth, from_vertical, length);
    // Rounding can leave dz / length just beyond 1, where asin gives NaN, hence the clamp. The
    // factor turns radians into degrees: dz 1 with length 2 gives 30. The angle from
    // vector_to_azimuth is not used.
    inclination = length > 0 ? std::asin(std::clamp(dz / length, -1.0, 1.0)) * 57.2957795131 : 0.0;
}

io_error solid_model_object::import_ascii_text(std::string_view text, const std::string& input_file,
                                               double default_value, uint64_t most_voxels)
{
    voxels.clear();
    solid_number_reader reader(text, input_file, "ASCII XYZG file");
    // x min, x max, y min, y max, z min, z max, then the three spacings.
    double h[9];
    for (double& v : h) {
        if (io_error e = reader.read_real(v)) return e;
        if (!std::isfinite(v))
            return {io_error_code::bad_format, "Line " + int_to_text_grouped(reader.token_line()) +
                                                   " of ASCII XYZG file \"" + input_file +
                                                   "\" holds a header value that is not a finite number."};
    }
    const char* axis_names[3] = {"x", "y", "z"};
    int32_t counts[3];
    for (int a = 0; a < 3; ++a) {
        const double min = h[2 * a], max = h[2 * a + 1], spacing = h[6 + a];
        // A spacing of zero makes this infinite or NaN; the negated tests in the next line refuse
        // both, so no separate test is needed before dividing.
        const double steps = std::nearbyint((max - min) / spacing);
        if (!(spacing > 0) || !(steps >= 0) || steps >= double(std::numeric_limits<int32_t>::max() - 1))
            return {io_error_code::bad_format, "The header of ASCII XYZG file \"" + input_file + "\" gives no " +
                                                   axis_names[a] +
                                                   " lattice: the spacing must be above 0 and the maximum at "
                                                   "or above the minimum."};
        // Both ends are nodes, so 0 to 100 with spacing 10 gives 10 steps and 11 nodes.
        counts[a] = static_cast<int32_t>(steps) + 1;
    }
    const uint64_t wanted = uint64_t(counts[0]) * uint64_t(counts[1]) * uint64_t(counts[2]);
    if (wanted > most_voxels)
        return {io_error_code::bad_format, "ASCII XYZG file \"" + input_file + "\" asks for " + counts_text(counts) +
                                               " nodes, more than " +
                                               int_to_text_grouped(int64_t(most_voxels)) + "."};
    x_min = h[0], x_max = h[1], x_spacing = h[6], nx = counts[0];
    y_min = h[2], y_max = h[3], y_spacing = h[7], ny = counts[1];
    z_min = h[4], z_max = h[5], z_spacing = h[8], nz = counts[2];
    // Nodes that no point reaches keep the default value.
    if (io_error e = initialize(static_cast<float>(default_value))) return e;
    // Asking for the end before each record lets blank lines close the file quietly, while a
    // record that breaks off partway is still an error.
    while (!reader.at_end()) {
        double p[3];
        float g = 0;
        io_error e;
        // The rest of the line is kept after x, y and z because the next number stands there;
        // read_voxel then drops whatever follows g. The loop stops at the first error, so that a
        // later read cannot replace it.
        for (int n = 0; n < 3 && !e; ++n) e = reader.read_real(p[n], false);
        if (!e) e = reader.read_voxel(g);
        if (e) {
            voxels.clear();
            return e;
        }
        // Nearest node by plain rounding; points off the lattice are left out.
        const double fi = std::nearbyint((p[0] - x_min) / x_spacing);
        const double fj = std::nearbyint((p[1] - y_min) / y_spacing);
        const double fk = std::nearbyint((p[2] - z_min) / z_spacing);
        // Tested as doubles, before the casts, so that a point far away cannot overflow the index.
        // When several points round to the same node, the last one in the file stays.
        if (fi >= 0 && fi < nx && fj >= 0 && fj < ny && fk >= 0 && fk < nz)
            voxels[index_of(int32_t(fi), int32_t(fj), int32_t(fk))] = g;
    }
    return {};
}

io_error solid_model_object::import_ascii(const std::string& input_file, const std::string& output_file,
                                          double default_value)
{
    io_error failure;
    std::string bytes;
    // opened is set by the read and tells a file that could not be opened from one that failed
    // while being read.
    if (bool opened = false; !read_whole_file(input_file, bytes, opened)) {
        failure = opened ? io_error{io_error_code::cannot_read, "Unable to read ASCII XYZG file \"" + input_file + "\""}
                         : io_error{io_error_code::cannot_open, "Unable to open ASCII XYZG file \"" + input_file + "\""};
    } else {
        failure = import_ascii_text(bytes, input_file, default_value);
    }
    // The output file is touched only after the whole input has been read without error. The
    // filled model stays in this object afterwards.
    if (!failure) failure = save_to_file(output_file);
    if (failure) failure.text += " -  Error importing a solid model, check the file format.";
    return failure;
}
