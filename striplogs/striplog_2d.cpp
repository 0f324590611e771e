/*
 * Draws borehole strip logs as columns of bands, ticks and labels on a vertical section. The
 * constructor scales the options and lays out the columns as offsets from the axis.
 * create_log_diagram() then chooses the boreholes, and draw_log() sets up the path and section
 * line with begin_borehole() before draw_columns() calls the column drawers. These work in depth
 * along the path and offset across it, which map_log_point() turns into section coordinates.
 * Outlines and path lines gather in the writer's shared point list, which has to be written and
 * cleared before the next shape.
 */
#include "striplogs/striplog_2d.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "boreholedb/well_picks.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"
#include "striplogs/log_clip_window.h"

namespace {

// The value mark of a datasheet or database number that could not be read.
constexpr double log2d_unreadable_number = -1.7e308;

// Texts of a column title and construction labels keep at most 80
// characters (whole UTF-8 sequences).
std::string log2d_first_80(const std::string& text)
{
    std::size_t at = 0;
    int count = 0;
    while (at < text.size() && count < 80) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // The lead byte tells the length of the sequence: 0xC3 >> 5 is 6, so two bytes, and 0xE2
        // >> 4 is 14, so three. A byte that starts no sequence counts as one character, which
        // keeps the loop moving.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut short by the end of the text must not carry the index past it.
        at = std::min(text.size(), at + n);
        ++count;
    }
    return text.substr(0, at);
}

// A depth of a down-hole row, or nothing when the field is empty.
bool log2d_depth_of(db_record_set& rows, const char* field, double& depth)
{
    // An empty field leaves depth as the caller set it, so callers start it at 0 and decide by the
    // result.
    db_field f = rows.field(field);
    if (f.is_null()) return false;
    depth = f.as_real();
    return true;
}

// Ends a loop that began at the row found by locate(). It stops at the first row of another
// borehole, so the rows of one borehole have to stand together in the set.
bool log2d_same_borehole(db_record_set& rows, int64_t borehole)
{
    return !rows.eof() && rows.field("BhId").as_integer() == borehole;
}

// A data set opened for one create_log_diagram call and freed on its
// every exit.
struct log2d_owned_data_set {
    // Refers to the member pointer itself: a set opened here is at once visible to the column
    // drawers, and the destructor can put the member back to null.
    db_record_set*& field;
    std::unique_ptr<db_record_set> owned;
    log2d_owned_data_set(db_record_set*& f, std::unique_ptr<db_record_set> (*open)()) : field(f)
    {
        // A set the caller supplied is used as it is; owned stays empty, and the destructor then
        // leaves the member alone.
        if (!field && open) {
            owned = open();
            field = owned.get();
        }
    }
    ~log2d_owned_data_set()
    {
        // Clears the member before owned frees the set, so that the object keeps no pointer to a
        // freed set.
        if (owned) field = nullptr;
    }
};

std::unique_ptr<db_record_set> log2d_open_all_stratigraphy() { return dm->OpenAllStratigraphy(); }
std::unique_ptr<db_record_set> log2d_open_all_construction() { return dm->OpenWellConstruction(-1); }

} // namespace

std::string striplog_slot_stem(int slot)
{
    // The order has to follow the slot numbers, since the slot is the index. Slots 6 and 7 have an
    // empty stem, which prepare() takes as a column without a title; a slot out of range gives the
    // same empty text.
    static const char* const stems[striplog_slot_count] = {
        "DEPTHBAR",      "AXIS",          "LITH",          "LITH_TEXT",     "STRAT",         "STRAT_TEXT",
        "",              "",              "CONSTRUCTION",  "CONSTRUCTION_TEXT",
        "IDATA_1",       "IDATA_1_TEXT",  "IDATA_2",       "IDATA_2_TEXT",  "IDATA_3",       "IDATA_3_TEXT",
        "IDATA_4",       "IDATA_4_TEXT",  "PDATA_1",       "PDATA_2",       "PDATA_3",       "PDATA_4",
        "FRACTURES",     "FRACTURE_TEXT", "AQUIFERS",      "AQUIFER_TEXT",  "VECTORS",       "VECTOR_TEXT",
        "BITMAPS",       "PATTERNS",      "PATTERN_TEXT",  "SYMBOLS",       "SYMBOL_TEXT",
    };
    return slot >= 0 && slot < striplog_slot_count ? stems[slot] : "";
}

// ---- Construction: the options ----

borehole_object_2d::borehole_object_2d(const striplog_2d_options& options, run_context& context)
    : striplog_2d_options(options), context_(&context)
{
    prepare();
}

borehole_object_2d::borehole_object_2d() : borehole_object_2d(read_striplog_2d_options(), program_run_context()) {}

borehole_object_2d::~borehole_object_2d() = default;

// Multiplies the option values in place, so it must run once per object: a second run would scale
// widths and fonts again. The column sizes are scaled before layout_columns(), which adds them up.
void borehole_object_2d::prepare()
{
    // Sizes in the options are percentages of the diagram size: with a diagram size of 2000 the
    // scale is 20, and a column width of 5 becomes 100.
    scale = project_diagram_size(diagram_size_scheme) * 0.01;
    auto scale_font = [this](TFont2DRec& font) { font.height *= scale; };

    for (int slot = 0; slot < striplog_slot_count; ++slot) {
        log_column& c = columns[size_t(slot)];
        c.margin *= scale;
        c.width *= scale;
        // The axis and the hydro-stratigraphy slots have no title.
        if (slot == slot_axis || striplog_slot_stem(slot).empty()) continue;
        // The cut goes by characters and not by bytes, so an accented letter at the limit is not
        // split.
        c.title = log2d_first_80(c.title);
        scale_font(c.title_font);
        c.title_offset *= scale;
    }
    layout_columns();

    scale_font(title_font);
    title_offset *= scale;
    scale_font(depth_bar_font);
    for (text_column_options* text : {&lithology_text, &stratigraphy_text, &hydro_stratigraphy_text,
                                      &construction_text, &idata_tracks[0].text, &idata_tracks[1].text,
                                      &idata_tracks[2].text, &idata_tracks[3].text})
        scale_font(text->font);
    for (tadpole_options* tadpoles : {&fracture_tadpoles, &vector_tadpoles}) tadpoles->radius *= scale;
    for (TFont2DRec* font : {&fracture_labels.font, &vector_labels.font, &aquifer_font, &pattern_font,
                             &symbol_text_font})
        scale_font(*font);
    // With this off, draw_depth_bar() goes by the borehole's own Orientation.
    straight_and_vertical = false;

    complete_ranges();

    // The intervals come from the project's elevation range and not from one borehole's depth, so
    // the logs drawn by this object share their tick spacing.
    if (automatic_depth_bar) {
        double z_min = 0, z_max = 0;
        if (const project_dimension_values* d = current_project_dimensions()) {
            z_min = d->Zmin;
            z_max = d->Zmax;
        }
        choose_axis_intervals(40, minor_depth_interval, major_depth_interval, z_min, z_max);
    } else {
        major_depth_interval = depth_bar_interval;
        // Five minor intervals make a major one: a depth bar interval of 50 gives a minor one of
        // 10.
        minor_depth_interval = depth_bar_interval / 5;
    }
}

