// The scene's colour schemes and legends. Legends are written into the
// main scene file, inside its LEGENDS element, whenever a routine adds
// them; each legend writer switches to the main file and back.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"

namespace {

// The Scheme attribute of each colour scheme code; other codes write "".
const char* scheme_name(int code)
{
    // The scheme code is the index, so the order of these fourteen entries is fixed: code 4 gives
    // gcLithology, codes 5 and 11 both give gcStratTable, and 1, 6, 7 and 8 all give gcSolid. A
    // new scheme belongs at the end, or the codes after it shift.
    static const char* const names[] = {
        "gcColorTable", "gcSolid",      "gcCold2Hot",   "gcHot2Cold",           "gcLithology",
        "gcStratTable", "gcSolid",      "gcSolid",      "gcSolid",              "gcContinuous",
        "gcLithTable",  "gcStratTable", "gcHydro-Stratigarphy", "gcWellConstruction",
    };
    // Both bounds are tested before the array is read, so -1 or 14 gives the empty attribute
    // instead of a read outside the table.
    return code >= 0 && code < static_cast<int>(std::size(names)) ? names[code] : "";
}

// The project's type table of a pattern table kind (1 lithology, 2
// stratigraphy, 3 well construction), every type or only those shown in
// legends; null without an open project database.
std::unique_ptr<db_record_set> open_type_table(int kind, bool all_types)
{
    // The two arrays run in parallel and are indexed by kind - 1: kind 2 reads StratType ordered
    // by G-Value, the other two are ordered by name. A new kind needs an entry in both and a wider
    // range test below.
    static const char* const tables[] = {"LithType", "StratType", "WellConstructionType"};
    static const char* const orders[] = {"[Name]", "[G-Value]", "[Name]"};
    db_connection* db = project_connection();
    // The range test has to come before the arrays are indexed. A null result means no connection
    // or an unknown kind and is not an error for the callers.
    if (!db || kind < 1 || kind > 3) return nullptr;
    const std::string table = tables[kind - 1];
    std::string sql = "SELECT * FROM [" + table + "] ";
    if (!all_types) sql += "WHERE ShowInLegend = 1 ";
    auto rows = std::make_unique<db_record_set>("q" + table + "s", sql + "ORDER BY " + orders[kind - 1]);
    rows->set_connection(db);
    // The field is declared boolean before the query is opened; write_pattern_table reads it back
    // with as_boolean.
    rows->define_field("ShowInLegend", db_field_kind::boolean);
    // A query that fails throws, which keeps it apart from the null result. Both callers catch it:
    // write_pattern_table turns it into a status line, write_lithology_volumetrics into a
    // cannot_read error.
    if (!rows->open()) throw std::runtime_error(rows->name() + ": " + rows->last_error());
    return rows;
}

} // namespace

// Writes one TABLE element with an entry per type of the project. The element is written even when
// there is no database or the query fails; it then has no entries.
void v3d_object::write_pattern_table(int kind)
{
    static const char* const names[] = {"Lithology", "Stratigraphy", "Well-Construction"};
    static const char* const types[] = {"LITHOLOGY", "STRATIGRAPHY", "WELL-CONSTRUCTION"};
    // An unknown kind writes nothing at all. The test also guards the kind - 1 indexing below.
    if (kind < 1 || kind > 3) return;
    std::unique_ptr<db_record_set> rows;
    try {
        // Asks for all types, not only those shown in legends, because the flag itself is written
        // with each entry as Show_In_Legend.
        rows = open_type_table(kind, true);
    } catch (const std::exception& e) {
        // The exception stops here. rows stays null, so the TABLE below is still opened and
        // closed, and the scene remains well formed.
        context_->status(e.what());
    }
    open_element("TABLE", std::string("NAME=\"") + names[kind - 1] + "\" Type=\"" + types[kind - 1] + "\"");
    if (rows) {
        for (rows->first(); !rows->eof(); rows->next()) {
            // The G-Value is read and tested before LEGEND_ENTRY is opened, so a skipped row
            // leaves no half-written element behind.
            const double g = rows->field("G-Value").as_real();
            if (!std::isfinite(g)) {
                // The viewer refuses a document holding such a value.
                context_->status("LEGEND_ENTRY \"" + rows->field("Name").as_text() +
                               "\" was left out of the scene: it holds a value that is not a number.");
                continue;
            }
            open_element("LEGEND_ENTRY", std::string("Show_In_Legend=\"") +
                                             (rows->field("ShowInLegend").as_boolean() ? "Y" : "N") +
                                             "\" GValue=\"" + format_long_real(g) + "\"");
            write_text_element("NAME", rows->field("Name").as_text());
            write_color(int32_t(rows->field("Background").as_integer()), "BG_COLOR");
            close_element("LEGEND_ENTRY");
        }
    }
    close_element("TABLE");
}

