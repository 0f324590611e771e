// The GXF reader of GRID_IMPORT: the header keywords, the values across
// lines with the dummy value and the transform, and the eight #SENSE
// layouts (the corner of the first point, counter-clockwise for positive
// and clockwise for negative senses).
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "gridtools/grid_import.h"
#include "gridtools/grid_import_parse.h"

using namespace grid_import_text;

namespace {

// With equal lengths the word can only be found at the start, so containing it means being equal.
bool gxf_same_ci(std::string_view a, std::string_view b)
{
    std::size_t at = 0;
    return a.size() == b.size() && contains_ci(a, b, at);
}

// Where node (i, j) of an ncols x nrows grid stands in the file's values
// (GXF row times points per row plus the point), for the sense.
int64_t gxf_value_index(int sense, int64_t i, int64_t j, int64_t ncols, int64_t nrows, int64_t points)
{
    int64_t row = 0, point = 0;
    // In a grid of 3 columns and 2 rows, sense 1 has 3 points per row and puts node (2, 1) at 1 *
    // 3 + 2 = 5. Sense 2 has 2 points per row and starts at the top left: node (0, 1) is at 0 and
    // node (2, 0) at 2 * 2 + 1 = 5.
    switch (sense) {
    case 1: row = j, point = i; break;
    case 2: row = i, point = nrows - 1 - j; break;
    case 3: row = nrows - 1 - j, point = ncols - 1 - i; break;
    case 4: row = ncols - 1 - i, point = j; break;
    case -1: row = i, point = j; break;
    case -2: row = nrows - 1 - j, point = i; break;
    case -3: row = ncols - 1 - i, point = nrows - 1 - j; break;
    case -4: row = j, point = ncols - 1 - i; break;
    // Not reached from import_gxf, which refuses other senses while reading the header.
    default: return -1;
    }
    return row * points + point;
}

} // namespace

