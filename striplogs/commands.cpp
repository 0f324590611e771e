/*
 * Connects the commands PRISMGRAM, SURFACEOBJ and URCHINGRAM, and the routines they rest on, to
 * the code that does the work. Registration fills hooks and routine entries; the branches then
 * reach scene creation and surface building through R:: keys on the command call, so registering
 * has to come first. The two diagram commands gather their arguments into an options struct, then
 * draw into a scene that lives for that one command. Failures travel two ways: scene creation
 * throws, while surface building returns an io_error that its branch turns into the command's
 * result.
 */
#include "striplogs/commands.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands/command_table.h"
#include "core/datasheet_grid.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/services.h"
#include "core/status.h"
#include "gridding/variogram_statistics.h"
#include "gridtools/reserves.h"
#include "striplogs/point_extractors.h"
#include "striplogs/routine_ids.h"
#include "scene/scene_options.h"
#include "scene/scene_writer.h"
#include "striplogs/surface_objects.h"
#include "striplogs/surfaceobj_options.h"
#include "striplogs/track_extraction.h"

namespace R = routine;

namespace {

// The scene writer as the commands of every subsystem reach it.
class scene_writer_output final : public scene_output {
public:
    void begin_group(const std::string& name) override { writer_.begin_group(name); }
    void end_group(const std::string& name) override { writer_.end_group(name); }
    void plot_prismgram(datasheet_grid& grid, const prismgram_options& options) override
    {
        // The writer works on cells, not on the grid itself, so the sheet is converted at the
        // moment of drawing.
        writer_.plot_prismgram(cells_of_sheet(grid), options);
    }
    void plot_urchingram(datasheet_grid& grid, const urchingram_options& options) override
    {
        writer_.plot_urchingram(cells_of_sheet(grid), options);
    }
    void write_stratigraphy_legend() override { writer_.write_stratigraphy_legend(); }
    // Only stores a setting in the writer's cage options and draws nothing, so it has to be called
    // before the drawing it is meant to affect. set_plot_cage works the same way.
    void set_cage_dimension_method(int method) override { writer_.cage().dimension_method = method; }
    void plot_perimeter_cage() override { writer_.plot_perimeter_cage(); }
    void set_plot_cage(bool plot) override { writer_.cage().plot_cage = plot; }
    // Not part of scene_output: the creating routine below uses it to test whether the scene
    // opened, while it still holds the concrete type.
    v3d_object& writer() { return writer_; }

private:
    // Owned by value, so the writer ends together with the output object.
    v3d_object writer_;
};

bool branch_prismgram(const command_call& c)
{
    // Checked before any argument is read or a scene made; on false the command stops here and
    // leaves no scene behind.
    if (!c.require(R::v3d_object::create, R::TQU::Grid)) return false;
    // Every argument is read before the scene is created, so an exception while reading one comes
    // before any scene exists.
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
    // Capturing by reference works because in_new_scene runs the steps before it returns. The
    // result below is true whenever nothing threw; a scene that cannot be created leaves by
    // exception.
    in_new_scene(c, [&](scene_output& scene) { scene.plot_prismgram(c.grid(), options); });
    return true;
}

// SURFACEOBJ with its options and the scene's, read as it starts; the
// status line is cleared before a failure is shown.
bool branch_surfaceobj(const command_call& c)
{
    if (!c.require(R::build_surface_objects)) return false;
    // Both sets of options are read once, ahead of the run, and passed down as constants, so the
    // routine registered below gets them as arguments.
    const surfaceobj_options options = read_surfaceobj_options();
    const scene_options scene = read_scene_options();
    const io_error failure = c(R::build_surface_objects, options, scene, program_run_context());
    status_done();
    return take_shown_outcome(failure);
}

bool branch_urchingram(const command_call& c)
{
    // Follows the same path as branch_prismgram: check, read the arguments, then draw in a new
    // scene. A change to that order belongs in both.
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

// Creates a scene, runs the steps on it and destroys it on return, also when the steps throw. The
// steps get a plain reference and must not keep it beyond the call.
void in_new_scene(const command_call& c, const std::function<void(scene_output& scene)>& steps)
{
    const std::unique_ptr<scene_output> scene = c(R::v3d_object::create);
    // Covers a null result. The routine registered in this file does not return null: it throws
    // with its own reason when the scene does not open.
    if (!scene) throw std::runtime_error("The 3D scene could not be created.");
    steps(*scene);
}

void register_striplogs_commands()
{
    // The control points that the variograms and reserves below read.
    // Each reads its filters when it starts; the points the extractor
    // gives back go into the caller's array just before it goes on (a
    // failure is shown there).
    variogram_hooks().extract_xyzg_points = [](const xyzg_source& source, std::vector<xyzg_point>& points) {
        run_context& context = program_run_context();
        const xyzg_range_filter filter = read_xyzg_range_filter();
        // The datasheet hook may be unset; empty cells are then passed to the extractor instead of
        // calling an empty function.
        const auto& sheet = core_hooks().project_dimensions.datasheet;
        // Needed by the call but local to it: the ranges are dropped when the hook returns, and
        // only the points reach the caller.
        xyzg_ranges ranges;
        return hand_to_xyzg_points(
            source.datasheet ? xyzg_datasheet_points(sheet ? sheet() : datasheet_cells{}, source.x_column,
                                                     source.y_column, source.z_column, source.g_column,
                                                     source.sampling_interval, filter, context)
                             : xyzg_ascii_points(source.file, source.x_column, source.y_column, source.z_column,
                                                 source.g_column, source.delimiter_kind, 1, filter, context),
            points, ranges, context, true);
    };
    // Unlike the variogram hook, this one hands the caller's array straight to the extractor. The
    // filter options are read anew on each call, so a later change to them takes effect on the
    // next one.
    reserves_hooks().extract_idata_points = [](int64_t track, bool resample, double interval,
                                               std::vector<xyzg_point>& points) {
        xyzg_ranges ranges;
        return extract_idata_points(track, points, resample, interval, ranges, read_xyzg_filter_options(),
                                    program_run_context());
    };
    // A scene file that cannot be created ends the command with the reason.
    register_routine(R::v3d_object::create, []() -> std::unique_ptr<scene_output> {
        auto scene = std::make_unique<scene_writer_output>();
        // Tested here so that in_new_scene never draws into a scene that did not open. The text of
        // the exception is taken from the writer's own finish result.
        if (!scene->writer().is_open()) throw std::runtime_error(scene->writer().finish().text);
        return scene;
    });
    register_routine(R::build_surface_objects,
                     [](const surfaceobj_options& options, const scene_options& scene, run_context& context) {
                         return build_surface_objects(options, scene, context);
                     });
    // IDATA_EXPORT and PDATA_EXPORT (their branches read the options and
    // start the datasheet); the handler takes the datasheet when it is
    // made.
    register_routine(R::idata_handler_object::write_report, [](const track_export_options& o, run_context& context) {
        // The handler is a temporary that lives for this one call, so nothing carries over from
        // one export to the next. The three registrations after it follow the same pattern.
        return idata_handler_object(o, context).write_report();
    });
    register_routine(R::idata_handler_object::write_datasheet,
                     [](const track_export_options& o, run_context& context) {
                         return idata_handler_object(o, context).write_datasheet();
                     });
    register_routine(R::pdata_handler_object::write_report, [](const track_export_options& o, run_context& context) {
        return pdata_handler_object(o, context).write_report();
    });
    register_routine(R::pdata_handler_object::write_datasheet,
                     [](const track_export_options& o, run_context& context) {
                         return pdata_handler_object(o, context).write_datasheet();
                     });
    // Ties the command names to the branches above. The IDATA and PDATA exports have no entry
    // here; this function registers just their handler routines.
    register_command_routines({
        {"PRISMGRAM", branch_prismgram},
        {"SURFACEOBJ", branch_surfaceobj},
        {"URCHINGRAM", branch_urchingram},
    });
}
