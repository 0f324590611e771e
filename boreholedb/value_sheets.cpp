/*
 * Presents the depth-based values of the current borehole as an editable pivot: one row for each
 * depth or depth pair, and for each value type a value column followed by a hidden key column.
 * Loading merges the depth and value queries into a memory data set, and posting a row turns its
 * change log into update, delete and insert commands. Coordinates are recomputed after rows are
 * added or moved. The interval and point sheets share this code through a sheet_kind, whose first
 * value column must match the field order made in build. The rules for editing the type lists are
 * bound here too.
 */
#include "boreholedb/value_sheets.h"

#include <map>
#include <tuple>
#include <utility>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"
#include "platform/record_set.h"

namespace {

// Stands for a depth not read yet. For points the second slot of a pair keeps this value on both
// sides of a comparison, so one test serves one depth or two.
constexpr double no_depth = -1e27;
constexpr const char* value_display_format = "#,##0.0######";
constexpr const char* depth_edit_format = "##0.0######";

bool is_null(const ds_value& v) { return ds_is_null(v); }

// Null and text both give 0, so a caller that must tell null from zero has to test for null first.
double real_of(const ds_value& v)
{
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    return 0;
}

db_value db_of(const ds_value& v)
{
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return std::monostate{};
}

// A real field stays a double and any other kind is read as an integer, which suits the
// coordinate, value and key fields it is used on.
ds_value ds_of(const db_field& f)
{
    if (f.is_null()) return std::monostate{};
    if (f.def().kind == db_field_kind::real) return f.as_real();
    return f.as_integer();
}

// Turns a failed command into an exception, so the steps after it do not run and callers need no
// check of their own.
void run(db_command& command)
{
    if (!command.execute()) throw database_error(command.last_error());
}

// Nulls are settled first because real_of would make null equal to 0. Numbers are compared as
// doubles, so integer 5 equals real 5.0, while null against 0 is a difference.
bool same_value(const ds_value& a, const ds_value& b)
{
    if (is_null(a) || is_null(b)) return is_null(a) == is_null(b);
    return real_of(a) == real_of(b);
}

} // namespace

namespace {
// Declared ahead because the loading and writing methods below need the two kinds, which are
// defined further down.
const TValueSheets::sheet_kind* interval_kind();
const TValueSheets::sheet_kind* point_kind();
} // namespace

// Attaching makes the data module call Update, which drops both sheets; the next OpenValueSheet
// builds them again.
TValueSheets::TValueSheets(Tdm& data) : data_(data) { data_.Attach(this); }

// A sheet that outlives its data module (a window closed after it) has
// nothing to detach from.
TValueSheets::~TValueSheets()
{
    if (dm.get() == &data_) data_.Detach(this);
}

void TValueSheets::Update(IInterface*) { FreeSheets(); }

// Destroys the data sets, so a reference obtained from OpenValueSheet must not be used after this.
// The field and type lists go with them since they describe the columns of those sheets.
void TValueSheets::FreeSheets()
{
    interval_.reset();
    point_.reset();
    interval_fields_.clear();
    point_fields_.clear();
    interval_types_.clear();
    point_types_.clear();
}

// Each call reads the rows again from the database, even when the sheet exists. The returned
// reference lasts until FreeSheets or until a later load rebuilds the sheet because its type list
// was closed. Names other than the exact "Interval" and "Point" throw.
memory_data_set& TValueSheets::OpenValueSheet(const std::string& table)
{
    if (table == "Interval") {
        LoadIntervalSheet();
        return *interval_;
    }
    if (table == "Point") {
        LoadPointSheet();
        return *point_;
    }
    throw database_error("Request to re-load table " + table + " - failed!\r\n Unknown table name.");
}

void TValueSheets::LoadIntervalSheet() { load(*interval_kind()); }
void TValueSheets::LoadPointSheet() { load(*point_kind()); }
void TValueSheets::cdsIntervalAfterPost() { write_back(*interval_kind()); }
void TValueSheets::cdsPointAfterPost() { write_back(*point_kind()); }

