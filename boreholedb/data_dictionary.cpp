/*
 * Describes the columns of eight in-memory data sets, attaches the editing rules to them as event
 * handlers and binds them to the XML files of the user folder. Construction runs in a fixed order:
 * fields, then handlers, then the binding and the counting of identifiers, because opening a set
 * already fires the handlers. Detail sets filter on the current row of their master set, so code
 * moves the master first and then refreshes the detail. Inserts draw identifiers from the counters
 * in cdKey, and posts and deletes pass through rules that may refuse them. The columns of the
 * current index are also held as a list of names, and the stored column order is written from that
 * list.
 */
#include "boreholedb/data_dictionary.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "platform/schema_catalogue.h"

// The positions matter: DataModuleCreate pairs entry i with its own array of sets, and
// copy_missing_dictionary_files treats entry 0 as the one to copy last.
const char* const dictionary_file_names[8] = {"Table.xml",    "Field.xml",    "Index.xml",     "IndexField.xml",
                                              "FieldType.xml", "TabSheet.xml", "TabColumn.xml", "Key.xml"};

namespace {

// Set by the constructor and cleared by the destructor, so it also knows an instance that was not
// made through get_data_dictionary.
TdmDict* dictionary_instance = nullptr;
// Owns only the instance that get_data_dictionary makes.
std::unique_ptr<TdmDict> dictionary_owner;


// Works on its own copy, because trim_text changes the string in place and the callers pass const
// names.
std::string trimmed_name(std::string text)
{
    trim_text(text);
    return text;
}

// The three helpers fill a ds_field in its member order. The last two members are the initial
// value and the calculation, and a plain field has no calculation.
ds_field integer_field(const char* name, const char* caption = "", bool required = false)
{
    return {name, ds_field_kind::integer, 0, required, caption, {}, {}};
}
ds_field text_field(const char* name, ds_field_kind kind, int size, const char* caption = "", bool required = false)
{
    return {name, kind, size, required, caption, {}, {}};
}
// With std::nullopt the initial value stays empty, which is different from an initial false,
// stored as the integer 0.
ds_field boolean_field(const char* name, const char* caption, std::optional<bool> initial)
{
    ds_value v;
    if (initial) v = int64_t(*initial ? 1 : 0);
    return {name, ds_field_kind::boolean, 0, false, caption, v, {}};
}

constexpr auto wide = ds_field_kind::wide_text;
constexpr auto narrow = ds_field_kind::text;

// Asks an OK / Cancel question; anything but OK is no.
bool confirmed(const std::string& question)
{
    return message_dialog(dialog_kind::warning, question, dialog_button::ok | dialog_button::cancel,
                          dialog_result::cancel) == dialog_result::ok;
}

} // namespace

// ---- creation -----------------------------------------------------------

void copy_missing_dictionary_files()
{
    namespace fs = std::filesystem;
    // The error_code overloads do not throw on a file system error, so an unreadable path counts
    // as a missing file. A failed create_directories is not examined here; the user sees the error
    // of the copy that follows.
    std::error_code ec;
    // The folder and the file name are joined by plain concatenation here and in DataModuleCreate,
    // so user_folder has to end with a separator.
    if (user_folder.empty() || program_folder.empty() || fs::exists(user_folder + "Table.xml", ec)) return;
    const fs::path installed = fs::path(program_folder) / "System";
    // Without an installed Table.xml nothing is copied and nothing is thrown; DataModuleCreate
    // then leaves the sets unbound.
    if (!fs::exists(installed / "Table.xml", ec)) return;
    fs::create_directories(user_folder, ec);
    // Another program starting on the same user folder takes Table.xml as
    // the sign that the dictionary is in place: every file is copied under
    // a temporary name and renamed whole (copy_file), and Table.xml comes
    // last.
    std::vector<std::string> names(std::begin(dictionary_file_names) + 1, std::end(dictionary_file_names));
    // The list now has the seven other data files, then the DTD, then Table.xml: nine names in
    // all.
    names.push_back("datapacket.dtd");
    names.push_back(dictionary_file_names[0]);
    for (const auto& name : names) {
        const fs::path target = fs::path(user_folder) / name;
        // Files already present are kept, so a start after an interrupted copy fetches only what
        // is still lacking.
        if (fs::exists(target, ec)) continue;
        // The throw leaves the loop before Table.xml has been reached, or at Table.xml itself, so
        // the next start finds it missing and tries again.
        if (const io_error e = copy_file((installed / name).string(), target.string()))
            throw data_set_error(target.string() + ": the dictionary file could not be copied. " + e.text);
    }
}