// Lines the enabled columns up from left to right by position, then moves them so that the axis
// centre is offset 0. With margins of 1 and widths of 10 and 20, the centres are first 6 and 22;
// if the second column is the axis, they end up at -16 and 0.
void borehole_object_2d::layout_columns()
{
    std::vector<int> order;
    for (int slot = 0; slot < striplog_slot_count; ++slot)
        if (columns[size_t(slot)].enabled) order.push_back(slot);
    // Equal positions keep the slot order.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return columns[size_t(a)].position < columns[size_t(b)].position; });
    // x is the right edge of the column placed last, so a margin is the gap to the left of its own
    // column.
    double x = 0;
    for (int slot : order) {
        log_column& c = columns[size_t(slot)];
        c.left = x + c.margin;
        c.right = c.left + c.width;
        c.centre = (c.left + c.right) / 2;
        x = c.right;
    }
    // With the axis column off nothing is moved, and the columns run rightwards from offset 0.
    const double axis = columns[slot_axis].enabled ? columns[slot_axis].centre : 0.0;
    for (int slot : order) {
        log_column& c = columns[size_t(slot)];
        c.left -= axis;
        c.right -= axis;
        c.centre -= axis;
    }
}

// Settles the value range of the enabled I-Data and P-Data columns. The database range is fetched
// first where the options ask for it, as the cutoffs below are applied to the result.
void borehole_object_2d::complete_ranges()
{
    // Without a data module the ranges stay as the options gave them.
    if (!dm) return;
    for (int i = 0; i < 4; ++i) {
        idata_track_options& t = idata_tracks[size_t(i)];
        if (!columns[size_t(slot_idata_1 + 2 * i)].enabled) continue;
        // Scale type 0 takes the range from the data; the others keep minimum and maximum from the
        // options.
        if (t.scale_type == 0) dm->GetIntervalTypeRange(t.track, t.type_name, t.minimum, t.maximum);
        if (t.filter_data) {
            // The negated comparison also catches a minimum that is not a number, which a plain
            // "less than" would let through. With a cutoff of 5 and a replacement of 0, a minimum
            // of 2 becomes 0 and one of 6 stays.
            if (t.remove_lows && !(t.minimum >= t.low_cutoff)) t.minimum = t.low_replacement;
            if (t.remove_highs && t.maximum > t.high_cutoff) t.maximum = t.high_replacement;
        }
    }
    for (int i = 0; i < 4; ++i) {
        pdata_track_options& t = pdata_tracks[size_t(i)];
        if (!columns[size_t(slot_pdata_1 + i)].enabled) continue;
        // Here autoscale decides, where the I-Data tracks go by scale type 0; the cutoffs then
        // work the same way.
        if (t.autoscale) dm->GetPointTypeRange(t.track, t.type_name, t.minimum, t.maximum);
        if (t.filter_data) {
            if (t.remove_lows && !(t.minimum >= t.low_cutoff)) t.minimum = t.low_replacement;
            if (t.remove_highs && t.maximum > t.high_cutoff) t.maximum = t.high_replacement;
        }
    }
}

// ---- Drawing the logs ----

void borehole_object_2d::create_log_diagram(diagram_object& diagram, int mode, const std::string& name, double x1,
                                            double y1, double x2, double y2, bool clip_to_profile)
{
    // Mode 1 draws the borehole called name, mode 2 the enabled ones and mode 3 the picked ones.
    // Other modes return before anything is opened or changed.
    if (mode < 1 || mode > 3) return;
    writer_ = &diagram;
    db_record_set& location = location_data_set ? *location_data_set : dm->qLocation;
    const bool is_module_list = &location == &dm->qLocation;
    // Both sets are opened once for the whole call; the drawers find a borehole's rows in them
    // with locate() instead of running a query for each log.
    log2d_owned_data_set strat(stratigraphy_data_set, &log2d_open_all_stratigraphy);
    log2d_owned_data_set construction(construction_data_set, &log2d_open_all_construction);

    // Mode 3 edits the rows it draws: a list with a connection is taken
    // off it first so that the edits never reach the database.
    db_connection* connection = location.connection();
    const bool disconnect = mode == 3 && connection != nullptr;
    // Does its work however the call ends, also by an exception. An edit still open is cancelled
    // before the list is closed, and the module's own list gets its connection back before it is
    // opened again. A list that was not disconnected is left alone.
    struct restore_location {
        db_record_set& location;
        db_connection* connection;
        bool disconnect;
        bool is_module_list;
        ~restore_location()
        {
            if (!disconnect) return;
            location.enable_controls();
            if (location.editing()) location.cancel();
            location.close();
            if (is_module_list) {
                location.set_connection(connection);
                location.open();
            }
        }
    } restore{location, connection, disconnect, is_module_list};
    if (disconnect) {
        // The edits are the caller's result, not a change of the borehole:
        // the list's followers are not told of them.
        location.disable_controls();
        location.set_connection(nullptr);
    }

    // The diagram belongs to the caller, so the pointer to it is dropped on the way out, also when
    // drawing throws.
    struct clear_writer {
        g_object*& writer;
        ~clear_writer() { writer = nullptr; }
    } clear{writer_};

    if (mode == 1) {
        // Names are compared without regard to case, and the first match ends the search: a second
        // borehole of the same name is not drawn.
        const std::string wanted = upper_case(name);
        for (location.first(); !location.eof(); location.next()) {
            if (upper_case(location.field("Name").as_text()) != wanted) continue;
            draw_log(mode, x1, y1, x2, y2, clip_to_profile);
            break;
        }
    } else if (mode == 2) {
        for (location.first(); !location.eof(); location.next())
            if (location.field("Enabled").as_boolean()) draw_log(mode, x1, y1, x2, y2, clip_to_profile);
    } else {
        TWellPick& picks = WellPicks();
        picks.Reset();
        while (picks.Next()) {
            // A pick without a row in this list, or one whose log is not drawn, is passed over
            // with its row unedited.
            if (!locate_picked_row(location, picks, picks.Cursor())) continue;
            if (!draw_log(mode, x1, y1, x2, y2, clip_to_profile)) continue;
            // The caller reads each log's plot position from the row: the
            // collar's distance along the section and its elevation. The
            // list has no connection now, so the post stays in memory.
            TPathStation collar;
            collar.X = location.field("Easting").as_real();
            collar.Y = location.field("Northing").as_real();
            collar.Z = location.field("Elevation").as_real();
            // The flag is needed for the call but not looked at: in mode 3 project_on_section()
            // accepts every station, also those beyond the ends of the line.
            bool accepted = false;
            const log_point at = project_on_section(collar, accepted);
            location.edit();
            location.field("Easting").set(at.x);
            location.field("Northing").set(at.y);
            location.post();
        }
    }
}

