/*
 * Reads GPS logs into a datasheet, one grid row per accepted record below titles in row 0. A
 * binary log passes through TDelormeReader, which checks the size and hands out fixed blocks, and
 * then decode_delorme_record; a text export is split into lines, tab fields and blank-separated
 * tokens. Both paths give longitude and latitude to one gps_utm_converter per file, whose
 * automatic zone is settled by the first usable point and then kept. Positions that cannot be
 * converted are stored as undefined_value, while failures of the file itself come back as an
 * io_error.
 */
#include "datasheet/gps_import.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "commands/command_table.h"
#include "core/error_object.h"
#include "core/map_projections.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/status.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_options.h"
#include "datasheet/import_rules.h"
#include "platform/text_encoding.h"

namespace {

// The bytes are put together from the highest (p[7]) down, so the result does not depend on the
// byte order of the machine. Six zero bytes followed by F0 3F give the bits 3FF0000000000000,
// which is 1.0. memcpy moves the bits into the double without breaking the aliasing rules.
double delorme_le_double(const unsigned char* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Each byte is widened to 32 unsigned bits before its shift; otherwise p[3] << 24 would be worked
// out in signed int. The bytes 01 02 00 00 give 1 + 512 = 513.
uint32_t delorme_le_uint32(const unsigned char* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The zone of a whole file: from the first point converted when automatic.
struct gps_utm_converter {
    int ellipsoid;
    bool automatic;
    int zone;
    bool metric;
    // Set once the automatic zone has been chosen; from then on zone stays fixed for the rest of
    // the file.
    bool zone_taken = false;

    bool convert(double longitude, double latitude, double& easting, double& northing)
    {
        // Only the first finite longitude picks the zone, so a track that crosses a zone boundary
        // keeps one continuous set of eastings. A NaN or infinite longitude is passed over here
        // and leaves the choice to a later point.
        if (automatic && !zone_taken && std::isfinite(longitude)) {
            zone = utm_zone_from_longitude(longitude);
            zone_taken = true;
        }
        // latlon_to_utm also reports a band, zone and meridian; no caller here needs them, so they
        // are dropped.
        std::string band;
        int out_zone = 0, meridian = 0;
        return latlon_to_utm(ellipsoid, false, zone, longitude, latitude, metric, easting, northing, band, out_zone,
                             meridian);
    }
};

// Fields that a tab follows, counted from 1 (element 0 unused).
std::vector<std::string_view> garmin_tab_fields(std::string_view line)
{
    std::vector<std::string_view> fields{std::string_view()};
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // Text after the last tab is not a field: "a", tab, "b", tab, "c" gives the empty element 0,
    // then "a" and "b". Field k is therefore present exactly when k < size(). The views point into
    // the caller's line, which must outlive them.
    return fields;
}

// A run of blanks counts as one separator, and leading or trailing blanks give no empty token.
// Only the space character separates. The tokens are views into text and are valid only as long as
// it is.
std::vector<std::string_view> garmin_blank_tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

// Strips control characters as well as blanks from both ends. The cast to unsigned char matters:
// where char is signed, bytes above 127, as in UTF-8 text, would be negative and be trimmed too.
std::string garmin_trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return std::string(text);
}

// A converted position: easting and northing, or the undefined value for
// both when a coordinate could not be read or converted.
void garmin_write_position(datasheet_grid& grid, int row, int easting_column, double longitude, double latitude,
                    gps_utm_converter& utm)
{
    double e = undefined_value, n = undefined_value;
    // The undefined tests come first, so an unreadable coordinate never reaches convert and cannot
    // settle the automatic zone for the file.
    if (longitude == undefined_value || latitude == undefined_value || !utm.convert(longitude, latitude, e, n))
        e = n = undefined_value;
    set_import_real(grid, easting_column, row, e, 1);
    set_import_real(grid, easting_column + 1, row, n, 2);
}

} // namespace

// The size is asked of the file system, not the stream. When that fails, size_ keeps its -1, which
// callers see as file_size() < 0.
TDelormeReader::TDelormeReader(const std::string& file_name) : file_name_(file_name)
{
    stream_.open(file_name, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file_name, ec);
    if (!ec) size_ = static_cast<int64_t>(size);
}

// An unknown size gives a count of 0 and false. With 120 bytes the count is 2 and the result
// false, as 8 bytes are left over.
bool TDelormeReader::record_count(int64_t& count)
{
    count = size_ < 0 ? 0 : size_ / record_size;
    return size_ >= 0 && size_ % record_size == 0;
}

// Records are read in sequence with no seeking. A short read puts the stream into a failed state,
// so later calls return false as well.
bool TDelormeReader::read_record(unsigned char* buffer)
{
    stream_.read(reinterpret_cast<char*>(buffer), record_size);
    return stream_.gcount() == record_size;
}

// Picks the fields at fixed offsets; the last one read ends at byte 51, and bytes 0 to 7 and 40 to
// 47 are not used. The caller must pass a full record.
delorme_record decode_delorme_record(const unsigned char* b)
{
    delorme_record r;
    r.latitude = delorme_le_double(b + 8);
    r.longitude = delorme_le_double(b + 16);
    r.elevation = delorme_le_double(b + 24);
    r.heading = delorme_le_double(b + 32);
    r.time = delorme_le_uint32(b + 48);
    return r;
}

std::string delorme_time_text(uint32_t seconds, double gmt_offset_hours, const std::string& pattern)
{
    // The offset is rounded to whole milliseconds, so fractions of an hour work: 5.5 becomes
    // 19800000. An offset that is NaN or infinite counts as 0, since converting it to an integer
    // would be undefined.
    const int64_t offset_ms = std::isfinite(gmt_offset_hours)
                                  ? static_cast<int64_t>(std::nearbyint(gmt_offset_hours * 3600000.0))
                                  : 0;
    // The offset is already in the milliseconds, so the time is formatted as UTC; the local zone
    // of the machine must not shift it again.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(TDelormeReader::unix_time_to_datetime(seconds) + offset_ms,
                                                       QTimeZone::utc());
    const QString format = pattern.empty() ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QString::fromStdString(pattern);
    return t.toString(format).toStdString();
}

