// GRID_IMPORT and the readers of the XYZ, bitmap, ESRI, older native,
// Surfer 6 and Surfer 7 formats (see grid_import.h).
#include "gridtools/grid_import.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "commands/program_routines.h"
#include "core/geometry.h"
#include "core/raster/raster.h"
#include "commands/declared_options.h"
#include "core/run_context.h"
#include "gridding/grid_map.h"
#include "gridtools/grid_import_parse.h"
#include "gridtools/routine_ids.h"
#include "gridtools/surfer7_grid.h"
#include "platform/safe_file_write.h"

using namespace grid_import_text;

namespace {

// Wraps a message as a bad_format error, the code the readers give when a file's content cannot be
// used; run and read_input pick other codes for files that are missing or unreadable.
io_error import_failure(const std::string& text) { return {io_error_code::bad_format, text}; }

// A lattice of ncols x nrows nodes, all of value.
io_error make_import_grid(std::unique_ptr<grid_object>& grid, const grid_dimensions& d, double value)
{
    // The dimensions may come straight from a file's header, so the allocation can fail on a large
    // lattice. Any standard exception here becomes an out_of_memory error, and the reset keeps a
    // half-built grid from being left in the caller's pointer.
    try {
        grid = std::make_unique<grid_object>();
        grid->set_dimensions(d);
        grid->initialize(value);
    } catch (const std::exception& e) {
        grid.reset();
        return {io_error_code::out_of_memory, e.what()};
    }
    return {};
}

// The maximum is the coordinate of the last node, which lies n - 1 spacings from the first: xmin
// 10, spacing 5 and 4 columns give xmax 25. The counts are narrowed to 32 bits here, so callers
// pass them through counts_fit first.
grid_dimensions lattice(double xmin, double ymin, double xspacing, double yspacing, int64_t ncols, int64_t nrows)
{
    return {xmin, xmin + double(ncols - 1) * xspacing, xspacing, int32_t(ncols),
            ymin, ymin + double(nrows - 1) * yspacing, yspacing, int32_t(nrows)};
}

// Counts a file can describe: each at least 1 and below 2^31, their
// product at most max_nodes.
bool counts_fit(int64_t ncols, int64_t nrows, int64_t max_nodes)
{
    // Dividing max_nodes by nrows bounds the product without computing it, so two large counts
    // cannot overflow. With max_nodes 10 and nrows 3, at most 3 columns pass. The test of nrows >=
    // 1 must stay ahead of the division.
    return ncols >= 1 && nrows >= 1 && ncols <= INT32_MAX && nrows <= INT32_MAX && ncols <= max_nodes / nrows;
}

std::string counts_text(int64_t ncols, int64_t nrows)
{
    return std::to_string(ncols) + " x " + std::to_string(nrows);
}

}  // namespace

// Counts computed from a header's reals, which may lie beyond any integer.
std::string real_counts_text(double ncols, double nrows)
{
    // A double near its upper limit prints as more than 300 digits; snprintf cuts the text to the
    // 79 characters that fit and still terminates it.
    char text[80];
    std::snprintf(text, sizeof text, "%.0f x %.0f", ncols, nrows);
    return text;
}

namespace {

} // namespace

