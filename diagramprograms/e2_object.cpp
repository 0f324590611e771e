#include "diagramprograms/e2_object.h"

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "diagramprograms/e1_object.h"
#include "core/solid_model.h"
#include "gridtools/location_map.h"
#include "platform/record_set.h"
#include "plotfile/diagram_writer.h"

e1_object* g_e1_instance = nullptr;

namespace {

// The cutoff of a SKIP_LOW_VALUES/LOW_CUTOFF pair: LOW_CUTOFF only while
// low values are skipped.
double low_cutoff(bool skip_low_values, double cutoff) { return skip_low_values ? cutoff : e2_no_cutoff; }

} // namespace

void tell_nothing_made(const std::string& command, const std::string& output, const std::string& why)
{
    message_box(dialog_kind::error, command + " makes no " + output + ": " + why + ".");
}

std::string why_no_enabled_borehole()
{
    if (!dm || dm->qLocation.record_count() == 0) return "the project has no boreholes";
    return "none of the project's boreholes is enabled";
}

e2_object::e2_object()
{
    // Boreholes whose collar or survey changed get their down-hole X, Y, Z
    // recomputed before any diagram reads them.
    if (dm) CalculateXYZ(*dm, true);

    include_colorfill = read_setting_boolean("COLORFILL", "INCLUDE_COLORFILL");
    skip_low_colorfill = read_setting_boolean("COLORFILL", "SKIP_LOW_VALUES");
    colorfill_cutoff = low_cutoff(skip_low_colorfill, read_setting_real("COLORFILL", "LOW_CUTOFF"));
    color_legend_active = read_setting_boolean("2D_COLOR_LEGEND", "ACTIVE");
    skip_low_contours = read_setting_boolean("CONTOURS", "SKIP_LOW_VALUES");
    contour_cutoff = low_cutoff(skip_low_contours, read_setting_real("CONTOURS", "LOW_CUTOFF"));
    include_contours = read_setting_boolean("CONTOURS", "INCLUDE_CONTOURS");

    vertical_exaggeration = read_setting_real("PROFILE_OPTIONS", "VERTICAL_EXAGGERATION");
    plot_panel_edges = read_setting_boolean("PROFILE_OPTIONS", "PLOT_PANEL_EDGES");
    plot_top_line = read_setting_boolean("PROFILE_OPTIONS", "PLOT_TOP_LINE");
    plot_ticks = read_setting_boolean("PROFILE_OPTIONS", "PLOT_TICKS");
    tick_size = read_setting_real("PROFILE_OPTIONS", "TICK_SIZE");
    plot_coordinates = read_setting_boolean("PROFILE_OPTIONS", "PLOT_COORDINATES");
    coordinate_size = read_setting_real("PROFILE_OPTIONS", "COORDINATE_SIZE");
    coordinate_decimals = read_setting_integer("PROFILE_OPTIONS", "COORDINATE_DECIMALS");
    plot_labels = read_setting_boolean("PROFILE_OPTIONS", "PLOT_LABELS");
    label_size = read_setting_real("PROFILE_OPTIONS", "LABEL_SIZE");
    left_label = read_setting_string("PROFILE_OPTIONS", "LEFT_LABEL");
    right_label = read_setting_string("PROFILE_OPTIONS", "RIGHT_LABEL");
    plot_title = read_setting_boolean("PROFILE_OPTIONS", "PLOT_TITLE");
    title_size = read_setting_real("PROFILE_OPTIONS", "TITLE_SIZE");
    title = read_setting_string("PROFILE_OPTIONS", "TITLE");

    include_location_map = read_setting_boolean("PROFILE_MAP", "INCLUDE");
    read_setting_line_type("PROFILE_MAP", "TRAVERSE_LTYPE", traverse_line_type);
    label_endpoints = read_setting_boolean("PROFILE_MAP", "LABEL_ENDPOINTS");
    map_label_size = read_setting_real("PROFILE_MAP", "LABEL_SIZE");
    map_label_offset = read_setting_real("PROFILE_MAP", "LABEL_OFFSET");
    include_map_boreholes = read_setting_boolean("PROFILE_MAP", "INCLUDE_BOREHOLES");

    // Without an open project the dimensions are the defaults.
    const project_dimension_values dims = project_data ? static_cast<const project_dimension_values&>(*project_data)
                                                       : project_dimension_values{};
    project_x_min = dims.Xmin;
    project_x_max = dims.Xmax;
    project_y_min = dims.Ymin;
    project_y_max = dims.Ymax;
    project_z_min = dims.Zmin;
    project_z_max = dims.Zmax;

    map_diagonal = distance_2d(project_x_min, project_y_min, project_x_max, project_y_max);
    map_label_size *= 0.01 * map_diagonal;
    map_label_offset *= 0.01 * map_diagonal;

    diagram_size = project_diagram_size();
    tick_size *= 0.01 * diagram_size;
    coordinate_size *= 0.01 * diagram_size;
    label_size *= 0.01 * diagram_size;
    title_size *= 0.01 * diagram_size;

    if (dm) strat_types = dm->OpenStratTypes(1, "G-Value");

    e1_instance_ = std::make_unique<e1_object>();
    g_e1_instance = e1_instance_.get();
}

e2_object::~e2_object()
{
    // The location map's borehole layer and a plot or model a routine left
    // go with the object.
    wellmap_.reset();
    diagram.reset();
    model.reset();
    strat_types.reset();
    if (g_e1_instance == e1_instance_.get()) g_e1_instance = nullptr;
    e1_instance_.reset();
}
