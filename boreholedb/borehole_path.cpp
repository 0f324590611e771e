/*
 * Turns a borehole's collar, depth and survey into positions down the hole and stores them per
 * borehole. A TWorm collects survey records; Resample picks the mode from their count and, for two
 * or more, steps from the collar to build evenly spaced stations, which PositionAtDepth then
 * interpolates. RebuildPathTable writes those stations and the path's kind to the database, and
 * CreateBoreholePath loads them back through AddStation without resampling.
 * CreateBoreholePathFromCollar works from the survey rows instead. Depth lookups divide by the
 * increment, so it has to match the stations' spacing.
 */
#include "boreholedb/borehole_path.h"

#include <cmath>
#include <limits>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "core/geometry.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "platform/database.h"

namespace {

// Depths, increments and inclinations this close count as equal.
constexpr double negligible = 1e-7;

// Coordinates this close to zero are returned as exactly zero.
constexpr double zero_snap = 1e-6;

// Survey storage grows by this many records whenever it is full.
constexpr size_t survey_growth = 100;

// Stricter than rounds_to_vertical: -89.7 is an inclined record here but rounds to vertical there.
bool is_vertical_record(double inclination) { return std::fabs(inclination + 90.0) <= negligible; }

// Whether the inclination rounds (half to even) to straight down.
bool rounds_to_vertical(double inclination) { return std::nearbyint(inclination + 90.0) == 0.0; }

std::string id_text(int64_t borehole) { return int_to_text(borehole); }

// The survey rows of a borehole, ordered by depth; null values read as 0.
std::vector<TPathStation> survey_rows(db_connection& connection, int64_t borehole)
{
    db_statement rows = prepare_or_raise(
        connection, "SELECT [Depth], [Azimuth], [Inclination] FROM [Orientation] WHERE [BhId] = ?1 ORDER BY [Depth]");
    rows.bind(1, borehole);
    std::vector<TPathStation> out;
    while (rows.next_row()) {
        TPathStation s;
        s.Depth = rows.real(0);
        s.Azimuth = rows.real(1);
        s.Inclination = rows.real(2);
        out.push_back(s);
    }
    // The loop also ends when a read fails, so this tells an error from the end of the rows and
    // keeps a cut-off survey from passing as a full one.
    if (rows.failed()) throw database_failure(connection.last_error());
    return out;
}

} // namespace

db_statement prepare_or_raise(db_connection& connection, const std::string& sql)
{
    db_statement statement = connection.prepare(sql);
    if (!statement.valid()) throw database_failure(connection.last_error());
    return statement;
}

void snap_to_zero(double& value)
{
    if (std::fabs(value) < zero_snap) value = 0;
}

// Compass azimuth runs clockwise from +Y, while cos and sin expect an angle counter-clockwise from
// +X, hence 90 - azimuth. Azimuth 90, inclination -30 and distance 10 give a bearing of 0, Z
// lowered by 5 and X raised by 8.66.
void step_along_station(const TPathStation& station, TPathStation& point, double distance)
{
    const double inclination = degrees_to_radians(station.Inclination);
    const double bearing = degrees_to_radians(90.0 - station.Azimuth);
    point.Z = station.Z + distance * std::sin(inclination);
    const double horizontal = distance * std::cos(inclination);
    point.X = station.X + horizontal * std::cos(bearing);
    point.Y = station.Y + horizontal * std::sin(bearing);
}

// ---- TWorm ----

TWorm::TWorm(double increment, double easting, double northing, double elevation, double total_depth)
    : total_depth_(total_depth), increment_(increment)
{
    collar_.X = easting;
    collar_.Y = northing;
    collar_.Z = elevation;
    collar_.Depth = 0;
    collar_.Azimuth = 0;
    // Straight down until a survey record or station at depth 0 says otherwise.
    collar_.Inclination = -90;
    // The extents start as the collar point itself, so ExtendExtents needs no case for an empty
    // box.
    max_x_ = min_x_ = easting;
    max_y_ = min_y_ = northing;
    max_z_ = min_z_ = elevation;
}

