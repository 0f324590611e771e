#pragma once
// The options of the hydrology, survey and land-grid commands, each
// command's read in one pass when it starts (read_..._options) and handed
// to its engine, which reads no setting itself.
#include <cstdint>
#include <string>

#include "core/style_records.h"

// SEISMAP: the columns of the shotpoints, the line style, whether every
// line is drawn without asking, and the symbols' size.
struct seismic_map_options {
    int32_t x_column = 1, y_column = 2, id_column = 3, symbol_column = 4;
    TLineTypeRec line;
    bool plot_lines = true;
    double symbol_size = 1;
};
seismic_map_options read_seismic_map_options();

// HYDROGRAPH: one series (D1 or D2) of a value column.
struct hydrograph_series_options {
    int32_t column = 0;
    bool first = true;  // the left value axis and the bottom date axis
    std::string title;
    bool points = false, curve = false, bars = false, tilt = false;
    int32_t colour = 0;
    symbol_value symbol;
    int32_t curve_width = 1;
    TPatternFillRec pattern;
};

struct hydrograph_options {
    int32_t date_column = 0;
    std::string title;
    // Read so that a missing key is reported; the title, frame, border and
    // date ticks are drawn in black.
    int32_t title_colour = 0, axis_colour = 0;
    int32_t label_size = 1, bar_size = 1;  // 1 to 3: small, medium, large
    int32_t label_style = 4, tick_style = 4;
    double label_interval = 1, tick_interval = 1;
    double width = 10, height = 5;
    hydrograph_series_options series[2];
};
hydrograph_options read_hydrograph_options();

// XY_SETUP: the columns, the limits and spacings of the stations, the
// first row, the decimals and the walking order (1 to 16).
struct xy_setup_options {
    int32_t x_column = 1, y_column = 2, id_column = 3;
    double x_min = 0, x_max = 0, x_spacing = 1, y_min = 0, y_max = 0, y_spacing = 1;
    int32_t row = 1, decimals = 2, order = 1;
};
xy_setup_options read_xy_setup_options();

// SHOTPOINTS: the line's ends, the columns and the rows it fills.
struct shotpoint_options {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t x_column = 1, y_column = 2, start_row = 1, end_row = 2, decimals = 2;
};
shotpoint_options read_shotpoint_options();

// TIME_MERGE: the columns, the clock offset added to each row's time, and
// the file of fixes.
struct time_merge_options {
    int32_t time_column = 1, x_column = 2, y_column = 3, decimals = 2;
    int32_t hour_offset = 0, minute_offset = 0;
    double second_offset = 0;
    std::string file;
};
time_merge_options read_time_merge_options();

// TRISURV: the columns of the point names, coordinates and sightings.
struct tri_survey_options {
    int32_t point_column = 1, x_column = 2, y_column = 3, z_column = 4, sightings_column = 5, decimals = 2;
};
tri_survey_options read_tri_survey_options();

// The LAND limits as signed numbers: ranges west and townships south
// negative.
struct land_limits {
    int min_range = 0, max_range = 0, min_township = 0, max_township = 0;
};
land_limits read_land_limits();

// SPOT_POINTS, SPOT_LEASE and SPOT_WELLS: the land-grid table, the
// output units (1 longitude and latitude, 2 UTM metres, 3 UTM feet) and
// offsets of the command's section, and the UTM datum and zone.
struct spot_options {
    std::string table;
    int32_t units = 2;
    double x_offset = 0, y_offset = 0;
    int32_t datum = 23, zone = 0;
    bool automatic_zone = true;
};
// The section is SPOT or SPOT_WELLS.
spot_options read_spot_options(const std::string& section);

// The datasheet columns of SPOT_POINTS and SPOT_LEASE.
struct spot_columns {
    int32_t range = 1, township = 2, section = 3, location = 4;
    int32_t easting = 5, northing = 6;
    // SPOT_LEASE: x and y of the SW, NW, NE and SE corners.
    int32_t corner[8] = {5, 6, 7, 8, 9, 10, 11, 12};
};
spot_columns read_spot_columns();

// SPOT_POINTS and SPOT_LEASE together.
struct spot_run_options {
    spot_options spot;
    spot_columns columns;
};
spot_run_options read_spot_run_options();

// LON_LAT_TO_UTM_BOREHOLES: the datum, the zone (or the zone of the first
// borehole) and metres or feet.
struct utm_options {
    int32_t datum = 23, zone = 0;
    bool automatic_zone = true, metric = true;
};
utm_options read_utm_options();

// SECTION_MAP: the land-grid table, what is drawn of the townships and
// sections and how, the output units of the locators (SPOT) and the UTM
// datum and zone, and the LAND limits of the filter.
struct land_map_options {
    std::string table;
    bool township_borders = false, township_labels = false, verbose_townships = false, township_bg = false;
    bool section_borders = false, section_labels = false, verbose_sections = false, acreages = false;
    bool section_bg = false, wyoming = false, filter = false, automatic_zone = true;
    TLineTypeRec township_line, section_line;
    int32_t township_colour = 0, township_bg_colour = 0, section_colour = 0, section_bg_colour = 0;
    double township_size = 0, section_size = 0;
    int32_t units = 1, datum = 23, zone = 0;
    double x_offset = 0, y_offset = 0;
    land_limits limits;
};
land_map_options read_land_map_options();

// LEASE_MAP: the corner, pattern and caption columns, and how the
// polygons are filled and captioned.
struct lease_map_options {
    int32_t corner[8] = {5, 6, 7, 8, 9, 10, 11, 12};
    int32_t pattern_column = 13, caption_column = 14;
    bool fill = true, patterns = true, captions = true;
    double text_size = 1;
    int32_t text_colour = 0;
};
lease_map_options read_lease_map_options();

