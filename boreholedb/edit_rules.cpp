/*
 * Carries out the edit rules as functions over record sets, which the bind functions at the end
 * hang on the sets' event handlers. A new row gets its defaults after the insert; at the post it
 * is tested for being blank, then checked and completed, and a refusal is thrown as edit_aborted.
 * The down-hole rules share the current row of data.qLocation: its NeedXYZCalc flag decides
 * whether a posted row gets its coordinates at once or goes without them while the flag stands.
 */
#include "boreholedb/edit_rules.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "platform/database.h"

namespace fs = std::filesystem;

namespace {

// Keyed by the record set's address and the upper-case field name, so two sets over the same table
// keep separate formats and the case of the name does not matter.
std::map<std::pair<const db_record_set*, std::string>, field_formats>& format_table()
{
    static std::map<std::pair<const db_record_set*, std::string>, field_formats> table;
    return table;
}

std::string trimmed(const std::string& text)
{
    const size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t\r\n") - from + 1);
}

// The value a field of that kind takes from a default expression.
db_value default_field_value(const std::string& expression, db_field_kind kind)
{
    const std::string text = trimmed(expression);
    if (text.empty()) return std::monostate{};
    if (same_text_ci(text, "True")) return int64_t{1};
    if (same_text_ci(text, "False")) return int64_t{0};
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') return default_expression_text(text);
    char* end = nullptr;
    if (kind == db_field_kind::integer || kind == db_field_kind::boolean) {
        const long long whole = std::strtoll(text.c_str(), &end, 10);
        // The whole text must be used up: 12 ends here, while 12.7 stops at the point and goes on
        // to the real below, where the cast cuts it to 12.
        if (end && *end == '\0') return int64_t{whole};
    }
    if (double real = 0; read_file_real(text, real)) {
        if (kind == db_field_kind::integer || kind == db_field_kind::boolean) return static_cast<int64_t>(real);
        return real;
    }
    return text;
}

bool has_field(db_record_set& records, const std::string& name) { return records.field_index(name) >= 0; }

// A null flag or a closed borehole list counts as needing the calculation, so rows get coordinates
// only under a borehole whose flag is plainly false.
bool current_borehole_needs_calculation(Tdm& data)
{
    db_record_set& location = data.qLocation;
    return !location.active() || location.field("NeedXYZCalc").is_null() ||
           location.field("NeedXYZCalc").as_boolean();
}

// Goes into edit only from browse, so a borehole row already being edited keeps its other changes.
// The flag is not posted here; it waits in the edit for the row's own post.
void flag_borehole(Tdm& data)
{
    db_record_set& location = data.qLocation;
    if (location.current_state() == db_record_set::state::browse) location.edit();
    if (location.editing()) location.field("NeedXYZCalc").set_boolean(true);
}

// Whether the collar coordinates of the borehole row being posted differ
// from what the database holds for it (a new row always does).
bool collar_changed(db_record_set& location)
{
    if (location.current_state() == db_record_set::state::insert) return true;
    db_connection* connection = location.connection();
    if (!connection || location.field("BhId").is_null()) return true;
    db_statement q = connection->prepare("SELECT [Easting], [Northing], [Elevation] FROM [Location] WHERE [BhId] = ?1");
    q.bind(1, location.field("BhId").as_integer());
    if (!q.valid() || !q.next_row()) return true;
    const char* const names[] = {"Easting", "Northing", "Elevation"};
    for (int c = 0; c < 3; ++c) {
        const db_field now = location.field(names[c]);
        const bool was_null = q.stored_as(c) == db_statement::storage::null;
        // Null is compared apart from the value, so 0 typed over a null counts as a change.
        // Numbers are compared exactly, without a tolerance.
        if (now.is_null() != was_null) return true;
        if (!was_null && now.as_real() != q.real(c)) return true;
    }
    return false;
}

} // namespace

std::string bitmap_file_in_project(const std::string& folder, const std::string& name)
{
    return file_inside_folder(folder, name);
}

field_formats formats_of_field(const db_record_set& records, const std::string& field)
{
    const auto found = format_table().find({&records, upper_case(field)});
    return found == format_table().end() ? field_formats{} : found->second;
}

void set_field_formats(const db_record_set& records, const std::string& field, field_formats formats)
{
    format_table()[{&records, upper_case(field)}] = std::move(formats);
}

std::string default_expression_text(const std::string& expression)
{
    const std::string text = trimmed(expression);
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return text;
    std::string inner;
    // Runs between the outer quotes. A doubled quote is added once and its second half skipped, so
    // 'Driller''s log' gives Driller's log.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        inner += text[i];
        if (text[i] == '\'' && text[i + 1] == '\'') ++i;
    }
    return inner;
}

