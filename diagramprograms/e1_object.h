#pragma once
// The e1_object programs: the model sources, the maps, the unit grids and
// the other operations the diagram routines use. A borehole diagram
// program object (e2_object) makes one and hands it to the routines that
// need it. The operations are added to the class as the routines that use
// them are built.
#include <cstdint>
#include <string>

#include "core/datasheet_grid.h"
#include "core/io_error.h"
#include "core/style_records.h"

class TAbstractDbWex;
class run_context;
struct data_model_build_options;
struct lith_model_source_options;
struct project_dimension_values;
struct xyzg_filter_options;
struct lithology_model_options;
class db_record_set;
class diagram_object;
class grid_object;
class TShapeFile;
class run_context;
struct contacts_3d_options;
struct discrete_map_options;
struct isopach_3d_options;
struct isopach_options;
struct type_map_options;
struct structure_map_options;
struct grids_to_fence_options;  // diagramprograms/grid_strat_options.h
struct grids_to_logs_options;
struct grids_to_stack_options;
struct grids_to_strat_options;

class e1_object {
public:
    e1_object() = default;
    virtual ~e1_object() = default;
    e1_object(const e1_object&) = delete;
    e1_object& operator=(const e1_object&) = delete;

    // ---- Model sources (model_sources.cpp) ----
    // The solid models the diagram programs cut, built from the borehole
    // database or named by the user. The lithology source: with LITHOMOD
    // CREATE_NEW_MODEL the model NEW_MODEL_NAME is built and the result is
    // build_lith_model's; without it OLD_MODEL_NAME is named and the
    // result is true (a missing file fails when it is loaded).
    // The options are read now; messages go to the program's context.
    bool get_lith_model(std::string& model_file);
    // A lithology model over the project box: the file is made first, the
    // G-Values are then sampled down the boreholes at its Z spacing. No
    // points: "Error: No points available.  Check data and filter
    // options." and false.
    bool build_lith_model(const std::string& model_file);
    // An I-Data model of one track (MOD ALGORITHM and LOGARITHMIC,
    // SAMPLING_METHOD RESAMPLE and RESAMPLE_INTERVAL) over the extents of
    // the points. No points: "Error: Zero points extracted.  Check data and
    // filter options." and false; a model file that cannot be made (the
    // dimensions form cancelled) gives false.
    bool build_idata_model(int64_t track, const std::string& model_file);
    // The same for a P-Data track, without resampling; the value range of
    // the samples goes out.
    bool build_pdata_model(int64_t track, const std::string& model_file, double& value_low, double& value_high);

    // The transfers between the datasheet and the borehole database are
    // sheet_transfers.h's.

    // ---- Unit solids (unit_solids.cpp) ----
    // Written into the current scene writer; nothing is written without
    // one. A vertical curtain between the two grids along the segment:
    // samples (sample_grid_weighted) every smaller spacing of the top grid
    // from the start while the distance travelled does not exceed the
    // length, then at the end; smoothed; hung as triangle strips in the
    // fill's background colour, split where a sample is missing. True.
    bool write_panel_strip(const std::string& panel_name, const grid_object& top, const grid_object& base, double x1,
                           double y1, double x2, double y2, const TPatternFillRec& fill, int smoothing_passes,
                           run_context& context);
    // The same through the program's run context.
    bool write_panel_strip(const std::string& panel_name, const grid_object& top, const grid_object& base, double x1,
                           double y1, double x2, double y2, const TPatternFillRec& fill, int smoothing_passes);
    // The group of the upper unit: its top grid file and the lower unit's
    // base grid file as surfaces "Top" and "Base" in the upper unit's
    // Background, the side curtains "West", "North", "East" and "South" in
    // "Sides", and the notes "Volume = " and "Mass   = " of the unclipped
    // files. With clip, nodes thinner than the minimum thickness are
    // removed and the grids saved as "_clipped" files, which the surfaces
    // then show. False, writing nothing, when a type is not in the list or
    // a grid file is missing; the error, unshown, when a grid file does not
    // read or a clipped one does not write (nothing written), or a surface
    // could not be written (the rest of the group written).
    io_result<bool> write_unit_solid(int64_t upper_type, int64_t lower_type, db_record_set& units, bool clip,
                                     double minimum_thickness, run_context& context);
    // The sum of (top - base) x cell area over the nodes both grids
    // define, and that times the upper unit's density (-1.7e308 when it
    // has none). False, the outputs untouched, when a type is absent or a
    // grid cannot be read (posted as a warning on the status line).
    bool compute_unit_volume(int64_t upper_type, int64_t lower_type, double& volume, double& mass,
                             db_record_set& units, run_context& context);

