/*
 * Draws a legend to the right of or below an existing plot and closes it with a frame. run() saves
 * the plot's extents, turns percentage sizes into plot units and moves the writer's running
 * extents to the start of the block. The parts then draw in a fixed order around a shared cursor,
 * cx_ and cy_, each starting where the last one left it or in a new column right of what the
 * extents cover. Indexes read from table files share index_block, which hands row positions to a
 * callback. The frame comes last because it is measured from the final extents.
 */
#include "diagrams/legend_block.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "boreholedb/data_module.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"  // parse_pattern
#include "platform/record_set.h"
#include "plotfile/compound_writer.h"
#include "platform/safe_file_write.h"

namespace {

// Texts of the block: black, not opaque, on white, upright.
constexpr int32_t legend_black = 0;
constexpr int32_t legend_white = 16777215;

TLineTypeRec legend_default_line() { return TLineTypeRec{}; }

} // namespace

// Gives one row per line: the text before the first tab is the sample, the text up to a second tab
// the description, and the rest is dropped. "12", tab, "Sand", tab, "x" gives ("12", "Sand"). A
// line without a tab is all sample; an empty line still gives a row, which takes up space in the
// index.
std::vector<std::pair<std::string, std::string>> parse_index_table(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline removes only the line feed, so a CRLF file would otherwise leave a carriage
        // return at the end of the description.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            rows.emplace_back(line, "");
            continue;
        }
        const size_t next = line.find('\t', tab + 1);
        rows.emplace_back(line.substr(0, tab),
                          line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1));
    }
    return rows;
}

io_result<std::vector<std::pair<std::string, std::string>>> read_index_table(const std::string& path)
{
    std::string bytes;
    if (bool opened = false; !read_whole_file(path, bytes, opened))
        return opened ? io_error(io_error_code::cannot_read, "The index table '" + path + "' cannot be read.")
                      : io_error(io_error_code::cannot_open, "The index table '" + path + "' cannot be opened.");
    return parse_index_table(bytes);
}

legend_object::legend_object(const legend_options& options, run_context& context)
    : legend_options(options), context_(context)
{
}

legend_object::legend_object() : legend_object(read_legend_options(), program_run_context()) {}

// The common exit for the block's labels; an empty text writes nothing, so callers need not test
// descriptions.
void legend_object::text(double x, double y, int h_align, int v_align, const std::string& s)
{
    if (s.empty()) return;
    w_->write_label(0, h_align, x, y, 90, fs_, v_align, legend_black, false, legend_white, s);
}

// Without the flag the cursor stays put and the next part continues down the current column.
// Otherwise the divider goes hw_ right of the extents and the text another hw_ beyond: with x_max
// 60 and hw_ 2, the divider is at 62 and cx_ at 64. The divider is only remembered here, since its
// length is unknown until frame().
void legend_object::new_column(bool flag)
{
    if (!flag) return;
    cx_ = w_->extents.x_max + hw_;
    dividers_.push_back(cx_);
    cx_ += hw_;
    cy_ = (to_right ? y1_ : y0_ - gy_) - oh_;
}

// Uses two object heights and centres the text in the upper one: from cy_ 50 with oh_ 2, the text
// is at 49 and cy_ ends at 46. An empty title leaves the cursor where it was.
void legend_object::heading(const std::string& s)
{
    if (s.empty()) return;
    cy_ -= oh_;
    text(cx_, cy_ + oh_ / 2, 0, 1, s);
    cy_ -= oh_;
}

void legend_object::logo()
{
    context_.status("Appending logo to diagram ...");
    const double s = logo_width / 100 * d_;
    raster_fields raster;
    raster.FileName = logo_file;
    raster.Border = false;
    try {
        w_->write_raster_file(0, cx_, cy_, cx_ + s, cy_ + s, raster, true);
    } catch (const std::exception& e) {
        // A logo that cannot be loaded is left out; the block goes on.
        context_.status(e.what());
    }
    // Taken from the extents rather than from s, so if nothing was drawn the cursor returns to its
    // starting height.
    cy_ = w_->extents.y_min - hh_;
}

void legend_object::titles()
{
    new_column(new_title_column);
    cy_ -= oh_;
    // Each title present takes one row of oh_; an empty primary title takes none, so the secondary
    // one moves up into its place.
    for (const std::string* t : {&primary_title, &secondary_title})
        if (!t->empty()) {
            text(cx_, cy_ + oh_ / 2, 0, 1, *t);
            cy_ -= oh_;
        }
}

