#pragma once
// The data dictionary module `TdmDict`: one for the run, it keeps the
// definition of every project table (tables, columns with their kinds,
// indexes and their columns, column kinds, Borehole Manager tabs and tab
// columns, and the key counters) in data sets bound to the XML
// data-packet files of the user folder, edits them with the rules below
// and writes each back to its file when it changed.
//
// Errors of the dictionary (a table that is not defined, an unknown
// kind, a missing key counter, a file that cannot be read) are thrown as
// data_set_error; refused edits show their box and abandon the post.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_data_set.h"

class db_connection;

// The dictionary files in the user folder, in the order of the data sets.
extern const char* const dictionary_file_names[8];

// The kind of a query column, for AddFieldDefinitions.
enum class query_field_type : uint8_t {
    text, fixed_text, wide_text, small_integer, integer, auto_increment, boolean, float_number, currency,
    date, time, date_time, binary, other
};
struct query_field_definition {
    std::string name;
    std::string display_name;
    query_field_type type = query_field_type::other;
    int size = 0;
};

class TdmDict {
public:
    // The creation handler runs here; a second instance throws
    // "Cannot create a second instance of TdmDict".
    TdmDict();
    ~TdmDict();
    TdmDict(const TdmDict&) = delete;
    TdmDict& operator=(const TdmDict&) = delete;

    memory_data_set cdTable{"cdTable"};
    memory_data_set cdField{"cdField"};
    memory_data_set cdIndex{"cdIndex"};
    memory_data_set cdIndexFields{"cdIndexFields"};
    memory_data_set cdFieldType{"cdFieldType"};
    memory_data_set cdTabSheet{"cdTabSheet"};
    memory_data_set cdTabColumn{"cdTabColumn"};
    memory_data_set cdKey{"cdKey"};
    memory_data_set cdForeignTable{"cdForeignTable"};
    memory_data_set cdForeignField{"cdForeignField"};

    // Binds the eight file sets to the user folder's files (when
    // Table.xml is there) and rebuilds the key counters. An error is shown
    // and the module stays usable.
    void DataModuleCreate();
    // Posts a pending edit, closes the set (writing its file when it
    // changed) and opens it again; for cdIndexFields also rebuilds the
    // index-field name list.
    void RefreshDataSet(memory_data_set& set);
    void LocateTable(const std::string& table_name);
    void LocateTabSheet(const std::string& table_name);
    static void LocateById(memory_data_set& set, int64_t id);
    int64_t NextKey(memory_data_set& set);
    static int KindToDataType(const std::string& kind);
    // 1 when a Field row was added, else 0.
    int AddFieldDefinition(const std::string& table_name, const std::string& field_name,
                           const std::string& short_desc, const std::string& long_desc, const std::string& kind,
                           bool displayed, int size);
    void AddFieldDefinitions(const std::string& table_name, const std::vector<query_field_definition>& fields,
                             bool displayed);
    // Moves the named index column up or down and renumbers the index's
    // columns; with an empty name only renumbers.
    void MoveIndexField(const std::string& field_name, bool up);

    // The field names of the current index in column order.
    const std::vector<std::string>& index_field_names() const { return index_field_names_; }

    // What the data module calls (the structure routines of
    // database_structure.h over this instance).
    static std::string CreateDatabase(const std::string& file);
    static std::vector<std::string> CheckDatabaseStructure(db_connection& connection);
    // What the structure check would add to the open database
    // (StructureFaults of database_structure.h); empty also when the
    // dictionary cannot be read.
    static std::vector<std::string> StructureFaults(db_connection& connection);

private:
    void define_fields();
    void bind_handlers();
    void rebuild_keys();
    void rebuild_index_field_names();
    bool field_before_post(memory_data_set& set);
    bool index_fields_before_post(memory_data_set& set);
    bool table_before_delete(memory_data_set& set);
    bool index_before_delete(memory_data_set& set);
    void field_type_changed(memory_data_set& set);
    void renumber_index_fields();
    bool find_field_type(int64_t id);

    std::vector<std::string> index_field_names_;
    bool deleting_ = false;
    bool foreign_table_cloned_ = false;
    bool foreign_field_cloned_ = false;
};

// When the user folder has no Table.xml (the first-run copy of the system
// files did not run, or the files were deleted), copies the dictionary
// files that the user folder lacks from the program folder's System/;
// files the user folder has are never replaced. The module's creation
// runs it first. Throws data_set_error when a copy fails.
void copy_missing_dictionary_files();

// The instance, created on first call.
TdmDict& get_data_dictionary();
// Frees the instance (at shutdown; tests, between user folders).
void free_data_dictionary();
