/*
 * Holds the rules behind the viewer's option dialogs, with no window code: which dialog a tree
 * node opens, how scene objects become plain value records and back, and how the scene tree is
 * edited. The usual path is a load function that fills a record and an apply function that writes
 * it to the object. For grids, solid models and isosurfaces, apply also decides whether the
 * colours need rebuilding and puts the old fields back when the rebuild throws. Tree edits hand a
 * node's unique_ptr from one child list to another, so node addresses survive a move. The lighting
 * functions all work in the order east, elevation, north.
 */
#include "viewer/window/ui/option_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/number_text.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/grid_objects.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/legends.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/strat_units.h"
#include "viewer/window/ui/viewer_settings.h"

// The one shared light record: load_light_settings fills it and save_light_settings reads it.
// Until a load, it holds the positions set by the TLightSettings constructor.
TLightSettings LightSettings;

namespace {

// Follows the current floating-point rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. A plain cast would cut towards zero instead.
int round_even(double v) { return static_cast<int>(std::nearbyint(v)); }

// Packs red into the lowest byte, then green, then blue. Alpha is dropped, and unpack_rgb puts it
// back as 1. Pure red gives 0x0000FF and pure blue 0xFF0000.
int32_t pack_rgb(const TColor4f& c)
{
    const auto channel = [](float v) {
        // Rounding comes before the clamp, so 0.5 becomes 127.5 and then 128, while a channel
        // above 1 or below 0 ends at 255 or 0 and cannot spill into the neighbouring byte.
        const double scaled = std::nearbyint(static_cast<double>(v) * 255.0);
        return static_cast<int32_t>(std::clamp(scaled, 0.0, 255.0));
    };
    return channel(c.red) | (channel(c.green) << 8) | (channel(c.blue) << 16);
}

// The inverse of pack_rgb for whole byte values: 128 becomes 128/255, which packs to 128 again.
// The top byte is ignored and alpha is set to 1.
TColor4f unpack_rgb(int32_t rgb)
{
    return TColor4f{static_cast<float>(rgb & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, 1.0f};
}

// Compares without regard to case, so a table file retyped in other capitals does not count as a
// change and causes no recolouring.
bool same_file_name(const std::string& a, const std::string& b) { return lower_case(a) == lower_case(b); }

// The fields a grid Apply may change, to put back when the recolouring fails.
struct grid_fields {
    int scheme, quality, fill;
    TColor4f solid;
    std::string table;
    bool smooth, filter;
    float line, point;
    double transparency, cmin, cmax, crange, fmin, fmax;
    // The braces fill the members by position, so this list must follow the declaration order
    // exactly. A field added to the struct has to be added here and in restore as well.
    static grid_fields of(const T3DBaseGrid& g)
    {
        return {g.ColorScheme, g.Quality, g.FillType, g.SolidColor, g.ColorTableFile, g.SmoothFill, g.FilterOn,
                g.LineWidth, g.PointSize, g.Transparency, g.ColorMin, g.ColorMax, g.ColorRange, g.FilterMin,
                g.FilterMax};
    }
    void restore(T3DBaseGrid& g) const
    {
        g.ColorScheme = scheme, g.Quality = quality, g.FillType = fill, g.SolidColor = solid;
        g.ColorTableFile = table, g.SmoothFill = smooth, g.FilterOn = filter, g.LineWidth = line;
        g.PointSize = point, g.Transparency = transparency, g.ColorMin = cmin, g.ColorMax = cmax;
        g.ColorRange = crange, g.FilterMin = fmin, g.FilterMax = fmax;
    }
};

// Rebuilds the colours; on a failure the old fields come back, the grid
// is recoloured with them and the error is reported.
void recolour_or_restore(T3DBaseGrid& grid, const grid_fields& before, option_apply_result& result)
{
    // The table is built before it is applied, both here and in the retry below. Only errors
    // derived from std::exception are turned into a result; anything else passes through to the
    // caller.
    try {
        grid.BuildColorTable();
        grid.ApplyColors();
        result.recoloured = true;
    } catch (const std::exception& e) {
        before.restore(grid);
        // A second failure while recolouring with the old fields is swallowed, so that the caller
        // still receives the message of the first one.
        try {
            grid.BuildColorTable();
            grid.ApplyColors();
        } catch (...) {
        }
        result.ok = false;
        result.error = e.what();
    }
}

std::string min_max_warning() { return "The minimum value must be less than the maximum value."; }

} // namespace

// ---- Which dialog ----

option_dialog dialog_for_node(const scene_node& node, int position)
{
    if (!node.object) {
        if (position == scene_tree::labels) return option_dialog::compass_labels;
        // Relies on the table nodes having consecutive positions from lithology to
        // well_construction; is_table_position makes the same assumption.
        if (position >= scene_tree::lithology && position <= scene_tree::well_construction)
            return option_dialog::table_editor;
        return option_dialog::none;
    }
    switch (node.object->Kind) {
    case scene_kind::elevation_grid:
    case scene_kind::flat_grid:
    case scene_kind::vertical_grid: return option_dialog::grid;
    case scene_kind::solid_model: return option_dialog::model;
    case scene_kind::slice: return option_dialog::slice;
    case scene_kind::isosurface: return option_dialog::isosurface;
    case scene_kind::text: return option_dialog::text;
    case scene_kind::info:
    case scene_kind::legend_item: return option_dialog::none;
    case scene_kind::legend: return option_dialog::legend;
    case scene_kind::cones:
    case scene_kind::spheres:
    case scene_kind::oblates: return option_dialog::cone;
    case scene_kind::strat_unit: return option_dialog::strat_unit;
    case scene_kind::morph_model: return option_dialog::morph;
    case scene_kind::pattern_legend: return option_dialog::pattern_legend;
    // Every kind not named above, groups included, falls back to the transparency dialog, so a new
    // kind gets that one until it has its own case.
    default: return option_dialog::transparency;
    }
}

int dialog_help_topic(option_dialog dialog)
{
    switch (dialog) {
    case option_dialog::grid: return 12547;
    case option_dialog::model: return 12544;
    case option_dialog::slice: return 12545;
    case option_dialog::isosurface: return 12548;
    case option_dialog::legend: return 12572;
    case option_dialog::morph: return 12582;
    case option_dialog::transparency: return 12559;
    case option_dialog::custom_view: return 12571;
    case option_dialog::lighting: return 12519;
    case option_dialog::dimensions: return 12518;
    // Zero stands for a dialog that has no topic number in this table.
    default: return 0;
    }
}

// A caption that ends in " - " expects a node text to follow. The object matters only for the cone
// dialog, which serves three shapes; a null object there yields the cone caption.
std::string dialog_base_caption(option_dialog dialog, const T3DBase* object)
{
    switch (dialog) {
    case option_dialog::grid: return "Grid Options - ";
    case option_dialog::model: return "Solid Model Options - ";
    case option_dialog::slice: return "Slice Options - ";
    case option_dialog::isosurface: return "IsoSurface Options - ";
    case option_dialog::text: return "Text Options - ";
    case option_dialog::legend:
    case option_dialog::pattern_legend: return "Legend Options - ";
    case option_dialog::cone:
        // The oblate test comes before the sphere test, so an object that satisfies both casts is
        // captioned as an oblate.
        if (dynamic_cast<const T3DOblates*>(object) != nullptr) return "Oblate Sphere Options";
        if (dynamic_cast<const T3DSpheres*>(object) != nullptr) return "Sphere Options";
        return "Cone Options";
    case option_dialog::strat_unit: return "Strat Unit - ";
    case option_dialog::morph: return "Model Morphing Options - ";
    case option_dialog::transparency: return "Transparency Options";
    case option_dialog::custom_view: return "Custom View Settings";
    case option_dialog::lighting: return "Lighting";
    case option_dialog::dimensions: return "Dimensions";
    default: return {};
    }
}

// Joins base and node text with exactly one " - ". "Grid Options - " is used as it is, while
// "Lighting" gets the joint added first. The size test keeps the subtraction in compare from
// wrapping around for short bases.
std::string dialog_caption(const std::string& base, const std::string& node_text)
{
    const std::string joint = " - ";
    if (base.size() >= joint.size() && base.compare(base.size() - joint.size(), joint.size(), joint) == 0)
        return base + node_text;
    return base + joint + node_text;
}

// ---- Numbers ----

int grid_value_decimals(double range)
{
    if (!(range > 0) || !std::isfinite(range)) return 2;
    return std::max(2, 4 - round_even(std::log10(range)));
}

// Allows one optional place more than the decimals asked for: 2 gives "0.###". The max keeps the
// repeat count from going negative before it is converted to size_t.
std::string grid_value_format(int decimals) { return "0.##" + std::string(static_cast<size_t>(std::max(0, decimals - 1)), '#'); }

// Ranges whose rounded logarithm is above zero get 2 decimals; the others get 3 plus its size. So
// 50 gives 2, 2 gives 3, and 0.02, with a logarithm near -1.7 rounded to -2, gives 5.
int iso_level_decimals(double range)
{
    if (!(range > 0) || !std::isfinite(range)) return 2;
    const int a = round_even(std::log10(range));
    return a > 0 ? 2 : std::abs(a) + 3;
}

// Unlike grid_value_format, this has exactly as many optional places as decimals, with two as the
// minimum: 5 gives "0.#####".
std::string iso_level_format(int decimals) { return "0.##" + std::string(static_cast<size_t>(std::max(0, decimals - 2)), '#'); }

// Formats with a fixed number of places and then strips the zeros at the end, so "12.500" becomes
// "12.5" and "3.000" becomes "3". It searches for the locale's separator because the text from
// format_real is expected to use it.
std::string format_value(double value, int decimals)
{
    std::string text = format_real(std::clamp(decimals, 0, 15), value);
    const std::string& point = current_locale_separators().decimal;
    const size_t at = text.rfind(point);
    // Without a separator there are no decimals to trim; going on would turn "100" into "1".
    if (at == std::string::npos) return text;
    size_t end = text.size();
    while (end > at + point.size() && text[end - 1] == '0') --end;
    // When every decimal was a zero, the separator goes too.
    if (end == at + point.size()) end = at;
    text.erase(end);
    return text;
}

// Keeps all its decimals, unlike format_value. The point that snprintf writes is exchanged for the
// locale's separator, so the text matches the other numbers on screen.
std::string fixed_text(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value);
    std::string s = text;
    const std::string& point = current_locale_separators().decimal;
    if (point != ".") {
        const size_t at = s.find('.');
        if (at != std::string::npos) s.replace(at, 1, point);
    }
    return s;
}

