// The scene writer: the document and its two files, the hand-off to the
// viewer, nesting and text, and the element writers of groups, lines,
// polylines, cylinders, oblates and texts.
#include "scene/scene_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/program_launch.h"
#include "core/services.h"
#include "core/run_context.h"
#include "core/grid_object.h"
#include "core/number_text.h"
#include "core/solid_model.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

namespace fs = std::filesystem;

namespace {

// The object or table entry being written (an element that is not one of
// the document's containers) is held back until it closes, so that one
// holding a value that is not finite can be left out whole: the viewer
// refuses a document with such a value. Only one writer is open at a time
// (a second is refused), so the one record serves it.
struct pending_element {
    bool open = false;
    int depth = 0;
    bool spoilt = false;
    std::string tag, name;
    std::vector<std::string> lines;
};
pending_element pending;

// False for a value that is not finite: the element being written is then
// left out, or outside any element the one line.
bool finite_value(double value, run_context& context)
{
    if (std::isfinite(value)) return true;
    if (pending.open)
        pending.spoilt = true;
    else
        context.status("A value that is not a number was left out of the scene.");
    return false;
}

bool finite_point(const xyz_point& p, run_context& context)
{
    return finite_value(p.x, context) && finite_value(p.y, context) && finite_value(p.z, context);
}

} // namespace

v3d_object* g_scene_writer = nullptr;

scene_services& scene_hooks() { return layer_services<scene_services>(); }

namespace {

// The red, green and blue of the classic desktop's system colours, by
// their index (the low byte of a negative colour value).
constexpr int32_t system_colours[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xC56A31, 0xC8D0D4,
};

// A colour value as a plain RGB value (red in the lowest byte): system
// colours are resolved, other values keep their three low bytes.
int32_t scene_rgb(int32_t colour)
{
    if (colour >= 0) return colour & 0xFFFFFF;
    const unsigned index = static_cast<uint32_t>(colour) & 0xFF;
    return index < std::size(system_colours) ? system_colours[index] : 0;
}

// Appends the code point as the file's single-byte code page holds it, or
// as a character reference when ISO-8859-1 has no such character (and for
// the C1 range, which would read as control characters).
void append_latin1(std::string& out, uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        out += static_cast<char>(code);
    } else {
        out += "&#" + std::to_string(code) + ";";
    }
}

// Calls f(code point, start, length) for each character of UTF-8 text.
template <class F>
void for_each_code_point(const std::string& text, F f)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xF0) code = c & 0x07, length = 4;
        else if (c >= 0xE0) code = c & 0x0F, length = 3;
        else if (c >= 0xC0) code = c & 0x1F, length = 2;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        f(code, i, length);
        i += length;
    }
}

bool is_ascii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-8 text as the document's bytes. Text that is not valid UTF-8 came
// from a Windows file and is read as Windows-1252 first.
std::string to_document_bytes(const std::string& line)
{
    if (is_ascii(line)) return line;
    const std::string text = is_valid_utf8(line) ? line : cp1252_to_utf8(line);
    std::string out;
    out.reserve(text.size() + 8);
    for_each_code_point(text, [&out](uint32_t code, std::size_t, std::size_t) { append_latin1(out, code); });
    return out;
}

// A comment can hold neither two hyphens in a row nor end with one
// (before the closing "-->").
std::string comment_text(std::string text)
{
    // A comment holds no character references: characters beyond
    // ISO-8859-1 (and the C1 range) become "?".
    if (!is_ascii(text)) {
        const std::string utf8 = is_valid_utf8(text) ? text : cp1252_to_utf8(text);
        std::string latin;
        for_each_code_point(utf8, [&](uint32_t code, std::size_t start, std::size_t length) {
            if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) latin += utf8.substr(start, length);
            else latin += '?';
        });
        text = latin;
    }
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at))
        text.replace(at, 2, "- -");
    if (!text.empty() && text.back() == '-') text += ' ';
    return text;
}

