// Reading DXF group pairs into tag-text records.
#include "viewer/scene/dxf_import.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/message_box.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/tag_text_reader.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_temp_files.h"
#include "viewer/window/viewer_text.h"

namespace fs = std::filesystem;

namespace {

// Turns a DXF drawing into tag-text records in a temporary file and loads that file into a scene.
// The converter reads one group, a code line and a value line, at a time into members that its
// handlers share. An entity handler leaves the group after its own as the current one, and the
// main loop chooses the next handler by it. Polyline state lives on from POLYLINE through the
// VERTEX entities to SEQEND. The first failure is kept and ends the loop, and the temporary file
// is then removed instead of loaded.
const char* const crlf = "\r\n";

// The entity names, t_endsec to t_unsupported, come only from groups of code 0; the later tokens
// stand for the codes of an entity's data. t_none marks a code that has no use here.
enum token : int {
    t_none = 0, t_endsec, t_eof, t_line, t_lwpolyline, t_polyline, t_vertex, t_seqend, t_face, t_circle,
    t_unsupported, t_text, t_section_name, t_layer, t_x, t_y, t_z, t_radius, t_angle, t_colour, t_flags, t_count
};

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // A character that is not blank was found above, so the search from the end finds one too.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string upper(std::string s)
{
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which
    // plain char can give for accented letters.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

int entity_token(const std::string& value)
{
    const std::string v = upper(trim(value));
    if (v == "ENDSEC") return t_endsec;
    if (v == "EOF") return t_eof;
    if (v == "LINE") return t_line;
    if (v == "LWPOLYLINE") return t_lwpolyline;
    if (v == "POLYLINE") return t_polyline;
    if (v == "VERTEX") return t_vertex;
    if (v == "SEQEND") return t_seqend;
    // Both share one handler, which looks at the name again because their corner orders differ.
    if (v == "SOLID" || v == "3DFACE") return t_face;
    if (v == "CIRCLE") return t_circle;
    return t_unsupported;
}

int code_token(int code, const std::string& value)
{
    if (code == 0) return entity_token(value);
    if (code == 1 || code == 3) return t_text;
    if (code == 2) return t_section_name;
    if (code == 8) return t_layer;
    // A whole range of codes shares one token, so a handler that must tell the points apart looks
    // at code_ as well. Code 38 counts as a Z, but 39, the DXF thickness, does not.
    if (code >= 10 && code <= 19) return t_x;
    if (code >= 20 && code <= 29) return t_y;
    if (code >= 30 && code <= 38) return t_z;
    if (code == 40) return t_radius;
    if (code == 50) return t_angle;
    if (code == 62) return t_colour;
    if (code == 70) return t_flags;
    if (code >= 71 && code <= 73) return t_count;
    return t_none;
}

struct point {
    double x = 0, y = 0, z = 0;
};

// One conversion: the drawing's groups in, the records out.
class converter {
public:
    converter(std::istream& in, std::ostream& out, int32_t default_color, double offset, bool use_3d)
        : in_(in), out_(out), default_color_(default_color), offset_(offset), use_3d_(use_3d)
    {
    }

    // False at the end of the drawing or on an error.
    bool read_group()
    {
        std::string code_line, value_line;
        // The drawing may end only between two groups: no code line is a normal end, a code line
        // without its value is an error.
        if (!std::getline(in_, code_line)) {
            end_ = true;
            return false;
        }
        if (!std::getline(in_, value_line)) {
            fail(3);
            return false;
        }
        const std::string code_text = trim(code_line);
        int code = 0;
        const auto [end, ec] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
        // The whole text must be a number: "10" with blanks around it passes, while "10a" or an
        // empty line fails. The members still hold the previous group at that point.
        if (code_text.empty() || ec != std::errc() || end != code_text.data() + code_text.size()) {
            fail(3);
            return false;
        }
        // The file is opened in binary mode, so the carriage return of a Windows line end is still
        // there and would show up in messages.
        if (!value_line.empty() && value_line.back() == '\r') value_line.pop_back();
        // Raised only after a complete group, so lines_ is the number of the current value line.
        lines_ += 2;
        code_ = code;
        value_ = value_line;
        token_ = code_token(code, value_line);
        return true;
    }

    bool stopped() const { return end_ || error_; }

    void run()
    {
        // Up to the entities section.
        while (read_group()) {
            if (token_ == t_section_name && upper(trim(value_)) == "ENTITIES") break;
            if (token_ == t_eof) break;
        }
        // The current group is still the section name; this steps to the first group inside the
        // section.
        if (!stopped() && token_ != t_eof) read_group();
        // Each branch has to read at least one group or set the error, or this loop would not end.
        while (!stopped() && token_ != t_eof && token_ != t_endsec) {
            switch (token_) {
            case t_line: line(); break;
            case t_lwpolyline: lwpolyline(); break;
            case t_polyline: polyline(); break;
            case t_vertex: vertex(); break;
            case t_seqend: seqend(); break;
            case t_face: face(); break;
            case t_circle: circle(); break;
            default:
                // Only the opening group of an unknown entity raises the question. Its data groups
                // pass through here too and are skipped silently, as is everything unknown after
                // the first "ignore".
                if (code_ == 0 && !ignore_all_) {
                    const dialog_result answer = message_dialog(
                        dialog_kind::warning,
                        "An unexpected entity [" + value_ + "] has been found." + crlf + "Line " + std::to_string(lines_),
                        dialog_button::abort | dialog_button::ignore, dialog_result::ignore);
                    if (answer == dialog_result::abort) {
                        // Lets Convert tell the user's abort from a malformed drawing, since both
                        // end as an error.
                        aborted_ = true;
                        fail(-1);
                        break;
                    }
                    ignore_all_ = true;
                }
                read_group();
                break;
            }
        }
        // A polyline left open by the drawing ends here.
        if (!error_ && inside_polyline_ && !mesh_) out_ << "\t</POLYLINE>" << crlf;
    }

    bool error() const { return error_; }
    bool aborted() const { return aborted_; }

    std::string message() const
    {
        switch (error_kind_) {
        case 1: return "Invalid real number on line " + std::to_string(error_line_) + ": " + error_value_;
        case 2: return "Invalid integer on line " + std::to_string(error_line_) + ": " + error_value_;
        case 3: return "Invalid or missing DXF Group Code on line " + std::to_string(error_line_ + 1);
        default: return "Unknown error on line " + std::to_string(error_line_) + ": " + error_value_;
        }
    }

private:
    void fail(int kind)
    {
        // The first error wins. A handler can run on for a moment after a failure, and a later one
        // must not replace the value and line to report.
        if (error_) return;
        error_ = true;
        error_kind_ = kind;
        error_value_ = value_;
        error_line_ = lines_;
    }

    double real()
    {
        const std::string t = trim(value_);
        double v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // std::from_chars also accepts "inf" and "nan", which must not become coordinates. The 0
        // returned on failure is not written, because handlers check error_ before they write.
        if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) {
            fail(1);
            return 0;
        }
        return v;
    }

    int32_t integer()
    {
        const std::string t = trim(value_);
        int32_t v = 0;
        const char* first = t.data();
        // std::from_chars does not take a leading plus, so it is stepped over: "+7" gives 7, and
        // "+" alone is an error.
        if (!t.empty() && t[0] == '+') ++first;
        const auto [end, ec] = std::from_chars(first, t.data() + t.size(), v);
        if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
            fail(2);
            return 0;
        }
        return v;
    }