// Works in a square of half side a centred at (ax, ay). The shapes are given in units of r = a / 3
// and reach about two units from the centre, so they stay inside the square at any angle.
void legend_object::arrow()
{
    new_column(new_arrow_column);
    context_.status("Appending north arrow to diagram ...");
    const double a = arrow_size / 100 * d_;
    const double ax = cx_ + a, ay = cy_ - a, r = a / 3;
    const double theta = arrow_angle * M_PI / 180;
    const auto polyline = [&](std::initializer_list<std::pair<double, double>> shape) {
        w_->points.Clear();
        // Turns each point clockwise by theta: at 90 degrees (0, 1) becomes (1, 0), and the arrow
        // points right.
        for (const auto& [u, v] : shape)
            w_->points.Add({ax + r * (u * std::cos(theta) + v * std::sin(theta)),
                            ay + r * (v * std::cos(theta) - u * std::sin(theta))});
        w_->write_polyline(0, legend_default_line(), polyline_fields{}, true);
    };
    if (simple_arrow) {
        polyline({{0, -2}, {0, 1}, {0.25, 0}, {0, 0.25}});
        polyline({{-0.25, 1}, {-0.25, 2}, {0.25, 1}, {0.25, 2}});
    } else {
        const double s3 = -1.732050807569;
        polyline({{0, 2}, {2, 0}, {1, 0}, {1, s3}, {-1, s3}, {-1, 0}, {-2, 0}, {0, 2}});
        polyline({{-0.5, -1.5}, {-0.5, 0}, {0.5, -1.5}, {0.5, 0}});
    }
    // Reserves the whole square plus a margin, not just the strokes, so the space kept for the
    // arrow does not depend on its angle.
    w_->extents.x_max = std::max(w_->extents.x_max, ax + a + hw_);
    w_->extents.y_min = std::min(w_->extents.y_min, ay - a - hh_);
    cy_ = w_->extents.y_min - hh_;
}

// Draws a vertical bar of round length with ticks, labelled by its length and not by plot
// coordinates: a bar from -30 to -10 reads 0 and 20.
void legend_object::vertical_scale()
{
    new_column(new_y_scale_column);
    heading(y_scale_title);
    context_.status("Appending vertical scale to diagram ...");
    double top = cy_ + hh_;
    double bottom = top - y_scale_size / 100 * d_;
    double minor = 0, major = 0;
    choose_axis_intervals(20, minor, major, bottom, top);
    // A zero interval would keep the loops below from ending. The heading is already drawn by
    // then, and cy_ stays just under it.
    if (major <= 0 || minor <= 0) return;
    round_range_to_interval(bottom, top, major);
    // Rounding can lift the top back into the heading. Moving both ends by whole major steps keeps
    // the length and the tick alignment.
    while (top > cy_) {
        top -= major;
        bottom -= major;
    }
    const TLineTypeRec line = legend_default_line();
    w_->write_line(0, line, cx_, bottom, cx_, top, true);
    // Tick lengths and label offset follow x_scale_size, as in horizontal_scale, so both scales
    // have equal ticks; changing that size affects this scale too.
    const double t = x_scale_size / 100 * d_;
    // Positions are computed from i, not summed, so rounding errors do not build up; the small
    // tolerance keeps the last tick when bottom + i * minor lands just above top.
    for (int i = 0; bottom + i * minor <= top + 1e-9 * major; ++i)
        w_->write_line(0, line, cx_, bottom + i * minor, cx_ + 0.03 * t, bottom + i * minor, true);
    for (int i = 0; bottom + i * major <= top + 1e-9 * major; ++i)
        w_->write_line(0, line, cx_, bottom + i * major, cx_ + 0.06 * t, bottom + i * major, true);
    const double lx = cx_ + 0.07 * t + fs_ / 2;
    text(lx, top, 0, 1, format_real(3, std::fabs(top - bottom)));
    text(lx, bottom, 0, 1, "0");
    cy_ = bottom - oh_ - hh_;
}

