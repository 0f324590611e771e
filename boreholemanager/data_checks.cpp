/*
 * Compares the depths in the data tables with each borehole's TotalDepth, and prepares the
 * dictionary fields and reference point that other parts of the manager use. check_total_depths
 * makes three passes: it loads TotalDepth into a vector indexed by BhId, raises the entries by the
 * grouped maxima of each sheet's table, then walks the borehole list again and reports or writes
 * what grew. Trouble with one table or borehole goes into problems and the work continues, while a
 * refused Location query throws.
 */
#include "boreholemanager/data_checks.h"

#include <QString>

#include <map>
#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "core/status.h"
#include "core/number_text.h"
#include "platform/database.h"
#include "platform/record_set.h"

namespace {

bool same_name(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string quoted_table(const std::string& table)
{
    std::string out = "\"";
    for (char c : table) {
        out += c;
        // An inner quote is doubled, so a"b becomes "a""b" and stays one identifier in the SQL.
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// The borehole list's position and enabled controls come back on every
// path out of the check.
struct location_guard {
    db_record_set& set;
    int64_t mark;
    explicit location_guard(db_record_set& s) : set(s), mark(s.bookmark()) { set.disable_controls(); }
    ~location_guard()
    {
        // The row is restored before the controls come back, so that they do not wake on the row
        // where a scan ended.
        set.goto_bookmark(mark);
        set.enable_controls();
    }
};

// The table's name as the database spells it, empty when it has none.
std::string database_table(db_connection& db, const std::string& table)
{
    for (const std::string& name : db.table_names())
        if (same_name(name, table)) return name;
    return {};
}

bool has_column(db_connection& db, const std::string& table, const std::string& column)
{
    for (const std::string& name : db.column_names(table))
        if (same_name(name, column)) return true;
    return false;
}

} // namespace

bool reads_two_depths(const total_depth_sheet& sheet)
{
    // Both names are settled before the Depth flag is looked at, so an Interval sheet is read with
    // two depths even when it has a Depth field.
    if (same_name(sheet.table, "Interval")) return true;
    if (same_name(sheet.table, "Point")) return false;
    return !sheet.has_depth_field;
}

std::string total_depth_report_line(const total_depth_change& change)
{
    return "Borehole '" + change.name + "': Total Depth is set to " + format_real_significant(6, change.total_depth) +
           ", data extends to " + format_real_significant(6, change.data_depth) + ".";
}

std::string total_depth_update_line(const total_depth_change& change)
{
    return "Borehole '" + change.name + "': Total Depth was updated from " +
           format_real_significant(6, change.total_depth) + " to " + format_real_significant(6, change.data_depth) +
           ".";
}

std::vector<total_depth_change> check_total_depths(Tdm& data, const std::vector<total_depth_sheet>& sheets, bool fix,
                                                   std::vector<std::string>& problems)
{
    db_connection& db = data.connection();
    db_record_set& location = data.qLocation;
    std::vector<total_depth_change> changes;
    if (!location.active()) return changes;
    location_guard guard(location);

    db_statement top = db.prepare("SELECT Max(BhId) FROM [Location]");
    if (!top.valid() || !top.next_row()) throw std::runtime_error(db.last_error());
    // An empty Location gives a null maximum; max_id is then 0, the vector gets one entry and both
    // walks over the list find no row.
    const int64_t max_id = top.is_null(0) ? 0 : top.integer(0);
    if (max_id < 0) return changes;
    // The depth table: every borehole's TotalDepth at its BhId.
    std::vector<double> depth(static_cast<size_t>(max_id) + 1, 0.0);
    // An entry starts at the stored TotalDepth, so only deeper data can change it: with 30 stored,
    // a table maximum of 25 leaves 30 and one of 42.5 makes it 42.5.
    for (location.first(); !location.eof(); location.next()) {
        const int64_t id = location.field("BhId").as_integer();
        if (id >= 0 && id <= max_id) depth[static_cast<size_t>(id)] = location.field("TotalDepth").as_real();
    }

    for (const total_depth_sheet& sheet : sheets) {
        const std::string table = database_table(db, sheet.table);
        if (table.empty()) {
            problems.push_back("Table '" + sheet.table + "' is not in the database; its depths were not checked.");
            continue;
        }
        const bool two = reads_two_depths(sheet);
        const std::vector<std::string> columns =
            two ? std::vector<std::string>{"BhId", "Depth1", "Depth2"} : std::vector<std::string>{"BhId", "Depth"};
        bool complete = true;
        for (const std::string& c : columns) complete = complete && has_column(db, table, c);
        if (!complete) {
            problems.push_back("Table '" + table + "' has no " + (two ? "Depth1 and Depth2" : "Depth") +
                               " columns; its depths were not checked.");
            continue;
        }
        const std::string sql =
            two ? "SELECT BhId, Max(Depth1) as MaxDepth1, Max(Depth2) as MaxDepth2 FROM " + quoted_table(table) +
                      " GROUP BY BhId"
                : "SELECT BhId, Max(Depth) as MaxDepth FROM " + quoted_table(table) + " GROUP BY BhId";
        db_statement rows = db.prepare(sql);
        if (!rows.valid()) {
            problems.push_back("Table '" + table + "': " + db.last_error());
            continue;
        }
        while (rows.next_row()) {
            if (rows.is_null(0)) continue;
            const int64_t id = rows.integer(0);
            if (id < 0 || id > max_id) continue;
            double deepest = rows.is_null(1) ? 0.0 : rows.real(1);
            // Either column may hold the deepest value: maxima of 12 and 15 give 15, and 12 with a
            // null Depth2 gives 12.
            if (two) deepest = std::max(deepest, rows.is_null(2) ? 0.0 : rows.real(2));
            double& entry = depth[static_cast<size_t>(id)];
            // The sheets share the vector, so an entry ends as the deepest value over all tables
            // read, whatever their order.
            if (deepest > entry) entry = deepest;
        }
        // The loop ends both after the last row and on an error; this tells the two apart. Depths
        // merged before the error still count.
        if (rows.failed()) problems.push_back("Table '" + table + "': " + db.last_error());
    }

    for (location.first(); !location.eof(); location.next()) {
        const int64_t id = location.field("BhId").as_integer();
        if (id < 0 || id > max_id) continue;
        const double total = location.field("TotalDepth").as_real();
        const double entry = depth[static_cast<size_t>(id)];
        if (!(entry > total)) continue;
        // Added before the write and taken off again when the post is refused, so with fix the
        // returned list holds only the boreholes that were updated.
        changes.push_back({id, location.field("Name").as_text(), total, entry});
        if (fix) {
            location.edit();
            location.field("TotalDepth").set(entry);
            if (!location.post()) {
                // The error text is saved before cancel, which drops the refused edit so that the
                // walk can go on to the next row.
                const std::string reason = location.last_error();
                location.cancel();
                changes.pop_back();
                problems.push_back("Borehole '" + location.field("Name").as_text() +
                                   "': Total Depth could not be updated. " + reason);
            }
        }
    }
    return changes;
}

std::string reference_edit_text(double value)
{
    if (!(value >= 1)) return "0";
    return format_real_shortest(value);
}

bool read_reference_point(const std::string& east_text, const std::string& north_text, double& east, double& north)
{
    // undefined_value marks a text that did not read as a number. Both results are written even on
    // failure, so a caller must not use them when the answer is false.
    east = str_to_real_def(east_text, undefined_value);
    north = str_to_real_def(north_text, undefined_value);
    return east != undefined_value && north != undefined_value;
}

std::vector<std::pair<std::string, std::string>> summary_fields(const std::vector<location_field_definition>& fields)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const location_field_definition& f : fields) {
        if (!f.IsDisplayed || !f.IsEditable) continue;
        if (f.IsRequired && f.IsOV) continue;
        out.emplace_back(f.FieldName, f.ShortDesc);
    }
    return out;
}

std::vector<location_field_definition> location_field_definitions()
{
    std::vector<location_field_definition> fields;
    try {
        TdmDict& dict = get_data_dictionary();
        if (!dict.cdTable.active()) dict.cdTable.open();
        // cdTable must stand on the Location row before cdField is refreshed, because the loop
        // takes each row as a Location field without checking its table.
        if (!dict.cdTable.locate("TableName", ds_value(std::string("Location")), true)) return fields;
        dict.RefreshDataSet(dict.cdField);
        for (dict.cdField.first(); !dict.cdField.eof(); dict.cdField.next()) {
            location_field_definition f;
            f.FieldName = dict.cdField.text("FieldName");
            f.ShortDesc = dict.cdField.text("ShortDesc");
            f.IsRequired = dict.cdField.boolean("IsRequired");
            f.IsOV = dict.cdField.boolean("IsOV");
            f.IsDisplayed = dict.cdField.boolean("IsDisplayed");
            f.IsEditable = dict.cdField.boolean("IsEditable");
            fields.push_back(f);
        }
    } catch (const std::exception& e) {
        status_message(e.what());
        // Fields read before the error are dropped, so the caller gets the whole list or none of
        // it.
        fields.clear();
    }
    return fields;
}