    // Colour numbers 1 to 6; anything else is the default colour.
    int32_t colour() const
    {
        // Unlike integer(), text that is not a number is no error here: a colour that cannot be
        // read does not stop the import.
        const std::string t = trim(value_);
        int v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return default_color_;
        // Red is in the lowest byte, so 0x0000FF is red and 0xFF0000 blue.
        switch (v) {
        case 1: return 0x0000FF;  // red
        case 2: return 0x00FFFF;  // yellow
        case 3: return 0x008000;  // green
        case 4: return 0xFFFF00;  // cyan
        case 5: return 0xFF0000;  // blue
        case 6: return 0x800080;  // purple
        default: return default_color_;
        }
    }

    std::string layer_or(const char* fallback) const
    {
        const std::string t = trim(layer_);
        return t.empty() ? fallback : t;
    }

    // The scene elevation of a DXF Z (given or not).
    double elevation(bool given, double z) const { return use_3d_ ? (given ? z : 0.0) + offset_ : offset_; }

    static std::string real_text(double v) { return general_real_text(v); }
    std::string vertex_text(double x, double y, double z) const
    {
        return real_text(x) + "\t" + real_text(y) + "\t" + real_text(z);
    }

    void head(const char* tag, const std::string& name) { out_ << "<" << tag << "> " << name << crlf; }
    void field(const std::string& value) { out_ << "\t" << value << crlf; }
    void end(const char* tag) { out_ << "\t</" << tag << ">" << crlf; }

