/*
 * Settles the dimensions of the next grid from the project's values, a point set or the previous
 * result, and keeps the outcome with its points in one function-local static. set_grid_dimensions
 * works on a copy of the held dimensions, fills it from one of these sources, passes it through
 * the dialog form as text when asked, and counts the nodes last. The held state is written only
 * after the last check, so a refusal or a cancel leaves it alone.
 */
#include "gridding/grid_dimensions.h"

#include <cmath>
#include <limits>

#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"

namespace {
struct held_gridding {
    grid_dimensions dims;
    std::vector<xyz_point> points;
};
// Built on the first call, so it exists even for code that runs while other files' statics are
// being set up. The accessors below share this one object.
held_gridding& last_gridding()
{
    static held_gridding held;
    return held;
}
} // namespace

// The reference points into the held state, so its values change with the next successful
// gridding; copy them if they must outlast it.
const grid_dimensions& last_grid_dimensions() { return last_gridding().dims; }

const std::vector<xyz_point>& last_gridding_points() { return last_gridding().points; }

void remember_grid_dimensions(const grid_dimensions& dims) { last_gridding().dims = dims; }

gridding_services& gridding_hooks() { return layer_services<gridding_services>(); }

namespace {

// More nodes along one axis than an int32 count holds.
constexpr double most_nodes = double(std::numeric_limits<int32_t>::max()) - 1;


// NaN fails the first comparison, so it is turned down together with zero and negative values.
bool usable_spacing(double s) { return s > 0 && std::isfinite(s); }

// |round((max - min) / spacing)| + 1, or false when it is not a count.
bool axis_count(double min, double max, double spacing, int32_t& count)
{
    // Dividing before the spacing is checked does no harm in floating point: a zero spacing gives
    // infinity or NaN, and the next line refuses both. For 0 to 100 by 30 the quotient 3.33 rounds
    // to 3, which makes 4 nodes.
    const double q = std::fabs(std::nearbyint((max - min) / spacing));
    // The upper bound keeps both the cast and the added 1 within int32.
    if (!usable_spacing(spacing) || !std::isfinite(q) || q >= most_nodes) return false;
    count = static_cast<int32_t>(q) + 1;
    return true;
}

// Steps from min by s until the value reaches or passes max; false when
// that would take more steps than a count holds, or the steps no longer
// change the value.
bool step_maximum(double min, double max, double s, double& stepped)
{
    // Turns down a hopeless spacing at once instead of after billions of additions.
    if ((max - min) / s >= most_nodes) return false;
    double v = min;
    // From 0 to 10 by 4 the value goes 4, 8, 12 and the result is 12, past the maximum. When max
    // is not above min the loop does not run and the result is min.
    for (double steps = 0; v < max; ++steps) {
        const double next = v + s;
        if (next == v || steps >= most_nodes) return false;
        v = next;
    }
    stepped = v;
    return true;
}

} // namespace

