/*
 * Reads an IHS well file line by line and stores its wells as boreholes. ImportIhs checks the
 * header, picks a tokenizer for comma or fixed lines and turns each line into a record; from a
 * START record to its END record, a TSaveIhsData collects the records by table. Its Save writes
 * the location first, because the stratigraphy and survey rows need the borehole id that this
 * returns. An EIhsError raised on the way is reported by ImportIhs with the file and line. A well
 * is saved before the next one is read, so a later error leaves the earlier wells stored.
 */
#include "exchange/ihs_import.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/map_projections.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "boreholedb/routine_ids.h"
#include "exchange/ihs_records.h"
#include "exchange/load_data_module.h"
#include "platform/database.h"
#include "platform/text_encoding.h"

namespace {

bool ihs_same_ci(const std::string& a, const std::string& b) { return upper_case(a) == upper_case(b); }

std::string ihs_first_characters(const std::string& text, size_t count) { return first_characters(text, static_cast<int>(count)); }

// Text that is not a whole number raises EIhsError, which ends the whole import and not just this
// field.
int ihs_state_code(const std::string& value)
{
    std::string t = value;
    trim_text(t);
    int32_t code = 0;
    if (!parse_integer_field(t, code)) throw EIhsError("'" + value + "' is not a valid integer value");
    return code;
}

} // namespace

// The suffix is measured first so that its digits are not the part that gets cut: with a width of
// 80, n = 12 gives "_12" and leaves 77 characters for the name.
std::string ihs_numbered_name(const std::string& name, int n)
{
    const std::string suffix = "_" + std::to_string(n);
    return first_characters(name, exchange_name_width - static_cast<int>(suffix.size())) + suffix;
}

// ------------------------------------------------------------ TSaveLocation

TSaveLocation::TSaveLocation(const std::string& uwi, int mode) : Mode(mode) { FieldList.emplace_back("Name", uwi); }

// Column names are compared without regard to case. The pointer goes into FieldList and holds only
// until a column is added; nullptr means the column is not there yet.
std::pair<std::string, std::string>* TSaveLocation::find_column(const std::string& column)
{
    for (auto& entry : FieldList)
        if (ihs_same_ci(entry.first, column)) return &entry;
    return nullptr;
}

// Sorts one field into FieldList, which becomes the columns of the Location row, or into Comments,
// which becomes the comment block. Blank values are dropped here, so that Save can fill in its
// defaults for columns still absent.
void TSaveLocation::AddField(const TIhsField& field)
{
    std::string value = field.GetText();
    trim_text(value);
    if (value.empty()) return;
    switch (field.FieldMap) {
    case TIhsFieldMap::IhsFmField: {
        if (field.DataFieldName.empty()) throw EIhsError("Data Field name cannot be blank");
        // "Symbol" is not stored as a column of its own: the status code gives a symbol number and
        // a colour, starting from 14 and 0, and also a comment line that keeps the code.
        if (field.DataFieldName == "Symbol") {
            std::string description;
            int32_t number = 14, colour = 0;
            well_status_symbol(value, description, number, colour);
            FieldList.emplace_back("SymbolTypeId", std::to_string(number));
            FieldList.emplace_back("Color", std::to_string(colour));
            Comments.push_back(pad_with_dots(field.DisplayName, 30) +
                               (description.empty() ? value : description + " (" + value + ")"));
            return;
        }
        // Fields that share a column are joined with a space in the order read: Township Direction
        // "N" and Township Number "12" become "N 12".
        if (auto* entry = find_column(field.DataFieldName))
            entry->second += " " + value;
        else
            FieldList.emplace_back(field.DataFieldName, value);
        return;
    }
    case TIhsFieldMap::IhsFmComment: {
        std::string name = field.DisplayName;
        // These two codes are replaced by the names looked up for them; other fields enter the
        // comment with their text as it stands.
        if (name == "State Code") {
            std::string state;
            us_state_name(ihs_state_code(value), state);
            value = state;
            name = "State";
        } else if (name == "Elevation Reference") {
            std::string datum;
            elevation_datum_name(value, datum);
            value = datum;
        }
        Comments.push_back(pad_with_dots(name, 30) + value);
        return;
    }
    case TIhsFieldMap::IhsFmIgnore: return;
    }
}