    // Reads the entity's groups up to the next group of code 0; each goes
    // to the handler.
    template <class F>
    void entity_groups(F each)
    {
        // Reset for each entity, so that one without a layer or colour group does not take over
        // those of the entity before.
        layer_.clear();
        colour_ = default_color_;
        // The group of code 0 that ends the loop stays in code_, value_ and token_ for run() to
        // act on. A handler that needs its own entity name must therefore read value_ before
        // calling this.
        while (!error_ && read_group() && code_ != 0) {
            if (token_ == t_layer) {
                layer_ = value_;
            } else if (token_ == t_colour) {
                colour_ = colour();
            } else {
                each();
            }
        }
    }

    void line()
    {
        double v[6] = {0, 0, 0, 0, 0, 0};
        bool given[6] = {false, false, false, false, false, false};
        entity_groups([&] {
            int slot = -1;
            // The exact codes are tested before the tokens, since t_x covers 10 as well. Codes 10,
            // 20, 30 fill slots 0, 1, 2 and 11, 21, 31 fill slots 3, 4, 5.
            if (code_ == 10) slot = 0;
            else if (token_ == t_x) slot = 3;
            else if (code_ == 20) slot = 1;
            else if (token_ == t_y) slot = 4;
            else if (code_ == 30) slot = 2;
            else if (token_ == t_z) slot = 5;
            if (slot < 0) return;
            v[slot] = real();
            given[slot] = true;
        });
        // A line needs X and Y at both ends and is dropped without an error otherwise; a missing Z
        // is left to elevation().
        if (error_ || !given[0] || !given[1] || !given[3] || !given[4]) return;
        head("LINE", layer_or("line"));
        field(std::to_string(colour_));
        field("0");
        field(vertex_text(v[0], v[1], elevation(given[2], v[2])));
        field(vertex_text(v[3], v[4], elevation(given[5], v[5])));
        end("LINE");
    }

    void lwpolyline()
    {
        // The vertices arrive as repeated X and Y groups, paired by their position in the two
        // lists.
        std::vector<double> xs, ys;
        double z = 0;
        bool z_given = false;
        int32_t flags = 0;
        entity_groups([&] {
            if (token_ == t_x) xs.push_back(real());
            else if (token_ == t_y) ys.push_back(real());
            else if (code_ == 38) z = real(), z_given = true;
            else if (token_ == t_flags) flags = integer();
        });
        if (error_ || xs.empty()) return;
        head("POLYLINE", layer_or("LWPolyline"));
        field(std::to_string(colour_));
        field("1");
        // One elevation, from code 38, serves all vertices; other Z groups are ignored.
        const double e = elevation(z_given, z);
        // The number of X values decides the number of vertices, and a Y missing at the end counts
        // as 0.
        for (size_t i = 0; i < xs.size(); ++i) field(vertex_text(xs[i], i < ys.size() ? ys[i] : 0.0, e));
        // Bit 1 marks a closed line, which the record shows by repeating the first vertex: flags
        // 129 is closed, 128 is open.
        if ((flags & 1) != 0) field(vertex_text(xs[0], ys.empty() ? 0.0 : ys[0], e));
        end("POLYLINE");
    }

