/*
 * Turns the water analyses of a datasheet into ion balances, dissolved solids, a Piper diagram or
 * Stiff diagrams. Each run builds a hydrochem_object, whose write_samples reads the sheet,
 * converts the concentrations and writes one binary record per filled row to a temporary file. The
 * column outputs, piper and stiff_page then work from the records that read_samples loads back, so
 * write_samples has to come first. Piper and the column outputs take the whole sheet, while
 * run_stiff splits it into pages and uses a new object for each. Errors travel back as io_error
 * values, and the temporary file goes with the object at the latest.
 */
#include "hydrosurvey/hydrochem.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "hydrosurvey/routine_ids.h"
#include "plotfile/diagram_writer.h"

namespace {

// The triangle grids and ternary_point share this rounded value, so a sample that is all one ion
// falls exactly on the drawn apex. Keep both on the same constant.
constexpr double sin60 = 0.866;

std::string cell_text(const datasheet_grid& grid, int column, int row)
{
    std::string text = grid.Cell(column, row);
    trim_text(text);
    return text;
}

// A concentration cell: text that is no number reads as 0.
double read_concentration(const datasheet_grid& grid, int column, int row)
{
    return str_to_real_def(cell_text(grid, column, row), 0);
}

// Column 0 does not count: a row with text there and nowhere else is treated as blank.
// write_samples and run_stiff both rely on this test, which keeps the page counts in step with the
// records written.
bool is_sample_row(const datasheet_grid& grid, int row)
{
    for (int c = 1; c < grid.ColCount(); ++c)
        if (!cell_text(grid, c, row).empty()) return true;
    return false;
}

// A point at azimuth a (degrees clockwise from north) and distance d.
void point_at(double x0, double y0, double azimuth, double d, double& x, double& y)
{
    // The azimuth starts at north, so the sine goes to x and the cosine to y, the reverse of the
    // usual polar form. Azimuth 30 and distance 1 from the origin give about (0.5, 0.866).
    const double a = azimuth * M_PI / 180;
    x = x0 + d * std::sin(a);
    y = y0 + d * std::cos(a);
}

// A text of the plot, cut to 60 characters; nothing for an empty one.
void put_text(diagram_object& plot, double x, double y, const std::string& text, double height, double angle,
              int32_t h_align, int32_t v_align, int32_t colour)
{
    if (text.empty()) return;
    text_fields fields;
    fields.TextHeight = height;
    fields.Angle = angle;
    fields.HAlign = h_align;
    fields.VAlign = v_align;
    fields.Foreground = colour;
    fields.Text = text.substr(0, 60);
    double l = 0, t = 0, r = 0, b = 0;
    plot.write_text(0, {x, y}, fields, l, t, r, b, true);
}

// The Piper diagram's texts: centred on the point, or standing on it and
// starting there.
struct text_style {
    double height;
    bool centred;
    double angle;
    int32_t colour;
};

void write_text(diagram_object& plot, double x, double y, const std::string& text, const text_style& style)
{
    put_text(plot, x, y, text, style.height, style.angle, style.centred ? 1 : 0, style.centred ? 1 : 2, style.colour);
}

// Classes 1 to 4 are fixed heights in plot units, where a triangle's side is 1. Any other class
// falls back to the user's label size.
double class_height(int size_class, double label_size)
{
    switch (size_class) {
    case 1: return 0.06;
    case 2: return 0.05;
    case 3: return 0.04;
    case 4: return 0.03;
    default: return label_size;
    }
}

void line(diagram_object& plot, const TLineTypeRec& type, double x1, double y1, double x2, double y2, double x0 = 0,
          double y0 = 0)
{
    // Drops segments that have shrunk to a point. The length is tested before the offset x0, y0 is
    // added, which moves both ends alike and cannot change it.
    if (std::hypot(x2 - x1, y2 - y1) < 1e-6) return;
    plot.write_line(0, type, x1 + x0, y1 + y0, x2 + x0, y2 + y0, true);
}

// Draws three families of parallel lines, each starting with one side of the triangle and stopping
// short of the opposite corner. At 100 per cent only k = 0 passes, which leaves the bare outline;
// at 20 per cent each family has five lines. The spacing must be above 0, or the loops would never
// end.
void piper_triangle_grid(diagram_object& plot, const TLineTypeRec& type, double percent, double side, double x0,
                         double y0)
{
    const double f = percent / 100;
    // Keeps rounding from letting through one more line at the corner, where its length would be
    // zero: at 20 per cent, k = 5 has to fail the test.
    const double eps = 1e-9;
    for (int k = 0; k * sin60 * side * f < sin60 * side - eps; ++k) {
        const double y = k * sin60 * side * f;
        line(plot, type, k * 0.5 * side * f, y, side - k * 0.5 * side * f, y, x0, y0);
    }
    // These lines run parallel to the left side, from the base up to the right side. The next loop
    // mirrors them, from the base up to the left side.
    for (int k = 0; k * side * f < side - eps; ++k)
        line(plot, type, k * side * f, 0, 0.5 * side + k * 0.5 * side * f, sin60 * side * (1 - k * f), x0, y0);
    for (int k = 0; side - k * side * f > eps; ++k)
        line(plot, type, side - k * side * f, 0, 0.5 * side - k * 0.5 * side * f, sin60 * side * (1 - k * f), x0,
             y0);
}

// Works in the frame where the two triangles stand edge to edge: for a side of 1 the diamond's
// corners are (0.5, 0.866) left, (1, 0) bottom, (1.5, 0.866) right and (1, 1.732) top. The offset
// x0, y0 then moves it to its place in the plot.
void piper_diamond_grid(diagram_object& plot, const TLineTypeRec& type, double percent, bool horizontals,
                        double side, double x0, double y0)
{
    const double f = percent / 100;
    // The small addition keeps a quotient that rounds to just under a whole number from losing a
    // step. A spacing of 20 gives 5 steps, and 100 gives 1.
    const int steps = static_cast<int>(std::floor(1 / f + 1e-9));
    const double left_x = 0.5 * side, left_y = sin60 * side;
    // Each k starts one line on the lower left edge, rising at azimuth 30, and one on the upper
    // left edge, falling at azimuth 150. Since k includes both 0 and steps, a spacing of 100 draws
    // exactly the four edges.
    for (int k = 0; k <= steps; ++k) {
        double x = 0, y = 0;
        const double sx = left_x + k * 0.5 * side * f;
        point_at(sx, left_y - k * sin60 * side * f, 30, side, x, y);
        line(plot, type, sx, left_y - k * sin60 * side * f, x, y, x0, y0);
        point_at(sx, left_y + k * sin60 * side * f, 150, side, x, y);
        line(plot, type, sx, left_y + k * sin60 * side * f, x, y, x0, y0);
    }
    if (!horizontals) return;
    for (int k = 0; k <= steps; ++k)
        for (const int sign : {1, -1}) {
            // The middle line is its own mirror image, so it is drawn for one sign only.
            if (k == 0 && sign < 0) continue;
            const double h = left_y + sign * k * sin60 * side * f;
            // The half width shrinks evenly from half a side at the middle to 0 at the top and
            // bottom corners. At a spacing of 10, the first line above the middle has a half width
            // of 0.45.
            const double half = 0.5 * side * (1 - std::fabs(h - left_y) / (sin60 * side));
            if (half <= 0) continue;
            line(plot, type, side - half, h, side + half, h, x0, y0);
        }
}

// A caption at a fixed place in the finished plot. The angle is an azimuth: 90 reads horizontally,
// while 30 and 150 follow the sloping sides.
struct placed_text {
    const char* text;
    int size_class;
    bool centred;
    double angle, x, y;
};

// The coordinates already include the offsets of the anion triangle (1.2, 0) and the diamond (0.1,
// 0.175), so they must be changed together with those in piper_frame and piper_positions.
// Subscripts are separate texts set slightly lower; the two blanks in "HCO  +CO" leave room for
// the first 3.
const placed_text piper_captions[] = {
    {"C A T I O N S", 2, true, 90, 0.5, -0.165},
    {"A N I O N S", 2, true, 90, 1.7, -0.165},
    {"%meq/l", 3, true, 90, 1.1, -0.15},
    {"Na+K", 3, true, 90, 0.95, -0.055},
    {"HCO  +CO", 3, true, 90, 1.2, -0.055},
    {"3", 3, false, 90, 1.19, -0.065},
    {"3", 3, false, 90, 1.31, -0.065},
    {"Cl", 3, true, 90, 2.2, -0.055},
    {"Mg", 3, true, 90, 0.5, 0.88},
    {"SO", 3, true, 90, 1.7, 0.88},
    {"4", 3, false, 90, 1.73, 0.86},
    {"Ca", 3, true, 90, 0, -0.055},
    {"Calcium (Ca)", 3, true, 90, 0.5, -0.1},
    {"Chloride (Cl)", 3, true, 90, 1.7, -0.1},
    {"Sulfate (SO4) + Chloride (Cl)", 3, false, 30, 0.65, 1.26},
    {"Calcium (Ca) + Magnesium (Mg)", 3, false, 150, 1.27, 1.75},
    {"Carbonate (CO3) + Bicarbonate (HCO3)", 3, false, 30, 1.22, 0.17},
    {"Sodium (Na) + Potassium (K)", 3, false, 150, 0.65, 0.72},
    {"Sulfate (SO4)", 3, false, 150, 1.95, 0.57},
    {"Magnesium (Mg)", 3, false, 30, 0.13, 0.35},
};

// Four tick labels along one edge, with the direction in which their percentages run.
struct tick_group {
    bool descending;  // 80, 60, 40, 20
    double angle;
    double xy[4][2];
};

// The direction follows the ion on that edge. In the first group x = 0.2 on the cation base is
// labelled 80, because ternary_point puts a sample with 80 per cent calcium and no magnesium at 1
// - 0.8 = 0.2.
const tick_group piper_ticks[] = {
    {true, 90, {{0.2, -0.0321}, {0.4, -0.0321}, {0.6, -0.0321}, {0.8, -0.0321}}},
    {false, 90, {{1.4, -0.0321}, {1.6, -0.0321}, {1.8, -0.0321}, {2.0, -0.0321}}},
    {true, 30, {{1.29, 0.18}, {1.39, 0.36}, {1.49, 0.53}, {1.59, 0.70}}},
    {false, 150, {{2.1069, 0.1796}, {2.0078, 0.3551}, {1.9087, 0.5241}, {1.8079, 0.7011}}},
    {false, 30, {{0.0956, 0.1803}, {0.1972, 0.3529}, {0.2946, 0.5269}, {0.3962, 0.7008}}},
    {true, 150, {{0.9077, 0.1809}, {0.8082, 0.3517}, {0.71, 0.53}, {0.6093, 0.6991}}},
    {false, 30, {{0.6915, 1.2217}, {0.7942, 1.3929}, {0.8947, 1.5663}, {0.9964, 1.7408}}},
    {false, 150, {{1.51, 1.22}, {1.405, 1.395}, {1.3075, 1.5656}, {1.2089, 1.7382}}},
    {true, 150, {{0.96, 0.33}, {0.86, 0.51}, {0.76, 0.68}, {0.66, 0.85}}},
    {true, 30, {{1.24, 0.32}, {1.34, 0.50}, {1.44, 0.67}, {1.54, 0.85}}},
};

// Tail, tip, first and second barb.
const double piper_arrows[10][4][2] = {
    {{0.208194, 0.402923}, {0.260289, 0.492255}, {0.233109, 0.474694}, {0.245189, 0.467823}},
    {{0.80674, 1.453238}, {0.856611, 1.540279}, {0.833338, 1.52719}, {0.842204, 1.518028}},
    {{1.408146, 1.435513}, {1.352144, 1.530044}, {1.378278, 1.515864}, {1.366011, 1.508775}},
    {{2.006207, 0.397197}, {1.950434, 0.490019}, {1.973292, 0.481239}, {1.96232, 0.470577}},
    {{1.639829, -0.03861}, {1.758136, -0.03861}, {1.733408, -0.051363}, {1.734863, -0.039719}},
    {{0.562347, -0.039392}, {0.438221, -0.039392}, {0.458724, -0.05299}, {0.45817, -0.040628}},
    {{0.805036, 0.628562}, {0.855926, 0.53703}, {0.831301, 0.54912}, {0.845529, 0.556028}},
    {{0.751409, 0.492128}, {0.80613, 0.398869}, {0.800111, 0.434273}, {0.793544, 0.422184}},
    {{1.39971, 0.639697}, {1.342495, 0.540512}, {1.366254, 0.559709}, {1.357041, 0.563708}},
    {{1.458378, 0.494919}, {1.401164, 0.398133}, {1.408437, 0.435728}, {1.413771, 0.42213}},
};

TLineTypeRec solid(int32_t colour) { return make_line_type(colour, 1, 0); }

void write_symbol(diagram_object& plot, const hydrochem_sample& s, double x, double y, double size)
{
    // Other numbers draw nothing. The test has to come before the cast to uint16_t, which would
    // turn -1 into 65535.
    if (s.symbol_number < 0 || s.symbol_number > 325) return;
    plot.write_symbol(0, {x, y},
                      symbol_fields{.Index = static_cast<uint16_t>(s.symbol_number),
                                    .Line = solid(s.symbol_colour), .Height = size, .Width = size, .Angle = 0},
                      true);
}

// Puts the ID to the right of the symbol, a quarter of a symbol beyond its edge. The text stands
// on its point, so starting half a label height lower centres it on the symbol.
void write_id(diagram_object& plot, const hydrochem_sample& s, double x, double y,
              const hydrochem_object::piper_settings& o)
{
    write_text(plot, x + 0.75 * o.point_size, y - 0.5 * o.label_size, s.id_text(),
               {o.label_size, false, 90, o.label_colour});
}

}  // namespace

