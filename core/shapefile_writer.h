#pragma once
// ESRI shapefiles: the main file ".shp", its index ".shx" and the dBase
// attribute table ".dbf". The diagram programs write fence panels and grid
// lists as polygons with attribute fields; the 3D viewer writes its
// isosurfaces with the viewer variant of the same class.
//
// Part of core, over platform's dBase table only, so that both programs
// link it.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"

class dbase_writer;
class file_replacement;

// The 32-bit integer with its four bytes in reverse order: the shapefile's
// big-endian fields pass through it.
uint32_t swap_bytes32(uint32_t value);

// The attribute fields of a shapefile, in order.
class TShapeDBFHeader {
public:
    // The name is cut to 255 characters (the table keeps 10 of them).
    void AddField(uint8_t include, const std::string& name, char type, int32_t width, int32_t decimals);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // False when the index is negative or past the last field.
    bool GetField(int index, uint8_t& include, std::string& name, char& type, int32_t& width,
                  int32_t& decimals) const;

private:
    struct field {
        uint8_t include = 1;
        std::string name;
        char type = 'C';
        int32_t width = 10;
        int32_t decimals = 0;
    };
    std::vector<field> fields_;
};

class TShapeFile {
public:
    // The plot tools' writer, or the 3D viewer's: numeric fields with 9
    // decimals, the shape type taken from the kind's lower seven bits, and
    // records without measures.
    // Both keep the kind (6 until WriteHeader), so that a user can write
    // the header on its first shape.
    enum class flavour { plot, viewer };

    // The folder is kept as given and the base name lower-cased (the
    // viewer's flavour keeps its case). The three files are written under
    // temporary names beside them and replace the old ".shp", ".shx" and
    // ".dbf" of that base name together at Finish (all three or, on a
    // failure, none); the file named is removed then too when its name is
    // not the set's. Without Finish the old files stay. The field list
    // belongs to the caller.
    TShapeFile(const std::string& file_name, const TShapeDBFHeader& fields, flavour kind = flavour::plot);
    ~TShapeFile();
    TShapeFile(const TShapeFile&) = delete;
    TShapeFile& operator=(const TShapeFile&) = delete;

    // Why the files could not be created (then nothing is written).
    const io_error& creation_error() const { return error_; }
    // The ".shp" file written.
    std::string shp_name() const { return base_ + ".shp"; }

    // Kinds 0 Point, 1 PolyLine, 2 Polygon, 3 PointZ, 4 PolyLineZ,
    // 5 PolygonZ (other kinds write shape type 0; the viewer takes the
    // kind's lower seven bits). Writes the header at the start of both
    // files and resets the box.
    void WriteHeader(int32_t kind);
    // Appends one record of one part with the n points (their z values in
    // z), with the attribute strings for the included fields in order.
    // The record is laid out as a one-part PolyLineZ or PolygonZ record,
    // whatever shape type is given: callers pass 15 with a closed ring.
    void AddShape(int32_t shape_type, const std::vector<xy_point>& points, const std::vector<double>& z, int n,
                  const std::vector<std::string>& attributes);
    // Writes both headers with their lengths and the box, closes the
    // files and puts them in place: the first failure of the whole
    // writing, naming the file. Runs once.
    io_error Finish();

    int32_t kind() const { return kind_; }
    int32_t record_count() const { return records_; }

private:
    void write_header_to(std::FILE* file, uint32_t length_words);
    void fail(const std::string& file);

    flavour flavour_;
    std::string base_;  // folder + base name, no extension
    std::FILE* shp_ = nullptr;
    std::FILE* shx_ = nullptr;
    std::unique_ptr<dbase_writer> table_;
    std::string named_;  // the file name given
    std::unique_ptr<file_replacement> replacements_[3];  // .shp, .shx, .dbf
    bool finished_ = false;
    std::vector<char> field_types_;  // of the included fields
    int32_t records_ = 0;
    int32_t kind_ = 6;
    int32_t shape_type_ = 0;
    double box_[8] = {};  // Xmin, Ymin, Xmax, Ymax, Zmin, Zmax, Mmin, Mmax
    io_error error_;
};
