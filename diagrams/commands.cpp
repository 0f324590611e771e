#include "diagrams/commands.h"

#include "commands/command_table.h"
#include "diagrams/borehole_track_statistics.h"
#include "diagrams/legend_block.h"
#include "diagrams/routine_ids.h"

namespace R = routine;

void register_diagrams_commands()
{
    register_borehole_track_routines();
    register_routine(R::add_legend_to_diagram, [](g_object& diagram) { append_legend(diagram); });
    register_command_routines({
        {"3POINT", grid_command(R::run_three_point)},
        {"3POINT_CONTOUR", plain_command(R::run_three_point_contour)},
        {"HISTOGRAM", grid_command(R::run_histogram)},
        {"IDATA_HISTGRM", plain_command(R::idata_histogram)},
        {"IDATA_STATS", plain_command(R::idata_statistics)},
        {"LINGRID", grid_command(R::run_lineation_grid)},
        {"LINMAP", grid_command(R::run_lineation_map)},
        {"LOGS2ROSE", plain_command(R::logs_to_rose)},
        {"MULTIHIST", grid_command(R::run_multi_histogram)},
        {"PDATA_HISTGRM", plain_command(R::pdata_histogram)},
        {"PDATA_STATS", plain_command(R::pdata_statistics)},
        {"ROSE", grid_command(R::run_rose_diagram)},
        {"ROSE_MAP", plain_command(R::run_rose_map)},
        {"SCATTERGRAM", grid_command(R::make_scattergram)},
        {"SPHERE2D", grid_command(R::run_sphere_2d)},
        {"SPHERE3D", grid_command(R::run_sphere_3d)},
        {"STEREO", grid_command(R::run_stereonet)},
        {"TERNARY", grid_command(R::run_ternary)},
    });
}