void qLocationAfterOpen(db_record_set& location)
{
    location.disable_controls();
    for (int i = 0; i < location.field_count(); ++i)
        if (location.field_def(i).kind == db_field_kind::real)
            set_field_formats(location, location.field_def(i).name, {location_display_format, location_edit_format});
    location.enable_controls();
}

void qLocationAfterInsert(Tdm& data, db_record_set& location)
{
    location.field("Enabled").set_boolean(true);
    location.field("NeedXYZCalc").set_boolean(true);
    location.field("SymbolTypeId").set(int64_t{14});
    location.field("Color").set(int64_t{0});
    location.field("Orientation").set(int64_t{1});
    data.NotifyBoreholeChanged();
}

void qLocationBeforePost(Tdm& data, db_record_set& location)
{
    // Comes before the required values, or dropping an untouched new row would bring up an error
    // box. An existing row whose name was emptied does go on to that box.
    if (location.field("Name").is_null() && location.current_state() == db_record_set::state::insert) {
        location.cancel();
        throw edit_aborted();
    }
    static const char* const required[][2] = {{"Name", "Name"},
                                              {"Easting", "Easting"},
                                              {"Northing", "Northing"},
                                              {"Elevation", "Elevation"},
                                              {"TotalDepth", "Total Depth"}};
    for (const auto& r : required)
        if (location.field(r[0]).is_null()) {
            message_box(dialog_kind::error, std::string(r[1]) + " must have a value.");
            throw edit_aborted();
        }
    // Asked before the post goes through, while the database still holds the old collar. The flag
    // is only raised here: one already set stays set when the collar is unchanged.
    if (collar_changed(location)) location.field("NeedXYZCalc").set_boolean(true);
    data.NotifyBoreholeChanged();
}

// Knows a concurrent change by the wording of the error alone. That case returns abort, as the
// user has been told here; other errors return fail and the edit is not touched.
db_record_set::post_error_action qPostError(db_record_set& records, const std::string& error)
{
    if (!contains_text_ci(error, "Row cannot be located")) return db_record_set::post_error_action::fail;
    message_box(dialog_kind::warning, "Someone else has changed the record. Your edit was canceled. Please refresh "
                                      "your data and then retry your edit.");
    records.cancel();
    return db_record_set::post_error_action::abort;
}

void SetDefaults(db_record_set& records)
{
    for (int i = 1; i < records.field_count(); ++i) {
        const db_field_def& def = records.field_def(i);
        if (def.default_expression.empty() || (def.flags & db_field_flag::read_only)) continue;
        // A value already there wins, so the BhId that DataSetAfterInsert sets beforehand is not
        // replaced by a default.
        if (!records.field(i).is_null()) continue;
        records.field(i).set(default_field_value(def.default_expression, def.kind));
    }
}

void DataSetAfterInsert(Tdm& data, db_record_set& records)
{
    if (!data.qLocation.active() || data.qLocation.field("BhId").is_null()) {
        message_box(dialog_kind::error, "You must first create a Borehole.");
        // Cancelled before the throw, since the record set leaves the row as the handler left it.
        records.cancel();
        throw edit_aborted();
    }
    if (has_field(records, "BhId")) records.field("BhId").set(data.qLocation.field("BhId").as_integer());
    SetDefaults(records);
}

void fkAfterOpen(db_record_set& records)
{
    if (!records.empty()) return;
    records.append();
    records.field("Name").set(std::string("Undefined"));
    if (!records.post()) throw std::runtime_error(records.last_error());
}

bool IsBlankRow(db_record_set& records)
{
    int counted = 0, blank = 0;
    for (int i = 1; i < records.field_count(); ++i) {
        const db_field_def& def = records.field_def(i);
        // BhId is left out because DataSetAfterInsert fills it; if counted, it would make an
        // untouched down-hole row look filled in.
        if (!(def.flags & db_field_flag::required) || same_text_ci(def.name, "BhId")) continue;
        ++counted;
        const db_field field = records.field(i);
        if (!def.default_expression.empty()) {
            if (field.as_text() == default_expression_text(def.default_expression)) ++blank;
        } else if (field.is_null()) {
            ++blank;
        }
    }
    // With three required fields and one filled in, blank is 2 against 3 and the row is kept.
    // Without the test for 0, each row of a table with no required fields would be cancelled.
    if (counted == 0 || blank != counted) return false;
    records.cancel();
    return true;
}

void qFkBeforePost(db_record_set& records)
{
    if (IsBlankRow(records)) throw edit_aborted();
}

// The order matters. A blank row leaves before CheckBitmapRow can show a warning, and that check
// may swap the depths, so it precedes the coordinates. A borehole still in edit goes through its
// own rules first, as they may raise the flag tested last; if they throw, this row is refused too.
void qBeforePost(Tdm& data, db_record_set& records)
{
    if (IsBlankRow(records)) throw edit_aborted();
    if (has_field(records, "BitmapId")) CheckBitmapRow(records);
    if (data.qLocation.editing()) qLocationBeforePost(data, data.qLocation);
    if (!current_borehole_needs_calculation(data)) CalculateRowXYZ(data, records);
}

