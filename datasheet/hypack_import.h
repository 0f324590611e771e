#pragma once
// HYPACK: the raw logs of a hydrographic survey as X, Y, Z rows, each
// sounding paired with the last logged position, after optional removal
// of repeated positions, a layback correction along the track and
// removal of single-point depth spikes.
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"
#include "datasheet/import_options.h"

class datasheet_grid;

struct hypack_point {
    double x = 0, y = 0, z = 0;
};

// Appends the soundings of one raw file to the store; a missing file is
// told and adds nothing.
io_error hypack_read_raw_file(const std::string& file, std::vector<hypack_point>& store, run_context& context);
// Drops every record within 1e-7 horizontally of the next; the count dropped.
int hypack_remove_duplicates(std::vector<hypack_point>& store);
// Moves every record but the last |layback| towards the next record (away
// from it when layback is negative), directions from the positions before
// the move.
void hypack_apply_layback(std::vector<hypack_point>& store, double layback);
// Titles X, Y, Z and the records in whole units; with remove_anomalies
// only records 2 to n - 1 that are no spike. The count of spikes.
int hypack_save_points(datasheet_grid& grid, const std::vector<hypack_point>& store, bool remove_anomalies,
                       double threshold, run_context& context);

// The HYPACK command: the file table's files or the one raw file, a file
// of the table outside the project folder told and skipped; a table or a
// raw file that cannot be read fails it.
io_error run_hypack_import(const hypack_options& options, datasheet_grid& grid, run_context& context);