// Writes the scheme, its colour table name, three colours and the value range in a fixed order.
// The legend writers and the grid and model writers all use it, so a change here alters every one
// of those elements.
void v3d_object::write_color_scheme(int scheme_code, const std::string& colour_table_file, int32_t colour1,
                                    double minimum, double maximum, int32_t colour2, int32_t colour3)
{
    double interval = 0;
    if (options_.legends.automatic_intervals) {
        double fine = 0, coarse = 0;
        // The call fills in both intervals for the range, and the smaller one becomes INTERVAL:
        // results of 5 and 10 would write 5.
        choose_axis_intervals(10, fine, coarse, minimum, maximum);
        interval = std::min(fine, coarse);
    } else {
        // The manual interval is written as set, without being compared with the range.
        interval = options_.legends.manual_interval;
    }
    open_element("COLOR_SCHEME", std::string("Scheme=\"") + scheme_name(scheme_code) + "\"");
    write_text_element("FILENAME", colour_table_file);
    write_color(colour1);
    write_color(colour2);
    write_color(colour3);
    // Minimum and maximum go out in the order they were passed; they are not swapped when the
    // caller gives the larger one first.
    open_element("MIN_MAX_INTERVAL");
    write_real_element("MINIMUM_VALUE", minimum);
    write_real_element("MAXIMUM_VALUE", maximum);
    write_real_element("INTERVAL", interval);
    close_element("MIN_MAX_INTERVAL");
    close_element("COLOR_SCHEME");
}

// The viewer draws a legend's picture at a fixed point of its side, moved
// by the offsets in view units (the view is 2 units wide), at half its
// 256 pixels' width: legends of one place are drawn over one another. A
// pattern legend whose place an earlier legend of the scene holds goes to
// the other side when no legend stands there, else beside the last one of
// its side towards the middle of the view: 0.25 units are 200 pixels of a
// view 1,600 pixels wide.
v3d_object::legend_place v3d_object::place_apart(const legend_place& wanted) const
{
    // This is both the width within which two legends clash and the step used to move one aside.
    // The comparison is strict, so legends at offsets 0 and 0.25 count as clear of each other and
    // one step is enough.
    constexpr double beside = 0.25;
    // A picture stands 256 pixels high: 0.57 units of a view 900 pixels high.
    constexpr double above = 0.6;
    // Two legends clash only on the same side and when both offsets are close. With equal
    // horizontal offsets, vertical offsets of 0 and 0.5 clash, while 0 and 0.7 do not.
    const auto taken = [this](const legend_place& p) {
        for (const legend_place& q : legend_places_)
            if (q.location == p.location && std::fabs(q.horizontal_offset - p.horizontal_offset) < beside &&
                std::fabs(q.vertical_offset - p.vertical_offset) < above)
                return true;
        return false;
    };
    // A free place is returned unchanged. So is a taken one at a location other than 1 or 2,
    // because only those two have an opposite side to try.
    if (!taken(wanted) || (wanted.location != 1 && wanted.location != 2)) return wanted;
    // The opposite side is tried at the same offsets; only the location changes.
    legend_place other = wanted;
    other.location = wanted.location == 1 ? 2 : 1;
    if (!taken(other)) return other;
    legend_place next = wanted;
    // Location 1 steps in the positive direction and location 2 in the negative. If location 2 is
    // held at 0 and -0.25 and the opposite side is taken as well, a legend wanted at 0 ends at
    // -0.5. The search ends because the list of places is finite and the steps go one way.
    const double toward_middle = wanted.location == 1 ? beside : -beside;
    while (taken(next)) next.horizontal_offset += toward_middle;
    return next;
}