std::string creation_failure(const std::string& name, const std::string& why)
{
    return "Error: Unable to create new outfile file.\nThis may be caused by a previously interrupted process.\n"
           "It is recommended that you close and restart program.\nFile Name = " +
           name + "\n(" + why + ")";
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and the two files

v3d_object::v3d_object() : v3d_object(read_scene_options(), program_run_context()) {}

v3d_object::v3d_object(const scene_options& options, run_context& context) : options_(options), context_(&context)
{
    if (g_scene_writer != nullptr) {
        fail({io_error_code::bad_value, "Error: another 3D scene is being written; finish it first."});
        return;
    }
    g_scene_writer = this;
    pending = {};
    const std::string project = project_folder();
    std::error_code ec;
    if (project.empty() || !fs::is_directory(project, ec)) {
        fail({io_error_code::not_found, "Error: Project directory (" + project + ") does not exist."});
        return;
    }
    main_name_ = batch_mode ? options_.batch_output : project + "/untitled.xml";
    if (main_name_.empty()) {
        fail({io_error_code::bad_value, "Error: GENERAL 3D_OUTPUT names no scene file."});
        return;
    }
    main_ = create_scene_file(main_name_, true);
    if (main_ == nullptr) return;
    // The object tree waits in a temporary file of this run's own, so that
    // neither a user's file nor another program's scene is touched.
    group_name_ = make_temp_file_name("V3DG");
    group_ = create_scene_file(group_name_, false);
    if (group_ == nullptr) {
        std::fclose(main_);
        main_ = nullptr;
        main_replacement_.reset();
        return;
    }

    current_ = main_;
    put_line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    put_line("<!DOCTYPE V3D SYSTEM \"" + viewer_folder() + "Vistrex3D2006.dtd\">");
    open_element("V3D");
    open_element("TABLES");
    for (int kind = 1; kind <= 3; ++kind) write_pattern_table(kind);
    close_element("TABLES");
    open_element("LEGENDS");
    current_ = group_;
    put_line("   <GROUP>");
}

v3d_object::~v3d_object()
{
    if (!finished_) {
        context_->error(finish());
    }
    if (g_scene_writer == this) g_scene_writer = nullptr;
}

// Creates the file; with temporary_name, under the temporary name of its
// replacement (main_replacement_), so that the destination is replaced
// only when the document is done. Without it the file must exist already
// (the empty temporary file make_temp_file_name created for this run).
std::FILE* v3d_object::create_scene_file(const std::string& name, bool temporary_name)
{
    context_->status("Starting new file [" + name + "]...");
    std::FILE* file = nullptr;
    std::string failure;
    if (temporary_name) {
        main_replacement_ = std::make_unique<file_replacement>(name);
        if (main_replacement_->ready()) file = std::fopen(main_replacement_->temporary().c_str(), "wb");
        failure = main_replacement_->ready() ? std::string(std::strerror(errno)) : main_replacement_->failure();
        if (file == nullptr) main_replacement_.reset();
    } else {
        const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd >= 0) file = ::fdopen(fd, "wb");
        failure = std::strerror(errno);
        if (fd >= 0 && file == nullptr) ::close(fd);
    }
    if (file == nullptr) {
        fail({io_error_code::cannot_write, creation_failure(name, failure)});
        return nullptr;
    }
    context_->status(name + " file has been started.");
    return file;
}

void v3d_object::fail(io_error error)
{
    if (!error_) error_ = std::move(error);
    current_ = nullptr;
}


void v3d_object::put_line(const std::string& line)
{
    if (current_ == nullptr) return;
    if (pending.open) {
        pending.lines.push_back(line);
        return;
    }
    std::string bytes = to_document_bytes(line);
    bytes += "\r\n";
    if (std::fwrite(bytes.data(), 1, bytes.size(), current_) != bytes.size())
        fail({io_error_code::cannot_write, "Unable to write the scene file \"" +
                                               (current_ == main_ ? main_name_ : group_name_) +
                                               "\": " + std::strerror(errno)});
}