// Splits the file into lines, finds #GRID, reads the keywords before it, then collects the values
// in file order and only at the end places them by sense. The grid is made after the last value is
// read, so a format error comes before any grid is allocated.
io_error grid_import_object::import_gxf(std::string_view bytes)
{
    context_->status("Loading " + input_file + "...");
    context_->progress(0);
    std::vector<std::string_view> lines;
    line_cursor cursor{bytes};
    for (std::string_view l; cursor.next(l);) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
        // Views into bytes, not copies, so bytes must stay alive throughout.
        lines.push_back(l);
    }
    // Takes a 0-based index into lines and reports it 1-based.
    const auto header_failure = [this](const std::string& why, std::size_t line) {
        return io_error{io_error_code::bad_format,
                        "Error reading " + input_file + ": " + why + line_place(input_file, int64_t(line) + 1)};
    };

    // The line count stands for "not found". Keywords are looked for only above this line, so
    // nothing among the values is taken for one.
    std::size_t grid_line = lines.size();
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (gxf_same_ci(trim(lines[k]), "#GRID")) {
            grid_line = k;
            break;
        }
    if (grid_line == lines.size()) return header_failure("no #GRID line", lines.size());
    context_->status("  #GRID Found");

    int sense = 1;
    // These hold for keywords the file leaves out.
    double pt_sep = 1.0, rw_sep = 1.0, x_origin = 0, y_origin = 0, scale = 1.0, offset = 0.0, unit = 1.0;
    // The counts start at -1 so that a missing keyword can be told from a given 0.
    int64_t gtype = 0, points = -1, rows = -1;
    std::size_t gtype_line = 0;
    bool have_dummy = false;
    std::string dummy;
    for (std::size_t k = 0; k < grid_line; ++k) {
        const std::string_view l = lines[k];
        // A value line is not skipped after its keyword; it comes round on the next turn and
        // normally drops out here for want of a "#".
        if (l.empty() || l[0] != '#') continue;
        context_->status("  Found " + std::string(l));
        const std::string_view key = trim(l);
        // #POINTS and #ROWS match in any case, the others only in capitals. Unknown keywords are
        // passed over along with their values.
        const bool known = key == "#DUMMY" || key == "#GTYPE" || key == "#PTSEPARATION" || key == "#RWSEPARATION" ||
                           key == "#SENSE" || key == "#TRANSFORM" || key == "#UNIT_LENGTH" || key == "#XORIGIN" ||
                           key == "#YORIGIN" || gxf_same_ci(key, "#POINTS") || gxf_same_ci(key, "#ROWS");
        if (!known) continue;
        if (k + 1 >= grid_line) return header_failure(std::string(key) + " has no value line", k + 1);
        const std::string_view value = trim(lines[k + 1]);
        // Reads the number at the start, so text behind it does no harm.
        const auto real = [&](double& v) { return parse_leading_real(value, v); };
        bool ok = true;
        if (key == "#DUMMY") {
            // Kept as text because the values are compared with it as text.
            dummy = std::string(value);
            have_dummy = true;
        } else if (key == "#GTYPE") {
            ok = parse_int(value, gtype);
            gtype_line = k + 1;
        } else if (key == "#PTSEPARATION") {
            ok = real(pt_sep);
        } else if (key == "#RWSEPARATION") {
            ok = real(rw_sep);
        } else if (key == "#SENSE") {
            int64_t s = 0;
            // Zero lies within the range but names no layout, so it is excluded separately.
            ok = parse_int(value, s) && s >= -4 && s <= 4 && s != 0;
            sense = int(s);
            if (!ok) return header_failure("#SENSE \"" + std::string(value) + "\" is not one of -4 to -1 and 1 to 4", k + 1);
        } else if (key == "#TRANSFORM") {
            // The offset is optional: "0.1, 5" gives scale 0.1 and offset 5, while "0.1" alone
            // leaves the offset at 0.
            token_cursor t{value, ","};
            std::string_view a, b;
            ok = t.next(a) && parse_real(a, scale);
            if (ok && t.next(b)) ok = parse_real(b, offset);
        } else if (key == "#UNIT_LENGTH") {
            // Blanks separate tokens too, so a unit name with a blank in it makes several. Taking
            // the last one still finds the factor: "survey ft",0.3048 gives three tokens and
            // 0.3048. A single token leaves the unit at 1.
            token_cursor t{value, ","};
            std::string_view tok, last;
            int count = 0;
            while (t.next(tok)) last = tok, ++count;
            if (count >= 2) {
                std::string unquoted(last);
                ok = parse_real(unquoted, unit);
            }
        } else if (key == "#XORIGIN") {
            ok = real(x_origin);
        } else if (key == "#YORIGIN") {
            ok = real(y_origin);
        } else if (gxf_same_ci(key, "#POINTS")) {
            ok = parse_int(value, points);
            context_->status("  Points = " + std::string(value));
        } else if (gxf_same_ci(key, "#ROWS")) {
            ok = parse_int(value, rows);
            context_->status("  Rows = " + std::string(value));
        }
        if (!ok) return header_failure(std::string(key) + " \"" + std::string(value) + "\" cannot be read", k + 1);
    }
    // Tested after the whole header, and before the counts are compared with the length of the
    // text, which says nothing about compressed values.
    if (gtype != 0)
        return {io_error_code::not_supported, "Cannot interpret compressed GXF files." + line_place(input_file, int64_t(gtype_line) + 1)};
    if (points < 0 || rows < 0) return header_failure(points < 0 ? "no #POINTS" : "no #ROWS", grid_line);
    // Every value takes at least one character and a separator.
    std::size_t after_grid = 0;
    // The extra 1 stands for the line end, which separates values as well.
    for (std::size_t k = grid_line + 1; k < lines.size(); ++k) after_grid += lines[k].size() + 1;
    // Dividing the limit by points avoids a product that could overflow. With 100 characters the
    // limit is 51, so 10 points allow 5 rows. points < 1 is tested first, which keeps the divisor
    // from being 0.
    if (points < 1 || rows < 1 || points > int64_t(after_grid) / 2 + 1 || rows > (int64_t(after_grid) / 2 + 1) / points)
        return header_failure("#POINTS x #ROWS (" + std::to_string(points) + " x " + std::to_string(rows) +
                                  ") is more than the file holds",
                              grid_line);

    context_->status("Loading grid to memory...");
    std::vector<double> values;
    const int64_t total = points * rows;
    values.reserve(std::size_t(total));
    std::size_t k = grid_line + 1;
    // Starts empty, so the first next() fails and fetches the line after #GRID.
    token_cursor t{};
    // Stops at the expected count; anything after the last value is not read.
    while (int64_t(values.size()) < total) {
        std::string_view tok;
        while (!t.next(tok)) {
            if (k >= lines.size())
                return {io_error_code::bad_format, "Invalid format in " + input_file + ": " +
                                                       std::to_string(values.size()) + " of " + std::to_string(total) +
                                                       " values" + line_place(input_file, int64_t(lines.size()))};
            // After the increment k is the 1-based number of the line being read, which the error
            // below uses as it is.
            t = token_cursor{lines[k++]};
        }
        double v = 0;
        // The spelling must match: with the dummy "-9999", a value "-9999.0" is read as a number.
        // The replacement is stored without the transform.
        if (have_dummy && tok == dummy) {
            values.push_back(default_z);
            continue;
        }
        if (!parse_real(tok, v))
            return {io_error_code::bad_format, "Invalid format in " + input_file + ": \"" +
                                                   std::string(tok.substr(0, 40)) + "\" is not a number" +
                                                   line_place(input_file, int64_t(k))};
        // Null nodes stay null whatever the transform.
        values.push_back(v > -9.99999e26 ? v * scale + offset : v);
    }

    // In these four senses a GXF row runs along x, so its points are the columns. In the others it
    // runs along y, and counts and separations change places.
    const bool row_is_grid_row = sense == 1 || sense == 3 || sense == -2 || sense == -4;
    const int64_t ncols = row_is_grid_row ? points : rows, nrows = row_is_grid_row ? rows : points;
    const double xs = (row_is_grid_row ? pt_sep : rw_sep) * unit, ys = (row_is_grid_row ? rw_sep : pt_sep) * unit;
    // These two must agree with gxf_value_index about the corner where the first value lies.
    const bool first_on_right = sense == 3 || sense == 4 || sense == -3 || sense == -4;
    const bool first_at_top = sense == 2 || sense == 3 || sense == -2 || sense == -3;
    // The file's origin is the first point, so a corner on the right is moved back to the left
    // edge: origin 100 with 5 columns 10 apart gives 60.
    const double xmin = first_on_right ? x_origin - double(ncols - 1) * xs : x_origin;
    const double ymin = first_at_top ? y_origin - double(nrows - 1) * ys : y_origin;
    grid = std::make_unique<grid_object>();
    try {
        grid->set_dimensions({xmin, xmin + double(ncols - 1) * xs, xs, int32_t(ncols), ymin,
                              ymin + double(nrows - 1) * ys, ys, int32_t(nrows)});
    } catch (const std::exception& e) {
        grid.reset();
        return {io_error_code::out_of_memory, e.what()};
    }
    for (int64_t i = 0; i < ncols; ++i) {
        for (int64_t j = 0; j < nrows; ++j)
            grid->set_node(int32_t(i), int32_t(j),
                           values[std::size_t(gxf_value_index(sense, i, j, ncols, nrows, points))]);
        context_->progress(0.5 + 0.5 * double(i + 1) / double(ncols));
    }
    return {};
}