namespace {

using grid_import_row = option_field<grid_import_options>;
// Each row ties a section and key to the member it fills. The same table serves
// read_grid_import_options and the key declaration below, so an option added here is both read and
// declared. The rectangle's limits and the 2D switch come from sections other than GRID_IMPORT.
constexpr grid_import_row grid_import_fields[] = {
    {"GRID_IMPORT", "INPUT_FILE", &grid_import_options::input_file},
    {"GRID_IMPORT", "OUTPUT_FILE", &grid_import_options::output_file},
    {"GRID_IMPORT", "INPUT_FORMAT", &grid_import_options::input_format},
    {"RECTANGLE_DIMENSIONS", "X_MIN", &grid_import_options::x_min},
    {"RECTANGLE_DIMENSIONS", "X_MAX", &grid_import_options::x_max},
    {"RECTANGLE_DIMENSIONS", "Y_MIN", &grid_import_options::y_min},
    {"RECTANGLE_DIMENSIONS", "Y_MAX", &grid_import_options::y_max},
    {"GRID_IMPORT", "BITMAP_NORMALIZE", &grid_import_options::normalize},
    {"GRID_IMPORT", "BITMAP_NORMALIZE_MIN", &grid_import_options::normalize_min},
    {"GRID_IMPORT", "BITMAP_NORMALIZE_MAX", &grid_import_options::normalize_max},
    {"GRID_IMPORT", "DEM_TYPE", &grid_import_options::dem_type},
    {"GRID_IMPORT", "DEM_METRIC_OUTPUT", &grid_import_options::dem_metric_output},
    {"GRID_IMPORT", "DEM_DEFAULT_METHOD", &grid_import_options::dem_default_method},
    {"GRID_IMPORT", "DEFAULT_Z", &grid_import_options::default_z},
    {"GRIDMAP", "2D", &grid_import_options::two_d},
};

// A namespace-scope object, so the registration happens during static initialisation, without a
// call from the command's code.
const option_table_registration grid_import_table("grid import", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, grid_import_fields);
    return keys;
});

} // namespace

grid_import_options read_grid_import_options() { return read_table(grid_import_fields); }

// Starting with the program's run context lets read_bytes and read_input post status and progress
// even when run, which replaces the pointer, was not called.
grid_import_object::grid_import_object(const grid_import_options& options)
    : grid_import_options(options), context_(&program_run_context())
{
}

// Copies no options and reads none: the base part keeps its default state until the caller sets
// the members.
grid_import_object::grid_import_object(no_settings) : context_(&program_run_context()) {}

// Stores a node and widens the grid's z range to include it. A node outside the lattice is
// ignored. Values at or below the threshold are stored but kept out of the range. The first
// counted value sets both ends, so whatever zmin and zmax held before does not matter: 5, 2, 9 end
// as zmin 2 and zmax 9. The seeding depends on first_value being set to true before each import.
void grid_import_object::set_node_tracked(int32_t column, int32_t row, double value)
{
    if (!grid || column < 0 || row < 0 || column >= grid->ncols || row >= grid->nrows) return;
    grid->set_node(column, row, value);
    if (value > -9.99999e26) {
        if (first_value) {
            grid->zmin = grid->zmax = value;
            first_value = false;
        } else if (value > grid->zmax) {
            grid->zmax = value;
        } else if (value < grid->zmin) {
            grid->zmin = value;
        }
    }
}

// Clears the previous result, hands the bytes to the reader of the format and leaves the outcome
// in the grid member. Clearing first lets one object read several inputs in turn without mixing
// their z ranges.
io_error grid_import_object::read_bytes(int32_t format, std::string_view bytes)
{
    namespace F = grid_import_format;
    grid.reset();
    first_value = true;
    io_error e;
    switch (format) {
    case F::ascii_xyz: e = import_ascii_xyz(bytes); break;
    case F::dem: e = import_dem(bytes); break;
    case F::gxf: e = import_gxf(bytes); break;
    case F::ov7: e = import_ov7(bytes); break;
    // Both Surfer codes share one reader, which tells binary from text by the file's first four
    // bytes and not by the code chosen.
    case F::surfer_6:
    case F::surfer_ascii: e = import_surfer_6(bytes); break;
    case F::surfer_7: e = import_surfer_7(bytes); break;
    case F::esri_ascii: e = import_esri(bytes); break;
    default:
        e = {io_error_code::not_supported, "Error: Grid import format " + std::to_string(format) + " is not known."};
    }
    // A reader can fail after it has created the grid and filled part of it; dropping it here
    // means a failed read leaves no grid behind.
    if (e) grid.reset();
    return e;
}

io_error grid_import_object::read_input()
{
    // A bitmap is opened by name through load_picture_file, not parsed from bytes, so it bypasses
    // read_bytes and repeats that method's clearing before the read and its cleanup after a
    // failure.
    if (input_format == grid_import_format::bitmap) {
        grid.reset();
        first_value = true;
        io_error e = import_bitmap();
        if (e) grid.reset();
        return e;
    }
    std::string bytes;
    if (!read_whole_file(input_file, bytes))
        return {io_error_code::cannot_read, "Error: Unable to read the file " + input_file + "."};
    return read_bytes(input_format, bytes);
}

