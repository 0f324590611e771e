/*
 * Works behind the editor of a lookup table, whose rows another table points to by key. SetDataSet
 * ties the sheet to a record set and hooks BeforeDeleteCheck into its deletes; DeleteCurrent wraps
 * such a delete in a savepoint, so the change to the referencing rows and the loss of the lookup
 * row stand or fall together. TableName must be set before the data set, and ReferencingTable
 * before references are counted. The menu commands run over the whole set through walk_rows, and
 * closing the editor reopens the matching set of the data module.
 */
#include "boreholedb/lookup_sheets.h"

#include <QString>

#include <stdexcept>

#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/sheet_queries.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "platform/database.h"
#include "platform/memory_data_set.h"

lookup_editor_services& lookup_editor_hooks()
{
    static lookup_editor_services services;
    return services;
}

namespace {

// The hourglass for the length of a command.
struct lookup_busy_scope {
    lookup_busy_scope() { begin_busy(); }
    ~lookup_busy_scope() { end_busy(); }
    // A copy would call end_busy twice for one begin_busy.
    lookup_busy_scope(const lookup_busy_scope&) = delete;
    lookup_busy_scope& operator=(const lookup_busy_scope&) = delete;
};

bool is_column_of(db_connection& connection, const std::string& table, const std::string& column)
{
    if (!connection.has_table(table)) return false;
    for (const std::string& c : connection.column_names(table))
        if (QString::fromStdString(c).compare(QString::fromStdString(column), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The referencing table and key field quoted, after checking that the
// database has them; data_set_error otherwise.
std::pair<std::string, std::string> checked_names(db_connection& connection, const std::string& table,
                                                  const std::string& field)
{
    if (!is_column_of(connection, table, field))
        throw data_set_error("The table " + table + " has no field " + field + ".");
    // Names cannot be bound as SQL parameters, so they go into the statement text, quoted and only
    // once they are known to exist.
    return {bracketed_sql_name(table), bracketed_sql_name(field)};
}

} // namespace

TdbFkWex::~TdbFkWex()
{
    // The handler holds this pointer, so it must not stay on a record set that outlives the sheet.
    if (DataSet) DataSet->before_delete = nullptr;
}

void TdbFkWex::SetTableName(const std::string& name)
{
    if (name != TableName) TableName = name;
}

std::string TdbFkWex::key_field() const
{
    return DataSet && DataSet->field_count() > 0 ? DataSet->field_def(0).name : std::string();
}

void TdbFkWex::SetDataSet(db_record_set* set, sheet_query* fields)
{
    if (set == DataSet) return;
    if (TableName.empty()) throw data_set_error("Tablename must be set before the DataSet");
    DataSet = set;
    Query = fields;
    if (DataSet->active()) DataSet->close();
    DataSet->before_delete = [this](db_record_set&) {
        if (!BeforeDeleteCheck()) throw db_silent_abort();
    };
    AllowDelete = true;
    DataSet->open();
    BuildColumns(false);
    DataSet->close();
    DataSet->open();
}

void TdbFkWex::Reopen()
{
    if (!DataSet) return;
    if (DataSet->editing()) DataSet->post();
    DataSet->close();
    DataSet->open();
}

// The referencing table is expected to name its key column as the lookup table names its first
// field. Without a current row the count is 0.
int TdbFkWex::CountReferences()
{
    if (!DataSet || !DataSet->connection() || DataSet->row_index() < 0) return 0;
    db_connection& connection = *DataSet->connection();
    const auto [table, key] = checked_names(connection, ReferencingTable, key_field());
    db_statement count = connection.prepare("Select Count(*) from " + table + " WHERE " + key + " = ?");
    if (!count.valid()) throw data_set_error(connection.last_error());
    count.bind(1, DataSet->field(0).as_integer());
    return count.next_row() ? static_cast<int>(count.integer(0)) : 0;
}

bool TdbFkWex::BeforeDeleteCheck()
{
    if (!AllowDelete) {
        message_box(dialog_kind::warning, "You may not delete from here.\rUse the Borehole Manager or Tables tab");
        if (DataSet->editing()) DataSet->cancel();
        return false;
    }
    const int references = CountReferences();
    if (references <= 0) return true;
    db_connection& connection = *DataSet->connection();
    const int64_t key_value = DataSet->field(0).as_integer();
    const std::string name = DataSet->field("Name").as_text();
    fk_delete_question question;
    question.caption = "Delete " + name + " Dialog";
    question.warning = "There are " + std::to_string(references) + " " + ReferencingTable + " entries for '" + name + "'.";
    const std::string key = bracketed_sql_name(key_field());
    const std::string lookup_table = bracketed_sql_name(TableName);
    db_statement others =
        connection.prepare("Select " + key + ", [Name] from " + lookup_table + " where " + key + " <> ? Order by [Name]");
    if (!others.valid()) throw data_set_error(connection.last_error());
    others.bind(1, key_value);
    while (others.next_row()) question.others.emplace_back(others.text(1), others.integer(0));
    bool change = false;
    int64_t new_key = 0;
    auto& hooks = lookup_editor_hooks();
    // Without a dialog hooked in, the delete is refused just like a cancelled question, before any
    // row is touched.
    if (!hooks.ask_delete || !hooks.ask_delete(question, change, new_key)) return false;
    // "Change the entries to:" needs another row to point to.
    if (change && question.others.empty()) return false;
    const auto [table, field] = checked_names(connection, ReferencingTable, key_field());
    // The referencing rows are dealt with before the lookup row itself goes. Moving entries from
    // key 7 to 3 binds 3 and then 7; the delete has one placeholder, so 7 comes first, which is
    // why index is counted.
    db_statement statement = connection.prepare(
        change ? "Update " + table + " Set " + field + " = ? WHERE " + field + " = ?"
               : "Delete from " + table + " WHERE " + field + " = ?");
    if (!statement.valid()) throw data_set_error(connection.last_error());
    int index = 1;
    if (change) statement.bind(index++, new_key);
    statement.bind(index, key_value);
    if (!statement.run()) throw data_set_error(connection.last_error());
    return true;
}

bool TdbFkWex::DeleteCurrent()
{
    if (!DataSet || !DataSet->connection() || DataSet->row_index() < 0) return false;
    db_connection& connection = *DataSet->connection();
    if (!connection.execute("SAVEPOINT lookup_delete")) return false;
    bool deleted = false;
    // Exceptions from the before_delete check are caught here so that the rollback below still
    // runs.
    try {
        deleted = DataSet->delete_row();
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        deleted = false;
    }
    if (deleted) {
        connection.execute("RELEASE lookup_delete");
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE after it is
        // needed to take it off.
        connection.execute("ROLLBACK TO lookup_delete");
        connection.execute("RELEASE lookup_delete");
        if (!DataSet->last_error().empty()) message_box(dialog_kind::error, DataSet->last_error());
    }
    return deleted;
}

namespace {

// Runs fn on every row, posting each, and goes back to the first row.
void walk_rows(TdbFkWex& sheet, const std::function<void(db_record_set&)>& fn)
{
    db_record_set* set = sheet.DataSet;
    if (!set || !set->active()) return;
    set->disable_controls();
    // Its destructor runs on a throw as well, so the controls are not left disabled when a row
    // fails.
    struct restore {
        db_record_set* set;
        ~restore()
        {
            set->first();
            set->enable_controls();
        }
    } restore_controls{set};
    lookup_busy_scope busy;
    for (set->first(); !set->eof(); set->next()) {
        set->edit();
        fn(*set);
        // A refused post ends the walk with an exception, and the rows after it are not visited.
        if (!set->post()) throw data_set_error(set->last_error());
    }
}

} // namespace

void change_name_case(TdbFkWex& sheet, name_case to)
{
    walk_rows(sheet, [to](db_record_set& set) {
        // QString changes the case of letters beyond ASCII too, which a byte-wise change of the
        // UTF-8 text would miss.
        const QString name = QString::fromStdString(set.field("Name").as_text());
        std::string changed;
        switch (to) {
        case name_case::proper: changed = proper_case(name.toStdString()); break;
        case name_case::upper: changed = name.toUpper().toStdString(); break;
        case name_case::lower: changed = name.toLower().toStdString(); break;
        }
        set.field("Name").set(changed);
    });
}

// Sets the flag both ways: used rows are turned on again, unused ones off. Each row costs its own
// count query.
void HideUnusedInLegend(TdbFkWex& sheet)
{
    walk_rows(sheet, [&sheet](db_record_set& set) { set.field("ShowInLegend").set_boolean(sheet.CountReferences() > 0); });
}

void ShowAllInLegend(TdbFkWex& sheet)
{
    walk_rows(sheet, [](db_record_set& set) { set.field("ShowInLegend").set_boolean(true); });
}

std::vector<std::string> legend_menu_items(TdbFkWex& sheet)
{
    // The legend commands set ShowInLegend by name, so a table without that field gets no menu
    // items.
    if (!sheet.DataSet || sheet.DataSet->field_index("ShowInLegend") < 0) return {};
    return {"Turn on all " + sheet.ReferencingTable, "Turn off unused " + sheet.ReferencingTable};
}

std::string case_menu_caption(const TdbFkWex& sheet, const std::string& fallback)
{
    for (const sheet_column& c : sheet.Columns)
        if (c.visible) return "Change " + c.caption + "'s case to";
    return fallback;
}

void close_lookup_editor(TdbFkWex& sheet)
{
    db_record_set* set = sheet.DataSet;
    if (!set) return;
    // An edit that is refused is given up, so the set is not left in edit when the editor closes.
    if (set->editing() && !set->post()) set->cancel();
    // Called by hand because the set may have lost its last row since it was opened; fkAfterOpen
    // then puts an Undefined row back.
    if (set->active()) fkAfterOpen(*set);
    if (dm) dm->ReopenDataSetByName("qryFk" + sheet.TableName);
}

void run_lookup_exchange(TdbFkWex& sheet, const std::function<void(const std::string&, const std::string&)>& run,
                         const std::string& file)
{
    if (!run || !sheet.DataSet) return;
    // Posted first so that the exchange can find the last edit in the table.
    if (sheet.DataSet->editing()) sheet.DataSet->post();
    {
        lookup_busy_scope busy;
        run(file, sheet.TableName);
    }
    // Runs after the hourglass scope has ended and reads in what the exchange changed in the
    // table.
    sheet.Reopen();
}
