#pragma once
// New boreholes and the optional Location fields, without a window: the
// number syntax of the new-borehole dialog, the deletion question, the
// items of the optional-fields list and the rules of a new field. The
// dictionary rows are TdmDict's (boreholedb/data_dictionary.h).
#include <cstdint>
#include <string>
#include <vector>

class db_connection;

// A number in the fixed syntax: an optional sign, digits with an
// optional decimal point, an optional exponent. Surrounding blanks are
// allowed.
bool read_fixed_number(const std::string& text, double& value);

// "Delete all the information for \"<name>\"?\rThe data is not recoverable."
std::string delete_borehole_question(const std::string& name);

// One item of the optional-fields list.
struct optional_field_item {
    int64_t field_id = 0;
    std::string field_name;
    std::string short_desc;
    bool displayed = false;
};
// The Location fields the list offers, in the dictionary's order: every
// editable field except those both required and the maker's own and
// except "Comments" and "SymbolTypeId". Empty when the dictionary has no
// Location table.
std::vector<optional_field_item> optional_field_items();
// Stores each item's check as IsDisplayed and its text as ShortDesc.
void store_optional_field_items(const std::vector<optional_field_item>& items);
// Gives every column of Location without a dictionary row one, not
// displayed (string, integer, boolean, float and date-time columns).
void register_location_fields(db_connection& connection);
// Deletes the dictionary rows of the items whose column Location lacks
// (fields added and never created); the names of the rows deleted.
std::vector<std::string> remove_uncreated_fields(const std::vector<optional_field_item>& items,
                                                 const std::vector<std::string>& location_columns);

// The dictionary's type names of the field type items "Date", "Floating
// Point", "Integer", "String", by index; "" for any other index.
const char* field_type_name(int index);
// The index of a stored type name, -1 for none.
int field_type_index(const std::string& type_name);

// The edits of the new-field dialog.
struct new_field_texts {
    std::string field_name;
    std::string label;
    std::string description;
    int type_index = 3;
};
// Leaving the field name: fills a blank label and description and keeps
// only identifier characters in the name.
void new_field_name_exit(new_field_texts& texts);
// The checks of OK: fills what can be filled, then the messages of what
// is still missing ("You must enter a Display Label.", "You must choose
// a Field Type."); empty when it may be added.
std::vector<std::string> validate_new_field(new_field_texts& texts);
// Why a new column name cannot be created: "" when it can. A name must be
// an identifier of at most 50 characters, no SQL keyword and no column
// Location already has.
std::string new_field_name_problem(const std::string& name, const std::vector<std::string>& location_columns);
// Adds the Field row (size 50, displayed); "" on success, else "The field
// could not be added." with the reason.
std::string add_new_location_field(const new_field_texts& texts, const std::vector<std::string>& location_columns);