void v3d_object::use_main_file()
{
    if (current_ != nullptr) current_ = main_;
}

void v3d_object::use_group_file()
{
    if (current_ != nullptr) current_ = group_;
}

void v3d_object::write_raw_line(const std::string& line) { put_line(line); }

// ---------------------------------------------------------------------------
// Finishing and the hand-off

io_error v3d_object::finish()
{
    if (finished_) return error_;
    finished_ = true;
    if (current_ != nullptr) {
        // An element left open is written as it stands.
        if (pending.open) {
            pending_element open = std::move(pending);
            pending = {};
            for (const std::string& line : open.lines) put_line(line);
        }
        current_ = group_;
        if (options_.cage.plot_cage) plot_perimeter_cage();
        close_element("GROUP");
        close_element("V3D");
        use_main_file();
        close_element("LEGENDS");
    }
    // The object tree follows the legends.
    if (group_ != nullptr) {
        const bool written = std::fclose(group_) == 0;
        group_ = nullptr;
        if (!written && !error_) fail({io_error_code::cannot_write, "Unable to write the scene file \"" + group_name_ + "\"."});
        if (!error_) {
            if (std::FILE* in = std::fopen(group_name_.c_str(), "rb")) {
                char buffer[65536];
                std::size_t n;
                while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                    if (std::fwrite(buffer, 1, n, main_) != n) {
                        fail({io_error_code::cannot_write, "Unable to write the scene file \"" + main_name_ +
                                                               "\": " + std::strerror(errno)});
                        break;
                    }
                if (std::ferror(in))
                    fail({io_error_code::cannot_read, "Unable to read the scene file \"" + group_name_ + "\"."});
                std::fclose(in);
            } else {
                fail({io_error_code::cannot_open, "Unable to open the scene file \"" + group_name_ + "\"."});
            }
        }
        delete_file(group_name_);
    }
    if (main_ != nullptr) {
        const bool written = std::fclose(main_) == 0;
        main_ = nullptr;
        if (!written) fail({io_error_code::cannot_write, "Unable to write the scene file \"" + main_name_ + "\": " +
                                                             std::strerror(errno)});
        if (!error_)
            if (const std::string why = main_replacement_->commit(); !why.empty())
                fail({io_error_code::cannot_write, "Unable to replace the scene file \"" + main_name_ + "\": " + why});
        main_replacement_.reset();
    }
    current_ = nullptr;
    if (error_) return error_;

    // The backup follows the scene: it is copied from the scene only once
    // the scene is in place, through a replacement of its own, so that a
    // failed scene never leaves a new backup beside the old scene, and a
    // backup that fails keeps the old backup whole. A failed backup does
    // not stop the hand-off (the scene is the file the viewer needs), so
    // that one case leaves the two files apart; it is reported.
    const io_error backup = copy_file(main_name_, project_folder() + "/vs3d_backup.xml");
    if (backup) context_->status(backup.text);
    if (!batch_mode || options_.batch_display) hand_to_viewer();
    return backup;
}

void v3d_object::hand_to_viewer()
{
    if (const auto& start = scene_hooks().start_viewer) {
        start(main_name_);
        return;
    }
    std::error_code ec;
    if (!fs::is_regular_file(viewer_executable(), ec)) {
        context_->status("The 3D viewer " + viewer_executable() + " is not installed; the scene is in " + main_name_ +
                       ".");
        return;
    }
    start_3d_viewer(main_name_);
}

// ---------------------------------------------------------------------------
// Nesting, text and extents

