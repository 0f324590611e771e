// The scene outputs of the solid tools (fracture discs, solid morphs, the
// pit and ore scenes, drainage paths) and the grid tools' access to the
// cells of a datasheet grid.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/utilities_datasheet.h"
#include "gridtools/commands.h"
#include "gridtools/drainage.h"
#include "gridtools/fracture_discs.h"
#include "gridtools/grid_map_layers.h"
#include "gridtools/pit_extraction.h"
#include "gridtools/sheet_access.h"
#include "gridtools/solid_morph.h"
#include "gridtools/solid_statistics.h"
#include "scene/scene_writer.h"

namespace {

// The solid "Solid" of the pit and ore scenes.
solid_model_element scene_solid(const std::string& file, bool isosurface, int style, int scheme, double minimum,
                                double maximum)
{
    solid_model_element model;
    model.model_file = file;
    model.name = "Solid";
    model.isosurface = isosurface;
    model.model_type = style;
    model.scheme_code = scheme;
    model.minimum = minimum;
    model.maximum = maximum;
    return model;
}

} // namespace

// Connects the solid and grid tools to the scene writer and the datasheet by filling in their hook
// tables. The tools reach both only through these hooks, so this has to run before a tool tries to
// draw a scene or touch a cell. Each scene hook builds its own v3d_object and hands back the
// result of finish().
void register_gridtools_outputs()
{
    register_grid_map_layers();
    disc_model_hooks().show_scene = [](const disc_scene_request& r) -> io_error {
        v3d_object scene;
        if (scene.error().failed()) return scene.error();
        solid_model_element model;
        model.model_file = r.model_file;
        model.name = r.title;
        model.isosurface = r.isosurface;
        model.model_type = r.voxel_style;
        model.scheme_code = 2;
        model.minimum = r.minimum;
        model.maximum = r.maximum;
        // The filter limits are filled in although the filter is off, so the element carries the
        // same range as the colour minimum and maximum.
        model.filter = false;
        model.filter_minimum = r.minimum;
        model.filter_maximum = r.maximum;
        const io_error written = scene.write_solid_model(model);
        if (r.include_legend) scene.write_model_legend(r.legend_title, 2, "", r.minimum, r.maximum, 33);
        const io_error finished = scene.finish();
        // finish() runs even when the model could not be written, so the scene is closed on both
        // paths. The earlier error wins, because it is the cause and a later one may only follow
        // from it.
        return written.failed() ? written : finished;
    };
    // MORPH_SOLIDS: the element's fixed lines between the writer's own
    // elements, the model names through its escaping.
    solid_morph_hooks().write_scene = [](const morph_model_scene& s) -> io_error {
        v3d_object scene;
        if (scene.error().failed()) return scene.error();
        scene.open_element("MORPH_MODEL", "Enabled=\"y\"");
        scene.write_text_element("NAME", s.group_name);
        for (const std::string& line : morph_model_lines(s, &v3d_object::escape_xml)) scene.write_raw_line(line);
        scene.close_element("MORPH_MODEL");
        return scene.finish();
    };
    // Marks the sheet as changed and repaints after every single cell, which suits a tool that
    // writes a few results. The set_cell of the sheet access hooks below does neither.
    solid_tool_hooks().set_cell = [](datasheet_grid& sheet, int column, int row, const std::string& text) {
        sheet.SetCell(column, row, text);
        sheet.Tag = 1;
        repaint_utilities_datasheet();
    };
    sheet_access_services& hooks = sheet_access_hooks();
    hooks.row_count = [](datasheet_grid& sheet) { return sheet.RowCount(); };
    hooks.cell = [](datasheet_grid& sheet, int column, int row) { return sheet.Cell(column, row); };
    // Grows the sheet until the row exists, so callers may write past the end: with 10 rows, a
    // write to row 12 grows it to at least 13, since rows count from 0. The loop relies on each
    // call adding rows. Nothing is marked or repainted here, so a caller finishes a batch of
    // writes with mark_changed.
    hooks.set_cell = [](datasheet_grid& sheet, int column, int row, const std::string& text) {
        while (sheet.RowCount() <= row) grow_datasheet_rows(sheet);
        sheet.SetCell(column, row, text);
    };
    hooks.mark_changed = [](datasheet_grid& sheet) {
        sheet.Tag = 1;
        repaint_utilities_datasheet();
    };
    // The slide show is looked up at the moment of the call, so a program without that routine
    // gets a message instead of a call through a null pointer.
    hooks.slide_show = [](datasheet_grid& sheet) {
        if (const auto* show = find_routine(routine::show_picture_slide_show))
            (*show)(sheet);
        else
            report_not_available("The slide show");
    };
    drainage_hooks().write_scene = [](const std::vector<drainage_path>& paths) {
        v3d_object scene;
        g_scene_writer = &scene;
        scene.begin_group("Drainage");
        // Each path becomes a polyline of its own inside the one group, because colour and width
        // belong to the path and not to the group.
        for (const drainage_path& path : paths) {
            scene.begin_polyline("Path", make_line_type(path.colour, path.width, 0));
            for (const xyz_point& p : path.vertices) scene.write_vertex(p);
            scene.end_polyline("Path");
        }
        scene.end_group("Drainage");
        return scene.finish();
    };
    pit_scene_hooks().show_pit = [](const pit_scene_request& r) -> io_error {
        v3d_object scene;
        g_scene_writer = &scene;
        if (scene.error().failed()) return scene.error();
        solid_model_element model =
            scene_solid(r.model_file, r.isosurface, r.voxel_style, 2, r.threshold_min, r.threshold_max);
        // Only the voxel display is filtered. An isosurface is already bounded by the threshold
        // values passed as minimum and maximum above.
        model.filter = !r.isosurface;
        model.filter_minimum = 0.1;
        model.filter_maximum = 1.0;
        const io_error written = scene.write_solid_model(model);
        // Stays without an error when no excavation grid is named, so the return below then
        // depends on the model and on finish() alone.
        io_error surface_written;
        if (!r.excavation_grid.empty()) {
            scene.begin_group("Excavation");
            grid_surface_element e;
            e.name = "Excavation";
            e.grid_file = r.excavation_grid;
            e.perimeter = false;
            e.skirt = r.skirt;
            e.scheme_code = 1;
            e.colour1 = 8421376;
            e.minimum = 0;
            e.maximum = 0;
            surface_written = scene.write_grid_surface(e);
            scene.end_group("Excavation");
        }
        const io_error finished = scene.finish();
        // The first failure in writing order is returned: the model, then the excavation surface,
        // then the closing of the scene.
        return written.failed() ? written : surface_written.failed() ? surface_written : finished;
    };
    pit_scene_hooks().show_ore = [](const ore_scene_request& r) -> io_error {
        v3d_object scene;
        g_scene_writer = &scene;
        if (scene.error().failed()) return scene.error();
        // The reserves code passes a model of 1 for ore and 0 for the rest, so a minimum of 0.5
        // puts the isosurface halfway between the two.
        const io_error written = scene.write_solid_model(scene_solid(r.model_file, true, r.voxel_style, 1, 0.5, 1));
        const io_error finished = scene.finish();
        return written.failed() ? written : finished;
    };
}