std::optional<grid_dimensions> set_grid_dimensions(const grid_size_options& options, run_context& context,
                                                   const std::vector<xyz_point>& points, double& xmin,
                                                   double& xmax, double& ymin, double& ymax)
{
    const double scaler = options.scaler;
    const int density = options.density;
    const bool confirm = options.confirm;
    const int method = options.method;
    const bool hardwire = options.hardwire;
    const auto refuse = [&context](const std::string& text) {
        context.error(text);
        return std::optional<grid_dimensions>{};
    };

    const grid_dimensions& last = last_grid_dimensions();
    // Members that neither branch assigns keep their last values; the node counts are replaced
    // near the end whichever branch ran.
    grid_dimensions dims = last;
    if (hardwire) {
        const project_dimension_values* project = current_project_dimensions();
        if (!project)
            return refuse("PROJECT HARDWIRE_DIMENSIONS is set, but there are no project dimensions to copy.");
        dims.xmin = project->Xmin;
        dims.xmax = project->Xmax;
        dims.xspacing = project->Xspacing;
        // This count and nrows hold only until axis_count recomputes them from extents and
        // spacing.
        dims.ncols = project->Xnodes;
        dims.ymin = project->Ymin;
        dims.ymax = project->Ymax;
        dims.yspacing = project->Yspacing;
        dims.nrows = project->Ynodes;
    } else {
        double s = 0;
        if (method == 1) {
            if (!usable_spacing(scaler))
                return refuse("GRIDSIZE AVE_MIN_DISTANCE_SCALER is " + format_real(6, scaler) +
                              "; the grid spacing needs a scaler above 0.");
            bool aborted = false;
            const double distance = average_minimum_point_distance(points, context, &aborted);
            // An aborted search ends without an error text here, unlike the refusals around it.
            if (aborted) return std::nullopt;
            s = distance * scaler;
            // The product is checked as well as the scaler, since a good scaler times a distance
            // of 0 is still 0.
            if (!usable_spacing(s))
                return refuse("The control points lie at one place, so their average minimum distance is 0 and "
                              "GRIDSIZE DIMENSIONING_METHOD 1 gives no grid spacing.");
        } else if (method == 2 || method == 3) {
            // The divisor below is density - 1, so a density of 1 would divide by zero.
            if (density < 2)
                return refuse("GRIDSIZE NODE_DENSITY is " + int_to_text(density) +
                              "; a grid needs a node density of at least 2.");
            if (method == 3) {
                // These are the caller's variables, so they change here already, even if a later
                // step refuses.
                xmin = last.xmin;
                xmax = last.xmax;
                ymin = last.ymin;
                ymax = last.ymax;
            }
            const double sx = (xmax - xmin) / (density - 1);
            const double sy = (ymax - ymin) / (density - 1);
            // One spacing serves both axes, which keeps the cells square. Extents of 100 by 40
            // with a density of 11 give 10 and 4, so the spacing is 10 and the grid gets 11 by 5
            // nodes.
            s = std::max(sx, sy);
            if (!usable_spacing(s))
                return refuse(std::string("The x and y extents of ") +
                              (method == 3 ? "the current gridding dimensions" : "the control points") +
                              " are 0, so GRIDSIZE DIMENSIONING_METHOD " + int_to_text(method) +
                              " with NODE_DENSITY " + int_to_text(density) + " gives no grid spacing.");
        } else {
            return refuse("GRIDSIZE DIMENSIONING_METHOD is " + int_to_text(method) + "; it must be 1, 2 or 3.");
        }
        double stepped_x = 0, stepped_y = 0;
        if (!step_maximum(xmin, xmax, s, stepped_x) || !step_maximum(ymin, ymax, s, stepped_y))
            return refuse("The grid spacing " + format_real(6, s) + " of GRIDSIZE DIMENSIONING_METHOD " +
                          int_to_text(method) + " is too small for the extents: the grid would have more than " +
                          int_to_text_grouped(int64_t(most_nodes)) + " nodes along one axis.");
        dims.xmin = xmin;
        dims.xmax = stepped_x;
        dims.ymin = ymin;
        dims.ymax = stepped_y;
        dims.xspacing = dims.yspacing = s;
    }

    if (confirm) {
        grid_size_form form;
        form.set_values(dims);
        // Fills in the node counts, which set_values does not touch, before the dialog shows them.
        form.update_form();
        const auto& show = gridding_hooks().confirm_dimensions;
        form.accepted = show ? show(form) : true;
        if (!form.accepted) return std::nullopt;
        // The values come back from text even when no dialog is installed, so they are rounded to
        // 6 decimals: a spacing of 0.1234567 returns as 0.123457.
        form.get_values(dims);
    }

    const char* source = hardwire ? "the project dimensions" : confirm ? "the Grid Dimensions dialog" : "GRIDSIZE";
    // Counted after the dialog so that edited extents and spacings are the ones that decide, and
    // checked here because the edited and the project's values have passed no earlier test.
    if (!axis_count(dims.xmin, dims.xmax, dims.xspacing, dims.ncols))
        return refuse(std::string("The X-Minimum, X-Maximum and X-Spacing of ") + source +
                      " give no count of grid nodes: the spacing must be a number above 0.");
    if (!axis_count(dims.ymin, dims.ymax, dims.yspacing, dims.nrows))
        return refuse(std::string("The Y-Minimum, Y-Maximum and Y-Spacing of ") + source +
                      " give no count of grid nodes: the spacing must be a number above 0.");
    held_gridding& held = last_gridding();
    held.dims = dims;
    // The caller may pass the held list itself, as the grid editor does for a new grid; there is
    // nothing to copy then.
    if (&points != &held.points) held.points = points;
    xmin = dims.xmin;
    xmax = dims.xmax;
    ymin = dims.ymin;
    ymax = dims.ymax;
    return dims;
}

void grid_size_form::set_values(const grid_dimensions& dims)
{
    Xmin = format_real(6, dims.xmin);
    Xmax = format_real(6, dims.xmax);
    Xspacing = format_real(6, dims.xspacing);
    Ymin = format_real(6, dims.ymin);
    Ymax = format_real(6, dims.ymax);
    Yspacing = format_real(6, dims.yspacing);
}

void grid_size_form::get_values(grid_dimensions& dims) const
{
    dims.xmin = str_to_real_def(Xmin, undefined_value);
    dims.xmax = str_to_real_def(Xmax, undefined_value);
    dims.xspacing = str_to_real_def(Xspacing, undefined_value);
    dims.ymin = str_to_real_def(Ymin, undefined_value);
    dims.ymax = str_to_real_def(Ymax, undefined_value);
    dims.yspacing = str_to_real_def(Yspacing, undefined_value);
}

void grid_size_form::update_form()
{
    const auto nodes = [](const std::string& min_text, const std::string& max_text, const std::string& spacing_text) {
        const double min = str_to_real_def(min_text, undefined_value);
        const double max = str_to_real_def(max_text, undefined_value);
        const double spacing = str_to_real_def(spacing_text, undefined_value);
        // The exact comparisons work because undefined_value is the very default handed to the
        // three conversions above.
        if (min == undefined_value || max == undefined_value || spacing == undefined_value || spacing == 0) return 0.0;
        // Kept as a double, so texts that ask for more nodes than an int32 holds still show a
        // number.
        const double n = std::nearbyint((max - min) / spacing) + 1;
        return std::isfinite(n) ? n : 0.0;
    };
    const double nx = nodes(Xmin, Xmax, Xspacing);
    const double ny = nodes(Ymin, Ymax, Yspacing);
    Xnodes = format_real(0, nx);
    Ynodes = format_real(0, ny);
    TotalNodes = format_real(0, nx * ny);
}