// Field order matters here: BhId, the depths, the coordinates, then two columns for each type.
// load and write_back address the depths and values by position, so a field added before the
// values also needs a new first_value in the sheet kind.
void TValueSheets::build(const sheet_kind& kind)
{
    db_record_set& names = kind.interval ? data_.qIntervalNames : data_.qPointNames;
    // The columns are the types as the database holds them now (a list
    // left open since before the database was re-opened may be stale).
    if (!names.editing() && !names.open()) throw database_error(names.last_error());
    auto sheet = std::make_unique<memory_data_set>(kind.interval ? "cdsInterval" : "cdsPoint");
    std::vector<value_sheet_field>& views = kind.interval ? interval_fields_ : point_fields_;
    std::vector<int64_t>& types = kind.interval ? interval_types_ : point_types_;
    views.clear();
    types.clear();
    const std::string prefix = kind.prefix;
    // Adds the field to the data set and its view description together, so that both lists keep
    // the same index for a column.
    auto add = [&](const std::string& name, ds_field_kind type, bool visible, bool read_only, bool required,
                   const std::string& label, const char* display, const char* edit) {
        ds_field f;
        f.name = name;
        f.kind = type;
        f.required = required;
        f.caption = label;
        sheet->add_field(std::move(f));
        views.push_back({name, prefix + identifier_chars_only(name), label.empty() ? name : label, display, edit,
                         visible, read_only, required});
    };
    add("BhId", ds_field_kind::integer, false, false, true, "", "", "");
    if (kind.interval) {
        add("Depth1", ds_field_kind::real, true, false, true, "Depth to Top", value_display_format, depth_edit_format);
        add("Depth2", ds_field_kind::real, true, false, true, "Depth to Base", value_display_format,
            depth_edit_format);
        for (const char* c : {"X1", "Y1", "Z1", "X2", "Y2", "Z2"})
            add(c, ds_field_kind::real, false, true, false, "", value_display_format, depth_edit_format);
    } else {
        add("Depth", ds_field_kind::real, true, false, true, "Depth", value_display_format, depth_edit_format);
        for (const char* c : {"X", "Y", "Z"})
            add(c, ds_field_kind::real, false, true, false, "", value_display_format, depth_edit_format);
    }
    const std::string key = kind.interval ? "IntervalTypeId" : "PointTypeId";
    names.disable_controls();
    for (names.first(); !names.eof(); names.next()) {
        const std::string name = names.field("Name").as_text();
        // The order of this list fixes the columns: type number n, counted from 0, has its value
        // at first_value + 2n and its key one column later. For intervals the third type is at 9 +
        // 4 = 13, with its key at 14.
        types.push_back(names.field(key).as_integer());
        add(name, ds_field_kind::real, true, false, false, name, value_display_format, kind.value_edit_format);
        // Hidden companion holding the key of the value's database row; a type "Au" gets the
        // columns "Au" and "AuId". write_back needs it to update or delete that row.
        add(name + "Id", ds_field_kind::integer, false, false, false, "", "", "");
    }
    names.first();
    names.enable_controls();
    sheet->set_in_memory();
    if (kind.interval)
        sheet->set_index_fields({"Depth1", "Depth2"});
    else
        sheet->set_index_fields({"Depth"});
    (kind.interval ? interval_ : point_) = std::move(sheet);
}