int TWorm::AddSurvey(double depth, double azimuth, double inclination)
{
    // surveys_ is sized ahead of its use: after the first record it has 100 entries and
    // survey_count_ is 1. Loops must stop at survey_count_, not at size(), or they read blank
    // records at depth 0.
    if (static_cast<size_t>(survey_count_) == surveys_.size()) surveys_.resize(surveys_.size() + survey_growth);
    TPathStation& record = surveys_[static_cast<size_t>(survey_count_)];
    record = TPathStation{};
    record.Depth = depth;
    record.Azimuth = azimuth;
    record.Inclination = inclination;
    ++survey_count_;
    resampled_ = false;
    if (std::fabs(depth) <= negligible) {
        collar_.Azimuth = azimuth;
        collar_.Inclination = inclination;
    }
    return survey_count_;
}

int TWorm::AddStation(const TPathStation& station)
{
    // Loaded stations already carry their directions, so the path can be queried without a call to
    // Resample and the survey records are no longer needed.
    mode_ = resampled;
    surveys_.clear();
    survey_count_ = 0;
    stations_.push_back(station);
    ExtendExtents(station);
    if (std::fabs(station.Depth) <= negligible) {
        collar_.Azimuth = station.Azimuth;
        collar_.Inclination = station.Inclination;
    }
    // Stored stations lie one increment apart; the segment search divides
    // by that spacing, whatever the resolution setting says now.
    if (stations_.size() == 2) {
        // With a constructor increment of 1 and stored stations at 0 and 5, increment_ becomes 5,
        // so depth 12 finds station 2 (at 10) rather than station 12.
        const double spacing = stations_[1].Depth - stations_[0].Depth;
        if (spacing > negligible) increment_ = spacing;
    }
    return static_cast<int>(stations_.size()) - 1;
}

void TWorm::ExtendExtents(const TPathStation& s)
{
    if (s.X < min_x_) min_x_ = s.X;
    if (s.Y < min_y_) min_y_ = s.Y;
    if (s.Z < min_z_) min_z_ = s.Z;
    if (s.X > max_x_) max_x_ = s.X;
    if (s.Y > max_y_) max_y_ = s.Y;
    if (s.Z > max_z_) max_z_ = s.Z;
}

double TWorm::BlendByDistance(double p, double dp, double q, double dq)
{
    // These two tests keep the divisions below from dividing by zero; when both distances are 0, p
    // wins.
    if (dp == 0) return p;
    if (dq == 0) return q;
    // Only the squares count, so distances may be negative. For p = 10 at distance 1 and q = 20 at
    // distance 3, w is 1.111 and the result 12.222 / 1.111 = 11.
    const double w = 1.0 / (dp * dp) + 1.0 / (dq * dq);
    if (std::fabs(w) <= negligible) return 0;
    return (p / (dp * dp) + q / (dq * dq)) / w;
}

