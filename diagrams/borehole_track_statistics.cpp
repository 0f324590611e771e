#include "diagrams/borehole_track_statistics.h"

#include <string>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "diagrams/histogram.h"
#include "diagrams/routine_ids.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/stream_lists.h"
#include "platform/record_set.h"

namespace {

// Keeps the borehole list's controls quiet while it is walked.
struct quiet_borehole_list {
    explicit quiet_borehole_list(db_record_set& list) : list(list) { list.disable_controls(); }
    ~quiet_borehole_list() { list.enable_controls(); }
    db_record_set& list;
};

void track_histogram(borehole_track_kind kind, const char* section, const char* loading)
{
    status_message(loading);
    const std::unique_ptr<TRealList> values =
        gather_borehole_track_values(kind, read_setting_integer(section, "TRACK"), true);
    diagram_object plot(1, "Histogram");
    {
        histogram_object h;
        h.values = values.get();
        h.diagram = &plot;
        h.plot();
    }
    plot.finish(true, true, 1.0);
}

void track_statistics(borehole_track_kind kind, const char* section, const char* loading)
{
    status_message(loading);
    const std::unique_ptr<TRealList> values =
        gather_borehole_track_values(kind, read_setting_integer(section, "TRACK"), false);
    const std::string folder = project_folder();
    const std::string file = folder.empty() ? std::string("Untitled.txt") : folder + "/Untitled.txt";
    {
        univar_object stats;
        stats.values = values.get();
        stats.min_filter = read_setting_boolean("UNIVARIATE", "MIN_FILTER");
        stats.min_cutoff = read_setting_real("UNIVARIATE", "MIN_FILTER_CUTOFF");
        stats.max_filter = read_setting_boolean("UNIVARIATE", "MAX_FILTER");
        stats.max_cutoff = read_setting_real("UNIVARIATE", "MAX_FILTER_CUTOFF");
        status_message("Computing statistics ...");
        // Too few values are reported by compute; the report still says so.
        stats.compute();
        status_message("Generating report ...");
        if (!stats.report(file, read_setting_string(section, "PRIMARY_TITLE"),
                          read_setting_string(section, "SECONDARY_TITLE"))) {
            message_box(dialog_kind::error, "The report " + file + " could not be written.");
            status_done();
            return;
        }
    }
    status_done();
    if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file);
}

} // namespace

std::unique_ptr<TRealList> gather_borehole_track_values(borehole_track_kind kind, int64_t type_id,
                                                        bool per_borehole_status)
{
    auto values = std::make_unique<TRealList>();
    if (!dm) return values;
    db_record_set& boreholes = dm->qLocation;
    if (!boreholes.active()) return values;
    const quiet_borehole_list quiet(boreholes);
    for (boreholes.first(); !boreholes.eof(); boreholes.next()) {
        if (!boreholes.field("Enabled").as_boolean()) continue;
        if (per_borehole_status) status_message("Processing " + boreholes.field("Name").as_text() + " ...");
        const int64_t id = boreholes.field("BhId").as_integer();
        const std::unique_ptr<db_record_set> q = kind == borehole_track_kind::interval
                                                     ? dm->OpenIntervalValues(id, type_id)
                                                     : dm->OpenPointValues(id, type_id);
        if (!q) continue;
        const int value = q->field_index("Value");
        if (value < 0) continue;
        for (q->first(); !q->eof(); q->next()) {
            const db_field v = q->field(value);
            if (!v.is_null()) values->Add(v.as_real());
        }
    }
    return values;
}

bool make_idata_histogram()
{
    track_histogram(borehole_track_kind::interval, "IDATA_HISTOGRAM", "Loading i-data into memory ...");
    return true;
}

bool make_pdata_histogram()
{
    track_histogram(borehole_track_kind::point, "PDATA_HISTOGRAM", "Loading p-data into memory ...");
    return true;
}

bool make_idata_statistics()
{
    track_statistics(borehole_track_kind::interval, "IDATA_STATS", "Loading geochem data into memory ...");
    return true;
}

bool make_pdata_statistics()
{
    track_statistics(borehole_track_kind::point, "PDATA_STATS", "Loading p-data into memory ...");
    return true;
}

void register_borehole_track_routines()
{
    namespace R = routine;
    register_routine(R::idata_histogram, [] { make_idata_histogram(); });
    register_routine(R::pdata_histogram, [] { make_pdata_histogram(); });
    register_routine(R::idata_statistics, [] { make_idata_statistics(); });
    register_routine(R::pdata_statistics, [] { make_pdata_statistics(); });
}
