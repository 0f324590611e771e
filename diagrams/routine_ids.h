/*
 * Binds the text name of each routine to the call signature it is used through, as compile-time
 * constants. Every signature returns an io_error, takes its options record by const reference
 * first and the run context last; those that work on a sheet put a datasheet_grid between the two.
 * The signature is part of the constant's type, so a routine and its callers that use the same id
 * must agree on the argument list.
 */
#pragma once
// Diagrams and statistics.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include "commands/program_routines.h"
#include "core/io_error.h"
#include "diagrams/histogram_options.h"
#include "diagrams/point_diagram_options.h"
#include "diagrams/polylines_to_planes.h"
#include "diagrams/sheet_diagram_options.h"
#include "diagrams/structural_options.h"
#include "diagrams/three_point.h"

// A declaration is enough because the signatures mention run_context by reference; code that calls
// a routine needs the full class.
class run_context;

namespace routine {

// IDATA_HISTGRM, PDATA_HISTGRM, IDATA_STATS, PDATA_STATS.
using track_routine = routine_id<io_error(const borehole_track_options&, run_context&)>;

// The four track ids have one and the same type, so the compiler accepts one in place of another
// and the text alone tells them apart.
inline constexpr track_routine idata_histogram{"idata_histogram"};
inline constexpr track_routine idata_statistics{"idata_statistics"};
inline constexpr routine_id<io_error(const fracture_rose_options&, run_context&)> logs_to_rose{"logs_to_rose"};
// The argument order differs from the function make_scattergram in scattergram.cpp, which takes
// const datasheet_cells before the options, so the two cannot be bound to each other directly.
inline constexpr routine_id<io_error(const scattergram_options&, datasheet_grid&, run_context&)> make_scattergram{
    "make_scattergram"};
inline constexpr track_routine pdata_histogram{"pdata_histogram"};
inline constexpr track_routine pdata_statistics{"pdata_statistics"};
inline constexpr routine_id<io_error(const polypro_options&, datasheet_grid&, run_context&)> planes_from_polylines{
    "planes_from_polylines"};
inline constexpr routine_id<io_error(const histogram_command_options&, datasheet_grid&, run_context&)> run_histogram{
    "run_histogram"};
inline constexpr routine_id<io_error(const lineation_grid_options&, datasheet_grid&, run_context&)>
    run_lineation_grid{"run_lineation_grid"};
inline constexpr routine_id<io_error(const lineation_map_options&, datasheet_grid&, run_context&)> run_lineation_map{
    "run_lineation_map"};
inline constexpr routine_id<io_error(const multihist_options&, datasheet_grid&, run_context&)> run_multi_histogram{
    "run_multi_histogram"};
inline constexpr routine_id<io_error(const rose_command_options&, datasheet_grid&, run_context&)> run_rose_diagram{
    "run_rose_diagram"};
// Same type as logs_to_rose, so swapping these two ids still compiles.
inline constexpr routine_id<io_error(const fracture_rose_options&, run_context&)> run_rose_map{"run_rose_map"};
inline constexpr routine_id<io_error(const sphere_2d_options&, datasheet_grid&, run_context&)> run_sphere_2d{
    "run_sphere_2d"};
inline constexpr routine_id<io_error(const sphere_3d_options&, datasheet_grid&, run_context&)> run_sphere_3d{
    "run_sphere_3d"};
inline constexpr routine_id<io_error(const stereo_options&, datasheet_grid&, run_context&)> run_stereonet{
    "run_stereonet"};
inline constexpr routine_id<io_error(const ternary_options&, datasheet_grid&, run_context&)> run_ternary{"run_ternary"};
inline constexpr routine_id<io_error(const three_point_options&, datasheet_grid&, run_context&)> run_three_point{
    "run_three_point"};
inline constexpr routine_id<io_error(const three_point_contour_options&, run_context&)> run_three_point_contour{
    "run_three_point_contour"};

} // namespace routine