// Empties the sheet and fills it with the current borehole's rows, then installs the editing
// handlers. Without a current borehole the sheet stays empty but still gets its handlers.
void TValueSheets::load(const sheet_kind& kind)
{
    std::unique_ptr<memory_data_set>& sheet_ptr = kind.interval ? interval_ : point_;
    // A closed type list (closed after its types were edited) builds the
    // sheet again with the types it holds now.
    const db_record_set& names = kind.interval ? data_.qIntervalNames : data_.qPointNames;
    if (!sheet_ptr || !names.active()) build(kind);
    memory_data_set& sheet = *sheet_ptr;
    const std::vector<int64_t>& types = kind.interval ? interval_types_ : point_types_;

    // Loading is no edit: the handlers come back once the rows are in.
    sheet.before_post = nullptr;
    sheet.after_post = nullptr;
    // Must be off before the rows are removed below: the handler left by an earlier load would
    // delete each row's values from the database.
    sheet.before_delete = nullptr;
    sheet.after_insert = nullptr;
    if (!sheet.active()) sheet.open();
    // A row still being edited or inserted is given up, so its unposted input is lost on a reload.
    if (sheet.state() != memory_data_set::ds_state::browse) sheet.cancel();
    for (sheet.first(); !sheet.empty();) sheet.remove();
    // Clears the removals from the log, so that they are not taken for changes of the user.
    sheet.merge_change_log();

    db_record_set& location = data_.qLocation;
    const bool has_borehole = location.active() && !location.field("BhId").is_null();
    const int64_t borehole = has_borehole ? location.field("BhId").as_integer() : -1;
    db_record_set& depths = kind.interval ? data_.qGetIntervalDepths : data_.qGetPointDepths;
    db_record_set& values = kind.interval ? data_.qGetIValues : data_.qGetPValues;
    const int depth_count = kind.interval ? 2 : 1;
    const char* const depth_names[] = {kind.interval ? "Depth1" : "Depth", "Depth2"};
    const std::vector<std::string> coordinate_names =
        kind.interval ? std::vector<std::string>{"X1", "Y1", "Z1", "X2", "Y2", "Z2"}
                      : std::vector<std::string>{"X", "Y", "Z"};
    const std::string key_name = kind.interval ? "IntervalId" : "PointId";
    const std::string type_name = kind.interval ? "IntervalTypeId" : "PointTypeId";

    if (has_borehole) {
        depths.set_param("BhId", borehole);
        if (!depths.open()) throw database_error(depths.last_error());
        // The values are opened just when there are depths to attach them to; the loops below
        // therefore test whether the set is active.
        if (!depths.empty()) {
            values.set_param("BhId", borehole);
            if (!values.open()) throw database_error(values.last_error());
        }
        const std::vector<ds_field>& fields = sheet.fields();
        // Starts at a pair no real row is expected to have, so the first depth is not mistaken for
        // a repeat.
        double last[2] = {no_depth, no_depth};
        if (values.active()) values.first();
        auto pair_of = [&](db_record_set& rows, double out[2]) {
            for (int d = 0; d < depth_count; ++d) out[d] = rows.field(depth_names[d]).as_real();
        };
        for (depths.first(); !depths.eof(); depths.next()) {
            double pair[2] = {no_depth, no_depth};
            pair_of(depths, pair);
            if (pair[0] == last[0] && pair[1] == last[1]) continue;  // the same pair with other coordinates
            last[0] = pair[0];
            last[1] = pair[1];
            sheet.append();
            sheet.set_value("BhId", borehole);
            for (int d = 0; d < depth_count; ++d) sheet.set_value(depth_names[d], pair[d]);
            for (const std::string& c : coordinate_names) sheet.set_value(c, ds_of(depths.field(c)));
            // Merges two ordered lists in one pass. It needs the values in the same depth order as
            // the depths query and, within a depth, by ascending type id, with the type list
            // ascending as well. With types 2 and 5 and values of types 3 and 5, type 2 stays
            // blank, 3 is passed over and 5 lands in the second pair of columns.
            size_t type = 0;
            size_t column = static_cast<size_t>(kind.first_value);
            while (type < types.size() && values.active() && !values.eof()) {
                double at[2] = {no_depth, no_depth};
                pair_of(values, at);
                // The value belongs to another depth; it stays current for the sheet row that
                // follows.
                if (at[0] != pair[0] || at[1] != pair[1]) break;
                const int64_t value_type = values.field(type_name).as_integer();
                if (value_type == types[type]) {
                    if (column + 1 < fields.size()) {
                        sheet.set_value(fields[column].name, ds_of(values.field("Value")));
                        sheet.set_value(fields[column + 1].name, ds_of(values.field(key_name)));
                    }
                    values.next();
                    ++type;
                    column += 2;
                } else if (value_type < types[type]) {
                    // A repeated value also ends here while later types remain: after the first
                    // value of type 2 the merge expects type 5, so a second 2 is smaller and is
                    // passed over.
                    values.next();  // a type no longer listed
                } else {
                    // No value of this type at this depth: its two cells stay null and the same
                    // value is tried against the next type.
                    ++type;
                    column += 2;
                }
            }
            // A second value of a type already filled is not shown.
            while (values.active() && !values.eof()) {
                double at[2] = {no_depth, no_depth};
                pair_of(values, at);
                if (at[0] != pair[0] || at[1] != pair[1]) break;
                values.next();
            }
            sheet.post();
        }
        depths.close();
        values.close();
    }
    sheet.first();
    // The loaded rows become the unchanged state, so write_back sees just what is edited from now
    // on.
    sheet.merge_change_log();

    Tdm& data = data_;
    const bool interval = kind.interval;
    // A new row takes the current borehole's id, read at the time of the insert. With no borehole
    // there is nothing to attach it to, so the insert is cancelled after a message.
    sheet.after_insert = [&data](memory_data_set& s) {
        if (!data.qLocation.active() || data.qLocation.field("BhId").is_null()) {
            message_box(dialog_kind::error, "You must first create a Borehole.");
            s.cancel();
            return;
        }
        s.set_value("BhId", data.qLocation.field("BhId").as_integer());
    };
    // A row left without a depth is dropped silently, and false stops the post. An interval counts
    // as blank when both depths are null.
    sheet.before_post = [interval](memory_data_set& s) {
        const bool blank = interval ? (s.is_null("Depth1") && s.is_null("Depth2")) : s.is_null("Depth");
        if (blank) s.cancel();
        return !blank;
    };
    // Deletes the values of all types at the row's depth directly in the database. write_back does
    // nothing for deletions, so this is where they take effect.
    sheet.before_delete = [&data, interval](memory_data_set& s) {
        db_command& command = interval ? data.qDeleteAllIValues : data.qDeleteAllPValues;
        command.set_param("BhId", db_of(s.value("BhId")));
        if (interval) {
            command.set_param("oDepth1", db_of(s.value("Depth1")));
            command.set_param("oDepth2", db_of(s.value("Depth2")));
        } else {
            command.set_param("oDepth", db_of(s.value("Depth")));
        }
        run(command);
        return true;
    };
    sheet.after_post = [this, interval](memory_data_set&) {
        if (interval)
            cdsIntervalAfterPost();
        else
            cdsPointAfterPost();
    };
}