io_error grid_import_object::run(datasheet_grid* sheet, run_context& context)
{
    context_ = &context;
    std::error_code ec;
    // The overload with an error code reports a failed lookup as false instead of throwing. A
    // directory is refused with the same message as a missing file.
    if (!std::filesystem::is_regular_file(input_file, ec))
        return {io_error_code::not_found, "Error: Input file (" + input_file + ") does not exist."};
    if (output_file.empty()) return {io_error_code::bad_value, "Error: No output file specified."};
    if (io_error e = read_input()) return e;
    if (!grid) return {};
    // The z range is copied out before the grid is released, since the map object below needs it
    // for its contours.
    const double z_min = grid->zmin, z_max = grid->zmax;
    const io_error saved = grid->save_to_file(output_file);
    // Releases the nodes before the map is made; from here on the map options carry the name of
    // the saved file instead. The release comes before the test of saved, so it also happens when
    // saving failed.
    grid.reset();
    if (saved) return saved;

    grid_based_map_object map;
    map.z_min = z_min;
    map.z_max = z_max;
    // When this returns false the run ends without an error: the converted grid has already been
    // saved and stays, and just the map is not made.
    if (!map.confirm_contours(two_d != 0)) return {};
    grid_map_options o = read_map_options(two_d != 0, output_file);
    o.plot_symbols = false;
    o.plot_labels = false;
    o.include_faults = false;
    o.picture_name.clear();
    if (!map.make_map(sheet, o)) return told_failure();
    return {};
}

io_error grid_import_object::import_ascii_xyz(std::string_view bytes)
{
    context_->status("Converting " + input_file + " (ASCII/XYZ) to " + output_file + " ...");
    line_cursor lines{bytes};
    double h[6];
    for (double& v : h) {
        std::string_view l;
        if (!lines.next(l) || !parse_leading_real(l, v))
            return import_failure("Error: " + input_file + " does not begin with the six header lines of an XYZ grid" +
                                  line_place(input_file, lines.line));
    }
    // The header order is minimum and maximum x, minimum and maximum y, then the two spacings.
    const double xmin = h[0], xmax = h[1], ymin = h[2], ymax = h[3], xs = h[4], ys = h[5];
    // The comparisons are written negated so that a NaN, for which every comparison is false, is
    // refused along with zero and negative spacings.
    if (!(xs > 0) || !(ys > 0) || !(xmax >= xmin) || !(ymax >= ymin))
        return import_failure("Error: The XYZ header of " + input_file +
                              " needs positive spacings and maximum coordinates not below the minimum ones.");
    // The extent is rounded to whole spacings, and one is added because nodes sit at both ends: 0
    // to 90 at spacing 30 gives 4 nodes. Rounding absorbs small errors in decimal spacings.
    const double fc = std::nearbyint((xmax - xmin) / xs) + 1, fr = std::nearbyint((ymax - ymin) / ys) + 1;
    // A sparse file may give fewer points than nodes, but not a lattice
    // out of all proportion to its size.
    const int64_t max_nodes = int64_t(bytes.size()) * 16 + 65536;
    // The limit on the reals is tested before the casts, because converting a NaN, an infinity or
    // a huge real to int64_t is undefined. A file of 1000 bytes may describe up to 81536 nodes.
    if (!(fc < 4e9 && fr < 4e9) || !counts_fit(int64_t(fc), int64_t(fr), max_nodes))
        return import_failure("Error: The XYZ header of " + input_file + " gives " +
                              real_counts_text(fc, fr) + " nodes, more than a file of its size describes.");
    if (io_error e = make_import_grid(grid, lattice(xmin, ymin, xs, ys, int64_t(fc), int64_t(fr)), default_z)) return e;
    // The header's own maxima replace those lattice computed, so the grid keeps the extent the
    // file states.
    grid->xmax = xmax;
    grid->ymax = ymax;

    // The points are read as tokens, separated by commas as well, starting where the header's line
    // cursor stopped. The line number moves on by one so that messages name the line of the first
    // point.
    token_cursor t{bytes, ","};
    t.pos = lines.pos;
    t.line = lines.line + 1;
    for (;;) {
        std::string_view tok;
        // Running out of tokens is the normal end here, at the start of a point; running out
        // between x and z is an error.
        if (!t.next(tok)) break;
        const int64_t line = t.line;
        double p[3];
        for (int k = 0; k < 3; ++k) {
            if (k > 0 && !t.next(tok))
                return import_failure("Error: The point of line " + std::to_string(line) + " lacks its " +
                                      (k == 1 ? "y and z" : "z") + " value" + line_place(input_file, t.line));
            if (!parse_real(tok, p[k]))
                return import_failure("Error: \"" + std::string(tok.substr(0, 40)) + "\" is not a number" +
                                      line_place(input_file, t.line));
        }
        // Whatever follows the z value on its line is ignored, so extra columns do not shift the
        // next point.
        t.skip_line();
        // Each point goes to its nearest node. With xmin 0 and spacing 10, x = 14 gives column 1
        // and x = -6 gives -1, which is dropped. The range is tested on the reals, before the
        // casts to int32_t. When several points round to one node the last one stays, and nodes
        // without a point keep default_z.
        const double ci = std::nearbyint((p[0] - xmin) / xs), rj = std::nearbyint((p[1] - ymin) / ys);
        if (ci >= 0 && rj >= 0 && ci < grid->ncols && rj < grid->nrows) set_node_tracked(int32_t(ci), int32_t(rj), p[2]);
    }
    return {};
}

