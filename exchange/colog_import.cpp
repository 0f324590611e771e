/*
 * Loads the columns of a COLOG text file into the Point table as the values of the current
 * borehole, replacing the points it had. The text is first parsed line by line into fixed-size
 * records in a temporary file, with the database untouched until the whole input has been read.
 * The records are then read back from last to first inside one transaction, and each value after
 * the depth goes to the point type at the same place in the track list. That list comes from the
 * visible columns of the Point tab, so the tab's column order decides where a file column ends up.
 */
#include "exchange/colog_import.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/number_text.h"
#include "core/real_conversion.h"
#include "core/run_context.h"
#include "exchange/exchange_options.h"
#include "exchange/routine_ids.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "platform/text_encoding.h"

namespace {

static_assert(std::endian::native == std::endian::little, "the temporary records are little-endian doubles");

// A record of the temporary file: the depth and up to 49 values. A field
// the line did not have is NaN, so that it gives no row.
constexpr int colog_record_fields = 50;
// One size for every record lets the import seek straight to record r at r * colog_record_size;
// with 8-byte doubles that is 400 bytes, so record 2 starts at byte 800.
constexpr size_t colog_record_size = colog_record_fields * sizeof(double);

// The temporary file, erased whenever the import ends.
struct colog_temp_file {
    std::string name;
    ~colog_temp_file()
    {
        if (!name.empty()) {
            std::error_code ec;
            // The error_code form reports a failed removal without throwing, which a destructor
            // must not do.
            std::filesystem::remove(name, ec);
        }
    }
};

// Rolled back unless committed.
struct colog_transaction {
    db_connection& connection;
    bool open;
    // open keeps whether BEGIN succeeded, so a transaction that never started is neither committed
    // nor rolled back.
    explicit colog_transaction(db_connection& c) : connection(c), open(c.execute("BEGIN IMMEDIATE")) {}
    bool commit()
    {
        if (!open) return false;
        open = false;
        return connection.execute("COMMIT");
    }
    ~colog_transaction()
    {
        if (open) connection.execute("ROLLBACK");
    }
};

} // namespace

// Splits a line at blanks and tabs, runs of them counting as one separator; a blank line gives an
// empty list.
std::vector<double> colog_line_values(const std::string& line)
{
    std::vector<double> values;
    size_t i = 0;
    // Fields past the 50th are ignored, which also keeps the caller's copy within its record
    // array.
    while (i < line.size() && values.size() < static_cast<size_t>(colog_record_fields)) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        std::string field = line.substr(i, end - i);
        i = end;
        // The files come from other machines: "." is the decimal point
        // whatever the locale, and "," groups thousands.
        std::string plain;
        // Dropping the commas turns "1,234.5" into "1234.5" before the conversion.
        for (char c : field)
            if (c != ',') plain += c;
        double value = undefined_value;
        // An unreadable field still takes its place in the list, so the fields after it keep their
        // column numbers.
        if (!convert_real_with_separator(plain, ".", value)) value = undefined_value;
        values.push_back(value);
    }
    return values;
}

// Returns point type ids in the order of the Point tab's columns, matching names in upper case. A
// column with no point type of its name adds no entry, so the next matching column moves up one
// place.
std::vector<int64_t> colog_track_list(Tdm& data)
{
    std::vector<std::pair<std::string, int64_t>> types;
    db_statement q = data.connection().prepare("SELECT PointTypeId, Name FROM PointType ORDER BY Name");
    while (q.valid() && q.next_row()) types.emplace_back(upper_case(q.text(1)), q.integer(0));

    TdmDict& dict = get_data_dictionary();
    dict.LocateTabSheet("Point");
    memory_data_set& columns = dict.cdTabColumn;
    std::vector<std::pair<int64_t, std::string>> visible;
    for (columns.first(); !columns.eof(); columns.next()) {
        // A null Visible counts as visible.
        if (!columns.is_null("Visible") && !columns.boolean("Visible")) continue;
        const std::string name = upper_case(columns.text("FieldName"));
        if (name == "DEPTH" || name == "X" || name == "Y" || name == "Z") continue;
        visible.emplace_back(columns.is_null("ColIndex") ? 0 : columns.integer("ColIndex"), name);
    }
    // The stable sort keeps columns with equal ColIndex in their table order, among them those
    // whose null index became 0.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int64_t> tracks;
    for (const auto& column : visible)
        for (const auto& [name, id] : types)
            if (name == column.second) {
                tracks.push_back(id);
                // Point types whose names differ only in case would both match; stopping at the
                // first keeps one track per column.
                break;
            }
    return tracks;
}