// Maps a slider position linearly onto the range: minimum 10, range 50 and position 25 of 100
// steps give 22.5. Without steps it returns the minimum rather than dividing by zero.
double slider_value(double minimum, double range, int position, int steps)
{
    return steps > 0 ? minimum + position * range / steps : minimum;
}

// The inverse of slider_value: with minimum 10, range 50 and 100 steps, 22.5 goes back to position
// 25. Values outside the range stop at the slider's ends.
int slider_position(double minimum, double range, double value, int steps)
{
    if (range == 0 || !std::isfinite(range) || steps <= 0) return 0;
    const double p = std::nearbyint((value - minimum) * steps / range);
    // Written as a negated test so that NaN also lands on 0. Both limits are checked while p is
    // still a double, because casting a value too large for int is undefined.
    if (!(p > 0)) return 0;
    return p > steps ? steps : static_cast<int>(p);
}

// ---- Grid ----

bool grid_range_enabled(int item) { return item == gcCold2Hot || item == gcHot2Cold; }

grid_options_values load_grid_options(const T3DBaseGrid& g)
{
    grid_options_values v;
    // A scheme outside 0 to 7 is loaded as -1, which apply_grid_options takes as a request to
    // leave the grid's own scheme alone.
    v.scheme = g.ColorScheme >= 0 && g.ColorScheme <= 7 ? g.ColorScheme : -1;
    v.solid_color = pack_rgb(g.SolidColor);
    v.table_file = g.ColorTableFile;
    v.quality = g.Quality;
    v.style = g.FillType;
    v.line_width = g.LineWidth;
    v.point_size = g.PointSize;
    v.smooth = g.SmoothFill ? 1 : 0;
    // The stored fraction is shown as a whole percentage, so 0.754 becomes 75 and a later apply
    // writes 0.75.
    v.opacity_percent = round_even(g.Transparency * 100);
    v.decimals = grid_value_decimals(g.DataRange);
    v.minimum = g.ColorMin;
    v.maximum = g.ColorMax;
    // A colour range of practically zero leaves nothing to filter, so the group is switched off
    // and the record keeps its default filter values.
    v.filter_enabled_group = !(std::abs(g.ColorRange) <= 1e-100);
    if (v.filter_enabled_group) {
        v.filter = g.FilterOn;
        v.low = g.FilterMin;
        v.high = g.FilterMax;
    }
    return v;
}

