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
#include <string>
#include <string_view>
#include <vector>

#include "core/io_error.h"

class grid_object;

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

    // The voxels in [x][y][z] order, flat: voxel (i, j, k) at
    // (i * ny + j) * nz + k.
    std::vector<float> voxels;

private:
    std::size_t index_of(int32_t i, int32_t j, int32_t k) const
    {
        return (std::size_t(i) * std::size_t(ny) + std::size_t(j)) * std::size_t(nz) + std::size_t(k);
    }
};

// Lattice comparisons: reals equal within 1e-7, counts exactly.
// The grid's columns and rows are the solid's x and y nodes.
bool grid_matches_solid(const grid_object& grid, const solid_model_object& solid);
// Same node counts, minima and spacings on all three axes.
bool solids_match(const solid_model_object& a, const solid_model_object& b);
// Both files exist, the grid and the solid load, and they match.
bool grid_file_matches_solid_file(const std::string& grid_file, const std::string& solid_file);
