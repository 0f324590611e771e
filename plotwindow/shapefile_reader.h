#pragma once
// Reading ESRI shapefiles into a flat list of part and point blocks, and
// turning them into a new 2D plot (SHAPE2VSK): points become symbols,
// polylines polylines and polygons polyfills, styled by the SHAPE2VSK
// options. Attributes are not carried into the plot.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "plotwindow/plotwindow_options.h"

class dbase_reader;
class run_context;

enum class shape_block_kind : uint8_t {
    point,       // shape type, x, y (a PointM's measure dropped)
    point_z,     // shape type, x, y, z, m
    multipoint,  // shape type, box, number of points; its points follow
    part,        // a part of a polyline or polygon; its points follow
    xy,          // one point of the multipoint or part before
    xyz,
};

// One block of the list; a file of a million points holds a million of
// them, so what only record and part heads carry lies in a table beside.
struct shape_block {
    shape_block_kind kind = shape_block_kind::xy;
    int32_t shape_type = 0;
    // Multipoints and parts: their number of points.
    int32_t point_count = 0;
    // Multipoints, parts and points with z: their row of the head table.
    int32_t head = -1;
    double x = 0, y = 0, z = 0;
};

// Multipoints and the first part of a record: the record's box, its number
// of parts and the first part index; a point with z: its measure.
struct shape_block_head {
    double box[4] = {};
    int32_t part_count = 0;
    int32_t first_part = 0;
    double m = 0;
};

class TShapeReader {
public:
    // Opens the shapefile and its ".dbf" when there is one (a table that
    // cannot be read only warns through the context), reads and checks the
    // header.
    static io_result<std::unique_ptr<TShapeReader>> Create(const std::string& file_name, run_context& context);
    // The same on the program's context.
    static io_result<std::unique_ptr<TShapeReader>> Create(const std::string& file_name);
    // The same from the bytes of a ".shp" and of a ".dbf" (empty: none).
    static io_result<std::unique_ptr<TShapeReader>> FromBytes(std::string shp, const std::string& dbf,
                                                              const std::string& name);
    ~TShapeReader();

    // Reads every record into the block list: the number of records.
    // Record lengths, point counts and part indexes are checked against
    // the record and the file before they are used; a bad record is an
    // error naming the file and the record.
    io_result<int32_t> ReadShapes();

    int32_t shape_type() const { return shape_type_; }
    int32_t record_count() const { return records_; }
    const std::vector<shape_block>& blocks() const { return blocks_; }
    const shape_block_head& head(const shape_block& block) const { return heads_.at(size_t(block.head)); }
    double x_min() const { return bounds_[0]; }
    double x_max() const { return bounds_[1]; }
    double y_min() const { return bounds_[2]; }
    double y_max() const { return bounds_[3]; }
    double z_min() const { return bounds_[4]; }
    double z_max() const { return bounds_[5]; }
    bool has_table() const { return table_ != nullptr; }

private:
    TShapeReader() = default;
    io_error read_header();
    io_error read_record(size_t start, size_t length, int32_t number);

    std::string name_;
    std::string bytes_;
    std::unique_ptr<dbase_reader> table_;
    int32_t shape_type_ = 0;
    int32_t records_ = -1;
    double bounds_[6] = {};
    std::vector<shape_block> blocks_;
    std::vector<shape_block_head> heads_;
};

// The SHAPE2VSK conversion: opens the options' shapefile.
class TShape2Vsk {
public:
    static io_result<std::unique_ptr<TShape2Vsk>> Create(const shape_to_plot_options& options, run_context& context);
    // The same with the SHAPE2VSK options read now, on the program's context.
    static io_result<std::unique_ptr<TShape2Vsk>> Create();
    // False, and no plot file, when the shapefile holds no record or a
    // kind of shape that is not converted; else 2D_OUTPUT is written.
    io_result<bool> Convert();

    const std::string& output_file() const { return output_; }

private:
    TShape2Vsk() = default;
    std::unique_ptr<TShapeReader> reader_;
    shape_to_plot_options options_;
    std::string output_;
};

// e1_object.shape_to_plot: runs the conversion. True when the plot was
// written; false (no error) when there was nothing to convert.
io_result<bool> shape_to_plot(const shape_to_plot_options& options, run_context& context);
// The same with the SHAPE2VSK options read now, on the program's context,
// an error shown.
bool shape_to_plot();
