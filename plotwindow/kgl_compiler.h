#pragma once
// The graphics command language (AGL files, "*.agl"): a plain-text list of
// drawing commands in world coordinates, compiled into a new 2D plot file.
//
// Each line starts with a keyword (CIRCLE:, COLOR:, COLOR_LEGEND, GRID:,
// LABEL:, LINE:, LINESTYLE:, LITH_LEGEND:, POLYFILL:, POLYGON:,
// POLYLINE:, QUADFILL:, RASTER:, SCALEBAR:, STRAT_LEGEND:, SYMBOL:,
// TEXT_TABLE:, TRICOLOR:, TRIFILL:) chosen by prefix in that order,
// followed by blank-separated arguments. The list commands read their
// vertices, rows or triangles from the following lines, up to a blank
// line, a line holding ':' or the end of the file. Text from '{' on is a
// comment; lines starting with ':' are skipped. Every record goes to the
// plot's "Default" layer.
#include <string>

#include "core/io_error.h"
#include "plotwindow/plotwindow_options.h"

class run_context;

// Compiles the input file into a new plot file (the plot is finished but
// not shown), drawn with the options' libraries; the steps go to the
// context's status line. A failure when the input does not exist (nothing
// is written) or an entry was invalid: the plot then holds what was
// written before it, and the failure reads "Invalid entry on line N:"
// with the rest of that line. N counts the lines delivered by the reader
// (skipped empty and ':' lines are not counted).
io_error compile_kgl(const kgl_compile_options& options, run_context& context);

// compile_kgl with the TABLES libraries on the program's context, the
// failure shown; false when it failed. For the callers that compile a
// file of their own (the stereonet's overlay, the editor's Compile).
bool compile_kgl_file(const std::string& input_file, const std::string& output_file);