void v3d_object::write_pattern_legend(const pattern_legend_settings& legend, const char* type, const char* title)
{
    // A legend that is switched off returns before a place is chosen, so it holds no place that
    // would push later legends aside.
    if (!legend.include) return;
    // The place must be found before it is added to legend_places_, or the legend would clash with
    // itself. The place recorded is the one granted, which can differ from the one in the
    // settings.
    const legend_place place = place_apart(legend.place);
    legend_places_.push_back(place);
    // From here to use_group_file the output goes to the main file. The only early return lies
    // before the switch; one added after it would leave later elements in the wrong file.
    use_main_file();
    open_element("PATLEGEND", std::string("Enabled=\"y\" Type=\"") + type + "\"");
    write_text_element("NAME", title);
    // Font and scaler are common to all pattern legends; only the include switch and the place
    // come from the legend's own settings.
    const TFont3DRec& font = options_.legends.font;
    write_font(font.name.str(), font.size, font.colour);
    write_location(place.location);
    write_real_element("VERTICAL_OFFSET", place.vertical_offset);
    write_real_element("HORIZONTAL_OFFSET", place.horizontal_offset);
    write_real_element("SCALER", options_.legends.scaler);
    write_flag_element("FRAME", false);
    close_element("PATLEGEND");
    use_group_file();
}

void v3d_object::write_lithology_legend() { write_pattern_legend(options_.legends.lithology, "LITHOLOGY", "Lithology"); }

void v3d_object::write_stratigraphy_legend()
{
    write_pattern_legend(options_.legends.stratigraphy, "STRATIGRAPHY", "Stratigraphy");
}

// The type string is the one write_pattern_table gives its TABLE for kind 3. The title differs on
// purpose of display only: it has a space where the table's name has a hyphen.
void v3d_object::write_well_construction_legend()
{
    write_pattern_legend(options_.legends.well_construction, "WELL-CONSTRUCTION", "Well Construction");
}

// Builds the style from the general legend options and hands everything to write_colour_legend.
// Its scaler is fixed at 1.0; the general scaler setting is used by the pattern legends only.
void v3d_object::write_legend_with_colours(const std::string& name, int scheme_code,
                                           const std::string& colour_table_file, double minimum, double maximum,
                                           int32_t colour2, int32_t colour3, const legend_place& place, bool frame)
{
    legend_style style;
    style.font = options_.legends.font;
    // Automatic decimals follow the range shown, so two legends of one scene can differ in their
    // decimals. The manual setting gives all legends written this way the same number.
    style.decimals = options_.legends.auto_decimals ? decimals_for_range(minimum, maximum)
                                                    : options_.legends.manual_decimals;
    style.scaler = 1.0;
    write_colour_legend(name, scheme_code, colour_table_file, minimum, maximum, colour2, colour3, place, frame, style);
}

void v3d_object::write_colour_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                                     double minimum, double maximum, int32_t colour2, int32_t colour3,
                                     const legend_place& place, bool frame, const legend_style& style)
{
    // Codes 4 and 5 are drawn as pattern legends. The caller's name, range, place, frame and style
    // are then not used: those legends take everything from the options, and nothing is written
    // when their include switch is off.
    if (scheme_code == 4) {
        write_lithology_legend();
        return;
    }
    if (scheme_code == 5) {
        write_stratigraphy_legend();
        return;
    }
    // A colour legend stands exactly where the caller asks, without a call to place_apart. Its
    // place is still recorded, so that pattern legends written later move out of its way.
    legend_places_.push_back(place);
    use_main_file();
    open_element("LEGEND", "Enabled=\"y\"");
    write_text_element("NAME", name);
    // The first colour is red for all colour legends; callers choose only the second and third.
    write_color_scheme(scheme_code, colour_table_file, red, minimum, maximum, colour2, colour3);
    write_integer_element("DECIMALS", style.decimals);
    write_font(style.font.name.str(), style.font.size, style.font.colour);
    write_location(place.location);
    write_real_element("VERTICAL_OFFSET", place.vertical_offset);
    write_real_element("HORIZONTAL_OFFSET", place.horizontal_offset);
    write_real_element("SCALER", style.scaler);
    write_flag_element("FRAME", frame);
    close_element("LEGEND");
    use_group_file();
}