// Writes the record to the grid and gathers in one flag whether the colours must be rebuilt, so
// that several changes cost a single rebuild. The record is taken by reference because its edited
// flags are cleared on success.
option_apply_result apply_grid_options(T3DBaseGrid& g, grid_options_values& v)
{
    option_apply_result result;
    // Must be taken before the first assignment below, or a failed recolouring would restore
    // values that are already new.
    const grid_fields before = grid_fields::of(g);
    bool recolour = false;
    // A scheme the list does not offer stays as it is.
    if (v.scheme >= 0) {
        if (v.scheme != g.ColorScheme) recolour = true;
        g.ColorScheme = v.scheme;
    }
    // The table file is taken over only for schemes from gcColorTable to gcStratTable; with any
    // other scheme the grid keeps its file name.
    if (v.scheme >= gcColorTable && v.scheme <= gcStratTable && !same_file_name(v.table_file, g.ColorTableFile)) {
        g.ColorTableFile = v.table_file;
        recolour = true;
    }
    if (v.quality != g.Quality) {
        g.Quality = v.quality;
        recolour = true;
    }
    const TColor4f c = unpack_rgb(v.solid_color);
    if (c.red != g.SolidColor.red || c.green != g.SolidColor.green || c.blue != g.SolidColor.blue) {
        g.SolidColor = c;
        // A new solid colour forces a rebuild only when the solid scheme is in use; otherwise it
        // is just stored.
        if (recolour || g.ColorScheme == gcSolid) recolour = true;
    }
    g.SmoothFill = v.smooth == 1;
    if (v.style != g.FillType) {
        g.FillType = v.style;
        recolour = true;
    }
    // Line width, point size and transparency are written without setting the recolour flag.
    g.LineWidth = static_cast<float>(v.line_width);
    g.PointSize = static_cast<float>(v.point_size);
    g.SetTransparency(v.opacity_percent / 100.0);
    // With scheme -1 the grid's own scheme decides whether the range is checked, as that is the
    // one that stays in force.
    const int item = v.scheme >= 0 ? v.scheme : g.ColorScheme;
    // The limits are checked only for the two schemes that use them. The negated comparison
    // refuses equal limits and NaN as well as reversed ones.
    if (grid_range_enabled(item) && !(v.maximum > v.minimum)) {
        result.ok = false;
        result.warning = min_max_warning();
        return result;
    }
    // The stored limits are replaced only after an edit. ColorRange is set along with them because
    // it must stay the difference of the two, and load_grid_options reads it to enable the filter.
    if (v.range_edited) {
        g.ColorMin = v.minimum;
        g.ColorMax = v.maximum;
        g.ColorRange = v.maximum - v.minimum;
        recolour = true;
    }
    if (v.filter_edited) {
        g.FilterOn = v.filter;
        g.FilterMin = v.low;
        g.FilterMax = v.high;
        recolour = true;
    }
    if (recolour) recolour_or_restore(g, before, result);
    // After a failure the edited flags stay set, so the next apply writes the range and filter
    // again.
    if (result.ok) v.range_edited = v.filter_edited = false;
    return result;
}

// ---- Model ----

int model_style_item(int type)
{
    return type == mtWireFrame || type == mtXYZPlanes || type == mtPoints || type == mtVoxels ? type : mtNone;
}

int model_type_of_item(int item) { return model_style_item(item); }

// Works like load_grid_options, and adds the cell spacing that preview_slice needs later to turn a
// slice index into a coordinate.
model_options_values load_model_options(const T3DSolidModel& m)
{
    model_options_values v;
    v.scheme = m.ColorScheme >= 0 && m.ColorScheme <= 7 ? m.ColorScheme : -1;
    v.solid_color = pack_rgb(m.SolidColor);
    v.table_file = m.ColorTableFile;
    v.style_item = model_style_item(m.ModelType);
    v.line_width = m.LineWidth;
    v.point_size = m.PointSize;
    v.smooth = m.SmoothFill ? 1 : 0;
    v.opacity_percent = round_even(m.Transparency * 100);
    v.decimals = grid_value_decimals(m.DataRange);
    v.filter_enabled_group = !(std::abs(m.ColorRange) <= 1e-100);
    if (v.filter_enabled_group) {
        v.filter = m.FilterOn;
        v.low = m.FilterMin;
        v.high = m.FilterMax;
    }
    const double extent[3] = {m.XMax - m.XMin, m.YMax - m.YMin, m.ZMax - m.ZMin};
    const int counts[3] = {m.NX, m.NY, m.NZ};
    for (int a = 0; a < 3; ++a) {
        // An extent of 100 over 50 cells gives a spacing of 2. An axis without cells gets 0, which
        // avoids the division.
        v.spacing[a] = counts[a] > 0 ? extent[a] / counts[a] : 0;
        v.spacing_decimals[a] = decimals_for_range(v.spacing[a], 0);
    }
    v.minimum = m.ColorMin;
    v.maximum = m.ColorMax;
    return v;
}

