#pragma once
// The options of the datasheet's computations (the coordinate and angle
// conversions, the cluster analysis, the column statistics), each read in
// one pass when its command starts and handed to the routine, which reads
// no setting itself.
#include <cstdint>
#include <string>

// AZIMUTH_TO_QUADRANT, QUADRANT_TO_AZIMUTH: one bearing column into
// another. STRIKE_TO_DIP_DIRECTION has no decimals (always 2).
struct bearing_conversion_options {
    int32_t input = 0, output = 0, decimals = 0;
};

// DECIMAL_TO_DMS and DMS_TO_DECIMAL: the decimal column and the degree,
// minute and second columns.
struct dms_conversion_options {
    int32_t decimal_column = 0, deg_column = 0, min_column = 0, sec_column = 0, decimals = 0;
};

// POLAR_TO_XY.
struct polar_to_xy_options {
    int32_t origin_x_column = 0, origin_y_column = 0, bearing_column = 0, distance_column = 0;
    int32_t east_column = 0, north_column = 0;
    bool column_origin = false;
    double x_origin = 0, y_origin = 0;
    int32_t decimals = 0;
};

// XY_TO_POLAR (section XY_2_POLAR).
struct xy_to_polar_options {
    int32_t x_column = 0, y_column = 0, bearing_column = 0, distance_column = 0;
    double x_origin = 0, y_origin = 0;
    int32_t decimals = 0;
};

// XYZ_TO_POLAR.
struct xyz_to_polar_options {
    int32_t x_column = 0, y_column = 0, z_column = 0;
    int32_t distance_column = 0, bearing_column = 0, inclination_column = 0;
    int32_t distance_decimals = 0, bearing_decimals = 0, inclination_decimals = 0;
};

// SHIFT_XY (offsets), RESCALE_XY (scalers) and ROTATE_XY (origin and
// angle): x and y columns in and out.
struct xy_transform_options {
    int32_t x_input = 0, y_input = 0, x_output = 0, y_output = 0;
    double x_amount = 0, y_amount = 0;  // the offsets, the scalers or the origin
    double angle = 0;                   // ROTATE_XY only
    int32_t decimals = 0;
};

// The UTM settings of GENERAL that a geographic conversion reads.
struct utm_general_options {
    int32_t datum = 0, zone = 0;
    bool automatic_zone = false, metric = false, northern = false;
};

// LON_LAT_TO_UTM (LONLAT2UTM) and UTM_TO_LON_LAT (UTM2LONLAT).
struct utm_conversion_options {
    int32_t lon_column = 0, lat_column = 0, x_column = 0, y_column = 0, decimals = 0;
    utm_general_options utm;
};

// LON_LAT_OFFSET_TO_UTM (OFFSET_to_UTM, its decimals from OFFSET_2_UTM).
struct offset_to_utm_options {
    int32_t lon_column = 0, lat_column = 0, ew_column = 0, ns_column = 0;
    int32_t east_column = 0, north_column = 0, units = 0, decimals = 0;
    utm_general_options utm;
};

// STARDATE.
struct stardate_options {
    int32_t input = 0, output = 0, format = 0;
    bool previous_century = false;
    int32_t decimals = 0;
};

// BETA_PAIRS.
struct beta_pairs_options {
    bool right_hand = false;
    int32_t dir1 = 0, dip1 = 0, dir2 = 0, dip2 = 0, bearing_column = 0, plunge_column = 0;
};

// BETA_INTERSECTIONS.
struct beta_intersections_options {
    int32_t dir_column = 0, dip_column = 0;
    bool right_hand = false;
    std::string output_file;
    bool view = false;
};

// ROTATE_PLANES.
struct rotate_planes_options {
    int32_t in_dir = 0, in_dip = 0, out_dir = 0, out_dip = 0;
    bool right_in = false, right_out = false;
    double axis_bearing = 0, axis_plunge = 0, amount = 0;
};

// DXF_2_XYZB (DXF2XYZ: into the sheet) and DXF_2_XYZA (DXF2XYZ_ASCII:
// into a text file).
struct dxf_conversion_options {
    std::string input, output;
    int32_t x_column = 0, y_column = 0, z_column = 0, first_row = 0, interval = 0, delimiter = 0;
};

// The options of one conversion: only the part of its mode is read.
struct conversion_options {
    bearing_conversion_options bearing;
    dms_conversion_options dms;
    polar_to_xy_options polar_to_xy;
    xy_to_polar_options xy_to_polar;
    xyz_to_polar_options xyz_to_polar;
    xy_transform_options xy_transform;
    utm_conversion_options utm;
    offset_to_utm_options offset_to_utm;
    stardate_options stardate;
    beta_pairs_options beta_pairs;
    beta_intersections_options beta_intersections;
    rotate_planes_options rotate_planes;
    dxf_conversion_options dxf;
};
// The options of the conversion of this mode (the numbers of
// conversions.h); nothing for another mode.
conversion_options read_conversion_options(int mode);

// CLUSTER.
struct cluster_options {
    int32_t id_column = 0, start_column = 0, end_column = 0;
    std::string output_file;
    int32_t width = 0;
    double tolerance = 0;
};
cluster_options read_cluster_options();

// LINESTAT: the end-point columns and what is computed into which column.
struct linestat_options {
    int32_t x1_column = 0, y1_column = 0, x2_column = 0, y2_column = 0;
    int32_t bearing_column = 0;
    int32_t length_column = 0;
    int32_t midpoint_x_column = 0, midpoint_y_column = 0;
    bool compute_bearings = false, compute_lengths = false, compute_midpoints = false;
};
linestat_options read_linestat_options();