void v3d_object::write_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                              double minimum, double maximum, int location_code, double horizontal_offset,
                              double vertical_offset, bool frame)
{
    // The braces fill legend_place in the order location, horizontal, vertical, while the elements
    // are written with the vertical offset first. Swapping the two doubles here would compile
    // without complaint.
    write_legend_with_colours(name, scheme_code, colour_table_file, minimum, maximum, navy, red,
                              {location_code, horizontal_offset, vertical_offset}, frame);
}

void v3d_object::write_legend_colors(const std::string& name, int scheme_code, const std::string& colour_table_file,
                                     double minimum, double maximum, int32_t colour2, int32_t colour3,
                                     int location_code, double horizontal_offset, double vertical_offset, bool frame)
{
    write_legend_with_colours(name, scheme_code, colour_table_file, minimum, maximum, colour2, colour3,
                              {location_code, horizontal_offset, vertical_offset}, frame);
}

// Takes font, size, decimals, frame and place from the legend's own settings instead of the
// general options. The scheme is fixed at 2, gcCold2Hot, with no colour table file.
void v3d_object::write_data_legend(const data_legend_settings& legend, const std::string& name, double minimum,
                                   double maximum)
{
    // Leaving here also keeps the legend's place free, as in write_pattern_legend.
    if (!legend.include) return;
    legend_style style;
    style.scaler = legend.size;
    style.font = legend.font;
    style.decimals = legend.auto_decimals ? decimals_for_range(minimum, maximum) : legend.manual_decimals;
    write_colour_legend(name, 2, "", minimum, maximum, navy, red, legend.place, legend.frame, style);
}

void v3d_object::write_idata_legend(const std::string& name, double minimum, double maximum)
{
    write_data_legend(options_.legends.idata, name, minimum, maximum);
}

void v3d_object::write_pdata_legend(const std::string& name, double minimum, double maximum)
{
    write_data_legend(options_.legends.pdata, name, minimum, maximum);
}

// Returns one volume per entry of gvalues, in the same order. Entries that are NaN, or that no
// voxel matches, get 0. G-Values closer together than the tolerance can both receive the same
// voxel.
std::vector<double> lithology_volumes(const solid_model_object& model, const std::vector<double>& gvalues,
                                      run_context& context)
{
    // Spacings of 10, 10 and 2 make each matching voxel count for 200.
    const double voxel_volume = model.x_spacing * model.y_spacing * model.z_spacing;
    std::vector<double> volumes(gvalues.size(), 0.0);
    // One pass over the voxels: each adds the voxel volume to every type
    // whose G-Value it matches (within 0.0001), as a pass per type would.
    std::vector<std::pair<double, std::size_t>> by_gvalue;
    // NaN has no place in an ordering, and both the sort and the binary search need one. The
    // original index travels with each value, so the sums return to the caller's order.
    for (std::size_t t = 0; t < gvalues.size(); ++t)
        if (!std::isnan(gvalues[t])) by_gvalue.emplace_back(gvalues[t], t);
    std::sort(by_gvalue.begin(), by_gvalue.end());
    // With no types to match or an empty model, the volumes stay 0 and no progress is reported.
    if (by_gvalue.empty() || model.nx <= 0 || model.ny <= 0 || model.nz <= 0) return volumes;
    constexpr double tolerance = 0.0001;
    // The factors are widened before they are multiplied, so a large model does not overflow 32
    // bits. A slab holds the voxels of one i, the slowest index of the array.
    const std::size_t slab = std::size_t(model.ny) * std::size_t(model.nz);
    // An array shorter than its dimensions call for gives zero volumes; without this test the loop
    // would read past its end.
    if (model.voxels.size() < slab * std::size_t(model.nx)) return volumes;
    // The types a voxel value matches, looked up once per run of equal
    // values (models hold long runs of one type).
    float last = std::numeric_limits<float>::quiet_NaN();
    std::size_t first_match = 0, end_match = 0;
    for (int32_t i = 0; i < model.nx; ++i) {
        const float* v = model.voxels.data() + std::size_t(i) * slab;
        for (std::size_t n = 0; n < slab; ++n) {
            // last starts as NaN, which equals nothing, so the first voxel always triggers a
            // lookup. A NaN voxel triggers one too, finds an empty range and adds nothing.
            if (!(v[n] == last)) {
                last = v[n];
                const double value = v[n];
                // Finds the first G-Value not below the window and then walks to its upper end.
                // For a voxel of 3, the window runs from 2.9999 up to but not including 3.0001.
                const auto at = std::lower_bound(
                    by_gvalue.begin(), by_gvalue.end(), value - tolerance,
                    [](const std::pair<double, std::size_t>& e, double x) { return e.first < x; });
                first_match = std::size_t(at - by_gvalue.begin());
                end_match = first_match;
                while (end_match < by_gvalue.size() && by_gvalue[end_match].first < value + tolerance) ++end_match;
            }
            // The lower bound of the window can let in a value exactly one tolerance away; the
            // strict test drops it, so both ends are treated alike.
            for (std::size_t k = first_match; k < end_match; ++k)
                if (std::abs(double(last) - by_gvalue[k].first) < tolerance) volumes[by_gvalue[k].second] += voxel_volume;
        }
        // Progress is reported once per slab as the share before it: four slabs report 0, 0.25,
        // 0.5 and 0.75.
        context.progress(double(i) / double(model.nx));
    }
    return volumes;
}