// Differs from the grid version in three ways: the table file is compared under every scheme, the
// limits are checked under every scheme, and they are compared with the stored ones instead of
// relying on edited flags.
option_apply_result apply_model_options(T3DSolidModel& m, const model_options_values& v)
{
    option_apply_result result;
    const grid_fields before = grid_fields::of(m);
    // grid_fields does not cover ModelType, so it is saved apart and put back below if the
    // recolouring fails.
    const int type_before = m.ModelType;
    bool recolour = false;
    if (v.scheme >= 0) {
        if (v.scheme != m.ColorScheme) recolour = true;
        m.ColorScheme = v.scheme;
    }
    const TColor4f c = unpack_rgb(v.solid_color);
    if (c.red != m.SolidColor.red || c.green != m.SolidColor.green || c.blue != m.SolidColor.blue) {
        m.SolidColor = c;
        if (recolour || m.ColorScheme == gcSolid) recolour = true;
    }
    if (!same_file_name(v.table_file, m.ColorTableFile)) {
        m.ColorTableFile = v.table_file;
        recolour = true;
    }
    m.SmoothFill = v.smooth == 1;
    m.ModelType = model_type_of_item(v.style_item);
    m.LineWidth = static_cast<float>(v.line_width);
    m.PointSize = static_cast<float>(v.point_size);
    m.SetTransparency(v.opacity_percent / 100.0);
    if (v.minimum >= v.maximum) {
        result.ok = false;
        result.warning = min_max_warning();
        return result;
    }
    if (v.minimum != m.ColorMin || v.maximum != m.ColorMax) {
        m.ColorMin = v.minimum;
        m.ColorMax = v.maximum;
        m.ColorRange = v.maximum - v.minimum;
        recolour = true;
    }
    // Whenever the filter group is enabled the rebuild runs, even if the filter values are the
    // same as before.
    if (v.filter_enabled_group) {
        m.FilterOn = v.filter;
        m.FilterMin = v.low;
        m.FilterMax = v.high;
        recolour = true;
    }
    if (recolour) {
        recolour_or_restore(m, before, result);
        if (!result.ok) m.ModelType = type_before;
    }
    return result;
}

std::string volume_text(double volume)
{
    char text[80];
    std::snprintf(text, sizeof text, "Volume = %.2f", volume);
    return text;
}

// Works out what a slider position means without touching the model. The record must come from
// load_model_options for the same model, since its spacing and decimals are used for the location
// text.
slice_preview preview_slice(const T3DSolidModel& m, const model_options_values& v, int orientation, int position,
                            int steps)
{
    slice_preview p;
    int axis = 2;
    double axis_min = m.ZMin;
    // A slice of type stNorth steps along X, from west to east, and one of type stEast steps along
    // Y. The type names the direction in which the plane runs, not the one in which it moves.
    if (orientation == 1) {
        p.slice_type = stNorth, p.count = m.NX, axis = 0, axis_min = m.XMin;
        p.low_label = "West", p.high_label = "East", p.icon = 22;
    } else if (orientation == 2) {
        p.slice_type = stEast, p.count = m.NY, axis = 1, axis_min = m.YMin;
        p.low_label = "South", p.high_label = "North", p.icon = 23;
    } else {
        p.slice_type = stHorz, p.count = m.NZ;
        p.low_label = "Base", p.high_label = "Top", p.icon = 21;
    }
    p.index = slice_index_of_position(position, p.count, steps);
    // Index 12 with a spacing of 2 and an axis minimum of 100 gives the location 124. At the
    // slider's far end the index equals the count, which puts the location at the axis maximum.
    p.location = fixed_text(p.index * v.spacing[axis] + axis_min, v.spacing_decimals[axis]);
    return p;
}

scene_node* add_slice(scene_node& model_node, const slice_preview& preview)
{
    scene_node* node = model_node.add_child("Slice");
    node->show_check_box = true;
    node->checked = true;
    auto slice = std::make_unique<T3DSlice>(node, "Slice");
    // The raw pointer is taken before the move, because the unique_ptr is empty once the node owns
    // the slice.
    T3DSlice* s = slice.get();
    node->object = std::move(slice);
    s->SetOrientation(preview.slice_type);
    s->SliceIndex = preview.index;
    s->FillType = ftSolid;
    // Called after the orientation and index are set, so that the caption is made with the new
    // slice's values.
    s->UpdateCaption();
    model_node.expanded = true;
    return node;
}

// Without a parent model the count is 0, but the end labels are still filled in. An unknown slice
// type returns the default record.
slice_axis slice_axis_of(const T3DSlice& slice)
{
    slice_axis a;
    const T3DSolidModel* p = slice.ParentModel;
    switch (slice.SliceType) {
    case stHorz: a = {p ? p->NZ : 0, "Base", "Top"}; break;
    case stNorth: a = {p ? p->NX : 0, "West", "East"}; break;
    case stEast: a = {p ? p->NY : 0, "South", "North"}; break;
    default: break;
    }
    return a;
}

// Scales with whole numbers and cuts the fraction: position 33 of 100 steps with 10 cells gives
// 3.3, so index 3.
int slice_index_of_position(int position, int count, int steps)
{
    if (steps <= 0) return 0;
    // The product is formed in long long, since 100000 times 50000 already exceeds a 32-bit int.
    return static_cast<int>(static_cast<long long>(position) * count / steps);
}

// ---- Isosurface ----

iso_options_values load_iso_options(const T3DIsoSurface& s)
{
    iso_options_values v;
    // Only schemes 0 to 3 are accepted here, against 0 to 7 for grids and models; anything else
    // becomes -1 and is left alone by apply.
    v.scheme = s.ColorScheme >= 0 && s.ColorScheme <= 3 ? s.ColorScheme : -1;
    v.solid_color = pack_rgb(s.SolidColor);
    v.table_file = s.ColorTableFile;
    v.smooth = s.SmoothFill ? 1 : 0;
    v.style = s.DrawStyle;
    v.line_width = s.LineWidth;
    v.opacity_percent = round_even(s.Transparency * 100);
    v.cap_style = s.CapStyle;
    v.marching_cubes = s.MarchingCubes;
    v.level_decimals = iso_level_decimals(s.ColorRange);
    v.interval = s.CapInterval;
    v.minimum = s.ColorMin;
    v.maximum = s.ColorMax;
    v.null_value = s.NullValue;
    v.level_enabled = !(std::abs(s.ColorRange) <= 1e-100);
    v.level = s.IsoLevel;
    return v;
}

