#pragma once
// Borehole paths: the collar, total depth and down-hole survey of a
// borehole turned into X, Y, Z positions along the hole. A path is
// vertical (no survey), straight (one survey record) or resampled (two
// or more: stations at a fixed depth increment from the collar, stored
// per borehole in the table Ouroboros).
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "boreholedb/borehole_options.h"

class run_context;
class db_connection;
class Tdm;

// One point of a path. Survey records use the same layout with only
// Depth, Azimuth and Inclination filled. Azimuth in degrees clockwise
// from north (+Y); inclination in degrees from the horizontal, upward
// positive, -90 straight down.
struct TPathStation {
    double X = 0;
    double Y = 0;
    double Z = 0;
    double Depth = 0;
    double Azimuth = 0;
    double Inclination = 0;
};

// A station index outside the path.
class EListError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The point at the distance d from the station along its direction
// (backwards for a negative d). Only X, Y and Z of the point are written.
void step_along_station(const TPathStation& station, TPathStation& point, double distance);

class TWorm {
public:
    enum path_mode : uint8_t { vertical = 0, straight = 1, resampled = 2 };

    TWorm(double increment, double easting, double northing, double elevation, double total_depth);

    // Adds a survey record (callers add them by ascending depth); a record
    // at depth 0 also gives the collar its direction. The survey count.
    int AddSurvey(double depth, double azimuth, double inclination);
    // Appends a station computed before (a row of Ouroboros): the path
    // becomes resampled and its survey records are dropped. A station at
    // depth 0 gives the collar its direction; the second station fixes the
    // increment to the stations' spacing. The station's index.
    int AddStation(const TPathStation& station);
    // Fixes the mode from the survey count and computes the stations; the
    // index of the last station (0 for vertical and straight paths).
    // Raises std::runtime_error "The value of the increment is too small".
    int Resample();

    // X, Y, Z, Azimuth and Inclination of the path at the measured depth.
    void PositionAtDepth(TPathStation& result, double depth) const;
    // Raises EListError "List index out of bounds (index)".
    void GetStation(int index, TPathStation& station) const;
    int StationCount() const { return static_cast<int>(stations_.size()); }
    void GetMaxCorner(double& x, double& y, double& z) const;
    void GetMinCorner(double& x, double& y, double& z) const;

    // Inverse-square distance weighting of two values: the nearer one
    // dominates; a distance of 0 gives that value itself.
    static double BlendByDistance(double p, double dp, double q, double dq);

    uint8_t mode() const { return mode_; }
    bool resampled_flag() const { return resampled_; }
    int survey_count() const { return survey_count_; }
    double increment() const { return increment_; }
    double total_depth() const { return total_depth_; }
    const TPathStation& collar() const { return collar_; }

private:
    void ExtendExtents(const TPathStation& station);
    // The station's azimuth and inclination from the survey records
    // around its depth.
    void interpolate_survey_direction(TPathStation& station) const;
    // The azimuth of the first station from `from` on that is not
    // vertical; the given azimuth when there is none.
    double first_inclined_azimuth(int from, double azimuth) const;

    std::vector<TPathStation> stations_;
    std::vector<TPathStation> surveys_;
    int survey_count_ = 0;
    TPathStation collar_;
    double total_depth_ = 0;
    double increment_ = 0;
    uint8_t mode_ = vertical;
    bool resampled_ = false;
    double max_x_ = 0, max_y_ = 0, max_z_ = 0;
    double min_x_ = 0, min_y_ = 0, min_z_ = 0;
};

// The resampling increment for a borehole of that total depth: total
// depth / subdivisions with automatic resolution, else the resolution.
// Automatic resolution with fewer than one subdivision raises
// std::runtime_error naming the setting. Without options, the options of
// the settings (LOG_OPS).
double path_increment(double total_depth, const path_resolution_options& options);
double PathIncrement(double total_depth);

// The data module's path routines. An identifier names a Location row
// (BhId); values are always bound into the statements.

// The path of a borehole (negative: the current one of qLocation): its
// coordinates recomputed first when flagged, then built from Location,
// Orientation and Ouroboros. The current borehole is left on it. Raises
// std::runtime_error "There is no active borehole" (negative identifier,
// no current row) or "Could not find borehole Id = n".
std::unique_ptr<TWorm> CreateBoreholePath(Tdm& data, int64_t borehole, const path_resolution_options& options,
                                          run_context& context);
std::unique_ptr<TWorm> CreateBoreholePath(Tdm& data, int64_t borehole);
// A path from the given collar; unless vertical, from the borehole's
// survey rows. Reads only Orientation; the current borehole stays.
std::unique_ptr<TWorm> CreateBoreholePathFromCollar(Tdm& data, int64_t borehole, bool vertical, double easting,
                                                    double northing, double elevation, double total_depth,
                                                    const path_resolution_options& options);
std::unique_ptr<TWorm> CreateBoreholePathFromCollar(Tdm& data, int64_t borehole, bool vertical, double easting,
                                                    double northing, double elevation, double total_depth);
// Rewrites the borehole's Ouroboros rows and Location.Orientation from
// its survey, resampling the fresh path given; the kind written (1
// vertical, 2 straight, 3 resampled). Raises std::runtime_error with the
// database's reason when a statement fails.
int RebuildPathTable(db_connection& connection, int64_t borehole, TWorm& path);
// 1, 2 or 3 from the number of the borehole's Orientation rows.
int PathKindFromSurvey(db_connection& connection, int64_t borehole);

// A database statement that failed: what the connection said of it.
class database_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class db_statement;
// The statement prepared; raises database_failure when it cannot be.
db_statement prepare_or_raise(db_connection& connection, const std::string& sql);

// A coordinate closer to zero than 1e-6 set to exactly zero.
void snap_to_zero(double& value);