// The counterpart of vertical_scale along x, with ticks hanging below the line and the labels
// under them.
void legend_object::horizontal_scale()
{
    new_column(new_x_scale_column);
    heading(x_scale_title);
    context_.status("Appending horizontal scale to diagram ...");
    cy_ -= hh_;
    const double t = x_scale_size / 100 * d_;
    double left = cx_ + hw_, right = left + t;
    double minor = 0, major = 0;
    choose_axis_intervals(20, minor, major, left, right);
    if (major <= 0 || minor <= 0) return;
    round_range_to_interval(left, right, major);
    // Rounding may put the left end outside the column. With cx_ 88, major 10 and left rounded to
    // 80, one step brings it to 90.
    while (left < cx_) {
        left += major;
        right += major;
    }
    const TLineTypeRec line = legend_default_line();
    w_->write_line(0, line, left, cy_, right, cy_, true);
    for (int i = 0; left + i * minor <= right + 1e-9 * major; ++i)
        w_->write_line(0, line, left + i * minor, cy_, left + i * minor, cy_ - 0.03 * t, true);
    for (int i = 0; left + i * major <= right + 1e-9 * major; ++i)
        w_->write_line(0, line, left + i * major, cy_, left + i * major, cy_ - 0.06 * t, true);
    text(left, cy_ - 0.07 * t, 1, 0, "0");
    text(right, cy_ - 0.07 * t, 1, 0, format_real(6, right - left));
    cy_ = cy_ - 0.01 * t - 1.1 * fs_ - hh_;
}

// The common course of the table indexes: column, heading, status, then one call of row for each
// table line. row gets the bottom y of its line and draws between y and y + oh_; it must not move
// cy_, which is set here afterwards.
io_error legend_object::index_block(bool new_column_flag, const std::string& title, const std::string& status,
                                    const std::string& table,
                                    const std::function<void(double, const std::string&, const std::string&)>& row)
{
    new_column(new_column_flag);
    heading(title);
    context_.status(status);
    auto rows = read_index_table(table);
    // The column and heading are already in the plot when this fails; run() then stops without a
    // frame.
    if (!rows) return rows.error;
    // Rows are oh_ high with a gap of hh_: from cy_ 50 with oh_ 2, they sit at 48, 45 and 42, and
    // cy_ ends at 38. A long table runs on downward; it never wraps into another column.
    double y = cy_ - oh_;
    for (const auto& [sample, description] : rows.value) {
        row(y, sample, description);
        y -= oh_ + hh_;
    }
    cy_ = y - hh_;
    return {};
}

// Leaves the four corners of the sample cell in the writer's shared point list for the
// write_polyfill that follows, so nothing may refill points in between.
void legend_object::sample_box(double y)
{
    w_->points.Clear();
    for (const xy_point& p : {xy_point{cx_, y}, xy_point{cx_, y + oh_}, xy_point{cx_ + ow_, y + oh_},
                              xy_point{cx_ + ow_, y}})
        w_->points.Add(p);
}

io_error legend_object::symbol_index()
{
    return index_block(new_symbol_column, symbol_title, "Appending symbol index to diagram ...", symbol_table,
                       [this](double y, const std::string& sample, const std::string& description) {
                           if (!sample.empty()) {
                               int32_t number = 0, colour = 0;
                               parse_symbol(sample, number, colour);
                               symbol_fields symbol;
                               // Index is 16 bits wide: without the clamp 65536 would wrap to 0
                               // and draw another symbol.
                               symbol.Index = static_cast<uint16_t>(std::clamp(number, 0, 65535));
                               symbol.Line.colour = colour;
                               symbol.Line.width = 1;
                               symbol.Height = oh_ / 2;
                               symbol.Width = oh_ / 2;
                               symbol.Angle = 0;
                               // The centre is half the symbol's width from cx_, so its left edge
                               // lines up with the column.
                               w_->write_symbol(0, {cx_ + oh_ / 4, y + oh_ / 2}, symbol, true);
                           }
                           text(cx_ + oh_ / 2 + fs_, y + oh_ / 2, 0, 1, description);
                       });
}

// One filled box with its description, shared by the pattern table and the database units so that
// both look alike.
void legend_object::pattern_row(double y, int32_t number, double size, int32_t background, int32_t foreground,
                                int32_t thickness, const std::string& description)
{
    sample_box(y);
    polyfill_fields fill;
    fill.FillBackground = true;
    fill.BackgroundColour = background;
    fill.Border = true;
    fill.PatternFill = true;
    // The clamp keeps the number within a signed 16-bit field; 40000 becomes 32767 instead of
    // turning negative.
    fill.PatternNumber = static_cast<int16_t>(std::clamp(number, 0, 32767));
    fill.PatternSize = size;
    fill.PatternLineType.colour = foreground;
    fill.PatternLineType.width = thickness;
    w_->write_polyfill(0, legend_default_line(), fill, true);
    text(cx_ + ow_ + hw_, y + oh_ / 2, 0, 1, description);
}

