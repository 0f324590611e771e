#pragma once
// The edit rules of the borehole tables: defaults of new rows, required
// values, untouched new rows that are dropped without a word, the
// NeedXYZCalc flag of a borehole whose path changed, the coordinates of a
// down-hole row posted while the borehole's coordinates are current, the
// checks of raster-log (Bitmap) rows and the warning for a row that
// someone else changed. They are handlers of the record sets of the data
// module and of the table sheets, bound by the bind_* routines.
//
// A handler that refuses a post or a new row without a message raises
// edit_aborted (db_silent_abort): the record set's post returns false with
// no error, and its insert or append leave it as the handler left it.
#include <string>

#include "platform/record_set.h"

class Tdm;

using edit_aborted = db_silent_abort;

// The display and edit formats of a record set's field (empty: none).
struct field_formats {
    std::string display_format;
    std::string edit_format;
};
// The formats a rule gave the field of that record set.
field_formats formats_of_field(const db_record_set& records, const std::string& field);
void set_field_formats(const db_record_set& records, const std::string& field, field_formats formats);

// The display and edit formats of the floating-point fields of the
// borehole list.
inline constexpr const char* location_display_format = "#,##0.0######";
inline constexpr const char* location_edit_format = "##0.0######";

// Binds the handlers of the borehole list qLocation (AfterOpen,
// AfterInsert, BeforePost, OnPostError).
void bind_location_rules(Tdm& data);
// Binds the handlers of a table sheet's data set: AfterInsert and
// OnPostError, and BeforePost (the survey rules for the Orientation
// sheet, which also gets AfterDelete).
void bind_table_sheet_rules(Tdm& data, db_record_set& sheet, bool orientation_sheet);
// Binds the handlers of the lookup data set of a sheet's lookup field.
void bind_lookup_rules(Tdm& data, db_record_set& lookup);

// The handlers, each also called on its own by other rules.
void qLocationAfterOpen(db_record_set& location);
void qLocationAfterInsert(Tdm& data, db_record_set& location);
void qLocationBeforePost(Tdm& data, db_record_set& location);
db_record_set::post_error_action qPostError(db_record_set& records, const std::string& error);
void DataSetAfterInsert(Tdm& data, db_record_set& records);
void SetDefaults(db_record_set& records);
void fkAfterOpen(db_record_set& records);
void qFkBeforePost(db_record_set& records);
void qBeforePost(Tdm& data, db_record_set& records);
void OrientationBeforePost(Tdm& data, db_record_set& records);
void OrientationAfterDelete(Tdm& data, db_record_set& records);

// True, with the edit cancelled, when the record set has required fields
// (besides its first field and BhId) and every one of them is blank: null,
// or holding its default expression's text when it has one.
bool IsBlankRow(db_record_set& records);

// Checks the Bitmap row being posted against its raster file (project
// folder + Filename): swaps reversed depths, fills Depth1Adj, Depth2Adj,
// BitmapWidth, BitmapHeight (and a Footer of -1 or 0) and DataOk, and
// shows what it found in one warning. A Filename that leads out of the
// project folder counts as a bad file.
void CheckBitmapRow(db_record_set& records);
// The raster file of a Bitmap row's Filename inside the project folder,
// or empty when the name leads out of it.
std::string bitmap_file_in_project(const std::string& folder, const std::string& name);
// The text of a field's default expression as a field would hold it:
// "True" / "False", a number, or a quoted text without its quotes.
std::string default_expression_text(const std::string& expression);