io_error grid_import_object::import_bitmap()
{
    context_->status("Converting " + input_file + " (bitmap) to " + output_file + " (grid model) ...");
    io_result<QImage> loaded = load_picture_file(input_file);
    if (!loaded.ok() || loaded.value.isNull()) {
        context_->status("ERROR: Unable to load file [" + input_file + "].");
        return {io_error_code::bad_format, "ERROR: Unable to load file [" + input_file + "]." +
                                               (loaded.ok() ? std::string() : " " + loaded.error.text)};
    }
    // One known format with 32 bits a pixel is what lets the lambda below read a scan line as an
    // array of QRgb.
    QImage image = loaded.value.format() == QImage::Format_ARGB32 ? loaded.value
                                                                   : loaded.value.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // The spacing divides by w - 1 and h - 1, so a single row or column would divide by zero.
    if (w < 2 || h < 2)
        return import_failure("Error: The image " + input_file + " is " + counts_text(w, h) +
                              " pixels; a grid needs at least 2 x 2.");
    const auto pixel = [&image, h](int i, int j) {
        return uint32_t(reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - j))[i]);
    };
    double lowest = 0, highest = 0;
    // Scaling needs the lowest and highest value of the whole picture, hence a separate pass
    // before any node is set.
    if (normalize) {
        context_->status("Scanning image to compute z-range ...");
        lowest = highest = pixel(0, 0);
        for (int i = 0; i < w; ++i) {
            for (int j = 0; j < h; ++j) {
                const double v = pixel(i, j);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
            context_->progress(double(i + 1) / w);
        }
    }
    const double xs = std::fabs(x_max - x_min) / (w - 1), ys = std::fabs(y_max - y_min) / (h - 1);
    if (io_error e = make_import_grid(grid, {x_min, x_max, xs, w, y_min, y_max, ys, h}, 0.0)) return e;
    context_->status("Converting pixels ...");
    const double span = std::fabs(normalize_max - normalize_min);
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const double v = pixel(i, j);
            double z = v;
            // A picture of one colour has no range: every node takes the
            // normalising minimum.
            if (normalize) z = highest > lowest ? span * (v - lowest) / (highest - lowest) + normalize_min : normalize_min;
            set_node_tracked(i, j, z);
        }
        context_->progress(double(i + 1) / w);
    }
    return {};
}