// Draws the borehole at the list's current row. False means that nothing was drawn, which lets
// mode 3 leave the row's coordinates unchanged.
bool borehole_object_2d::draw_log(int mode, double x1, double y1, double x2, double y2, bool clip_to_profile)
{
    db_record_set& location = location_data_set ? *location_data_set : dm->qLocation;
    // A borehole without its collar or depth has no path to draw along.
    for (const char* f : {"Easting", "Northing", "Elevation", "TotalDepth"})
        if (location.field(f).is_null()) return false;
    log_borehole b;
    b.BhId = location.field("BhId").as_integer();
    b.Name = location.field("Name").as_text();
    b.Easting = location.field("Easting").as_real();
    b.Northing = location.field("Northing").as_real();
    b.Elevation = location.field("Elevation").as_real();
    b.TotalDepth = location.field("TotalDepth").as_real();
    b.Orientation = static_cast<int32_t>(location.field("Orientation").as_integer());

    context_->status("Creating \"" + b.Name + "\" log diagram ...");
    std::unique_ptr<TWorm> path = CreateBoreholePathFromCollar(*dm, b.BhId, straight_and_vertical, b.Easting,
                                                               b.Northing, b.Elevation, b.TotalDepth);
    if (mode == 1) {
        // Mode 1 lays its own section line through the collar, at right angles to the view
        // direction and reaching 1,500,000 to either side. A view direction of 0 puts the first
        // end at azimuth 270 and the second at 90. The coordinates passed by the caller are
        // overwritten.
        double left = view_direction - 90.0, right = view_direction + 90.0;
        normalize_azimuth(left);
        normalize_azimuth(right);
        point_at_azimuth(x1, y1, b.Easting, b.Northing, left, 1500000.0);
        point_at_azimuth(x2, y2, b.Easting, b.Northing, right, 1500000.0);
    }
    // Frees the path when the log is finished, also when a column drawer throws.
    struct end_log {
        borehole_object_2d& self;
        ~end_log() { self.end_borehole(); }
    } end{*this};
    begin_borehole(*writer_, b, std::move(path), mode, x1, y1, x2, y2, clip_to_profile);
    draw_columns();
    context_->status("Done creating \"" + b.Name + "\" log diagram ...");
    return true;
}

// Sets the state that the mapping and drawing methods read. It has to run before any method that
// uses path_, since they follow the pointer without a check, and once per borehole, since the path
// belongs to one.
void borehole_object_2d::begin_borehole(g_object& writer, const log_borehole& borehole, std::unique_ptr<TWorm> path,
                                        int mode, double x1, double y1, double x2, double y2, bool clip_to_profile)
{
    writer_ = &writer;
    borehole_ = borehole;
    path_ = std::move(path);
    mode_ = mode;
    x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
    // The ends of the section may come in either order; the box keeps them sorted for the range
    // test in is_clipped_by_profile().
    box_x_min_ = std::min(x1, x2), box_x_max_ = std::max(x1, x2);
    box_y_min_ = std::min(y1, y2), box_y_max_ = std::max(y1, y2);
    clip_to_profile_ = clip_to_profile;
}

// Frees just the path. The section line and the mode stay, because create_log_diagram() still
// projects the collar on them after a mode 3 log is done.
void borehole_object_2d::end_borehole() { path_.reset(); }

// Draws in a fixed order and not by position, so where columns overlap the later one lies on top.
// The log title comes last.
void borehole_object_2d::draw_columns()
{
    auto on = [this](int slot) { return columns[size_t(slot)].enabled; };
    if (on(slot_depthbar)) draw_depth_bar();
    if (on(slot_axis)) draw_axis();
    if (on(slot_lith)) draw_lithology();
    if (on(slot_lith_text)) draw_lithology_text();
    if (on(slot_strat)) draw_stratigraphy();
    if (on(slot_strat_text)) draw_stratigraphy_text();
    // One call serves both slots: bars and labels come from the same rows, and draw_construction()
    // checks each slot itself.
    if (on(slot_construction) || on(slot_construction_text)) draw_construction();
    for (int n = 0; n < 4; ++n) {
        // Track and text slots alternate: n = 2 uses slot_idata_1 + 4 for the track and
        // slot_idata_1 + 5 for its text.
        if (on(slot_idata_1 + 2 * n)) draw_idata_track(n);
        if (on(slot_idata_1 + 2 * n + 1)) draw_idata_text(n);
    }
    for (int n = 0; n < 4; ++n)
        if (on(slot_pdata_1 + n)) draw_pdata_track(n);
    if (on(slot_fractures)) draw_fractures();
    if (on(slot_fracture_text)) draw_fracture_text();
    if (on(slot_aquifers)) draw_aquifers();
    if (on(slot_aquifer_text)) draw_aquifer_text();
    if (on(slot_vectors)) draw_vectors();
    if (on(slot_vector_text)) draw_vector_text();
    if (on(slot_bitmaps)) draw_bitmaps();
    if (on(slot_patterns)) draw_patterns();
    if (on(slot_pattern_text)) draw_pattern_text();
    if (on(slot_symbols)) draw_symbols();
    if (on(slot_symbol_text)) draw_symbol_text();
    if (plot_title) draw_log_title();
}

// ---- Geometry ----

double borehole_object_2d::path_increment() const { return path_ ? path_->increment() : 0.0; }

// Drops a perpendicular from the station to the section line; t is the foot's fraction of the way
// from the first end to the second. On a line from (0, 0) to (100, 0) the station (30, 40) has t =
// 0.3 and x = 30. The result's y is the station's elevation, whatever its distance from the line.
log_point borehole_object_2d::project_on_section(const TPathStation& station, bool& accepted) const
{
    const double dx = x2_ - x1_, dy = y2_ - y1_;
    const double length2 = dx * dx + dy * dy;
    // A section without length would divide by zero; t = 0 puts the foot on the first end.
    const double t = length2 > 0 ? ((station.X - x1_) * dx + (station.Y - y1_) * dy) / length2 : 0.0;
    const double fx = x1_ + t * dx, fy = y1_ + t * dy;
    const double d1 = distance_2d(x1_, y1_, fx, fy), d2 = distance_2d(x2_, y2_, fx, fy);
    const double length = std::sqrt(length2);
    const bool on_segment = std::fabs(length - (d1 + d2)) <= 0.01 * length;
    log_point p;
    // Before the first end x is negative: with length 100 and t = -0.2, d1 is 20 and d2 is 120, so
    // x is -20. Past the second end d1 is the larger one and x runs on above the length.
    p.x = on_segment || d1 >= d2 ? d1 : -d1;
    p.y = station.Z;
    // Beyond the ends a station is refused in mode 2 alone; p is filled in either way.
    accepted = mode_ != 2 || on_segment;
    return p;
}

// Takes map coordinates, not section ones. A point is clipped when its foot lies outside the
// extent of the section line, or when it lies farther than clip_distance from that line.
bool borehole_object_2d::is_clipped_by_profile(double px, double py) const
{
    if (!clip_to_profile_) return false;
    const double dx = x2_ - x1_, dy = y2_ - y1_;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? ((px - x1_) * dx + (py - y1_) * dy) / length2 : 0.0;
    const double fx = x1_ + t * dx, fy = y1_ + t * dy;
    auto outside = [](double v, double lo, double hi) {
        // A line running due north or due east has no extent in one direction. An exact range test
        // would then fail on the rounding of the foot, so 1e-6 to either side is allowed.
        if (hi - lo <= 1e-6) return std::fabs(v - lo) > 1e-6;
        return v < lo || v > hi;
    };
    if (outside(fx, box_x_min_, box_x_max_) || outside(fy, box_y_min_, box_y_max_)) return true;
    return distance_2d(px, py, fx, fy) > clip_distance;
}