io_error legend_object::pattern_index()
{
    return index_block(new_pattern_column, pattern_title, "Appending pattern index to diagram ...", pattern_table,
                       [this](double y, const std::string& sample, const std::string& description) {
                           // A row without a sample keeps its description in line with the others
                           // but gets no box.
                           if (sample.empty()) {
                               text(cx_ + ow_ + hw_, y + oh_ / 2, 0, 1, description);
                               return;
                           }
                           TPatternFillRec p;
                           parse_pattern(sample, p);
                           pattern_row(y, p.number, p.density, p.background, p.foreground, p.thickness, description);
                       });
}

// Lists the lithology or stratigraphy types of the open database, ordered by G-Value or by name.
// Unlike the table indexes it returns no error: without a connection, or when the query fails,
// only the heading remains and run() goes on.
void legend_object::unit_index(bool lithology)
{
    new_column(lithology ? new_lith_column : new_strat_column);
    heading(lithology ? lith_title : strat_title);
    context_.status(lithology ? "Appending lith index to diagram ..." : "Appending stratigraphy index to diagram ...");
    if (!dm || !dm->connection().is_open()) return;
    const bool by_g = lithology ? lith_by_g_value : strat_by_g_value;
    std::unique_ptr<db_record_set> units;
    try {
        units = lithology ? dm->OpenLithTypes(0, by_g ? "G-Value" : "Name")
                          : dm->OpenStratTypes(0, by_g ? "G-Value" : "Name");
    } catch (const std::exception& e) {
        context_.status(e.what());
        return;
    }
    if (!units) return;
    double y = cy_ - oh_;
    for (units->first(); !units->eof(); units->next()) {
        pattern_row(y, static_cast<int32_t>(units->field("PatternTypeId").as_integer()),
                    units->field("PatternSize").as_real(), static_cast<int32_t>(units->field("Background").as_integer()),
                    static_cast<int32_t>(units->field("Foreground").as_integer()),
                    static_cast<int32_t>(units->field("PatternThick").as_integer()), units->field("Name").as_text());
        y -= oh_ + hh_;
    }
    cy_ = y - hh_;
}

io_error legend_object::colour_index()
{
    return index_block(new_color_column, color_title, "Appending color index to diagram ...", color_table,
                       [this](double y, const std::string& sample, const std::string& description) {
                           if (!sample.empty()) {
                               sample_box(y);
                               polyfill_fields fill;
                               fill.FillBackground = true;
                               // A sample that does not read as an integer falls back to 0, black.
                               fill.BackgroundColour = str_to_int_def(sample, 0);
                               fill.Border = true;
                               fill.PatternFill = false;
                               w_->write_polyfill(0, legend_default_line(), fill, true);
                           }
                           text(cx_ + ow_ + fs_ / 2, y + oh_ / 2, 0, 1, description);
                       });
}

io_error legend_object::line_index()
{
    return index_block(new_lines_column, lines_title, "Appending line style index to diagram ...", line_style_table,
                       [this](double y, const std::string& sample, const std::string& description) {
                           if (!sample.empty()) {
                               TLineTypeRec line;
                               parse_line_type(sample, line);
                               // The sample runs diagonally across the cell, from its lower left
                               // to its upper right corner.
                               w_->write_line(0, line, cx_, y, cx_ + ow_, y + oh_, true);
                           }
                           text(cx_ + ow_ + hw_, y + oh_ / 2, 0, 1, description);
                       });
}

// Writes the revision notes one to a row; empty ones are skipped and take no space.
void legend_object::notes()
{
    new_column(new_revision_column);
    heading(revision_title);
    context_.status("Appending notes to diagram ...");
    double y = cy_ - oh_;
    for (const auto& [note] : revisions) {
        if (note.empty()) continue;
        text(cx_, y + oh_ / 2, 0, 1, note);
        // Allows a full font size for each character, a generous estimate: 30 characters at size
        // 1.5 reserve 45 units. The frame's right edge then lies beyond the text.
        w_->extents.x_max = std::max(w_->extents.x_max, cx_ + static_cast<double>(note.size()) * fs_);
        y -= oh_ + hh_;
    }
    cy_ = y - hh_;
}