    // Top and Base surfaces of the two grid files in the fill's background
    // colour and the curtains "West", "North", "East" and "South" along
    // the edges of the top grid's lattice in the group "Sides", into the
    // current scene writer. The first surface that could not be written
    // is given back, unshown; the rest is written all the same.
    io_error write_surfaces_and_sides(const std::string& top_file, const std::string& base_file,
                                      const grid_object& top, const grid_object& base, const TPatternFillRec& fill,
                                      run_context& context);
    // The same through the program's run context, which shows that error.
    void write_surfaces_and_sides(const std::string& top_file, const std::string& base_file, const grid_object& top,
                                  const grid_object& base, const TPatternFillRec& fill);

    // ---- Plan and surface maps (plan_maps.cpp) ----
    // A grid of type G-values drawn into the diagram with the DISCRETE_MAP
    // options: one rectangle per node, or with BEVEL_EDGES cells between
    // nodes cut at the edge midpoints; each piece filled and patterned
    // once per type row within 0.0001 of its value. False on abort.
    bool draw_discrete_map(const std::string& grid_file, db_record_set& types, diagram_object& diagram,
                           const discrete_map_options& options, run_context& context);
    // Each map gives back its failure: a reader's or writer's error for
    // the command to show, or one already told (a cancelled choice, too
    // few contacts, an abort).
    // LITH_PLAN: a horizontal slice of the lithology model as a map.
    io_error lith_plan(const type_map_options& options, run_context& context);
    // LITH_SURFACE: the lithology model where a surface grid cuts it.
    io_error lith_surface(const type_map_options& options, run_context& context);
    // ISOPACH: the thickness from the upper unit's top to the lower
    // unit's base, gridded and mapped.
    io_error isopach(const isopach_options& options, run_context& context);
    // ISOPACH_3D: the two surfaces gridded and the solid between them in
    // a new scene.
    io_error isopach_3d(const isopach_3d_options& options, run_context& context);

    // STRAT_PLAN: a horizontal slice of a temporary stratigraphic model
    // as a discrete map. STRAT_SURFACE: the stratigraphic model where the
    // surface grid cuts it, saved as the grid and mapped.
    io_error strat_plan(const type_map_options& options, run_context& context);
    io_error strat_surface(const type_map_options& options, run_context& context);