// The fields must exist before the handlers that refer to them, and both before DataModuleCreate,
// which opens the sets and so triggers the after_open handlers and the filters.
TdmDict::TdmDict()
{
    if (dictionary_instance) throw data_set_error("Cannot create a second instance of TdmDict");
    dictionary_instance = this;
    define_fields();
    bind_handlers();
    DataModuleCreate();
}

// Closing writes changed sets to their files. Each close has its own try block, so a set that
// cannot be written is reported and the remaining ones are still closed.
TdmDict::~TdmDict()
{
    for (memory_data_set* set : {&cdTable, &cdField, &cdIndex, &cdIndexFields, &cdFieldType, &cdTabSheet,
                                 &cdTabColumn, &cdKey}) {
        try {
            set->close();
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
        }
    }
    // With the pointer cleared, a later get_data_dictionary builds a new instance, for example on
    // another user folder.
    if (dictionary_instance == this) dictionary_instance = nullptr;
}

// References obtained here dangle once free_data_dictionary has run, so callers should ask again
// rather than keep one across that call.
TdmDict& get_data_dictionary()
{
    if (!dictionary_instance) dictionary_owner = std::make_unique<TdmDict>();
    return *dictionary_instance;
}

// Does nothing when no owned instance exists; an instance constructed directly stays alive.
void free_data_dictionary() { dictionary_owner.reset(); }

// In every set but cdKey the first field is the integer identifier. The insert handlers,
// rebuild_keys and LocateById reach it as fields()[0], so a new field must never be put in front
// of it.
void TdmDict::define_fields()
{
    for (ds_field f : {integer_field("TableId"), text_field("TableName", wide, 20, "Table Name", true),
                       text_field("ShortDesc", wide, 50, "Short Description"),
                       text_field("LongDesc", wide, 255, "Long Description"), integer_field("SchemaVer", "Schema Version"),
                       boolean_field("IsOV", "Quenmark's", false)})
        cdTable.add_field(f);

    for (ds_field f :
         {integer_field("FieldId"), text_field("FieldName", wide, 50, "Field Name", true),
          text_field("ShortDesc", wide, 50, "Short Description"), text_field("LongDesc", wide, 255, "Long Description"),
          integer_field("TableId"), integer_field("ColOrder", "Column Order"), integer_field("ColTypeId", "", true),
          integer_field("Size"), integer_field("Prec", "Precision"), integer_field("Scale"),
          text_field("DefaultValue", wide, 50, "Default Value"), text_field("MinValue", wide, 50, "Minimum Value"),
          text_field("MaxValue", wide, 50, "Maximum Value"), boolean_field("IsPrimaryKey", "Primary Key", false),
          boolean_field("IsForeignKey", "Foreign Key", false), boolean_field("IsAutoInc", "Auto Number", false),
          boolean_field("IsRequired", "Required", false), boolean_field("IsDisplayed", "Displayed", true),
          boolean_field("IsEditable", "Editable", true), boolean_field("IsComputed", "Computed", false),
          boolean_field("IsOV", "Quenmark's", false), integer_field("SchemaVer"),
          integer_field("ForeignTableId", "Foreign Table Id"), integer_field("ForeignFieldId"),
          integer_field("ForeignResultFieldId")})
        cdField.add_field(f);
    // IsFixed and ColType are calculated from ColTypeId through cdFieldType and change with it.
    // field_before_post relies on both: IsFixed decides whether the size is checked, ColType
    // whether the column is forced to be required.
    cdField.add_field({"IsFixed", ds_field_kind::boolean, 0, false, "", {}, [this](const ds_record& r) {
                           return cdFieldType.lookup("FieldTypeId", r.value("ColTypeId"), "IsFixedLength");
                       }});
    cdField.add_field({"ColType", wide, 50, false, "Column Type", {}, [this](const ds_record& r) {
                           return cdFieldType.lookup("FieldTypeId", r.value("ColTypeId"), "Name");
                       }});

    for (ds_field f : {integer_field("IndexId"), text_field("IndexName", wide, 50, "Index Name"),
                       integer_field("TableId"), integer_field("SchemaVer"), boolean_field("IsUnique", "Unique", false),
                       boolean_field("IsPrimary", "Primary Key", false),
                       boolean_field("AllowNulls", "Allow Nulls", false), boolean_field("IsOV", "", false),
                       boolean_field("IsPreferredSort", "", false)})
        cdIndex.add_field(f);

    for (ds_field f : {integer_field("IndexKeyId"), integer_field("TableId"), integer_field("IndexId"),
                       integer_field("FieldId", "", true), integer_field("ColOrder"),
                       boolean_field("IsAscending", "Ascending", true)})
        cdIndexFields.add_field(f);
    // The three calculated fields form a chain: FieldId finds the name and ColTypeId in cdField,
    // and that ColTypeId finds the type name in cdFieldType. If field 12 has ColTypeId 4 and type
    // 4 is named Memo, Type reads Memo and the field is refused as an index column.
    cdIndexFields.add_field({"Field", wide, 50, false, "Field Name", {}, [this](const ds_record& r) {
                                 return cdField.lookup("FieldId", r.value("FieldId"), "FieldName");
                             }});
    cdIndexFields.add_field({"ColType", ds_field_kind::integer, 0, false, "", {}, [this](const ds_record& r) {
                                 return cdField.lookup("FieldId", r.value("FieldId"), "ColTypeId");
                             }});
    cdIndexFields.add_field({"Type", wide, 50, false, "", {}, [this](const ds_record& r) {
                                 return cdFieldType.lookup("FieldTypeId", r.value("ColType"), "Name");
                             }});

    for (ds_field f : {integer_field("FieldTypeId"), text_field("Name", wide, 50, "", true),
                       integer_field("Length", "", true), integer_field("Prec"), integer_field("Scale"),
                       text_field("DataType", wide, 20), boolean_field("IsFixedLength", "", std::nullopt),
                       text_field("SQLName", wide, 25), text_field("JetName", wide, 25),
                       text_field("XsdName", wide, 25)})
        cdFieldType.add_field(f);

    for (ds_field f : {integer_field("TabId"), text_field("Caption", narrow, 50), integer_field("Background"),
                       boolean_field("Visible", "", std::nullopt), text_field("TableName", narrow, 50),
                       integer_field("CreateTab"), integer_field("TabIndex"), integer_field("HelpContext")})
        cdTabSheet.add_field(f);

    for (ds_field f : {integer_field("ColumnId"), integer_field("TabId"), integer_field("ColIndex"),
                       integer_field("Width"), boolean_field("Visible", "", std::nullopt),
                       text_field("FieldName", narrow, 50), text_field("Caption", narrow, 50)})
        cdTabColumn.add_field(f);

    for (ds_field f : {text_field("TableName", narrow, 20), integer_field("KeyValue")}) cdKey.add_field(f);

    cdTable.set_index_fields({"TableName"});
    cdField.set_index_fields({"TableId", "ColOrder"});
    // Once the filter has left one index, this order is plain ColOrder. rebuild_index_field_names
    // and renumber_index_fields depend on it when they match rows with list positions.
    cdIndexFields.set_index_fields({"TableId", "IndexId", "ColOrder"});
    cdFieldType.set_index_fields({"Name"});
    cdTabSheet.set_index_fields({"TabIndex"});
    cdTabColumn.set_index_fields({"TabId", "ColIndex"});
    cdKey.set_index_fields({"TableName"});
    // Key.xml holds only counters, rebuilt on every start: a missing file
    // is made again.
    cdKey.set_create_missing_file(true);
}