// Loads the model, reads the lithology types, sums their volumes in one pass and writes one line
// per type. Both steps that can fail come before begin_group, so an error leaves no open group. An
// empty file name counts as success.
io_error v3d_object::write_lithology_volumetrics(const std::string& model_file)
{
    if (model_file.empty()) return {};
    solid_model_object model;
    if (io_error e = model.load_from_file(model_file)) return e;
    struct lith_type {
        std::string label;
        bool has_gvalue = false;
        double gvalue = 0;
        bool has_density = false;
        double density = 0;
        double volume = 0;
    };
    std::vector<lith_type> types;
    try {
        // Only types shown in legends are listed. Without a project database the list stays empty,
        // and the group is written without lines.
        if (std::unique_ptr<db_record_set> rows = open_type_table(1, false)) {
            for (rows->first(); !rows->eof(); rows->next()) {
                lith_type t;
                // Whether a value is null is kept beside the value, because 0 alone could not tell
                // a missing density from a real one.
                const db_field g = rows->field("G-Value"), d = rows->field("Density");
                t.has_gvalue = !g.is_null();
                t.gvalue = g.as_real();
                t.has_density = !d.is_null();
                t.density = d.as_real();
                // A type without a G-Value keeps its empty brackets, as in "Sand ()".
                t.label = rows->field("Name").as_text() + " (" + (t.has_gvalue ? format_real(1, t.gvalue) : "") + ")";
                types.push_back(std::move(t));
            }
        }
    } catch (const std::exception& e) {
        return {io_error_code::cannot_read, e.what()};
    }

    std::vector<double> gvalues;
    for (const lith_type& t : types) {
        context_->status("Computing " + t.label + " volumetrics ...");
        // NaN stands in for a missing G-Value, which keeps gvalues and types at equal length.
        // lithology_volumes passes over it and returns 0 at that index.
        gvalues.push_back(t.has_gvalue ? t.gvalue : std::numeric_limits<double>::quiet_NaN());
    }
    const std::vector<double> volumes = lithology_volumes(model, gvalues, *context_);
    for (std::size_t t = 0; t < types.size(); ++t) types[t].volume = volumes[t];

    begin_group("Lithology Volumetrics");
    for (const lith_type& t : types) {
        // Mass is volume times density: 1000 at a density of 2.5 gives 2500. A missing density is
        // spelled out, so that it is not read as a mass of 0.
        const std::string mass = t.has_density ? format_real(0, t.volume * t.density) : "missing density value";
        write_info(t.label + ": Volume = " + format_real(0, t.volume) + ", Mass = " + mass);
    }
    end_group("Lithology Volumetrics");
    return {};
}

void v3d_object::write_model_legend(const std::string& name, int scheme_code, const std::string& colour_table_file,
                                    double minimum, double maximum, int data_kind)
{
    legend_place place;
    // The data kind chooses only the place; font, decimals and colours still come from the general
    // options through write_legend. Any kind other than 31, 33 and 34 keeps the default
    // legend_place.
    if (data_kind == 31 || data_kind == 33) place = options_.legends.idata_place;
    else if (data_kind == 34) place = options_.legends.pdata_place;
    write_legend(name, scheme_code, colour_table_file, minimum, maximum, place.location, place.horizontal_offset,
                 place.vertical_offset, false);
}
