#include "diagramprograms/sheet_transfers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "boreholedb/borehole_path.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "boreholedb/database_structure.h"
#include "boreholedb/db_sheets.h"
#include "boreholedb/sheet_queries.h"
#include "commands/program_routines.h"
#include "core/number_text.h"
#include "core/real_conversion.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/table_numbers.h"
#include "diagramprograms/aquifer_fracture_options.h"
#include "diagramprograms/routine_ids.h"
#include "gridtools/sheet_access.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

// ---- The lithology value table ----

const lith_value_entry* lith_value_table::find(const std::string& name) const
{
    const auto it = index_.find(upper_case(name));
    return it == index_.end() ? nullptr : &entries[it->second];
}

lith_value_table parse_lith_value_table(std::string_view bytes)
{
    lith_value_table table;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    const std::vector<std::string> lines = split_lines(decode_file_text(bytes));
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const std::string& line = lines[i];
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            std::string rest = line;
            trim_text(rest);
            if (!rest.empty())
                table.problems.push_back("Line " + std::to_string(number) + ": no TAB between the name and the value.");
            continue;
        }
        lith_value_entry entry;
        entry.line = number;
        entry.name = line.substr(0, tab);
        trim_text(entry.name);
        std::string value = line.substr(tab + 1);
        trim_text(value);
        if (!value.empty()) {
            entry.has_value = convert_real_with_separator(value, ".", entry.value) && std::isfinite(entry.value);
            if (!entry.has_value)
                table.problems.push_back("Line " + std::to_string(number) + ": the value \"" + value +
                                         "\" is not a number.");
        }
        // The first line of a name counts.
        if (table.index_.emplace(upper_case(entry.name), table.entries.size()).second)
            table.entries.push_back(std::move(entry));
    }
    return table;
}

io_result<lith_value_table> read_lith_value_table(const std::string& file)
{
    std::string bytes;
    if (file.empty()) return io_error(io_error_code::not_found, "No lithology value table is named.");
    if (!read_whole_file(file, bytes))
        return io_error(io_error_code::cannot_open, "Cannot read the lithology value table [" + file + "].");
    return parse_lith_value_table(bytes);
}

int column_kind_of_field(const TAbstractDbWex& sheet, const std::string& field)
{
    switch (sheet.kind_of(field)) {
    case sheet_cell_kind::symbol: return 5;
    case sheet_cell_kind::pattern: return 4;
    case sheet_cell_kind::colour: return 6;
    case sheet_cell_kind::raster_file: return 8;
    default: return -1;
    }
}