    // ---- Aquifer programs (AQ_PLAN and the water grids: aquifer_programs.h) ----
    // ---- Unit grids listed in the datasheet (grid_strat_programs.cpp) ----
    // A row counts when its title (or unit name, or grid) cell is not
    // empty; grid cells name files of the project folder, and a cell
    // naming one outside it skips the row with a warning. Written into the
    // current scene writer; everything said goes through the context. Each
    // gives back its failure: its own text, or one told already (a grid
    // that could not be read or written is told at once, the other rows
    // are still made, and the run fails at the end). GRIDS_2_FENCE: the
    // fence located over the listed top grids' extents, one group per unit
    // of panel strips along the Fence rows; a failure when the locator
    // failed or no top grid could be read.
    io_error grids_to_fence(datasheet_grid& grid, const grids_to_fence_options& options, run_context& context);
    // GRIDS_2_STACK: each grid flat at the elevation, which then drops by
    // the spacing, coloured cold to hot over its own z range.
    io_error grids_to_stack(datasheet_grid& grid, const grids_to_stack_options& options, run_context& context);
    // GRIDS_2_STRAT: a stratigraphic unit element per row; with explode
    // each unit raised by the running offset (its "_offset.grd" copies
    // written beside the listed grids). A minimum thickness or offset cell
    // that is no number skips the row.
    io_error grids_to_strat_model(datasheet_grid& grid, const grids_to_strat_options& options,
                                  run_context& context);
    // GRIDS_2_LOGS: at every enabled borehole the depth below the collar
    // of the top and base grids' nearest nodes, written into the first
    // Stratigraphy row of each unit the datasheet names (a row added when
    // there is none); known depths kept without OVERWRITE, asked about
    // with PROMPT. Other rows stay as they are; each borehole is marked
    // NeedXYZCalc in one transaction with its rows. A failure when the
    // database is not open or refuses a change (the boreholes before keep
    // theirs).
    io_error grids_to_logs(datasheet_grid& grid, const grids_to_logs_options& options, run_context& context);

    // ---- Contact and structure maps (contact_maps.cpp) ----
    // Every unit's tops gridded into make_file_name(project folder, name,
    // "", "grd") and shown as wire frames in a new scene. With project
    // extents the grid dimensions are set once over the project, otherwise
    // for every unit over its points. A cancel ends the loop; the units so
    // far stay in the scene. A surface that cannot be written is reported
    // and fails the run; a scene that cannot be begun is the failure.
    io_error contacts_3d(const contacts_3d_options& options, run_context& context);
    // The unit's top (or base) gridded into the file and shown as a 2D map
    // or as the 3D surface "<unit> Structure"; a failure when nothing was
    // made (too few contacts are reported through the context).
    io_error structure_map(bool two_d, const structure_map_options& options, run_context& context);
    // ---- Grid fence shapefiles (shape_fences.cpp) ----
    // The shapefile of every unit of the grid list cut along every panel
    // of the panel list: PolygonZ records with Panel_Name and Upper_Grid,
    // unit by unit, each with all panels in list order. A listed grid that
    // is gone is a status warning and the unit is skipped; a grid that does
    // not load is told as an error and its unit skipped. The failure when a
    // list cannot be read (the text names the file and line) or the
    // shapefile cannot be written, for the command to show; a set written
    // before then stays whole.
    io_error write_grid_fence_shapes(const std::string& grid_list_file, const std::string& panel_list_file,
                                     const std::string& shape_file, int smoothing_passes, run_context& context);
    // One panel: both grids' nearest nodes every smaller top spacing from
    // (x1, y1) and at (x2, y2), smoothed, as the ring top first to last,
    // base last to first, top first again; split into one record per run
    // of samples both grids define. True.
    bool write_panel_shape(const std::string& panel_name, const std::string& grid_name, const grid_object& top,
                           const grid_object& base, double x1, double y1, double x2, double y2, int smoothing_passes,
                           TShapeFile& shapefile);

    // Joins two plot files (plot_conversions.cpp); the failure is given
    // back, not shown.
    io_error append_2d(const std::string& host, const std::string& parasite, const std::string& output);
};

// The lithology model source with its options handed in: the model file
// named and, with CREATE_NEW_MODEL, built over the box given, the points
// sampled through the filters; its messages go to the context.
bool lith_model_source(const lith_model_source_options& options, const project_dimension_values& box,
                       run_context& context, std::string& model_file);
bool build_lith_model(const std::string& model_file, const xyzg_filter_options& filters,
                      const lithology_model_options& modelling, const project_dimension_values& box,
                      run_context& context);
// The I-Data and P-Data models of e1_object with their options handed in
// and their messages to the context.
bool build_idata_model(int64_t track, const std::string& model_file, const data_model_build_options& options,
                       run_context& context);
bool build_pdata_model(int64_t track, const std::string& model_file, const data_model_build_options& options,
                       run_context& context, double& value_low, double& value_high);