void v3d_object::open_element(const std::string& name, const std::string& attributes)
{
    static const char* const containers[] = {"V3D", "TABLES", "TABLE", "LEGENDS", "GROUP"};
    if (!pending.open && current_ != nullptr &&
        std::none_of(std::begin(containers), std::end(containers), [&](const char* c) { return name == c; })) {
        pending = {};
        pending.open = true;
        pending.depth = depth_;
        pending.tag = name;
    }
    put_line(indent() + "<" + escape_xml(name) + (attributes.empty() ? "" : " " + attributes) + ">");
    ++depth_;
}

void v3d_object::close_element(const std::string& name)
{
    --depth_;
    put_line(indent() + "</" + escape_xml(name) + ">");
    if (!pending.open || depth_ > pending.depth) return;
    // The element is complete: written, or left out and named.
    pending_element done = std::move(pending);
    pending = {};
    if (done.spoilt)
        context_->status(done.tag + (done.name.empty() ? std::string() : " \"" + done.name + "\"") +
                       " was left out of the scene: it holds a value that is not a number.");
    else
        for (const std::string& line : done.lines) put_line(line);
}

std::string v3d_object::linked_file_name(const std::string& path) const
{
    if (path.empty()) return path;
    std::error_code ec;
    const fs::path file = fs::absolute(fs::path(path), ec).lexically_normal();
    fs::path folder = fs::absolute(fs::path(main_name_), ec).parent_path().lexically_normal();
    if (main_name_.empty()) folder = fs::absolute(fs::path(project_folder()), ec).lexically_normal();
    const fs::path relative = file.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return file.generic_string();
}

std::string v3d_object::indent() const { return depth_ > 0 ? std::string(3 * std::size_t(depth_), ' ') : std::string(); }

std::string v3d_object::escape_xml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // XML holds no control characters but the tab and line ends.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') out += ' ';
            else out += c;
        }
    }
    return out;
}

void v3d_object::widen_extents(const xyz_point& p)
{
    // A point that is not finite is never written, so it widens nothing.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    update_min_max(extents_.min.x, extents_.max.x, p.x);
    update_min_max(extents_.min.y, extents_.max.y, p.y);
    update_min_max(extents_.min.z, extents_.max.z, p.z);
}

io_error v3d_object::widen_extents_by_grid(const std::string& grid_file, bool flat)
{
    grid_object grid;
    if (io_error e = grid.load_from_file(grid_file)) return e;
    widen_extents_by(grid, flat);
    return {};
}

void v3d_object::widen_extents_by(const grid_object& grid, bool flat)
{
    update_min_max(extents_.min.x, extents_.max.x, grid.xmin);
    update_min_max(extents_.min.x, extents_.max.x, grid.xmax);
    update_min_max(extents_.min.y, extents_.max.y, grid.ymin);
    update_min_max(extents_.min.y, extents_.max.y, grid.ymax);
    // A grid without a defined node has no z range to add.
    if (!flat && grid.zmin <= grid.zmax) {
        update_min_max(extents_.min.z, extents_.max.z, grid.zmin);
        update_min_max(extents_.min.z, extents_.max.z, grid.zmax);
    }
}

io_error v3d_object::widen_extents_by_model(const std::string& model_file)
{
    context_->status("Updating " + model_file + "...");
    solid_model_object model;
    if (io_error e = model.load_from_file(model_file)) return e;
    update_min_max(extents_.min.x, extents_.max.x, model.x_min - model.x_spacing);
    update_min_max(extents_.min.x, extents_.max.x, model.x_max + model.x_spacing);
    update_min_max(extents_.min.y, extents_.max.y, model.y_min - model.y_spacing);
    update_min_max(extents_.min.y, extents_.max.y, model.y_max + model.y_spacing);
    update_min_max(extents_.min.z, extents_.max.z, model.z_min - model.z_spacing);
    update_min_max(extents_.min.z, extents_.max.z, model.z_max + model.z_spacing);
    return {};
}

// ---------------------------------------------------------------------------
// Simple elements

