#pragma once
// Histograms and univariate statistics of one interval-data (I-data) or
// point-data (P-data) type over the enabled boreholes of the project.
#include <cstdint>
#include <memory>

#include "core/io_error.h"
#include "diagrams/histogram_options.h"

class TRealList;
class run_context;

enum class borehole_track_kind { interval, point };

// Every non-null Value of the type in the enabled boreholes: boreholes in
// the borehole list's order (by name), each borehole's values in depth
// order. Zeros count. With per_borehole_status a status line to the
// context names each borehole as it is read. The borehole list is left at its end. A query
// that cannot be read raises its database error (the query is freed).
std::unique_ptr<TRealList> gather_borehole_track_values(borehole_track_kind kind, int64_t type_id,
                                                        run_context& context, bool per_borehole_status);

// IDATA_HISTGRM, PDATA_HISTGRM: the histogram of IDATA_HISTOGRAM/TRACK or
// PDATA_HISTOGRAM/TRACK as the plot "Histogram"; a histogram that is
// refused (told through the context) fails the command.
io_error make_idata_histogram(const borehole_track_options& options, run_context& context);
io_error make_pdata_histogram(const borehole_track_options& options, run_context& context);
// IDATA_STATS, PDATA_STATS: the statistics report "Untitled.txt" in the
// project folder, titled by the section's PRIMARY_TITLE and
// SECONDARY_TITLE, opened with the shell. Filters from UNIVARIATE. A
// report that cannot be written fails the command.
io_error make_idata_statistics(const borehole_track_options& options, run_context& context);
io_error make_pdata_statistics(const borehole_track_options& options, run_context& context);

void register_borehole_track_routines();