// Must run after the other parts, since it reads the extents they leave and the dividers they
// recorded.
void legend_object::frame()
{
    double left, bottom, right, top;
    if (to_right) {
        left = x1_ + gx_ + hw_;
        // Reaches at least down to the plot's lower edge, so a short legend on the right is as
        // tall as the plot.
        bottom = std::min(y0_, w_->extents.y_min);
        right = w_->extents.x_max + hw_;
        top = y1_;
    } else {
        left = x0_;
        bottom = w_->extents.y_min - hh_;
        // A narrow legend below is widened to the plot's right edge; a wider one gets a margin.
        // With x1_ 80 and hw_ 2, an x_max of 60 gives 80 and one of 90 gives 92.
        right = x1_ > w_->extents.x_max ? x1_ : w_->extents.x_max + hw_;
        top = y0_ - gy_ - hh_;
    }
    rectangle_fields rect;
    rect.LineType = legend_default_line();
    w_->write_rectangle(0, left, bottom, right, top, rect, true);
    if (plot_dividers)
        for (double x : dividers_) w_->write_line(0, legend_default_line(), x, bottom, x, top, true);
}

io_error legend_object::run(g_object& writer)
{
    // Borrowed from the caller; the drawing methods work through this pointer, so it is set before
    // any of them runs.
    w_ = &writer;
    x0_ = writer.extents.x_min;
    x1_ = writer.extents.x_max;
    y0_ = writer.extents.y_min;
    y1_ = writer.extents.y_max;
    gx_ = to_right ? 0.05 * (x1_ - x0_) : 0;
    gy_ = to_right ? 0 : 0.05 * (y1_ - y0_);
    // Percentage sizes refer to this diagonal of the plot plus the gap. A plot 80 wide and 63 high
    // with the legend on the right has gx_ 4, so d_ is hypot(84, 63) = 105 and an object_height of
    // 2 becomes 2.1.
    d_ = std::hypot(x1_ + gx_ - x0_, y1_ - (y0_ - gy_));
    ow_ = object_width / 100 * d_;
    oh_ = object_height / 100 * d_;
    fs_ = font_size / 100 * d_;
    // From here the inherited options hold plot units, no longer percentages, so a second run() on
    // the same object would scale them again.
    object_width = ow_;
    object_height = oh_;
    font_size = fs_;
    hw_ = ow_ / 2;
    hh_ = oh_ / 2;
    const double start_x = to_right ? x1_ + gx_ + hw_ : x0_;
    const double top0 = to_right ? y1_ : y0_ - gy_ - hh_;
    // The running extents follow the block from here on.
    writer.extents.x_max = start_x;
    // With the plot's own x_max and y_min left in place, columns of a legend below would start
    // right of the plot, and the cursor after a logo or arrow would drop below it.
    writer.extents.y_min = top0;
    cx_ = start_x + hw_;
    cy_ = top0 - hh_;
    dividers_.clear();

    io_error error;
    // Keeps the first error and tells whether drawing may go on; after a failed index the
    // remaining parts and the frame are not drawn.
    const auto step = [&](io_error e) {
        if (!error.failed() && e.failed()) error = std::move(e);
        return !error.failed();
    };
    if (plot_logo) logo();
    if (plot_title) titles();
    if (plot_arrow) arrow();
    if (plot_y_scale) vertical_scale();
    if (plot_x_scale) horizontal_scale();
    if (plot_symbols && !step(symbol_index())) return error;
    if (plot_patterns && !step(pattern_index())) return error;
    if (plot_strat) unit_index(false);
    if (plot_lith) unit_index(true);
    if (plot_colors && !step(colour_index())) return error;
    if (plot_lines && !step(line_index())) return error;
    if (plot_revisions) notes();
    frame();
    return {};
}

// Builds a fresh legend_object for each call; it copies the options, so the rescaling in run()
// does not reach the caller's.
io_error append_legend(g_object& diagram, const legend_options& options, run_context& context)
{
    legend_object legend(options, context);
    return legend.run(diagram);
}

void append_legend(g_object& diagram)
{
    run_context& context = program_run_context();
    // Here the result goes to the program's context instead of back to the caller, who cannot tell
    // whether the legend was completed.
    context.error(append_legend(diagram, read_legend_options(), context));
}