// The mapping behind nearly everything drawn here. Two stations one increment apart give the
// path's direction on the section, and the point is set off at right angles to it. A path going
// straight down has azimuth 180, so the offset is laid off at 90 and positive offsets lie to the
// right.
log_point borehole_object_2d::map_log_point(double depth, double offset) const
{
    TPathStation s1, s2;
    path_->PositionAtDepth(s1, depth);
    path_->PositionAtDepth(s2, depth + path_->increment());
    bool accepted = false;
    const log_point p1 = project_on_section(s1, accepted);
    const log_point p2 = project_on_section(s2, accepted);
    const double a = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y);
    log_point p;
    point_at_azimuth(p.x, p.y, p1.x, p1.y, a - 90, offset);
    // The path's own station is tested and not the offset point, so the columns are cut at the
    // same depths whatever their offset. The elevation window is not part of this flag; callers
    // test it themselves.
    p.visible = !is_clipped_by_profile(s1.X, s1.Y);
    return p;
}

// Takes the path's direction as map_log_point() does and turns it by 90 degrees, so that text runs
// across the path: a vertical log gives 180 - 90 = 90.
double borehole_object_2d::log_text_angle(double depth) const
{
    // Titles and labels above the collar take the direction the path has at the collar.
    if (depth < 0) depth = 0;
    TPathStation s1, s2;
    path_->PositionAtDepth(s1, depth);
    path_->PositionAtDepth(s2, depth + path_->increment());
    bool accepted = false;
    const log_point p1 = project_on_section(s1, accepted);
    const log_point p2 = project_on_section(s2, accepted);
    double a = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y) - 90;
    normalize_azimuth(a);
    return a;
}

// The window is given in elevations, so callers pass a station's Z and not a depth. It is built
// from the current options at each call.
bool borehole_object_2d::in_elevation_window(double z) const
{
    return log_clip_window{clip_window_active, base_elevation, top_elevation}.contains(z);
}

bool borehole_object_2d::clip_interval_to_window(TPathStation& a, TPathStation& b) const
{
    return log_clip_window{clip_window_active, base_elevation, top_elevation}.clip(a, b);
}

// Finds the station where drawing starts inside the window. When it gives false, the title methods
// draw no title.
bool borehole_object_2d::window_start(TPathStation& station) const
{
    return log_clip_window{clip_window_active, base_elevation, top_elevation}.first_station(*path_, borehole_.TotalDepth,
                                                                                         station);
}

// ---- Primitives ----

void borehole_object_2d::add_log_point(double depth, double offset)
{
    const log_point p = map_log_point(depth, offset);
    // Points outside are left out and not moved to the edge, so a line or band cut by the window
    // or the profile ends at its last point inside. Here the elevation of the offset point counts,
    // not that of the path.
    if (p.visible && in_elevation_window(p.y)) writer_->points.Add({p.x, p.y});
}

// Leaves the outline of a band in the writer's point list: across from o1 to o2 at the top, down
// along o2, back up along o1 and closed at the start. Going in steps lets the band follow a bent
// path. The caller has to write the list next, with write_point_list() or write_patterned_band().
void borehole_object_2d::outline_log_band(double d1, double d2, double o1, double o2)
{
    writer_->points.Clear();
    // The way down and the way back rely on d1 being the upper end; rows may give their depths in
    // either order.
    if (d1 > d2) std::swap(d1, d2);
    const double increment = path_->increment();
    // Rounds the number of steps up, so that a step is no longer than the path's increment: a band
    // from 10 to 35 with an increment of 10 gets trunc(2.5) + 1 = 3 steps of 8.33.
    const double n = increment > 0 ? std::trunc((d2 - d1) / increment) + 1 : 1;
    const double step = (d2 - d1) / n;
    // The steps are counted rather than summed, so that rounding never
    // adds a point beside an end.
    const int steps = step > 0 ? static_cast<int>(n) : 0;
    add_log_point(d1, o1);
    for (int k = 0; k < steps; ++k) add_log_point(d1 + k * step, o2);
    add_log_point(d2, o2);
    for (int k = 0; k < steps; ++k) add_log_point(d2 - k * step, o1);
    add_log_point(d1, o1);
}

void borehole_object_2d::write_point_list(const TLineTypeRec& line_type)
{
    writer_->write_polyline(0, line_type, polyline_fields{}, true);
    // Points left here would become part of the next shape.
    writer_->points.Clear();
}

void borehole_object_2d::draw_path_line(const TLineTypeRec& line_type, double from, double to, double offset)
{
    writer_->points.Clear();
    const double increment = path_->increment();
    if (increment > 0) {
        // The 1e-9 saves the last step when rounding leaves the quotient just below a whole
        // number: 0.3 / 0.1 comes out slightly under 3 and still counts 3.
        const double count = std::floor((to - from) / increment + 1e-9);
        for (double k = 0; k <= count; ++k) add_log_point(from + k * increment, offset);
    }
    // The steps reach the end just when the length is a multiple of the increment, so it is added
    // on its own. If they do reach it, the repeated point does not change the line.
    add_log_point(to, offset);
    write_point_list(line_type);
}

// Joins the two points directly, without following the path between them, which is enough for an
// interval too thin to have an outline.
void borehole_object_2d::draw_log_line(const TLineTypeRec& line_type, double d1, double o1, double d2, double o2)
{
    const log_point p1 = map_log_point(d1, o1), p2 = map_log_point(d2, o2);
    writer_->write_line(0, line_type, p1.x, p1.y, p2.x, p2.y, true);
}

void borehole_object_2d::draw_depth_tick(const TLineTypeRec& line_type, double depth, double o1, double o2)
{
    // Visibility goes by the path's station, so both ends of a tick, being at one depth, are
    // visible or hidden together.
    const log_point p1 = map_log_point(depth, o1), p2 = map_log_point(depth, o2);
    if (p1.visible && p2.visible) writer_->write_line(0, line_type, p1.x, p1.y, p2.x, p2.y, true);
}

void borehole_object_2d::draw_depth_ticks(const TLineTypeRec& line_type, double total, double step, double o1,
                                          double o2)
{
    // A step of 0 or less (a zero interval) draws no ticks.
    if (!(step > 0)) return;
    // Multiplying a counter keeps rounding from adding up over a long log, and the 1e-9 keeps a
    // tick that falls on the total depth: 100 in steps of 25 gives ticks at 0, 25, 50, 75 and 100.
    const double count = std::floor(total / step + 1e-9);
    for (double k = 0; k <= count; ++k) {
        const double t = k * step;
        TPathStation s;
        path_->PositionAtDepth(s, t);
        // The window is tested where the path is, so a tick on a slanting log is drawn whole or
        // not at all.
        if (in_elevation_window(s.Z)) draw_depth_tick(line_type, t, o1, o2);
    }
}