// Follows the same pattern as the grid version, with the surface's own fields added. The edited
// flags in the record are cleared as their values are taken over.
option_apply_result apply_iso_options(T3DIsoSurface& s, iso_options_values& v)
{
    option_apply_result result;
    const grid_fields before = grid_fields::of(s);
    // These fields lie outside grid_fields, so they are kept separately for the case that the
    // recolouring fails.
    const int style_before = s.DrawStyle, cap_before = s.CapStyle;
    const double interval_before = s.CapInterval, level_before = s.IsoLevel, null_before = s.NullValue;
    const bool cubes_before = s.MarchingCubes;
    bool recolour = false;
    if (v.scheme >= 0) {
        if (v.scheme != s.ColorScheme) recolour = true;
        s.ColorScheme = v.scheme;
    }
    const TColor4f c = unpack_rgb(v.solid_color);
    if (c.red != s.SolidColor.red || c.green != s.SolidColor.green || c.blue != s.SolidColor.blue) {
        s.SolidColor = c;
        if (recolour || s.ColorScheme == gcSolid) recolour = true;
    }
    if (!same_file_name(v.table_file, s.ColorTableFile)) {
        s.ColorTableFile = v.table_file;
        recolour = true;
    }
    if (v.cap_style != s.CapStyle) {
        s.CapStyle = v.cap_style;
        recolour = true;
    }
    // Tested after the new cap style is stored, so switching to contoured and editing the interval
    // work in one apply. Under another cap style the edited interval waits in the record with its
    // flag still set.
    if (s.CapStyle == csContoured && v.interval_edited) {
        s.CapInterval = v.interval;
        v.interval_edited = false;
        recolour = true;
    }
    s.SmoothFill = v.smooth == 1;
    if (v.style != s.DrawStyle) {
        s.DrawStyle = v.style;
        recolour = true;
    }
    s.LineWidth = static_cast<float>(v.line_width);
    s.SetTransparency(v.opacity_percent / 100.0);
    if (!(v.maximum > v.minimum)) {
        result.ok = false;
        result.warning = min_max_warning();
        return result;
    }
    // Changing this alone does not start a rebuild; the flag is only stored.
    s.MarchingCubes = v.marching_cubes;
    if (v.level_edited) {
        s.IsoLevel = v.level;
        v.level_edited = false;
        recolour = true;
    }
    if (v.null_edited) {
        s.NullValue = v.null_value;
        v.null_edited = false;
        recolour = true;
    }
    // The limits are written with every rebuild, not just after a range edit, so the colours are
    // always built from the values in the record.
    if (recolour || v.range_edited) {
        v.range_edited = false;
        s.ColorMin = v.minimum;
        s.ColorMax = v.maximum;
        s.ColorRange = v.maximum - v.minimum;
        recolour_or_restore(s, before, result);
        if (!result.ok) {
            s.DrawStyle = style_before, s.CapStyle = cap_before, s.CapInterval = interval_before;
            s.IsoLevel = level_before, s.NullValue = null_before, s.MarchingCubes = cubes_before;
        }
    }
    return result;
}

// ---- Legends ----

namespace {
// The index in this array is the item's place in the dialog list, and both conversions below use
// it, so reordering it changes what each list item means.
const int legend_schemes[6] = {gcCold2Hot, gcHot2Cold, gcContinuous, gcColorTable, gcLithTable, gcStratTable};
}

// A scheme missing from the table is shown as the last item, 5.
int legend_scheme_item(int scheme)
{
    for (int i = 0; i < 6; ++i)
        if (legend_schemes[i] == scheme) return i;
    return 5;
}

// The clamp lets an item of -1, the usual sign of no selection, fall on the first scheme instead
// of reading before the array.
int legend_scheme_of_item(int item) { return legend_schemes[std::clamp(item, 0, 5)]; }
// Only two locations can be chosen: item 0 stands for 3 and item 1 for 1. Any other stored
// location reads as item 1 and is therefore written back as 1.
int legend_location_item(int location) { return location == 3 ? 0 : 1; }
int legend_location_of_item(int item) { return item == 0 ? 3 : 1; }

legend_layout_values load_legend_layout(const T3DPatLegend& l)
{
    legend_layout_values v;
    v.location_item = legend_location_item(l.Location());
    v.horizontal_offset = l.HorizontalOffset;
    v.vertical_offset = l.VerticalOffset;
    v.scale = l.Scaler;
    v.outline = l.Frame();
    v.font_name = l.FontName();
    v.font_size = l.FontSize();
    v.font_color = l.FontColor();
    v.font_style = l.FontStyle();
    return v;
}

void apply_legend_layout(T3DPatLegend& l, const legend_layout_values& v)
{
    l.SetLocation(static_cast<uint8_t>(legend_location_of_item(v.location_item)));
    const auto set_float = [&l](float& field, double value) {
        // The new value is narrowed to float before the comparison. Compared as a double, 0.1
        // would differ from a stored 0.1f and mark the legend invalid on every apply.
        if (field != static_cast<float>(value)) l.Invalid = true;
        field = static_cast<float>(value);
    };
    set_float(l.HorizontalOffset, v.horizontal_offset);
    set_float(l.VerticalOffset, v.vertical_offset);
    set_float(l.Scaler, v.scale);
    l.SetFrame(v.outline);
    l.SetFontName(v.font_name);
    l.SetFontSize(v.font_size);
    l.SetFontColor(v.font_color);
    // Only the four lowest bits of the style are kept.
    l.SetFontStyle(static_cast<uint8_t>(v.font_style & 0x0F));
}

legend_options_values load_legend_options(const T3DLegend& l)
{
    legend_options_values v;
    v.layout = load_legend_layout(l);
    v.scheme_item = legend_scheme_item(l.ColorScheme());
    v.table_file = l.ColorTableFile();
    v.maximum = l.Maximum();
    v.minimum = l.Minimum();
    v.interval = l.Interval();
    v.decimals = l.Decimals();
    v.low_color = l.LowColor();
    v.high_color = l.HighColor();
    return v;
}

// The layout goes through apply_legend_layout, which the pattern legend uses too, so a change to
// the common fields belongs there.
void apply_legend_options(T3DLegend& l, const legend_options_values& v)
{
    l.SetColorScheme(static_cast<uint8_t>(legend_scheme_of_item(v.scheme_item)));
    l.SetColorTableFile(v.table_file);
    l.SetMaximum(v.maximum);
    l.SetMinimum(v.minimum);
    l.SetLowColor(v.low_color);
    l.SetHighColor(v.high_color);
    l.SetInterval(v.interval);
    l.SetDecimals(v.decimals);
    apply_legend_layout(l, v.layout);
}

