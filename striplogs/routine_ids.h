#pragma once
// Striplogs and 3D scene output.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <memory>
#include <string>

#include "commands/program_routines.h"
#include "core/io_error.h"

class run_context;
struct scene_options;
struct surfaceobj_options;
struct track_export_options;

// The settings a PRISMGRAM scene is drawn with (section PRISMGRAM).
struct prismgram_options {
    int color_column = 0, min_inclination_column = 0, max_inclination_column = 0;
    int min_azimuth_column = 0, max_azimuth_column = 0, length_column = 0;
    std::string group_name;
    double multiplier = 0;
    bool fixed_color = false;
    int color = 0;
    bool automatic_color = false, bidirectional = false, bevel_top = false;
    double bevel_factor = 0;
};

// The settings an URCHINGRAM scene is drawn with (section URCHINGRAM).
struct urchingram_options {
    int color_column = 0, direction_column = 0, inclination_column = 0, length_column = 0;
    std::string group_name;
    double multiplier = 0;
    bool fixed_color = false;
    int color = 0;
    bool automatic_color = false;
    double tube_radius = 0, cone_radius = 0, cone_height = 0;
    bool bidirectional = false;
};

// scene_output and routine::v3d_object::create: commands/program_routines.h.

namespace routine {

// SURFACEOBJ: the failure when the command file or the scene could not
// be opened.
inline constexpr routine_id<io_error(const surfaceobj_options& options, const scene_options& scene,
                                     run_context& context)>
    build_surface_objects{"build_surface_objects"};
// IDATA_EXPORT and PDATA_EXPORT into the datasheet or the report file:
// false when the extraction or the report failed (the context has said
// why).
using track_export_routine = routine_id<bool(const track_export_options& options, run_context& context)>;
namespace idata_handler_object {
inline constexpr track_export_routine write_datasheet{"idata_handler_object.write_datasheet"};
inline constexpr track_export_routine write_report{"idata_handler_object.write_report"};
}
namespace pdata_handler_object {
inline constexpr track_export_routine write_datasheet{"pdata_handler_object.write_datasheet"};
inline constexpr track_export_routine write_report{"pdata_handler_object.write_report"};
}
} // namespace routine