// Places three amounts in a triangle by their shares of the total: all b is the right corner, all
// c the left corner at the origin, and all d the top. With b = 1, c = 2, d = 1 and a side of 1, x
// = 1 - 0.5 - 0.125 = 0.375 and y = 0.25 * 0.866 = 0.2165.
void ternary_point(double b, double c, double d, double side, double& x, double& y)
{
    const double t = b + c + d;
    // Without any of the three ions there are no shares to divide, so the sample gets a point
    // inside the triangle instead of a division by zero.
    if (t == 0) {
        x = y = side / 2;
        return;
    }
    x = side * (1 - c / t - (d / t) / 2);
    y = side * (d / t) * sin60;
}

// Projects the cation point up to the right and the anion point up to the left, and takes the
// crossing as the diamond point. Both inputs are in their own triangle's coordinates, before any
// plot offset. With both samples at the top of their triangles, the lines start at (0.5, 0.866)
// and (1.5, 0.866) and meet at (1, 1.732), the diamond's top.
bool piper_diamond_point(double cation_x, double cation_y, double anion_x, double anion_y, double& x, double& y)
{
    double x2 = 0, y2 = 0, x4 = 0, y4 = 0;
    point_at(cation_x, cation_y, 30, 2, x2, y2);
    // Stands the anion triangle directly against the cation triangle, whose side is 1. The gap
    // between them in the plot is added later, in piper_positions.
    const double x3 = anion_x + 1, y3 = anion_y;
    point_at(x3, y3, -30, 2, x4, y4);
    return segment_intersection(x, y, cation_x, cation_y, x2, y2, x3, y3, x4, y4);
}