void TdmDict::bind_handlers()
{
    // After every post and delete the change log becomes part of the data;
    // the file is written when the set is closed.
    const auto merge = [](memory_data_set& s) { s.merge_change_log(); };
    // A handler assigned later replaces the one set here, so a set that needs more after a delete
    // has to call merge itself, as cdIndexFields does below.
    for (memory_data_set* set : {&cdTable, &cdField, &cdIndex, &cdIndexFields, &cdFieldType, &cdTabSheet,
                                 &cdTabColumn, &cdKey}) {
        set->after_post = merge;
        set->after_delete = merge;
    }

    // New rows take their identifier from the key counters and their
    // master's identifier.
    const auto set_id = [this](memory_data_set& s) { s.set_integer(s.fields()[0].name, NextKey(s)); };
    // cdTable, cdTabSheet and cdFieldType have no master in this module, so their new rows need
    // only an identifier.
    cdTable.after_insert = set_id;
    cdTabSheet.after_insert = set_id;
    cdFieldType.after_insert = set_id;
    cdIndex.after_insert = [this, set_id](memory_data_set& s) {
        set_id(s);
        s.set_integer("TableId", cdTable.integer("TableId"));
    };
    cdField.after_insert = [this, set_id](memory_data_set& s) {
        set_id(s);
        s.set_integer("TableId", cdTable.integer("TableId"));
        // Table columns are numbered from record_count() + 1, so a count of 4 gives 5. Index
        // columns below count from 0 instead.
        s.set_integer("ColOrder", s.record_count() + 1);
    };
    cdIndexFields.after_insert = [this, set_id](memory_data_set& s) {
        set_id(s);
        s.set_integer("TableId", cdTable.integer("TableId"));
        s.set_integer("IndexId", cdIndex.integer("IndexId"));
        s.set_boolean("IsAscending", true);
        // The name joins the list only in index_fields_before_post, so at this moment the size is
        // the number of earlier columns: with two names present the new row gets 2.
        s.set_integer("ColOrder", static_cast<int64_t>(index_field_names_.size()));
    };
    cdTabColumn.after_insert = [this, set_id](memory_data_set& s) {
        set_id(s);
        s.set_integer("TabId", cdTabSheet.integer("TabId"));
    };

    cdField.before_post = [this](memory_data_set& s) { return field_before_post(s); };
    // Changing the type refills Size, Prec and Scale, so code that wants its own Size must set it
    // after ColTypeId.
    cdField.on_field_change("ColTypeId", [this](memory_data_set& s) { field_type_changed(s); });
    cdIndexFields.before_post = [this](memory_data_set& s) { return index_fields_before_post(s); };
    // The name is taken off the list while the row can still be read; the renumbering after the
    // delete then closes the gap. With A, B, C, deleting B leaves A, C, and C moves from
    // 1-past-B's place, 2, to 1.
    cdIndexFields.before_delete = [this](memory_data_set& s) {
        const std::string name = s.text("Field");
        const auto it = std::find_if(index_field_names_.begin(), index_field_names_.end(),
                                     [&](const std::string& n) { return same_identifier(n, name); });
        if (it != index_field_names_.end()) index_field_names_.erase(it);
        return true;
    };
    // Replaces the general after_delete handler, hence the explicit merge. During the delete of a
    // whole table the renumbering is left out, because it would post to rows about to go and move
    // the cursor under the running loop.
    cdIndexFields.after_delete = [this, merge](memory_data_set& s) {
        merge(s);
        if (!deleting_) renumber_index_fields();
    };
    // before_post may already have added the name of a row that is now dropped, so the list is
    // read afresh from the rows that remain.
    cdIndexFields.after_cancel = [this](memory_data_set&) { rebuild_index_field_names(); };
    cdTable.before_delete = [this](memory_data_set& s) { return table_before_delete(s); };
    cdIndex.before_delete = [this](memory_data_set& s) { return index_before_delete(s); };

    // The clones for the foreign-key lookups, made once.
    cdTable.after_open = [this](memory_data_set& s) {
        // after_open fires on each re-opening by RefreshDataSet; the flag keeps the clone from
        // being made again until DataModuleCreate resets it.
        if (foreign_table_cloned_) return;
        cdForeignTable.clone_cursor(s);
        foreign_table_cloned_ = true;
    };
    cdField.after_open = [this](memory_data_set& s) {
        if (foreign_field_cloned_) return;
        // The filter is off while the clone is taken. The clone then gets a filter of its own, on
        // the foreign table named by the current cdField row, while cdField itself is limited to
        // the current table.
        s.set_filtered(false);
        cdForeignField.clone_cursor(s);
        cdForeignField.set_index_fields({"TableId", "ColOrder"});
        cdForeignField.set_filter(
            [this](const ds_record& r) { return r.integer("TableId") == cdField.integer("ForeignTableId"); });
        cdForeignField.set_filtered(true);
        s.set_filter([this](const ds_record& r) { return r.integer("TableId") == cdTable.integer("TableId"); });
        s.set_filtered(true);
        foreign_field_cloned_ = true;
    };

    // The detail sets follow their master's current row when re-opened.
    cdIndex.set_filter([this](const ds_record& r) { return r.integer("TableId") == cdTable.integer("TableId"); });
    cdIndex.set_filtered(true);
    // IndexId alone is enough here, because index identifiers come from one counter shared by all
    // tables.
    cdIndexFields.set_filter(
        [this](const ds_record& r) { return r.integer("IndexId") == cdIndex.integer("IndexId"); });
    cdIndexFields.set_filtered(true);
    cdTabColumn.set_filter([this](const ds_record& r) { return r.integer("TabId") == cdTabSheet.integer("TabId"); });
    cdTabColumn.set_filtered(true);
}