namespace sheet_transfers {

namespace {

// A failure that ends a transfer, with the text the user reads.
class transfer_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The writes of one command: a savepoint released at the end whatever
// happened, so that what was written before an error stays (and a
// caller's own transaction, if any, takes the writes in).
class kept_transaction {
public:
    explicit kept_transaction(db_connection& connection) : connection_(connection)
    {
        if (!connection_.execute("SAVEPOINT sheet_transfer")) throw transfer_failure(connection_.last_error());
    }
    // The reason the writes could not be kept, empty when they were.
    std::string release()
    {
        if (released_) return {};
        released_ = true;
        return connection_.execute("RELEASE sheet_transfer") ? std::string() : connection_.last_error();
    }
    ~kept_transaction() { release(); }
    kept_transaction(const kept_transaction&) = delete;
    kept_transaction& operator=(const kept_transaction&) = delete;

private:
    db_connection& connection_;
    bool released_ = false;
};

// Runs the body of a transfer on the open project: the rows it reports
// as skipped are told in one warning, and an error that ends it is given
// back (so is a project that is not open).
io_error run_transfer(run_context& context, bool writes,
                      const std::function<void(Tdm&, std::vector<std::string>&)>& body)
{
    Tdm* data = dm.get();
    if (!data || !data->connection().is_open() || !data->qLocation.active())
        return {io_error_code::not_found, "The project database is not open."};
    std::vector<std::string> problems;
    std::string failure;
    try {
        std::optional<kept_transaction> transaction;
        if (writes) transaction.emplace(data->connection());
        try {
            body(*data, problems);
        } catch (const std::exception& e) {
            failure = e.what();
            // A borehole whose post was refused is not left half edited.
            if (data->qLocation.editing()) data->qLocation.cancel();
        }
        if (transaction) {
            const std::string kept = transaction->release();
            if (!kept.empty()) failure += (failure.empty() ? "" : "\n") + kept;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
        context.warn(text);
    }
    if (!failure.empty()) return {io_error_code::cannot_write, failure};
    return {};
}

db_statement prepared(db_connection& db, const std::string& sql)
{
    db_statement s = db.prepare(sql);
    if (!s.valid()) throw transfer_failure(db.last_error());
    return s;
}

void run_statement(db_connection& db, db_statement& s)
{
    if (!s.run()) throw transfer_failure(db.last_error());
    s.reset();
}

// A column value of the current statement row as the record sets hold it.
db_value column_db_value(const db_statement& s, int col)
{
    switch (s.stored_as(col)) {
    case db_statement::storage::null: return std::monostate{};
    case db_statement::storage::integer: return s.integer(col);
    case db_statement::storage::real: return s.real(col);
    default: return s.text(col);
    }
}

double real_of(const db_value& v)
{
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* t = std::get_if<std::string>(&v)) return str_to_real_def(*t, 0);
    return 0;
}

struct strat_type {
    int64_t id = 0;
    std::string name;
};

// Every stratigraphic type in ascending G-Value.
std::vector<strat_type> strat_types_by_g_value(Tdm& data)
{
    std::vector<strat_type> types;
    const std::unique_ptr<db_record_set> q = data.OpenStratTypes(1, "G-Value");
    if (!q) return types;
    for (q->first(); !q->eof(); q->next()) types.push_back({q->field("StratTypeId").as_integer(), q->field("Name").as_text()});
    return types;
}

// The boreholes of the list by name, the name compared without regard to
// case (the first of two names that differ only in case counts).
class borehole_names {
public:
    explicit borehole_names(db_record_set& list) : list_(list)
    {
        const int name = list.field_index("Name");
        const int key = list.field_index("BhId");
        if (name < 0 || key < 0) throw transfer_failure("The borehole list has no Name or BhId field.");
        for (list.first(); !list.eof(); list.next())
            if (!list.field(name).is_null()) add(list.field(name).as_text(), list.field(key).as_integer());
    }
    // Makes the borehole of the name current; false when there is none.
    bool locate(const std::string& name)
    {
        const auto it = ids_.find(upper_case(name));
        return it != ids_.end() && list_.goto_bookmark(it->second);
    }
    void add(const std::string& name, int64_t id) { ids_.emplace(upper_case(name), id); }

private:
    db_record_set& list_;
    std::unordered_map<std::string, int64_t> ids_;
};

// The borehole list's controls off while a transfer walks it.
struct list_controls_off {
    db_record_set& list;
    explicit list_controls_off(db_record_set& l) : list(l) { list.disable_controls(); }
    ~list_controls_off() { list.enable_controls(); }
};

std::string cell_place(int row, int column, const std::string& title)
{
    return "Row " + std::to_string(row) + ", column " + std::to_string(column) +
           (title.empty() ? std::string() : " (" + title + ")");
}

bool blank_text(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// A number cell of the datasheet. Sheets travel between machines of
// different locales, so a cell is read as the file-number text, or as a
// number typed with a locale's separators only where that reading is the
// only one ("250,5" is 250.5 anywhere; "1,250" may be 1250 or 1.25 and is
// no number). Values past the plausible range are refused as well.
struct sheet_number {
    enum { empty, number, refused } state = empty;
    double value = 0;
    std::string reason; // why it was refused
};
sheet_number read_sheet_number(const std::string& text)
{
    sheet_number out;
    double v = 0;
    switch (read_table_number_field(text, v)) {
    case table_number_field::empty: return out;
    case table_number_field::ambiguous:
        out.state = sheet_number::refused;
        out.reason = "\"" + text + "\" reads as two different numbers under the point and comma locales";
        return out;
    case table_number_field::not_a_number:
        out.state = sheet_number::refused;
        out.reason = "\"" + text + "\" is not a number";
        return out;
    case table_number_field::number: break;
    }
    if (!plausible_coordinate(v)) {
        out.state = sheet_number::refused;
        out.reason = "\"" + text + "\" is outside the plausible range of " +
                     format_file_real(0, -largest_plausible_coordinate) + " to " +
                     format_file_real(0, largest_plausible_coordinate);
        return out;
    }
    out.state = sheet_number::number;
    out.value = v;
    return out;
}

// A number cell as a field value: null when empty, the number, nothing
// when it is refused.
std::optional<db_value> sheet_real(const std::string& text, std::string* reason = nullptr)
{
    const sheet_number n = read_sheet_number(text);
    if (n.state == sheet_number::refused) {
        if (reason) *reason = n.reason;
        return std::nullopt;
    }
    if (n.state == sheet_number::empty) return db_value{};
    return db_value{n.value};
}

// An integer cell: null when empty, the number, nothing when it is not
// one.
std::optional<db_value> sheet_integer(const std::string& text)
{
    if (blank_text(text)) return db_value{};
    int32_t v = 0;
    int status = 0;
    parse_integer_cell(text, v, status);
    if (status == -1) return std::nullopt;
    return db_value{int64_t{v}};
}

// The coordinate cells of a row (Easting, Northing, Elevation), or
// nothing when one of them is not a number (listed in problems).
struct sheet_coordinates {
    db_value easting, northing, elevation;
};
std::optional<sheet_coordinates> read_coordinates(const datasheet_grid& grid, int row, int first_column,
                                                  std::vector<std::string>& problems)
{
    static const char* const names[] = {"Easting", "Northing", "Elevation"};
    db_value values[3];
    for (int i = 0; i < 3; ++i) {
        const std::string& text = grid.Cell(first_column + i, row);
        std::string reason;
        const std::optional<db_value> v = sheet_real(text, &reason);
        if (!v) {
            problems.push_back(cell_place(row, first_column + i, names[i]) + ": " + reason + "; the row was skipped.");
            return std::nullopt;
        }
        values[i] = *v;
    }
    return sheet_coordinates{values[0], values[1], values[2]};
}

// Edits the borehole of the name, or inserts one (with the name and the
// fields new_row sets) when the list has none.
void edit_or_insert(db_record_set& list, borehole_names& names, const std::string& name,
                    const std::function<void()>& new_row)
{
    if (names.locate(name)) {
        list.edit();
        return;
    }
    list.append();
    list.field("Name").set(name);
    if (new_row) new_row();
}

// Posts the borehole and gives its BhId.
int64_t post_borehole(db_record_set& list, borehole_names& names, const std::string& name)
{
    if (!list.post()) throw transfer_failure(list.last_error().empty() ? "Could not post the Location record."
                                                                       : list.last_error());
    const db_field key = list.field("BhId");
    if (key.is_null()) throw transfer_failure("Could not locate Location record.");
    names.add(name, key.as_integer());
    return key.as_integer();
}

// The depth along a borehole at which its path reaches an elevation: the
// sheet holds elevations (BM_2_GU writes the computed Z of each contact),
// the table depths measured along the hole. A borehole without a survey
// is vertical, so the depth is the collar elevation less the elevation;
// along a surveyed path the depth is found where the path's Z meets it.
class depth_along_path {
public:
    depth_along_path(double collar, std::unique_ptr<TWorm> path) : collar_(collar), path_(std::move(path)) {}
    double depth_of(double elevation) const
    {
        if (!path_ || elevation >= collar_) return collar_ - elevation;
        // Z falls along a hole that goes down; the bracket grows until
        // the path is below the elevation, then is halved.
        double low = 0, high = std::max(1.0, collar_ - elevation);
        for (int i = 0; i < 64 && z_at(high) > elevation; ++i) high *= 2;
        if (z_at(high) > elevation) return collar_ - elevation;
        for (int i = 0; i < 200 && high - low > 1e-9 * std::max(1.0, high); ++i) {
            const double mid = 0.5 * (low + high);
            (z_at(mid) > elevation ? low : high) = mid;
        }
        return 0.5 * (low + high);
    }

private:
    double z_at(double depth) const
    {
        TPathStation at;
        path_->PositionAtDepth(at, depth);
        return at.Z;
    }
    double collar_;
    std::unique_ptr<TWorm> path_;
};

// The stratigraphy of one borehole rewritten from a row of the sheet:
// its old rows re-used in depth order, new ones added, the surplus
// deleted. A unit with one depth is stored with the other empty (the
// diagrams draw it from the collar or to the total depth); a cell that
// is no plausible number, or a base above its top, leaves the unit out
// with a line naming the borehole, the unit and the reason.
class strat_rows_writer {
public:
    explicit strat_rows_writer(db_connection& db)
        : db_(db),
          existing_(prepared(db, "SELECT StratId FROM [Stratigraphy] WHERE BhId = ?1 ORDER BY Depth1, Depth2, StratId")),
          update_(prepared(db, "UPDATE [Stratigraphy] SET StratTypeId = ?1, Depth1 = ?2, Depth2 = ?3, Comment = NULL, "
                               "X1 = NULL, Y1 = NULL, Z1 = NULL, X2 = NULL, Y2 = NULL, Z2 = NULL WHERE StratId = ?4")),
          insert_(prepared(db, "INSERT INTO [Stratigraphy] (BhId, StratTypeId, Depth1, Depth2, Comment, X1, Y1, Z1, "
                               "X2, Y2, Z2) VALUES (?1, ?2, ?3, ?4, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")),
          remove_(prepared(db, "DELETE FROM [Stratigraphy] WHERE StratId = ?1")),
          both_depths_required_(depth_columns_required(db, "Stratigraphy"))
    {
    }

    void write(int64_t borehole, const std::string& name, const datasheet_grid& grid, int row,
               const db_value& elevation, const depth_along_path* path, const std::vector<strat_type>& types,
               std::vector<std::string>& problems)
    {
        std::vector<int64_t> old_rows;
        existing_.bind(1, borehole);
        while (existing_.next_row()) old_rows.push_back(existing_.integer(0));
        if (existing_.failed()) throw transfer_failure(db_.last_error());
        existing_.reset();

        size_t reused = 0;
        int column = 6;
        for (const strat_type& type : types) {
            const std::string& top = grid.Cell(column, row);
            const std::string& base = grid.Cell(column + 1, row);
            if (!(blank_text(top) && blank_text(base))) {
                const std::string place = "Borehole " + name + ", unit " + type.name + " (row " +
                                          std::to_string(row) + ", column ";
                auto refuse = [&](int at, const std::string& reason) {
                    problems.push_back(place + std::to_string(at) + "): " + reason + "; the unit was not stored.");
                };
                const sheet_number t = read_sheet_number(top);
                const sheet_number b = read_sheet_number(base);
                const double* collar = std::get_if<double>(&elevation);
                if (t.state == sheet_number::refused) {
                    refuse(column, t.reason);
                } else if (b.state == sheet_number::refused) {
                    refuse(column + 1, b.reason);
                } else if (!collar) {
                    refuse(column, "the row has no collar elevation to measure from");
                } else if (t.state == sheet_number::number && b.state == sheet_number::number && b.value > t.value) {
                    refuse(column + 1, "the base " + format_file_real_exact(b.value) + " is above the top " +
                                           format_file_real_exact(t.value));
                } else if (both_depths_required_ && (t.state == sheet_number::empty || b.state == sheet_number::empty)) {
                    refuse(t.state == sheet_number::empty ? column : column + 1,
                           "empty, and this project database requires both depths of a unit");
                } else {
                    auto depth = [&](const sheet_number& n) -> db_value {
                        if (n.state == sheet_number::empty) return {};
                        return path ? path->depth_of(n.value) : *collar - n.value;
                    };
                    const db_value depth1 = depth(t), depth2 = depth(b);
                    if (reused < old_rows.size()) {
                        update_.bind(1, type.id);
                        bind_db_value(update_, 2, depth1);
                        bind_db_value(update_, 3, depth2);
                        update_.bind(4, old_rows[reused++]);
                        run_statement(db_, update_);
                    } else {
                        insert_.bind(1, borehole).bind(2, type.id);
                        bind_db_value(insert_, 3, depth1);
                        bind_db_value(insert_, 4, depth2);
                        run_statement(db_, insert_);
                    }
                }
            }
            column += 2;
        }
        for (; reused < old_rows.size(); ++reused) {
            remove_.bind(1, old_rows[reused]);
            run_statement(db_, remove_);
        }
    }

private:
    db_connection& db_;
    db_statement existing_, update_, insert_, remove_;
    bool both_depths_required_;
};

// The symbol cell "number/colour" split at its first "/".
void split_symbol_cell(const std::string& cell, std::string& number, std::string& colour)
{
    colour = cell;
    take_token(colour, '/', number);
}

} // namespace

io_error sheet_to_boreholes(datasheet_grid& grid, run_context& context)
{
    return run_transfer(context, true, [&grid, &context](Tdm& data, std::vector<std::string>& problems) {
        const std::vector<strat_type> types = strat_types_by_g_value(data);
        context.status("Copying data to Locations and Stratigraphy");
        db_record_set& list = data.qLocation;
        list_controls_off quiet(list);
        borehole_names names(list);
        strat_rows_writer strat(data.connection());
        const int last = grid.RowCount() - 1;
        for (int r = 1; r <= last; ++r) {
            const std::string& name = grid.Cell(1, r);
            if (!blank_text(name)) {
                const std::optional<sheet_coordinates> at = read_coordinates(grid, r, 2, problems);
                if (at) {
                    std::string symbol, colour;
                    split_symbol_cell(grid.Cell(5, r), symbol, colour);
                    edit_or_insert(list, names, name, [&list] { list.field("TotalDepth").set(0.0); });
                    list.field("Easting").set(at->easting);
                    list.field("Northing").set(at->northing);
                    list.field("Elevation").set(at->elevation);
                    list.field("SymbolTypeId").set(int64_t{str_to_int_def(symbol, 14)});
                    list.field("Color").set(int64_t{str_to_int_def(colour, 0)});
                    list.field("NeedXYZCalc").set_boolean(true);
                    const int64_t borehole = post_borehole(list, names, name);
                    // A surveyed hole's depths follow its path from the
                    // sheet's collar.
                    std::optional<depth_along_path> path;
                    if (const double* collar = std::get_if<double>(&at->elevation);
                        collar && PathKindFromSurvey(data.connection(), borehole) > 1)
                        path.emplace(*collar, CreateBoreholePathFromCollar(
                                                  data, borehole, false, real_of(at->easting), real_of(at->northing),
                                                  *collar, real_of(list.field("TotalDepth").value())));
                    strat.write(borehole, name, grid, r, at->elevation, path ? &*path : nullptr, types, problems);
                }
            }
            context.progress(static_cast<double>(r) / last);
        }
    });
}

io_error sheet_to_locations(datasheet_grid& grid, run_context& context)
{
    return run_transfer(context, true, [&grid, &context](Tdm& data, std::vector<std::string>& problems) {
        context.status("Copying data to Locations");
        db_record_set& list = data.qLocation;
        list_controls_off quiet(list);
        borehole_names names(list);
        // The locale's form of "0.0" as well, the way the sheet shows it.
        const std::string zero_point_zero = "0" + current_locale_separators().decimal + "0";
        const int last = grid.RowCount() - 1;
        for (int r = 1; r <= last; ++r) {
            const std::string& name = grid.Cell(1, r);
            if (!blank_text(name)) {
                const std::optional<sheet_coordinates> at = read_coordinates(grid, r, 3, problems);
                if (at) {
                    // A number field the row cannot fill is left empty.
                    auto number = [&](int column, const char* title, bool zero_is_null, bool integer) -> db_value {
                        const std::string& text = grid.Cell(column, r);
                        if (zero_is_null && (text == "0.0" || text == zero_point_zero)) return {};
                        std::string reason = "\"" + text + "\" is not a number";
                        const std::optional<db_value> v = integer ? sheet_integer(text) : sheet_real(text, &reason);
                        if (v) return *v;
                        problems.push_back(cell_place(r, column, title) + ": " + reason + "; the field was left empty.");
                        return {};
                    };
                    auto text_of = [&](int column, bool zero_is_null) -> db_value {
                        const std::string& text = grid.Cell(column, r);
                        if (text.empty() || (zero_is_null && text == "0")) return {};
                        return text;
                    };
                    std::string symbol, colour;
                    split_symbol_cell(grid.Cell(14, r), symbol, colour);
                    const db_value total_depth = number(6, "TotalDepth", false, false);
                    const db_value longitude = number(7, "Longitude", true, false);
                    const db_value latitude = number(8, "Latitude", true, false);
                    auto symbol_part = [&](const std::string& text, const char* title) -> db_value {
                        const std::optional<db_value> v = sheet_integer(text);
                        if (v) return *v;
                        problems.push_back(cell_place(r, 14, title) + ": \"" + text +
                                           "\" is not a whole number; the field was left empty.");
                        return {};
                    };
                    const db_value symbol_id = symbol_part(symbol, "SymbolTypeId");
                    const db_value colour_value = symbol_part(colour, "Color");
                    edit_or_insert(list, names, name, nullptr);
                    list.field("Easting").set(at->easting);
                    list.field("Northing").set(at->northing);
                    list.field("Elevation").set(at->elevation);
                    list.field("TotalDepth").set(total_depth);
                    list.field("Longitude").set(longitude);
                    list.field("Latitude").set(latitude);
                    list.field("Range").set(text_of(9, false));
                    list.field("Township").set(text_of(10, false));
                    list.field("Section").set(text_of(11, true));
                    list.field("Legal").set(text_of(12, false));
                    list.field("API").set(text_of(13, false));
                    list.field("SymbolTypeId").set(symbol_id);
                    list.field("Color").set(colour_value);
                    list.field("NeedXYZCalc").set_boolean(true);
                    post_borehole(list, names, name);
                }
            }
            context.progress(static_cast<double>(r) / last);
        }
    });
}

io_error strat_to_sheet(datasheet_grid& grid, run_context& context)
{
    io_error recomputed;
    const io_error transfer = run_transfer(context, false, [&grid, &recomputed](Tdm& data, std::vector<std::string>&) {
        // The stratigraphy's coordinates must be current: a borehole that
        // could not be recomputed (told already) leaves the sheet as it is.
        recomputed = CalculateXYZ(data, true);
        if (recomputed.failed()) return;
        db_record_set& list = data.qLocation;
        if (!list.active()) throw transfer_failure("The borehole list is not open.");
        const std::vector<strat_type> types = strat_types_by_g_value(data);

        // Every borehole's stratigraphy rows, in the query's order (by
        // BhId and the type's G-Value).
        struct strat_row {
            int64_t type;
            db_value depth1, depth2, z1, z2;
        };
        std::unordered_map<int64_t, std::vector<strat_row>> rows_of;
        {
            const std::unique_ptr<db_record_set> all = data.OpenAllStratigraphy();
            for (all->first(); !all->eof(); all->next())
                rows_of[all->field("BhId").as_integer()].push_back(
                    {all->field("StratTypeId").as_integer(), all->field("Depth1").value(), all->field("Depth2").value(),
                     all->field("Z1").value(), all->field("Z2").value()});
        }

        struct sheet_changed {
            datasheet_grid& grid;
            ~sheet_changed() { mark_sheet_changed(grid); }
        } changed{grid};
        grid.SetRowCount(list.record_count() + 1);
        grid.SetColCount(2 * static_cast<int>(types.size()) + 6);
        const char* const titles[] = {"Name", "Easting", "Northing", "Elevation", "Symbol"};
        for (int c = 1; c <= 5; ++c) write_sheet_cell(grid, c, 0, titles[c - 1]);
        for (size_t t = 0; t < types.size(); ++t) {
            write_sheet_cell(grid, 6 + 2 * static_cast<int>(t), 0, "Top:" + types[t].name);
            write_sheet_cell(grid, 7 + 2 * static_cast<int>(t), 0, "Base:" + types[t].name);
        }

        list_controls_off quiet(list);
        // Numbers go out in the file-number text (a point, no grouping),
        // which GU_2_BM reads back as the same value in any locale: a
        // grouped "1.250" or "1,250" reads as two numbers.
        auto real_text = [](const db_field& f) { return f.is_null() ? std::string() : format_file_real(6, f.as_real()); };
        int r = 0;
        for (list.first(); !list.eof(); list.next()) {
            const db_field enabled = list.field("Enabled");
            if (!enabled.is_null() && !enabled.as_boolean()) continue;
            ++r;
            const std::string name = list.field("Name").as_text();
            write_sheet_cell(grid, 0, r, int_to_text(r));
            write_sheet_cell(grid, 1, r, name);
            write_sheet_cell(grid, 2, r, real_text(list.field("Easting")));
            write_sheet_cell(grid, 3, r, real_text(list.field("Northing")));
            write_sheet_cell(grid, 4, r, real_text(list.field("Elevation")));
            write_sheet_cell(grid, 5, r,
                             ints_to_slash_text(list.field("SymbolTypeId").as_integer(), list.field("Color").as_integer()));

            const auto found = rows_of.find(list.field("BhId").as_integer());
            if (found == rows_of.end()) continue;
            // Both lists are in G-Value order: the type list moves on to
            // each row's type.
            size_t t = 0;
            for (const strat_row& row : found->second) {
                while (t < types.size() && types[t].id != row.type) ++t;
                if (t == types.size())
                    throw transfer_failure("Invalid Stratigraphy Type referenced: StratTypeId = " +
                                           std::to_string(row.type) + " or a Stratigraphy layer is out of order.");
                const bool has1 = !std::holds_alternative<std::monostate>(row.depth1);
                const bool has2 = !std::holds_alternative<std::monostate>(row.depth2);
                if ((has1 && std::holds_alternative<std::monostate>(row.z1)) ||
                    (has2 && std::holds_alternative<std::monostate>(row.z2)))
                    throw transfer_failure("XYZ values were not calculated for " + name);
                const int c = 6 + 2 * static_cast<int>(t);
                if (has1) write_sheet_cell(grid, c, r, format_file_real(2, real_of(row.z1)));
                if (has2) write_sheet_cell(grid, c + 1, r, format_file_real(2, real_of(row.z2)));
            }
        }
    });
    return recomputed.failed() ? recomputed : transfer;
}

io_error table_to_sheet(datasheet_grid& grid, datasheet_column_kinds& kinds, TAbstractDbWex& sheet)
{
    db_record_set* set = sheet.DataSet;
    memory_data_set* memory = set ? nullptr : sheet.MemorySet;
    // The sheet's view does not follow the walk; on again however it ends.
    struct controls_off {
        db_record_set* set;
        ~controls_off()
        {
            if (set) set->enable_controls();
        }
    } quiet{set};
    if (set) set->disable_controls();
    try {
        std::vector<const sheet_column*> visible;
        for (const sheet_column& c : sheet.Columns)
            if (c.visible) visible.push_back(&c);
        const bool open = set ? set->active() : memory && memory->active();
        const int records = !open ? 0 : set ? set->record_count() : memory->record_count();

        grid.SetColCount(static_cast<int>(visible.size()) + 1);
        grid.SetRowCount(std::max(records, 1) + 1);
        grid.SetColWidth(0, 35);
        write_sheet_cell(grid, 0, 0, "Row#");
        if (records == 0) write_sheet_cell(grid, 0, 1, "1");
        for (size_t k = 0; k < visible.size(); ++k) {
            const int column = static_cast<int>(k) + 1;
            write_sheet_cell(grid, column, 0, visible[k]->caption);
            grid.SetColWidth(column, visible[k]->width);
            const int kind = column_kind_of_field(sheet, visible[k]->field_name);
            if (kind >= 0 && column < static_cast<int>(kinds.size())) kinds[static_cast<size_t>(column)] = kind;
        }
        if (records > 0) {
            auto at_end = [&] { return set ? set->eof() : memory->eof(); };
            if (set) set->first();
            else memory->first();
            for (int r = 1; r <= records && !at_end(); ++r) {
                write_sheet_cell(grid, 0, r, int_to_text(r));
                for (size_t k = 0; k < visible.size(); ++k)
                    write_sheet_cell(grid, static_cast<int>(k) + 1, r, sheet.cell_text(visible[k]->field_name));
                if (set) set->next();
                else memory->next();
            }
        }
        mark_sheet_changed(grid);
        return {};
    } catch (const std::exception& e) {
        mark_sheet_changed(grid);
        return {io_error_code::cannot_read, e.what()};
    }
}

io_error lith_to_idata(const lith_to_idata_options& options, run_context& context)
{
    const int64_t track = options.track;
    const io_result<lith_value_table> table = read_lith_value_table(options.table_name);
    if (!table) return table.error;
    return run_transfer(context, true, [&](Tdm& data, std::vector<std::string>& problems) {
        db_connection& db = data.connection();
        problems = table.value.problems;
        // Lines whose name is no lithology type of the project.
        {
            std::unordered_set<std::string> lithologies;
            db_statement names = prepared(db, "SELECT Name FROM [LithType]");
            while (names.next_row())
                if (!names.is_null(0)) lithologies.insert(upper_case(names.text(0)));
            for (const lith_value_entry& e : table.value.entries)
                if (!lithologies.contains(upper_case(e.name)))
                    problems.push_back("Line " + std::to_string(e.line) + ": no lithology type is named \"" + e.name +
                                       "\".");
        }
        db_statement intervals = prepared(db, "SELECT L.Depth1, L.Depth2, LT.Name FROM [Lithology] L INNER JOIN "
                                              "[LithType] LT ON L.LithTypeId = LT.LithTypeId WHERE L.BhId = ?1 "
                                              "ORDER BY 3");
        // Planned on the borehole's index: the type's would walk every
        // borehole's intervals of the type.
        db_statement clear = prepared(db, "DELETE FROM [Interval] WHERE BhId = ?1 AND +IntervalTypeId = ?2");
        db_statement insert = prepared(db, "INSERT INTO [Interval] (IntervalTypeId, BhId, Depth1, Depth2, [Value]) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5)");
        db_record_set& list = data.qLocation;
        list_controls_off quiet(list);
        const int count = list.record_count();
        int b = 0;
        for (list.first(); !list.eof(); list.next()) {
            ++b;
            const int64_t borehole = list.field("BhId").as_integer();
            context.status("Copying lithology from borehole " + list.field("Name").as_text() + "...");
            context.progress(static_cast<double>(b) / count);
            // The track's old intervals go, whether or not the borehole
            // has lithology.
            clear.bind(1, borehole).bind(2, track);
            run_statement(db, clear);
            int found = 0;
            intervals.bind(1, borehole);
            while (intervals.next_row()) {
                ++found;
                const lith_value_entry* entry = table.value.find(intervals.text(2));
                if (!entry || !entry->has_value) continue;
                insert.bind(1, track).bind(2, borehole);
                bind_db_value(insert, 3, column_db_value(intervals, 0));
                bind_db_value(insert, 4, column_db_value(intervals, 1));
                insert.bind(5, entry->value);
                run_statement(db, insert);
            }
            if (intervals.failed()) throw transfer_failure(db.last_error());
            intervals.reset();
            if (found > 0) {
                list.edit();
                list.field("NeedXYZCalc").set_boolean(true);
                if (!list.post()) throw transfer_failure(list.last_error());
            }
        }
    });
}

void register_sheet_transfers()
{
    namespace E = routine::e1_object;
    register_routine(E::sheet_to_boreholes, sheet_to_boreholes);
    register_routine(E::sheet_to_locations, sheet_to_locations);
    register_routine(E::strat_to_sheet, strat_to_sheet);
    register_routine(E::table_to_sheet, table_to_sheet);
    register_routine(E::lith_to_idata, lith_to_idata);
}

} // namespace sheet_transfers
