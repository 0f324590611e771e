#include "striplogs/commands.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "commands/command_table.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "diagramprograms/routine_ids.h"
#include "gridding/grid_map.h"
#include "striplogs/routine_ids.h"
#include "striplogs/scene_writer.h"
#include "striplogs/surface_objects.h"

namespace R = routine;

namespace {

// The cells of a datasheet grid, through the hook the program hands in;
// without it the utilities datasheet through the core's services.
datasheet_cells scene_sheet_cells(datasheet_grid& grid)
{
    const auto& cells_of = grid_map_hooks().sheet_cells;
    const auto& utilities = core_hooks().project_dimensions.datasheet;
    return cells_of ? cells_of(grid) : utilities ? utilities() : datasheet_cells{};
}

// The scene writer as the commands of every subsystem reach it.
class scene_writer_output final : public scene_output {
public:
    void begin_group(const std::string& name) override { writer_.begin_group(name); }
    void end_group(const std::string& name) override { writer_.end_group(name); }
    void plot_prismgram(datasheet_grid& grid, const prismgram_options& options) override
    {
        writer_.plot_prismgram(scene_sheet_cells(grid), options);
    }
    void plot_urchingram(datasheet_grid& grid, const urchingram_options& options) override
    {
        writer_.plot_urchingram(scene_sheet_cells(grid), options);
    }
    void write_stratigraphy_legend() override { writer_.write_stratigraphy_legend(); }
    void set_cage_dimension_method(int method) override { writer_.cage().dimension_method = method; }
    void plot_perimeter_cage() override { writer_.plot_perimeter_cage(); }
    void set_plot_cage(bool plot) override { writer_.cage().plot_cage = plot; }
    v3d_object& writer() { return writer_; }

private:
    v3d_object writer_;
};

// Runs the steps that fill a new 3D scene; the scene is finished (and
// handed to the viewer) when they are done.
template <class Steps>
void in_new_scene(const command_call& c, Steps steps)
{
    const std::unique_ptr<scene_output> scene = c(R::v3d_object::create);
    if (!scene) throw std::runtime_error("The 3D scene could not be created.");
    steps(*scene);
}

bool branch_grids_2_fence(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::e1_object::grids_to_fence, R::TQU::Grid)) return false;
    const int title = c.i("GRIDS_TO_STRAT", "TITLE_COLUMN");
    const int superface = c.i("GRIDS_TO_STRAT", "SUPERFACE_COLUMN");
    const int subface = c.i("GRIDS_TO_STRAT", "SUBFACE_COLUMN");
    const int colour = c.i("GRIDS_TO_STRAT", "COLOR_COLUMN");
    const int smoothing = c.i("GRIDS_TO_FENCE", "SMOOTHING");
    in_new_scene(c, [&](scene_output& scene) {
        c(R::e1_object::grids_to_fence, c.grid(), title, superface, subface, colour, smoothing);
        scene.write_stratigraphy_legend();
    });
    return true;
}

bool branch_grids_2_stack(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::e1_object::grids_to_stack, R::TQU::Grid)) return false;
    const int grid_column = c.i("GRIDS_TO_STACK", "GRID_COLUMN");
    const double top = c.r("GRIDS_TO_STACK", "TOP_ELEVATION");
    const double spacing = c.r("GRIDS_TO_STACK", "SPACING");
    in_new_scene(c, [&](scene_output& scene) {
        scene.begin_group("Stack");
        c(R::e1_object::grids_to_stack, c.grid(), grid_column, top, spacing);
        scene.end_group("Stack");
    });
    return true;
}

bool branch_grids_2_strat(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::e1_object::grids_to_strat_model, R::TQU::Grid)) return false;
    const int title = c.i("GRIDS_TO_STRAT", "TITLE_COLUMN");
    const int superface = c.i("GRIDS_TO_STRAT", "SUPERFACE_COLUMN");
    const int subface = c.i("GRIDS_TO_STRAT", "SUBFACE_COLUMN");
    const int colour = c.i("GRIDS_TO_STRAT", "COLOR_COLUMN");
    const int cutoff = c.i("GRIDS_TO_STRAT", "CUTOFF_COLUMN");
    const int offset = c.i("GRIDS_TO_STRAT", "OFFSET_COLUMN");
    const bool explode = c.b("GRIDS_TO_STRAT", "EXPLODE");
    const bool uniform = c.b("GRIDS_TO_STRAT", "UNIFORM_SPACING");
    const double separation = c.r("GRIDS_TO_STRAT", "SEPARATION_DISTANCE");
    in_new_scene(c, [&](scene_output& scene) {
        c(R::e1_object::grids_to_strat_model, c.grid(), title, superface, subface, colour, cutoff, offset,
          explode, uniform, separation);
        scene.write_stratigraphy_legend();
    });
    return true;
}

