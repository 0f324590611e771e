#pragma once
// The 3D lattice model: single-precision values (voxels) over an x, y, z
// box, and its text file (".mod"), in which every solid model travels
// between commands, programs and the 3D viewer.
//
// Node (i, j, k) lies at (x_min + i * x_spacing, y_min + j * y_spacing,
// z_min + k * z_spacing); layer 0 is the bottom. Whoever sets the extents
// sets the counts too: the class does not derive one from the other. A
// null voxel holds -1e27 narrowed to single precision; any value at or
// below -9.99999e26 is null (is_null_value).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

class grid_object;
class datasheet_grid;
class run_context;
struct solid_modelling_options;
struct lithology_model_options;

// One search sector of the inverse-distance modelling: an azimuth range
// [from, to) in degrees clockwise from north, an inclination range
// [from, to) in degrees above the horizontal, and the nearest point found
// so far (its distance and its index into the points searched, -1 for
// none).
struct search_sector {
    int32_t azimuth_from = 0, azimuth_to = 0;
    int32_t inclination_from = 0, inclination_to = 0;
    double distance = 1e27;
    int32_t point_index = -1;
};

// The azimuth x inclination sectors: at most 36 x 18, so both increments
// must be at least 10 degrees.
struct search_sector_table {
    static constexpr int32_t most_azimuth_sectors = 36;
    static constexpr int32_t most_inclination_sectors = 18;
    int32_t azimuth_count = 0;
    int32_t inclination_count = 0;
    int32_t horizontal_increment = 0;
    int32_t vertical_increment = 0;
    search_sector sectors[most_azimuth_sectors][most_inclination_sectors];

    // Every sector of the current counts: distance 1e27, no point.
    void reset();
    // The sector holding the direction, or false when none does (beyond
    // the last whole sector, or straight up).
    bool sector_of(double azimuth, double inclination, int32_t& a, int32_t& b) const;
};

class solid_model_object {
public:
    // Reads the modelling options (sections MOD and SOLID_RESOLUTION); a
    // missing key shows the settings' "undefined" message and reads 0.
    solid_model_object();

    double x_of_column(double i) const { return x_min + i * x_spacing; }
    double y_of_row(double j) const { return y_min + j * y_spacing; }
    double z_of_layer(double k) const { return z_min + k * z_spacing; }
    // The nearest node index (halves to even), clamped to the lattice: a
    // coordinate outside the model maps to the nearest border node.
    int32_t column_of_x(double x) const;
    int32_t row_of_y(double y) const;
    int32_t layer_of_z(double z) const;

    // The voxel, 0.0 for an index outside the lattice.
    float get_node(int32_t i, int32_t j, int32_t k) const;
    // Stores the voxel; an index outside the lattice is ignored.
    void set_node(int32_t i, int32_t j, int32_t k, float value);
    bool has_voxels() const { return !voxels.empty(); }

    // Allocates nx * ny * nz voxels, all of the value. An allocation
    // failure is returned.
    io_error initialize(float value);

    // Writes the model file (to a temporary name, then renamed over the
    // old file): twelve header lines (x min, x max, x spacing, nx - 1, the
    // same for y and z), then one voxel a line, layer outermost, then row,
    // column innermost; reals in the long real form, CR LF line ends.
    io_error save_to_file(const std::string& file_name) const;
    // Reads a model file: the lattice, the voxels, and g_min/g_max over
    // the defined voxels. A missing file gives "Error: <file> solid model
    // does not exist." and leaves the model as it was; a header that is
    // no lattice, a short file or a value that is no number gives an error
    // naming the file and line and leaves the model without voxels.
    io_error load_from_file(const std::string& file_name);
    // The same from the file's bytes (name for the messages only).
    io_error load_from_text(std::string_view bytes, const std::string& file_name);

    // The range of the defined voxels; 1e27 and -1e27 when there is none.
    void scan_g_range(double& g_min_out, double& g_max_out) const;

    // The grid file exists, loads and lies on this model's x-y lattice.
    bool matches_grid_file(const std::string& grid_file) const;

    // Every defined voxel becomes increment x round(value / increment)
    // (halves to even); nulls stay. Always true.
    bool round_nodes(double increment);
    // Passes of the moving mean over the window of columns and rows i - h
    // .. i + h and layers k - v .. k + v (defined voxels only; SOLID_SMOOTH
    // REPLACE_NULLS decides whether null voxels take the mean). Each pass
    // reads only the previous one. Always 1.
    int32_t smooth(int32_t h, int32_t v, int32_t passes);
    // The same with the null switch given, its lines told through context.
    int32_t smooth(int32_t h, int32_t v, int32_t passes, bool replace_nulls, run_context& context);
    // The value-weighted mean position of the defined voxels; false without
    // voxels or when the values sum to (nearly) zero.
    bool centroid(double& x, double& y, double& z) const;

    // The sector counts and ranges from horizontal_increment and
    // vertical_increment (360 div h by 180 div v, clipped to the table).
    void build_sector_table();
    void reset_sectors() { sectors.reset(); }
    // Searches the points from (x, y, z): the first point nearer than half
    // the z spacing gives g and true; otherwise the table keeps the nearest
    // point of every sector and the result is false.
    bool sector_search(const std::vector<xyzg_point>& points, double& g, double x, double y, double z)
    {
        return sector_search(points, sectors, g, x, y, z);
    }
    // The same into a table of the caller (one per thread).
    bool sector_search(const std::vector<xyzg_point>& points, search_sector_table& table, double& g, double x,
                       double y, double z) const;

