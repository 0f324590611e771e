/*
 * Loads a grid file and writes its nodes in one of twelve formats for other programs. run checks
 * the two file names, loads the grid and picks a writer by format; the writer makes its own
 * checks, opens an export_file, writes its content and returns the result of commit. The writers
 * share context_ for status and progress, which run sets before anything else. They work from the
 * loaded grid, and the GXF writer also reads the input file again to copy its number texts.
 * run_grid_export then turns the outcome into a message and a true or false result.
 */
#include "gridtools/grid_export.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "commands/declared_options.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "gridtools/export_file.h"
#include "gridtools/routine_ids.h"
#include "gridtools/surfer7_grid.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

const char* const esri_unequal_cells_text =
    "ESRI ASCII grid cells must have equal X and Y dimensions.\nRecreate your grid with equal cell dimensions.";

namespace {

constexpr double surfer_blank = 1.70141e38;
// Largest int16 value; refuse_large keeps larger counts from being narrowed to int16 in the
// headers.
constexpr int32_t most_int16_count = 32767;

double export_node_at(const grid_object& grid, int32_t i, int32_t j)
{
    // Nodes are stored by column first, so i picks the inner vector and j the row in it. No range
    // check is made here; callers stay within ncols and nrows.
    return grid.nodes[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

std::string plain(int64_t value) { return std::to_string(value); }

// Every node, columns outer and rows inner, with progress per column.
template <class F>
void each_node_by_columns(const grid_object& grid, run_context& context, F&& visit)
{
    for (int32_t i = 0; i < grid.ncols; ++i) {
        for (int32_t j = 0; j < grid.nrows; ++j) visit(i, j, export_node_at(grid, i, j));
        context.progress(static_cast<double>(i + 1) / grid.ncols);
    }
}

// Every node, rows from row 0 upward and columns inner, with progress per
// row.
template <class F>
void each_node_by_rows(const grid_object& grid, run_context& context, F&& visit)
{
    for (int32_t j = 0; j < grid.nrows; ++j) {
        for (int32_t i = 0; i < grid.ncols; ++i) visit(i, j, export_node_at(grid, i, j));
        context.progress(static_cast<double>(j + 1) / grid.nrows);
    }
}

io_error refuse_large(const grid_object& grid, const std::string& format_name)
{
    // Writers call this before opening the output, so a refused grid leaves an existing file
    // untouched. Exactly 32767 passes; 32768 in either direction is refused.
    if (grid.ncols <= most_int16_count && grid.nrows <= most_int16_count) return {};
    return {io_error_code::too_large, "The " + format_name + " format holds at most " + plain(most_int16_count) +
                                          " columns and rows; the grid has " + plain(grid.ncols) + " x " +
                                          plain(grid.nrows) + "."};
}

// Spacings up to 1e-8 apart count as equal, which lets small rounding differences through: 10 and
// 10.000000001 pass, 10 and 10.001 do not.
bool esri_cells_equal(const grid_object& grid) { return !(std::fabs(grid.xspacing - grid.yspacing) > 1e-8); }

// The DXF group pairs: the code as a plain integer, then the value.
class dxf_writer {
public:
    // Only a reference is kept, so the export_file must outlive the writer.
    explicit dxf_writer(export_file& out) : out_(out) {}
    void text(int code, const std::string& value)
    {
        out_.line(plain(code));
        out_.line(value);
    }
    void integer(int code, int64_t value) { text(code, plain(value)); }
    void real(int code, double value) { text(code, format_long_real(value)); }

private:
    export_file& out_;
};

} // namespace

using grid_export_row = option_field<grid_export_options>;
// One table serves both the declared keys and the reading, so a key added here is known to both.
// Each row ties a key to the option field that takes its value.
constexpr grid_export_row grid_export_fields[] = {
    {"INPUT_FILE", &grid_export_options::input_file},
    {"OUTPUT_FILE", &grid_export_options::output_file},
    {"FORMAT", &grid_export_options::format},
    {"ASCII_HEADER", &grid_export_options::ascii_header},
    {"DXF_LAYER", &grid_export_options::dxf_layer},
    {"DXF_COLOR", &grid_export_options::dxf_color},
    {"DXF_RESCALE", &grid_export_options::dxf_rescale},
    {"DXF_HSCALE", &grid_export_options::dxf_hscale},
    {"DXF_VSCALE", &grid_export_options::dxf_vscale},
    {"DXF_SKIRT", &grid_export_options::dxf_skirt},
    {"DXF_AUTOSKIRT", &grid_export_options::dxf_autoskirt},
    {"DXF_SKIRT_ELEVATION", &grid_export_options::dxf_skirt_elevation},
    {"DELIMITER", &grid_export_options::delimiter},
    {"XY_DECIMALS", &grid_export_options::xy_decimals},
    {"Z_DECIMALS", &grid_export_options::z_decimals},
};

const option_table_registration grid_export_table("grid export", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, grid_export_fields, "GRID_EXPORT");
    return keys;
});