io_error grid_import_object::import_esri(std::string_view bytes)
{
    context_->status("Reading ESRI Header: " + input_file);
    std::string with_points;
    // A comma is taken as a decimal sign, so "1,5" reads as 1.5. The changed copy must live as
    // long as the function, because bytes, and the header values cut from it, are views into it.
    if (bytes.find(',') != std::string_view::npos) {
        with_points.assign(bytes);
        for (char& c : with_points)
            if (c == ',') c = '.';
        bytes = with_points;
    }
    const auto fail = [this](const std::string& message) {
        return import_failure("Error: " + message + " (" + input_file + ")");
    };
    line_cursor lines{bytes};
    static const char* const keywords[6] = {"ncols", "nrows", "xllcorner", "yllcorner", "cellsize", "nodata_value"};
    std::string_view values[6];
    // The keywords must come in this order, one a line; the rest of the line after the keyword is
    // its value.
    for (int k = 0; k < 6; ++k) {
        std::string_view l;
        if (!lines.next(l)) return fail("not a valid ESRI ASCIIGRID");
        std::size_t at = 0;
        if (!contains_ci(l, keywords[k], at))
            return fail("Line " + std::to_string(k + 1) + ", missing " + keywords[k]);
        values[k] = trim(l.substr(at + std::strlen(keywords[k])));
    }
    if (lines.at_end()) return fail("not a valid ESRI ASCIIGRID");
    int64_t ncols = 0, nrows = 0;
    double reals[3];
    for (int k = 0; k < 2; ++k)
        if (!parse_int(values[k], k == 0 ? ncols : nrows))
            return fail("Line " + std::to_string(k + 1) + ", " + keywords[k] + " \"" + std::string(values[k]) +
                        "\" is not an integer");
    // Fills reals with the lower left x, the lower left y and the cell size, in that order.
    for (int k = 2; k < 5; ++k)
        if (!parse_real(values[k], reals[k - 2]))
            return fail("Line " + std::to_string(k + 1) + ", " + keywords[k] + " \"" + std::string(values[k]) +
                        "\" is not a number");
    // Every node needs at least one character and a separator.
    const int64_t max_nodes = int64_t(bytes.size() - lines.pos) / 2 + 1;
    if (!counts_fit(ncols, nrows, max_nodes))
        return fail("Line 1, ncols x nrows (" + counts_text(ncols, nrows) + ") is more than the file holds");
    const double cell = reals[2];
    if (!(cell > 0)) return fail("Line 5, cellsize must be positive");
    // Kept as text because no-data values are recognised by their spelling: a token equal to this
    // text leaves the node at default_z.
    const std::string no_data(values[5]);
    // The header gives the outer corner of the lower left cell, while nodes lie at cell centres,
    // hence the half cell: a corner at 100 with cell size 10 puts the first node at 105.
    if (io_error e = make_import_grid(
            grid, lattice(reals[0] + cell / 2, reals[1] + cell / 2, cell, cell, ncols, nrows), default_z))
        return e;
    context_->status("Reading grid data...");
    // The values run row by row from the top, in order across the lines,
    // however the file breaks them (a grid row a line, wrapped rows, one
    // value a line).
    token_cursor t{bytes.substr(lines.pos), ","};
    t.line = lines.line + 1;
    int64_t read = 0;
    // The line of the last value read, so that the message for a file that ends early points at
    // the data and not past them.
    int64_t last_line = lines.line;
    std::string_view tok;
    // The file's first row is the northern one, so filling starts at row nrows - 1 and ends at row
    // 0, which lies at ymin.
    for (int64_t row = nrows - 1; row >= 0; --row) {
        for (int64_t col = 0; col < ncols; ++col) {
            if (!t.next(tok))
                return fail("Line " + std::to_string(last_line) + ", the data end after " + std::to_string(read) +
                            " of the " + std::to_string(ncols * nrows) + " values of " + counts_text(ncols, nrows) +
                            " nodes");
            double v = default_z;
            if (tok != no_data && !parse_real(tok, v))
                return fail("Line " + std::to_string(t.line) + ", \"" + std::string(tok.substr(0, 40)) +
                            "\" is not a number");
            grid->set_node(int32_t(col), int32_t(row), v);
            last_line = t.line;
            ++read;
        }
        context_->progress(double(nrows - row) / double(nrows));
    }
    return {};
}