void TdmDict::DataModuleCreate()
{
    memory_data_set* file_sets[8] = {&cdTable,     &cdField,    &cdIndex,     &cdIndexFields,
                                     &cdFieldType, &cdTabSheet, &cdTabColumn, &cdKey};
    try {
        // The sets are closed before their file names change, so pending data goes to the file it
        // was read from.
        for (memory_data_set* set : file_sets) set->close();
        std::error_code ec;
        copy_missing_dictionary_files();
        // Without Table.xml the sets stay unbound and opening them fails
        // with "Missing data provider or data packet".
        if (std::filesystem::exists(user_folder + "Table.xml", ec))
            for (int i = 0; i < 8; ++i) file_sets[i]->set_file_name(user_folder + dictionary_file_names[i]);
        // The flags are reset before rebuild_keys, since that call opens cdTable and cdField and
        // their handlers then make the clones for the newly bound files.
        foreign_table_cloned_ = false;
        foreign_field_cloned_ = false;
        rebuild_keys();
    } catch (const std::exception& e) {
        // As the application's error handler would: shown, and the module
        // is there all the same.
        message_box(dialog_kind::error, e.what());
    }
}

// Leaves one counter row per set holding the largest identifier in use. With identifiers 3, 7 and
// 5 the counter is 7 and the next row gets 8; an empty set stores 0, so its first row gets 1.
void TdmDict::rebuild_keys()
{
    cdKey.open();
    // There is no next() in the loop: removing a row brings the following one under the cursor.
    for (cdKey.first(); !cdKey.eof();) cdKey.remove();
    // Masters are opened before their details, and the column types before the columns, because
    // the filters and lookups of the later sets read the earlier ones.
    for (memory_data_set* set : {&cdTable, &cdFieldType, &cdField, &cdIndex, &cdIndexFields, &cdTabSheet,
                                 &cdTabColumn}) {
        set->open();
        const bool was_filtered = set->filtered();
        // The largest identifier must be sought over the rows of all masters. With the filter on,
        // only the current table's columns would count, and a new column could receive an
        // identifier already used in another table.
        if (was_filtered) set->set_filtered(false);
        int64_t largest = 0;
        const std::string id = set->fields()[0].name;
        for (set->first(); !set->eof(); set->next()) largest = std::max(largest, set->integer(id));
        if (was_filtered) set->set_filtered(true);
        cdKey.append();
        // The counter is keyed by the name of the set, such as cdField, and not by the file name;
        // NextKey searches for the same text.
        cdKey.set_text("TableName", set->name());
        cdKey.set_integer("KeyValue", largest);
        cdKey.post();
    }
    cdKey.merge_change_log();
}

