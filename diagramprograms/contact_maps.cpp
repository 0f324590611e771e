// The contacts picked in the borehole database gridded into surfaces:
// 3D_CONTACTS (the top of every stratigraphic unit as a wire frame, all in
// one scene), 2D_STRUCTURE and 3D_STRUCTURE (the top or base of one unit
// as a grid map or as a surface coloured by elevation).
#include <memory>
#include <string>

#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/grid_strat_programs.h"
#include "diagramprograms/map_options.h"
#include "diagramprograms/routine_ids.h"
#include "gridding/control_points.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "platform/record_set.h"
#include "scene/scene_writer.h"
#include "striplogs/point_extractors.h"

namespace {

// All three colour bytes are at 255: 255 * 65536 + 255 * 256 + 255 = 16777215.
constexpr int32_t contact_white = 16777215;

// Reports too few points for a surface; true when there are enough.
bool contact_points_enough(run_context& context, const std::string& name, std::size_t needed, const char* after)
{
    // Counts whatever control_points holds now, so it must follow the extraction and be called
    // again after declustering.
    const auto n = int64_t(control_points.size());
    // The limit itself is enough: with needed at 3, three points pass and two are reported.
    if (n >= int64_t(needed)) return true;
    // The suffix tells the two checks apart, as in "Only 2 point(s) after declustering."
    context.inform("Unable to generate surface for " + name + ".  Only " +
                                              int_to_text_grouped(n) + " point(s)" + after + ".");
    return false;
}

} // namespace

// Walks the stratigraphic units and, for each, extracts its tops, grids them to a file and adds
// that file to one shared scene. A unit with too few points is reported and skipped without
// failing the command, while a grid that cannot be scanned or written to the scene makes it fail
// at the end.
io_error e1_object::contacts_3d(const contacts_3d_options& options, run_context& context)
{
    const bool project_extents = options.project_extents;
    // Freeing the writer finishes the scene and hands it to the viewer,
    // also after a cancelled dimensions dialog.
    v3d_object scene;
    if (!scene.is_open()) return scene.finish();
    // A surface that could not be written is told at once; the others
    // still go into the scene, and the command fails at the end.
    bool all_written = true;
    scene.begin_group("Stratigraphic Contacts");
    std::unique_ptr<db_record_set> types;
    // Without a data module there is no record set, so the loop is skipped and the scene holds an
    // empty group.
    if (dm) types = dm->OpenStratTypes(1, "G-Value");
    // Stays true until a unit has its dimensions, so units skipped for too few points do not use
    // up the first turn.
    bool first_unit = true;
    // With the project extents every unit shares the first unit's lattice.
    grid_dimensions dims;
    if (types)
        for (types->first(); !types->eof(); types->next()) {
            const int64_t type = types->field("StratTypeId").as_integer();
            const std::string name = types->field("Name").as_text();
            const int32_t background = int32_t(types->field("Background").as_integer());
            context.status("Extracting xyz data for " + name + " ...");
            point_extents extents;
            // Clearing the points makes a failed extraction count as zero. Otherwise the points
            // left by the previous unit could be gridded under this unit's name.
            if (!extract_strat_points(type, 2, extents)) control_points.clear();
            double xmin = extents.xmin, xmax = extents.xmax, ymin = extents.ymin, ymax = extents.ymax;
            if (project_extents) {
                project_dimension_values box;
                if (const project_dimension_values* p = current_project_dimensions()) box = *p;
                xmin = box.Xmin, xmax = box.Xmax, ymin = box.Ymin, ymax = box.Ymax;
            }
            if (!contact_points_enough(context, name, 3, "")) continue;
            decluster_points(control_points, read_decluster_switch_options(), context);
            if (!contact_points_enough(context, name, 3, " after declustering")) continue;
            // With project extents the dimensions are chosen once and kept in dims. Without them
            // each unit that gets this far has its own, from the extents of its points.
            if (first_unit || !project_extents) {
                const std::optional<grid_dimensions> chosen =
                    set_grid_dimensions(read_grid_size_options(), context, control_points, xmin, xmax, ymin, ymax);
                // Leaves the loop instead of moving on to the next unit. Surfaces already written
                // stay in the scene, and the outcome still depends on all_written alone.
                if (!chosen) break;
                dims = *chosen;
            }
            first_unit = false;
            const std::string grid_file = make_file_name(project_folder(), name, "", "grd");
            if (!make_grid(grid_file, dims)) continue;

            grid_surface_element surface;
            surface.name = name;
            surface.grid_file = grid_file;
            surface.false_colour = contact_white;
            surface.true_colour = v3d_object::red;
            surface.fill_code = 1;
            surface.scheme_code = 1;
            surface.colour1 = background;
            // The range is read back from the finished grid, because gridded values need not match
            // the range of the points.
            const io_result<grid_z_range> range = scan_grid_z_range(grid_file);
            if (range.error) {
                context.error(range.error);
                all_written = false;
                continue;
            }
            surface.minimum = range.value.zmin;
            surface.maximum = range.value.zmax;
            if (io_error e = scene.write_grid_surface(surface)) {
                context.error(e);
                all_written = false;
            }
        }
    types.reset();
    scene.end_group("Stratigraphic Contacts");
    // The errors were shown as they occurred, so the caller gets a failure marked as reported
    // instead of their text.
    return all_written ? io_error{} : reported_failure();
}