// Settles a name clash according to Mode, then inserts the Location row and its comment. A
// negative id from GetBhId means that no borehole has the name, which is good news before the
// insert and an error after it.
int TSaveLocation::Save(TdmLoad& load)
{
    std::string name = FieldList.front().second;
    double total_depth = 0;
    int bh_id = load.GetBhId(name, total_depth);
    if (bh_id >= 0) {
        switch (Mode) {
        // The existing location row and comment stay as they are, but the id goes back to
        // TSaveIhsData::Save, which still replaces that borehole's stratigraphy and survey rows.
        case 0: return bh_id;
        case 1: load.DeleteBorehole(bh_id); break;
        case 2: {
            const dialog_result answer =
                error_obj().Ask(TErrorSeverity::warning,
                                "The borehole \"" + name + "\" already exists.  Replace the current information? ",
                                dialog_button::yes | dialog_button::no, dialog_result::no);
            // Any answer but yes skips the whole well: on -1, TSaveIhsData::Save returns before it
            // writes anything.
            if (answer != dialog_result::yes) return -1;
            load.DeleteBorehole(bh_id);
            break;
        }
        default: {
            for (int n = 1;; ++n) {
                const std::string candidate = ihs_numbered_name(name, n);
                double unused = 0;
                if (load.GetBhId(candidate, unused) < 0) {
                    name = candidate;
                    break;
                }
            }
            // The insert takes the name from FieldList and the id lookup after it takes it from
            // the variable, so both must hold the new name.
            FieldList.front().second = name;
            break;
        }
        }
    }
    // Marks the row for recalculate_flagged_xyz, which ImportIhs runs once after its loop over the
    // wells.
    if (!find_column("NeedXYZCalc")) FieldList.emplace_back("NeedXYZCalc", "True");
    // Columns the file left blank get a value here: a well without an X coordinate is stored with
    // Easting 0.
    for (const char* column : {"Enabled", "Easting", "Northing", "Elevation", "TotalDepth"})
        if (!find_column(column)) FieldList.emplace_back(column, std::string(column) == "Enabled" ? "True" : "0");

    // The columns are those of the record kinds, never text of the file;
    // the values are bound as texts (a number column takes a number text
    // as its number; numbers are written with "." whatever the locale).
    std::string columns, parameters;
    // Names and placeholders are built in step: the entries Name and API give "[Name], [API]" and
    // "?1, ?2". The bind loop below must go through the same list in the same order, with its
    // index counted from 1.
    for (size_t i = 0; i < FieldList.size(); ++i) {
        columns += (i ? ", [" : "[") + FieldList[i].first + "]";
        parameters += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    db_connection& db = load.connection();
    db_statement insert = db.prepare("INSERT INTO [Location] (" + columns + ") \r\n VALUES (" + parameters + ")");
    if (!insert.valid()) throw EIhsError("Could not save Location record. " + db.last_error());
    for (size_t i = 0; i < FieldList.size(); ++i) {
        const std::string& value = FieldList[i].second;
        const int index = static_cast<int>(i + 1);
        // FieldList holds flags as the words True and False; they are bound as the integers 1 and
        // 0.
        if (ihs_same_ci(value, "true"))
            insert.bind(index, int64_t{1});
        else if (ihs_same_ci(value, "false"))
            insert.bind(index, int64_t{0});
        else
            insert.bind(index, value);
    }
    if (!insert.run()) throw EIhsError("Could not save Location record. " + db.last_error());
    // The new id is looked up by the name just stored.
    bh_id = load.GetBhId(name, total_depth);
    if (bh_id < 0) throw EIhsError("Could not save Location record.");
    std::string comment;
    // The lines are joined by CR LF with none after the last; a well without comment lines stores
    // an empty text.
    for (size_t i = 0; i < Comments.size(); ++i) comment += (i ? "\r\n" : "") + Comments[i];
    load.SaveBhComment(bh_id, comment);
    return bh_id;
}

// ------------------------------------------------------------ stratigraphy

void TSaveStratigraphy::AddField(const TIhsField& field, TStrat_type& strat)
{
    if (field.FieldMap != TIhsFieldMap::IhsFmField) return;
    // A blank depth leaves HasTop or HasBase false, which is how a missing depth is later told
    // from a depth of 0.
    const double value = ihs_field_value(field);
    if (field.DataFieldName == "StratType") {
        strat.Name = ihs_first_characters(field.GetText(), 80);
    } else if (field.DataFieldName == "Depth1" && value != ihs_blank_number) {
        strat.Top = value;
        strat.HasTop = true;
    } else if (field.DataFieldName == "Depth2" && value != ihs_blank_number) {
        strat.Base = value;
        strat.HasBase = true;
    }
}

// Turns single tops and bases into units. A unit read from the file holds one depth, so it becomes
// one entry; the entries are sorted by depth, a top is followed by its base where one can be found
// or made, and neighbours with the same key are merged. Tops A 100 and B 200 with bases A 250 and
// B 300 become A 100 to 200 and B 200 to 300, as the base of A moves up to where B starts. Names
// are matched on their first 8 characters, and that key becomes the unit's name.
void TSaveStratigraphy::Clean()
{
    struct entry {
        bool top;
        std::string name, key;
        double depth;
    };
    std::vector<entry> e;
    for (const auto& u : Units) {
        if (!u->HasTop && !u->HasBase) continue;  // a unit without a depth has nothing to pair
        e.push_back({u->HasTop, u->Name, first_characters(u->Name, 8), u->HasTop ? u->Top : u->Base});
    }
    // Ascending depth, by exchanges.
    for (size_t p = 0; p < e.size(); ++p)
        for (size_t q = p + 1; q < e.size(); ++q)
            if (e[q].depth < e[p].depth) std::swap(e[p], e[q]);
    // The last entry is not visited, since nothing follows it: a top there stays without a base,
    // and Save stores it at its one depth.
    for (size_t p = 0; p + 1 < e.size(); ++p) {
        if (!e[p].top) continue;
        if (e[p + 1].top || e[p + 1].key != e[p].key) {
            // The base of this top further down moves up under it, to the
            // depth of what follows the top.
            for (size_t q = p + 2; q < e.size(); ++q)
                if (!e[q].top && e[q].key == e[p].key) {
                    // Copied because the erase destroys the original. As q lies beyond p + 1,
                    // erasing first does not shift the place of the insert.
                    entry base = e[q];
                    base.depth = e[p + 1].depth;
                    e.erase(e.begin() + static_cast<std::ptrdiff_t>(q));
                    e.insert(e.begin() + static_cast<std::ptrdiff_t>(p + 1), base);
                    break;
                }
        }
        if (e[p + 1].top) {
            // No base: the unit ends where the next one starts.
            e.insert(e.begin() + static_cast<std::ptrdiff_t>(p + 1), entry{false, e[p].name, e[p].key, e[p + 1].depth});
            // Steps over the base just inserted, so that the loop goes on with the top that
            // follows it.
            ++p;
        }
    }
    std::vector<std::unique_ptr<TStrat_type>> units;
    std::string previous_key;
    for (size_t i = 0; i < e.size(); ++i) {
        // A change of key begins a new unit, so a key that returns deeper down after another one
        // makes a second unit. Within a run the first top and the last base count: top 100, base
        // 150, top 150, base 200 becomes 100 to 200.
        if (i == 0 || e[i].key != previous_key) {
            units.push_back(std::make_unique<TStrat_type>());
            units.back()->Name = e[i].key;
            previous_key = e[i].key;
        }
        TStrat_type& u = *units.back();
        if (e[i].top) {
            if (!u.HasTop) {
                u.Top = e[i].depth;
                u.HasTop = true;
            }
        } else {
            u.Base = e[i].depth;
            u.HasBase = true;
        }
    }
    Units = std::move(units);
}

// The old rows are cleared first, so a borehole kept under mode 0 does not end up with both sets.
// Units without any depth are passed over here as well, because Clean is optional.
void TSaveStratigraphy::Save(TdmLoad& load, int bh_id)
{
    load.ClearBoreholeRows("Stratigraphy", bh_id);
    for (const auto& u : Units) {
        if (!u->HasTop && !u->HasBase) continue;
        const double top = u->HasTop ? u->Top : u->Base;
        const double base = u->HasBase ? u->Base : u->Top;
        load.InsertStratByName(bh_id, true, top, base, true, u->Name);
    }
}

// ------------------------------------------------------------ survey

void TSaveOrientation::AddField(const TIhsField& field, TSurvey_type& survey)
{
    if (field.FieldMap != TIhsFieldMap::IhsFmField) return;
    // A blank value stays in the point as ihs_blank_number and Save hands it on, which is why the
    // marker is left out of the subtraction below. A drift of 0, straight down, becomes -90, and a
    // drift of 30 becomes -60.
    const double value = ihs_field_value(field);
    if (field.DataFieldName == "Depth")
        survey.Depth = value;
    else if (field.DataFieldName == "Azimuth")
        survey.Azimuth = value;
    else if (field.DataFieldName == "Inclination")
        // Drift is measured from the vertical, inclination from the horizontal.
        survey.Inclination = value == ihs_blank_number ? value : value - 90;
}

void TSaveOrientation::Save(TdmLoad& load, int bh_id)
{
    load.ClearBoreholeRows("Orientation", bh_id);
    for (const auto& s : Points) load.InsertSurveyValues(bh_id, s->Depth, s->Azimuth, s->Inclination);
}

// ------------------------------------------------------------ one well

void TSaveIhsData::AddRecord(const TCustomIhsRecord& record)
{
    // The table name set by the record's constructor picks the saver. A stratigraphy or survey
    // record adds one entry even when its fields are blank.
    if (record.TableName == "Location") {
        for (const auto& f : record.Fields) Location.AddField(*f);
    } else if (record.TableName == "Stratigraphy") {
        auto strat = std::make_unique<TStrat_type>();
        for (const auto& f : record.Fields) Stratigraphy.AddField(*f, *strat);
        Stratigraphy.Units.push_back(std::move(strat));
    } else if (record.TableName == "Orientation") {
        auto survey = std::make_unique<TSurvey_type>();
        for (const auto& f : record.Fields) Orientation.AddField(*f, *survey);
        Orientation.Points.push_back(std::move(survey));
    }
}

void TSaveIhsData::Save(TdmLoad& load, bool clean_strat)
{
    const int bh_id = Location.Save(load);
    if (bh_id < 0) return;
    // Without cleaning, a top and a base of the same formation stay two units, each stored at its
    // own depth.
    if (clean_strat) Stratigraphy.Clean();
    Stratigraphy.Save(load, bh_id);
    Orientation.Save(load, bh_id);
}

// ------------------------------------------------------------ the command

namespace {

void ihs_error(const std::string& text) { error_obj().Report(TErrorSeverity::error, text); }

// The next line that is not empty after trimming; false at the end.
bool ihs_next_line(std::istream& in, std::string& line, int& line_number)
{
    while (read_text_line(in, line)) {
        // Blank lines are counted too, so that the number in a message is that of the line in the
        // file.
        ++line_number;
        std::string t = line;
        trim_text(t);
        if (!t.empty()) return true;
    }
    return false;
}

} // namespace

io_error TdmLoad::ImportIhs(const ihs_options& options, run_context& context)
{
    const std::string& file = options.file;
    const bool clean_strat = options.clean_strat;
    const int replace_mode = options.replace_mode;
    // The option counts from 1 and TSaveLocation::Mode from 0. Without this check, a value outside
    // 1 to 4 would reach the default branch of TSaveLocation::Save and be taken as the numbered
    // name.
    if (replace_mode < 1 || replace_mode > 4) {
        ihs_error("Invalid Replace Mode option.");
        return told_failure();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ihs_error("Cannot open the IHS file \"" + file + "\".");
        return told_failure();
    }
    int line_number = 0;
    std::string line;
    // Captures by reference, so each call gives the line reached at that moment.
    auto where = [&] { return " (\"" + file + "\" line " + std::to_string(line_number) + ")"; };
    // The header must be the very first line; blank lines before it are not skipped as they are
    // further down.
    if (!read_text_line(in, line)) {
        ihs_error("The IHS file \"" + file + "\" is empty.");
        return told_failure();
    }
    line_number = 1;
    ihs_file_header header;
    try {
        header = read_ihs_header(line);
    } catch (const EIhsError& e) {
        ihs_error(std::string(e.what()) + where());
        return told_failure();
    }
    // The version is compared as a number with a small tolerance, so "1.10" passes as well as
    // "1.1".
    if (std::fabs(header.version - 1.1) > 1e-7) {
        ihs_error("Unknown file version '" + header.version_text + "' (should be 1.1).");
        return told_failure();
    }
    if (header.format != "297") {
        ihs_error("Unknown file format '" + header.format + "' (should be 297).");
        return told_failure();
    }
    std::unique_ptr<TIhsTokenizer> tokenizer;
    std::string form_text;
    if (ihs_same_ci(header.line_form, "Comma")) {
        tokenizer = std::make_unique<TIhsCommaTokenizer>();
        form_text = "Comma Delimited";
    } else if (ihs_same_ci(header.line_form, "Fixed")) {
        tokenizer = std::make_unique<TIhsFixedTokenizer>();
        form_text = "Fixed Field";
    } else {
        ihs_error("Unknown file type '" + header.line_form + "' (should be Comma or Fixed).");
        return told_failure();
    }
    context.inform(
                "Record Key : " + header.record_key + "\rData Type  : " + header.data_type +
                    "\rFormat     : " + header.format + " " + form_text + "\rVersion    : " +
                    format_real(6, header.version) + " \r" + std::to_string(header.well_count) +
                    " Entities, Written on " + std::to_string(header.year) + "-" +
                    (header.month < 10 ? "0" : "") + std::to_string(header.month) + "-" +
                    (header.day < 10 ? "0" : "") + std::to_string(header.day));

    // RecordCode must run before fill_ihs_record: it loads the line into the tokenizer and takes
    // the code off, leaving the fields. An unknown code gives null, which is an error where a
    // START is due but is skipped inside a well.
    auto make = [&](const std::string& text) {
        const std::string code = tokenizer->RecordCode(text);
        std::unique_ptr<TCustomIhsRecord> record = TIhsMakeRecord::MakeRecord(code);
        if (record) fill_ihs_record(*tokenizer, *record);
        return record;
    };
    int wells = 0;
    // A well whose labels are wrong ends the import; what was saved stays.
    bool well_failed = false;
    try {
        // The count is tested first, so no line is read once the header's number of wells is
        // reached, and a count of 0 reads none. A file that runs out between wells ends the loop
        // without an error.
        while (wells < header.well_count && ihs_next_line(in, line, line_number)) {
            std::unique_ptr<TCustomIhsRecord> start = make(line);
            if (!start || start->RecordType != "START") {
                ihs_error("Start Label missing\r" + (start ? start->RecordName : std::string()) + where());
                well_failed = true;
                break;
            }
            const std::string uwi = start->Fields.front()->GetText();
            context.status("Working on well: " + uwi);
            TSaveIhsData saver(uwi, replace_mode - 1);
            std::unique_ptr<TCustomIhsRecord> end;
            try {
                // When this loop ends with no END record held, the file ran out inside the well.
                while (ihs_next_line(in, line, line_number)) {
                    std::unique_ptr<TCustomIhsRecord> record = make(line);
                    if (!record) continue;
                    if (record->RecordType == "END") {
                        end = std::move(record);
                        break;
                    }
                    saver.AddRecord(*record);
                }
            } catch (...) {
                // What was read of the well is saved before the error ends the import.
                saver.Save(*this, clean_strat);
                // Passes the same exception on to the handlers below, which report it with the
                // line last read.
                throw;
            }
            // Saving comes before the check of the END label, so a well whose label is absent or
            // different is stored all the same.
            saver.Save(*this, clean_strat);
            if (!end) {
                ihs_error("End Label missing" + where());
                well_failed = true;
                break;
            }
            const std::string end_uwi = end->Fields.front()->GetText();
            if (end_uwi != uwi) {
                ihs_error("Mismatched End Label missing, Opening: " + uwi + "Closing: " + end_uwi + where());
                well_failed = true;
                break;
            }
            // A well counts only once its labels agree; the third of 12 wells reports a progress
            // of 0.25.
            ++wells;
            context.progress(header.well_count > 0 ? static_cast<double>(wells) / header.well_count : 1.0);
        }
    } catch (const EIhsError& e) {
        ihs_error(std::string(e.what()) + where());
        return told_failure();
    } catch (const std::exception& e) {
        ihs_error(std::string(e.what()) + where());
        return told_failure();
    }
    // A label error also arrives here, so the wells stored before it are recalculated too, though
    // the command still returns a failure.
    close_connection();
    const io_error computed = recalculate_flagged_xyz();
    return well_failed ? told_failure() : computed;
}
