#pragma once
// The options of the plot window's commands, each read in one pass when
// its command starts (read_..._options) and handed to the engine, which
// reads no setting itself: AGL2VSK, UPDATE_VS2D, MONTAGE, MONTAGE_3D,
// APPEND_RASTER, BITMAP_2_VSK, CLIP, RESCALE_2D, VSK2DXF, DXFIMPORT,
// SHAPE2VSK and VS2D_VS3D.
#include <cstdint>
#include <string>

#include "core/style_records.h"

// The symbol and pattern libraries a new plot is drawn with (TABLES).
struct plot_library_tables {
    std::string pattern_table;
    std::string symbol_table;
};
plot_library_tables read_plot_library_tables();

// AGL2VSK: the graphics language file and the plot it becomes.
struct kgl_compile_options {
    std::string input_file;
    std::string output_file;
    plot_library_tables tables;
};
kgl_compile_options read_kgl_compile_options();

// UPDATE_VS2D: the older plot file and its updated copy.
struct plot_update_options {
    std::string input_file;
    std::string output_file;
};
plot_update_options read_plot_update_options();

// A rectangle in plot units (RECTANGLE_DIMENSIONS).
struct plot_rectangle {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};
plot_rectangle read_plot_rectangle();

// The plot montage (MONTAGE): the datasheet's columns of the files and
// of their rectangles.
struct montage_fields {
    int32_t file_column = 0, x_min_column = 0, y_min_column = 0, x_max_column = 0, y_max_column = 0;
    bool error_notification = false;
};
montage_fields read_montage_options();

// The scene montage (MONTAGE_3D). The merged scene is handed to the 3D
// viewer when the program has a window up, and in a command-file run
// when GENERAL 3D_DISPLAY is on.
struct montage_3d_fields {
    int32_t file_column = 0;
    std::string output_file;
    bool error_notification = false;
    bool show_scene = true;
};
montage_3d_fields read_montage_3d_options();

// APPEND_RASTER: the host plot, the raster image, where it stands and
// the combined plot.
struct append_raster_options {
    std::string host_file;
    std::string raster_file;
    std::string output_file;
    bool raster_first = false;
    plot_rectangle box;
};
append_raster_options read_append_raster_options();

// BITMAP_2_VSK (RASTER2VSK): one image in the rectangle, or one per
// usable datasheet row with its rectangle's columns.
struct raster_to_plot_options {
    int32_t input_column = 1, min_x_column = 2, min_y_column = 3, max_x_column = 4, max_y_column = 5;
    int32_t single_file = 1;  // 1: the one file below, 0: the datasheet's files
    std::string input_file;
    plot_rectangle box;
};
raster_to_plot_options read_raster_to_plot_options();

// CLIP: the plot, its clipped copy and the rectangle kept.
struct plot_clip_options {
    std::string input_file;
    std::string output_file;
    plot_rectangle box;
};
plot_clip_options read_plot_clip_options();

// RESCALE_2D: by scale (the origins and new units per plot unit) or into
// the rectangle.
struct plot_rescale_options {
    std::string input_file;
    std::string output_file;
    int32_t scale_based = 1;  // 1 by scale, 0 into the rectangle
    double x_origin = 0, x_scaler = 1, y_origin = 0, y_scaler = 1;
    plot_rectangle box;
};
plot_rescale_options read_plot_rescale_options();

// What one kind of entity of a DXF export does: whether it is exported
// (with one layer per kind) and the end of its layer's name.
struct dxf_kind_option {
    bool exported = true;
    std::string layer;
};

// VSK2DXF: the plot, the drawing and how the plot's units, layers and
// kinds become the drawing's.
struct dxf_export_options {
    std::string input_file, output_file;
    bool process_output = false;  // open the drawing afterwards
    bool rescale = false;
    double horizontal_scale = 1, vertical_scale = 1, x_origin = 0, y_origin = 0;
    double exaggeration = 1;
    bool export_elevations = false;
    double default_elevation = 0;
    int32_t layer_mode = 0;  // 0 one layer, 1 one per entity kind, 2 the plot's layers
    std::string layer_name = "0", root_name = "Layer";
    bool export_comments = false, export_extents = true;
    // Arcs, lines, patterns, polylines, solids, symbols, text.
    dxf_kind_option kinds[7];
    // Kept in the section; they change nothing in the drawing.
    int32_t pen_colour = 7;
    bool error_report = false;
    plot_library_tables tables;
};
dxf_export_options read_dxf_export_options();

// SHAPE2VSK: the shapefile, the plot and how its shapes are drawn.
struct shape_to_plot_options {
    std::string shp_name;
    std::string output_file;
    int32_t symbol_colour = 0;
    int32_t symbol_number = 1;
    double symbol_size = 0.01;  // of the map's diagonal
    TLineTypeRec line;
    int32_t background = 16777215;
    int32_t foreground = 0;
    int32_t fill_type = 0;  // 0 outline only, 1 solid, 2 pattern
    int32_t fill_pattern = 1;
    double fill_density = 3.0;
};
shape_to_plot_options read_shape_to_plot_options();

// DXFIMPORT (DXF_IMPORT): the drawing, the plot, whether the drawing's
// layers become plot layers and whether an entity that is not read asks.
struct dxf_import_options {
    std::string dxf_file;
    std::string plot_file;
    bool dxf_layers = false;
    bool show_warnings = true;
};
dxf_import_options read_dxf_import_options();

// VS2D_VS3D: the plot (VSD_TO_VS3D) and how it becomes a scene
// (VS2D_TO_VS3D): floating at one elevation or draped over a grid.
struct plot_to_scene_options {
    std::string input_file;
    bool floating = true;
    double elevation = 0;
    std::string grid_name;
    double offset = 0;
    TFont3DRec font;
    std::string group_title;
    plot_library_tables tables;
};
plot_to_scene_options read_plot_to_scene_options();
