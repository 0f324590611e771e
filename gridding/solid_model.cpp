/*
 * Turns coordinates into node indices, holds the voxel array, compares lattices, and reads and
 * writes the text form of a model. A load goes from the path to the bytes to load_from_text, which
 * pulls nine header reals, three counts and then the voxels through mod_number_reader. The lattice
 * members change once the header has passed its checks, and initialize then sizes the voxels from
 * the new counts. Saving emits the values in the order that loading expects: layer, then row, then
 * column.
 */
#include "gridding/solid_model.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>

#include "core/geometry.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "gridding/grid_object.h"
#include "platform/safe_file_write.h"

namespace {

int32_t clamped_index(double quotient, int32_t count)
{
    const double r = std::nearbyint(quotient);
    if (!(r > 0)) return 0;  // also NaN
    // With a count of 0 this branch returns 0, not -1; get_node and set_node still reject that
    // index through their own range tests.
    if (r >= double(count - 1)) return std::max(count - 1, 0);
    return static_cast<int32_t>(r);
}

// Only the difference is tested, so the tolerance is the same absolute amount for coordinates near
// 0.5 and near 500,000.
bool lattice_reals_equal(double a, double b) { return is_negligible(a - b); }

// Reads the model file's numbers one at a time: blanks, tabs and line
// ends before a number are skipped, the number runs to the next blank or
// line end, and the rest of its line is skipped.
class mod_number_reader {
public:
    // The reader keeps a view of the bytes and a reference to the name, so both must outlive it.
    mod_number_reader(std::string_view bytes, const std::string& file_name) : bytes_(bytes), file_name_(file_name) {}

    // The number of lines from here to the end that can still hold a
    // number (an upper bound: every line end, plus a last line without).
    std::size_t lines_left() const
    {
        // A CR LF pair is counted once, at its LF, and a lone CR counts by itself. The text
        // "1\r\n2\r3" gives 3: the pair, the lone CR and the unended last line.
        std::size_t n = 0;
        for (std::size_t p = pos_; p < bytes_.size(); ++p)
            if (bytes_[p] == '\n' || (bytes_[p] == '\r' && (p + 1 == bytes_.size() || bytes_[p + 1] != '\n'))) ++n;
        if (pos_ < bytes_.size() && bytes_.back() != '\n' && bytes_.back() != '\r') ++n;
        return n;
    }

    io_error read_real(double& value)
    {
        const std::string_view token = next_token();
        std::string_view text = token;
        // from_chars takes a minus sign but no plus sign, so a leading plus is removed first. The
        // end pointer is then compared with the end of the token, which refuses text such as
        // "12abc".
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return bad(token, "a number");
        return {};
    }

    io_error read_count(int32_t& value)
    {
        // The file holds the highest node index, not the count: 99 in the file gives 100 nodes,
        // and -1 is refused because it would mean none.
        const std::string_view token = next_token();
        std::string_view text = token;
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int64_t n = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
        if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return bad(token, "an integer");
        // The upper test keeps n + 1 within int32_t for the cast below.
        if (n < 0 || n >= std::numeric_limits<int32_t>::max())
            return {io_error_code::bad_format, "Line " + int_to_text_grouped(token_line_) + " of solid model file \"" +
                                                   file_name_ + "\" gives a node count of " + int_to_text(n + 1) +
                                                   "; a model has at least one and fewer than 2,147,483,647."};
        value = static_cast<int32_t>(n + 1);
        return {};
    }

private:
    static bool is_space(char c) { return c == ' ' || c == '\t'; }
    static bool is_line_end(char c) { return c == '\r' || c == '\n'; }

    void skip_line_end()
    {
        // CR, LF and CR LF are each taken as one line end, so line_ grows by one for any of them.
        if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
        if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
        ++line_;
    }

