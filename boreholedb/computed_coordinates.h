#pragma once
// Computed coordinates of down-hole records: every point record's X, Y, Z
// and every interval record's X1, Y1, Z1 (top) and X2, Y2, Z2 (base),
// placed along the borehole's path. Location.NeedXYZCalc marks a borehole
// whose stored coordinates are stale; recomputing the borehole clears it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "platform/database.h"

class Tdm;
class TWorm;
class db_record_set;
class run_context;

// The progress window of a whole-project recomputation, which the user
// interface installs (its Cancel aborts the job through the status
// monitor). Without one nothing is shown. The window is the user
// interface's, which this library does not include: the program's entry
// point (CalculateXYZ) puts it up around the run through these slots.
struct xyz_calculation_services {
    // Shows the window with its title and the busy cursor.
    std::function<void(const std::string& title)> show_progress_window;
    std::function<void()> close_progress_window;
};
xyz_calculation_services& xyz_calculation_hooks();

// The coordinate updater of one down-hole table: its statements are
// prepared once and run for one borehole at a time.
class TUpdateQueryCustom {
public:
    virtual ~TUpdateQueryCustom() = default;
    TUpdateQueryCustom(const TUpdateQueryCustom&) = delete;
    TUpdateQueryCustom& operator=(const TUpdateQueryCustom&) = delete;

    // Writes the coordinates of every record of the borehole from the
    // path; does nothing once the run is cancelled and stops when it is.
    // A table of many records is named on the status line after
    // `caption` and moves the gauge. Raises database_failure when the
    // database refuses a statement.
    virtual void Update(int64_t borehole, const TWorm& path, const std::string& caption, run_context& context) = 0;

    const std::string& table_name() const { return table_name_; }
    const std::string& key_field_name() const { return key_field_name_; }

protected:
    TUpdateQueryCustom(db_connection& connection, std::string key_field, std::string table);
    // Reads the borehole's records (key and depths) into the rows.
    void read_rows(int64_t borehole, int depth_columns);
    // The status line and gauge over a long table.
    void begin_progress(const std::string& caption, run_context& context);
    void record_done(int record_number, run_context& context);
    void end_progress(const std::string& caption, run_context& context);

    struct record_row {
        int64_t key = 0;
        bool has_depth[2] = {false, false};
        double depth[2] = {0, 0};
    };
    db_connection* connection_;
    db_statement select_, update_;
    std::vector<record_row> rows_;
    std::string table_name_;
    std::string key_field_name_;
};

// A table of point records (Depth; X, Y, Z).
class TUpdateQueryPoint : public TUpdateQueryCustom {
public:
    TUpdateQueryPoint(const std::string& key_field, const std::string& table, db_connection& connection);
    void Update(int64_t borehole, const TWorm& path, const std::string& caption, run_context& context) override;
};

// A table of interval records (Depth1, Depth2; X1, Y1, Z1, X2, Y2, Z2).
class TUpdateQueryRange : public TUpdateQueryCustom {
public:
    TUpdateQueryRange(const std::string& key_field, const std::string& table, db_connection& connection);
    void Update(int64_t borehole, const TWorm& path, const std::string& caption, run_context& context) override;
};

using xyz_updater_list = std::vector<std::unique_ptr<TUpdateQueryCustom>>;

// The twelve updaters of the down-hole tables, in their fixed order.
// Raises database_failure when a table's statements cannot be prepared.
xyz_updater_list CreateXYZUpdaters(db_connection& connection);

// The path increment of a borehole is read from the settings (LOG_OPS)
// as the borehole is recomputed: a run that recomputes none reads none.
//
// Recomputes one borehole in one transaction: its stored path and path
// kind, then the coordinates of every down-hole table, and clears its
// NeedXYZCalc (unless the run was cancelled on the way). With no list the
// updaters are made for this call. A failure is told as an error (the
// database's reason followed by a carriage return, or "*" and the
// message), nothing of the borehole is changed and the outcome is a
// failure that has been told.
io_error calculate_borehole_xyz(Tdm& data, int64_t borehole, xyz_updater_list* updaters, run_context& context);

// What a caller puts up around a whole-project run once there is work to
// do (begin) and takes down after the database is re-opened (end).
struct xyz_run_frame {
    std::function<void()> begin, end;
};

// Recomputes every borehole of the list (only_flagged: those with
// NeedXYZCalc set), then closes and re-opens the database, goes back to
// the borehole that was current and tells the change callback. A failing
// borehole is told and the run goes on; the outcome is then a failure
// that has been told.
io_error calculate_xyz(Tdm& data, bool only_flagged, run_context& context, const xyz_run_frame& frame = {});

// The program's entry points, for callers that have no run context of
// their own: the program's run context, and for the whole project the
// progress window "Calculating XYZ Values" over a reset status monitor.
void CalculateBoreholeXYZ(Tdm& data, int64_t borehole, xyz_updater_list* updaters);
io_error CalculateXYZ(Tdm& data, bool only_flagged);

// The coordinates of the record being posted (edit or insert state) of
// a down-hole record set: point records when it has no field Depth1,
// else interval records. The record belongs to the current borehole of
// qLocation; its stored path (Ouroboros) is interpolated, or without one
// the collar and the first survey row are used.
void CalculateRowXYZ(Tdm& data, db_record_set& records);

// One station of a stored path, for interpolate_path_table.
struct path_table_row {
    double x = 0, y = 0, z = 0, depth = 0, azimuth = 0, inclination = 0;
};
// The point at depth d of a stored path (rows ordered by depth): linear
// between the two stations around d, stepped along the first or last
// station outside them.
void interpolate_path_table(const std::vector<path_table_row>& rows, double depth, double& x, double& y,
                            double& z);
