/*
 * Imports the well records of a Tobin WCS file into the Location table of the open project. The
 * constructor prepares the table: it defines the optional fields that were asked for, has the
 * database refreshed and notes in field_map_ where each kept value goes. Run() then appends one
 * row per record through SetValue(), which puts a value into its field or, lacking one, into a
 * line of the row's Comments. The coordinates are recomputed once the reading has ended, even if
 * it ended early.
 */
#include "datasheet/tobin_to_database.h"

#include <cstdio>
#include <iterator>
#include <memory>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/error_report.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "datasheet/tobin_wcs.h"
#include "exchange/routine_ids.h"

namespace {

// display_name is both the key in field_map_ and the label in Comments, so Run() must pass the
// same spelling; SetValue() silently drops a name it does not find. type_name and size matter only
// when a field is defined.
struct tobin_column {
    const char* display_name;
    const char* field_name;
    const char* type_name;  // empty for the base columns
    int size;
};

// Every value of a record that can go into Location, in the order they
// are set. The first nine are always kept; the others are the optional
// values of the options, in their order.
constexpr tobin_column tobin_columns[] = {
    {"Name", "Name", "", 0},
    {"Symbol", "SymbolTypeId", "", 0},
    {"Color", "Color", "", 0},
    {"Easting", "Easting", "", 0},
    {"Northing", "Northing", "", 0},
    {"Longitude", "Longitude", "", 0},
    {"Latitude", "Latitude", "", 0},
    {"Elevation", "Elevation", "", 0},
    {"Total Depth", "TotalDepth", "", 0},
    // An API number has 10 to 14 digits.
    {"API Number", "Api", "String", 14},
    {"Completion Date", "Completion", "Datetime", 8},
    {"County", "County", "String", 3},
    {"Data Source", "DataSource", "String", 25},
    {"Field", "Field", "String", 30},
    {"Generation", "Generation", "String", 15},
    {"Last Update", "LastUpdate", "Datetime", 8},
    {"Lease", "Lease", "String", 30},
    {"Metadata", "Metadata", "String", 60},
    {"Location Type", "LocationType", "String", 35},
    {"Operator", "Operator", "String", 30},
    {"Status", "Status", "String", 3},
    {"State", "State", "String", 20},
    {"Tobin Grid", "TobinGrid", "String", 8},
    {"Well Number", "WellNumber", "String", 6},
};
// Must equal the number of leading base rows, because the rows after them are paired with the
// options by position: County, at index 11, takes options_.values[2]. Inserting or moving an
// optional row shifts that pairing.
constexpr int tobin_base_count = 9;

// A number of the record; one that could not be read stays empty.
db_value tobin_number_value(double value)
{
    return value == undefined_value ? db_value{} : db_value{value};
}

std::string tobin_number_text(double value)
{
    if (value == undefined_value) return {};
    char buffer[64];
    // Fifteen significant digits without trailing zeros, so 1234.50 appears as 1234.5.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

// An empty text becomes an empty value, not a string of length zero.
db_value tobin_text_value(const std::string& text) { return text.empty() ? db_value{} : db_value{text}; }

} // namespace

bool TTobin2Db::ci_less::operator()(const std::string& a, const std::string& b) const
{
    // Both sides are compared in upper case, so names that differ only in case count as the same
    // key.
    return upper_case(a) < upper_case(b);
}

TTobin2Db::TTobin2Db(const tobin_options& options, run_context& context) : options_(options), context_(context)
{
    // An entry of -1 means that the value is kept but has no field yet; a name without an entry is
    // dropped altogether.
    for (int i = 0; i < tobin_base_count; ++i) field_map_[tobin_columns[i].display_name] = -1;

    TdmDict& dict = get_data_dictionary();
    dict.LocateTable("Location");
    dict.RefreshDataSet(dict.cdField);
    for (size_t i = tobin_base_count; i < std::size(tobin_columns); ++i) {
        const tobin_column& c = tobin_columns[i];
        AddOptionalField(options_.values[i - tobin_base_count], c.display_name, c.field_name, c.type_name, c.size);
    }
    if (dm) {
        (void)TdmDict::CheckDatabaseStructure(dm->connection());
        dm->CloseDatabase();
        dm->RefreshDatabase();
    }
    // Binding comes last because the indexes are positions in qLocation, which has to show the
    // newly defined fields first; indexes taken before the refresh could miss them.
    for (const tobin_column& c : tobin_columns) BindField(c.display_name, c.field_name);
}

void TTobin2Db::AddOptionalField(const tobin_value_option& option, const std::string& display_name,
                                 const std::string& field_name, const std::string& type_name, int size)
{
    // Without an entry in field_map_, BindField() and SetValue() both pass over this value, so it
    // reaches neither a field nor Comments.
    if (!option.kept) return;
    field_map_[display_name] = -1;
    // A value kept without a column gets no definition here, yet BindField() still looks its field
    // name up, so it goes into the field if Location already has one.
    if (option.column)
        get_data_dictionary().AddFieldDefinition("Location", field_name, display_name, display_name, type_name,
                                                 true, size);
}

void TTobin2Db::BindField(const std::string& display_name, const std::string& field_name)
{
    const auto found = field_map_.find(display_name);
    if (found == field_map_.end()) return;
    found->second = dm ? dm->qLocation.field_index(field_name) : -1;
}

void TTobin2Db::SetValue(const std::string& display_name, const db_value& value, const std::string& text)
{
    const auto found = field_map_.find(display_name);
    if (found == field_map_.end()) return;
    // value is what the field stores; text is used only for the Comments line, which is why
    // callers pass both.
    if (found->second >= 0)
        dm->qLocation.field(found->second).set(value);
    else
        comments_.push_back(pad_with_dots(display_name, 20) + text);
}

std::string TTobin2Db::ComposedName(const tobin_wcs_object& r) const
{
    // The API number always leads and the chosen parts follow in fixed order, one blank before
    // each. API number 4212345678, lease EAST UNIT and well number 7 with the first two options on
    // give "4212345678 EAST UNIT 7".
    std::string name = r.api_number;
    if (options_.name_lease) name += " " + r.lease;
    if (options_.name_well_number) name += " " + r.well_number;
    if (options_.name_operator) name += " " + r.operator_name;
    return name;
}

io_error TTobin2Db::Run(const std::string& file_name)
{
    auto reader = std::make_unique<tobin_wcs_object>(context_);
    if (!dm) return {io_error_code::bad_value, "No project database is open."};
    if (io_error e = reader->load_file(file_name)) {
        // The message is shown here, so told_failure() is returned in place of the reader's error.
        context_.numbered_error(0, e.text);
        return told_failure();
    }
    bool refused = false;
    db_record_set& location = dm->qLocation;
    while (reader->read_next_record()) {
        const tobin_wcs_object& r = *reader;
        // Emptied for each record, or the lines of one well would run on into the Comments of the
        // next.
        comments_.clear();
        location.append();
        const std::string name = ComposedName(r);
        auto text = [&](const char* display, const std::string& value) { SetValue(display, tobin_text_value(value), value); };
        auto number = [&](const char* display, double value) {
            // A number that could not be read leaves its field empty, or gives a Comments line
            // with the label alone.
            SetValue(display, tobin_number_value(value), tobin_number_text(value));
        };
        auto date = [&](const char* display, const wcs_date& value) {
            // The field gets the whole stored text, a Comments line only its first ten characters.
            SetValue(display, tobin_text_value(value.stored_text()), value.stored_text().substr(0, 10));
        };
        text("Name", name);
        // Symbol and colour are integers without an undefined state, so they are set for every
        // record, 0 included.
        SetValue("Symbol", db_value{int64_t{r.symbol_number}}, std::to_string(r.symbol_number));
        SetValue("Color", db_value{int64_t{r.colour}}, std::to_string(r.colour));
        number("Easting", r.easting);
        number("Northing", r.northing);
        number("Longitude", r.longitude);
        number("Latitude", r.latitude);
        number("Elevation", r.elevation);
        number("Total Depth", r.total_depth);
        text("API Number", r.api_number);
        date("Completion Date", r.completion_date);
        text("County", r.county);
        text("Data Source", r.data_source);
        text("Field", r.field_name);
        text("Generation", r.generation);
        date("Last Update", r.last_update);
        text("Lease", r.lease);
        text("Metadata", r.metadata);
        text("Location Type", r.location_type);
        text("Operator", r.operator_name);
        text("Status", r.status);
        text("State", r.state);
        text("Tobin Grid", r.tobin_grid);
        text("Well Number", r.well_number);
        std::string comments;
        for (const std::string& line : comments_) comments += line + "\r\n";
        // Set after all values, since any SetValue() call above may still add a line; with no
        // lines the field is explicitly left empty.
        location.field("Comments").set(comments.empty() ? db_value{} : db_value{comments});
        // The first row that cannot be posted ends the import, while rows posted before it stay.
        // The reason is copied before cancel() so that the cancelling cannot disturb it, and an
        // empty reason means there is nothing more to show.
        if (!location.post()) {
            // The edit rules have shown why; a row the database refused is not kept half made.
            const std::string reason = location.last_error();
            location.cancel();
            if (!reason.empty()) context_.numbered_error(0, reason);
            refused = true;
            break;
        }
    }
    // The loop ends in the same way at the end of the file and at a fault in it; only error_text
    // tells the two apart.
    if (!reader->error_text.empty()) context_.numbered_error(0, reader->error_text);
    // The records imported before a fault get their coordinates all the
    // same (under the program's progress window).
    const io_error computed = CalculateXYZ(*dm, true);
    // A refused row or a reading fault outranks the result of the coordinate run, which is
    // returned only when the import itself went through.
    if (refused || !reader->error_text.empty()) return told_failure();
    return computed;
}

void register_tobin_to_database()
{
    // Each call builds a new importer, so fields are defined and bound afresh for the options of
    // that run.
    register_routine(routine::TTobin2Db::Run, [](const tobin_options& options, run_context& context) {
        TTobin2Db importer(options, context);
        return importer.Run(options.input_file);
    });
}