// In the initialisers, options.columns refers to the parameter, which hides the member of the same
// name.
hydrochem_object::hydrochem_object(datasheet_grid& grid, const hydrochem_options& options, run_context& context)
    : options(options.columns), piper_options(options.piper), stiff_options(options.stiff), grid_(grid),
      context_(context)
{
}

// Removes the temporary file after an early return or an exception as well, when no routine has
// reached its own delete_file.
hydrochem_object::~hydrochem_object() { delete_file(); }

void hydrochem_object::delete_file()
{
    if (file_.empty()) return;
    // The error code form of remove does not throw on a file system error, which matters because
    // the destructor calls this.
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    file_.clear();
}

// Writes one fixed-size record for each filled row from first_row to last_row, both included.
// Blank rows leave no record, so each record carries its row number for write_column to find its
// way back.
io_error hydrochem_object::write_samples(int first_row, int last_row)
{
    // Has to come before file_ takes a new name, or the previous file would be left behind with
    // nothing pointing to it.
    delete_file();
    file_ = make_temp_file_name("Ion");
    context_.status("Creating \"" + file_ + "\" binary data file ...");
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    if (!out) return {io_error_code::cannot_write, "Cannot create the file " + file_ + "."};
    for (int row = first_row; row <= last_row; ++row) {
        if (!is_sample_row(grid_, row)) continue;
        // Declared inside the loop so that every row starts afresh: tds is added up with +=, and
        // the amount of an extra ion that is not included is never assigned.
        hydrochem_sample s;
        s.row = row;
        // The cut to 40 bytes limits the copy into s.id below. The length is stored separately
        // because no terminating zero is copied.
        const std::string id = cell_text(grid_, options.id_column, row).substr(0, 40);
        s.id_length = static_cast<uint8_t>(id.size());
        std::memcpy(s.id, id.data(), id.size());
        parse_symbol(cell_text(grid_, options.symbol_column, row), s.symbol_number, s.symbol_colour);
        for (int i = 0; i < 8; ++i) s.mg[i] = read_concentration(grid_, options.major_columns[i], row);
        for (int i = 0; i < 8; ++i) {
            s.include[i] = options.extra[i].include ? 1 : 0;
            if (options.extra[i].include) s.extra_mg[i] = read_concentration(grid_, options.extra[i].column, row);
        }
        // Dissolved solids are the plain sum of the concentrations as entered, before conversion,
        // over the major and the included extra ions.
        for (int i = 0; i < 8; ++i) s.tds += s.mg[i] + s.extra_mg[i];
        double cations = 0, anions = 0;
        // Both arrays hold the cations at 0 to 3 and the anions at 4 to 7, so one index test sorts
        // a major ion and its extra counterpart. The balance therefore counts the extra ions too.
        for (int i = 0; i < 8; ++i) {
            s.meq[i] = s.mg[i] * major_ion_factors[i];
            s.extra_meq[i] = s.extra_mg[i] * options.extra[i].factor;
            (i < 4 ? cations : anions) += s.meq[i] + s.extra_meq[i];
        }
        // A signed percentage, positive when cations prevail: 5.2 against 4.8 gives 0.4 / 10 * 100
        // = 4. A row whose ions add up to 0 has no balance and gets undefined_value, which
        // write_column shows as an empty cell.
        s.ion_balance = cations + anions != 0 ? (cations - anions) / (cations + anions) * 100 : undefined_value;
        out.write(reinterpret_cast<const char*>(&s), sizeof s);
    }
    out.close();
    // Tested after close, so that a failure while flushing the last buffered records is reported
    // too.
    if (!out) return {io_error_code::cannot_write, "Cannot write the file " + file_ + "."};
    return {};
}

