/*
 * Converts a DLG text file into a 2D plot, or into a report of its header when the output name is
 * the report file in the user folder. The attribute table is loaded first, then a reader opens the
 * DLG file, takes the fixed sequence of header records, and walks the remaining records by their
 * first letter. The handlers for nodes and lines consume their own continuation records, so the
 * main loop next meets the start of another element. A stop requested through the text reader's
 * message callback is kept in one shared flag that the loops test, while a cancelled context ends
 * the main loop directly.
 */
#include "plotwindow/dlg_import.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/error_object.h"
#include "core/error_report.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/text_file_reader.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_format.h"

namespace {

// Counts entries, not lines: blank lines are passed before the test, so 300 entries load and one
// more makes the whole load fail.
constexpr size_t most_attributes = 300;

// One rule of the table: a major code with an inclusive range of minor codes. With minor_low 200
// and minor_high 210, minor code 210 still matches.
struct attribute_entry {
    int32_t major = 0;
    int32_t minor_low = 0;
    int32_t minor_high = 0;
    TLineTypeRec line_type;
};

// The entries of the attribute table; false (after its message) when the
// table cannot be read or holds too many entries.
bool load_attribute_table(const std::string& file, std::vector<attribute_entry>& entries, run_context& context)
{
    context.status("Loading attribute table from " + file + " ...");
    std::string bytes;
    if (!read_whole_file(file, bytes)) {
        context.error("Cannot open file \"" + file + "\".");
        return false;
    }
    // Each line is a copy because take_tab_token is called on it four times in a row to get major
    // code, low minor, high minor and line type. A number that cannot be read counts as 0.
    for (std::string line : split_lines(decode_file_text(bytes))) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (entries.size() == most_attributes) {
            context.error("Maximum attributes exceeded.");
            return false;
        }
        attribute_entry e;
        std::string field;
        take_tab_token(line, field);
        e.major = str_to_int_def(field, 0);
        take_tab_token(line, field);
        e.minor_low = str_to_int_def(field, 0);
        take_tab_token(line, field);
        e.minor_high = str_to_int_def(field, 0);
        take_tab_token(line, field);
        parse_line_type(field, e.line_type);
        // The order of the file is kept, and it matters: read_line_element takes the first entry
        // that matches, so a narrow range has to stand before a wider one that covers it.
        entries.push_back(e);
    }
    return true;
}