    std::string_view next_token()
    {
        // Leaves pos_ at the start of the following line, so lines_left can be called between
        // reads. The line "  100 nodes" yields "100", and an empty token is returned only when the
        // data has run out.
        for (;;) {
            while (pos_ < bytes_.size() && is_space(bytes_[pos_])) ++pos_;
            if (pos_ < bytes_.size() && is_line_end(bytes_[pos_])) {
                skip_line_end();
                continue;
            }
            break;
        }
        // Noted before the line end is consumed; afterwards line_ already names the next line, and
        // a message would point one line too far.
        token_line_ = line_;
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && !is_space(bytes_[pos_]) && !is_line_end(bytes_[pos_])) ++pos_;
        const std::string_view token = bytes_.substr(start, pos_ - start);
        while (pos_ < bytes_.size() && !is_line_end(bytes_[pos_])) ++pos_;
        if (pos_ < bytes_.size()) skip_line_end();
        return token;
    }

    io_error bad(std::string_view token, const char* what) const
    {
        // An empty token means end of data, since next_token passes over blank lines. A lone plus
        // sign is not empty here and gets the second message.
        if (token.empty())
            return {io_error_code::bad_format,
                    "Solid model file \"" + file_name_ + "\" ends at line " + int_to_text_grouped(token_line_) +
                        " before all of its values were read."};
        // Cutting the token to 40 characters and blanking control characters keeps the message
        // short and on one line. The unsigned cast leaves bytes above 127 alone where char is
        // signed.
        std::string shown(token.substr(0, 40));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        return {io_error_code::bad_format, "Line " + int_to_text_grouped(token_line_) + " of solid model file \"" +
                                               file_name_ + "\" is not " + what + ": \"" + shown + "\"."};
    }

    std::string_view bytes_;
    const std::string& file_name_;
    std::size_t pos_ = 0;
    int64_t line_ = 1;
    int64_t token_line_ = 1;
};

} // namespace

// The options are copied when the object is made, so a later change of the settings does not reach
// it.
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

// With x_min 100, x_spacing 10 and nx 5, an x of 124 gives 2.4 and so column 2, while 90 gives
// column 0.
int32_t solid_model_object::column_of_x(double x) const { return clamped_index((x - x_min) / x_spacing, nx); }
int32_t solid_model_object::row_of_y(double y) const { return clamped_index((y - y_min) / y_spacing, ny); }
int32_t solid_model_object::layer_of_z(double z) const { return clamped_index((z - z_min) / z_spacing, nz); }

float solid_model_object::get_node(int32_t i, int32_t j, int32_t k) const
{
    // index_of checks nothing, and a j equal to ny would land on a voxel of the next column. The
    // value returned outside is a defined 0.0, not null, so callers cannot detect an outside index
    // by a null test.
    if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz || voxels.empty()) return 0.0f;
    return voxels[index_of(i, j, k)];
}

void solid_model_object::set_node(int32_t i, int32_t j, int32_t k, float value)
{
    // The empty test covers counts that were set without a call to initialize.
    if (i < 0 || i >= nx || j < 0 || j >= ny || k < 0 || k >= nz || voxels.empty()) return;
    voxels[index_of(i, j, k)] = value;
}

io_error solid_model_object::initialize(float value)
{
    status_message("Initializing solid model ...");
    // The old voxels go first, so a failed allocation leaves an empty model. A count below 1 also
    // ends with no voxels, but without an error.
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
        // Room for the twelve header lines and the voxels at 25 bytes a line; it is an estimate,
        // and the string still grows if lines are longer.
        text.reserve((count + 12) * 25);
        const auto line = [&text](const std::string& s) {
            text += s;
            text += "\r\n";
        };
        const auto axis = [&](double min, double max, double spacing, int32_t n) {
            line(format_long_real(min));
            line(format_long_real(max));
            line(format_long_real(spacing));
            // Writes the highest index, which read_count turns back into the count.
            line(std::to_string(int64_t(n) - 1));
        };
        axis(x_min, x_max, x_spacing, nx);
        axis(y_min, y_max, y_spacing, ny);
        axis(z_min, z_max, z_spacing, nz);
        // Memory runs along z fastest while the file runs along x fastest, so the array cannot be
        // written straight through. With nx 2, ny 1 and nz 2 the file order is voxels 0, 2, 1, 3.
        for (int32_t k = 0; k < nz; ++k) {
            for (int32_t j = 0; j < ny; ++j)
                for (int32_t i = 0; i < nx; ++i) line(format_long_real(get_node(i, j, k)));
            status_progress(double(k) / nz);
        }
    } catch (const std::bad_alloc& e) {
        return {io_error_code::out_of_memory,
                std::string(e.what()) + " - Unable to save solid model file \"" + file_name + "\""};
    }
    const std::string failure = write_file_safely(file_name, text);
    if (!failure.empty())
        return {io_error_code::cannot_write, failure + " - Unable to save solid model file \"" + file_name + "\""};
    return {};
}