    // Solid modelling (gridding/solid_modelling.cpp). Both modelling runs
    // read their settings, fill the model file's lattice from the points
    // handed to them and save it; false when the user aborted during
    // clipping or a step failed (shown).
    // The runs with their options (gridding/solid_options.h) and the run
    // context that hears every line, error and step; the forms without
    // them read the options as they start and run under the program's
    // context (decluster replacing the options' MOD DECLUSTER).
    bool make_model(const std::string& model_file, std::vector<xyzg_point> points, int32_t algorithm_code,
                    bool logarithmic, const solid_modelling_options& options, run_context& context);
    bool make_model(const std::string& model_file, std::vector<xyzg_point> points, int32_t algorithm_code,
                    bool decluster, bool logarithmic);
    bool make_lithology_model(const std::string& model_file, std::vector<xyzg_point> points,
                              const lithology_model_options& options, run_context& context);
    bool make_lithology_model(const std::string& model_file, std::vector<xyzg_point> points);
    // The lithology model on the lattice this object holds, saved as
    // model_file (a temporary renamed over it) only when the run ends
    // well: a run that fails, is cancelled or whose points reach no voxel
    // leaves the file as it was.
    bool make_lithology_model_on_lattice(const std::string& model_file, std::vector<xyzg_point> points,
                                         const lithology_model_options& options, run_context& context);
    bool make_lithology_model_on_lattice(const std::string& model_file, std::vector<xyzg_point> points);
    // The ASCII XYZG file (nine header lines, then x y z g lines) as a
    // model file; a failure is returned (its text asking to check the
    // file's format) and nothing is written.
    io_error import_ascii(const std::string& input_file, const std::string& output_file, double default_value);
    // The same from the text (name for the messages only), returning the
    // failure instead of showing it; the model is filled but not saved.
    // The lattice must hold at most most_voxels nodes.
    io_error import_ascii_text(std::string_view text, const std::string& input_file, double default_value,
                               uint64_t most_voxels = uint64_t(1) << 31);
    // The flattening pair of tilting and warping: points shifted down by
    // the grid, the working z frame widened around them; then the voxels
    // moved back into the true frame.
    io_error offset_points_by_grid(std::vector<xyzg_point>& points, const std::string& grid_file);
    io_error offset_nodes_by_grid(const std::string& grid_file, double fill_value);

    // Slices (gridding/solid_slices.cpp; orientation 1 a layer, 2 a row,
    // 3 a column). extract_slice loads the model and writes the slice as a
    // grid file, the voxels widened; an orientation outside 1 to 3 or a
    // slice outside the model is refused. insert_grid loads the grid and
    // the model, stores the grid into the slice and saves the output
    // model; a grid whose counts are not the slice's gives "Grid dimensions
    // do not equal solid dimensions." and nothing is written.
    io_error extract_slice(const std::string& model_file, const std::string& grid_file, int32_t slice,
                           int32_t orientation);
    // Its stage goes to the context's status line.
    io_error insert_grid(const std::string& grid_file, const std::string& model_file,
                         const std::string& output_file, int32_t slice, int32_t orientation, run_context& context);
    // edit_slice writes the slice to the project folder's "ModEdit.tmp",
    // runs the grid editor modally on it in its solid-slice mode and then
    // stores the edited grid back into the same slice of the model file.
    io_error edit_slice(datasheet_grid& grid, const std::string& model_file, int32_t slice, int32_t orientation);

    // Random integers 1 .. upper - 1 for the lithology growth; empty: a
    // generator seeded from the clock.
    std::function<int32_t(int32_t upper)> random_integer;

    double x_min = 0, x_max = 0, x_spacing = 0;
    int32_t nx = 0;
    double y_min = 0, y_max = 0, y_spacing = 0;
    int32_t ny = 0;
    double z_min = 0, z_max = 0, z_spacing = 0;
    int32_t nz = 0;
    double g_min = 0, g_max = 0;

    // Modelling options.
    int32_t algorithm = 0;
    int32_t dweight_direction = 0;
    int32_t dweight_strength = 0;
    int32_t horizontal_density = 0;
    int32_t vertical_density = 0;
    double horizontal_exponent = 0;
    double vertical_exponent = 0;
    bool all_points = false;
    int32_t horizontal_increment = 0;
    int32_t vertical_increment = 0;
    search_sector_table sectors;

    // The true z frame while the model works in a flattened one. Tilting
    // and warping together flatten twice: the frames around the current
    // one are kept in order, outermost first, and come back in turn.
    double saved_z_min = 0, saved_z_max = 0;
    int32_t saved_nz = 0;
    struct z_frame {
        double z_min = 0, z_max = 0;
        int32_t nz = 0;
    };
    std::vector<z_frame> saved_frames;

    // The voxels in [x][y][z] order, flat: voxel (i, j, k) at
    // (i * ny + j) * nz + k.
    std::vector<float> voxels;

    std::size_t index_of(int32_t i, int32_t j, int32_t k) const
    {
        return (std::size_t(i) * std::size_t(ny) + std::size_t(j)) * std::size_t(nz) + std::size_t(k);
    }
};

// The direction from a position along (dx, dy, dz): the azimuth clockwise
// from north, the inclination arcsin(dz / length) in degrees (0 for a zero
// vector) and the length.
void azimuth_inclination_length(double dx, double dy, double dz, double& azimuth, double& inclination,
                                double& length);

// Lattice comparisons: reals equal within 1e-7, counts exactly.
// The grid's columns and rows are the solid's x and y nodes.
bool grid_matches_solid(const grid_object& grid, const solid_model_object& solid);
// Same node counts, minima and spacings on all three axes.
bool solids_match(const solid_model_object& a, const solid_model_object& b);
// Both files exist, the grid and the solid load, and they match.
bool grid_file_matches_solid_file(const std::string& grid_file, const std::string& solid_file);