void v3d_object::write_text_element(const std::string& name, const std::string& value)
{
    if (pending.open && pending.name.empty() && name == "NAME") pending.name = value;
    const std::string tag = escape_xml(name);
    put_line(indent() + "<" + tag + ">" + escape_xml(value) + "</" + tag + ">");
}

void v3d_object::write_integer_element(const std::string& name, int64_t value)
{
    put_line(indent() + "<" + name + ">" + std::to_string(value) + "</" + name + ">");
}

void v3d_object::write_real_element(const std::string& name, double value)
{
    if (!finite_value(value, *context_)) return;
    put_line(indent() + "<" + name + ">" + format_file_fixed(6, value) + "</" + name + ">");
}

void v3d_object::write_transparency(double value)
{
    if (!finite_value(value, *context_)) return;
    put_line(indent() + "<TRANSPARENCY>" + format_file_fixed(1, value) + "</TRANSPARENCY>");
}

void v3d_object::write_flag_element(const std::string& name, bool flag)
{
    put_line(indent() + "<" + name + " Enabled=" + (flag ? "\"y\"" : "\"n\"") + "/>");
}

void v3d_object::write_color(int32_t colour, const std::string& name)
{
    const int32_t rgb = scene_rgb(colour);
    put_line(indent() + "<" + (name.empty() ? std::string("COLOR") : name) + " Red=\"" + std::to_string(rgb & 0xFF) +
             "\" Green=\"" + std::to_string((rgb >> 8) & 0xFF) + "\" Blue=\"" + std::to_string((rgb >> 16) & 0xFF) +
             "\"/>");
}

void v3d_object::write_location(int location_code)
{
    const char* where = location_code == 1 ? "Left" : location_code == 2 ? "Right" : "";
    put_line(indent() + "<LOCATION LocType=\"" + where + "\"/>");
}

void v3d_object::write_vertex(const xyz_point& p)
{
    if (!finite_point(p, *context_)) return;
    put_line(indent() + "<VERTEX_3D><X>" + format_file_fixed(6, p.x) + "</X><Y>" + format_file_fixed(6, p.y) +
             "</Y><Z>" + format_file_fixed(6, p.z) + "</Z></VERTEX_3D>");
    widen_extents(p);
}

void v3d_object::begin_group(const std::string& name)
{
    put_line(indent() + "<GROUP Name=\"" + escape_xml(name) + "\" Enabled=\"y\">");
    ++depth_;
}

void v3d_object::end_group(const std::string& name)
{
    --depth_;
    put_line(indent() + "</GROUP><!-- " + comment_text(escape_xml(name)) + " -->");
}

// ---------------------------------------------------------------------------
// Composite elements

void v3d_object::write_font(const std::string& font_name, int32_t size, int32_t colour)
{
    open_element("FONT");
    write_text_element("NAME", font_name);
    write_integer_element("SIZE", size);
    write_color(colour);
    close_element("FONT");
}

void v3d_object::write_fill_type(int fill_code, int32_t point_size, int32_t line_width)
{
    static const char* const kinds[] = {"ftSolid", "ftWire", "ftPoints", "ftHidden"};
    const char* kind = fill_code >= 0 && fill_code < 4 ? kinds[fill_code] : "";
    open_element("FILL_TYPE", std::string("Fill_Type=\"") + kind + "\"");
    write_integer_element("POINT_SIZE", point_size);
    write_integer_element("LINE_WIDTH", line_width);
    close_element("FILL_TYPE");
}

