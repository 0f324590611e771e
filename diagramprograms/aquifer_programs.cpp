// The aquifer programs: the water tops and bases of one reading date (or
// a range of dates) gridded into three water grids in the project folder,
// then drawn as a fence (AQ_FENCE), a model with its volume (AQ_MODEL), a
// profile (AQ_PROFILE), a section (AQ_SECTION) or a grid map (AQ_PLAN).
#include "diagramprograms/aquifer_programs.h"

#include <cfloat>
#include <string>

#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/grid_object.h"
#include "core/io_error.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/routine_ids.h"
#include "diagramprograms/section_locator.h"
#include "diagramprograms/strat_programs.h"
#include "diagramprograms/unit_solids.h"
#include "gridding/engine_options.h"
#include "gridding/grid_dimensions.h"
#include "gridding/grid_map.h"
#include "gridding/grid_operations.h"
#include "gridding/make_grid.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/xy_readers.h"
#include "scene/scene_writer.h"
#include "striplogs/point_extractors.h"

namespace {

// The points of one face in control_points gridded into the file over
// dims; with extents dims are first set over them. Too few points are a
// status line.
io_error grid_water_face(const std::string& prefix, const char* face, const std::string& file,
                         const point_extents* extents, grid_dimensions& dims, run_context& context)
{
    // The points come from the shared control_points, so the caller must extract a face right
    // before calling this. The grid needs at least three points: a count of 0, 1 or 2 stops here.
    const auto n = int64_t(control_points.size());
    if (n <= 2) {
        context.status("Unable to generate surface for " + prefix + " " + face + ".  Only " +
                       int_to_text_grouped(n) + " point(s).");
        return told_failure();
    }
    // Declustering can shrink control_points in place, so the count is taken again. A face that
    // starts with 5 points and keeps 2 fails here, with a message that says why.
    decluster_points(control_points, read_decluster_switch_options(), context);
    const auto left = int64_t(control_points.size());
    if (left <= 2) {
        context.status("Unable to generate surface for " + prefix + " " + face + ".  Only " +
                       int_to_text_grouped(left) + " point(s) after declustering.");
        return told_failure();
    }
    // Null extents mean that dims already holds a lattice and must be used unchanged.
    if (extents) {
        double xmin = extents->xmin, xmax = extents->xmax, ymin = extents->ymin, ymax = extents->ymax;
        const std::optional<grid_dimensions> chosen =
            set_grid_dimensions(read_grid_size_options(), context, control_points, xmin, xmax, ymin, ymax);
        // Without chosen dimensions dims stays as it was and no grid file is written.
        if (!chosen) return told_failure();
        dims = *chosen;
    }
    return make_grid(file, dims) ? io_error{} : told_failure();
}

// Both water grids loaded, or the error of the file that does not read.
io_error load_water_grids(const water_grid_files& files, grid_object& top, grid_object& base)
{
    // The top is read first, and if it fails the base is not tried, so the error returned belongs
    // to the first unreadable file.
    if (io_error e = top.load_from_file(files.top)) return e;
    return base.load_from_file(files.base);
}

// The section locator as the command's row says, then the water grids
// made and loaded.
io_error locate_and_load_water_grids(const char* command, const aquifer_date_options& dates, run_context& context,
                                     grid_object& top, grid_object& base)
{
    // The locator comes before the gridding, so a command that gets no section line stops without
    // extracting points or writing grid files.
    if (!locate_lines_for(command)) return told_failure();
    water_grid_files files;
    if (io_error e = grid_water_levels(dates, context, files)) return e;
    return load_water_grids(files, top, base);
}

} // namespace

// Builds the common start of the three file names. In folder "P" an exact target "3/4" gives
// "P/3_4_", while the range "3/4" to "5/6" gives "P/3_4_to_5_6_".
std::string water_grid_prefix(const std::string& project_folder, bool exact, const std::string& target,
                              const std::string& min_date, const std::string& max_date)
{
    std::string dates = exact ? target : min_date + "_to_" + max_date;
    // A slash left in the dates would be taken as a folder separator. The project folder is joined
    // on afterwards, so its own slashes survive.
    for (char& c : dates)
        if (c == '/' || c == '\\') c = '_';
    return project_folder + "/" + dates + "_";
}

