#pragma once
// Histograms and univariate statistics of one interval-data (I-data) or
// point-data (P-data) type over the enabled boreholes of the project.
#include <cstdint>
#include <memory>

class TRealList;

enum class borehole_track_kind { interval, point };

// Every non-null Value of the type in the enabled boreholes: boreholes in
// the borehole list's order (by name), each borehole's values in depth
// order. Zeros count. With per_borehole_status a status line names each
// borehole as it is read. The borehole list is left at its end. A query
// that cannot be read raises its database error (the query is freed).
std::unique_ptr<TRealList> gather_borehole_track_values(borehole_track_kind kind, int64_t type_id,
                                                        bool per_borehole_status);

// IDATA_HISTGRM, PDATA_HISTGRM: the histogram of IDATA_HISTOGRAM/TRACK or
// PDATA_HISTOGRAM/TRACK as the plot "Histogram".
bool make_idata_histogram();
bool make_pdata_histogram();
// IDATA_STATS, PDATA_STATS: the statistics report "Untitled.txt" in the
// project folder, titled by the section's PRIMARY_TITLE and
// SECONDARY_TITLE, opened with the shell. Filters from UNIVARIATE.
bool make_idata_statistics();
bool make_pdata_statistics();

void register_borehole_track_routines();
