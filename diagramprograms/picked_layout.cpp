/*
 * Rewrites record sets in place for a section: collars become positions along a line, elevations
 * are taken from a datum unit, and empty contact depths are closed from adjoining rows. Hanging
 * and gap filling each come in two forms, one reading the setting and passing it to the other,
 * which does the work. The steps share nothing but the record sets handed in, whose cursors they
 * move. Layout with zero_elevations and hanging both write Elevation, so the one that runs later
 * decides its value.
 */
#include "diagramprograms/picked_layout.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "boreholedb/well_picks.h"
#include "core/geometry.h"
#include "diagramprograms/section_options.h"
#include "platform/record_set.h"

namespace {

// Keeps a null depth apart from a real depth of 0, which the gap filling must not overwrite.
std::optional<double> layout_depth(db_record_set& rows, const char* field)
{
    db_field f = rows.field(field);
    if (f.is_null()) return std::nullopt;
    return f.as_real();
}

} // namespace

bool lay_out_picked_boreholes(bool zero_elevations, double& x_min, double& y_min, double& x_max, double& y_max,
                              int spacing_kind, double fixed_spacing, db_record_set& locations)
{
    // The collars as read, before any row is rewritten: a borehole picked
    // twice measures from where it really stands.
    std::map<int64_t, xy_point> collars;
    double deepest = 0;
    for (locations.first(); !locations.eof(); locations.next()) {
        const int64_t id = locations.field("BhId").as_integer();
        // A repeated id keeps the collar of its first row, since emplace does not replace an
        // existing key.
        collars.emplace(id, xy_point{locations.field("Easting").as_real(), locations.field("Northing").as_real()});
        deepest = std::max(deepest, locations.field("TotalDepth").as_real());
    }
    double spacing = fixed_spacing;
    if (spacing_kind == 1) {
        spacing = 3 * deepest;
        // With a deepest borehole of 50 and three rows, 150 / 2 gives a spacing of 75; a single
        // row skips the division, which would otherwise be by zero.
        if (locations.record_count() > 1) spacing /= locations.record_count() - 1;
    }

    TWellPick& picks = WellPicks();
    double position = 0;
    bool first = true;
    xy_point previous{};
    for (int k = 0; k < picks.Count(); ++k) {
        const int64_t id = picks.GetBhId(k);
        const auto collar = collars.find(id);
        // A borehole picked twice has a row for each pick.
        if (collar == collars.end() || !locate_picked_row(locations, picks, k)) continue;
        // Tested by flag and not by k, because the leading picks may have been passed over; the
        // first borehole actually placed must stand at 0.
        if (!first)
            position += spacing_kind == 0
                            ? distance_2d(previous.x, previous.y, collar->second.x, collar->second.y)
                            : spacing;
        first = false;
        // Moves on only for placed picks, so the next distance spans any pick that was skipped.
        previous = collar->second;
        locations.edit();
        locations.field("Easting").set(position);
        locations.field("Northing").set(0.0);
        if (zero_elevations) locations.field("Elevation").set(0.0);
        locations.post();
    }
    x_min = 0;
    y_min = 0;
    x_max = position;
    y_max = 0;
    return true;
}

bool apply_hang_datum(db_record_set& stratigraphy, db_record_set& locations)
{
    const picked_layout_options o = read_hang_datum_options();
    return apply_hang_datum(stratigraphy, locations, o.hang, o.hang_unit);
}

bool apply_hang_datum(db_record_set& stratigraphy, db_record_set& locations, bool hang, int64_t datum)
{
    if (!hang) return true;
    for (locations.first(); !locations.eof(); locations.next()) {
        const int64_t id = locations.field("BhId").as_integer();
        // The walk below stops at the first row of another borehole, so it needs the rows of one
        // borehole to be adjacent and locate to land on the first of them.
        if (!stratigraphy.locate("BhId", id)) continue;
        std::optional<db_value> elevation;
        for (; !stratigraphy.eof() && stratigraphy.field("BhId").as_integer() == id; stratigraphy.next())
            if (stratigraphy.field("StratTypeId").as_integer() == datum)
                elevation = stratigraphy.field("Depth1").value();
        if (!elevation) continue;
        locations.edit();
        locations.field("Elevation").set(*elevation);
        locations.post();
    }
    return true;
}

bool fill_strat_gaps(db_record_set& stratigraphy) { return fill_strat_gaps(stratigraphy, read_fill_gaps_option()); }

bool fill_strat_gaps(db_record_set& stratigraphy, bool fill)
{
    if (!fill || stratigraphy.empty()) return true;
    struct interval {
        int64_t borehole;
        std::optional<double> top, base;
    };
    std::vector<interval> rows;
    for (stratigraphy.first(); !stratigraphy.eof(); stratigraphy.next())
        rows.push_back({stratigraphy.field("BhId").as_integer(), layout_depth(stratigraphy, "Depth1"),
                        layout_depth(stratigraphy, "Depth2")});
    // Walked in order, each row's base filled from the next row's top
    // before that row's own top is filled.
    std::vector<std::pair<bool, bool>> changed(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool has_previous = i > 0 && rows[i - 1].borehole == rows[i].borehole;
        // A filled base never feeds a later top: a base is filled only where the next top is
        // already there. Rows (0, 5), (none, none), (9, 12) give the middle row 5 to 9; when a
        // base and the next top are both missing, both stay missing.
        if (has_previous && !rows[i].top && rows[i - 1].base) {
            rows[i].top = rows[i - 1].base;
            changed[i].first = true;
        }
        const bool has_next = i + 1 < rows.size() && rows[i + 1].borehole == rows[i].borehole;
        if (has_next && !rows[i].base && rows[i + 1].top) {
            rows[i].base = rows[i + 1].top;
            changed[i].second = true;
        }
    }
    std::size_t i = 0;
    // Rows are matched to the vector by position alone, so this pass must meet them in the same
    // order as the reading pass.
    for (stratigraphy.first(); !stratigraphy.eof() && i < rows.size(); stratigraphy.next(), ++i) {
        if (!changed[i].first && !changed[i].second) continue;
        stratigraphy.edit();
        if (changed[i].first) stratigraphy.field("Depth1").set(*rows[i].top);
        if (changed[i].second) stratigraphy.field("Depth2").set(*rows[i].base);
        stratigraphy.post();
    }
    return true;
}