// A survey row gets no coordinates of its own. It flags the borehole instead, and while the flag
// stands qBeforePost works out none for the other sheets' rows.
void OrientationBeforePost(Tdm& data, db_record_set& records)
{
    if (IsBlankRow(records)) throw edit_aborted();
    flag_borehole(data);
    data.NotifyBoreholeChanged();
}

void OrientationAfterDelete(Tdm& data, db_record_set&) { flag_borehole(data); }

// A failed check does not stop the post; it only ends up in DataOk and the message. With a bad or
// unrecognized file the adjusted depths and the bitmap size keep their former values.
void CheckBitmapRow(db_record_set& records)
{
    std::string messages;
    bool ok = true;
    double depth1 = records.field("Depth1").as_real();
    double depth2 = records.field("Depth2").as_real();
    if (std::fabs(depth2 - depth1) < 1e-6) {
        messages += "Bitmap interval has no thickness.\r\n";
        ok = false;
    }
    // Reversed depths are repaired on the spot, so on their own they leave DataOk true.
    if (depth2 < depth1) {
        messages += "Bitmap depths are reversed, depths were switched.\r\n";
        std::swap(depth1, depth2);
        records.field("Depth1").set(depth1);
        records.field("Depth2").set(depth2);
    }
    const std::string folder = project_folder();
    const std::string shown = folder + "/" + trimmed(records.field("Filename").as_text());
    const std::string file = bitmap_file_in_project(folder, records.field("Filename").as_text());
    std::error_code ec;
    if (!file.empty() && fs::is_regular_file(file, ec)) {
        int width = 0, height = 0;
        if (!get_picture_size(file, width, height)) {
            messages += "Bitmap format not recognized.\r\n";
            ok = false;
        } else {
            const int64_t header = records.field("Header").as_integer();
            int64_t footer = records.field("Footer").as_integer();
            if (footer == -1 || footer == 0) {
                footer = height;
                records.field("Footer").set(footer);
            }
            if (footer == header) {
                // No pixel rows between the two depths: no scale to work out.
                messages += "Bitmap header and footer are the same row.\r\n";
                ok = false;
            } else {
                // The scale is depth per pixel row between header and footer, used to carry the
                // depths on to the picture's edges. Depths 10 and 20, header 100, footer 600 and
                // height 650 give 10 / 500 = 0.02, so Depth1Adj is 10 - 100 * 0.02 = 8 and
                // Depth2Adj is 20 + 50 * 0.02 = 21.
                const double scale = std::fabs(depth2 - depth1) / static_cast<double>(footer - header);
                records.field("Depth1Adj").set(depth1 - static_cast<double>(header) * scale);
                records.field("Depth2Adj").set(depth2 + static_cast<double>(height - footer) * scale);
            }
            records.field("BitmapWidth").set(int64_t{width});
            records.field("BitmapHeight").set(int64_t{height});
        }
    } else {
        messages += "Bitmap \"File Name\" is bad. (" + shown + ")\r\n";
        ok = false;
    }
    records.field("DataOk").set_boolean(ok);
    if (!messages.empty()) message_box(dialog_kind::warning, messages);
}

void bind_location_rules(Tdm& data)
{
    db_record_set& location = data.qLocation;
    location.after_open = [](db_record_set& s) { qLocationAfterOpen(s); };
    // The handlers hold data by reference, so the data module must live as long as they can be
    // called.
    location.after_insert = [&data](db_record_set& s) { qLocationAfterInsert(data, s); };
    location.before_post = [&data](db_record_set& s) { qLocationBeforePost(data, s); };
    location.on_post_error = qPostError;
}

void bind_table_sheet_rules(Tdm& data, db_record_set& sheet, bool orientation_sheet)
{
    sheet.after_insert = [&data](db_record_set& s) { DataSetAfterInsert(data, s); };
    sheet.on_post_error = qPostError;
    if (orientation_sheet) {
        sheet.before_post = [&data](db_record_set& s) { OrientationBeforePost(data, s); };
        sheet.after_delete = [&data](db_record_set& s) { OrientationAfterDelete(data, s); };
    } else {
        sheet.before_post = [&data](db_record_set& s) { qBeforePost(data, s); };
    }
}

void bind_lookup_rules(Tdm&, db_record_set& lookup)
{
    lookup.after_insert = [](db_record_set& s) { SetDefaults(s); };
    lookup.after_open = [](db_record_set& s) { fkAfterOpen(s); };
    lookup.before_post = [](db_record_set& s) { qFkBeforePost(s); };
}