// An empty string means the range is acceptable. Equal limits and NaN both produce the warning.
std::string legend_range_warning(double minimum, double maximum)
{
    return maximum > minimum ? std::string() : "The maximum Value must be greater than the minimum Value.";
}

const char* const no_items_question = "No legend items are showing in the table.\r\n\r\nDo you want to continue?";

// Copies the items in list order, so a dialog can edit them and be cancelled without touching the
// list. store_table_entries matches by the same order, so entries must not be sorted or removed in
// between.
std::vector<table_entry> table_working_copy(const TPatternList& list)
{
    std::vector<table_entry> entries;
    for (int i = 0; i < list.Count(); ++i) {
        const TPatternItem& item = list.GetItem(i);
        entries.push_back({item.name, item.background_color, item.show_in_legend, item.g_value});
    }
    return entries;
}

bool any_entry_shown(const std::vector<table_entry>& entries)
{
    return std::any_of(entries.begin(), entries.end(), [](const table_entry& e) { return e.show; });
}

// Writes back by position and stops at the shorter of the two. The g_value in the copy is not
// written back.
void store_table_entries(TPatternList& list, const std::vector<table_entry>& entries)
{
    for (int i = 0; i < list.Count() && i < static_cast<int>(entries.size()); ++i) {
        TPatternItem& item = list.GetItem(i);
        const table_entry& e = entries[static_cast<size_t>(i)];
        item.name = e.caption;
        item.background_color = e.color;
        item.show_in_legend = e.show;
    }
}

// ---- Small dialogs ----

void set_descendants_transparency(scene_node& group_node, double opacity)
{
    for_each_below(group_node, [opacity](scene_node& n) {
        if (n.object) n.object->SetTransparency(opacity);
    });
}

strat_options_values load_strat_options(const T3DStratUnit& u)
{
    strat_options_values v;
    v.color = pack_rgb(u.Color);
    // Styles 0 and 2 are kept and every other fill type is shown as 1.
    v.style = u.FillType == 0 || u.FillType == 2 ? u.FillType : 1;
    v.sides = u.Sides;
    v.line_width = u.LineWidth;
    v.point_size = u.PointSize;
    v.smooth = u.SmoothFill;
    v.opacity_percent = round_even(u.Transparency * 100);
    v.cutoff = u.MinThickness;
    v.thin_percent = u.ThinOpacity * 100;
    return v;
}

void apply_strat_options(T3DStratUnit& u, const strat_options_values& v)
{
    u.Color = unpack_rgb(v.color);
    u.SmoothFill = v.smooth;
    u.FillType = v.style == 0 ? 0 : v.style == 1 ? 1 : 2;
    u.LineWidth = static_cast<float>(v.line_width);
    u.PointSize = static_cast<float>(v.point_size);
    u.SetTransparency(v.opacity_percent / 100.0);
    u.Sides = v.sides;
    u.MinThickness = v.cutoff;
    // The clamp keeps the stored fraction within 0 and 1, so 150 percent is stored as 1.
    u.ThinOpacity = std::clamp(v.thin_percent / 100.0, 0.0, 1.0);
}

// ---- Tree ----

void for_each_below(scene_node& node, const std::function<void(scene_node&)>& each)
{
    for (const auto& child : node.children) {
        each(*child);
        for_each_below(*child, each);
    }
}

int tree_position(const scene_tree& tree, const scene_node* node) { return tree.position_of(node); }

namespace {
T3DObjectKind kind_of(const scene_node& node) { return node.object ? node.object->Kind : scene_kind::none; }
bool is_group_node(const scene_node& node) { return node.object && node.object->Kind == scene_kind::group; }
bool is_table_position(int position)
{
    return position >= scene_tree::lithology && position <= scene_tree::well_construction;
}
} // namespace

// A node opens a menu if it is the labels node, a table node or an entry beyond the legends
// position. When it does not, the remaining flags keep their defaults.
popup_items tree_popup_items(const scene_node& node, int position, int data)
{
    popup_items p;
    const bool deep = position > scene_tree::legends && node.level() >= 1;
    p.opens = position == scene_tree::labels || is_table_position(position) || deep;
    if (!p.opens) return p;
    const T3DObjectKind kind = kind_of(node);
    p.options = position == scene_tree::labels || is_table_position(position) ||
                (deep && kind != scene_kind::info && kind != scene_kind::legend_item);
    p.edit_title = position >= scene_tree::data && node.level() >= 1 && kind != scene_kind::legend_item;
    // The fixed table nodes offer only Options, so that they always stay.
    p.remove = p.add_info = deep;
    (void)data;
    return p;
}

bool tree_node_renamable(const scene_node& node, int position)
{
    const T3DObjectKind kind = kind_of(node);
    return position >= scene_tree::data && node.level() >= 1 && kind != scene_kind::slice &&
           kind != scene_kind::legend_item;
}

// Returns 1 for the positions from top to south, 2 for nodes that pass the same test as the popup
// menu, and 0 when a double click does nothing. The first range is checked before the others.
int tree_double_click_action(const scene_node& node, int position, int)
{
    if (position >= scene_tree::top && position <= scene_tree::south) return 1;
    if (position == scene_tree::labels || is_table_position(position)) return 2;
    if (position > scene_tree::legends && node.level() >= 1) return 2;
    return 0;
}

std::string delete_question(const scene_node& node)
{
    if (!node.children.empty()) return "Do you want to delete the node [" + node.text + "] and its children?";
    return "Do you want to delete the node [" + node.text + "]?";
}

namespace {

// Takes the node out of its parent, keeping it alive.
std::unique_ptr<scene_node> detach(scene_node& node)
{
    // The parent is used without a check, so callers must make sure the node has one.
    scene_node* parent = node.parent;
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == &node) {
            // Ownership leaves the list before erase, or erasing the slot would destroy the node.
            // The loop returns at once because the iterator is no longer valid after that.
            std::unique_ptr<scene_node> owned = std::move(*it);
            siblings.erase(it);
            owned->parent = nullptr;
            return owned;
        }
    return nullptr;
}

// An index past the end is cut to the end, so callers may pass index_in_parent plus one without
// checking. The returned pointer stays valid because the list moves only the owning pointer, not
// the node.
scene_node* insert_at(scene_node& parent, size_t index, std::unique_ptr<scene_node> node)
{
    node->parent = &parent;
    scene_node* raw = node.get();
    index = std::min(index, parent.children.size());
    parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
    return raw;
}