io_error import_delorme_log(const std::string& file, bool include_time, const std::string& time_format,
                            double gmt_offset, bool include_lon_lat, bool include_utm, int ellipsoid,
                            bool automatic_zone, int zone, bool metric, double x_offset, double y_offset,
                            bool include_elevation, bool include_heading, datasheet_grid& grid,
                            run_context& context)
{
    import_busy_scope busy(context, "Importing data from " + file + " ...");
    std::error_code ec;
    // A blank or missing file name is no error: the grid stays as it is and the import counts as
    // done.
    if (file.empty() || !std::filesystem::exists(file, ec)) return {};
    TDelormeReader reader(file);
    // On some platforms a directory can be opened as a stream, hence the separate test.
    // read_import_bytes is called here for the text of its error alone.
    if (!reader.is_open() || std::filesystem::is_directory(file, ec))
        return {io_error_code::cannot_open, read_import_bytes(file).error.text};
    if (reader.file_size() < 0)
        return {io_error_code::cannot_read, "ERROR: \"" + file + "\" not open for reading."};
    int64_t count = 0;
    // The size is checked before any title is written, so a file of the wrong length leaves the
    // grid unchanged.
    if (!reader.record_count(count))
        return {io_error_code::bad_format, "Error: Invalid file size: " + int_to_text_grouped(reader.file_size())};
    // Columns are dealt out from the left to the chosen items only, and 0 marks an item left out.
    // (column += 2) - 2 reserves a pair and yields its first column. Without time but with the
    // other four items, longitude is in 1, easting in 3, elevation in 5 and heading in 6.
    int column = 1;
    const int time_col = include_time ? column++ : 0;
    const int lon_col = include_lon_lat ? (column += 2) - 2 : 0;
    const int east_col = include_utm ? (column += 2) - 2 : 0;
    const int elev_col = include_elevation ? column++ : 0;
    const int head_col = include_heading ? column++ : 0;
    if (time_col) grid.SetCell(time_col, 0, "Time");
    if (lon_col) set_import_titles(grid, lon_col, {"Longitude", "Latitude"});
    if (east_col) set_import_titles(grid, east_col, {"Easting", "Northing"});
    if (elev_col) grid.SetCell(elev_col, 0, "Elevation");
    if (head_col) grid.SetCell(head_col, 0, "Heading");

    gps_utm_converter utm{ellipsoid, automatic_zone, zone, metric};
    unsigned char buffer[TDelormeReader::record_size];
    int row = 0;
    for (int64_t i = 1; i <= count; ++i) {
        // A record that cannot be read is reported by its number and uses up no row, so the rows
        // stay contiguous while i and row drift apart.
        if (!reader.read_record(buffer)) {
            context.error("Error: Bad record #" + int_to_text_grouped(i));
            continue;
        }
        const delorme_record r = decode_delorme_record(buffer);
        ++row;
        ensure_import_row(grid, row);
        if (time_col) grid.SetCell(time_col, row, delorme_time_text(r.time, gmt_offset, time_format));
        if (lon_col) {
            set_import_real(grid, lon_col, row, r.longitude, 6);
            set_import_real(grid, lon_col + 1, row, r.latitude, 6);
        }
        if (east_col) {
            double e = undefined_value, n = undefined_value;
            // The offsets are added only to a converted position; added to undefined_value they
            // would turn it into an ordinary-looking number.
            if (utm.convert(r.longitude, r.latitude, e, n)) {
                e += x_offset;
                n += y_offset;
            } else {
                e = n = undefined_value;
            }
            set_import_real(grid, east_col, row, e, 1);
            set_import_real(grid, east_col + 1, row, n, 1);
        }
        if (elev_col) set_import_real(grid, elev_col, row, r.elevation, 1);
        if (head_col) set_import_real(grid, head_col, row, r.heading, 1);
        busy.progress(static_cast<double>(i) / static_cast<double>(count));
    }
    return {};
}