// Finds the last record at or above the depth and the first one below it, then blends the two.
// Outside the surveyed range the nearest record's direction is used unchanged.
void TWorm::interpolate_survey_direction(TPathStation& station) const
{
    if (survey_count_ == 0) throw std::runtime_error("Error: No survey points");
    const double depth = station.Depth;
    const TPathStation* previous = nullptr;
    const TPathStation* next = nullptr;
    // Stopping at the first deeper record relies on ascending depths. Of several records at one
    // depth the last becomes previous.
    for (int i = 0; i < survey_count_; ++i) {
        const TPathStation& record = surveys_[static_cast<size_t>(i)];
        if (record.Depth <= depth) {
            previous = &record;
        } else {
            next = &record;
            break;
        }
    }
    // With at least one record, no previous means every record is deeper, so next is set.
    if (!previous) {
        station.Azimuth = next->Azimuth;
        station.Inclination = next->Inclination;
        return;
    }
    if (!next) {
        station.Azimuth = previous->Azimuth;
        station.Inclination = previous->Inclination;
        return;
    }
    // A vertical record has no meaningful azimuth: it takes its
    // neighbour's before the two are blended.
    double previous_azimuth = previous->Azimuth;
    double next_azimuth = next->Azimuth;
    // The order settles two vertical records: previous takes next's azimuth, then next takes the
    // same value back, and the blend returns it.
    if (is_vertical_record(previous->Inclination)) previous_azimuth = next_azimuth;
    if (is_vertical_record(next->Inclination)) next_azimuth = previous_azimuth;
    // Blend across north the short way round: 350 and 10 meet at 360.
    double& smaller = previous_azimuth <= next_azimuth ? previous_azimuth : next_azimuth;
    const double larger = previous_azimuth <= next_azimuth ? next_azimuth : previous_azimuth;
    // smaller is a reference, so the 360 goes into the azimuth that is blended: 10 becomes 370.
    // Azimuths exactly 180 apart are left alone, so 0 and 180 meet at 90.
    if (larger - smaller > 180.0) smaller += 360.0;
    // next_distance comes out negative, which the squares in BlendByDistance absorb. At a record's
    // own depth previous_distance is 0 and that record's values come back exactly.
    const double previous_distance = depth - previous->Depth;
    const double next_distance = depth - next->Depth;
    double azimuth = BlendByDistance(previous_azimuth, previous_distance, next_azimuth, next_distance);
    normalize_azimuth(azimuth);
    station.Azimuth = azimuth;
    station.Inclination =
        BlendByDistance(previous->Inclination, previous_distance, next->Inclination, next_distance);
}

// Uses up the survey: the records are dropped afterwards, so a second call without new ones would
// see a count of 0 and make the path vertical. Call it once, after the last AddSurvey.
int TWorm::Resample()
{
    // A negative increment would walk the path backwards into an empty
    // station array: it is refused like a negligible one.
    if (!(increment_ > negligible)) throw std::runtime_error("The value of the increment is too small");
    int last = 0;
    // Vertical and straight paths store no stations; PositionAtDepth works them out from the
    // collar alone.
    if (survey_count_ == 0) {
        mode_ = vertical;
        min_z_ = collar_.Z - total_depth_;
    } else if (survey_count_ == 1) {
        mode_ = straight;
        // The bottom point serves only to widen the extents.
        TPathStation bottom = collar_;
        step_along_station(collar_, bottom, total_depth_);
        ExtendExtents(bottom);
        surveys_.clear();
        survey_count_ = 0;
    } else {
        mode_ = resampled;
        // At least one segment, also for a total depth that is 0 or less.
        const double segments = std::trunc(total_depth_ / increment_) + 1.0;
        // A depth of 10 at increment 4 gives trunc(2.5) + 1 = 3 segments and four stations at 0,
        // 4, 8 and 12, so the last one lies beyond the total depth. The comparison is false for
        // NaN too, which then gets one segment.
        const int n = segments >= 1.0 ? static_cast<int>(segments) : 1;
        stations_.assign(static_cast<size_t>(n) + 1, TPathStation{});
        stations_[0] = collar_;
        for (int i = 0; i < n; ++i) {
            TPathStation& here = stations_[static_cast<size_t>(i)];
            TPathStation& below = stations_[static_cast<size_t>(i) + 1];
            // The order matters: the direction is looked up by here.Depth, which the previous pass
            // set, and the step follows that direction. The step writes only X, Y and Z, so the
            // depth of the station below is set separately, ready for the next pass.
            interpolate_survey_direction(here);
            step_along_station(here, below, increment_);
            ExtendExtents(below);
            below.Depth = here.Depth + increment_;
        }
        // The last station starts no segment, so the loop never gave it a direction.
        interpolate_survey_direction(stations_[static_cast<size_t>(n)]);
        surveys_.clear();
        survey_count_ = 0;
        last = n;
    }
    resampled_ = true;
    return last;
}