grid_export_options read_grid_export_options() { return read_table(grid_export_fields, "GRID_EXPORT"); }

// context_ starts at the program's context, so it is not null even when a writer is called before
// run.
grid_export_object::grid_export_object(const grid_export_options& options)
    : grid_export_options(options), context_(&program_run_context())
{
}

grid_export_object::grid_export_object(options_tag) : context_(&program_run_context()) {}

void grid_export_object::column_progress(int32_t done, int32_t count) const
{
    // A count of 0 reports 1, complete, instead of dividing by zero.
    context_->progress(count > 0 ? static_cast<double>(done) / count : 1.0);
}

io_error grid_export_object::check_delimiter(char& c) const
{
    if (delimiter < 1 || delimiter > 255)
        return {io_error_code::bad_value,
                "GRID_EXPORT DELIMITER " + plain(delimiter) + " is no character code (1 to 255)."};
    // Going through unsigned char keeps the byte for codes above 127 where char is signed: 200
    // becomes the byte 0xC8. On an error c is left alone.
    c = static_cast<char>(static_cast<unsigned char>(delimiter));
    return {};
}

grid_export_outcome grid_export_object::run(run_context& context)
{
    // The pointer stays after run returns, so context must outlive later calls of this object's
    // writers.
    context_ = &context;
    std::error_code ignored;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing.
    if (input_file.empty() || !std::filesystem::is_regular_file(input_file, ignored))
        return {{io_error_code::not_found, "Error: Input file (" + input_file + ") does not exist."},
                dialog_kind::error, true};
    if (output_file.empty())
        return {{io_error_code::bad_value, "Error: No output file specified."}, dialog_kind::error, true};

    context_->status("Loading " + input_file + " ...");
    grid_object grid;
    grid_export_outcome outcome;
    if (io_error e = grid.load_from_file(input_file)) {
        outcome.error = e;
        return outcome;
    }
    using F = grid_export_format;
    switch (static_cast<F>(format)) {
    case F::ascii_matrix: outcome.error = write_ascii_matrix(grid); break;
    case F::ascii_xyz: outcome.error = write_ascii_xyz(grid); break;
    case F::dxf_mesh: outcome.error = write_dxf_mesh(grid); break;
    case F::enz: outcome.error = write_enz(grid); break;
    case F::gxf: outcome.error = write_gxf(grid); break;
    case F::ov7: outcome.error = write_ov7(grid); break;
    case F::terrain_model: outcome.error = write_terrain_model(grid); break;
    case F::surfer_6: outcome.error = write_surfer_6(grid); break;
    case F::surfer_7: outcome.error = write_surfer_7(grid); break;
    case F::surfer_ascii: outcome.error = write_surfer_ascii(grid); break;
    case F::vistapro: outcome.error = write_vistapro(grid); break;
    case F::esri_ascii:
        outcome.error = write_esri_ascii(grid);
        // write_esri_ascii refuses unequal cells by the same test, so the kind set here makes
        // run_grid_export show that refusal as a warning instead of an error.
        if (!esri_cells_equal(grid)) outcome.kind = dialog_kind::warning;
        break;
    default: break;
    }
    return outcome;
}

// ---- Text formats ----