// LOCATE_POINT.
struct locate_point_options {
    int32_t x_column = 0, y_column = 0;
    double easting = 0, northing = 0;
};
locate_point_options read_locate_point_options();

// UNIVARIATE: the column, its filters, and the report's titles (from
// IDATA_STATS).
struct univariate_options {
    int32_t input_column = 0;
    bool min_filter = false;
    double min_cutoff = 0;
    bool max_filter = false;
    double max_cutoff = 0;
    std::string primary_title, secondary_title;
};
univariate_options read_univariate_options();

// GENERIC_BLOCK_DIAGRAM: whether a solid utility shows its model as a
// scene, and how.
struct block_diagram_options {
    bool include = false;
    bool isosurface = false;
    int32_t voxel_style = 0;
};
block_diagram_options read_block_diagram_options();

// SOLID_GFILT0 (section SOLID_G_FILTER_0).
struct solid_gfilter_options {
    std::string input_solid, input_grid, output_file;
    bool upper_filter = false;
    double upper_replacement = 0;
    bool upper_selective = false;
    double upper_min = 0, upper_max = 0;
    bool lower_filter = false;
    double lower_replacement = 0;
    bool lower_selective = false;
    double lower_min = 0, lower_max = 0;
    block_diagram_options diagram;
};
solid_gfilter_options read_solid_gfilter_options();

// SOLID_INIT (section SOLID_INITIALIZE).
struct solid_init_options {
    std::string file_name;
    int32_t uniform = 0;  // the menu's choice: 1 one value everywhere, 0 random values
    double default_g = 0;
    int32_t normal = 0;  // the menu's choice: 1 normally, 0 uniformly distributed
    double min_value = 0, max_value = 0, mean = 0, deviation = 0;
};
solid_init_options read_solid_init_options();

// TUBE_FILTER: the segments' end-point columns (x1, y1, z1, x2, y2, z2).
struct tube_filter_options {
    int32_t x1_column = 0, y1_column = 0, z1_column = 0, x2_column = 0, y2_column = 0, z2_column = 0;
    std::string input_file, output_file;
    double cutoff = 0;
    bool nullify_interior = false;
    double null_value = 0;
    block_diagram_options diagram;
};
tube_filter_options read_tube_filter_options();

// The column computations of the datasheet's Edit menu and the NORMALIZE,
// STANDARDIZE, RANDOM_COL and RANDOM_N_COL commands, each from its own
// section.

// COLUMN_AND_CONSTANT_MATH: column A with the constant into column B.
struct column_constant_math_options {
    int32_t a_column = 0, b_column = 0;
    double constant = 0;
    int32_t operation = 0, decimals = 0;
};
column_constant_math_options read_column_constant_math_options();

// COLUMN_MATH: columns A and B into column C.
struct column_math_options {
    int32_t a_column = 0, b_column = 0, c_column = 0, operation = 0, decimals = 0;
};
column_math_options read_column_math_options();

// COLUMN_ABSOLUTE.
struct column_absolute_options {
    int32_t input = 0, output = 0, decimals = 0;
};
column_absolute_options read_column_absolute_options();

// COLUMN_FILTER: the low and high stops and their replacement texts.
struct column_filter_options {
    int32_t column = 0;
    bool low = false;
    double low_cutoff = 0;
    std::string low_text;
    bool high = false;
    double high_cutoff = 0;
    std::string high_text;
};
column_filter_options read_column_filter_options();

// COLUMN_FIX.
struct column_fix_options {
    int32_t first = 0, last = 0, operation = 0, decimals = 0;
};
column_fix_options read_column_fix_options();

// INCREMENT: a series down one column.
struct increment_options {
    int32_t column = 0;
    double initial = 0, step = 0;
    int32_t decimals = 0, first_row = 0, last_row = 0;
};
increment_options read_increment_options();

// COLUMN_MERGE: columns A and B as text into column C.
struct column_merge_options {
    int32_t a_column = 0, b_column = 0, c_column = 0;
    std::string separator;
};
column_merge_options read_column_merge_options();

// ROW_SORT.
struct row_sort_options {
    int32_t index_column = 0;
    bool ascending = false, numeric = false;
};
row_sort_options read_row_sort_options();

// NORMALIZE (section NORMALIZE_COLUMN).
struct normalize_column_options {
    int32_t input = 0, output = 0;
    double low = 0, high = 0;
    int32_t decimals = 0;
};
normalize_column_options read_normalize_column_options();

// STANDARDIZE (section STANDARDIZE_COLUMN).
struct standardize_column_options {
    int32_t input = 0, output = 0;
    bool absolutes = false;
    int32_t decimals = 0;
};
standardize_column_options read_standardize_column_options();

// RANDOM_COL (RANDOM_COLUMN) and RANDOM_N_COL (RANDOM_NORMAL_COLUMN): the
// rows of the output column and the range, or the mean and deviation.
struct random_column_options {
    int32_t column = 0, first_row = 0, last_row = 0, decimals = 0;
    double low = 0, high = 0;
};
random_column_options read_random_column_options();
struct random_normal_column_options {
    int32_t column = 0, first_row = 0, last_row = 0, decimals = 0;
    double mean = 0, deviation = 0;
};
random_normal_column_options read_random_normal_column_options();