void v3d_object::begin_lines(const std::string& name, int32_t colour, int32_t line_width)
{
    open_element("LINES", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_color(colour);
    write_integer_element("LINE_WIDTH", line_width);
}

void v3d_object::write_segment(const xyz_point& p, const xyz_point& q)
{
    write_vertex(p);
    write_vertex(q);
}

void v3d_object::end_lines(const std::string&) { close_element("LINES"); }

void v3d_object::write_line(const std::string& name, int32_t colour, int32_t line_width, const xyz_point& p,
                            const xyz_point& q)
{
    begin_lines(name, colour, line_width);
    write_segment(p, q);
    end_lines(name);
}

void v3d_object::begin_polyline(const std::string& name, const TLineTypeRec& line_type)
{
    open_element("POLYLINE", " Enabled=\"y\"");
    write_text_element("NAME", name);
    write_color(line_type.colour);
    write_integer_element("LINE_WIDTH", line_type.width);
}

void v3d_object::end_polyline(const std::string&) { close_element("POLYLINE"); }

void v3d_object::begin_triangle_list(const std::string& name, int32_t colour)
{
    open_element("TRI_LIST", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_color(colour);
    write_transparency(1.0);
}

void v3d_object::end_triangle_list(const std::string&) { close_element("TRI_LIST"); }

void v3d_object::write_quad(const std::string& name, int32_t colour, int32_t line_width, bool filled,
                            const xyz_point& a, const xyz_point& b, const xyz_point& c, const xyz_point& d)
{
    if (filled) {
        begin_triangle_list(name, colour);
        for (const xyz_point* p : {&a, &b, &d, &c}) write_vertex(*p);
        end_triangle_list(name);
        return;
    }
    begin_lines(name, colour, line_width);
    write_segment(a, b);
    write_segment(b, c);
    write_segment(c, d);
    write_segment(d, a);
    end_lines(name);
}

void v3d_object::begin_cylinders(const std::string& name, bool capped)
{
    open_element("CYLINDERS", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_transparency(1.0);
    write_flag_element("CAPPED", capped);
}

void v3d_object::write_cylinder(int32_t colour, const xyz_point& end1, const xyz_point& end2, double radius)
{
    open_element("CYLINDER");
    write_color(colour);
    write_vertex(end1);
    write_vertex(end2);
    write_real_element("RADIUS", radius);
    close_element("CYLINDER");
}

void v3d_object::end_cylinders(const std::string&) { close_element("CYLINDERS"); }

void v3d_object::begin_oblates(const std::string& name)
{
    open_element("OBLATES", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_fill_type(0, 1, 1);
}

void v3d_object::write_oblate(const xyz_point& centre, int32_t colour, double horizontal_radius,
                              double vertical_radius)
{
    open_element("SPHERE");
    write_color(colour);
    write_vertex(centre);
    write_real_element("RADIUS", horizontal_radius);
    write_real_element("RADIUS", vertical_radius);
    close_element("SPHERE");
    widen_extents({centre.x - horizontal_radius, centre.y - horizontal_radius, centre.z - vertical_radius});
    widen_extents({centre.x + horizontal_radius, centre.y + horizontal_radius, centre.z + vertical_radius});
}

void v3d_object::end_oblates(const std::string&) { close_element("OBLATES"); }

void v3d_object::write_oblate_object(const xyz_point& centre, int32_t colour, double horizontal_radius,
                                     double vertical_radius, const std::string& name)
{
    begin_oblates(name);
    write_oblate(centre, colour, horizontal_radius, vertical_radius);
    end_oblates(name);
}

void v3d_object::begin_text(const std::string& name, const TFont3DRec& font, bool leader_lines)
{
    open_element("BMPTEXT", "Enabled=\"y\"");
    write_text_element("NAME", name);
    write_font(font.name.str(), font.size, font.colour);
    write_transparency(1.0);
    write_flag_element("LEADER_LINES", leader_lines);
}

void v3d_object::write_text_item(const std::string& caption, const xyz_point& text_position, const xyz_point& anchor)
{
    open_element("TEXT_DATA");
    write_text_element("CAPTION", caption);
    write_vertex(text_position);
    write_vertex(anchor);
    close_element("TEXT_DATA");
}

void v3d_object::end_text(const std::string&) { close_element("BMPTEXT"); }
