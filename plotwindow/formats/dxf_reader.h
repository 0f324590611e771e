#pragma once
// The DXF import: the ENTITIES section of an ASCII DXF drawing as the
// records of a new 2D plot. LINE, CIRCLE, ARC, SOLID, POLYLINE with its
// VERTEX and SEQEND, LWPOLYLINE, TEXT and MTEXT are read; the two-vertex
// bulged polylines of the DXF export come back as filled circles.
//
// Numbers are read with "." whatever the locale. A bad group code, an
// unreadable number, an entities section cut off by the end of the file
// or an abort fails the import: no plot is written under the output name
// (an older file there stays as it was), and the failure is shown with
// its line number.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "plotwindow/plotwindow_options.h"

class diagram_object;
class run_context;

// The object coordinate system of an extrusion direction (groups 210,
// 220, 230) by the DXF reference's arbitrary-axis rule; the default
// (0, 0, 1) is the world's own.
struct dxf_ocs {
    bool identity = true;
    // The extrusion is the world's -Z: the plane is the XY plane mirrored.
    bool flat = true;
    double x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0}, z_axis[3] = {0, 0, 1};
    static dxf_ocs of(double nx, double ny, double nz);
    // A point of the object's plane (z its elevation) in world X and Y.
    xy_point world(double x, double y, double z) const;
    xy_point world_direction(double dx, double dy) const;
};

// The points inside the arc of a polyline segment with that bulge (the
// tangent of a quarter of its included angle, positive counter-clockwise)
// from one vertex to the next, in steps of at most one degree.
void dxf_bulge_arc(const xy_point& from, const xy_point& to, double bulge, std::vector<xy_point>& inner);

class TDxf_Reader {
public:
    // The output name starts as a temporary "DXFr" name. The steps, the
    // failures and Cancel go through the context.
    explicit TDxf_Reader(run_context& context);
    ~TDxf_Reader();

    // Reads the file; a file that cannot be opened is told ("Unable to
    // open [name]") and fails the reader.
    void Open(const std::string& file_name);
    void Close();
    // The conversion; it runs once.
    void Convert();
    // The plot layer of a DXF layer (0, the "Default" layer, without
    // DXF_LAYERS and for the layer "0").
    int32_t LayerOf(const std::string& dxf_layer);

    std::string output_file;
    bool failed = false;
    bool dxf_layers = false;
    bool show_warnings = true;
    // The text of the failure shown last (empty when none).
    std::string failure_text;

    // The plot colour of a DXF colour index (group 62).
    static int32_t colour_of_index(const std::string& value);

private:
    enum class error_kind { none, integer, real, group_code, unterminated, aborted };

    bool read_group();
    bool at_end() const { return next_line_ >= lines_.size(); }
    bool read_real(double& value);
    bool read_int(int32_t& value);
    int32_t line_width(double width) const;
    // Reads groups up to the next group of code 0, handing each to the
    // visitor; false when the reader failed.
    template <typename Visitor>
    void entity_groups(Visitor&& visit);

    void read_line();
    void read_circle();
    void read_arc();
    void read_solid();
    void read_polyline();
    void read_vertex();
    void read_seqend();
    void read_lwpolyline();
    void read_text();
    void read_mtext();
    // Reads groups 210, 220 and 230 into the extrusion; false for any
    // other group.
    bool extrusion_group(double (&extrusion)[3]);
    void end_polyline(const std::vector<xy_point>& vertices, const std::vector<double>& bulges, const dxf_ocs& ocs,
                      double elevation, bool closed, bool circle_candidate, double circle_width, int32_t colour,
                      double width, int32_t layer);
    void report_failure();

    run_context& context_;
    std::string file_name_;
    bool open_ = false;
    std::string text_;
    std::vector<std::string_view> lines_;
    size_t next_line_ = 0;
    bool exhausted_ = false;  // a group was asked for at the end
    int64_t line_count_ = 0;
    int32_t code_ = 0;
    std::string value_;
    error_kind error_ = error_kind::none;
    bool in_entities_ = false;
    std::map<std::string, int32_t> layers_;
    std::unique_ptr<diagram_object> plot_;

    // The open POLYLINE.
    bool polyline_open_ = false;
    bool polyline_closed_ = false;
    std::vector<xy_point> polyline_points_;
    std::vector<double> polyline_bulges_;
    dxf_ocs polyline_ocs_;
    double polyline_elevation_ = 0;
    int32_t polyline_colour_ = 0;
    double polyline_width_ = 0;
    int32_t polyline_layer_ = 0;
};

// DXFIMPORT: the options' drawing into their plot (a temporary "DXFr"
// plot when none is named). The plot's name is returned; a failure has
// been told through the context and no plot is left under the name.
io_result<std::string> import_dxf_file(const dxf_import_options& options, run_context& context);
// The same with the DXF_IMPORT layers and warnings read now, on the
// program's context; empty when the import failed.
std::string import_dxf_file(const std::string& dxf_file, const std::string& plot_file);