void borehole_object_2d::draw_column_verticals(const TLineTypeRec& line_type, double total, double left,
                                               double right, double step)
{
    // The lines run over the full depth unless a window is active. The window is an elevation
    // range, so the path is then walked down in increments to find the depths where it passes the
    // top and the base; both are accurate to one increment.
    double from = 0, to = total;
    if (clip_window_active) {
        const double increment = path_->increment();
        bool started = false;
        bool ended = false;
        if (increment > 0) {
            for (double d = 0; d < total; d += increment) {
                TPathStation s;
                path_->PositionAtDepth(s, d);
                // A path that is not found below the top keeps the full range, and add_log_point()
                // leaves out the points outside the window.
                if (!started && s.Z <= top_elevation) {
                    started = true;
                    from = d;
                }
                if (started && s.Z <= base_elevation) {
                    to = d;
                    ended = true;
                    break;
                }
            }
        }
        (void)ended;
    }
    draw_path_line(line_type, from, to, left);
    // A step of 0 or less draws only the line at the left edge.
    if (!(step > 0)) return;
    for (int k = 1;; ++k) {
        const double offset = left + k * step;
        // The tolerance keeps the line at the right edge when rounding puts it a trace beyond. A
        // width of 10 in steps of 2.5 gives lines at 0, 2.5, 5, 7.5 and 10 from the left edge.
        if (offset > right + 1e-6) break;
        draw_path_line(line_type, from, to, offset);
    }
}

void borehole_object_2d::draw_column_grid(int slot)
{
    const log_column& c = columns[size_t(slot)];
    draw_depth_ticks(c.grid_line_type, borehole_.TotalDepth, major_depth_interval, c.left, c.right);
    // Without grid intervals the step is 0, which leaves just the line at the left edge and avoids
    // dividing by zero.
    const double step = c.grid_intervals > 0 ? c.width / c.grid_intervals : 0.0;
    draw_column_verticals(c.grid_line_type, borehole_.TotalDepth, c.left, c.right, step);
}

// Draws the perimeter and the title of a column. The column drawers call it before their content,
// so that the content lies over the frame.
void borehole_object_2d::draw_column_frame(int slot)
{
    const log_column& c = columns[size_t(slot)];
    if (!c.enabled) return;
    if (c.perimeter) {
        outline_log_band(0, borehole_.TotalDepth, c.left, c.right);
        write_point_list(c.perimeter_line_type);
    }
    if (c.title.empty()) return;
    double top = 0;
    if (clip_window_active) {
        TPathStation s;
        if (!window_start(s)) return;
        // The height between the collar and the window's start is used as the depth: a collar at
        // 500 and a start at 450 give 50. The title thus stands at the top of the visible part and
        // not at the collar.
        top = std::fabs(borehole_.Elevation - s.Z);
    }
    const log_point p1 = map_log_point(top - c.title_offset, c.centre);
    if (!p1.visible) return;
    // The second point has the smaller depth, so the azimuth between the two points up the path,
    // and the title's angle is taken relative to it.
    const log_point p2 = map_log_point(top - c.title_offset - 10, c.centre);
    const double a = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y);
    const double angle = normalize_angle_180(a - 180 + c.title_font.angle);
    const int h = c.title_font.angle >= 0 && c.title_font.angle < 90 ? 0 : 1;
    writer_->write_label(0, h, p1.x, p1.y, angle, c.title_font.height, 2, c.title_font.colour, false, colour_white,
                         c.title);
}

void borehole_object_2d::draw_log_label(const std::string& text, const TFont2DRec& font, int h, double depth,
                                        double offset, int v)
{
    // Moves the label clear of the column's edge by a quarter of the text height, 2 for a height
    // of 8; with h = 1 it stays on the given offset.
    if (h != 1) offset += 0.25 * font.height;
    const log_point p = map_log_point(depth, offset);
    if (!p.visible) return;
    writer_->write_label(0, h, p.x, p.y, log_text_angle(depth), font.height, v, font.colour, false, colour_white,
                         text);
}

void borehole_object_2d::draw_interval_label(bool borders, const std::string& text, const TFont2DRec& font,
                                             double top, double bottom, double left, double right)
{
    if (borders) {
        outline_log_band(top, bottom, left, right);
        write_point_list(default_line_type);
    }
    // The label depends on the middle alone: an interval that reaches into the window but has its
    // middle outside shows its border and no label.
    const double m = (top + bottom) / 2;
    TPathStation s;
    path_->PositionAtDepth(s, m);
    if (in_elevation_window(s.Z)) draw_log_label(text, font, 0, m, left, 1);
}

// Each interval's label stands at its middle, as draw_interval_label
// writes it, unless the interval is thinner than the text: the labels are
// then spread down the column as the construction labels are, a text
// height apart, and a moved label gets a leader line from its interval's
// middle at the column's edge.
void borehole_object_2d::draw_interval_labels(bool borders, const std::vector<interval_label>& labels,
                                              const TFont2DRec& font, double left, double right)
{
    // The borders keep the true depths of the intervals; the spreading below moves just the texts.
    if (borders) {
        for (const interval_label& l : labels) {
            outline_log_band(l.top, l.bottom, left, right);
            write_point_list(default_line_type);
        }
    }
    // The text points into labels, which the caller keeps until this method returns, so the
    // strings are not copied.
    struct placed {
        double middle = 0, depth = 0;
        const std::string* text = nullptr;
    };
    std::vector<placed> order;
    // Empty texts are left out before the spreading, so they take up no room in the column.
    for (const interval_label& l : labels)
        if (!l.text.empty()) order.push_back({(l.top + l.bottom) / 2, (l.top + l.bottom) / 2, &l.text});
    // The spreading looks just at the label placed before, so the labels have to come in order of
    // depth.
    std::stable_sort(order.begin(), order.end(), [](const placed& a, const placed& b) { return a.middle < b.middle; });
    const double h = font.height;
    // Lies far above any real depth, so the first label keeps its place.
    double previous = -1e27;
    for (placed& p : order) {
        // Moves a label whose upper edge would reach into the one above. With a height of 4 and
        // middles 10, 11 and 20, the second moves to 14, as 9 is less than 12; the third stays, as
        // 18 is not less than 16.
        if (p.depth - h / 2 < previous + h / 2) p.depth = previous + h;
        previous = p.depth;
    }
    for (const placed& p : order) {
        TPathStation s;
        path_->PositionAtDepth(s, p.depth);
        if (!in_elevation_window(s.Z)) continue;
        // An exact comparison is enough: depth starts as a copy of middle, and the loop above only
        // ever moves it to a larger value.
        if (p.depth == p.middle) {
            draw_log_label(*p.text, font, 0, p.depth, left, 1);
            continue;
        }
        const double text_x = left + 0.5 * h;
        const log_point from = map_log_point(p.middle, left);
        const log_point to = map_log_point(p.depth, text_x);
        writer_->write_line(0, default_line_type, from.x, from.y, to.x, to.y, true);
        draw_log_label(*p.text, font, 0, p.depth, text_x, 1);
    }
}

void borehole_object_2d::draw_log_title()
{
    // The name stands above the collar or, with a window active, above the place where the path
    // enters it.
    double top = 0;
    if (clip_window_active) {
        TPathStation s;
        if (!window_start(s)) return;
        top = std::fabs(borehole_.Elevation - s.Z);
    }
    TPathStation s1, s2;
    path_->PositionAtDepth(s1, top);
    if (is_clipped_by_profile(s1.X, s1.Y)) return;
    path_->PositionAtDepth(s2, top + path_->increment());
    bool accepted1 = false, accepted2 = false;
    const log_point p1 = project_on_section(s1, accepted1);
    const log_point p2 = project_on_section(s2, accepted2);
    // In mode 2 a log whose top projects beyond the ends of the section gets no name.
    if (!accepted1 || !accepted2) return;
    const double a = azimuth_from_deltas(p2.x - p1.x, p2.y - p1.y);
    const double f = normalize_angle_180(title_font.angle);
    double x = 0, y = 0;
    // a points down the path, so a - 180 leads back up: for a vertical log the name stands
    // title_offset straight above the start.
    point_at_azimuth(x, y, p1.x, p1.y, a - 180, title_offset);
    const int h = f >= 0 && f < 90 ? 0 : 1;
    writer_->write_label(0, h, x, y, f + a - 180, title_font.height, 2, title_font.colour, false, colour_white,
                         borehole_.Name);
}