io_error solid_model_object::load_from_file(const std::string& file_name)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_name, ec))
        return {io_error_code::not_found, "Error: " + file_name + " solid model does not exist."};
    // Binary mode passes the line ends on unchanged, and the reader handles them itself.
    std::ifstream in(file_name, std::ios::binary);
    if (!in) return {io_error_code::cannot_open, "Unable to open solid model file (" + file_name + ")."};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return {io_error_code::cannot_read, "Unable to read solid model file (" + file_name + ")."};
    return load_from_text(bytes.view(), file_name);
}

io_error solid_model_object::load_from_text(std::string_view bytes, const std::string& file_name)
{
    status_message("Loading solid model from " + file_name + " file ...");
    // From here on a failure leaves no voxels, although the lattice members keep their old values
    // until the header has been accepted.
    voxels.clear();
    mod_number_reader reader(bytes, file_name);
    double header[9];
    int32_t counts[3];
    for (int axis = 0; axis < 3; ++axis) {
        for (int k = 0; k < 3; ++k) {
            double& v = header[axis * 3 + k];
            if (io_error e = reader.read_real(v)) return e;
            // from_chars also accepts "inf" and "nan", so finiteness needs its own test.
            if (!std::isfinite(v))
                return {io_error_code::bad_format, "The header of solid model file \"" + file_name +
                                                       "\" holds a value that is not a finite number."};
        }
        if (io_error e = reader.read_count(counts[axis])) return e;
    }
    // Every voxel needs a line of its own: the file must hold them before
    // they are allocated.
    const uint64_t wanted = uint64_t(counts[0]) * uint64_t(counts[1]) * uint64_t(counts[2]);
    // Blank lines are counted too, so a file that passes this test can still run out; read_real
    // reports it then.
    const std::size_t available = reader.lines_left();
    if (wanted > available)
        return {io_error_code::bad_format, "Solid model file \"" + file_name + "\" is short: its header asks for " +
                                               int_to_text_grouped(counts[0]) + " x " + int_to_text_grouped(counts[1]) +
                                               " x " + int_to_text_grouped(counts[2]) + " nodes, and " +
                                               int_to_text_grouped(int64_t(available)) + " lines follow it."};
    x_min = header[0], x_max = header[1], x_spacing = header[2], nx = counts[0];
    y_min = header[3], y_max = header[4], y_spacing = header[5], ny = counts[1];
    z_min = header[6], z_max = header[7], z_spacing = header[8], nz = counts[2];
    if (io_error e = initialize(0.0f)) return e;
    // The start values are reversed, so the first defined voxel replaces both; a model of nulls
    // keeps them.
    g_min = 1e27;
    g_max = -1e27;
    for (int32_t k = 0; k < nz; ++k) {
        for (int32_t j = 0; j < ny; ++j) {
            for (int32_t i = 0; i < nx; ++i) {
                double value = 0;
                if (io_error e = reader.read_real(value)) {
                    voxels.clear();
                    return e;
                }
                // The null test and the range use the narrowed value, which is what the voxel
                // holds, so the range agrees with scan_g_range.
                const float narrowed = static_cast<float>(value);
                voxels[index_of(i, j, k)] = narrowed;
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

// Works from the voxels as they are now and leaves the members g_min and g_max alone, which
// describe the last load.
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
    // The returned error tests true on failure, so a grid that does not load counts as no match.
    if (grid.load_from_file(grid_file)) return false;
    return grid_matches_solid(grid, *this);
}

bool grid_matches_solid(const grid_object& grid, const solid_model_object& solid)
{
    // The maxima are not compared: minimum, spacing and count already fix where the nodes lie.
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
    if (grid.load_from_file(grid_file)) return false;
    solid_model_object solid;
    if (solid.load_from_file(solid_file)) return false;
    return grid_matches_solid(grid, solid);
}