// Runs extraction and gridding for the top, then for the base, and finally the thickness. The
// order matters: both faces pass through the same control_points, and the base takes its lattice
// from the top. The file names are filled in before anything can fail, so names in files do not
// prove that the grids were made.
io_error grid_water_levels(const aquifer_date_options& dates, run_context& context, water_grid_files& files)
{
    const std::string prefix =
        water_grid_prefix(project_folder(), dates.exact_date, dates.target, dates.min_date, dates.max_date);
    files.top = prefix + "top.grd";
    files.base = prefix + "base.grd";
    files.thickness = prefix + "isopach.grd";

    point_extents extents;
    if (!extract_water_points(2, extents, dates, context)) {
        context.warn("Unable to extract superface aquifer data.");
        return told_failure();
    }
    // Filled by the top's gridding and then passed unchanged to the base's.
    grid_dimensions dims;
    if (io_error e = grid_water_face(prefix, "superface", files.top, &extents, dims, context)) return e;
    // The extractor needs somewhere to put the base's extents, but they do not affect the lattice.
    point_extents base_extents;
    if (!extract_water_points(3, base_extents, dates, context)) {
        context.warn("Unable to extract subface aquifer data.");
        return told_failure();
    }
    // On the lattice of the top grid.
    if (io_error e = grid_water_face(prefix, "subface", files.base, nullptr, dims, context)) return e;
    // The thickness is computed from the two files just written, so it has to come last. An error
    // here goes back to the caller as it is, not as a failure already told.
    return grid_grid_math(2, files.top, files.base, files.thickness);
}

// Makes all three grids whichever map is asked for, then shows one of them. No section line is
// located, since a map needs none.
io_error aquifer_plan(const aquifer_plan_options& options, run_context& context)
{
    water_grid_files files;
    if (io_error e = grid_water_levels(options.dates, context, files)) return e;
    // An unlisted type still leaves the three grid files in the project folder and counts as
    // success.
    switch (options.map_type) {
    case 0: show_grid_map(nullptr, true, files.thickness); break;
    case 1: show_grid_map(nullptr, true, files.top); break;
    case 2: show_grid_map(nullptr, true, files.base); break;
    default: break;
    }
    return {};
}

// Draws one panel per coordinate pair of the fence table, spanning the gap between the two water
// grids. The grids are loaded before the scene is opened, so a failure up to that point leaves no
// scene behind.
io_error e2_object::aquifer_fence(const aquifer_fence_options& options, run_context& context)
{
    context.status("Creating aquifer fence diagram ...");
    grid_object top, base;
    if (io_error e = locate_and_load_water_grids("AQ_FENCE", options.dates, context, top, base)) return e;
    {
        // Freeing the writer finishes the scene and hands it to the viewer.
        v3d_object scene;
        if (!scene.is_open()) return told_failure();
        const std::string group = options.dates.target + " Water";
        scene.begin_group(group);
        xy_pair_object fences;
        fences.load_from_fence_table();
        // Rewinding makes the loop start at the first pair, wherever loading left the position. An
        // empty table gives a group without panels, and the logs are still added.
        fences.rewind();
        xy_pair p;
        while (fences.next_pair(p)) {
            write_panel_between_grids(strat_fence_panel_name(p.x1, p.y1, p.x2, p.y2), top, p.x1, p.y1, p.x2, p.y2,
                                      base, options.colour, 1);
            if (options.surface_fence) plot_surface_fence_panel(p.x1, p.y1, p.x2, p.y2);
        }
        scene.end_group(group);
        // The logs are added after the group is closed, so they are not part of the water group,
        // but while the writer still exists.
        add_3d_logs();
    }
    // The inner block has ended by now, so the scene is already finished when the location map is
    // plotted.
    if (frame_options.include_location_map) plot_fence_location_map();
    return {};
}