// Replays the logged changes as database commands, recomputes coordinates for new or moved rows,
// then stores new keys in the sheet. An empty log returns at once.
void TValueSheets::write_back(const sheet_kind& kind)
{
    memory_data_set* sheet = kind.interval ? interval_.get() : point_.get();
    if (!sheet || sheet->change_count() == 0) return;
    const std::vector<int64_t>& types = kind.interval ? interval_types_ : point_types_;
    const std::vector<ds_field>& fields = sheet->fields();
    const int depth_count = kind.interval ? 2 : 1;
    const std::string inconsistent = std::string("Inconsistent info in ") + kind.prefix + " Delta";
    db_command& update_depths = kind.interval ? data_.qUpdateIDepths : data_.qUpdatePDepths;
    db_command& update_value = kind.interval ? data_.qUpdateIValue : data_.qUpdatePValue;
    db_command& delete_value = kind.interval ? data_.qDeleteIValue : data_.qDeletePValue;
    db_command& insert_value = kind.interval ? data_.qInsertIValue : data_.qInsertPValue;
    const std::string key_name = kind.interval ? "IntervalId" : "PointId";
    const std::string type_name = kind.interval ? "IntervalTypeId" : "PointTypeId";
    const char* const new_depth[] = {kind.interval ? "nDepth1" : "nDepth", "nDepth2"};
    const char* const old_depth[] = {kind.interval ? "oDepth1" : "oDepth", "oDepth2"};
    const char* const depth_param[] = {kind.interval ? "Depth1" : "Depth", "Depth2"};

    // The keys of the value rows inserted now, by depth pair and column,
    // so that the sheet's rows hold them afterwards.
    using cell = std::tuple<double, double, size_t>;
    // A row inserted earlier in the same log has no key in its logged old values; a later change
    // of it finds the key here, by its old depths and column.
    std::map<cell, int64_t> new_keys;
    std::vector<std::pair<double, double>> placed;

    auto insert = [&](const std::vector<ds_value>& row, size_t column) {
        insert_value.set_param("BhId", db_of(row[0]));
        // Reverses the column layout to get the type: for intervals column 13 gives (13 - 9) / 2 =
        // 2, the third type.
        insert_value.set_param(type_name, types[(column - static_cast<size_t>(kind.first_value)) / 2]);
        for (int d = 0; d < depth_count; ++d) insert_value.set_param(depth_param[d], db_of(row[1 + d]));
        insert_value.set_param("Value", db_of(row[column]));
        run(insert_value);
        // The row id has to be read right after this insert, since another insert on the
        // connection would replace it.
        new_keys[{real_of(row[1]), depth_count > 1 ? real_of(row[2]) : 0.0, column}] =
            data_.connection().last_insert_rowid();
    };

    const std::vector<ds_change> changes = sheet->change_log();
    for (const ds_change& change : changes) {
        const std::vector<ds_value>& now = change.values;
        bool place = false;
        if (change.what == ds_change::kind::modified) {
            const std::vector<ds_value>& was = change.old_values;
            bool moved = false;
            for (int d = 0; d < depth_count; ++d)
                moved = moved || (!is_null(now[1 + d]) && !same_value(now[1 + d], was[1 + d]));
            // The depths are moved before the cells are handled, so that the values already stored
            // at the old depth and those inserted below end up at the same new depth. A depth
            // changed to null does not count as a move by itself.
            if (moved) {
                for (int d = 0; d < depth_count; ++d) {
                    update_depths.set_param(new_depth[d], db_of(now[1 + d]));
                    update_depths.set_param(old_depth[d], db_of(was[1 + d]));
                }
                update_depths.set_param("BhId", db_of(now[0]));
                run(update_depths);
                place = true;
            }
            // Steps over the value columns only; the key sits at c + 1, which the loop condition
            // keeps within the fields.
            for (size_t c = static_cast<size_t>(kind.first_value); c + 1 < fields.size(); c += 2) {
                if (same_value(now[c], was[c])) continue;  // not touched
                ds_value key = was[c + 1];
                if (is_null(key)) {
                    const auto found = new_keys.find({real_of(was[1]), depth_count > 1 ? real_of(was[2]) : 0.0, c});
                    if (found != new_keys.end()) key = found->second;
                }
                // The nulls before and after choose the command: 3.5 to 4 updates the row, 3.5 to
                // null deletes it, and null to 4 inserts one. The first two need a key, and
                // without one the write stops with an exception.
                if (!is_null(now[c]) && !is_null(was[c])) {
                    if (is_null(key)) throw database_error(inconsistent);
                    update_value.set_param("Value", db_of(now[c]));
                    update_value.set_param(key_name, db_of(key));
                    run(update_value);
                } else if (is_null(now[c]) && !is_null(was[c])) {
                    if (is_null(key)) throw database_error(inconsistent);
                    delete_value.set_param(key_name, db_of(key));
                    run(delete_value);
                } else if (!is_null(now[c]) && is_null(was[c])) {
                    insert(now, c);
                    place = true;
                } else {
                    throw database_error(inconsistent);
                }
            }
        } else if (change.what == ds_change::kind::inserted) {
            for (size_t c = static_cast<size_t>(kind.first_value); c + 1 < fields.size(); c += 2)
                if (!is_null(now[c])) insert(now, c);
            place = true;
        }
        if (place) placed.emplace_back(real_of(now[1]), depth_count > 1 ? real_of(now[2]) : 0.0);
    }
    // Done after all changes, when the value rows are at their final depths. A changed value alone
    // needs no new coordinates, so such a row is not in the list.
    for (const auto& [depth1, depth2] : placed) {
        if (kind.interval)
            UpdateIntervalRowsXYZ(data_, depth1, depth2);
        else
            UpdatePointRowsXYZ(data_, depth1);
    }

    // The sheet's rows take the keys of their new value rows, so that a
    // later change of such a cell finds its row.
    if (!new_keys.empty()) {
        auto kept_post = std::move(sheet->before_post);
        auto kept_after = std::move(sheet->after_post);
        // Storing the keys posts rows too. With the handlers left on, each post would start
        // write_back again while the log still holds the changes being written.
        sheet->before_post = nullptr;
        sheet->after_post = nullptr;
        const int position = sheet->recno();
        for (sheet->first(); !sheet->eof(); sheet->next()) {
            const double d1 = real_of(sheet->value(fields[1].name));
            const double d2 = depth_count > 1 ? real_of(sheet->value(fields[2].name)) : 0.0;
            for (const auto& [where, key] : new_keys) {
                // Exact comparison of doubles works because the map's depths were taken from the
                // sheet's own rows.
                if (std::get<0>(where) != d1 || std::get<1>(where) != d2) continue;
                sheet->edit();
                sheet->set_value(fields[std::get<2>(where) + 1].name, key);
            }
            sheet->post();
        }
        sheet->first();
        for (int i = 0; i < position && !sheet->eof(); ++i) sheet->next();
        sheet->before_post = std::move(kept_post);
        sheet->after_post = std::move(kept_after);
    }
    // Clears the written changes along with the posts made for the keys, so the next post does not
    // write them a second time.
    sheet->merge_change_log();
}

