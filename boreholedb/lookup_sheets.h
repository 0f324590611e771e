#pragma once
// The sheet of one lookup (type) table, such as LithType, and what its
// editor does without a window: counting the rows of the referencing
// table that use a type before it is deleted, deleting or re-pointing
// them, the case changes of the names, the legend switches and what
// closing the editor leaves. Key values are bound; table and field names
// are checked against the database and quoted.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "boreholedb/db_sheets.h"

// The question before a referenced type is deleted: the dialog's caption,
// the warning, the other types (name, key); true on OK with change set
// when the entries are to be re-pointed to new_key.
struct fk_delete_question {
    std::string caption;
    std::string warning;
    std::vector<std::pair<std::string, int64_t>> others;
};
// What the lookup editor's menu commands reach in the exchange module; the
// table is the lookup table's name. Empty ones are not offered.
struct lookup_editor_services {
    std::function<bool(const fk_delete_question& question, bool& change, int64_t& new_key)> ask_delete;
    std::function<void(const std::string& table)> import_from_database;
    std::function<void(const std::string& file, const std::string& table)> import_from_tab;
    std::function<void(const std::string& file, const std::string& table)> import_from_key_file;
    std::function<void(const std::string& file, const std::string& table)> export_to_tab;
};
lookup_editor_services& lookup_editor_hooks();

class TdbFkWex : public TAbstractDbWex {
public:
    TdbFkWex() = default;
    ~TdbFkWex() override;
    TdbFkWex(const TdbFkWex&) = delete;
    TdbFkWex& operator=(const TdbFkWex&) = delete;

    std::string ReferencingTable;
    bool AllowDelete = false;

    void SetTableName(const std::string& name);
    // Binds the lookup data set; raises data_set_error "Tablename must be
    // set before the DataSet" when the table name is not set.
    void SetDataSet(db_record_set* set, sheet_query* fields = nullptr);
    // The rows of the referencing table whose key is the current row's.
    int CountReferences();
    // The data set's before-delete handler: false abandons the delete.
    bool BeforeDeleteCheck();
    // Deletes the current row with its check, in one transaction.
    bool DeleteCurrent();
    // Lookup sets are not filtered by borehole.
    void Reopen() override;

    // The key field (the data set's first field).
    std::string key_field() const;
};

enum class name_case { proper, upper, lower };
// The lookup editor's commands over its sheet.
void change_name_case(TdbFkWex& sheet, name_case to);
void HideUnusedInLegend(TdbFkWex& sheet);
void ShowAllInLegend(TdbFkWex& sheet);
// The Edit menu's legend items, when the set has a ShowInLegend field.
std::vector<std::string> legend_menu_items(TdbFkWex& sheet);
// The case menu's caption from the first visible column.
std::string case_menu_caption(const TdbFkWex& sheet, const std::string& fallback);
// Closing the editor: a pending edit posted, an empty table given its
// "Undefined" row, the data module's lookup query "qryFk" + table re-opened.
void close_lookup_editor(TdbFkWex& sheet);
// Runs a menu import or export with the file (when the command takes one),
// then reads the lookup set again.
void run_lookup_exchange(TdbFkWex& sheet, const std::function<void(const std::string& file, const std::string& table)>& run,
                         const std::string& file);