// Only the first character is looked at for a hemisphere letter: "N45.5" is read as 45.5,
// "W122.25" as -122.25, and "45.5" as it stands. On false the callers store undefined_value
// themselves.
bool garmin_coordinate(std::string_view token, double& degrees)
{
    if (token.empty()) return false;
    std::string text(token);
    const char first = text[0];
    if (first == 'N' || first == 'E' || first == 'n' || first == 'e')
        text.erase(0, 1);
    else if (first == 'S' || first == 'W' || first == 's' || first == 'w')
        text[0] = '-';
    return parse_file_real(text, degrees);
}

// The first token, the date, is skipped and the second is taken as the clock. Without a second
// token the result is empty. The parts are written without leading zeros: "1/2/2006 12:05:00 AM"
// becomes "0:5:0".
std::string garmin_time_text(const std::string& field)
{
    const std::vector<std::string_view> tokens = garmin_blank_tokens(field);
    if (tokens.size() < 2) return {};
    int64_t parts[3] = {0, 0, 0};
    std::string_view clock = tokens[1];
    // At most three parts are read. One that is missing or no number counts as 0, so "3:45" gives
    // 3, 45 and 0.
    for (int k = 0; k < 3 && !clock.empty(); ++k) {
        const std::size_t colon = clock.find(':');
        const std::string_view piece = clock.substr(0, colon);
        if (!parse_file_integer(piece, parts[k])) parts[k] = 0;
        clock = colon == std::string_view::npos ? std::string_view() : clock.substr(colon + 1);
    }
    const std::size_t after = field.find(tokens[1]) + tokens[1].size();
    const std::string rest = upper_case(field.substr(std::min(after, field.size())));
    // 12 PM stays 12 and 12 AM becomes 0. Hours from 13 up are not changed by PM, so a 24-hour
    // clock with a marker is not shifted twice.
    if (rest.find("PM") != std::string::npos) {
        if (parts[0] >= 1 && parts[0] <= 11) parts[0] += 12;
    } else if (rest.find("AM") != std::string::npos) {
        if (parts[0] == 12) parts[0] = 0;
    }
    return int_to_text(parts[0]) + ":" + int_to_text(parts[1]) + ":" + int_to_text(parts[2]);
}

