#pragma once
// Selecting and filtering boreholes by criteria: the chosen criteria of
// the select dialog, the UPDATE of Location's Enabled flag built from
// them, its summary, and running it. No window: the dialog fills
// borehole_criteria from its controls.
//
// Every typed value is bound as a parameter; type ids are written into
// the text as integers and optional field names are checked against
// Location's columns and quoted. The statement runs as
//   UPDATE Location SET Enabled = ? WHERE BhId IN
//     (SELECT L.BhId FROM <joined tables> WHERE <conditions>)
// so that the joins of the criteria work on SQLite.
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"

class db_connection;

// A range criterion's two edits, as typed (empty: no bound).
struct range_texts {
    std::string from;
    std::string to;
};

// The kinds of an optional field's column, as the condition binds it.
enum class condition_value_kind { number, text, date };

// The seven operators of the optional conditions, by index.
inline constexpr int condition_operator_count = 7;
const char* condition_operator_caption(int index);  // "equal to" ... "LIKE"
const char* condition_operator_symbol(int index);   // "=" ... "LIKE"

// One optional field condition: the column, its caption in the field
// combo, the operator index and the value as typed.
struct optional_condition {
    std::string field_name;
    std::string caption;
    int op = 0;
    condition_value_kind kind = condition_value_kind::text;
    std::string value;
};
// The condition list's text: "%s is %s %s" (caption, operator caption,
// value; a text in single quotes with inner quotes doubled, a date
// between '#' signs).
std::string optional_condition_text(const optional_condition& condition);
// Checks a value for the field's kind before it is added: "" when it can
// be added, else the message ("Enter a value", "The value for '<caption>'
// should be a number.").
std::string optional_condition_problem(const optional_condition& condition);

// A type criterion (Lithology, Stratigraphy, Hydro Stratigraphy): its
// check box and the chosen type (id < 0: "- none -").
struct type_criterion {
    bool checked = false;
    int64_t type_id = -1;
    std::string name;
};
// A value criterion (I-Data, P-Data): the type and the value range.
struct value_criterion {
    bool checked = false;
    int64_t type_id = -1;
    std::string name;
    range_texts values;
};

struct borehole_criteria {
    bool outside = false;  // "Points outside the Range"
    bool enable = true;    // "Enables Boreholes"; filter mode always enables
    bool filter_mode = false;

    bool surface = false;
    bool circle = false;  // "Circular Region" chosen
    range_texts easting, northing;
    std::string east_origin, north_origin, radius;

    bool vertical = false;
    range_texts elevation, total_depth;

    bool optional = false;
    std::vector<optional_condition> conditions;

    type_criterion litho, strata, hydro;
    value_criterion idata, pdata;

    // Water Level Dates: each bound used when its text is not empty
    // ("yyyy-MM-dd").
    bool water = false;
    std::string date_from, date_to;
};

// A bound value of the statement.
struct filter_value {
    bool is_number = false;
    double number = 0;
    std::string text;
};

struct filter_statement {
    std::string tables;                   // "[Location] L" and its joins
    std::vector<std::string> conditions;  // each in parentheses, with ? places
    std::vector<filter_value> values;     // in the order of the ? places
    int enabled = 1;

    bool has_conditions() const { return !conditions.empty(); }
    // The statement that runs.
    std::string sql() const;
    // The statement as the "SQL Statement" button shows it: the values
    // written inline as literals. Never run.
    std::string display_text() const;
};

// Builds the statement from the criteria. location_columns are the
// columns of Location (optional fields must be one of them). Fails with
// "The value '<text>' is not a valid number." for a typed bound that is
// not a number in the locale's format.
io_result<filter_statement> build_filter_statement(const borehole_criteria& criteria,
                                                   const std::vector<std::string>& location_columns);

// The summary memo's lines: the header, a blank line, one line per
// criterion; only "No criteria has been selected." when there is none.
std::vector<std::string> filter_summary(const borehole_criteria& criteria);

// Runs the statement. In filter mode every borehole is disabled first;
// both in one transaction, so a refused statement changes nothing. A
// statement without conditions is not run: "No criteria selected." (and
// in filter mode nothing is disabled either).
io_error run_filter_statement(db_connection& connection, const filter_statement& statement, bool filter_mode);

// A number as an edit of the dialog shows it: the shortest text that
// reads back as the same value, with the locale's decimal separator.
std::string filter_number_text(double value);