// ---- operations ---------------------------------------------------------

void TdmDict::RefreshDataSet(memory_data_set& set)
{
    // A refused post leaves the set in its edit state, not re-opened.
    if (set.active() && set.state() != memory_data_set::ds_state::browse && !set.post()) return;
    set.close();
    set.open();
    // The refresh may have brought in the columns of another index, and the old names would then
    // be used for the duplicate test and the renumbering.
    if (&set == &cdIndexFields) rebuild_index_field_names();
}

// Reads the names in column order and leaves the cursor on the first row, so a caller that needs
// its position must restore it. A closed set gives an empty list.
void TdmDict::rebuild_index_field_names()
{
    index_field_names_.clear();
    if (!cdIndexFields.active()) return;
    for (cdIndexFields.first(); !cdIndexFields.eof(); cdIndexFields.next())
        index_field_names_.push_back(cdIndexFields.text("Field"));
    cdIndexFields.first();
}

// Makes the named table current and cdField show its columns. If the table is current already,
// cdField is only opened and rewound, not closed and re-opened. The name must match exactly,
// including case.
void TdmDict::LocateTable(const std::string& table_name)
{
    cdTable.open();
    if (!cdTable.eof() && cdTable.text("TableName") == table_name) {
        cdField.open();
        cdField.first();
        return;
    }
    for (cdTable.first(); !cdTable.eof(); cdTable.next())
        if (cdTable.text("TableName") == table_name) break;
    // By now the search has moved cdTable past its last row, so after this exception the formerly
    // current table is no longer selected.
    if (cdTable.eof()) throw data_set_error("Table '" + table_name + "' not found in data dictionary.");
    RefreshDataSet(cdField);
}

// Same search as LocateTable, for the tab sheets. If the sheet is already current, it returns at
// once and cdTabColumn stays where it was.
void TdmDict::LocateTabSheet(const std::string& table_name)
{
    cdTabSheet.open();
    if (!cdTabSheet.eof() && cdTabSheet.text("TableName") == table_name) return;
    for (cdTabSheet.first(); !cdTabSheet.eof(); cdTabSheet.next())
        if (cdTabSheet.text("TableName") == table_name) break;
    if (cdTabSheet.eof()) throw data_set_error("Table '" + table_name + "' not found in data dictionary(TabSheet).");
    RefreshDataSet(cdTabColumn);
}