io_error grid_import_object::import_ov7(std::string_view bytes)
{
    context_->status("Converting " + input_file + " (Orvane/7) to " + output_file + " (Orvane) ...");
    line_cursor lines{bytes};
    std::string_view l;
    if (!lines.next(l) || trim(l) != "O7") return import_failure("Error: Header does not contain \"O7\" flag." + line_place(input_file, 1));
    double h[7];
    for (double& v : h)
        if (!lines.next(l) || !parse_leading_real(l, v))
            return import_failure("Error: The header of " + input_file + " is not complete" +
                                  line_place(input_file, lines.line));
    // The counts are read as reals like the rest of the header, so they must be tested for being
    // whole: 10.0 passes and 10.5 is refused. The bound of 4e9 also turns away infinities before
    // the casts.
    const double fc = h[5], fr = h[6];
    // One value per line: the nodes cannot outnumber the lines left.
    const int64_t max_nodes = int64_t(bytes.size() - lines.pos) / 2 + 1;
    if (!(fc == std::floor(fc) && fr == std::floor(fr) && fc >= 1 && fr >= 1 && fc < 4e9 && fr < 4e9) ||
        !counts_fit(int64_t(fc), int64_t(fr), max_nodes))
        return import_failure("Error: The header of " + input_file + " gives " + real_counts_text(fc, fr) +
                              " nodes, more than the file holds" + line_place(input_file, 7));
    const int64_t ncols = int64_t(fc), nrows = int64_t(fr);
    if (io_error e = make_import_grid(grid, lattice(h[1], h[2], h[3], h[4], ncols, nrows), 0.0)) return e;
    // The values run column by column, each from ymin upwards, unlike the row order of the ESRI
    // and Surfer 6 readers. Swapping the loops would scramble every lattice that has more than one
    // row and column.
    for (int32_t i = 0; i < ncols; ++i) {
        for (int32_t j = 0; j < nrows; ++j) {
            double v = 0;
            if (!lines.next(l))
                return import_failure("Error: " + input_file + " ends after " + std::to_string(int64_t(i) * nrows + j) +
                                      " of its " + std::to_string(ncols * nrows) + " node values.");
            if (!parse_leading_real(l, v))
                return import_failure("Error: \"" + std::string(trim(l).substr(0, 40)) + "\" is not a number" +
                                      line_place(input_file, lines.line));
            set_node_tracked(i, j, v);
        }
        context_->progress(double(i + 1) / double(ncols));
    }
    return {};
}

