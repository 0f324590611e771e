/*
 * Turns a text file of 3D polylines into sheet rows that describe planes. The run reads the file
 * line by line, gathers vertices after an opening mark and hands them to process_polyline at the
 * closing mark. Rows go out through write_row, whose counter row_ carries on from one polyline to
 * the next. The plane fit takes its points from control_points, which is not a member of the
 * class, and is given a coefficient file on disk. make_polypro wraps one whole run and passes back
 * the row count.
 */
#include "diagrams/polylines_to_planes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/error_object.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "gridding/control_points.h"
#include "gridding/trend_surface.h"
#include "platform/safe_file_write.h"

namespace {

// Vertices past this count are reported and dropped; the polyline is still processed with those
// already held.
constexpr int polyline_vertex_limit = 1000;

std::string polypro_upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The text after the first TAB, or the whole line without one.
std::string polypro_after_tab(const std::string& line)
{
    const size_t tab = line.find('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

// A whole field as a number with "." as its decimal separator.
bool polypro_plain_number(const std::string& field, double& value)
{
    // The whole field: no blanks around the number.
    return field.find(' ') == std::string::npos && read_file_real(field, value);
}

std::string polypro_quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

} // namespace

// Each read passes the field's present value as its fallback, so most defaults are held only in
// the struct. settings_store is dereferenced at once and must be set up before this call.
polypro_options polypro_options::from_settings()
{
    polypro_options o;
    const ini_store& s = *settings_store;
    const std::string p = "POLYPRO";
    o.input_file = s.read_string(p, "INPUT_FILE", o.input_file);
    o.three_point = s.read_bool(p, "3_POINT", o.three_point);
    o.three_point_color = s.read_integer(p, "3_POINT_COLOR", o.three_point_color);
    o.polyfit = s.read_bool(p, "POLYFIT", o.polyfit);
    o.polyfit_color = s.read_integer(p, "POLYFIT_COLOR", o.polyfit_color);
    o.polyfit_distance = s.read_float(p, "POLYFIT_DISTANCE", o.polyfit_distance);
    o.polyfit_save = s.read_bool(p, "POLYFIT_SAVE", o.polyfit_save);
    // An empty folder stands for the project folder (the user folder
    // when no project is open).
    o.output_folder = s.read_string(p, "OUTPUT_FOLDER", "");
    if (o.output_folder.empty()) o.output_folder = project_folder();
    if (o.output_folder.empty()) o.output_folder = user_folder;
    o.polyfit_prefix = s.read_string(p, "POLYFIT_PREFIX", o.polyfit_prefix);
    o.dip_direction = s.read_bool(p, "DIP_DIRECTION", o.dip_direction);
    o.xy_decimals = s.read_integer(p, "XY_DECIMALS", o.xy_decimals);
    o.z_decimals = s.read_integer(p, "Z_DECIMALS", o.z_decimals);
    return o;
}

std::string polyline_name(const std::string& line)
{
    std::string name;
    for (const char c : polypro_after_tab(line)) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The name becomes part of a file name in polydata_file_name, so slashes and colons are
        // dropped: Bed 3/A gives Bed 3A. The test below 128 keeps other bytes out whatever the
        // locale.
        if (u < 128 && (std::isalnum(u) || c == ' ' || c == '-' || c == '.' || c == '_')) name += c;
    }
    return name;
}

bool parse_vertex_line(const std::string& line, xyz_point& vertex)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    double v[3];
    size_t start = tab + 1;
    for (int k = 0; k < 3; ++k) {
        // A start beyond the end means the field is missing. In a line of 14 characters with tabs
        // at 8 and 11, the fields are 9 to 10 and 12 to 13; the next start is 15, so the line
        // fails. Text after a third field is ignored.
        if (start > line.size()) return false;
        const size_t end = std::min(line.find('\t', start), line.size());
        if (!polypro_plain_number(line.substr(start, end - start), v[k])) return false;
        start = end + 1;
    }
    // Assigned only once all three numbers are read, so a failed line leaves vertex unchanged.
    vertex = {v[0], v[1], v[2]};
    return true;
}

std::string polydata_file_name(const polypro_options& o, const std::string& name)
{
    return (std::filesystem::path(o.output_folder) / (o.polyfit_prefix + name + ".txt")).string();
}