// Reports no failure: when the identifier is absent the set is left at its end, so the caller has
// to test eof(). Rows with a null identifier do not match, not even for id 0.
void TdmDict::LocateById(memory_data_set& set, int64_t id)
{
    const std::string key = set.fields()[0].name;
    for (set.first(); !set.eof(); set.next())
        if (!set.is_null(key) && set.integer(key) == id) return;
}

// Throws when cdKey is closed or has no row for the set, which makes the insert that asked for the
// key fail.
int64_t TdmDict::NextKey(memory_data_set& set)
{
    if (cdKey.active())
        for (cdKey.first(); !cdKey.eof(); cdKey.next())
            if (cdKey.text("TableName") == set.name()) {
                // The raised value is stored before it is handed out: a counter of 7 becomes 8 and
                // 8 is returned. A cancelled insert therefore leaves a gap until the counters are
                // rebuilt.
                const int64_t next = cdKey.integer("KeyValue") + 1;
                cdKey.edit();
                cdKey.set_integer("KeyValue", next);
                cdKey.post();
                return next;
            }
    throw data_set_error("Bad Key, BAD, BAD key for " + set.name());
}

// The comparison is exact, so a kind in other letter case gives 0, as an unknown one does. Several
// kinds share a code, so the kind cannot be derived back from the number.
int TdmDict::KindToDataType(const std::string& kind)
{
    static const std::pair<const char*, int> kinds[] = {
        {"Boolean", 11}, {"Datetime", 7}, {"Float", 5},  {"Blob", 205},  {"Integer", 3},    {"Color", 3},
        {"Pattern", 3},  {"Symbol", 3},   {"Memo", 203}, {"String", 202}, {"BitmapFile", 202}};
    for (const auto& [name, code] : kinds)
        if (kind == name) return code;
    return 0;
}

// On success cdFieldType stands on the row found, and the callers read Length, Prec and the rest
// from there. After false it is at its end and must not be read.
bool TdmDict::find_field_type(int64_t id)
{
    cdFieldType.open();
    for (cdFieldType.first(); !cdFieldType.eof(); cdFieldType.next())
        if (cdFieldType.integer("FieldTypeId") == id) return true;
    return false;
}

void TdmDict::field_type_changed(memory_data_set& s)
{
    const int64_t id = s.integer("ColTypeId");
    if (!find_field_type(id)) throw data_set_error("Bad Field Type: " + std::to_string(id));
    // A String column starts at 50 whatever length its type allows; the other kinds take the
    // Length of their type.
    s.set_integer("Size", cdFieldType.text("Name") == "String" ? 50 : cdFieldType.integer("Length"));
    s.set_value("Prec", cdFieldType.value("Prec"));
    s.set_value("Scale", cdFieldType.value("Scale"));
}

// Returning false abandons the post after a message box, while an unknown type throws. Besides
// checking, it also changes the row, so the stored flags and references may differ from what was
// entered.
bool TdmDict::field_before_post(memory_data_set& s)
{
    if (!s.boolean("IsFixed")) {
        const int64_t id = s.integer("ColTypeId");
        if (!find_field_type(id)) throw data_set_error("Bad Field Type: " + std::to_string(id));
        const int64_t length = cdFieldType.integer("Length");
        const int64_t size = s.integer("Size");
        // Both limits are included: with a Length of 255, sizes 1 and 255 pass, while 0 and 256
        // are refused. Types of fixed length skip this test.
        if (size < 1 || size > length) {
            message_box(dialog_kind::error,
                        "Invalid Value for Field Size! Must be between 1 and " + std::to_string(length));
            return false;
        }
    }
    if (s.boolean("IsPrimaryKey")) s.set_boolean("IsRequired", true);
    if (s.boolean("IsForeignKey")) {
        if (s.is_null("ForeignTableId") || s.is_null("ForeignFieldId") || s.is_null("ForeignResultFieldId")) {
            message_box(dialog_kind::warning, "All the foreign key references must be entered.");
            return false;
        }
    } else {
        // Clearing IsForeignKey also drops the three references, so none of them survives on a
        // column that is no longer a foreign key.
        s.set_value("ForeignTableId", {});
        s.set_value("ForeignFieldId", {});
        s.set_value("ForeignResultFieldId", {});
    }
    // This overrides the entered value, including the false that AddFieldDefinition sets for its
    // new columns.
    if (s.text("ColType") == "Boolean") s.set_boolean("IsRequired", true);
    return true;
}