    void face()
    {
        // Taken now, because entity_groups replaces value_ with the next groups.
        const bool solid = upper(trim(value_)) == "SOLID";
        point corners[4];
        bool has_x[4] = {}, has_y[4] = {}, has_z[4] = {};
        entity_groups([&] {
            // The last digit names the corner: codes 12, 22 and 32 are X, Y and Z of corner 2.
            const int k = code_ % 10;
            if (k > 3) return;
            if (token_ == t_x) corners[k].x = real(), has_x[k] = true;
            else if (token_ == t_y) corners[k].y = real(), has_y[k] = true;
            else if (token_ == t_z && code_ <= 33) corners[k].z = real(), has_z[k] = true;
        });
        int complete = 0;
        for (int k = 0; k < 4; ++k)
            if (has_x[k] && has_y[k] && has_z[k]) ++complete;
        // At least three corners must have all of X, Y and Z, even when the elevation is fixed and
        // Z is not used.
        if (error_ || complete <= 2) return;
        // A DXF SOLID gives its last two corners crosswise, so its outline runs 0, 1, 3, 2; in the
        // given order the polygon would cross itself. A 3DFACE already runs around its edge.
        const int order_solid[4] = {0, 1, 3, 2};
        const int order_face[4] = {0, 1, 2, 3};
        const int* order = solid ? order_solid : order_face;
        bool all_four = true;
        for (int k = 0; k < 4; ++k) all_four = all_four && has_x[k] && has_y[k] && has_z[k];
        // DXF writes a triangle as four corners with the last two equal. Within 1e-7 on each axis
        // they count as one, and corner 3 is then left out.
        const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-7; };
        const bool triangle = all_four && near(corners[2].x, corners[3].x) && near(corners[2].y, corners[3].y) &&
                              near(corners[2].z, corners[3].z);
        head("POLYGON", layer_or("Solid"));
        field(std::to_string(colour_));
        field("1");
        for (int i = 0; i < 4; ++i) {
            const int k = order[i];
            if (triangle && k == 3) continue;
            if (!has_x[k] || !has_y[k]) continue;
            field(vertex_text(corners[k].x, corners[k].y, elevation(has_z[k], corners[k].z)));
        }
        end("POLYGON");
    }

    void circle()
    {
        double x = 0, y = 0, z = 0, r = 0;
        bool gx = false, gy = false, gz = false, gr = false;
        entity_groups([&] {
            if (token_ == t_x) x = real(), gx = true;
            else if (token_ == t_y) y = real(), gy = true;
            else if (token_ == t_z) z = real(), gz = true;
            else if (token_ == t_radius) r = real(), gr = true;
        });
        // Centre X and Y and the radius are required; Z may be missing.
        if (error_ || !gx || !gy || !gr) return;
        head("DISKS", layer_or("Circle"));
        field("1");
        field(vertex_text(x, y, elevation(gz, z)) + "\t0\t90\t" + std::to_string(colour_) + "\t" + real_text(r) +
              "\t0");
        end("DISKS");
    }

    void polyline()
    {
        // A polyline the drawing did not end with SEQEND ends here.
        if (inside_polyline_ && !mesh_) end("POLYLINE");
        // Cleared before the groups are read, so that a failure there does not leave a polyline
        // marked as open.
        inside_polyline_ = false;
        double z = 0;
        bool z_given = false;
        int32_t flags = 0, m = 0, n = 0;
        entity_groups([&] {
            if (token_ == t_z) z = real(), z_given = true;
            else if (code_ == 71) m = integer();
            else if (code_ == 72) n = integer();
            else if (token_ == t_flags) flags = integer();
        });
        if (error_) return;
        inside_polyline_ = true;
        // Copied because each VERTEX that follows resets layer_ and colour_ through entity_groups.
        polyline_name_ = layer_or("Polyline");
        polyline_colour_ = colour_;
        z_given_ = z_given;
        // The polyline's own Z serves its vertices until one of them brings a Z.
        current_z_ = z;
        written_ = 0;
        // One of the bits 16, 32 or 64 makes a mesh, but only with both counts above 0: flags 16
        // with counts 3 and 4 is a mesh, while flags 16 without counts is written as an ordinary
        // polyline.
        mesh_ = (flags & (16 | 32 | 64)) != 0 && m > 0 && n > 0;
        mesh_vertices_.clear();
        if (mesh_) {
            m_ = m;
            n_ = n;
            // The vertices are stored as they come; the counts size nothing.
            return;
        }
        closed_ = (flags & 1) != 0;
        // The record stays open after this method. The vertices add their lines to it, and SEQEND,
        // the next POLYLINE or the end of run() closes it.
        head("POLYLINE", polyline_name_);
        field(std::to_string(polyline_colour_));
        field("1");
    }

    void vertex()
    {
        double x = 0, y = 0, z = 0;
        bool gx = false, gy = false, gz = false;
        entity_groups([&] {
            if (token_ == t_x) x = real(), gx = true;
            else if (token_ == t_y) y = real(), gy = true;
            else if (token_ == t_z) z = real(), gz = true;
        });
        // A vertex outside a polyline is skipped.
        if (!inside_polyline_ || error_) return;
        // Checked only inside a polyline, so a stray vertex without coordinates does not stop the
        // import.
        if (!gx || !gy) {
            fail(-1);
            return;
        }
        // A Z carries on to later vertices: with Z 5 on one vertex and none on the next, both lie
        // at 5.
        if (gz) current_z_ = z, z_given_ = true;
        if (mesh_) {
            // Vertices beyond rows times columns are ignored, so a 2 by 3 mesh keeps six. The
            // product is formed in size_t because two large int32_t counts could overflow.
            if (mesh_vertices_.size() < static_cast<size_t>(m_) * static_cast<size_t>(n_))
                mesh_vertices_.push_back({x, y, current_z_});
            return;
        }
        field(vertex_text(x, y, elevation(z_given_, current_z_)));
        if (written_ == 0) first_ = {x, y, 0};
        ++written_;
    }

    void polyline_record(const std::string& name, const std::vector<point>& vertices, bool repeat_first)
    {
        head("POLYLINE", name);
        field(std::to_string(polyline_colour_));
        field("1");
        // The Z counts as given, because vertex() stored the carried-on value for vertices without
        // their own.
        for (const point& p : vertices) field(vertex_text(p.x, p.y, elevation(true, p.z)));
        if (repeat_first && !vertices.empty())
            field(vertex_text(vertices[0].x, vertices[0].y, elevation(true, vertices[0].z)));
        end("POLYLINE");
    }

    void seqend()
    {
        // Done before the checks, so that a SEQEND without a polyline also moves the main loop on.
        // Further groups of the SEQEND itself are skipped there.
        read_group();
        if (!inside_polyline_) return;
        inside_polyline_ = false;
        if (!mesh_) {
            // A single vertex is not repeated, as there is nothing to close.
            if (closed_ && written_ > 1) field(vertex_text(first_.x, first_.y, elevation(z_given_, current_z_)));
            end("POLYLINE");
            return;
        }
        const size_t m = static_cast<size_t>(m_), n = static_cast<size_t>(n_);
        const size_t stored = mesh_vertices_.size();
        // A mesh of one row or column is a single line, written once and closed instead of as two
        // groups.
        if (m == 1 || n == 1) {
            polyline_record(polyline_name_, mesh_vertices_, true);
        } else {
            // Rows and columns with the vertices the drawing gave; the
            // loops end with them, whatever the counts say.
            out_ << "<GROUP> E/W Lines" << crlf;
            // Vertices are stored row by row. With 3 rows of 4 but only 10 vertices, the rows get
            // 4, 4 and 2 of them.
            for (size_t row = 0; row < m && row * n < stored; ++row) {
                const auto first = mesh_vertices_.begin() + static_cast<long>(row * n);
                polyline_record(polyline_name_, {first, first + static_cast<long>(std::min(n, stored - row * n))},
                                false);
            }
            out_ << "</GROUP>" << crlf << "<GROUP> N/S Lines" << crlf;
            for (size_t column = 0; column < n && column < stored; ++column) {
                std::vector<point> line;
                // Steps of n stay in one column: in that example column 0 takes vertices 0, 4, 8
                // and column 3 takes 3 and 7.
                for (size_t i = column; i < stored; i += n) line.push_back(mesh_vertices_[i]);
                polyline_record(polyline_name_, line, false);
            }
            out_ << "</GROUP>" << crlf;
        }
        mesh_vertices_.clear();
        mesh_ = false;
    }

    std::istream& in_;
    std::ostream& out_;
    int32_t default_color_;
    double offset_;
    bool use_3d_;

    // The current group, replaced as a whole by read_group.
    int code_ = 0;
    std::string value_;
    int token_ = t_none;
    long lines_ = 0;
    bool end_ = false;
    bool error_ = false;
    // 1 is a bad real, 2 a bad integer, 3 a bad group; -1 covers the rest, a user's abort
    // included.
    int error_kind_ = -1;
    std::string error_value_;
    long error_line_ = 0;
    bool ignore_all_ = false;
    bool aborted_ = false;

    std::string layer_;
    int32_t colour_ = 0;

    // True from a POLYLINE that was read without error to its SEQEND or the next POLYLINE.
    bool inside_polyline_ = false;
    std::string polyline_name_;
    int32_t polyline_colour_ = 0;
    double current_z_ = 0;
    bool z_given_ = false;
    bool closed_ = false;
    int written_ = 0;
    point first_;
    bool mesh_ = false;
    int32_t m_ = 0, n_ = 0;
    // Row by row, at most m_ times n_ points, each with the Z in force when it was read.
    std::vector<point> mesh_vertices_;
};

} // namespace