// Reads back whole records in the memory layout write_samples used, in row order, and stops at the
// first incomplete one. A file that cannot be opened gives an empty list.
std::vector<hydrochem_sample> hydrochem_object::read_samples() const
{
    std::vector<hydrochem_sample> samples;
    std::ifstream in(file_, std::ios::binary);
    hydrochem_sample s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
}

// Serves both column outputs; the member pointer picks which value of the record is written.
// Column 0 is refused, and that is also the default of both output columns.
io_error hydrochem_object::write_column(int column, double hydrochem_sample::*value)
{
    if (column < 1) return {io_error_code::bad_value, "The output column must be a datasheet column (1 or more)."};
    if (const io_error written = write_samples(1, grid_.RowCount() - 1)) return written;
    // The sheet is widened only after the samples have been written successfully, so a failed run
    // leaves its size as it was.
    if (column >= grid_.ColCount()) grid_.SetColCount(column + 1);
    for (const hydrochem_sample& s : read_samples()) {
        const double v = s.*value;
        // A value that is undefined or not finite clears the cell, so no result of an earlier run
        // stays there. Rows without a record are not touched.
        grid_.SetCell(column, s.row, v == undefined_value || !std::isfinite(v) ? std::string() : format_real(1, v));
    }
    grid_.Tag = 1;
    delete_file();
    return {};
}

io_error hydrochem_object::ion_balance()
{
    return write_column(options.ionbal_column, &hydrochem_sample::ion_balance);
}

io_error hydrochem_object::total_dissolved_solids() { return write_column(options.tds_column, &hydrochem_sample::tds); }