namespace {

// The third member is the index of the first value column: 1 borehole id + 2 depths + 6
// coordinates = 9 for intervals, and 1 + 1 + 3 = 5 for points. It must follow the fields added in
// build.
const TValueSheets::sheet_kind interval_sheet_kind{true, "Interval", 9, "##0.0#######"};
const TValueSheets::sheet_kind point_sheet_kind{false, "Point", 5, "##0.00#######"};
const TValueSheets::sheet_kind* interval_kind() { return &interval_sheet_kind; }
const TValueSheets::sheet_kind* point_kind() { return &point_sheet_kind; }

// Recomputes the coordinates of the current borehole's value rows that
// the selection finds, unless the borehole awaits its recomputation.
void update_rows_xyz(Tdm& data, const std::string& sql, const std::string& table, const std::string& key,
                     const std::vector<std::pair<const char*, double>>& depths)
{
    db_record_set& location = data.qLocation;
    // The borehole row may hold unposted edits, so its before-post rules are run first to have it
    // complete before coordinates are worked out from it.
    if (location.editing()) {
        try {
            qLocationBeforePost(data, location);
        } catch (const edit_aborted&) {
            return;  // the borehole row is not complete: nothing to place it by
        }
    }
    if (!location.active() || location.field("BhId").is_null()) return;
    // A null flag is treated like a set one: the rows are left without an update here.
    if (location.field("NeedXYZCalc").is_null() || location.field("NeedXYZCalc").as_boolean()) return;
    db_record_set rows("qUpdateRowsXYZ", sql);
    rows.set_connection(&data.connection());
    // Names the table and key column that the posts below write to.
    rows.set_update_table(table, key);
    rows.set_param("BhId", location.field("BhId").as_integer());
    for (const auto& [name, value] : depths) rows.set_param(name, value);
    if (!rows.open()) throw database_error(rows.last_error());
    for (rows.first(); !rows.eof(); rows.next()) {
        rows.edit();
        CalculateRowXYZ(data, rows);
        if (!rows.post()) throw database_error(rows.last_error());
    }
}

// The result is used both as the table name in the count query and as the word in the messages.
std::string type_list_name(bool interval) { return interval ? "Interval" : "Point"; }

void bind_type_list(Tdm& data, db_record_set& names, bool interval)
{
    // Opening the lists (every time a project is opened) writes nothing:
    // an empty list stays empty; the list's editor leaves "Undefined" in
    // a list the user emptied (close_names_dialog).
    names.before_post = [interval](db_record_set& s) {
        // Trimming works on a copy, so a name of blanks is refused while the spaces around a real
        // name are kept as typed. The exception is what stops the post.
        std::string name = s.field("Name").as_text();
        trim_text(name);
        if (!name.empty()) return;
        message_box(dialog_kind::error, "The " + type_list_name(interval) +
                                            " column must have a name.\r\nPress Ctrl-Del to delete a column.");
        throw edit_aborted();
    };
    names.before_delete = [&data, interval](db_record_set& s) {
        const std::string key = interval ? "IntervalTypeId" : "PointTypeId";
        const int64_t id = s.field(key).as_integer();
        // The count has no borehole condition, so the number in the question covers the whole
        // project and not just the values now on the sheet.
        db_statement q = data.connection().prepare("SELECT Count(*) FROM [" + type_list_name(interval) +
                                                   "] WHERE [" + key + "] = ?1");
        q.bind(1, id);
        if (!q.next_row()) throw database_error(data.connection().last_error());
        const int64_t count = q.integer(0);
        // An unused type is deleted without a question. On Cancel the exception leaves before the
        // delete command has run.
        if (count != 0) {
            const dialog_result answer = message_dialog(
                dialog_kind::warning,
                "Deleting the column '" + s.field("Name").as_text() + "' will delete all of the " +
                    std::to_string(count) + " values.\rAre sure you want to do this?",
                dialog_button::ok | dialog_button::cancel, dialog_result::ok);
            if (answer == dialog_result::cancel) throw edit_aborted();
        }
        db_command& command = interval ? data.qDeleteIName : data.qDeletePName;
        command.set_param(key, id);
        run(command);
    };
}

} // namespace