// ---- Depth bar and axis ----

void borehole_object_2d::draw_depth_bar()
{
    draw_column_frame(slot_depthbar);
    // Kind 1 is drawn as one scale bar between two points, which suits a straight log; 2 and 3 get
    // ticks that follow the path. Another Orientation leaves just the column's frame.
    const int kind = straight_and_vertical ? 1 : borehole_.Orientation;
    if (kind == 1) draw_straight_depth_bar();
    else if (kind == 2 || kind == 3) draw_path_depth_ticks();
}

void borehole_object_2d::draw_straight_depth_bar()
{
    const double c = columns[slot_depthbar].centre;
    // One test at the collar stands for the whole bar, since a vertical hole keeps its map
    // position down to the bottom.
    if (!map_log_point(0, c).visible) return;
    double top_depth = 0, bottom_depth = borehole_.TotalDepth;
    double e = borehole_.Elevation, e_bottom = borehole_.Elevation - borehole_.TotalDepth;
    // Depths and elevations are cut together so that they keep matching. A collar at 500, a total
    // depth of 200 and a window from 350 to 450 give a bar from depth 50 to depth 150.
    if (clip_window_active) {
        if (e_bottom < base_elevation) {
            bottom_depth = borehole_.Elevation - base_elevation;
            e_bottom = base_elevation;
        }
        if (e > top_elevation) {
            top_depth = borehole_.Elevation - top_elevation;
            e = top_elevation;
        }
        // Nothing is left when the hole lies wholly above or wholly below the window.
        if (e_bottom >= e) return;
    }
    const log_point p1 = map_log_point(top_depth, c), p2 = map_log_point(bottom_depth, c);
    const double h = depth_bar_font.height;
    scalebar_fields bar;
    bar.Value1 = top_depth;
    bar.Value2 = bottom_depth;
    bar.ReferenceLength = project_diagram_size(diagram_size_scheme);
    bar.AxisLineType = default_line_type;
    bar.LabelFG = depth_bar_font.colour;
    bar.LabelOpaque = false;
    bar.LabelBG = colour_white;
    bar.LabelsRight = true;
    bar.EndCaption = "";
    bar.CharSize = h;
    bar.LabelsParallel = false;
    bar.TickSize = 0.1 * h;
    bar.ManualIntervals = !automatic_depth_bar;
    // Ten ticks go to one label: an interval of 50 gives a tick at every 5.
    bar.TickInterval = depth_bar_interval / 10;
    bar.LabelInterval = depth_bar_interval;
    bar.TitleFG = depth_bar_font.colour;
    bar.TitleOpaque = false;
    bar.TitleBG = colour_white;
    bar.TitleCharSize = h;
    bar.TitleParallel = true;
    bar.Title = "";
    bar.PlotLabels = true;
    bar.ManualDecimals = false;
    bar.Decimals = 1;
    bar.Clip = false;
    bar.TickStyle = 2;
    writer_->write_scalebar(0, {p1.x, p1.y}, {p2.x, p2.y}, bar, true);
}

void borehole_object_2d::draw_path_depth_ticks()
{
    const double r = columns[slot_depthbar].right;
    const double h = depth_bar_font.height;
    const double total = borehole_.TotalDepth;
    draw_path_line(default_line_type, 0, total, r);
    // Ticks reach leftwards from the column's right edge, by a quarter of the text height at minor
    // depths and by half at major ones. Where both fall on one depth the longer tick covers the
    // shorter.
    draw_depth_ticks(default_line_type, total, minor_depth_interval, r - 0.25 * h, r);
    draw_depth_ticks(default_line_type, total, major_depth_interval, r - 0.5 * h, r);
    // An interval of 0 has no labels and would divide by zero below.
    if (!(major_depth_interval > 0)) return;
    const std::string sample = format_real(10, major_depth_interval);
    const std::string& separator = current_locale_separators().decimal;
    const std::size_t at = sample.find(separator);
    // The labels get as many decimals as the interval's own text shows, counted after the locale's
    // separator: "2,5" has 3 characters with the separator at 1, so 3 - 1 - 1 = 1. Text without a
    // separator gives 0.
    const int decimals = at == std::string::npos ? 0 : int(sample.size() - at - separator.size());
    const double count = std::floor(total / major_depth_interval + 1e-9);
    for (double k = 0; k <= count; ++k) {
        const double t = k * major_depth_interval;
        const log_point p = map_log_point(t, r - h);
        if (in_elevation_window(p.y)) draw_log_label(format_real(decimals, t), depth_bar_font, 2, t, r - h, 1);
    }
}

void borehole_object_2d::draw_axis()
{
    // A white axis counts as switched off. Its column still takes up room and still sets offset 0
    // for the others.
    if (axis_line_type.colour == colour_white) return;
    draw_path_line(axis_line_type, 0, borehole_.TotalDepth, columns[slot_axis].centre);
}

// ---- Lithology and stratigraphy ----

void borehole_object_2d::write_patterned_band(int32_t background, int32_t foreground, int32_t pattern_number,
                                              int32_t pattern_thickness, double pattern_size)
{
    // Uses up the outline that outline_log_band() left in the point list, so no other point may be
    // added between the two calls.
    polyfill_fields fill;
    fill.FillBackground = true;
    fill.BackgroundColour = background;
    fill.Border = true;
    fill.PatternFill = true;
    fill.PatternNumber = static_cast<int16_t>(pattern_number);
    fill.PatternLineType = TLineTypeRec{0, pattern_thickness, foreground};
    fill.PatternSize = pattern_size;
    writer_->write_polyfill(0, default_line_type, fill, true);
    writer_->points.Clear();
}

namespace {
// The fill and pattern values of a lithology or stratigraphy type, copied from the type's current
// row so that they do not depend on the record set, which is closed after each use.
struct log2d_band_type {
    int32_t fill_percent = 0, background = 0, foreground = 0, pattern = 0, thickness = 0;
    double size = 0;
};
// The type has to be located first, as the current row is read. Both kinds of type table are read
// by the same field names.
log2d_band_type log2d_read_band_type(db_record_set& type)
{
    log2d_band_type t;
    t.fill_percent = static_cast<int32_t>(type.field("FillPercent").as_integer());
    t.background = static_cast<int32_t>(type.field("Background").as_integer());
    t.foreground = static_cast<int32_t>(type.field("Foreground").as_integer());
    t.pattern = static_cast<int32_t>(type.field("PatternTypeId").as_integer());
    t.thickness = static_cast<int32_t>(type.field("PatternThick").as_integer());
    t.size = type.field("PatternSize").as_real();
    return t;
}
} // namespace