io_error import_garmin_text(const std::string& file, bool import_waypoints, int ellipsoid, bool metric, int zone,
                            bool automatic_zone, datasheet_grid& grid, run_context& context)
{
    import_busy_scope busy(context, "Loading " + file + " file into memory ...");
    io_result<std::vector<std::string>> read = read_import_lines(file);
    // A file that cannot be read ends the import before the titles are written.
    if (!read) return read.error;
    const std::vector<std::string>& lines = read.value;
    context.status("Parsing " + int_to_text(static_cast<int64_t>(lines.size())) + " lines of text ...");
    busy.progress(0);
    if (import_waypoints)
        set_import_titles(grid, 1, {"ID", "Description", "Easting", "Northing", "Elevation", "Longitude", "Latitude"});
    else
        set_import_titles(grid, 1, {"Time", "Easting", "Northing", "Elevation", "Longitude", "Latitude"});

    gps_utm_converter utm{ellipsoid, automatic_zone, zone, metric};
    // Only the first token counts, so "312 m" is read as 312 and the unit is ignored. The number
    // is taken as metres and turned into feet when metric is off. An empty or unreadable field
    // gives undefined_value.
    auto altitude_of = [metric](std::string_view field) {
        const std::vector<std::string_view> tokens = garmin_blank_tokens(field);
        double metres = undefined_value;
        if (tokens.empty() || !parse_file_real(tokens[0], metres)) return undefined_value;
        return metric ? metres : metres * us_survey_feet_per_metre;
    };
    int row = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        busy.progress(static_cast<double>(i) / static_cast<double>(lines.size()));
        // f holds views into this trimmed copy, so line must live as long as f does within the
        // pass.
        const std::string line = garmin_trimmed(lines[i]);
        const std::vector<std::string_view> f = garmin_tab_fields(line);
        // Lines may have fewer fields than expected; an index past the end gives an empty field
        // instead of reading out of range.
        auto field = [&f](std::size_t k) { return k < f.size() ? f[k] : std::string_view(); };
        if (import_waypoints) {
            // Waypoint lines are known by their start, trackpoint lines below by the word anywhere
            // in them. Other lines, such as headings, take no row.
            if (line.compare(0, 8, "Waypoint") != 0) continue;
            const std::vector<std::string_view> pos = garmin_blank_tokens(field(5));
            double latitude = 0, longitude = 0;
            if (pos.size() > 0 && !garmin_coordinate(pos[0], latitude)) latitude = undefined_value;
            if (pos.size() > 1 && !garmin_coordinate(pos[1], longitude)) longitude = undefined_value;
            ++row;
            ensure_import_row(grid, row);
            grid.SetCell(1, row, std::string(field(2)));
            grid.SetCell(2, row, std::string(field(3)));
            garmin_write_position(grid, row, 3, longitude, latitude, utm);
            if (f.size() > 6)
                set_import_real(grid, 5, row, altitude_of(field(6)), 0);
            else
                grid.SetCell(5, row, "");
            set_import_real(grid, 6, row, longitude, 6);
            set_import_real(grid, 7, row, latitude, 6);
        } else {
            if (line.find("Trackpoint") == std::string::npos) continue;
            const std::vector<std::string_view> pos = garmin_blank_tokens(field(2));
            // A trackpoint without both latitude and longitude is skipped before row is advanced,
            // so it leaves no gap.
            if (pos.size() < 2) continue;
            double latitude = 0, longitude = 0;
            if (!garmin_coordinate(pos[0], latitude)) latitude = undefined_value;
            if (!garmin_coordinate(pos[1], longitude)) longitude = undefined_value;
            ++row;
            ensure_import_row(grid, row);
            grid.SetCell(1, row, garmin_time_text(std::string(field(3))));
            garmin_write_position(grid, row, 2, longitude, latitude, utm);
            set_import_real(grid, 4, row, f.size() > 4 ? altitude_of(field(4)) : 0.0, 0);
            set_import_real(grid, 5, row, longitude, 6);
            set_import_real(grid, 6, row, latitude, 6);
        }
    }
    return {};
}

bool run_delorme_import(datasheet_grid& grid)
{
    const delorme_options o = read_delorme_options();
    // The arguments go by position, and bool and int convert into each other silently. The order
    // after ellipsoid is automatic_zone, zone, metric here but metric, zone, automatic_zone in the
    // Garmin call, so a swap would still compile.
    return take_shown_outcome(import_delorme_log(o.input_file, o.include_time, o.time_format, o.gmt_offset,
                                                 o.include_lon_lat, o.include_utm, o.ellipsoid, o.automatic_zone,
                                                 o.zone, o.metric, o.x_offset, o.y_offset, o.include_elevation,
                                                 o.include_heading, grid, program_run_context()));
}

bool run_garmin_text_import(datasheet_grid& grid)
{
    const garmin_text_options o = read_garmin_text_options();
    return take_shown_outcome(
        import_garmin_text(o.input_file, o.import_waypoints, o.ellipsoid, o.metric, o.zone, o.automatic_zone, grid,
                           program_run_context()));
}