// Computes each sample's three plot positions and its circle radius from the major ions; the extra
// ions count only through tds. Samples without a diamond point are counted in not_crossing and
// removed from the list, so they appear nowhere in the diagram.
void piper_positions(std::vector<hydrochem_sample>& samples, double circle_scaler, int& not_crossing)
{
    not_crossing = 0;
    std::vector<hydrochem_sample> placed;
    for (hydrochem_sample& s : samples) {
        ternary_point(s.meq[0] + s.meq[1], s.meq[2], s.meq[3], 1, s.cation_x, s.cation_y);
        ternary_point(s.meq[4], s.meq[5] + s.meq[6], s.meq[7], 1, s.anion_x, s.anion_y);
        if (!piper_diamond_point(s.cation_x, s.cation_y, s.anion_x, s.anion_y, s.diamond_x, s.diamond_y)) {
            ++not_crossing;
            continue;
        }
        // The shifts open the gaps between the triangles and the diamond. They must follow
        // piper_diamond_point, which expects unshifted points, and must match the offsets
        // piper_frame draws with.
        s.anion_x += 1.2;
        s.diamond_x += 0.1;
        s.diamond_y += 0.175;
        // A tds equal to circle_scaler gives a radius of 0.5, which is also the length of the
        // scale bar, so the bar measures radii. With a scaler of 1000, a tds of 500 has a radius
        // of 0.25. A scaler of 0 gives circles of radius 0.
        s.tds_radius = circle_scaler != 0 ? s.tds / circle_scaler / 2 : 0;
        placed.push_back(s);
    }
    samples = std::move(placed);
}

// Draws everything that does not depend on the samples. Minor grid lines come before major ones,
// so the major lines lie on top where they coincide, and only the minor grid has horizontals in
// the diamond.
void piper_frame(diagram_object& plot, const hydrochem_object::piper_settings& o)
{
    const TLineTypeRec outline = solid(0);
    piper_triangle_grid(plot, outline, 100, 1, 0, 0);
    piper_triangle_grid(plot, outline, 100, 1, 1.2, 0);
    piper_diamond_grid(plot, outline, 100, false, 1, 0.1, 0.175);
    for (const auto& [plot_them, spacing, type, horizontals] :
         {std::tuple{o.plot_minors, o.minor_spacing, o.minor_ltype, true},
          std::tuple{o.plot_majors, o.major_spacing, o.major_ltype, false}}) {
        // A spacing of 0 or less would keep the loops of piper_triangle_grid running for ever.
        if (!plot_them || spacing <= 0) continue;
        piper_triangle_grid(plot, type, spacing, 1, 0, 0);
        piper_triangle_grid(plot, type, spacing, 1, 1.2, 0);
        piper_diamond_grid(plot, type, spacing, horizontals, 1, 0.1, 0.175);
    }
    write_text(plot, 1.1, 2.05, o.primary_title, {0.06, true, 90, o.primary_colour});
    write_text(plot, 1.1, 1.95, o.secondary_title, {0.05, true, 90, o.secondary_colour});
    if (o.axis_titles)
        for (const placed_text& t : piper_captions)
            write_text(plot, t.x, t.y, t.text,
                       {class_height(t.size_class, o.label_size), t.centred, t.angle, o.axis_title_colour});
    if (o.axis_labels) {
        const char* const up[4] = {"20", "40", "60", "80"};
        const char* const down[4] = {"80", "60", "40", "20"};
        for (const tick_group& g : piper_ticks)
            for (int i = 0; i < 4; ++i)
                write_text(plot, g.xy[i][0], g.xy[i][1], g.descending ? down[i] : up[i],
                           {0.03, true, g.angle, o.axis_label_colour});
        const TLineTypeRec arrow = solid(o.axis_label_colour);
        for (const auto& a : piper_arrows) {
            line(plot, arrow, a[0][0], a[0][1], a[1][0], a[1][1]);
            line(plot, arrow, a[1][0], a[1][1], a[2][0], a[2][1]);
            line(plot, arrow, a[2][0], a[2][1], a[3][0], a[3][1]);
        }
    }
    if (o.scalebar) {
        const TLineTypeRec bar = solid(o.scalebar_colour);
        line(plot, bar, 0, 1.37, 0.5, 1.37);
        for (int k = 0; k <= 5; ++k) line(plot, bar, 0.1 * k, 1.37, 0.1 * k, 1.39);
        write_text(plot, 0.25, 1.31, "Total Dissolved Solids", {0.04, true, 90, o.scalebar_colour});
        write_text(plot, 0.25, 1.25, "(Parts Per Million)", {0.04, true, 90, o.scalebar_colour});
        // The six labels divide circle_scaler evenly along the bar: with a scaler of 1000, k = 2
        // is at x = 0.2 and stands for 400.
        for (int k = 0; k <= 5; ++k)
            write_text(plot, 0.0175 + 0.1 * k, 1.4, format_real(1, o.circle_scaler / 5 * k),
                       {0.03, false, 0, o.scalebar_colour});
    }
}