size_t index_in_parent(const scene_node& node)
{
    const auto& siblings = node.parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &node) return i;
    // A node that is not found yields the list size, which insert_at treats as appending.
    return siblings.size();
}

// A new node placed as the parent's child at the index, made by add_child.
scene_node* new_child_at(scene_node& parent, size_t index, const std::string& text)
{
    // add_child puts the node at the back, so it is taken from there and inserted again at the
    // wanted index. This keeps whatever setup add_child does.
    parent.add_child(text);
    std::unique_ptr<scene_node> made = std::move(parent.children.back());
    parent.children.pop_back();
    return insert_at(parent, index, std::move(made));
}

} // namespace

// A selected group receives the new node as its first child; any other node gets it as the next
// sibling. A selection that is neither a group nor has a parent yields null and leaves the tree
// unchanged.
scene_node* add_info_node(scene_tree&, scene_node& selected)
{
    scene_node* node = nullptr;
    if (is_group_node(selected)) node = new_child_at(selected, 0, "INFO");
    else if (selected.parent != nullptr) node = new_child_at(*selected.parent, index_in_parent(selected) + 1, "INFO");
    if (node == nullptr) return nullptr;
    node->show_check_box = false;
    node->checked = false;
    node->object = std::make_unique<T3DInfo>(node, "INFO");
    node->text = "INFO";
    return node;
}

scene_node* add_group_node(scene_tree& tree)
{
    scene_node* node = new_child_at(tree.data_node(), 0, "NEW GROUP");
    node->show_check_box = true;
    node->checked = true;
    node->object = std::make_unique<T3DGroup>(node, "NEW GROUP");
    return node;
}

// A negative table type makes a legend with a value scale from 0 to 100 in steps of 10. Other
// types are cut to 0 to 2 and make a pattern legend for that table, so 7 ends up as "Well
// Construction".
scene_node* add_legend_node(scene_tree& tree, int table_type)
{
    scene_node& legends = tree.legends_node();
    scene_node* node = legends.add_child("New Legend");
    // Points at whichever object was made, so the common font and position setup below is written
    // once. The node owns the object by then.
    T3DPatLegend* legend = nullptr;
    if (table_type < 0) {
        auto value = std::make_unique<T3DLegend>(node, "New LEGEND");
        value->SetColorScheme(gcCold2Hot);
        value->SetColorTableFile("");
        value->SetMinimum(0);
        value->SetMaximum(100);
        value->SetInterval(10);
        value->SetDecimals(0);
        legend = value.get();
        node->object = std::move(value);
    } else {
        auto pattern = std::make_unique<T3DPatLegend>(node, "New LEGEND");
        static const char* const names[3] = {"Lithology", "Stratigraphy", "Well Construction"};
        const int type = std::clamp(table_type, 0, 2);
        pattern->SetTableType(static_cast<uint8_t>(type));
        pattern->Name = names[type];
        node->text = names[type];
        legend = pattern.get();
        node->object = std::move(pattern);
    }
    legend->SetFontName("Arial");
    legend->SetFontSize(10);
    legend->SetFontStyle(0);
    legend->SetFontColor(0);
    legend->SetLocation(3);
    legend->VerticalOffset = 0;
    legend->HorizontalOffset = 0;
    legend->Scaler = 1.0f;
    legend->Invalid = true;
    node->show_check_box = true;
    node->checked = true;
    legends.expanded = true;
    return node;
}

// Returns false, with the tree untouched, when the move is not allowed. Otherwise the node lands
// inside or after the target, depending on which of the two are groups.
bool drop_tree_node(scene_tree& tree, scene_node& dragged, scene_node& target,
                    const std::function<bool(const std::string&)>& ask_child)
{
    const int data = tree.data_node_index();
    const int dragged_at = tree_position(tree, &dragged);
    const int target_at = tree_position(tree, &target);
    // Only nodes after the data node can be dragged, and only the data node or nodes after it can
    // receive them. A node without a parent cannot be detached.
    if (dragged_at <= data || target_at < data || &dragged == &target || dragged.parent == nullptr) return false;
    // A node cannot go below itself.
    for (const scene_node* p = &target; p != nullptr; p = p->parent)
        if (p == &dragged) return false;
    // The dragged node is already detached when the index is worked out here, so moves among
    // siblings come out right. Dragging A onto C in A, B, C leaves B, C, puts C at index 1 and
    // inserts at 2, giving B, C, A.
    const auto after_target = [&](std::unique_ptr<scene_node> owned) {
        insert_at(*target.parent, index_in_parent(target) + 1, std::move(owned));
    };
    if (target_at == data) {
        insert_at(target, 0, detach(dragged));
    } else if (!is_group_node(target)) {
        after_target(detach(dragged));
    } else if (!is_group_node(dragged)) {
        insert_at(target, 0, detach(dragged));
    } else {
        // The question is asked before the detach, so the tree is whole while the callback runs.
        // Answering no does not cancel the move: the group is placed after the target, as it also
        // is without a callback.
        const std::string question =
            "Add Group \"" + dragged.text + "\" as child of the Group \"" + target.text + "\"?";
        const bool child = ask_child && ask_child(question);
        std::unique_ptr<scene_node> owned = detach(dragged);
        if (child) insert_at(target, 0, std::move(owned));
        else after_target(std::move(owned));
    }
    return true;
}

// ---- Dimensions ----

dimension_box dimension_box_of(const TSceneExtent& b)
{
    return {b.x_min, b.x_max, b.elevation_min, b.elevation_max, b.northing_min, b.northing_max, b.scale};
}

void store_dimension_box(const dimension_box& v, TSceneExtent& b)
{
    b.x_min = v[0], b.x_max = v[1], b.elevation_min = v[2], b.elevation_max = v[3];
    b.northing_min = v[4], b.northing_max = v[5], b.scale = v[6];
}