// from may lie one past the last station, or be 1 on a path without stations; the loop is then
// skipped and the given azimuth stands.
double TWorm::first_inclined_azimuth(int from, double azimuth) const
{
    for (size_t i = static_cast<size_t>(from); i < stations_.size(); ++i)
        if (!rounds_to_vertical(stations_[i].Inclination)) return stations_[i].Azimuth;
    return azimuth;
}

// The requested depth is not written to result.Depth: a vertical path copies the collar's 0 there
// and the other cases leave it as it was. Callers that need it must set it themselves.
void TWorm::PositionAtDepth(TPathStation& result, double depth) const
{
    if (depth < 0) {
        // Above the collar: back along the collar's direction.
        result.Azimuth = collar_.Azimuth;
        result.Inclination = collar_.Inclination;
        // An azimuth means nothing on a vertical stretch, so the first inclined station further
        // down supplies it; station 0 is the collar itself, hence the start at 1.
        if (rounds_to_vertical(collar_.Inclination)) result.Azimuth = first_inclined_azimuth(1, result.Azimuth);
        // The negative distance reverses the step: depth -2 on a vertical collar gives a point 2
        // above it.
        step_along_station(collar_, result, depth);
        return;
    }
    switch (mode_) {
    case vertical:
        result = collar_;
        result.Z = collar_.Z - depth;
        return;
    case straight:
        result.Azimuth = collar_.Azimuth;
        result.Inclination = collar_.Inclination;
        step_along_station(collar_, result, depth);
        return;
    case resampled: {
        if (stations_.empty()) return;
        const int last = StationCount() - 1;
        const double segment = std::trunc(depth / increment_);
        // The range is checked while the value is still a double, because converting NaN or a
        // value too large for int is undefined. With increment 5 and stations at 0 to 15, depth 12
        // gives index 2 and depth 40 is held at index 3.
        const int c = segment >= last || std::isnan(segment) ? last : segment < 0 ? 0 : static_cast<int>(segment);
        const TPathStation& s = stations_[static_cast<size_t>(c)];
        result.Azimuth = s.Azimuth;
        result.Inclination = s.Inclination;
        if (rounds_to_vertical(s.Inclination)) result.Azimuth = first_inclined_azimuth(c + 1, result.Azimuth);
        // The part of a segment past the station: depth 12 gives (12 - 10) / 5 = 0.4. Past the end
        // it exceeds 1: depth 40 gives (40 - 15) / 5 = 5, five more lengths of the last segment.
        const double f = (depth - s.Depth) / increment_;
        double dx = 0, dy = 0, dz = 0;
        // Within a thousandth of an increment the station's own position is returned. A path with
        // a single station has no segment to follow, so its offsets stay 0 at any depth.
        if (std::fabs(f) >= 0.001) {
            if (c < last) {
                const TPathStation& b = stations_[static_cast<size_t>(c) + 1];
                dx = f * (b.X - s.X);
                dy = f * (b.Y - s.Y);
                dz = f * (b.Z - s.Z);
            } else if (c > 0) {
                // Beyond the last station the last segment goes on.
                const TPathStation& a = stations_[static_cast<size_t>(c) - 1];
                dx = f * (s.X - a.X);
                dy = f * (s.Y - a.Y);
                dz = f * (s.Z - a.Z);
            }
        }
        result.X = s.X + dx;
        result.Y = s.Y + dy;
        result.Z = s.Z + dz;
        snap_to_zero(result.X);
        snap_to_zero(result.Y);
        snap_to_zero(result.Z);
        return;
    }
    default:
        return;
    }
}

void TWorm::GetStation(int index, TPathStation& station) const
{
    if (index < 0 || index >= StationCount())
        throw EListError("List index out of bounds (" + int_to_text(index) + ")");
    station = stations_[static_cast<size_t>(index)];
}

// Covers the collar and the points added so far, so ask for the corners after Resample or the last
// AddStation. On a resampled path they include the last station, beyond the total depth.
void TWorm::GetMaxCorner(double& x, double& y, double& z) const
{
    x = max_x_;
    y = max_y_;
    z = max_z_;
}