io_error hydrochem_object::piper()
{
    if (const io_error written = write_samples(1, grid_.RowCount() - 1)) return written;
    // A copy, so that turning the sizes from per cent of a triangle's side into plot units leaves
    // the object's options as they were.
    piper_settings o = piper_options;
    o.point_size /= 100;
    o.label_size /= 100;
    std::vector<hydrochem_sample> samples = read_samples();
    int not_crossing = 0;
    piper_positions(samples, o.circle_scaler, not_crossing);
    // The message does not stop the run: the samples that could be placed are still plotted.
    if (not_crossing > 0) context_.error("ERROR DURING LINE INTERSECTION CALCULATION.");
    context_.status("Plotting annotation ...");
    diagram_object plot(1, "Piper");
    piper_frame(plot, o);
    // Circles are drawn before the symbols and IDs, so that these stay on top. Only the diamond
    // point gets one.
    if (o.circles) {
        context_.status("Plotting TDS circles ...");
        for (const hydrochem_sample& s : samples)
            plot.write_arc(0, make_line_type(s.symbol_colour, o.circle_ltype.width, o.circle_ltype.style),
                           s.diamond_x, s.diamond_y, s.tds_radius, 0, 360, 5);
    }
    for (const hydrochem_sample& s : samples) {
        const double points[3][2] = {{s.cation_x, s.cation_y}, {s.anion_x, s.anion_y}, {s.diamond_x, s.diamond_y}};
        for (const auto& p : points) {
            if (o.points) write_symbol(plot, s, p[0], p[1], o.point_size);
            if (o.labels) write_id(plot, s, p[0], p[1], o);
        }
    }
    if (o.index) {
        // Rows are as far apart as the larger of a symbol and a label with a tenth to spare. With
        // labels of 0.03 and symbols of 0.02 the step is 0.033, so 25 entries fit between y = 1.8
        // and 1.
        const double step = std::max(1.1 * o.label_size, o.point_size);
        double x = 1.9, y = 1.8;
        for (const hydrochem_sample& s : samples) {
            if (y < 1) {
                // A full column continues at the top again, starting from the plot's right extent
                // at that moment.
                x = plot.extents.x_max;
                y = 1.8;
            }
            write_symbol(plot, s, x, y, o.point_size);
            write_id(plot, s, x, y, o);
            y -= step;
        }
    }
    // The border comes last because it is placed 0.1 outside the extents of what has been plotted.
    if (o.border) {
        context_.status("Adding border ...");
        rectangle_fields border;
        border.LineType = o.border_ltype;
        const plot_extents_payload e = plot.extents;
        plot.write_rectangle(0, e.x_min - 0.1, e.y_min - 0.1, e.x_max + 0.1, e.y_max + 0.1, border, true);
    }
    plot.finish(true, true, 1.0);
    delete_file();
    return {};
}

// Finds the plot units per meq/l and the ends of the axis, with cations to the left as negative
// numbers. It returns false if the increment is not above 0, the range is zero or not finite, or
// the axis would need more than 10000 increments.
bool stiff_scale(double left, double right, const hydrochem_object::stiff_settings& o, stiff_scale_result& scale)
{
    // Widens the shorter side to match the longer: -3 and 5 become -5 and 5. The fixed limits
    // below replace this result, so it has an effect only with autoscale.
    if (o.equiscale) {
        right = std::max(right, std::fabs(left));
        if (std::fabs(left) < right) left = -right;
    }
    if (!o.autoscale) {
        left = -o.cation_max;
        right = o.anion_max;
    }
    if (!(o.label_increments > 0) || !(std::fabs(right - left) > 0) || !std::isfinite(right - left)) return false;
    // The range is fitted to 6 units before its ends are rounded out to whole increments, so the
    // axis can be longer. From -3 to 5, k is 0.75; increments of 2 move the ends to -4 and 6, and
    // the axis is 7.5 units long.
    scale.k = 6 / std::fabs(right - left);
    // At least one increment from 0 on either side; counted, so that a
    // tiny increment against a huge range cannot loop for ever.
    const double step = o.label_increments;
    // The small subtraction keeps an end that is already a whole number of increments from gaining
    // another through rounding.
    const double left_steps = std::max(1.0, std::ceil(-left / step - 1e-9));
    const double right_steps = std::max(1.0, std::ceil(right / step - 1e-9));
    if (left_steps + right_steps > 10000) return false;
    scale.left = -left_steps * step;
    scale.right = right_steps * step;
    return true;
}