// Grids one face of one unit into the file named by the options, then either shows it as a map or
// writes it as a surface in a new scene. The steps up to make_grid are shared by both forms.
io_error e1_object::structure_map(bool two_d, const structure_map_options& options, run_context& context)
{
    const int64_t unit = options.unit;
    const std::string& grid_file = options.grid_name;
    std::string name;
    int32_t background = 0;
    // If the unit is not found, the name stays empty and the background 0, and the work goes on.
    // Whether there is anything to grid is decided by the point count below.
    if (dm && dm->LocateStratType(unit)) {
        name = dm->qStratTypeValues.field("Name").as_text();
        background = int32_t(dm->qStratTypeValues.field("Background").as_integer());
    }

    point_extents extents;
    // Any non-zero face selects the tops (2), as in contacts_3d, and zero selects the bases (3). A
    // failed extraction empties control_points so that old points are not gridded.
    if (!extract_strat_points(unit, options.face != 0 ? 2 : 3, extents)) control_points.clear();
    context.status(name + " population = " + int_to_text_grouped(int64_t(control_points.size())));
    // One point is enough here, while contacts_3d asks for three, so this stops the command just
    // when there are no points at all.
    if (!contact_points_enough(context, name, 1, "")) return reported_failure();
    decluster_points(control_points, read_decluster_switch_options(), context);
    if (!contact_points_enough(context, name, 1, " after declustering")) return reported_failure();
    // Working copies go to the dimension step, and extents is kept for the colour range further
    // down.
    double xmin = extents.xmin, xmax = extents.xmax, ymin = extents.ymin, ymax = extents.ymax;
    const std::optional<grid_dimensions> dims =
        set_grid_dimensions(read_grid_size_options(), context, control_points, xmin, xmax, ymin, ymax);
    if (!dims) return reported_failure();
    if (!make_grid(grid_file, *dims)) return reported_failure();

    // The flat map needs no scene, so it returns before a writer is created.
    if (two_d) {
        show_grid_map(nullptr, true, grid_file);
        return {};
    }
    v3d_object scene;
    if (!scene.is_open()) return scene.finish();
    grid_surface_element surface;
    surface.name = name + " Structure";
    surface.grid_file = grid_file;
    surface.flat = options.flat;
    surface.elevation = options.flat_elevation;
    surface.boolean_colours = options.boolean_colours;
    surface.false_colour = options.false_colour;
    surface.true_colour = options.true_colour;
    surface.skirt = options.skirt;
    surface.fill_code = 0;
    surface.scheme_code = 2;
    surface.colour1 = background;
    // Coloured over the contacts' elevations, not the grid's range.
    surface.minimum = extents.zmin;
    // The extents date from before declustering, so they cover all the extracted contacts. If
    // those run from 100 to 250 and the grid rises to 260, the colour range still ends at 250.
    surface.maximum = extents.zmax;
    // An error is returned with its text for the caller to show, not told here as contacts_3d does
    // for its surfaces.
    return scene.write_grid_surface(surface);
}

// Both routines run on a temporary e1_object made for that call, so no member state carries over
// from one run to the next.
void register_contact_maps()
{
    namespace E = routine::e1_object;
    register_routine(E::contacts_3d, [](const contacts_3d_options& options, run_context& context) {
        return e1_object().contacts_3d(options, context);
    });
    register_routine(E::structure_map, [](bool two_d, const structure_map_options& options, run_context& context) {
        return e1_object().structure_map(two_d, options, context);
    });
}