// Derives step and decimals from the ratio of the height to the shorter plan side. A height of
// 5000 over a side of 10 gives 500, a rounded logarithm of 3, a step of 0.001 and 5 decimals.
dimension_setup dimension_edit_setup(const dimension_box& box)
{
    dimension_setup s;
    const double b = std::min(box[1] - box[0], box[5] - box[4]);
    const double elevation = box[3] - box[2];
    // A flat plan or a flat box leaves the defaults.
    if (b > 0 && elevation > 0 && std::isfinite(b) && std::isfinite(elevation)) {
        s.v = round_even(std::log10(elevation / b));
        if (s.v > 1) s.increment = std::pow(10.0, -s.v);
    }
    // At least 4 and at most 8 decimals, so a flat model with a rounded logarithm of -2 still gets
    // 4.
    s.decimals = std::clamp(s.v + 2, 4, 8);
    s.format = "0." + std::string(static_cast<size_t>(s.decimals), '#');
    return s;
}

// Reports the first fault only, in the order easting, northing, elevation, exaggeration. The
// number returned with it is the box index of the minimum concerned, or 6 for the exaggeration.
// The negated tests also refuse NaN.
dimension_check check_dimensions(const dimension_box& box)
{
    std::string word;
    int edit = -1;
    if (!(box[0] < box[1])) word = "Easting", edit = 0;
    else if (!(box[4] < box[5])) word = "Northing", edit = 4;
    else if (!(box[2] < box[3])) word = "Elevation", edit = 2;
    if (!word.empty()) return {"The maximum " + word + " must be greater than the minimum.", edit};
    if (!(box[6] > 0)) return {"The exaggeration must be greater than 0.", 6};
    return {};
}

// Makes the interval symmetric about c by moving the nearer end outwards, so it never shrinks for
// a c inside it. With c at 10, 4 to 12 becomes 4 to 16.
void adjust_about_centre(double c, double& lo, double& hi)
{
    if (c - lo < hi - c) lo = c - (hi - c);
    else hi = c + (c - lo);
}

// ---- Lights ----

TLightSettings::TLightSettings()
{
    // Three components of this size form a vector of length 1. The upper light starts in the
    // north-west and the lower one in the north-east.
    const float s = static_cast<float>(1.0 / std::sqrt(3.0));
    Above.Position = {-s, s, s, 0};
    Below.Position = {s, -s, s, 0};
}

// Projects the light direction onto the picker circle as seen from straight above. The elevation
// enters only as a square, so a light and its mirror image below the horizon share the same dot.
std::array<int, 2> light_dot(const std::array<float, 4>& position)
{
    const double e = position[0], h = position[1], n = position[2];
    const double g = std::sqrt(e * e + n * n);
    // A vertical light has no compass direction; it sits in the centre, and the division by g
    // below is avoided.
    if (g == 0) return {light_picker_centre, light_picker_centre};
    const double R = light_picker_radius;
    // r = sqrt(R² - (R h)²), h being the unit vector's elevation.
    const double r = std::sqrt(std::max(0.0, R * R - (R * h) * (R * h)));
    // North is subtracted because screen y grows downwards. The default upper light, with
    // elevation 0.577, has r near 0.816 R and lands about 0.577 R to the left of and above the
    // centre.
    return {light_picker_centre + round_even(r * e / g), light_picker_centre + round_even(-r * n / g)};
}

bool inside_light_picker(int x, int y)
{
    const int dx = x - light_picker_centre, dy = y - light_picker_centre;
    return dx * dx + dy * dy <= light_picker_radius * light_picker_radius;
}

// Lifts the point onto a half sphere over the picker, undoing light_dot; above chooses the sign of
// the elevation. A point 0.6 R east of the centre rises 0.8 R and gives {0.6, 0.8, 0, 0}.
std::array<float, 4> light_from_point(int x, int y, bool above)
{
    const double dx = x - light_picker_centre, dy = light_picker_centre - y;
    const double R = light_picker_radius;
    // Outside the circle the difference is negative and is cut to 0, so the light lies on the
    // horizon, and dividing by the length still yields a unit vector.
    const double up = std::sqrt(std::max(0.0, R * R - dx * dx - dy * dy));
    const double length = std::sqrt(dx * dx + dy * dy + up * up);
    if (length == 0) return {0, above ? 1.0f : -1.0f, 0, 0};
    const float east = static_cast<float>(dx / length), north = static_cast<float>(dy / length);
    const float elevation = static_cast<float>(up / length);
    return {east, above ? elevation : -elevation, north, 0};
}

void load_light_settings(const TRegistryIniFile& settings)
{
    const viewer_light_values v = read_light_settings(settings);
    TLightSettings& l = LightSettings;
    l.Ambient = v.ambient;
    l.Above.Enabled = v.light_above;
    l.Below.Enabled = v.light_below;
    // The file keeps east, north, elevation; the record east, elevation, north.
    l.Above.Position = {static_cast<float>(v.above[0]), static_cast<float>(v.above[2]), static_cast<float>(v.above[1]), 0};
    l.Below.Position = {static_cast<float>(v.below[0]), static_cast<float>(v.below[2]), static_cast<float>(v.below[1]), 0};
    // Both lights get the same grey levels from one set of settings, which is why
    // save_light_settings can read them from the upper light alone.
    for (TLightSource* s : {&l.Above, &l.Below}) {
        const float a = static_cast<float>(v.ambient_level), d = static_cast<float>(v.diffuse),
                    sp = static_cast<float>(v.specular);
        s->AmbientColor = {a, a, a, 1};
        s->DiffuseColor = {d, d, d, 1};
        s->SpecularColor = {sp, sp, sp, 1};
    }
}

void save_light_settings(TRegistryIniFile& settings)
{
    const TLightSettings& l = LightSettings;
    viewer_light_values v;
    v.ambient = l.Ambient;
    v.light_above = l.Above.Enabled;
    v.light_below = l.Below.Enabled;
    // Swaps the second and third components back, the reverse of the step in load_light_settings.
    // The two must change together, or elevation and north would trade places on each save and
    // load.
    v.above = {l.Above.Position[0], l.Above.Position[2], l.Above.Position[1]};
    v.below = {l.Below.Position[0], l.Below.Position[2], l.Below.Position[1]};
    v.ambient_level = l.Above.AmbientColor[0];
    v.diffuse = l.Above.DiffuseColor[0];
    v.specular = l.Above.SpecularColor[0];
    write_light_settings(settings, v);
}