void borehole_object_2d::draw_lithology()
{
    draw_column_frame(slot_lith);
    const log_column& c = columns[slot_lith];
    db_record_set& rows = dm->qLithValues;
    if (!dm->OpenForBorehole(rows, borehole_.BhId)) return;
    for (rows.first(); !rows.eof(); rows.next()) {
        const double d1 = rows.field("Depth1").as_real(), d2 = rows.field("Depth2").as_real();
        // A row whose type is not found, or whose interval has practically no thickness, draws
        // nothing. The type set is closed in either case before the next row looks up its own.
        if (dm->LocateLithType(rows.field("LithTypeId").as_integer()) && !is_negligible(d1 - d2)) {
            const log2d_band_type t = log2d_read_band_type(dm->qLithTypeValues);
            // The band fills the type's share of the column from the left: 60 percent of a width
            // of 50 ends 30 from the left edge.
            outline_log_band(d1, d2, c.left, c.left + t.fill_percent / 100.0 * c.width);
            write_patterned_band(t.background, t.foreground, t.pattern, t.thickness, t.size);
        }
        dm->qLithTypeValues.close();
    }
    rows.close();
}

void borehole_object_2d::draw_lithology_text()
{
    draw_column_frame(slot_lith_text);
    const log_column& c = columns[slot_lith_text];
    db_record_set& rows = dm->qLithValues;
    if (!dm->OpenForBorehole(rows, borehole_.BhId)) return;
    const text_column_options& o = lithology_text;
    // The labels are collected first and drawn together, because spreading them needs the
    // neighbours' places.
    std::vector<interval_label> labels;
    for (rows.first(); !rows.eof(); rows.next()) {
        const double d1 = rows.field("Depth1").as_real(), d2 = rows.field("Depth2").as_real();
        // The mark of an unreadable number is no depth, and a middle worked out from it would
        // place the label far off the log.
        if (d1 == log2d_unreadable_number || d2 == log2d_unreadable_number) continue;
        std::string text;
        // The parts are joined in a fixed order: depths, thickness, name and comment, with a colon
        // between them. With none switched on the text is empty, and the interval gets at most its
        // border.
        if (o.plot_depths) text += format_real(3, d1) + "-" + format_real(3, d2) + ": ";
        if (o.plot_thicknesses) text += format_real(3, std::fabs(d1 - d2)) + ": ";
        if (o.plot_keywords) text += rows.field("Name").as_text();
        if (lithology_text_plot_comments) {
            if (o.plot_keywords) text += ": ";
            text += rows.field("Comment").as_text();
        }
        labels.push_back({d1, d2, text});
    }
    rows.close();
    draw_interval_labels(o.plot_borders, labels, o.font, c.left, c.right);
}

void borehole_object_2d::draw_stratigraphy()
{
    draw_column_frame(slot_strat);
    const log_column& c = columns[slot_strat];
    if (!stratigraphy_data_set) return;
    // Sorting downwards by G-Value puts the borehole's deepest unit in the first row, the one row
    // read. This unit alone may do without a base depth below.
    db_record_set deepest("qDeepestUnit", "SELECT StratType.StratTypeID "
                                          "FROM StratType INNER JOIN Stratigraphy ON StratType.StratTypeId = "
                                          "Stratigraphy.StratTypeId "
                                          "WHERE BhID = :BhId "
                                          "ORDER BY StratType.[G-Value] DESC");
    deepest.set_connection(&dm->connection());
    deepest.set_param("BhId", borehole_.BhId);
    int64_t deepest_unit = -1;
    if (deepest.open() && !deepest.eof()) deepest_unit = deepest.field(0).as_integer();
    deepest.close();

    db_record_set& rows = *stratigraphy_data_set;
    if (!rows.locate("BhId", borehole_.BhId)) return;
    for (; log2d_same_borehole(rows, borehole_.BhId); rows.next()) {
        const int64_t unit = rows.field("StratTypeId").as_integer();
        double top = 0, bottom = 0;
        const bool has1 = log2d_depth_of(rows, "Depth1", top), has2 = log2d_depth_of(rows, "Depth2", bottom);
        // A top without a base reaches the total depth if the unit is the deepest one, and a base
        // without a top starts at 0; other incomplete rows are skipped. With a total depth of 100,
        // a deepest unit starting at 80 is drawn from 80 to 100.
        if (has1 && !has2 && unit == deepest_unit) bottom = borehole_.TotalDepth;
        else if (!has1 && has2) top = 0;
        else if (!(has1 && has2)) continue;
        if (is_negligible(top - bottom)) continue;
        // Keeps a band from running on past the end of the borehole.
        if (bottom > borehole_.TotalDepth) bottom = borehole_.TotalDepth;
        if (!dm->LocateStratType(unit)) continue;
        const log2d_band_type t = log2d_read_band_type(dm->qStratTypeValues);
        outline_log_band(top, bottom, c.left, c.left + t.fill_percent / 100.0 * c.width);
        write_patterned_band(t.background, t.foreground, t.pattern, t.thickness, t.size);
        dm->qStratTypeValues.close();
    }
}

void borehole_object_2d::draw_stratigraphy_text()
{
    draw_column_frame(slot_strat_text);
    const log_column& c = columns[slot_strat_text];
    if (!stratigraphy_data_set) return;
    db_record_set& rows = *stratigraphy_data_set;
    if (!rows.locate("BhId", borehole_.BhId)) return;
    const text_column_options& o = stratigraphy_text;
    std::vector<interval_label> labels;
    for (; log2d_same_borehole(rows, borehole_.BhId); rows.next()) {
        double d1 = 0, d2 = 0;
        const bool has1 = log2d_depth_of(rows, "Depth1", d1), has2 = log2d_depth_of(rows, "Depth2", d2);
        double top = d1, bottom = d2;
        // A missing base is placed at the total depth for whatever unit it is, while
        // draw_stratigraphy() does so for the deepest unit alone.
        if (has1 && !has2) bottom = borehole_.TotalDepth;
        else if (!has1 && has2) top = 0;
        else if (!(has1 && has2)) continue;
        if (top == log2d_unreadable_number || bottom == log2d_unreadable_number || top == bottom) continue;
        std::string text;
        // The text shows just the depths that were entered: a row without a base has nothing after
        // the dash, though its label is placed with the total depth.
        if (o.plot_depths)
            text += (has1 ? format_real(3, d1) : std::string()) + "-" + (has2 ? format_real(3, d2) : std::string()) +
                    ": ";
        // With one depth missing, the difference would be measured from the 0 that d1 or d2
        // started with, so no thickness is written.
        if (o.plot_thicknesses && has1 && has2) text += format_real(3, std::fabs(d1 - d2)) + ": ";
        if (o.plot_keywords && dm->LocateStratType(rows.field("StratTypeId").as_integer())) {
            text += dm->qStratTypeValues.field("Name").as_text();
            dm->qStratTypeValues.close();
        }
        labels.push_back({top, bottom, text});
    }
    draw_interval_labels(o.plot_borders, labels, o.font, c.left, c.right);
}

// ---- Well construction ----

namespace {
// One bar of a construction row; a row with an inner diameter gives two, one to each side of the
// centre. middle is where the leader line starts and label_depth where the text stands. They begin
// equal and part when the labels are spread.
struct log2d_construction_element {
    double top = 0, bottom = 0, middle = 0, label_depth = 0;
    double left = 0, right = 0, centre = 0;
    int32_t background = 0, foreground = 0, pattern_number = 0, pattern_line_width = 0;
    double pattern_size = 0;
    bool labelled = false;
    std::string label;
};
} // namespace