// Makes the grids first, then opens the scene and writes the water body with its volume. Unlike
// the fence, it loads the grids with the scene already open, so a load error must pass through the
// closing steps below.
io_error e2_object::aquifer_model(const aquifer_model_options& options, run_context& context)
{
    // The water body goes through the stratigraphic model's surfaces and
    // sides, an e1_object routine.
    water_grid_files files;
    if (io_error e = grid_water_levels(options.dates, context, files)) return e;
    v3d_object scene;
    if (!scene.is_open()) return told_failure();
    const std::string group = options.dates.target + " Water";
    scene.begin_group(group);
    grid_object top, base;
    // A grid that does not read is told at once; the scene is still
    // finished, and the command fails.
    const io_error loaded = load_water_grids(files, top, base);
    if (loaded) {
        context.error(loaded);
    } else {
        TPatternFillRec fill;
        fill.background = options.colour;
        e1().write_surfaces_and_sides(files.top, files.base, top, base, fill);
        context.status("Computing volume ...");
        // The volume is measured between the same two loaded grids that were just drawn, and goes
        // into the scene as a line of information.
        scene.write_info("Volume = " + format_real(0, grid_pair_volume(top, base)));
    }
    scene.end_group(group);
    add_3d_logs();
    // The load error was shown above, so it is swapped for a failure without a text to keep it
    // from being shown twice.
    return loaded ? told_failure() : io_error{};
}

// Fills in a profile_program and leaves the traverse to run_profile, which gets the drawing steps
// as callbacks.
io_error e2_object::aquifer_profile(const aquifer_date_options& dates, run_context& context)
{
    grid_object top, base;
    if (io_error e = locate_and_load_water_grids("AQ_PROFILE", dates, context, top, base)) return e;
    context.status("Creating aquifer profile ...");
    profile_program program;
    program.plot_name = "AquiferProfile";
    // The traverse is used as located, not clipped to the grids.
    program.data_x_min = program.data_y_min = -DBL_MAX;
    // With both pairs of limits at the ends of the double range, every finite coordinate lies
    // inside them.
    program.data_x_max = program.data_y_max = DBL_MAX;
    // The callback holds top and base by reference. That works because run_profile is called
    // before this function returns, while both grids still exist; a program kept for later would
    // need its own grids.
    program.draw_cells = [&](double x1, double y1, double x2, double y2, double& x_offset) {
        return fill_aquifer_profile(x_offset, top, x1, y1, x2, y2, base);
    };
    // The four coordinates are ignored, since add_profile_logs takes none.
    program.add_logs = [this](double, double, double, double) { add_profile_logs(); };
    return run_profile(program) ? io_error{} : told_failure();
}

// Follows the same path as the profile, but through run_section and with a vertical range set
// beforehand.
io_error e2_object::aquifer_section(const aquifer_date_options& dates, run_context& context)
{
    grid_object top, base;
    if (io_error e = locate_and_load_water_grids("AQ_SECTION", dates, context, top, base)) return e;
    context.status("Creating aquifer section ...");
    section_program program;
    program.plot_name = "AquiferSection";
    // The vertical range is the project's, not that of the water grids, so it does not change with
    // the reading date.
    program.z_bottom = project_z_min;
    program.z_top = project_z_max;
    // Here (xp, yp) is passed as the start of the segment and (x, y) as its end, matching (x1, y1)
    // and (x2, y2) in the profile.
    program.draw_cells = [&](double xp, double yp, double x, double y, double& x_offset) {
        return fill_aquifer_profile(x_offset, top, xp, yp, x, y, base);
    };
    program.add_logs = [this] { add_section_logs(); };
    return run_section(program) ? io_error{} : told_failure();
}

// The plan is a free function and is registered directly. The other four are e2_object methods, so
// their lambdas let run_on_current_coordinates supply the object and pass its outcome back.
void register_aquifer_programs()
{
    namespace E = routine::e2_object;
    register_routine(routine::e1_object::aquifer_plan, aquifer_plan);
    register_routine(E::aquifer_fence, [](const aquifer_fence_options& o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.aquifer_fence(o, c); });
    });
    register_routine(E::aquifer_model, [](const aquifer_model_options& o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.aquifer_model(o, c); });
    });
    register_routine(E::aquifer_profile, [](const aquifer_date_options& o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.aquifer_profile(o, c); });
    });
    register_routine(E::aquifer_section, [](const aquifer_date_options& o, run_context& c) {
        return run_on_current_coordinates(c, [&](e2_object& e) { return e.aquifer_section(o, c); });
    });
}