io_error run_colog_import(Tdm& data, const colog_options& options, run_context& context)
{
    const std::string& file = options.input_file;
    const int header_lines = options.header_lines;
    const double missing_value = options.missing_value;
    context.status("Reading data from " + file + " ...");

    db_record_set& location = data.qLocation;
    if (!location.active() || location.empty() || location.field("BhId").is_null())
        return {io_error_code::bad_value, "There is no current borehole to import \"" + file + "\" into."};
    const int64_t bh_id = location.field("BhId").as_integer();

    std::ifstream in(file, std::ios::binary);
    if (!in) return {io_error_code::not_found, "Cannot open the COLOG file \"" + file + "\"."};
    colog_temp_file temp;
    // Declared before the stream, so the stream is destroyed first and the file is closed when it
    // is removed.
    temp.name = make_temp_file_name("CologImp");
    std::fstream records(temp.name, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!records) return {io_error_code::cannot_write, "Cannot write the temporary file \"" + temp.name + "\"."};

    std::string line;
    for (int i = 0; i < header_lines && read_text_line(in, line); ++i) {
    }
    int largest = 0;
    int64_t count = 0;
    double record[colog_record_fields];
    while (read_text_line(in, line)) {
        const std::vector<double> values = colog_line_values(line);
        if (values.empty()) continue;  // a blank line is no depth
        std::fill(std::begin(record), std::end(record), std::numeric_limits<double>::quiet_NaN());
        std::copy(values.begin(), values.end(), record);
        // The longest line sets how many columns are looked at later; shorter lines are padded
        // with NaN.
        largest = std::max(largest, static_cast<int>(values.size()));
        records.write(reinterpret_cast<const char*>(record), colog_record_size);
        if (!records) return {io_error_code::cannot_write, "Cannot write the temporary file \"" + temp.name + "\"."};
        ++count;
    }
    // Reaching the end of the file does not set bad(), so only a real read error stops the import
    // here.
    if (in.bad()) return {io_error_code::cannot_read, "Cannot read the COLOG file \"" + file + "\"."};

    db_connection& connection = data.connection();
    const std::vector<int64_t> tracks = colog_track_list(data);
    // From here an early return rolls back through the destructor, which brings the deleted points
    // back.
    colog_transaction transaction(connection);
    auto database_failure = [&] {
        return io_error{io_error_code::cannot_write,
                        "The P-Data of \"" + file + "\" could not be stored: " + connection.last_error()};
    };
    if (!transaction.open) return database_failure();
    db_statement remove = connection.prepare("DELETE FROM [Point] WHERE BhId = ?1");
    if (!remove.valid()) return database_failure();
    remove.bind(1, bh_id);
    if (!remove.run()) return database_failure();
    db_statement insert =
        connection.prepare("INSERT INTO [Point] (PointTypeId, BhId, Depth, [Value]) VALUES (?1, ?2, ?3, ?4)");
    if (!insert.valid()) return database_failure();

    context.status("Reversing " + int_to_text_grouped(count) + " records ...");
    records.flush();
    // With count 3 the records are read as 2, 1, 0 and progress goes 1/3, 2/3, 1; with count 0 the
    // loop, and its division by count, is skipped.
    for (int64_t r = count - 1; r >= 0; --r) {
        records.seekg(static_cast<std::streamoff>(r) * static_cast<std::streamoff>(colog_record_size));
        records.read(reinterpret_cast<char*>(record), colog_record_size);
        if (!records) return {io_error_code::cannot_read, "Cannot read the temporary file \"" + temp.name + "\"."};
        // k is the file's column counted from 1, the depth being column 1: column 2 is record[1]
        // and goes to tracks[0], column 3 is record[2] and goes to tracks[1]. Columns beyond the
        // track list are dropped.
        for (int k = 2; k <= largest; ++k) {
            const size_t track = static_cast<size_t>(k - 2);
            if (track >= tracks.size()) break;
            double value = record[k - 1];
            if (std::isnan(value)) continue;
            // The comparison is strict: -10000 becomes missing_value, while -9999 is stored as it
            // stands.
            if (value < -9999) value = missing_value;
            // The one prepared statement serves every row, so it is reset before new values are
            // bound.
            insert.reset();
            insert.bind(1, tracks[track]).bind(2, bh_id).bind(3, record[0]).bind(4, value);
            if (!insert.run()) return database_failure();
        }
        context.progress(static_cast<double>(count - r) / static_cast<double>(count));
    }
    if (!transaction.commit()) return database_failure();

    // Reached only after the commit, so an import that failed earlier leaves the flag as it was.
    location.edit();
    location.field("NeedXYZCalc").set_boolean(true);
    if (!location.post()) {
        const std::string reason = location.last_error();
        // Cancelling drops the pending edit; the reason is fetched first, and a refused post
        // without one does not fail the import.
        location.cancel();
        if (!reason.empty()) return {io_error_code::cannot_write, reason};
    }
    return {};
}

void register_colog_import()
{
    // Without a project database there is nothing to import into.
    register_routine(routine::import_colog, [](const colog_options& options, run_context& context) {
        return dm ? run_colog_import(*dm, options, context) : io_error{};
    });
}