// Turns the borehole's rows into elements once and uses them twice: sorted by base for the bars,
// then by middle for the labels. The elements are built whichever of the two columns is on.
void borehole_object_2d::draw_construction()
{
    std::vector<log2d_construction_element> elements;
    const log_column& col = columns[slot_construction];
    const double W = col.width, C = col.centre;
    const double total = borehole_.TotalDepth;
    if (construction_data_set) {
        db_record_set& rows = *construction_data_set;
        // The largest diameter takes the full column width, so it has to be known before a row can
        // be scaled. With a width of 50 and a largest diameter of 10, a unit of diameter is 5 wide
        // and a diameter of 4 has a half width of 10.
        double max_d = 0;
        int n = 0;
        if (rows.locate("BhId", borehole_.BhId)) {
            for (; log2d_same_borehole(rows, borehole_.BhId); rows.next(), ++n) {
                max_d = std::max(max_d, rows.field("Diameter1").as_real());
                max_d = std::max(max_d, rows.field("Diameter2").as_real());
            }
        }
        // With no diameter above 0 the elements have no width: the rows
        // are drawn as single lines at the column's centre.
        const double per_diameter = max_d > 0 ? W / max_d : 0.0;
        // The first pass ended beyond this borehole's rows, so its first row is looked up again.
        if (n > 0 && rows.locate("BhId", borehole_.BhId)) {
            for (int i = 0; i < n && log2d_same_borehole(rows, borehole_.BhId); ++i, rows.next()) {
                double d1 = 0, d2 = 0;
                const bool has1 = log2d_depth_of(rows, "Depth1", d1), has2 = log2d_depth_of(rows, "Depth2", d2);
                double top = d1, bottom = d2;
                // A missing base means the total depth in the borehole's last row alone; i counts
                // skipped rows too, so that n - 1 is the last one. Elsewhere such a row is
                // skipped.
                if (has1 && !has2 && i == n - 1) bottom = total;
                else if (!has1 && has2) top = 0;
                else if (!(has1 && has2)) continue;
                if (bottom > total) bottom = total;
                if (!dm->LocateWellConstType(rows.field("WellConstTypeId").as_integer())) continue;
                db_record_set& type = dm->qWellConstTypeValues;
                log2d_construction_element base;
                base.top = top;
                base.bottom = bottom;
                base.middle = base.label_depth = (top + bottom) / 2;
                base.background = static_cast<int32_t>(type.field("Background").as_integer());
                base.foreground = static_cast<int32_t>(type.field("Foreground").as_integer());
                base.pattern_number = static_cast<int32_t>(type.field("PatternTypeId").as_integer());
                base.pattern_line_width = static_cast<int32_t>(type.field("PatternThick").as_integer());
                base.pattern_size = type.field("PatternSize").as_real();
                const double hw1 = 0.5 * per_diameter * rows.field("Diameter1").as_real();
                const double hw2 = 0.5 * per_diameter * rows.field("Diameter2").as_real();
                const double off = per_diameter * rows.field("Offset").as_real();
                std::string label;
                // A row without a top depth gets no text, even where its comment is filled in.
                if (has1) {
                    // A last row without a base depth shows the total depth
                    // it reaches.
                    const double shown2 = has2 ? d2 : bottom;
                    if (construction_text.plot_depths) label += format_real(3, d1) + "-" + format_real(3, shown2) + ": ";
                    if (construction_text.plot_thicknesses) label += format_real(3, std::fabs(d1 - shown2)) + ": ";
                    if (construction_text.plot_keywords) label += rows.field("Comment").as_text();
                    label = log2d_first_80(label);
                }
                // Copies the values shared by the row's bars and gives the copy its own sides, so
                // that two walls differ just in place and label.
                auto add = [&](double left, double right, bool labelled) {
                    log2d_construction_element e = base;
                    e.left = left;
                    e.right = right;
                    e.centre = (left + right) / 2;
                    e.labelled = labelled;
                    if (labelled) e.label = label;
                    elements.push_back(e);
                };
                // Without an inner diameter the row is one bar across its full width. Otherwise it
                // is two walls with a gap: half widths of 10 and 15 around a centre of 100 give 85
                // to 90 and 110 to 115. The right wall alone carries the label, so the row is
                // labelled once.
                if (hw1 < 0.0001) {
                    add(C - hw2 + off, C + hw2 + off, true);
                } else {
                    add(C - hw2 + off, C - hw1 + off, false);
                    add(C + hw1 + off, C + hw2 + off, true);
                }
                type.close();
            }
        }
    }

    if (columns[slot_construction].enabled) {
        draw_column_frame(slot_construction);
        // Elements that reach deeper are drawn later and lie over those that end higher up; with
        // equal bases the order of the rows decides.
        std::stable_sort(elements.begin(), elements.end(),
                         [](const log2d_construction_element& a, const log2d_construction_element& b) {
                             return a.bottom < b.bottom;
                         });
        for (const log2d_construction_element& e : elements) {
            // An element without thickness has no area to fill and is drawn as a line across its
            // width.
            if (is_negligible(e.top - e.bottom)) {
                draw_log_line(default_line_type, e.top, e.left, e.bottom, e.right);
            } else {
                outline_log_band(e.top, e.bottom, e.left, e.right);
                write_patterned_band(e.background, e.foreground, e.pattern_number, e.pattern_line_width,
                                     e.pattern_size);
            }
        }
    }
    if (columns[slot_construction_text].enabled) {
        draw_column_frame(slot_construction_text);
        const double text_x = columns[slot_construction_text].left + 0.5 * construction_text.font.height;
        // The spreading goes down the column from label to label, so the order by base used for
        // the bars is replaced by one by middle.
        std::stable_sort(elements.begin(), elements.end(),
                         [](const log2d_construction_element& a, const log2d_construction_element& b) {
                             return a.middle < b.middle;
                         });
        const double h = construction_text.font.height;
        double previous = -1e27;
        for (log2d_construction_element& e : elements) {
            if (!e.labelled) continue;
            // Spreads the labels as draw_interval_labels() does, and also lowers the start of the
            // leader line by a tenth of the text height: 0.4 for a height of 4.
            if (e.label_depth - h / 2 < previous + h / 2) {
                e.middle += 0.1 * h;
                e.label_depth = previous + h;
            }
            previous = e.label_depth;
        }
        for (const log2d_construction_element& e : elements) {
            if (!e.labelled || e.label.empty()) continue;
            TPathStation s;
            // The label's depth after the spreading decides, so a label pushed out of the window
            // is left out together with its leader line.
            path_->PositionAtDepth(s, e.label_depth);
            if (!in_elevation_window(s.Z)) continue;
            // The leader runs from the bar's centre in the construction column to the text column,
            // crossing whatever columns lie between.
            const log_point from = map_log_point(e.middle, e.centre);
            const log_point to = map_log_point(e.label_depth, text_x);
            writer_->write_line(0, default_line_type, from.x, from.y, to.x, to.y, true);
            draw_log_label(e.label, construction_text.font, 0, e.label_depth, text_x, 1);
        }
    }
}