// The water chemistry of the utilities datasheet (HYDROCHEM): the ID and
// symbol columns, the columns of the major ions, the extra ions with their
// factors, and the output columns of IONBAL and TDS.
struct hydrochem_extra_ion {
    bool include = false;
    int32_t column = 0;
    double factor = 0;
};
struct hydrochem_columns {
    int32_t id_column = 0, symbol_column = 0;
    int32_t major_columns[8] = {};  // Na, K, Ca, Mg, Cl, HCO3, CO3, SO4
    hydrochem_extra_ion extra[8];   // cation A..D, anion A..D
    int32_t ionbal_column = 0, tds_column = 0;
};

// PIPER: sizes, grids, titles, labels, circles, index and border.
struct piper_diagram_options {
    double point_size = 0, label_size = 0, circle_scaler = 1;
    bool plot_minors = false, plot_majors = false, axis_titles = false, axis_labels = false;
    bool scalebar = false, circles = false, points = false, labels = false, index = false, border = false;
    double minor_spacing = 10, major_spacing = 20;
    TLineTypeRec minor_ltype, major_ltype, circle_ltype, border_ltype;
    std::string primary_title, secondary_title;
    int32_t primary_colour = 0, secondary_colour = 0, axis_title_colour = 0, axis_label_colour = 0;
    int32_t scalebar_colour = 0, label_colour = 0;
};

// STIFF: the pages, titles, axes, labels, polygons and scale.
struct stiff_diagram_options {
    int32_t polygons_per_page = 10;
    bool multipage_warning = false;
    std::string primary_title, secondary_title, left_title, center_title, right_title;
    int32_t primary_colour = 0, secondary_colour = 0, column_title_colour = 0, hor_axis_colour = 0;
    int32_t vert_axis_colour = 0, point_colour = 0, label_colour = 0, id_colour = 0, polygon_colour = 0;
    bool column_titles = false, hor_axis = false, vert_axis = false, points = false, labels = false;
    bool ids = false, center_ids = false, fill = false, monochrome = false, autoscale = false;
    bool equiscale = false;
    double label_increments = 1, cation_max = 0, anion_max = 0, scaler = 1, point_spacing = 1;
    // A batch run's plot (GENERAL/2D_OUTPUT), beside which the later pages go.
    std::string batch_output;
};

// IONBAL, TDS, PIPER and STIFF read all of them.
struct hydrochem_options {
    hydrochem_columns columns;
    piper_diagram_options piper;
    stiff_diagram_options stiff;
};
hydrochem_options read_hydrochem_options();

// SURVEY: the columns of the shots, the declination, the inclination and
// height conventions, the decimals and the symbols of control and other
// stations.
struct survey_options {
    int32_t control = 1, x = 2, y = 3, z = 4, from = 5, to = 6, bearing = 7, inclination = 8, distance = 9;
    int32_t instrument_height = 10, target_height = 11, from_description = 12, to_description = 13;
    int32_t panel[4] = {14, 15, 16, 17};
    double declination = 0;
    bool normal_inclination = true, include_instrument_height = false, include_target_height = false;
    bool manual_decimals = false;
    int32_t xy_decimals = 2, z_decimals = 2;
    symbol_value control_symbol, station_symbol;
};
survey_options read_survey_options();

// SURVEY_2D: the plan's symbols, traverse lines and labels. Sizes and
// offsets are per cent of the survey's diagonal (offsets in symbol sizes).
struct survey_2d_options {
    bool symbols = false, station_numbers = false, traverse_lines = false, traverse_labels = false;
    bool elevation_labels = false, coordinate_labels = false, observation_labels = false;
    double symbol_size = 1;
    TFont2DRec number_font, elevation_font, observation_font, coordinate_font, traverse_font;
    TLineTypeRec traverse_line;
    double number_offset = 0, elevation_offset = 0, coordinate_offset = 0, observation_offset = 0;
};
survey_2d_options read_survey_2d_options();

// SURVEY_3D: the scene's traverse cylinders and labels, station spheres,
// the four label sets and the panels.
struct survey_3d_labels {
    bool plot = false;
    TFont3DRec font;
    double x_offset = 0, y_offset = 0, z_offset = 0;
};
struct survey_3d_options {
    bool leaders = false, traverse_lines = false, spheres = false, panels = false;
    int32_t traverse_colour = 0, panel_colour = 0;
    double traverse_radius = 0, sphere_radius = 0;
    survey_3d_labels traverse;  // the shots' labels
    // Elevations, coordinates, station numbers, observations.
    survey_3d_labels labels[4];
};
survey_3d_options read_survey_3d_options();

// What a survey command reads: SURVEY, and the plan's or the scene's
// options for SURVEY_2D and SURVEY_3D.
struct survey_run_options {
    survey_options survey;
    survey_2d_options plan;
    survey_3d_options scene;
};

// DRAWDOWN_GRID (DRAWDOWN_SURFACE): the columns of the wells, metric or
// imperial, the grid file; and of the map after it, 2D or 3D (GRIDMAP),
// well symbols (SYMAP) and labels (RADLAB).
struct drawdown_grid_options {
    int32_t x_column = 0, y_column = 0, z_column = 0, rate_column = 0, radius_column = 0, transmissivity_column = 0,
            storativity_column = 0, thickness_column = 0, duration_column = 0;
    bool imperial = true;
    std::string output_file;
    int32_t map_2d = 1;  // the menu's choice: 1 a 2D map, 0 a 3D one
    bool plot_symbols = false, plot_labels = false;
};
drawdown_grid_options read_drawdown_grid_options();