// Draws one page from the records already written, so write_samples must have run for the page's
// rows. The polygons are stacked downwards, and the temporary file is deleted at the end or when
// no scale is found.
io_error hydrochem_object::stiff_page(const std::string& plot_name)
{
    const stiff_settings& o = stiff_options;
    const double S = o.scaler;
    std::string extra_titles[8];
    // An extra ion is labelled with the heading in row 0 of its column; without a column it has no
    // label.
    for (int i = 0; i < 8; ++i) extra_titles[i] = options.extra[i].column > 0 ? grid_.Cell(options.extra[i].column, 0) : "";

    context_.status("Extracting data from " + file_ + " file ...");
    const std::vector<hydrochem_sample> samples = read_samples();
    double left = 0, right = 0;
    bool first = true;
    for (const hydrochem_sample& s : samples) {
        // The range is taken from the six major values drawn, cations negated. The extra ions take
        // no part in it, so they can reach beyond the ends of the axis.
        const double values[6] = {-(s.meq[0] + s.meq[1]), -s.meq[2], -s.meq[3], s.meq[4], s.meq[5] + s.meq[6], s.meq[7]};
        for (double v : values) {
            left = first ? v : std::min(left, v);
            right = first ? v : std::max(right, v);
            first = false;
        }
    }
    context_.status("Adjust scale ranges ...");
    stiff_scale_result scale;
    if (!stiff_scale(left, right, o, scale)) {
        delete_file();
        return {io_error_code::bad_value, !(o.label_increments > 0)
                                              ? "The label increment of the Stiff diagrams must be greater than 0."
                                              : "The Stiff diagrams have no scale: every ion of their range is 0."};
    }
    const double k = scale.k;

    context_.status("Plotting annotation ...");
    diagram_object plot(1, plot_name);
    // Horizontal and vertically centred; centred on the point unless an
    // alignment is given.
    auto text = [&plot](double x, double y, const std::string& t, double size, bool centred, int32_t colour,
                        int32_t h_align = -1) {
        put_text(plot, x, y, t, size, 90, h_align >= 0 ? h_align : centred ? 1 : 0, 1, colour);
    };
    text(0, 0.9 * S, o.primary_title, 0.25 * S, true, o.primary_colour);
    text(0, 0.7 * S, o.secondary_title, 0.2 * S, true, o.secondary_colour);
    if (o.column_titles) {
        text(k * scale.left / 2, 0.43 * S, o.left_title, 0.15 * S, true, o.column_title_colour);
        text(0, 0.43 * S, o.center_title, 0.15 * S, true, o.column_title_colour);
        text(k * scale.right / 2, 0.43 * S, o.right_title, 0.15 * S, true, o.column_title_colour);
    }
    if (o.hor_axis) {
        const TLineTypeRec axis = solid(o.hor_axis_colour);
        line(plot, axis, k * scale.left, 0.2 * S, k * scale.right, 0.2 * S);
        // Counting ticks as a whole number avoids adding up rounding errors, so the last one falls
        // on the right end. From -4 to 6 in steps of 2 there are 5 intervals and 6 ticks.
        const int ticks = static_cast<int>(std::lround((scale.right - scale.left) / o.label_increments));
        for (int i = 0; i <= ticks; ++i) {
            const double v = scale.left + i * o.label_increments;
            line(plot, axis, k * v, 0.1 * S, k * v, 0.2 * S);
            // Cation values are negative only to place them on the left, so the labels show their
            // size without a sign. The tick at 0 has no label.
            const std::string value = format_real(0, std::fabs(v));
            if (value != "0") text(k * v, 0.25 * S, value, 0.1 * S, true, 0);
        }
    }

    context_.status("Plotting data ...");
    static const char* const major_labels[6] = {"Cl", "HCO3+CO3", "SO4", "Mg", "Ca", "Na+K"};
    // The height of the current polygon's top level. Each sample lowers it for the next one.
    double base = 0;
    for (const hydrochem_sample& s : samples) {
        struct vertex {
            double x, y;
            int level;
            std::string label;
            bool anion;
        };
        // The vertices go down the anion side and back up the cation side, so the outline closes
        // without crossing itself. This is why the extra cations are added from the highest level
        // to the lowest, before Mg, Ca and Na+K.
        std::vector<vertex> vertices;
        auto add = [&](double value, int level, const std::string& label, bool anion) {
            // Anions extend right of the centre line and cations left, both by k times their
            // meq/l. Each level lies one point_spacing below the previous one.
            vertices.push_back({(anion ? k : -k) * value, base - o.point_spacing * level, level, label, anion});
        };
        add(s.meq[4], 0, major_labels[0], true);
        add(s.meq[5] + s.meq[6], 1, major_labels[1], true);
        add(s.meq[7], 2, major_labels[2], true);
        for (int i = 0; i < 4; ++i)
            if (s.include[4 + i]) add(s.extra_meq[4 + i], 3 + i, extra_titles[4 + i], true);
        for (int i = 3; i >= 0; --i)
            if (s.include[i]) add(s.extra_meq[i], 3 + i, extra_titles[i], false);
        add(s.meq[3], 2, major_labels[3], false);
        add(s.meq[2], 1, major_labels[4], false);
        add(s.meq[0] + s.meq[1], 0, major_labels[5], false);

        // write_polyfill is given no points of its own and draws those held in plot.points, so the
        // previous sample's vertices have to be cleared first.
        plot.points.Clear();
        for (const vertex& v : vertices) plot.points.Add({v.x, v.y});
        polyfill_fields fill;
        fill.FillBackground = o.fill;
        fill.BackgroundColour = o.monochrome ? o.polygon_colour : s.symbol_colour;
        fill.Border = true;
        fill.PatternFill = false;
        plot.write_polyfill(0, solid(0), fill, true);

        double top = vertices.front().y, bottom = vertices.front().y;
        for (const vertex& v : vertices) {
            top = std::max(top, v.y);
            bottom = std::min(bottom, v.y);
            if (o.points)
                plot.write_symbol(0, {v.x, v.y},
                                  symbol_fields{.Index = 5, .Line = solid(o.point_colour), .Height = 0.05 * S,
                                                .Width = 0.05 * S, .Angle = 0},
                                  true);
            if (o.labels) {
                // The label moves down as the outline narrows or widens below it: level with the
                // vertex at the top, half a label height lower at level 1, and a full one from
                // level 2 on.
                const double dy = v.level == 0 ? 0 : v.level == 1 ? -0.05 * S : -0.1 * S;
                text(v.x + (v.anion ? 0.025 * S : -0.025 * S), v.y + dy, v.label, 0.1 * S, false, o.label_colour,
                     v.anion ? 0 : 2);
            }
        }
        // The ID sits beside or in the middle of the polygon, half its own text height below level
        // 1.
        if (o.ids)
            text(o.center_ids ? 0 : k * scale.right, top - o.point_spacing - 0.075 * S, s.id_text(), 0.15 * S, true,
                 o.id_colour);
        // Covers the one spacing above the polygon, which is the gap to the previous one. With a
        // spacing of 1 and three levels, the first polygon spans 0 to -2, the second starts at -3,
        // and its axis piece runs from -2 to -3.
        if (o.vert_axis) line(plot, solid(o.vert_axis_colour), 0, top + o.point_spacing, 0, top);
        base = bottom - o.point_spacing;
    }

    context_.status("Adding border ...");
    rectangle_fields border;
    border.LineType = solid(0);
    const plot_extents_payload e = plot.extents;
    plot.write_rectangle(0, e.x_min - 0.1, e.y_min - 0.1, e.x_max + 0.1, e.y_max + 0.1, border, true);
    plot.finish(true, true, 1.0);
    delete_file();
    return {};
}