// Strips spaces only, not tabs. The tail goes first; a text of nothing but spaces is emptied
// there, and the second search then returns an empty string.
std::string trimmed(std::string text)
{
    const size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The width is a minimum, so the columns of the report line up only while the numbers fit:
// fixed(9, 2, 500000) gives "500000.00", which fills its nine places exactly, and a larger value
// pushes the rest of the row to the right.
std::string fixed(int width, int decimals, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
    return buffer;
}

struct control_point {
    double latitude = 0, longitude = 0, easting = 0, northing = 0;
};

// Filled by read_header in the order of the file's records and used only by report_text; the plot
// itself takes nothing from it.
struct dlg_header {
    std::string banner, name, date, scale, sectional;
    int32_t level = 0, reference_system = 0, zone = 0, units = 0;
    std::string resolution;
    int32_t transformation_parameters = 0, accuracy_records = 0, control_points = 0, categories = 0;
    // In file order, which report_text labels southwest, northwest, northeast, southeast.
    control_point corners[4];
};

// Zones 10 to 19 are looked up, six degrees apart: zone 14 takes index 4, which is -99. Any other
// zone gives -100.
double central_meridian(int32_t zone)
{
    static constexpr double meridians[] = {-123, -117, -111, -105, -99, -93, -87, -81, -75, -69};
    return zone >= 10 && zone <= 19 ? meridians[zone - 10] : -100;
}

// Codes are spelled out only where they are known here, reference system 1 and unit 2; other
// values are reported as "unknown". Lines end in CR LF whatever the DLG file uses.
std::string report_text(const dlg_header& h, bool fixed_records)
{
    std::string r = h.banner + "\r\n\r\n";
    if (fixed_records) r += "CD-ROM Format.\r\n\r\n";
    r += "Map Name ............................ " + h.name + "\r\n";
    r += "Map Date (original/photorevision) ... " + h.date + "\r\n";
    r += "Map Scale ........................... 1:" + h.scale + "\r\n";
    r += "Sectional Indicator ................. " + h.sectional + "\r\n";
    r += "DLG Level ........................... DLG/" + int_to_text(h.level) + "\r\n";
    r += std::string("Ground Reference System ............. ") + (h.reference_system == 1 ? "UTM" : "unknown") + "\r\n";
    r += "Ground Reference Zone ............... " + int_to_text(h.zone) + "\r\n";
    r += "Central Meridian (based on zone) .... " + int_to_text(static_cast<int64_t>(central_meridian(h.zone))) +
         "\r\n";
    r += std::string("Ground Reference Units .............. ") + (h.units == 2 ? "METERS" : "unknown") + "\r\n";
    r += "Resolution (0.001\") ................. " + h.resolution + "\r\n";
    r += "Transformation Parameters ........... " + int_to_text(h.transformation_parameters) + "\r\n";
    r += "Accuracy/Miscellaneous Records ...... " + int_to_text(h.accuracy_records) + "\r\n";
    r += "Control Points ...................... " + int_to_text(h.control_points) + "\r\n";
    r += "Number Of Categories ................ " + int_to_text(h.categories) + "\r\n";
    r += "\r\nControl Coordinates  Longitude  Latitude   Easting   Northing\r\n";
    r += "------------------- ----------- --------- --------- ----------\r\n";
    static const char* const labels[] = {" Southwest Corner  ", " Northwest Corner  ", " Northeast Corner  ",
                                         " Southeast Corner  "};
    for (int i = 0; i < 4; ++i) {
        const control_point& c = h.corners[i];
        r += std::string(labels[i]) + fixed(12, 6, c.longitude) + " " + fixed(9, 6, c.latitude) + " " +
             fixed(9, 2, c.easting) + " " + fixed(10, 2, c.northing) + "\r\n";
    }
    return r;
}

// Clamps a count read as a real to what the file can hold.
int64_t count_of(double value)
{
    // Written as a negated comparison so that a NaN also ends up as 0.
    if (!(value > 0)) return 0;
    // The cap comes before the rounding because llround has no defined result for a value beyond
    // 64 bits. Smaller values go to the nearest whole number, so 2.6 becomes 3.
    return value > 1e12 ? int64_t{1'000'000'000'000} : std::llround(value);
}

// Holds one conversion. Options, table and context are kept as references, so they must outlive
// the reader; Convert keeps the table as a local declared before it.
class dlg_reader {
public:
    dlg_reader(const dlg_import_options& options, const std::vector<attribute_entry>& table, run_context& context)
        : o_(options),
          table_(table),
          context_(context),
          in_([this](const std::string& message) {
              // The answer is kept in aborted_ as well as returned, because the reading loops of
              // this class test that flag to leave early.
              aborted_ = ask_to_abort(message);
              return aborted_;
          })
    {
    }

    // False after a failure, a cancel or an abort. After a cancel or an abort in the main loop the
    // plot is still finished, so the output then holds the lines written up to that point.
    bool run()
    {
        if (io_error e = in_.open_file(o_.dlg_file)) {
            context_.error(e);
            return false;
        }
        in_.set_comments(false);
        // Set before the first read, since even the header has to be cut into records when the
        // file has no line breaks.
        in_.set_fixed_record_mode(o_.no_line_breaks);
        context_.status("Reading header data ...");
        dlg_header h;
        if (!read_header(h)) {
            in_.close_file();
            return false;
        }
        // The names are compared without regard to case. This test comes before the diagram is
        // created, so a report never starts a plot.
        if (upper_case(o_.output_file) == upper_case(user_folder + "DLG.REP")) {
            const std::string failure = write_file_safely(o_.output_file, report_text(h, o_.no_line_breaks));
            in_.close_file();
            if (!failure.empty()) {
                context_.error("Cannot create file \"" + o_.output_file + "\". " + failure);
                return false;
            }
            return true;
        }
        try {
            out_ = std::make_unique<diagram_object>(1, o_.output_file);
        } catch (const std::exception& e) {
            context_.error(e.what());
            in_.close_file();
            return false;
        }
        context_.status("Reading polyline data ...");
        bool user_aborted = false;
        while (!aborted_) {
            in_.read_line();
            if (in_.end_of_file()) break;
            // Only N and L records are acted on. Other kinds, and records that belong to them,
            // fall through here one by one.
            if (!in_.current_line().empty()) {
                std::string kind;
                in_.read_field_upper(kind);
                if (kind == "N")
                    read_node();
                else if (kind == "L")
                    read_line_element();
            }
            // Events are handled before the cancel test, so that a cancel requested meanwhile is
            // seen on the same pass.
            pump_events();
            if (context_.cancelled()) {
                user_aborted = true;
                break;
            }
        }
        out_->finish(true, false, 1.0);
        out_.reset();
        in_.close_file();
        return !user_aborted && !aborted_;
    }

private:
    bool next_record() { in_.read_line(); return !in_.end_of_file(); }

    bool read_header(dlg_header& h)
    {
        // The banner is the only check of the format: the first record must contain "USGS"
        // somewhere.
        if (!next_record() || in_.current_line().find("USGS") == std::string_view::npos) {
            context_.error(o_.dlg_file + " is not a valid DLG file.");
            return false;
        }
        h.banner = trimmed(std::string(in_.current_line()));
        next_record();
        in_.copy_columns(1, 40, h.name);
        in_.copy_columns(42, 51, h.date);
        in_.copy_columns(53, 60, h.scale);
        in_.copy_columns(64, 66, h.sectional);
        h.name = trimmed(h.name), h.date = trimmed(h.date), h.scale = trimmed(h.scale);
        h.sectional = trimmed(h.sectional);
        next_record();  // record 3
        next_record();
        // The fields of the fourth record are taken in sequence, so these reads must keep their
        // order; each one starts where the one before it stopped.
        h.level = in_.read_integer();
        h.reference_system = in_.read_integer();
        h.zone = in_.read_integer();
        h.units = in_.read_integer();
        in_.read_field(h.resolution);
        h.transformation_parameters = in_.read_integer();
        h.accuracy_records = in_.read_integer();
        h.control_points = in_.read_integer();
        h.categories = in_.read_integer();
        // Records 5 to 10 are read over, which puts the four corner records at 11 to 14.
        for (int record = 5; record <= 10; ++record) next_record();
        for (control_point& c : h.corners) {
            next_record();
            std::string label;
            in_.read_field(label);
            c.latitude = in_.read_real();
            c.longitude = in_.read_real();
            c.easting = in_.read_real();
            c.northing = in_.read_real();
        }
        return !aborted_;
    }

    // Nothing of a node is plotted, but its records must be consumed, or the main loop would take
    // their contents for new elements.
    void read_node()
    {
        in_.read_integer();  // node id
        in_.read_real();
        in_.read_real();
        const int64_t lines = std::max<int32_t>(0, in_.read_integer());
        in_.read_integer();
        const int32_t attributes = in_.read_integer();
        // The line numbers stand twelve to a record, rounded up: 13 lines need (13 + 11) / 12 = 2
        // records, and 0 lines need none.
        for (int64_t i = 0; i < (lines + 11) / 12 && !aborted_; ++i)
            if (!next_record()) return;
        if (attributes > 0) next_record();
    }

    // Reads the counts, then the coordinates, then the attribute record, and only then decides
    // whether to plot. A line that is not wanted is still read to its end, which keeps the main
    // loop in step.
    void read_line_element()
    {
        for (int i = 0; i < 5; ++i) in_.read_integer();  // id, nodes, areas
        const int64_t pairs = count_of(in_.read_real());
        const int32_t attributes = in_.read_integer();
        in_.read_integer();
        std::vector<xy_point> points;
        for (int64_t i = 0; i < pairs && !aborted_; ++i) {
            // Three pairs stand in a record: 7 pairs fetch a new one at i = 0, 3 and 6. The end of
            // the file stops the loop, so a huge count cannot run on without data.
            if (i % 3 == 0 && !next_record()) break;
            xy_point p;
            p.x = in_.read_real();
            p.y = in_.read_real();
            points.push_back(p);
        }
        if (aborted_) return;
        // This type stays in force for a line without attributes and for one whose codes match no
        // entry.
        TLineTypeRec line_type = o_.undefined_line_type;
        bool matched = false;
        if (attributes > 0 && next_record()) {
            const int32_t major = in_.read_integer();
            const int32_t minor = in_.read_integer();
            for (const attribute_entry& e : table_) {
                if (e.major == major && e.minor_low <= minor && minor <= e.minor_high) {
                    line_type = e.line_type;
                    matched = true;
                    break;
                }
            }
            // Only a warning, although it goes through error(): the line may still be plotted
            // below.
            if (!matched && o_.warn_undefined)
                context_.error("Warning: " + int_to_text(major) + "/" + int_to_text(minor) + " not defined.");
        }
        // Plotted when the codes matched, when undefined lines are wanted, or when the line has no
        // attributes at all.
        if (!(matched || o_.plot_undefined || attributes <= 0)) return;
        // Colour 0 works as a switch in the table: lines with such a type are left out of the
        // plot.
        if (line_type.colour == 0) return;
        out_->points.Clear();
        for (const xy_point& p : points) {
            // The test is made point by point, with the bounds counted as inside; no crossing with
            // the edge of the box is worked out.
            if (o_.clip && !(p.x >= o_.clip_x_min && p.x <= o_.clip_x_max && p.y >= o_.clip_y_min &&
                             p.y <= o_.clip_y_max))
                continue;
            out_->points.Add(p);
        }
        out_->write_polyline(0, line_type, imported_polyline_fields(), true);
        out_->points.Clear();
    }

    const dlg_import_options& o_;
    const std::vector<attribute_entry>& table_;
    run_context& context_;
    bool aborted_ = false;
    askii_object in_;
    std::unique_ptr<diagram_object> out_;
};

} // namespace

bool Tdlg_to_quenmark_object::Convert(const dlg_import_options& options, run_context& context)
{
    context.status("Converting " + options.dlg_file + " DLG file to " + options.output_file + " Quenmark format ...");
    std::vector<attribute_entry> table;
    // Comes first even when only the header is to be reported, so a table that cannot be loaded
    // stops both kinds of output before the DLG file is opened.
    if (!load_attribute_table(options.attribute_table, table, context)) return false;
    dlg_reader reader(options, table, context);
    return reader.run();
}

bool Tdlg_to_quenmark_object::Convert(const dlg_import_options& options)
{
    return Convert(options, program_run_context());
}

// Looks for CR only, so a file with bare LF line ends gives true as well.
bool dlg_file_has_no_line_breaks(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    char buffer[65536];
    // The last block is usually short: read() then reports failure although bytes arrived, so
    // gcount() has to be tested too. The read after it delivers 0 bytes and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i)
            if (buffer[i] == '\r') return false;
    }
    return true;
}