std::string polypro_object::xy(double v) const
{
    return format_real(options.xy_decimals, v);
}

std::string polypro_object::z(double v) const
{
    return format_real(options.z_decimals, v);
}

void polypro_object::attitude(const xyz_point& a, const xyz_point& b, const xyz_point& c, double& direction,
                              double& dip) const
{
    // Both helpers take dip before direction, the reverse of this method's own order.
    if (options.dip_direction)
        plane_from_three_points(a, b, c, dip, direction);
    else
        plane_attitude_from_points(a, b, c, dip, direction);
}

void polypro_object::write_row(polypro_sheet& sheet, const std::string& name, int colour, const xyz_point& a,
                               const xyz_point& b, const xyz_point& c, double direction, double dip)
{
    // Counting up first makes 1 the first row written and leaves row 0 alone. The last valid row
    // is row_count - 1, so with 10 rows, reaching row 10 grows the sheet to 20.
    ++row_;
    if (row_ >= sheet.row_count()) sheet.set_row_count(sheet.row_count() + 10);
    sheet.set_cell(1, row_, name);
    sheet.set_cell(2, row_, int_to_text(colour));
    int column = 3;
    // The three points fill columns 3 to 11, three each, which is why the attitude starts at the
    // fixed column 12.
    for (const xyz_point* p : {&a, &b, &c}) {
        sheet.set_cell(column++, row_, xy(p->x));
        sheet.set_cell(column++, row_, xy(p->y));
        sheet.set_cell(column++, row_, z(p->z));
    }
    sheet.set_cell(12, row_, format_real(1, direction));
    sheet.set_cell(13, row_, format_real(1, dip));
}

io_error polypro_object::process_polyline(polypro_sheet& sheet, const std::string& name,
                                          const std::vector<xyz_point>& p)
{
    const size_t n = p.size();
    // A plane needs three distinct vertices: the first, the last and the
    // middle one (n div 2, counted from 1) coincide for shorter lines.
    if (n < 3) {
        context_->status("Error: Polyline " + polypro_quoted(name) + " has fewer than 3 vertices; no plane computed.");
        return {};
    }
    const xyz_point& first = p.front();
    const xyz_point& last = p.back();
    const xyz_point& middle = p[n / 2 - 1];
    if (options.three_point) {
        double direction = 0, dip = 0;
        attitude(first, last, middle, direction, dip);
        write_row(sheet, name, options.three_point_color, first, last, middle, direction, dip);
    }
    if (!options.polyfit) return {};

    // The corners lie to the left and right of the line from first to last vertex, at
    // polyfit_distance. For a trace from 0, 0 to 0, 100 and a distance of 10, A is -10, 0, B is
    // 10, 0, C is -10, 100 and D is 10, 100. Their z stays 0 until the fit supplies it.
    const double a = azimuth_from_deltas(last.x - first.x, last.y - first.y);
    double lx, ly, rx, ry;
    point_at_azimuth(lx, ly, 0, 0, a - 90, options.polyfit_distance);
    point_at_azimuth(rx, ry, 0, 0, a + 90, options.polyfit_distance);
    xyz_point A{first.x + lx, first.y + ly, 0}, B{first.x + rx, first.y + ry, 0};
    xyz_point C{last.x + lx, last.y + ly, 0}, D{last.x + rx, last.y + ry, 0};

    // The trend object is not handed any points, so this polyline's vertices must be in place
    // before fit_order runs.
    control_points = p;
    {
        trend_object trend;
        // The coefficient file lives in the project folder (the user
        // folder when no project is open).
        const std::string folder = project_folder();
        trend.coefficient_file = (std::filesystem::path(folder.empty() ? user_folder : folder) / "Temp.cof").string();
        context_->status("Coefficient file name = " + polypro_quoted(trend.coefficient_file));
        // Only the first-order (planar) surface is used, so only it is
        // fitted: the higher orders would need more vertices than most
        // traces have.
        if (!trend.initialise_file() || !trend.fit_order(1)) {
            // A failed fit is reported but is not an error to run: a three-point row already
            // written stays and the next polyline follows.
            context_->status("Error: Unable to compute polynomial ...");
            return {};
        }
        // All four corners get their z from the same first-order surface, so their mean G lies on
        // it too. One attitude, from A, C and G, therefore serves all four triangles.
        for (xyz_point* q : {&A, &C, &D, &B}) q->z = trend.value_at(1, q->x, q->y);
    }
    const xyz_point G{(A.x + B.x + C.x + D.x) / 4, (A.y + B.y + C.y + D.y) / 4, (A.z + B.z + C.z + D.z) / 4};
    double direction = 0, dip = 0;
    attitude(A, C, G, direction, dip);
    write_row(sheet, name, options.polyfit_color, G, A, C, direction, dip);
    write_row(sheet, name, options.polyfit_color, G, C, D, direction, dip);
    write_row(sheet, name, options.polyfit_color, G, D, B, direction, dip);
    write_row(sheet, name, options.polyfit_color, G, B, A, direction, dip);

    if (options.polyfit_save) {
        const std::string file = polydata_file_name(options, name);
        context_->status("Saving polydata within " + polypro_quoted(file) + " ...");
        std::string text;
        const xyz_point* const points[] = {&G, &A, &C, &D, &B};
        for (const xyz_point* q : points)
            text += format_long_real(q->x) + "\t" + format_long_real(q->y) + "\t" + format_long_real(q->z) + "\r\n";
        // This error ends the whole run. The four triangle rows are already in the sheet, but
        // columns 14 to 17 are not yet filled.
        if (!write_file_safely(file, text).empty())
            return {io_error_code::cannot_write, "Cannot write the polydata file " + polypro_quoted(file) + "."};
    }

    // row_ still points at the last triangle, so only that row gets the midpoint between the first
    // and last vertices and their straight 3D distance, not the length along the trace.
    sheet.set_cell(14, row_, xy((first.x + last.x) / 2));
    sheet.set_cell(15, row_, xy((first.y + last.y) / 2));
    sheet.set_cell(16, row_, z((first.z + last.z) / 2));
    sheet.set_cell(17, row_, xy(distance_3d(first, last)));
    return {};
}