bool TdmDict::index_fields_before_post(memory_data_set& s)
{
    const std::string type = s.text("Type");
    const std::string name = s.text("Field");
    if (type == "Blob" || type == "Memo") {
        message_box(dialog_kind::error, "The field " + name + " cannot be indexed.");
        return false;
    }
    // Only new rows are compared with the list. A row being edited has its own name there already
    // and would be refused as its own duplicate.
    if (s.state() == memory_data_set::ds_state::insert) {
        for (const auto& n : index_field_names_)
            if (same_identifier(n, name)) {
                message_box(dialog_kind::error, "The field " + name + " is already in this index.");
                return false;
            }
        index_field_names_.push_back(name);
    }
    return true;
}

void TdmDict::MoveIndexField(const std::string& field_name, bool up)
{
    // A row still being edited is posted first; if the rules refuse it, nothing is moved.
    if (cdIndexFields.state() != memory_data_set::ds_state::browse && !cdIndexFields.post()) return;
    if (!field_name.empty()) {
        const auto it = std::find_if(index_field_names_.begin(), index_field_names_.end(),
                                     [&](const std::string& n) { return same_identifier(n, field_name); });
        if (it == index_field_names_.end()) return;
        const size_t at = static_cast<size_t>(it - index_field_names_.begin());
        // The first column cannot go up nor the last one down; there is no wrapping round.
        if (up ? at == 0 : at + 1 >= index_field_names_.size()) return;
        // Only the list changes here; the rows follow in renumber_index_fields. Moving C up in A,
        // B, C gives A, C, B, so C's ColOrder goes from 2 to 1 and B's from 1 to 2.
        std::swap(index_field_names_[at], index_field_names_[up ? at - 1 : at + 1]);
    }
    renumber_index_fields();
}

// Writes each column's position in the name list, counted from 0, into ColOrder. The list decides
// and the rows follow, so it must be up to date before the call.
void TdmDict::renumber_index_fields()
{
    if (!cdIndexFields.active()) return;
    const auto position_of = [this](const std::string& name) -> int {
        for (size_t i = 0; i < index_field_names_.size(); ++i)
            if (same_identifier(index_field_names_[i], name)) return static_cast<int>(i);
        return -1;
    };
    // Remembers the current column by its new position, because the cursor moves while the rows
    // are rewritten; -1 means there is none to return to.
    const int remembered = cdIndexFields.eof() ? -1 : position_of(cdIndexFields.text("Field"));
    // The rows are collected first: each post moves its row to its new
    // place in the set's order.
    std::vector<int64_t> rows;
    for (cdIndexFields.first(); !cdIndexFields.eof(); cdIndexFields.next())
        rows.push_back(cdIndexFields.integer("IndexKeyId"));
    for (const int64_t id : rows) {
        if (!cdIndexFields.locate("IndexKeyId", ds_value(id))) continue;
        const int position = position_of(cdIndexFields.text("Field"));
        // A row whose name is not in the list keeps its order, and one already in place is not
        // posted again.
        if (position < 0 || cdIndexFields.integer("ColOrder") == position) continue;
        cdIndexFields.edit();
        cdIndexFields.set_integer("ColOrder", position);
        cdIndexFields.post();
    }
    cdIndexFields.first();
    // After the posts, row order and list order agree, so stepping on from the first row returns
    // to the same column: position 2 takes two steps. With -1 the cursor stays on the first row.
    for (int i = 0; i < remembered && !cdIndexFields.eof(); ++i) cdIndexFields.next();
}

// Runs before the table row goes and removes the rows that depend on it, index columns and indexes
// first, then fields. Answering no returns false and leaves everything as it was.
bool TdmDict::table_before_delete(memory_data_set& s)
{
    if (!confirmed("You about to delete the table: [" + s.text("TableName") +
                   "], all of its fields and indicies.  Are you sure?"))
        return false;
    const int64_t table_id = s.integer("TableId");
    // Tells the after_delete handler of cdIndexFields not to renumber while the loops below run.
    deleting_ = true;
    try {
        if (cdIndexFields.active())
            for (cdIndexFields.first(); !cdIndexFields.eof();)
                if (!cdIndexFields.remove()) cdIndexFields.next();
        RefreshDataSet(cdIndex);
        // Each remove() here runs index_before_delete, which asks its own question and deletes the
        // columns of that index.
        for (cdIndex.first(); !cdIndex.eof();)
            if (!cdIndex.remove()) cdIndex.next();
        RefreshDataSet(cdField);
        // The comparison with table_id limits the deletion to this table's columns, whatever rows
        // the set shows.
        for (cdField.first(); !cdField.eof();)
            if (cdField.integer("TableId") != table_id || !cdField.remove()) cdField.next();
    } catch (...) {
        // Left at true, the flag would stop renumbering after each later delete of a single index
        // column.
        deleting_ = false;
        throw;
    }
    deleting_ = false;
    return true;
}