void TWorm::GetMinCorner(double& x, double& y, double& z) const
{
    x = min_x_;
    y = min_y_;
    z = min_z_;
}

// ---- The data module's path routines ----

double PathIncrement(double total_depth) { return path_increment(total_depth, read_path_resolution_options()); }

double path_increment(double total_depth, const path_resolution_options& options)
{
    if (options.automatic) {
        const int subdivisions = options.subdivisions;
        if (subdivisions < 1)
            throw std::runtime_error("The borehole path resolution is automatic but the number of subdivisions "
                                     "(LOG_OPS AUTORES_SUBDIVISIONS) is " +
                                     int_to_text(subdivisions) + ": it must be 1 or more.");
        // A depth of 250 in 100 subdivisions gives 2.5. A total depth of 0 gives an increment of
        // 0, which Resample refuses.
        return total_depth / subdivisions;
    }
    return options.resolution;
}

namespace {

// Puts qLocation on the borehole, opening it when closed.
void locate_borehole(Tdm& data, int64_t borehole)
{
    db_record_set& list = data.qLocation;
    if (!list.active() && !list.open()) throw database_failure(list.last_error());
    // Already on the right row, so no search is needed.
    if (!list.field("BhId").is_null() && list.field("BhId").as_integer() == borehole) return;
    if (!list.locate("BhId", db_value{borehole}))
        throw std::runtime_error("Could not find borehole Id = " + id_text(borehole));
}

} // namespace

std::unique_ptr<TWorm> CreateBoreholePath(Tdm& data, int64_t borehole)
{
    return CreateBoreholePath(data, borehole, read_path_resolution_options(), program_run_context());
}

// The path comes from one of three sources: the collar alone for kind 1, the survey for a single
// record, and otherwise the stored stations.
std::unique_ptr<TWorm> CreateBoreholePath(Tdm& data, int64_t borehole, const path_resolution_options& options,
                                          run_context& context)
{
    db_record_set& list = data.qLocation;
    if (borehole < 0) {
        if (!list.active() || list.field("BhId").is_null())
            throw std::runtime_error("There is no active borehole");
        // The real identifier is needed from here on: the queries bind it, and the row has to be
        // found again if the list is closed below.
        borehole = list.field("BhId").as_integer();
    } else {
        locate_borehole(data, borehole);
    }
    if (list.field("NeedXYZCalc").as_boolean()) {
        calculate_borehole_xyz(data, borehole, nullptr, context);
        // Closing makes locate_borehole open the list again, so the fields read below come from a
        // fresh query and not from the rows loaded before the calculation.
        list.close();
        locate_borehole(data, borehole);
    }
    const double total_depth = list.field("TotalDepth").as_real();
    auto path = std::make_unique<TWorm>(path_increment(total_depth, options), list.field("Easting").as_real(),
                                        list.field("Northing").as_real(), list.field("Elevation").as_real(),
                                        total_depth);
    // No Resample is needed, as a new TWorm is vertical already.
    if (list.field("Orientation").as_integer() == 1) return path;

    db_connection& connection = data.connection();
    const std::vector<TPathStation> survey = survey_rows(connection, borehole);
    // A straight path has no stored stations, so it is rebuilt from its one record.
    if (survey.size() == 1) {
        path->AddSurvey(survey[0].Depth, survey[0].Azimuth, survey[0].Inclination);
        path->Resample();
        return path;
    }
    // ORDER BY 1 sorts by the first column, Depth; AddStation takes the increment from the first
    // two rows, so they must arrive in that order. Without rows the path stays vertical.
    db_statement stations = prepare_or_raise(
        connection, "SELECT Depth, Azimuth, Inclination, X, Y, Z FROM [Ouroboros] WHERE BhId = ?1 ORDER BY 1");
    stations.bind(1, borehole);
    while (stations.next_row()) {
        TPathStation s;
        s.Depth = stations.real(0);
        s.Azimuth = stations.real(1);
        s.Inclination = stations.real(2);
        s.X = stations.real(3);
        s.Y = stations.real(4);
        s.Z = stations.real(5);
        path->AddStation(s);
    }
    if (stations.failed()) throw database_failure(connection.last_error());
    return path;
}