io_error grid_import_object::import_surfer_6(std::string_view bytes)
{
    context_->status("Reading Surfer Header: " + input_file);
    const bool binary = bytes.substr(0, 4) == "DSBB";
    if (!binary && bytes.substr(0, 4) != "DSAA")
        return import_failure(input_file + " is not a valid surfer grid.");
    int64_t nx = 0, ny = 0;
    double hd[6] = {};
    token_cursor t{bytes};
    // The binary header is 56 bytes: 4 for the tag, 4 for two 16-bit counts and 48 for six
    // doubles. The nodes follow at once.
    std::size_t data_at = 56;
    if (binary) {
        context_->status("Converting " + input_file + " (Surfer/Binary) to " + output_file + " (Orvane) ...");
        if (bytes.size() < 56)
            return import_failure(input_file + ": the Surfer header ends at byte offset " +
                                  std::to_string(bytes.size()) + " of its 56.");
        int16_t n16[2];
        // Copied with memcpy because the bytes carry no alignment guarantee for these types; the
        // values are taken in the machine's own byte order.
        std::memcpy(n16, bytes.data() + 4, 4);
        std::memcpy(hd, bytes.data() + 8, 48);
        nx = n16[0];
        ny = n16[1];
    } else {
        context_->status("Converting " + input_file + " (Surfer/Ascii) to " + output_file + " (Orvane) ...");
        std::string_view tok;
        t.next(tok);  // DSAA
        for (int k = 0; k < 8; ++k) {
            double v = 0;
            if (!t.next(tok) || !parse_real(tok, v))
                return import_failure(input_file + ": the Surfer header is not complete" + line_place(input_file, t.line));
            if (k < 2 && v != std::floor(v))
                return import_failure(input_file + ": the grid size \"" + std::string(tok) + "\" is not an integer" +
                                      line_place(input_file, t.line));
            // A count too large for a plausible grid, infinity included, becomes -1 instead of
            // going through an undefined cast; the test for at least 2 nodes then refuses it.
            if (k == 0) nx = v < 1e10 && v > -1e10 ? int64_t(v) : -1;
            else if (k == 1) ny = v < 1e10 && v > -1e10 ? int64_t(v) : -1;
            else hd[k - 2] = v;
        }
    }
    if (nx < 2 || ny < 2)
        return import_failure(input_file + ": a Surfer grid of " + counts_text(nx, ny) +
                              " nodes has no spacing (at least 2 x 2 are needed).");
    // In a binary file each node takes exactly 4 bytes, so this bound is also what keeps the
    // memcpy in the loop below inside the buffer: 80 bytes leave room for 6 nodes. In a text file
    // the min keeps the unsigned subtraction from wrapping if the cursor stands past the end.
    const int64_t max_nodes =
        binary ? int64_t(bytes.size() - 56) / 4 : int64_t(bytes.size() - std::min(bytes.size(), t.pos)) / 2 + 1;
    if (!counts_fit(nx, ny, max_nodes))
        return import_failure(input_file + ": the Surfer header gives " + counts_text(nx, ny) +
                              " nodes, more than the file holds" +
                              (binary ? std::string(" (byte offset 4)") : line_place(input_file, 2)));
    // The header gives extents and counts, so the spacing is derived: 0 to 100 with 11 columns
    // gives 10.
    const double xs = (hd[1] - hd[0]) / double(nx - 1), ys = (hd[3] - hd[2]) / double(ny - 1);
    if (io_error e = make_import_grid(grid, {hd[0], hd[1], xs, int32_t(nx), hd[2], hd[3], ys, int32_t(ny)}, default_z))
        return e;
    // Rows run from ymin upwards and each row from xmin, so file order and grid order agree and no
    // flip is needed.
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            double v = 0;
            if (binary) {
                float f = 0;
                std::memcpy(&f, bytes.data() + data_at, 4);
                data_at += 4;
                v = f;
            } else {
                std::string_view tok;
                if (!t.next(tok))
                    return import_failure(input_file + " ends after " + std::to_string(int64_t(j) * nx + i) + " of its " +
                                          std::to_string(nx * ny) + " node values.");
                if (!parse_real(tok, v))
                    return import_failure("\"" + std::string(tok.substr(0, 40)) + "\" is not a number" +
                                          line_place(input_file, t.line));
            }
            // Replaced before the node is stored, so that set_node_tracked does not take the large
            // value as zmax.
            if (v > 1.7e38) v = NULL_NODE;
            set_node_tracked(i, j, v);
        }
        context_->progress(double(j + 1) / double(ny));
    }
    return {};
}

io_error grid_import_object::import_surfer_7(std::string_view bytes)
{
    context_->status("Reading Surfer Header: " + input_file);
    TSurfer7_grid s7;
    // The result has three cases: an error, passed on as it is; false, when the bytes end before
    // both sections were found; and true, when the grid is complete.
    const io_result<bool> read = s7.read_bytes(bytes, input_file);
    if (!read.ok()) return read.error;
    if (!read.value)
        return import_failure(input_file + " ends before both its GRID and DATA sections were read.");
    // Must come before the nodes are moved into the grid, since it works on the nodes s7 still
    // holds.
    s7.blank_to_null(NULL_NODE);
    grid = std::make_unique<grid_object>();
    grid->xmin = s7.xmin;
    grid->ymin = s7.ymin;
    grid->xspacing = s7.xspacing;
    grid->yspacing = s7.yspacing;
    grid->ncols = s7.ncols;
    grid->nrows = s7.nrows;
    grid->xmax = s7.xmax;
    grid->ymax = s7.ymax;
    grid->zmin = s7.zmin;
    grid->zmax = s7.zmax;
    // The node array is moved, not copied. The z range comes from s7 as well, so this reader does
    // not use set_node_tracked.
    grid->nodes = std::move(s7.nodes);
    return {};
}

// Runs the import on the program's context. A failure with a text is shown as an error; one with
// an empty text is not shown again but still makes the command return false.
bool run_grid_import(datasheet_grid* sheet, const grid_import_options& options)
{
    grid_import_object import(options);
    run_context& context = program_run_context();
    const io_error e = import.run(sheet, context);
    if (e.failed() && !e.text.empty()) context.numbered_error(0, e.text);
    return !e.failed();
}

void register_grid_import_routine()
{
    register_routine(routine::grid_import, run_grid_import);
}