// Runs the same command as deleting a type in the list, but without the count and the question, so
// a caller that wants confirmation must ask first.
void DeleteIntervalValuesOfType(Tdm& data, int64_t interval_type_id)
{
    data.qDeleteIName.set_param("IntervalTypeId", interval_type_id);
    run(data.qDeleteIName);
}

// Runs just the insert: it does not compute coordinates or refresh a loaded sheet.
// UpdateIntervalRowsXYZ with the same depths does the former for the current borehole.
void InsertIntervalValue(Tdm& data, int64_t interval_type_id, int64_t borehole, double depth1, double depth2,
                         double value)
{
    db_command& c = data.qInsertIValue;
    c.set_param("IntervalTypeId", interval_type_id);
    c.set_param("BhId", borehole);
    c.set_param("Depth1", depth1);
    c.set_param("Depth2", depth2);
    c.set_param("Value", value);
    run(c);
}

// Limited to one borehole; the type's values in other boreholes are not addressed.
void DeletePointColumn(Tdm& data, int64_t borehole, int64_t point_type_id)
{
    data.qDeletePColumn.set_param("BhId", borehole);
    data.qDeletePColumn.set_param("PointTypeId", point_type_id);
    run(data.qDeletePColumn);
}

// Rows are found by equality on both depths, so pass the stored values unrounded. The borehole is
// the current one of the data module.
void UpdateIntervalRowsXYZ(Tdm& data, double depth1, double depth2)
{
    update_rows_xyz(data,
                    "SELECT [IntervalId], [Depth1], [Depth2], [X1], [Y1], [Z1], [X2], [Y2], [Z2]   FROM [Interval] "
                    "WHERE [BhId] = :BhId   and [Depth1] = :Depth1   and [Depth2] = :Depth2",
                    "Interval", "IntervalId", {{"Depth1", depth1}, {"Depth2", depth2}});
}

void UpdatePointRowsXYZ(Tdm& data, double depth)
{
    update_rows_xyz(data,
                    "SELECT [PointId], [Depth], [X], [Y], [Z]   FROM [Point] WHERE [BhId]  = :BhId   and [Depth] = "
                    ":Depth",
                    "Point", "PointId", {{"Depth", depth}});
}

// The handlers keep a reference to the data module, which must therefore outlive their use.
void bind_type_list_rules(Tdm& data)
{
    bind_type_list(data, data.qIntervalNames, true);
    bind_type_list(data, data.qPointNames, false);
}