bool branch_prismgram(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::TQU::Grid)) return false;
    const prismgram_options options{
        .color_column = c.i("COLOR_COLUMN"),
        .min_inclination_column = c.i("MIN_INCLINATION_COLUMN"),
        .max_inclination_column = c.i("MAX_INCLINATION_COLUMN"),
        .min_azimuth_column = c.i("MIN_AZIMUTH_COLUMN"),
        .max_azimuth_column = c.i("MAX_AZIMUTH_COLUMN"),
        .length_column = c.i("LENGTH_COLUMN"),
        .group_name = c.s("GROUP_NAME"),
        .multiplier = c.r("MULTIPLIER"),
        .fixed_color = c.b("FIXED_COLOR"),
        .color = c.i("COLOR"),
        .automatic_color = c.b("AUTOMATIC_COLOR"),
        .bidirectional = c.b("BIDIRECTIONAL"),
        .bevel_top = c.b("BEVEL_TOP"),
        .bevel_factor = c.r("BEVEL_FACTOR"),
    };
    in_new_scene(c, [&](scene_output& scene) { scene.plot_prismgram(c.grid(), options); });
    return true;
}

bool branch_surfaceobj(const command_call& c)
{
    if (!c.require(R::build_surface_objects)) return false;
    const std::string input = c.s("INPUT");
    const bool warp = c.b("WARP");
    const std::string surface = c.s("SURFACE");
    const double elevation = c.r("ELEVATION");
    c(R::build_surface_objects, input, warp, surface, elevation);
    return true;
}

bool branch_urchingram(const command_call& c)
{
    if (!c.require(R::v3d_object::create, R::TQU::Grid)) return false;
    const urchingram_options options{
        .color_column = c.i("COLOR_COLUMN"),
        .direction_column = c.i("DIRECTION_COLUMN"),
        .inclination_column = c.i("INCLINATION_COLUMN"),
        .length_column = c.i("LENGTH_COLUMN"),
        .group_name = c.s("GROUP_NAME"),
        .multiplier = c.r("MULTIPLIER"),
        .fixed_color = c.b("FIXED_COLOR"),
        .color = c.i("COLOR"),
        .automatic_color = c.b("AUTOMATIC_COLOR"),
        .tube_radius = c.r("TUBE_RADIUS"),
        .cone_radius = c.r("CONE_RADIUS"),
        .cone_height = c.r("CONE_HEIGHT"),
        .bidirectional = c.b("BIDIRECTIONAL"),
    };
    in_new_scene(c, [&](scene_output& scene) { scene.plot_urchingram(c.grid(), options); });
    return true;
}

} // namespace

void register_striplogs_commands()
{
    // A scene file that cannot be created ends the command with the reason.
    register_routine(R::v3d_object::create, []() -> std::unique_ptr<scene_output> {
        auto scene = std::make_unique<scene_writer_output>();
        if (!scene->writer().is_open()) throw std::runtime_error(scene->writer().finish().text);
        return scene;
    });
    register_routine(R::build_surface_objects,
                     [](const std::string& input, bool warp, const std::string& surface, double elevation) {
                         build_surface_objects(input, warp, surface, elevation);
                     });
    register_command_routines({
        {"GRIDS_2_FENCE", branch_grids_2_fence},
        {"GRIDS_2_STACK", branch_grids_2_stack},
        {"GRIDS_2_STRAT", branch_grids_2_strat},
        {"PRISMGRAM", branch_prismgram},
        {"SURFACEOBJ", branch_surfaceobj},
        {"URCHINGRAM", branch_urchingram},
    });
}