io_error polypro_object::run(polypro_sheet& sheet)
{
    const std::string& file = options.input_file;
    context_->status("Opening " + polypro_quoted(file) + " file ...");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {std::filesystem::exists(file) ? io_error_code::cannot_open : io_error_code::not_found,
                "Cannot open the polyline file " + polypro_quoted(file) + "."};
    std::string name;
    std::vector<xyz_point> vertices;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a CRLF line keeps its CR. Left there, it would end
        // up in the last coordinate field, which must hold nothing but the number.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The upper-case copy serves to find the marks in any case; names and numbers are taken
        // from the line as read.
        const std::string upper = polypro_upper(line);
        // Planes are computed only here, so vertices without a closing mark before the next
        // opening mark or the end of the file give no rows.
        if (upper.find("</POLYLINE>") != std::string::npos) {
            if (io_error e = process_polyline(sheet, name, vertices)) return e;
        } else if (upper.find("<POLYLINE>") != std::string::npos) {
            name = polyline_name(line);
            vertices.clear();
            context_->status("Polyline Name = " + polypro_quoted(name));
        } else if (upper.find("<VERTEX>") != std::string::npos) {
            xyz_point v;
            if (!parse_vertex_line(line, v))
                context_->status("Error: Bad Data: >" + upper + "< Skipping this point.");
            else if (static_cast<int>(vertices.size()) >= polyline_vertex_limit)
                context_->status("Error: Maximum polyline points exceeded.  Extra points ignored.");
            else
                vertices.push_back(v);
        }
    }
    // getline stops in the same way at the end of the file and on a read failure; bad tells the
    // two apart.
    if (in.bad()) return {io_error_code::cannot_read, "Cannot read the polyline file " + polypro_quoted(file) + "."};
    context_->status("Process complete.");
    return {};
}

io_error make_polypro(polypro_sheet& sheet, const polypro_options& options, run_context& context, int& rows_written)
{
    polypro_object run(options, context);
    const io_error e = run.run(sheet);
    // Set after a failed run as well, because the rows written before the error stay in the sheet.
    rows_written = run.rows_written();
    return e;
}
