#pragma once
// PDATA_COLOG: a COLOG log text file (a depth column followed by value
// columns) into the P-Data of the current borehole. The value columns go,
// in order, to the P-Data types shown as columns of the P-Data sheet.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

class Tdm;
class run_context;
struct colog_options;

// One line of a COLOG file cut into its numbers: every blank-separated
// field, at most 50; a field that is not a number is -1.7e308.
std::vector<double> colog_line_values(const std::string& line);

// The P-Data type ids of the P-Data sheet's visible track columns, in
// column order (Depth, X, Y and Z and columns naming no type left out).
std::vector<int64_t> colog_track_list(Tdm& data);

// The whole import with the options of COLOG_IMPORT, its steps told
// through the run context; the failure (naming the file) is given back,
// after which the borehole's P-Data are as they were.
io_error run_colog_import(Tdm& data, const colog_options& options, run_context& context);

void register_colog_import();