std::unique_ptr<TWorm> CreateBoreholePathFromCollar(Tdm& data, int64_t borehole, bool vertical, double easting,
                                                    double northing, double elevation, double total_depth)
{
    return CreateBoreholePathFromCollar(data, borehole, vertical, easting, northing, elevation, total_depth,
                                        read_path_resolution_options());
}

std::unique_ptr<TWorm> CreateBoreholePathFromCollar(Tdm& data, int64_t borehole, bool vertical, double easting,
                                                    double northing, double elevation, double total_depth,
                                                    const path_resolution_options& options)
{
    auto path =
        std::make_unique<TWorm>(path_increment(total_depth, options), easting, northing, elevation, total_depth);
    // A vertical path returns before the survey is read, even when the borehole has survey rows.
    if (vertical) return path;
    for (const TPathStation& s : survey_rows(data.connection(), borehole))
        path->AddSurvey(s.Depth, s.Azimuth, s.Inclination);
    // Also covers a borehole without survey rows, which becomes vertical.
    path->Resample();
    return path;
}

// The old stations are deleted first, then the new ones and the kind are written. No transaction
// is begun here; the statements run in whichever one the caller has open.
int RebuildPathTable(db_connection& connection, int64_t borehole, TWorm& path)
{
    db_statement remove = prepare_or_raise(connection, "DELETE FROM [Ouroboros] WHERE [BhId] = ?1");
    if (!remove.bind(1, borehole).run()) throw database_failure(connection.last_error());
    int kind = 1;
    const std::vector<TPathStation> survey = survey_rows(connection, borehole);
    if (!survey.empty()) {
        // The records are appended to those the path already holds, so it has to be passed in
        // without any.
        for (const TPathStation& s : survey) path.AddSurvey(s.Depth, s.Azimuth, s.Inclination);
        path.Resample();
        db_statement insert = prepare_or_raise(
            connection, "INSERT INTO [Ouroboros]( [BhId], [X], [Y], [Z], [Depth], [Azimuth], [Inclination] ) "
                        "VALUES( ?1, ?2, ?3, ?4, ?5, ?6, ?7 )");
        TPathStation s;
        // A straight path has no stations, so nothing is inserted and only its kind is recorded.
        for (int i = 0; i < path.StationCount(); ++i) {
            path.GetStation(i, s);
            // The one prepared statement serves every row and must be reset before it is bound and
            // run again.
            insert.reset();
            insert.bind(1, borehole).bind(2, s.X).bind(3, s.Y).bind(4, s.Z).bind(5, s.Depth).bind(6, s.Azimuth).bind(
                7, s.Inclination);
            if (!insert.run()) throw database_failure(connection.last_error());
        }
        // The modes 0, 1 and 2 are stored as kinds 1, 2 and 3, so reordering path_mode would
        // change the meaning of rows already in the database.
        kind = path.mode() + 1;
    }
    db_statement kind_update = prepare_or_raise(connection, "UPDATE [Location] SET Orientation = ?1 WHERE [BhId] = ?2");
    if (!kind_update.bind(1, int64_t{kind}).bind(2, borehole).run()) throw database_failure(connection.last_error());
    return kind;
}

// Follows the same rule as Resample, by the number of records, but without computing a path.
int PathKindFromSurvey(db_connection& connection, int64_t borehole)
{
    db_statement count = prepare_or_raise(connection, "SELECT Count(*) FROM [Orientation] WHERE BhId = ?1");
    count.bind(1, borehole);
    // Count(*) yields a row even for a borehole without survey, so getting none means the query
    // failed.
    if (!count.next_row()) throw database_failure(connection.last_error());
    const int64_t rows = count.integer(0);
    return rows == 0 ? 1 : rows == 1 ? 2 : 3;
}