io_error grid_export_object::write_ascii_matrix(const grid_object& grid) const
{
    char c = 0;
    if (io_error e = check_delimiter(c)) return e;
    context_->status("Converting to ASCII matrix format [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    std::string text;
    // The highest-numbered row is written first and row 0 last. With 3 rows, j runs 2, 1, 0 and
    // progress 1/3, 2/3, 1.
    for (int32_t j = grid.nrows - 1; j >= 0; --j) {
        text.clear();
        for (int32_t i = 0; i < grid.ncols; ++i) {
            // The delimiter follows every value, the last of a row too: 1.5 and 2 with 2 decimals
            // and a comma give 1.50,2.00, with the comma at the end.
            text += export_fixed(export_node_at(grid, i, j), z_decimals);
            text += c;
        }
        out.line(text);
        column_progress(grid.nrows - j, grid.nrows);
    }
    return out.commit();
}

io_error grid_export_object::write_ascii_xyz(const grid_object& grid) const
{
    char c = 0;
    if (io_error e = check_delimiter(c)) return e;
    context_->status("Converting to ASCII XYZ format [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    if (ascii_header) {
        out.line(export_fixed(grid.xmin, 6) + " <--- Minimum X coordinate.");
        out.line(export_fixed(grid.xmax, 6) + " <--- Maximum X coordinate.");
        out.line(export_fixed(grid.ymin, 6) + " <--- Minimum Y coordinate.");
        out.line(export_fixed(grid.ymax, 6) + " <--- Maximum Y coordinate.");
        out.line(export_fixed(grid.xspacing, 6) + " <--- Horizontal (X) node spacing.");
        out.line(export_fixed(grid.yspacing, 6) + " <--- Vertical (Y) node spacing.");
    }
    each_node_by_columns(grid, *context_, [&](int32_t i, int32_t j, double z) {
        out.line(export_fixed(grid.x_of_column(i), xy_decimals) + c + export_fixed(grid.y_of_row(j), xy_decimals) + c +
                 export_fixed(z, z_decimals));
    });
    return out.commit();
}

io_error grid_export_object::write_enz(const grid_object& grid) const
{
    context_->status("Converting to Ohio Automation ENZ format [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    // Commas and six decimals are fixed here, so DELIMITER and the decimals options have no effect
    // on this format.
    each_node_by_columns(grid, *context_, [&](int32_t i, int32_t j, double z) {
        out.line(export_fixed(grid.x_of_column(i), 6) + "," + export_fixed(grid.y_of_row(j), 6) + "," +
                 export_fixed(z, 6));
    });
    return out.commit();
}

io_error grid_export_object::write_ov7(const grid_object& grid) const
{
    context_->status("Converting to Orvane/7 grid [" + output_file + " ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    out.line("O7");
    out.line("0");
    for (double v : {grid.xmin, grid.ymin, grid.xspacing, grid.yspacing}) out.line(format_long_real(v));
    out.line(plain(grid.ncols));
    out.line(plain(grid.nrows));
    each_node_by_columns(grid, *context_, [&](int32_t, int32_t, double z) { out.line(format_long_real(z)); });
    return out.commit();
}

io_error grid_export_object::write_surfer_ascii(const grid_object& grid) const
{
    context_->status("Converting to Surfer grid [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    out.line("DSAA");
    out.line(plain(grid.ncols) + " " + plain(grid.nrows));
    out.line(export_fixed(grid.xmin, 6) + " " + export_fixed(grid.xmax, 6));
    out.line(export_fixed(grid.ymin, 6) + " " + export_fixed(grid.ymax, 6));
    out.line(export_fixed(grid.zmin, 6) + " " + export_fixed(grid.zmax, 6));
    const std::string blank = format_long_real(surfer_blank);
    each_node_by_rows(grid, *context_, [&](int32_t, int32_t, double z) { out.line(is_null_value(z) ? blank : format_long_real(z)); });
    return out.commit();
}

io_error grid_export_object::write_esri_ascii(const grid_object& grid) const
{
    context_->status("Converting to ESRI ASCIIGRID grid [" + output_file + " ...");
    // Tested before the output is opened, so a refusal keeps an existing file. The format has one
    // cellsize for both directions.
    if (!esri_cells_equal(grid)) return {io_error_code::bad_value, esri_unequal_cells_text};
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    out.line("ncols        " + plain(grid.ncols));
    out.line("nrows        " + plain(grid.nrows));
    // Nodes are cell centres, while this corner is the outer corner of the lower left cell, half a
    // spacing away: xmin 100 with spacing 10 gives 95.
    out.line("xllcorner    " + export_fixed(grid.xmin - grid.xspacing / 2, xy_decimals));
    out.line("yllcorner    " + export_fixed(grid.ymin - grid.yspacing / 2, xy_decimals));
    out.line("cellsize     " + export_fixed(grid.yspacing, xy_decimals));
    out.line("NODATA_value -9999");
    // Written with the nodes' decimals: with 2 it reads -9999.00, equal in value to the -9999 of
    // the header.
    const std::string no_data = export_fixed(-9999, z_decimals);
    std::string text;
    for (int32_t j = grid.nrows - 1; j >= 0; --j) {
        text.clear();
        for (int32_t i = 0; i < grid.ncols; ++i) {
            if (i > 0) text += ' ';
            const double v = export_node_at(grid, i, j);
            text += is_null_value(v) ? no_data : export_fixed(v, z_decimals);
        }
        out.line(text);
        column_progress(grid.nrows - j, grid.nrows);
    }
    return out.commit();
}

// ---- DXF polygon mesh ----

io_error grid_export_object::write_dxf_mesh(const grid_object& grid) const
{
    context_->status("Converting to DXF mesh [" + output_file + "] ...");
    const double skirt_z = dxf_autoskirt ? grid.zmin : dxf_skirt_elevation;
    // Heights are counted from zmin when rescaled: zmin 100, scale 2 and z 150 give 100. The skirt
    // height passes through the same step, so an automatic skirt then lies at 0.
    const auto shown_z = [this, &grid](double z) { return dxf_rescale ? (z - grid.zmin) * dxf_vscale : z; };
    const std::string layer = plain(dxf_layer);
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    dxf_writer d(out);
    d.text(0, "SECTION");
    d.text(2, "HEADER");
    d.text(9, "$LIMMIN");
    d.real(10, grid.xmin);
    d.real(20, grid.ymin);
    d.text(9, "$LIMMAX");
    d.real(10, grid.xmax);
    d.real(20, grid.ymax);
    d.text(0, "ENDSEC");

    d.text(0, "SECTION");
    d.text(2, "TABLES");
    d.text(0, "TABLE");
    d.text(2, "LAYER");
    d.integer(70, 1);
    d.text(0, "LAYER");
    d.text(2, layer);
    d.integer(62, dxf_color);
    d.text(6, "CONTINUOUS");
    d.integer(70, 0);
    d.text(0, "ENDTAB");
    d.text(0, "TABLE");
    d.text(2, "STYLE");
    d.integer(70, 1);
    d.text(0, "STYLE");
    d.text(2, "TXT");
    d.integer(70, 0);
    d.real(40, 0.2);
    d.real(41, 1.0);
    d.real(50, 0.0);
    d.integer(71, 0);
    d.real(42, 0.2);
    d.text(3, "TXT");
    d.text(4, "");
    d.text(0, "ENDTAB");
    d.text(0, "ENDSEC");

    d.text(0, "SECTION");
    d.text(2, "BLOCKS");
    d.text(0, "ENDSEC");

    d.text(0, "SECTION");
    d.text(2, "ENTITIES");
    d.text(0, "POLYLINE");
    d.text(8, layer);
    d.integer(62, dxf_color);
    d.integer(66, 1);
    d.real(10, 0.0);
    d.real(20, 0.0);
    d.real(30, 0.0);
    // Flag 16 makes the polyline an open polygon mesh, whose sizes follow in 71 and 72.
    d.integer(70, 16);
    // A skirt adds one vertex at each end of both directions, so both sizes grow by 2. They must
    // equal what the loops write: 3 rows and 4 columns with a skirt give 5 x 6 = 30 vertices.
    const int32_t extra = dxf_skirt ? 2 : 0;
    d.integer(71, int64_t(grid.nrows) + extra);
    d.integer(72, int64_t(grid.ncols) + extra);

    // -1 and nrows are the skirt rows, as -1 and ncols are the skirt columns; without a skirt both
    // are skipped and only real nodes are left.
    for (int32_t j = -1; j <= grid.nrows; ++j) {
        const bool skirt_row = j < 0 || j == grid.nrows;
        if (skirt_row && !dxf_skirt) continue;
        // A skirt vertex takes x and y from the nearest edge node, so the skirt stands vertically
        // below or above the edge. The inner max keeps the upper bound from dropping below 0 when
        // there are no rows, which std::clamp does not allow.
        const int32_t row = std::clamp(j, 0, std::max(grid.nrows - 1, 0));
        for (int32_t i = -1; i <= grid.ncols; ++i) {
            const bool skirt = skirt_row || i < 0 || i == grid.ncols;
            if (skirt && !dxf_skirt) continue;
            const int32_t column = std::clamp(i, 0, std::max(grid.ncols - 1, 0));
            d.text(0, "VERTEX");
            d.text(8, layer);
            d.real(10, grid.x_of_column(column));
            d.real(20, grid.y_of_row(row));
            d.real(30, shown_z(skirt ? skirt_z : export_node_at(grid, column, row)));
            d.integer(70, 64);
        }
        column_progress(j + 2, grid.nrows + 2);
    }
    d.text(0, "SEQEND");
    d.text(0, "ENDSEC");
    d.text(0, "EOF");
    return out.commit();
}

// ---- GXF from the grid file's own texts ----

io_error grid_export_object::write_gxf(const grid_object& grid) const
{
    context_->status("Opening " + input_file);
    std::string bytes;
    if (!read_whole_file(input_file, bytes))
        return {io_error_code::cannot_read, "Cannot read the grid file \"" + input_file + "\"."};
    // The six header lines, then ncols x nrows node lines, column after
    // column (the grid loaded from the same file vouches for the count).
    const std::size_t node_count = static_cast<std::size_t>(grid.ncols) * static_cast<std::size_t>(grid.nrows);
    // The entries are views into bytes, which must stay unchanged until the last node is written.
    std::vector<std::string_view> lines;
    lines.reserve(6 + node_count);
    const std::string_view text(bytes);
    std::size_t start = 0;
    // Reading stops once enough lines are found, so text after the last node is ignored.
    while (start < text.size() && lines.size() < 6 + node_count) {
        const std::size_t end = find_line_end(text, start);
        lines.push_back(text.substr(start, end - start));
        start = end + line_end_length(text, end);
    }
    // Keeps lines[n] below in range, and comes before the output is opened.
    if (lines.size() < 6 + node_count)
        return {io_error_code::bad_format, "The grid file \"" + input_file + "\" holds fewer nodes than its header."};

    context_->status(" Creating header...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    out.line("#TITLE");
    out.line("Orvane: " + std::filesystem::path(input_file).filename().string());
    out.line("#SENSE");
    out.line("-1");
    out.line("#XORIGIN");
    out.line(format_long_real(grid.xmin));
    out.line("#YORIGIN");
    out.line(format_long_real(grid.ymin));
    // A GXF row is a column of the grid here: rows lie xspacing apart, points yspacing, and
    // #POINTS takes nrows while #ROWS takes ncols.
    out.line("#RWSEPARATION");
    out.line(format_long_real(grid.xspacing));
    out.line("#PTSEPARATION");
    out.line(format_long_real(grid.yspacing));
    out.line("#POINTS");
    out.line(plain(grid.nrows));
    out.line("#ROWS");
    out.line(plain(grid.ncols));
    out.line("#GRID");

    context_->status("  Writing grid data...");
    std::size_t n = 6;
    std::string packed;
    for (int32_t i = 0; i < grid.ncols; ++i) {
        packed.clear();
        for (int32_t j = 0; j < grid.nrows; ++j, ++n) {
            const std::string_view value = lines[n];
            // Counting the space, a line of several values holds at most 80 characters: 75 packed
            // plus a value of 4 is 79, and fits as 80; a value of 5 starts a new line. j == 0 puts
            // the first value in whatever its length, so no empty line is written before it.
            if (j == 0 || packed.size() + value.size() < 80) {
                packed += ' ';
                packed += value;
            } else {
                out.line(packed);
                packed.assign(value);
            }
        }
        // Ends the column's last line, so the next column begins on a new one.
        out.line(packed);
        column_progress(i + 1, grid.ncols);
    }
    return out.commit();
}

// ---- Binary formats ----

io_error grid_export_object::write_terrain_model(const grid_object& grid) const
{
    if (io_error e = refuse_large(grid, "terrain model")) return e;
    context_->status("Converting to Quenmark Terrain Model [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    out.put_binary<int16_t>(1);
    // Each field is put on its own, so no padding gets between them; the bytes follow the
    // machine's order.
    for (double v : {grid.xmin, grid.ymin, grid.xspacing, grid.yspacing}) out.put_binary<double>(v);
    out.put_binary<int16_t>(static_cast<int16_t>(grid.ncols));
    out.put_binary<int16_t>(static_cast<int16_t>(grid.nrows));
    out.put_binary<double>(grid.zmin);
    out.put_binary<double>(grid.zmax);
    const double range = std::fabs(grid.zmax - grid.zmin);
    each_node_by_columns(grid, *context_, [&](int32_t, int32_t, double z) {
        // Null nodes and a flat grid have no place on the scale: 0.
        double scaled = 0;
        // zmin to zmax maps onto 0 to 60000: with 100 and 200, a node of 150 gives 30000. The
        // clamp comes before the cast, so a node outside the header's range stays within uint16.
        if (!is_null_value(z) && range > 0)
            scaled = std::clamp(std::nearbyint((z - grid.zmin) / range * 60000), 0.0, 60000.0);
        out.put_binary<uint16_t>(static_cast<uint16_t>(scaled));
    });
    return out.commit();
}

io_error grid_export_object::write_surfer_6(const grid_object& grid) const
{
    if (io_error e = refuse_large(grid, "Surfer 6 grid")) return e;
    context_->status("Converting to Surfer grid [" + output_file + " ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    out.put("DSBB");
    out.put_binary<int16_t>(static_cast<int16_t>(grid.ncols));
    out.put_binary<int16_t>(static_cast<int16_t>(grid.nrows));
    for (double v : {grid.xmin, grid.xmax, grid.ymin, grid.ymax, grid.zmin, grid.zmax}) out.put_binary<double>(v);
    each_node_by_rows(grid, *context_, [&](int32_t, int32_t, double z) {
        const float v = static_cast<float>(z);
        // Compared after the narrowing to float: a null of -1e27 lies below the limit and becomes
        // the blank value, and so does a NaN, for which the comparison is false.
        out.put_binary<float>(v > -9.99999e26f ? v : static_cast<float>(surfer_blank));
    });
    return out.commit();
}

io_error grid_export_object::write_surfer_7(const grid_object& grid) const
{
    context_->status("Converting to Surfer grid [" + output_file + " ...");
    TSurfer7_grid surfer;
    surfer.xmin = grid.xmin;
    surfer.ymin = grid.ymin;
    surfer.xspacing = grid.xspacing;
    surfer.yspacing = grid.yspacing;
    surfer.ncols = grid.ncols;
    surfer.nrows = grid.nrows;
    surfer.zmin = grid.zmin;
    surfer.zmax = grid.zmax;
    if (grid.nodes.empty() || grid.ncols < 1 || grid.nrows < 1)
        return {io_error_code::bad_value, "The grid has no nodes to write."};
    // Eight bytes a node, multiplied in 64 bits so that the test itself does not overflow: 16384 x
    // 16383 passes, 16384 x 16384 gives 2147483648, one above the limit.
    if (int64_t(grid.ncols) * grid.nrows * 8 > INT32_MAX)
        return {io_error_code::too_large, "The grid is too large for a Surfer 7 file: " + output_file + "."};
    // Row by row from the grid's own nodes through the export file's
    // block buffer: neither the nodes nor the file are copied whole.
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    // put copies the piece into its buffer, so the view need not last beyond the call.
    surfer.write_pieces(grid.nodes, [&out](std::string_view piece) { out.put(piece); });
    return out.commit();
}

io_error grid_export_object::write_vistapro(const grid_object& grid) const
{
    if (io_error e = refuse_large(grid, "VistaPro")) return e;
    context_->status("Converting to VistaPro Binary Model [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    // No header is written: the file holds only the nodes, row after row, and the counts are not
    // stored.
    each_node_by_rows(grid, *context_, [&](int32_t, int32_t, double z) {
        // Null nodes are 0; heights beyond int16 are held at its ends.
        const double v = is_null_value(z) ? 0.0 : std::clamp(std::nearbyint(z), -32768.0, 32767.0);
        // Rounding to a whole number comes first, then the limits apply: 12.7 becomes 13 and 40000
        // becomes 32767.
        out.put_binary<int16_t>(static_cast<int16_t>(v));
    });
    return out.commit();
}

// ---- The command ----

bool run_grid_export(const grid_export_options& options)
{
    grid_export_object o(options);
    run_context& context = program_run_context();
    const grid_export_outcome outcome = o.run(context);
    if (!outcome.error) return true;
    // error_screen goes before the kind, so the failures of the file names reach the numbered
    // message though their kind is error. After a warning the result is still false, as no file
    // was written.
    if (outcome.error_screen)
        context.numbered_error(0, outcome.error.text);
    else if (outcome.kind == dialog_kind::warning)
        context.warn(outcome.error.text);
    else
        context.error(outcome.error);
    return false;
}

void register_grid_export_routine()
{
    register_routine(routine::grid_export, run_grid_export);
}