bool TdmDict::index_before_delete(memory_data_set& s)
{
    if (!confirmed("You about to delete the index: [" + s.text("IndexName") + "].  Are you sure?")) return false;
    // The refresh makes cdIndexFields show the columns of the index being deleted, since its
    // filter reads the current cdIndex row; otherwise the loop could remove those of another
    // index.
    RefreshDataSet(cdIndexFields);
    for (cdIndexFields.first(); !cdIndexFields.eof();)
        if (!cdIndexFields.remove()) cdIndexFields.next();
    return true;
}

// Returns 0 without adding anything for a blank name, an unknown kind or table, a size below 1, a
// field name the table already has, or a post the rules refuse. It moves cdTable to the named
// table and leaves it there.
int TdmDict::AddFieldDefinition(const std::string& table_name, const std::string& field_name,
                                const std::string& short_desc, const std::string& long_desc,
                                const std::string& kind, bool displayed, int size)
{
    const std::string table = trimmed_name(table_name);
    if (table.empty() || trimmed_name(field_name).empty()) return 0;
    cdFieldType.open();
    if (!cdFieldType.locate("Name", ds_value(kind), true)) return 0;
    const int64_t type_id = cdFieldType.integer("FieldTypeId");
    cdTable.open();
    if (!cdTable.locate("TableName", ds_value(table), true)) return 0;
    // Must follow the locate in cdTable: only then do the duplicate search and the new row's
    // TableId concern the right table.
    RefreshDataSet(cdField);
    const std::string name = identifier_chars_only(field_name);
    // Missing descriptions fall back in turn: the short one to the cleaned name, the long one to
    // the short one.
    const std::string short_text = short_desc.empty() ? name : short_desc;
    const std::string long_text = long_desc.empty() ? short_text : long_desc;
    // The size is tested for each kind, although only a String column stores it, so callers have
    // to pass a positive number for the others too.
    if (name.empty() || size <= 0) return 0;
    for (cdField.first(); !cdField.eof(); cdField.next())
        if (same_identifier(cdField.text("FieldName"), name)) return 0;

    // The after_insert handler has filled in FieldId, TableId and ColOrder once this returns.
    cdField.append();
    cdField.set_text("FieldName", name);
    cdField.set_text("ShortDesc", short_text);
    cdField.set_text("LongDesc", long_text);
    for (const char* flag : {"IsPrimaryKey", "IsForeignKey", "IsOV", "IsRequired", "IsComputed"})
        cdField.set_boolean(flag, false);
    cdField.set_boolean("IsEditable", true);
    cdField.set_boolean("IsDisplayed", displayed);
    cdField.set_integer("ColTypeId", type_id);
    // Has to come after ColTypeId, whose change handler sets Size to 50 for a String. A requested
    // 20 thus goes from 50 to 20; in the opposite order it would be lost.
    if (same_identifier(kind, "String")) cdField.set_integer("Size", size);
    // A String longer than its type's Length, say 300 against 255, is refused here by
    // field_before_post, which also shows its message.
    if (!cdField.post()) {
        // The refused row is not kept half-made in the dictionary.
        cdField.cancel();
        return 0;
    }
    return 1;
}

// Adds the columns one by one and ignores each result, so a column that is refused or already
// defined does not stop the ones after it.
void TdmDict::AddFieldDefinitions(const std::string& table_name, const std::vector<query_field_definition>& fields,
                                  bool displayed)
{
    int size = 50;
    for (const auto& f : fields) {
        const char* kind = nullptr;
        switch (f.type) {
        case query_field_type::text:
        case query_field_type::fixed_text:
        case query_field_type::wide_text:
            kind = "String";
            size = f.size;
            break;
        case query_field_type::integer: kind = "Integer"; break;
        case query_field_type::boolean: kind = "Boolean"; break;
        case query_field_type::float_number: kind = "Float"; break;
        case query_field_type::date_time: kind = "Datetime"; break;
        default: break;
        }
        // Types without a kind above, such as currency or binary, are passed over silently. The
        // empty long description makes AddFieldDefinition reuse the display name, or the field
        // name when that is empty too.
        if (kind) AddFieldDefinition(table_name, f.name, f.display_name, "", kind, displayed, size);
    }
}