TDxf_SceneReader::TDxf_SceneReader(std::string file, int32_t default_color, double offset_or_elevation, bool use_3d)
    : file_(std::move(file)), default_color_(default_color), offset_(offset_or_elevation), use_3d_(use_3d)
{
}

io_result<std::string> TDxf_SceneReader::Convert()
{
    io_result<std::string> result;
    std::ifstream in(file_, std::ios::binary);
    std::error_code ec;
    // The order counts: file_size sets ec, which is tested after it. A missing file and an empty
    // one give the same error.
    if (!in || fs::file_size(file_, ec) == 0 || ec) {
        result.error = {io_error_code::cannot_open, file_ + " is empty or not open."};
        return result;
    }
    const std::string temporary = temp_file_name("dxf");
    std::ofstream out;
    if (!temporary.empty()) out.open(temporary, std::ios::binary | std::ios::trunc);
    if (temporary.empty() || !out) {
        // The user is told here, and the result has neither value nor error, which the caller
        // takes as nothing to import.
        message_box(dialog_kind::error, "WIN ERROR " + std::to_string(errno) + ": Unable to create temporary output file.");
        if (!temporary.empty()) fs::remove(temporary, ec);
        return result;
    }
    // Must be in place before the converter writes its first number, and lasts until the return.
    english_number_format_scope english;
    out << "<GROUP> " << fs::path(file_).filename().string() << crlf;
    converter c(in, out, default_color_, offset_, use_3d_);
    c.run();
    out << "</GROUP>" << crlf;
    // Closing writes out what is still buffered, so a full disk shows in the stream state tested
    // next.
    out.close();
    if (c.error() || !out) {
        fs::remove(temporary, ec);
        result.error = {c.aborted() ? io_error_code::cannot_read : io_error_code::bad_format,
                        c.error() ? c.message() : "Unable to write the temporary output file."};
        return result;
    }
    // The file now belongs to the caller, who has to delete it.
    result.value = temporary;
    return result;
}

io_error append_dxf_to_scene(scene_document& scene, const std::string& file, int32_t default_color,
                             double offset_or_elevation, bool use_3d)
{
    TDxf_SceneReader reader(file, default_color, offset_or_elevation, use_3d);
    const io_result<std::string> converted = reader.Convert();
    if (converted.error) return {converted.error.code, "Unable to read the DXF file - " + converted.error.text};
    // The failure to create the file has already been shown, so no second error is returned.
    if (converted.value.empty()) return {};
    // The scene keeps its name: the drawing is appended to it.
    const std::string name = scene.file_name;
    // Saved together with the name and put back after Load, so that neither ends up pointing at
    // the temporary file.
    const std::string folder = scene_state().scene_folder;
    io_error error = TV3DFile(scene).Load(converted.value, 1);
    scene.file_name = name;
    scene_state().scene_folder = folder;
    std::error_code ec;
    // Deleted whether or not the load worked; a failure to delete is ignored and the load's own
    // error is returned.
    fs::remove(converted.value, ec);
    return error;
}