namespace {
// A batch run writes its plot to GENERAL/2D_OUTPUT; the second and later
// Stiff pages go beside it, numbered, so that no page overwrites another.
std::string page_plot_name(int page, int pages, const std::string& batch_output)
{
    if (!batch_mode || pages < 2 || page < 2) return "Stiff";
    const std::filesystem::path output = batch_output;
    if (output.empty()) return "Stiff";
    std::filesystem::path numbered = output;
    // For page 2, "plan.vs6" becomes "plan_2.vs6", and a name without an extension gets .vs6. The
    // folder stays the same.
    const std::string extension = output.has_extension() ? output.extension().string() : ".vs6";
    numbered.replace_filename(output.stem().string() + "_" + std::to_string(page) + extension);
    return numbered.string();
}
}  // namespace

// Counts the filled rows, asks before a run of several pages if so configured, and draws the pages
// one after another. Cancelling the question returns no error. If a page fails, the run stops
// there and the later pages are not drawn.
io_error run_stiff(const hydrochem_options& options, datasheet_grid& grid, run_context& context)
{
    context.status("Creating Stiff diagrams ...");
    const int per_page = options.stiff.polygons_per_page;
    const bool warn = options.stiff.multipage_warning;
    context.status("Counting polygons ...");
    std::vector<int> rows;
    for (int row = 1; row < grid.RowCount(); ++row)
        if (is_sample_row(grid, row)) rows.push_back(row);
    const int n = static_cast<int>(rows.size());
    if (n == 0) return {io_error_code::bad_value, "No readable data has been found."};
    if (per_page < 1) return {io_error_code::bad_value, "The number of polygons per page must be at least 1."};
    // Rounds up, so a partly filled last page counts: 23 samples at 10 per page give (23 + 9) / 10
    // = 3 pages.
    const int pages = (n + per_page - 1) / per_page;
    if (n > per_page && warn && !batch_mode) {
        const std::string text = "Warning: There are " + int_to_text_grouped(n) + " polygons to be plotted, " +
                                 "and the program is currently configured to print a maximum of " +
                                 int_to_text_grouped(per_page) + ".  Therefore, the program will create " +
                                 int_to_text_grouped(pages) + " separate diagrams.";
        // A question before anything is drawn: the run context only tells.
        if (message_dialog(dialog_kind::information, text, dialog_button::ok | dialog_button::cancel,
                           dialog_result::ok) != dialog_result::ok)
            return {};
    }
    try {
        for (int page = 1; page <= pages; ++page) {
            context.status("Creating page " + int_to_text_grouped(page) + " ...");
            // Created anew for each page, so its destructor removes that page's temporary file
            // before the next page begins.
            hydrochem_object chem(grid, options, context);
            // The page's samples: P sample rows, whatever blank rows lie between them.
            const int first = rows[(page - 1) * per_page];
            // The last page ends at the last sample: with 23 samples at 10 per page, page 3 takes
            // rows[20] to rows[22]. write_samples skips the blank rows between them again.
            const int last = rows[std::min(n, page * per_page) - 1];
            if (const io_error written = chem.write_samples(first, last)) return written;
            if (const io_error drawn = chem.stiff_page(page_plot_name(page, pages, options.stiff.batch_output)))
                return drawn;
        }
    } catch (const std::exception& e) {
        return {io_error_code::bad_value, e.what()};
    }
    return {};
}

io_error run_ion_balance(const hydrochem_options& options, datasheet_grid& grid, run_context& context)
{
    return hydrochem_object(grid, options, context).ion_balance();
}

io_error run_tds(const hydrochem_options& options, datasheet_grid& grid, run_context& context)
{
    return hydrochem_object(grid, options, context).total_dissolved_solids();
}

// An exception from the drawing becomes an ordinary error with its text, so the caller has only
// the io_error to check.
io_error run_piper(const hydrochem_options& options, datasheet_grid& grid, run_context& context)
{
    try {
        return hydrochem_object(grid, options, context).piper();
    } catch (const std::exception& e) {
        return {io_error_code::bad_value, e.what()};
    }
}

// Links each routine id to its run function. All four share one signature, taking the options, the
// grid and the run context, and a new routine must follow it to be registered in the same way.
void register_hydrochem_routines()
{
    namespace R = routine;
    register_routine(R::ion_balance, run_ion_balance);
    register_routine(R::total_dissolved_solids, run_tds);
    register_routine(R::run_piper_diagram, run_piper);
    register_routine(R::run_stiff_diagrams, run_stiff);
}
