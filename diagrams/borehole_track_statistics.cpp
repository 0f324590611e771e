/*
 * Collects the non-null values of one data type from the enabled boreholes and turns them into
 * either a histogram plot or a written statistics report. The four command functions only choose
 * the track kind and the loading message, then pass control to one of two shared runners. Both
 * runners own the gathered list for their whole run, while the histogram or statistics object
 * works on it through a bare pointer. Gathering moves the data module's shared borehole cursor, so
 * a caller that depends on the current row has to restore it.
 */
#include "diagrams/borehole_track_statistics.h"

#include <string>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/global_obj.h"
#include "core/run_context.h"
#include "diagrams/histogram.h"
#include "diagrams/routine_ids.h"
#include "diagrams/univariate_statistics.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/stream_lists.h"
#include "platform/record_set.h"

namespace {

// Keeps the borehole list's controls quiet while it is walked.
struct quiet_borehole_list {
    // The destructor undoes this call on every way out of the scope, including an exception raised
    // by a query.
    explicit quiet_borehole_list(db_record_set& list) : list(list) { list.disable_controls(); }
    ~quiet_borehole_list() { list.enable_controls(); }
    db_record_set& list;
};

io_error track_histogram(borehole_track_kind kind, const borehole_track_options& options, const char* loading,
                         run_context& context)
{
    context.status(loading);
    const std::unique_ptr<TRealList> values = gather_borehole_track_values(kind, options.track, context, true);
    diagram_object plot(1, "Histogram");
    bool drawn = false;
    {
        // The histogram borrows both the list and the plot, so its scope closes before the plot is
        // finished.
        histogram_object h(options.histogram, context);
        h.values = values.get();
        h.diagram = &plot;
        drawn = h.plot();
    }
    // A refused histogram still gets its plot finished; the refusal shows only in the returned
    // outcome.
    plot.finish(true, true, 1.0);
    return drawn ? io_error{} : told_failure();
}

io_error track_statistics(borehole_track_kind kind, const borehole_track_options& options, const char* loading,
                          run_context& context)
{
    context.status(loading);
    const std::unique_ptr<TRealList> values = gather_borehole_track_values(kind, options.track, context, false);
    const std::string folder = project_folder();
    // Without a project folder the name stays relative, so the report lands in the current
    // directory.
    const std::string file = folder.empty() ? std::string("Untitled.txt") : folder + "/Untitled.txt";
    {
        univar_object stats;
        stats.values = values.get();
        // Of the histogram options only the two filters and their cutoffs matter here; bins,
        // colours and titles are left alone.
        stats.min_filter = options.histogram.min_filter;
        stats.min_cutoff = options.histogram.min_cutoff;
        stats.max_filter = options.histogram.max_filter;
        stats.max_cutoff = options.histogram.max_cutoff;
        context.status("Computing statistics ...");
        // Too few values are reported by compute; the report still says so.
        stats.compute(context);
        context.status("Generating report ...");
        if (!stats.report(file, options.primary_title, options.secondary_title)) {
            context.error("The report " + file + " could not be written.");
            return told_failure();
        }
    }
    // The opener is looked up at run time. If none is registered, the report stays on disk
    // unopened and the command still succeeds.
    if (const auto* open = find_routine(routine::open_with_shell)) (*open)(file);
    return {};
}

} // namespace

std::unique_ptr<TRealList> gather_borehole_track_values(borehole_track_kind kind, int64_t type_id,
                                                        run_context& context, bool per_borehole_status)
{
    auto values = std::make_unique<TRealList>();
    // With no database or no open borehole list the result is an empty list, not a null pointer.
    if (!dm) return values;
    db_record_set& boreholes = dm->qLocation;
    if (!boreholes.active()) return values;
    const quiet_borehole_list quiet(boreholes);
    for (boreholes.first(); !boreholes.eof(); boreholes.next()) {
        if (!boreholes.field("Enabled").as_boolean()) continue;
        if (per_borehole_status) context.status("Processing " + boreholes.field("Name").as_text() + " ...");
        const int64_t id = boreholes.field("BhId").as_integer();
        const std::unique_ptr<db_record_set> q = kind == borehole_track_kind::interval
                                                     ? dm->OpenIntervalValues(id, type_id)
                                                     : dm->OpenPointValues(id, type_id);
        if (!q) continue;
        // The column is resolved once per query and then read by index for each row. A result
        // without it skips the whole borehole.
        const int value = q->field_index("Value");
        if (value < 0) continue;
        for (q->first(); !q->eof(); q->next()) {
            const db_field v = q->field(value);
            // A null is left out instead of being counted as a number, which would pull the mean
            // and the bins.
            if (!v.is_null()) values->Add(v.as_real());
        }
    }
    return values;
}

io_error make_idata_histogram(const borehole_track_options& options, run_context& context)
{
    return track_histogram(borehole_track_kind::interval, options, "Loading i-data into memory ...", context);
}

io_error make_pdata_histogram(const borehole_track_options& options, run_context& context)
{
    return track_histogram(borehole_track_kind::point, options, "Loading p-data into memory ...", context);
}

io_error make_idata_statistics(const borehole_track_options& options, run_context& context)
{
    return track_statistics(borehole_track_kind::interval, options, "Loading geochem data into memory ...", context);
}

io_error make_pdata_statistics(const borehole_track_options& options, run_context& context)
{
    return track_statistics(borehole_track_kind::point, options, "Loading p-data into memory ...", context);
}

void register_borehole_track_routines()
{
    namespace R = routine;
    register_routine(R::idata_histogram, make_idata_histogram);
    register_routine(R::pdata_histogram, make_pdata_histogram);
    register_routine(R::idata_statistics, make_idata_statistics);
    register_routine(R::pdata_statistics, make_pdata_statistics);
}
