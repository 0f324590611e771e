/*
 * Writes the blocks of an exchange source into the project database. A factory turns a block name
 * into an object with a column mapping; its import loop has a parse step read a row into members
 * and a save step write them through the shared load module. Borehole blocks resolve the name once
 * per run of rows with the same name, so the Location block has to come before them. Shared state
 * carries the skip list and the error count from block to block. Depths of borehole rows stay in
 * the file's units until they are saved, where the depth multiplier scales them.
 */
#include "exchange/import_blocks.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/project_dimensions.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/run_context.h"
#include "exchange/exchange_format.h"
#include "exchange/import_readers.h"
#include "exchange/load_data_module.h"

namespace {

// Lives at namespace scope because mapped_cell returns a reference to it for a field without a
// column.
const std::string no_cell;

std::string blank_trimmed(const std::string& text)
{
    // Blanks inside the text stay: " a b " has its first character at 1 and its last at 3, so
    // three characters are taken. Text of blanks alone has to leave early, since substr raises an
    // exception for a start at npos.
    const auto b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

void show_row_progress(const import_shared& shared, int row, int rows)
{
    // Row 5 of 20 reports 0.25. The context may be null, and an empty block reports 0 instead of
    // dividing by zero.
    if (shared.context) shared.context->progress(rows > 0 ? static_cast<double>(row) / static_cast<double>(rows) : 0.0);
}

// The first "/" splits a symbol cell into the number and the colour.
void symbol_and_colour(const std::string& symbol_cell, const std::string& colour_cell, int32_t& symbol,
                       int32_t& colour)
{
    // "3/255" gives symbol 3 and the colour of "255", and the separate colour cell is then not
    // looked at. Without a slash the two cells are read on their own.
    const auto slash = symbol_cell.find('/');
    if (slash != std::string::npos) {
        symbol = exchange_cell_integer(symbol_cell.substr(0, slash), 0);
        colour = exchange_colour(blank_trimmed(symbol_cell.substr(slash + 1)));
    } else {
        symbol = exchange_cell_integer(symbol_cell, 0);
        colour = exchange_colour(blank_trimmed(colour_cell));
    }
    // Zero and negative numbers end up as symbol 1.
    if (symbol < 1) symbol = 1;
}

// Runs an update of one Location row, its BhId bound to ?1.
void update_location(TdmLoad& load, const char* sql, int bh_id)
{
    // A statement that cannot be prepared and one that fails to run both end in database_error,
    // which stops the import of the block.
    db_connection& db = load.connection();
    db_statement s = db.prepare(sql);
    if (!s.valid()) throw database_error(db.last_error());
    s.bind(1, int64_t{bh_id});
    if (!s.run()) throw database_error(db.last_error());
}

// Tells TOVLocation::Save how much room a numbered suffix takes: 1 for 7, 2 for 12.
int digit_count(int n) { return static_cast<int>(std::to_string(n).size()); }

} // namespace

// Reports and returns. A caller that wants the row dropped or the error counted does that itself,
// as TOVPrimitive::Import does with shared_.errors.
void log_import_problem(const std::string& line_text, const std::string& message, bool is_error)
{
    error_obj().Report(is_error ? TErrorSeverity::error : TErrorSeverity::warning,
                       "Line contents = \"" + line_text + "\"\r\n" + message);
}

// Field is a position in the mapping, not a column of the block. A position past the end of the
// mapping and a mapped column of -1 both give the empty cell, so a short mapping is a valid way to
// leave out the last fields.
const std::string& mapped_cell(const TInputBlock& block, int row, const column_mapping& mapping, size_t field)
{
    if (field >= mapping.size() || mapping[field] < 0) return no_cell;
    return block.cell(row, mapping[field]);
}

// ---- Dimensions ----

TOVDimension::TOVDimension(import_shared& shared, column_mapping columns)
    : TOVCustomPrime(shared), mapping(std::move(columns))
{
    // The members start from the project's values because Save writes all twelve back, whichever
    // of them ParseRow could read.
    const project_dimension_values& d = target();
    x_min = d.Xmin, x_max = d.Xmax, x_spacing = d.Xspacing;
    y_min = d.Ymin, y_max = d.Ymax, y_spacing = d.Yspacing;
    z_min = d.Zmin, z_max = d.Zmax, z_spacing = d.Zspacing;
    x_nodes = d.Xnodes, y_nodes = d.Ynodes, z_nodes = d.Znodes;
}

// Destroying own_ needs the complete TProjectDataDB type, which is known here.
TOVDimension::~TOVDimension() = default;

TProjectDataDB& TOVDimension::target()
{
    // The program's object when there is one, so that it sees the new
    // values; else one of the module's own.
    if (project_data) return *project_data;
    // Made on first use and then kept, so that reading the starting values and saving work on the
    // same object when the program has none.
    if (!own_) own_ = std::make_unique<TProjectDataDB>(shared_.load.connection());
    return *own_;
}

void TOVDimension::Import(const TInputBlock& block)
{
    // Checked before anything is parsed, so a block with several lines changes nothing. An empty
    // block is no error and saves nothing.
    if (block.row_count() > 1) throw database_error("Consistency error: multiple \"Dimension\" lines.");
    if (block.row_count() == 0) return;
    ParseRow(block, 0);
    Save();
}

void TOVDimension::ParseRow(const TInputBlock& block, int row)
{
    // A value that is missing or not a number keeps the project's own:
    // a blank marker would leave the project without its extent.
    double* reals[] = {&x_min, &x_max, &x_spacing, &y_min, &y_max, &y_spacing, &z_min, &z_max, &z_spacing};
    // The order of the array is the order of fields 0 to 8 in the mapping. The z values start at
    // index 6 and are depths: with a multiplier of 2 a cell of 10 becomes 20 for z_min but stays
    // 10 for x_min.
    for (size_t i = 0; i < 9; ++i) {
        double v = 0;
        if (exchange_cell_real(mapped_cell(block, row, mapping, i), v))
            *reals[i] = i >= 6 ? v * depth_multiplier : v;
    }
    int32_t* counts[] = {&x_nodes, &y_nodes, &z_nodes};
    for (size_t i = 0; i < 3; ++i) {
        int32_t v = 0;
        // The node counts follow the nine reals, as fields 9 to 11. Reading into v first keeps a
        // failed read away from the member.
        if (exchange_cell_is_integer(mapped_cell(block, row, mapping, 9 + i), v)) *counts[i] = v;
    }
}

void TOVDimension::Save()
{
    TProjectDataDB& stored = target();
    // A reference to the base part of the stored object, not a copy, so the assignments below
    // change what stored.Save() writes.
    project_dimension_values& d = stored;
    d.Xmin = x_min, d.Xmax = x_max, d.Xspacing = x_spacing;
    d.Ymin = y_min, d.Ymax = y_max, d.Yspacing = y_spacing;
    d.Zmin = z_min, d.Zmax = z_max, d.Zspacing = z_spacing;
    d.Xnodes = x_nodes, d.Ynodes = y_nodes, d.Znodes = z_nodes;
    if (!stored.Save()) throw database_error("The project dimensions could not be saved.");
}

// ---- Type blocks ----

void TOVType::Import(const TInputBlock& block)
{
    // A row that Parse turns down is passed over and the loop goes on, whereas an exception from
    // Save ends the block.
    for (int row = 0; row < block.row_count(); ++row) {
        show_row_progress(shared_, row, block.row_count());
        if (Parse(block, row)) Save();
    }
}

bool TOVName::Parse(const TInputBlock& block, int row)
{
    name = block.cell(row, name_column);
    // A name made of blanks passes this test and is dropped in SaveName, which trims it.
    return !name.empty();
}

void TOVName::Import(const TInputBlock& block)
{
    // A one-column name list without a heading row loses no name.
    if (block.has_headings && !block.headings.empty() && !same_text_ci(block.headings.front(), "name")) {
        // The first heading is taken as a name unless it reads "name" in any case. A list headed
        // "Gamma" with a row "Neutron" therefore saves both, Gamma first.
        name = block.headings.front();
        if (!name.empty()) SaveName();
    }
    TOVType::Import(block);
}

void TOVName::SaveName()
{
    // The trimmed text is what gets looked up or added, so " Gamma " and "Gamma" are one type. The
    // member itself keeps its blanks.
    const std::string stored = blank_trimmed(name);
    if (stored.empty()) return;
    shared_.load.FindOrAddType(stored, table_);
}

TIntervalType::TIntervalType(import_shared& shared) : TOVName(shared, load_type_table::interval) {}
TPointType::TPointType(import_shared& shared) : TOVName(shared, load_type_table::point) {}

TGeoUnit::TGeoUnit(import_shared& shared, load_type_table table, column_mapping columns)
    : TOVType(shared, table), mapping(std::move(columns))
{
}

bool TGeoUnit::Parse(const TInputBlock& block, int row)
{
    name = mapped_cell(block, row, mapping, 0);
    // Cells that are missing or not numeric fall back to values of their own: 100 for the fill, 1
    // for the density and 0 for the G value.
    fill_percent = exchange_cell_integer(mapped_cell(block, row, mapping, 1), 100);
    double v = 0;
    density = exchange_cell_real(mapped_cell(block, row, mapping, 2), v) ? v : 1.0;
    g_value = exchange_cell_real(mapped_cell(block, row, mapping, 3), v) ? v : 0.0;
    // A slash in the first pattern cell means that this one cell holds the whole pattern.
    // Otherwise the pattern is spread over fields 4 to 8 of the mapping.
    const std::string& first = mapped_cell(block, row, mapping, 4);
    pattern = first.find('/') != std::string::npos
                  ? parse_exchange_pattern_cell(first)
                  : parse_exchange_pattern(first, mapped_cell(block, row, mapping, 5), mapped_cell(block, row, mapping, 6),
                                           mapped_cell(block, row, mapping, 7), mapped_cell(block, row, mapping, 8));
    return true;
}

void TGeoUnit::SaveGeoUnit()
{
    TGeoTypeRec record;
    record.Name = name;
    record.Pattern = pattern;
    record.FillPercent = fill_percent;
    record.Density = density;
    record.GValue = g_value;
    TdmLoad& load = shared_.load;
    // The id is needed for the update below, which has to come second to overwrite the pattern
    // columns that this call stored.
    const int id = load.SaveGeoType(record, table_, true);
    // The module derives a pattern from a numbered name when the fill is
    // the default; a unit block states its fill, so it is stored as given.
    db_connection& db = load.connection();
    // Table and key names cannot be bound as parameters, so they go into the statement text as
    // quoted names; the values are bound.
    db_statement s = db.prepare(std::string("Update ") + exchange_quoted_name(load_type_table_name(table_)) +
                                " Set PatternTypeId=?1, Foreground=?2, PatternSize=?3 Where " +
                                exchange_quoted_name(load_type_key_name(table_)) + "=?4");
    if (!s.valid()) throw database_error(db.last_error());
    s.bind(1, int64_t{pattern.number});
    s.bind(2, int64_t{pattern.foreground});
    // The missing marker is an ordinary number to the database, so it is turned into NULL.
    if (is_missing_real(pattern.density)) s.bind_null(3);
    else s.bind(3, pattern.density);
    s.bind(4, int64_t{id});
    if (!s.run()) throw database_error(db.last_error());
}

TLithType::TLithType(import_shared& shared, column_mapping m) : TGeoUnit(shared, load_type_table::lith, std::move(m)) {}
TStratType::TStratType(import_shared& shared, column_mapping m) : TGeoUnit(shared, load_type_table::strat, std::move(m)) {}
THydroStratType::THydroStratType(import_shared& shared, column_mapping m)
    : TGeoUnit(shared, load_type_table::hydro_strat, std::move(m))
{
}
TWellConstType::TWellConstType(import_shared& shared, column_mapping m)
    : TGeoUnit(shared, load_type_table::well_const, std::move(m))
{
}

// ---- Borehole blocks ----

TOVPrimitive::TOVPrimitive(import_shared& shared, uint8_t replace_mode, column_mapping columns, std::string table)
    : TOVCustomPrime(shared), mapping(std::move(columns)), replace_mode_(replace_mode), table_(std::move(table))
{
}

// Removes the borehole's existing rows before its first new ones are saved. The first_clear test
// matters for a borehole that returns in a later group of the block: a second clearing would
// delete the rows that its first group had just saved. An empty table name, as the Location and
// Comments classes pass, switches this off.
void TOVPrimitive::ClearRows()
{
    if (bh_id_ > 0 && !table_.empty() && shared_.first_clear(bh_id_, table_))
        shared_.load.ClearBoreholeRows(table_, bh_id_);
}

// Finds the borehole that a file name stands for after the Location block has been handled. A
// positive result is the id, 0 means that the borehole was kept as it is and its rows are left out
// silently, and -1 means that it does not exist. With the suffix mode, an entry "W1=W1_1" in the
// skip list sends the rows of W1 to borehole W1_1.
int TOVPrimitive::ResolveBorehole(const std::string& name, double& total_depth)
{
    const auto skipped = [&](const std::string& entry) { return same_text_ci(entry, name); };
    std::string lookup = name;
    // The two modes share a test because a No to the question puts the name in the skip list just
    // as the keep mode does.
    if (replace_mode_ == replace_kept || replace_mode_ == replace_asked) {
        if (std::any_of(shared_.skip_list.begin(), shared_.skip_list.end(), skipped)) return 0;
    } else if (replace_mode_ == replace_suffixed) {
        for (const std::string& entry : shared_.skip_list) {
            const auto eq = entry.find('=');
            if (eq != std::string::npos && same_text_ci(entry.substr(0, eq), name)) {
                lookup = entry.substr(eq + 1);
                break;
            }
        }
    }
    total_depth = 0;
    // The name is cut to the width that TOVLocation uses when it stores and looks up boreholes; a
    // longer name would not be found otherwise.
    return shared_.load.GetBhId(first_characters(lookup, exchange_name_width), total_depth);
}

// Handles the rows in groups of equal borehole names that follow one another. The first row of a
// group settles the borehole and clears its old rows, and the rest reuse that answer. Names may
// come back later in the block, which starts a new group for the same id.
void TOVPrimitive::Import(const TInputBlock& block)
{
    // Forgets the borehole of an earlier import, so nothing can be written under its id.
    SetBorehole(-1);
    std::string previous;
    bool first = true;
    bool accepted = false;
    double total_depth = 0;
    // What was saved before an error stays saved.
    struct kept_rows_writer {
        TOVPrimitive& prime;
        ~kept_rows_writer()
        {
            // At a normal end the last WriteKeptRows call of the function does the work and may
            // raise its error to the caller. This destructor acts while an exception is on its way
            // out.
            if (std::uncaught_exceptions() == 0) return;
            try {
                prime.WriteKeptRows();
            } catch (...) {
            }
        }
    } on_error{*this};
    for (int row = 0; row < block.row_count(); ++row) {
        show_row_progress(shared_, row, block.row_count());
        const std::string& name = block.cell(row, 0);
        // Without the first flag, a block that starts with an empty name would match the empty
        // previous and its borehole would not be resolved.
        if (first || !same_text_ci(name, previous)) {
            first = false;
            previous = name;
            // Rows held back for the previous borehole are written before the id changes.
            WriteKeptRows();
            const int id = ResolveBorehole(name, total_depth);
            // Has to come before ClearRows, which works on bh_id_. It is also where TOVComments
            // writes the lines of the borehole being left.
            SetBorehole(id);
            accepted = id > 0;
            // Counted and logged once for the group, not for each of its rows. An id of 0 falls
            // through both branches without a message.
            if (id == -1) {
                ++shared_.errors;
                log_import_problem(name, "Borehole \"" + name +
                                             "\" does not exist.  Make sure the Location block appears before any "
                                             "blocks that reference it.",
                                   true);
            } else if (id > 0) {
                ClearRows();
            }
        }
        // Rows of a skipped or unknown borehole are not even parsed, so they add no types to the
        // type tables.
        if (accepted && Parse(block, row, total_depth)) Save();
    }
    WriteKeptRows();
}

// ---- Location ----

TOVLocation::TOVLocation(import_shared& shared, uint8_t replace_mode, column_mapping columns)
    : TOVPrimitive(shared, replace_mode, std::move(columns), "")
{
}

// Here a row is a borehole of its own, so the grouping of TOVPrimitive::Import is replaced by a
// plain loop. The result of Parse is not used: rows with bad values are saved too, switched off.
void TOVLocation::Import(const TInputBlock& block)
{
    for (int row = 0; row < block.row_count(); ++row) {
        show_row_progress(shared_, row, block.row_count());
        Parse(block, row);
        Save();
    }
}

bool TOVLocation::Parse(const TInputBlock& block, int row, double)
{
    // One object serves all rows, so each member goes back to its default first. A cell that
    // cannot be read would otherwise leave the value of the borehole before it.
    enabled = true;
    symbol = 14, colour = 0;
    easting = northing = elevation = total_depth = 0;
    range.clear(), township.clear(), legal.clear();
    section = 0;
    const auto cell = [&](size_t field) -> const std::string& { return mapped_cell(block, row, mapping, field); };
    name = cell(0);
    // An empty cell, or a source without this column, leaves the borehole enabled.
    if (!cell(1).empty()) enabled = text_means_true(cell(1));
    range = cell(10);
    township = cell(11);
    section = exchange_cell_integer(cell(12), 0);
    legal = cell(13);
    // Longitude and latitude are optional: a bad cell becomes the missing marker, with no message
    // and no effect on the enabled flag.
    longitude = exchange_real_or_missing(cell(8));
    latitude = exchange_real_or_missing(cell(9));

    std::string messages;
    bool bad = false;
    // Ties a mapping field to the member it fills and the message for a bad cell. The target is a
    // reference, so the loop below writes straight into the members.
    struct value {
        size_t field;
        double& target;
        const char* message;
    };
    const value values[] = {
        {4, easting, "\"Easting\" is bad.  Borehole will be ignored.\r\n"},
        {5, northing, "\"Northing\" is bad.  Borehole will be ignored.\r\n"},
        {6, elevation, "\"Elevation\" is bad.  Borehole will be ignored.\r\n"},
        {7, total_depth, "\"TD\" (Total Depth) is bad.  Borehole will be ignored.\r\n"},
    };
    // The loop goes on after a failure, so that one log entry names all the bad cells of the row.
    for (const value& v : values) {
        double read = 0;
        if (exchange_cell_real(cell(v.field), read)) {
            v.target = read;
        } else {
            messages += v.message;
            bad = true;
        }
    }
    // A TD cell that could not be read left total_depth at 0, so it is caught here as well.
    if (total_depth < 1e-6) {
        messages += "\"TD\" (Total Depth) is zero.  Borehole will be ignored.\r\n";
        bad = true;
    }
    if (total_depth < 0) messages += "\"TD\" (Total Depth) is less than zero.  Borehole will be ignored.\r\n";
    symbol_and_colour(cell(2), cell(3), symbol, colour);
    // Comes after the Enabled cell was read and overrides it: a row marked as enabled with a bad
    // easting is stored as disabled.
    if (bad) enabled = false;
    if (!messages.empty()) log_import_problem(name, messages, false);
    return true;
}

void TOVLocation::insert_row()
{
    TBhHeaderRec header;
    header.Name = first_characters(name, exchange_name_width);
    header.Enabled = enabled;
    header.SymbolTypeId = symbol;
    header.Color = colour;
    header.Easting = easting;
    header.Northing = northing;
    header.Elevation = elevation;
    // The stored total depth is in the project's units: 100 in the file with a multiplier of
    // 0.3048 is stored as 30.48. Later blocks get this value back and depth_limit undoes the
    // scaling before depths are compared.
    header.TotalDepth = total_depth * depth_multiplier;
    header.Longitude = longitude;
    header.Latitude = latitude;
    header.Range = range;
    header.Township = township;
    header.Section = section;
    header.Legal = legal;
    const int id = shared_.load.InsertBhLocation(header);
    // A section of 0 is no section.
    if (section == 0) update_location(shared_.load, "Update [Location] Set [Section]=NULL Where BhId=?1", id);
    // Moves on to the new id, which after a replacement need not be the one that Save looked up.
    SetBorehole(id);
}

// Inserts a new borehole, or settles a name that is already taken according to the replace mode.
// The decision reaches the later blocks through the skip list: a plain name means leave its rows
// out, and "name=new name" means send them elsewhere. A replaced borehole needs no entry, as its
// name still finds it.
void TOVLocation::Save()
{
    TdmLoad& load = shared_.load;
    double depth = 0;
    const int existing = load.GetBhId(first_characters(name, exchange_name_width), depth);
    SetBorehole(existing);
    if (existing < 0) {
        insert_row();
        return;
    }
    // A local copy, so the answer holds for this borehole and the question comes up again for the
    // next one.
    uint8_t mode = replace_mode_;
    if (mode == replace_asked) {
        // In batch mode the question is logged and answered No.
        const dialog_result answer = message_dialog(
            dialog_kind::confirmation,
            "The borehole \"" + name + "\" already exists.  Replace the current information? ",
            dialog_button::yes | dialog_button::no, dialog_result::no);
        mode = answer == dialog_result::yes ? replace_replaced : replace_kept;
    }
    switch (mode) {
    case replace_replaced:
        // The old borehole goes first, so that two rows do not hold the same name.
        load.DeleteBorehole(existing);
        insert_row();
        break;
    case replace_suffixed:
        // Tries _1, _2 and so on until a name is free; the loop has no other way out.
        for (int n = 1;; ++n) {
            // The name is shortened to make room for the suffix, so a candidate has at most 80
            // characters: for n = 12 that is 77 of the name, the underscore and two digits.
            const std::string candidate =
                first_characters(name, 79 - digit_count(n)) + "_" + std::to_string(n);
            double d = 0;
            if (load.GetBhId(candidate, d) < 0) {
                // Recorded before name is overwritten, because the later blocks still use the name
                // in the file.
                shared_.skip_list.push_back(name + "=" + candidate);
                name = candidate;
                break;
            }
        }
        insert_row();
        break;
    default:
        shared_.skip_list.push_back(name);
        break;
    }
}

// ---- Penetrometer soundings ----

TOVPenLocation::TOVPenLocation(import_shared& shared, uint8_t replace_mode, column_mapping columns,
                               int point_type, double increment)
    : TOVLocation(shared, replace_mode, std::move(columns)), point_type_id(point_type), depth_increment(increment)
{
}

// Reads a sounding, whose row holds two coordinates, a name and then the readings from the top
// down. In contrast to TOVLocation::Parse, a coordinate that cannot be read becomes 0 without a
// message and the borehole stays enabled.
bool TOVPenLocation::Parse(const TInputBlock& block, int row, double)
{
    enabled = true;
    symbol = 14, colour = 0;
    easting = northing = elevation = total_depth = longitude = latitude = 0;
    range.clear(), township.clear(), legal.clear();
    section = 0;
    const auto cell = [&](size_t field) -> const std::string& { return mapped_cell(block, row, mapping, field); };
    std::string sounding = cell(0);
    const auto at = sounding.find("N=");
    // Everything up to and including the mark is dropped, so "S=1 N=CPT-4" gives "CPT-4". Without
    // the mark the whole cell is the name.
    if (at != std::string::npos) sounding.erase(0, at + 2);
    name = blank_trimmed(sounding);
    const auto real_or_zero = [](const std::string& text) {
        double v = 0;
        return exchange_cell_real(text, v) ? v : 0.0;
    };
    // The mapping points easting and longitude at the same column, and northing and latitude at
    // the next one, so both pairs get the same numbers.
    easting = real_or_zero(cell(4));
    northing = real_or_zero(cell(5));
    longitude = real_or_zero(cell(8));
    latitude = real_or_zero(cell(9));
    readings.clear();
    // Columns 0 to 2 hold the coordinates and the name, so readings start at column 3. A gap
    // becomes a missing marker instead of being left out, because the position of a reading gives
    // its depth.
    for (int column = 3; column < block.column_count(); ++column)
        readings.push_back(exchange_real_or_missing(block.cell(row, column)));
    // The sounding's own readings, not the block's width, give its depth.
    const int own = std::max(0, block.cells_in_row(row) - 3);
    // A row of 13 cells has 10 readings of its own; with an increment of 0.5 the depth is 5. A row
    // with fewer than three cells counts as having none.
    total_depth = own * depth_increment;
    return true;
}

void TOVPenLocation::Save()
{
    // Has to run first: it creates the borehole that the points hang on, and in the suffix mode it
    // changes name, so the lookup below finds the renamed borehole.
    TOVLocation::Save();
    TdmLoad& load = shared_.load;
    double td = 0;
    const int id = load.GetBhId(first_characters(name, exchange_name_width), td);
    if (id < 0) throw database_error("Error saving '" + name + "'.");
    double depth = 0;
    for (double reading : readings) {
        // Missing, zero and negative readings store no point.
        if (!is_missing_real(reading) && reading > 0) {
            TPointRowRec point;
            point.Depth = depth * depth_multiplier;
            point.Value = reading;
            load.InsertPointRow(id, point_type_id, point);
        }
        // Moves on for skipped readings too. Readings 4, missing and 6 with an increment of 0.5
        // give points at depths 0 and 1, before scaling.
        depth += depth_increment;
    }
    readings.clear();
}

// ---- Comments ----

TOVComments::TOVComments(import_shared& shared, uint8_t replace_mode, column_mapping columns)
    : TOVPrimitive(shared, replace_mode, std::move(columns), "")
{
}

void TOVComments::Import(const TInputBlock& block)
{
    TOVPrimitive::Import(block);
    // The last borehole's lines are still waiting when the rows run out, since no change of
    // borehole follows to write them.
    Flush();
}

// An empty comment is accepted, so blank lines between others survive in the stored text.
bool TOVComments::Parse(const TInputBlock& block, int row, double)
{
    comment = mapped_cell(block, row, mapping, 0);
    return true;
}

void TOVComments::Save() { lines.push_back(comment); }

void TOVComments::SetBorehole(int bh_id)
{
    // Flush writes under bh_id_, so it has to run before the base class changes the id.
    if (bh_id != bh_id_ && !lines.empty()) Flush();
    TOVPrimitive::SetBorehole(bh_id);
}

// Comments are a column of the Location row and not rows of a table, so clearing sets the column
// to NULL. The text passed to first_clear serves as a key that keeps this apart from real tables.
void TOVComments::ClearRows()
{
    if (bh_id_ > 0 && shared_.first_clear(bh_id_, "Location.Comments"))
        update_location(shared_.load, "Update [Location] Set Comments=NULL where BhId=?1", bh_id_);
}

void TOVComments::Flush()
{
    // Lines gathered without a valid borehole are dropped, so that they cannot end up under the
    // next one.
    if (bh_id_ <= 0 || lines.empty()) {
        lines.clear();
        return;
    }
    // A later group of the same borehole adds to its earlier lines.
    auto it = std::find_if(stored_.begin(), stored_.end(), [&](const auto& s) { return s.first == bh_id_; });
    if (it == stored_.end()) it = stored_.insert(stored_.end(), {bh_id_, {}});
    it->second.insert(it->second.end(), lines.begin(), lines.end());
    lines.clear();
    std::string text;
    // The text is built again from all lines kept for this borehole. If a first group gave a and b
    // and a later one gives c, the second save holds a, b and c on separate lines. Trimming
    // afterwards removes blank lines at both ends.
    for (size_t i = 0; i < it->second.size(); ++i) text += (i ? "\r\n" : "") + it->second[i];
    shared_.load.SaveBhComment(bh_id_, blank_trimmed(text));
}

// ---- Factories ----

namespace {

// The position is the field number that Parse asks for and the value is the column in the block;
// -1 stands for no column. Here field 4, the easting, is read from column 9. The numbering of the
// fields is shared by the three location mappings, so a new field has to get the same place in all
// of them.
const column_mapping text_location_mapping{0, 2, 13, 14, 9, 10, 11, 12, 7, 8, 3, 4, 5, 6, -1};
// There is no Enabled column here, so boreholes come in enabled, and the columns after it sit one
// place further left than in the text form.
const column_mapping excel_location_mapping{0, -1, 12, 13, 8, 9, 10, 11, 6, 7, 2, 3, 4, 5, -1};
// Columns 0 and 1 appear twice, once for the easting and northing and once for the longitude and
// latitude.
const column_mapping pen_location_mapping{2, -1, -1, -1, 0, 1, -1, -1, 0, 1, -1, -1, -1, -1, -1};
// The name comes first, then fill, density and G value from columns 6 to 8, then the five pattern
// cells from columns 1 to 5.
const column_mapping geo_unit_mapping{0, 6, 7, 8, 1, 2, 3, 4, 5};

} // namespace

// The objects made by one factory work on its shared member. The blocks of one import therefore
// have to come from the same factory, or the skip list filled by the Location block would not
// reach the others.
TOVPrimeFactory::TOVPrimeFactory(TdmLoad& load, uint8_t mode, std::string source_folder)
    : folder(std::move(source_folder)), replace_mode(mode), shared(load)
{
}

// Gives back an object rather than null, so a caller can import the block like any other. The
// entry is a warning and does not raise shared.errors.
std::unique_ptr<TOVCustomPrime> TOVPrimeFactory::unknown(const std::string& block_name)
{
    log_import_problem(block_name, "Don't know how to save a '" + block_name + "' block.", false);
    return std::make_unique<TOVEmptyPrime>(shared);
}

std::unique_ptr<TOVCustomPrime> TOVPrimeFactory::create(const std::string& n, const column_mapping& location,
                                                        bool with_comments)
{
    // The mappings of the down-hole blocks leave out column 0, the borehole name, which
    // TOVPrimitive::Import reads itself. Their order follows the fields of the class and not the
    // columns: Lithology's 3, 1, 2, 4 means type from column 3, depths from columns 1 and 2, and
    // comment from column 4.
    std::unique_ptr<TOVCustomPrime> made;
    if (same_text_ci(n, "Location")) made = std::make_unique<TOVLocation>(shared, replace_mode, location);
    else if (with_comments && same_text_ci(n, "Comments")) made = std::make_unique<TOVComments>(shared, replace_mode, column_mapping{1});
    else if (same_text_ci(n, "Lith Type")) made = std::make_unique<TLithType>(shared, geo_unit_mapping);
    else if (same_text_ci(n, "Strat Type")) made = std::make_unique<TStratType>(shared, geo_unit_mapping);
    else if (same_text_ci(n, "HydroStrat Type")) made = std::make_unique<THydroStratType>(shared, geo_unit_mapping);
    else if (same_text_ci(n, "Well Const Type")) made = std::make_unique<TWellConstType>(shared, geo_unit_mapping);
    else if (same_text_ci(n, "Point Type")) made = std::make_unique<TPointType>(shared);
    else if (same_text_ci(n, "Interval Type")) made = std::make_unique<TIntervalType>(shared);
    else if (same_text_ci(n, "Dimensions"))
        made = std::make_unique<TOVDimension>(shared, column_mapping{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    else if (same_text_ci(n, "Aquifer")) made = std::make_unique<TOVAquifer>(shared, replace_mode, column_mapping{1, 2, 3});
    else if (same_text_ci(n, "Bitmap"))
        made = std::make_unique<TOVBitmap>(shared, replace_mode, column_mapping{1, 2, 3, 4, 5}, folder);
    else if (same_text_ci(n, "Fracture"))
        made = std::make_unique<TOVFracture>(shared, replace_mode, column_mapping{1, 2, 3, 4, 5, 6});
    else if (same_text_ci(n, "Lithology"))
        made = std::make_unique<TOVLithology>(shared, replace_mode, column_mapping{3, 1, 2, 4});
    else if (same_text_ci(n, "Stratigraphy"))
        made = std::make_unique<TOVStratigraphy>(shared, replace_mode, column_mapping{3, 1, 2});
    else if (same_text_ci(n, "HydroStratigraphy"))
        made = std::make_unique<TOVHydroStratigraphy>(shared, replace_mode, column_mapping{3, 1, 2});
    else if (same_text_ci(n, "Orientation"))
        made = std::make_unique<TOVOrientation>(shared, replace_mode, column_mapping{1, 2, 3});
    else if (same_text_ci(n, "Point")) made = std::make_unique<TOVPoint>(shared, replace_mode, column_mapping{1, 2, 3});
    else if (same_text_ci(n, "Interval"))
        made = std::make_unique<TOVInterval>(shared, replace_mode, column_mapping{1, 2, 3, 4});
    else if (same_text_ci(n, "Symbol"))
        made = std::make_unique<TOVSymbol>(shared, replace_mode, column_mapping{1, 2, 3, 4});
    else if (same_text_ci(n, "Pattern"))
        made = std::make_unique<TOVPattern>(shared, replace_mode, column_mapping{1, 2, 8, 3, 4, 5, 6, 7});
    else if (same_text_ci(n, "Vector"))
        made = std::make_unique<TOVVector>(shared, replace_mode, column_mapping{1, 2, 3, 4, 5});
    else if (same_text_ci(n, "Well Construction"))
        made = std::make_unique<TOVWellConst>(shared, replace_mode, column_mapping{6, 4, 5, 1, 2, 3, 7});
    else
        made = unknown(n);
    // Copied at creation, so a multiplier set on the factory afterwards does not reach objects
    // that already exist.
    made->depth_multiplier = depth_multiplier;
    return made;
}

std::unique_ptr<TOVCustomPrime> TOVPrimeFactory::CreatePrime(const std::string& block_name)
{
    return create(block_name, text_location_mapping, true);
}

std::unique_ptr<TOVCustomPrime> TOVPrimeExcelFactory::CreatePrime(const std::string& block_name)
{
    // With comments switched off, a Comments block is reported as unknown and not imported.
    return create(block_name, excel_location_mapping, false);
}

TOVPrimePenFactory::TOVPrimePenFactory(TdmLoad& load, uint8_t mode, const std::string& soil, double increment,
                                       std::string source_folder)
    : TOVPrimeFactory(load, mode, std::move(source_folder)), soil_description(soil), depth_increment(increment)
{
}

std::unique_ptr<TOVCustomPrime> TOVPrimePenFactory::CreatePrime(const std::string& block_name)
{
    // Soundings consist of Location blocks alone; other names get the warning and the empty
    // object.
    if (!same_text_ci(block_name, "Location")) {
        auto made = unknown(block_name);
        made->depth_multiplier = depth_multiplier;
        return made;
    }
    // The readings of the block are stored under this one point type, which is added, if need be,
    // before the first row is read.
    const int point_type = shared.load.FindOrAddType(soil_description, load_type_table::point);
    auto made = std::make_unique<TOVPenLocation>(shared, replace_mode, pen_location_mapping, point_type,
                                                 depth_increment);
    made->depth_multiplier = depth_multiplier;
    return made;
}

// ---- Down-hole blocks ----

namespace {

// The depth limit of a borehole's rows in the file's units.
double depth_limit(double total_depth, double multiplier)
{
    // Turns the stored total depth back into the file's units, so that it can be compared with
    // cells not yet scaled: 30.48 with a multiplier of 0.3048 gives 100. A multiplier of 0 cannot
    // be undone, and the depth is then used as it is.
    return multiplier != 0 ? total_depth / multiplier : total_depth;
}

double cell_real_or_missing(const std::string& text) { return exchange_real_or_missing(text); }

double cell_real_or(const std::string& text, double fallback)
{
    double v = 0;
    return exchange_cell_real(text, v) ? v : fallback;
}

// Scales a depth that may be missing.
double scaled(double depth, double multiplier) { return is_missing_real(depth) ? depth : depth * multiplier; }

} // namespace

TOVFkPrimitive::TOVFkPrimitive(import_shared& shared, uint8_t replace_mode, column_mapping columns, std::string table,
                               load_type_table type_table)
    : TOVPrimitive(shared, replace_mode, std::move(columns), std::move(table)), type_table_(type_table)
{
}

// Gives the id for type_name and adds the type when the table does not have it; -1 means that the
// row has no usable type. The Parse methods call it to reject such rows and the Save methods call
// it again for the id, so it has to give the same answer both times.
int TOVFkPrimitive::TypeId()
{
    // Rows of one type come together: the id found last serves a row that
    // names the same type (a type found stays in the table while a block
    // is imported).
    if (last_type_id_ >= 0 && type_name == last_type_name_) return last_type_id_;
    TdmLoad& load = shared_.load;
    const int found = load.FindTypeId(type_table_, type_name);
    if (found >= 0) {
        last_type_name_ = type_name;
        last_type_id_ = found;
        return found;
    }
    // A blank name is not added as a type. The caller's Parse then rejects the row.
    if (blank_trimmed(type_name).empty()) return -1;
    // Interval and point types are added by name alone. The other tables hold geological types,
    // which get a record with the name set and the rest at its defaults.
    if (type_table_ == load_type_table::interval || type_table_ == load_type_table::point)
        load.FindOrAddType(type_name, type_table_);
    else {
        TGeoTypeRec record;
        record.Name = type_name;
        load.SaveGeoType(record, type_table_, false);
    }
    // The new id is not put in the cache here. The next call finds the type in the table and
    // caches it then.
    return load.FindTypeId(type_table_, type_name);
}

// Returns false when the row is to be dropped. For -5, behaviour 1 drops the row, behaviour 2 with
// a replacement of 0 stores 0, and other settings keep -5. Zero does not count as negative.
bool negative_values::apply(double& value) const
{
    if (value >= 0) return true;
    if (behaviour == 1) return false;
    if (behaviour == 2) value = replacement;
    return true;
}

TOVOrientation::TOVOrientation(import_shared& s, uint8_t m, column_mapping c)
    : TOVPrimitive(s, m, std::move(c), "Orientation")
{
}

bool TOVOrientation::Parse(const TInputBlock& block, int row, double)
{
    // The three values are all required. Reading stops at the first bad cell, and the members not
    // yet read then hold old values, which does no harm because the row is not saved.
    return exchange_cell_real(mapped_cell(block, row, mapping, 0), depth) &&
           exchange_cell_real(mapped_cell(block, row, mapping, 1), azimuth) &&
           exchange_cell_real(mapped_cell(block, row, mapping, 2), inclination);
}

void TOVOrientation::Save()
{
    // The depth is scaled, while the two angles go in as read.
    shared_.load.InsertSurveyValues(bh_id_, depth * depth_multiplier, azimuth, inclination);
}

TOVLithology::TOVLithology(import_shared& s, uint8_t m, column_mapping c)
    : TOVFkPrimitive(s, m, std::move(c), "Lithology", load_type_table::lith)
{
}

bool TOVLithology::Parse(const TInputBlock& block, int row, double total_depth)
{
    top = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    base = cell_real_or_missing(mapped_cell(block, row, mapping, 2));
    // Tested before the type is looked up, so a row with unusable depths adds no type to the
    // table.
    if (!exchange_interval_depths(top, base, depth_limit(total_depth, depth_multiplier), false)) return false;
    type_name = mapped_cell(block, row, mapping, 0);
    if (TypeId() < 0) return false;
    comment = mapped_cell(block, row, mapping, 3);
    return true;
}

void TOVLithology::Save()
{
    const int id = TypeId();
    if (id < 0) return;
    TLithRowRec r;
    r.Depth1 = top * depth_multiplier;
    r.Depth2 = base * depth_multiplier;
    r.Comment = comment;
    shared_.load.InsertLithRow(bh_id_, id, r);
}

TOVStratigraphy::TOVStratigraphy(import_shared& s, uint8_t m, column_mapping c)
    : TOVFkPrimitive(s, m, std::move(c), "Stratigraphy", load_type_table::strat)
{
}

// Lets the hydrostratigraphy class reuse Parse with another data table and type table; its Save
// differs in the insert it calls.
TOVStratigraphy::TOVStratigraphy(import_shared& s, uint8_t m, column_mapping c, std::string table,
                                 load_type_table type_table)
    : TOVFkPrimitive(s, m, std::move(c), std::move(table), type_table)
{
}

bool TOVStratigraphy::Parse(const TInputBlock& block, int row, double total_depth)
{
    top = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    base = cell_real_or_missing(mapped_cell(block, row, mapping, 2));
    if (!exchange_strat_depths(top, base, depth_limit(total_depth, depth_multiplier))) return false;
    // The tables require both depths: an open-ended unit is skipped
    // rather than refused by the database, which would end the import.
    if (is_missing_real(top) || is_missing_real(base)) return false;
    type_name = mapped_cell(block, row, mapping, 0);
    // Looked up last, after the depth tests, so that a skipped unit adds no type.
    return TypeId() >= 0;
}

namespace {

// Keeps a missing depth apart from a real one through the two flags. Parse has already turned down
// units without both depths, so rows that come from it have both flags set.
TStratRowRec strat_row(double top, double base, double multiplier)
{
    TStratRowRec r;
    r.HasDepth1 = !is_missing_real(top);
    r.Depth1 = scaled(top, multiplier);
    r.HasDepth2 = !is_missing_real(base);
    r.Depth2 = scaled(base, multiplier);
    return r;
}

} // namespace

void TOVStratigraphy::Save()
{
    const int id = TypeId();
    if (id >= 0) shared_.load.InsertStratRow(bh_id_, id, strat_row(top, base, depth_multiplier));
}

TOVHydroStratigraphy::TOVHydroStratigraphy(import_shared& s, uint8_t m, column_mapping c)
    : TOVStratigraphy(s, m, std::move(c), "HydroStratigraphy", load_type_table::hydro_strat)
{
}

void TOVHydroStratigraphy::Save()
{
    const int id = TypeId();
    if (id >= 0) shared_.load.InsertHydroStratRow(bh_id_, id, strat_row(top, base, depth_multiplier));
}

TOVWellConst::TOVWellConst(import_shared& s, uint8_t m, column_mapping c)
    : TOVFkPrimitive(s, m, std::move(c), "WellConstruction", load_type_table::well_const)
{
}

bool TOVWellConst::Parse(const TInputBlock& block, int row, double total_depth)
{
    top = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    base = cell_real_or_missing(mapped_cell(block, row, mapping, 2));
    // Top, base and type decide whether the row is taken. The diameters, offset and comment below
    // are optional, and numbers that cannot be read are passed on as the missing marker.
    if (!exchange_interval_depths(top, base, depth_limit(total_depth, depth_multiplier), false)) return false;
    type_name = mapped_cell(block, row, mapping, 0);
    if (TypeId() < 0) return false;
    diameter1 = cell_real_or_missing(mapped_cell(block, row, mapping, 3));
    diameter2 = cell_real_or_missing(mapped_cell(block, row, mapping, 4));
    offset = cell_real_or_missing(mapped_cell(block, row, mapping, 5));
    comment = mapped_cell(block, row, mapping, 6);
    return true;
}

void TOVWellConst::Save()
{
    const int id = TypeId();
    if (id >= 0)
        shared_.load.InsertWellConstRow(bh_id_, id, top * depth_multiplier, base * depth_multiplier, diameter1,
                                        diameter2, offset, comment);
}

TOVInterval::TOVInterval(import_shared& s, uint8_t m, column_mapping c)
    : TOVFkPrimitive(s, m, std::move(c), "Interval", load_type_table::interval)
{
}

bool TOVInterval::Parse(const TInputBlock& block, int row, double total_depth)
{
    // The type comes first: a row rejected by its depths still adds it.
    type_name = first_characters(mapped_cell(block, row, mapping, 0), exchange_type_width);
    // The name was cut to the type width first, so the lookup and a newly added type use the same
    // text. Otherwise a long name would not match its stored form.
    if (TypeId() < 0) return false;
    top = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    base = cell_real_or_missing(mapped_cell(block, row, mapping, 2));
    if (!exchange_interval_depths(top, base, depth_limit(total_depth, depth_multiplier), false)) return false;
    if (!exchange_cell_real(mapped_cell(block, row, mapping, 3), value)) return false;
    // May put the replacement into value as well as drop the row, so it has to come after the cell
    // is read.
    return shared_.negatives.apply(value);
}

void TOVInterval::Save()
{
    const int id = TypeId();
    if (id >= 0)
        shared_.load.InsertIntervalRow(bh_id_, id,
                                       TIntervalRowRec{top * depth_multiplier, base * depth_multiplier, value});
}

TOVPoint::TOVPoint(import_shared& s, uint8_t m, column_mapping c)
    : TOVFkPrimitive(s, m, std::move(c), "Point", load_type_table::point)
{
}

bool TOVPoint::Parse(const TInputBlock& block, int row, double total_depth)
{
    // As with intervals, the type is settled before the depth and value are checked, so a row
    // rejected by these still adds its type.
    type_name = first_characters(mapped_cell(block, row, mapping, 0), exchange_type_width);
    if (TypeId() < 0) return false;
    depth = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    if (!exchange_point_depth_ok(depth, depth_limit(total_depth, depth_multiplier))) return false;
    if (!exchange_cell_real(mapped_cell(block, row, mapping, 2), value)) return false;
    return shared_.negatives.apply(value);
}

void TOVPoint::Save()
{
    const int id = TypeId();
    // Points are queued instead of inserted one by one. A queued row reaches the database at the
    // latest when WriteKeptRows runs.
    if (id >= 0) shared_.load.QueuePointRow(bh_id_, id, TPointRowRec{depth * depth_multiplier, value});
}

// Called by TOVPrimitive::Import at each change of borehole, after the last row and when an error
// ends the block, so queued points are not left behind.
void TOVPoint::WriteKeptRows() { shared_.load.FlushPointRows(); }

TOVFracture::TOVFracture(import_shared& s, uint8_t m, column_mapping c) : TOVPrimitive(s, m, std::move(c), "Fracture")
{
}

bool TOVFracture::Parse(const TInputBlock& block, int row, double total_depth)
{
    depth = cell_real_or_missing(mapped_cell(block, row, mapping, 0));
    if (!exchange_point_depth_ok(depth, depth_limit(total_depth, depth_multiplier))) return false;
    // Depth and azimuth are required. The other cells have defaults: 0 for inclination and colour,
    // 1 for radius and aperture.
    if (!exchange_cell_real(mapped_cell(block, row, mapping, 1), azimuth)) return false;
    inclination = cell_real_or(mapped_cell(block, row, mapping, 2), 0.0);
    colour = exchange_cell_integer(mapped_cell(block, row, mapping, 3), 0);
    radius = cell_real_or(mapped_cell(block, row, mapping, 4), 1.0);
    aperture = cell_real_or(mapped_cell(block, row, mapping, 5), 1.0);
    return true;
}

void TOVFracture::Save()
{
    TFractureRowRec r;
    r.Depth = depth * depth_multiplier;
    r.Azimuth = azimuth;
    r.Inclination = inclination;
    r.Color = colour;
    r.Radius = radius;
    r.Aperture = aperture;
    shared_.load.InsertFractureRow(bh_id_, r);
}

TOVVector::TOVVector(import_shared& s, uint8_t m, column_mapping c) : TOVPrimitive(s, m, std::move(c), "Vector") {}

bool TOVVector::Parse(const TInputBlock& block, int row, double total_depth)
{
    depth = cell_real_or_missing(mapped_cell(block, row, mapping, 0));
    if (!exchange_point_depth_ok(depth, depth_limit(total_depth, depth_multiplier))) return false;
    // A vector needs a depth and an azimuth; a missing inclination, colour or value counts as 0.
    if (!exchange_cell_real(mapped_cell(block, row, mapping, 1), azimuth)) return false;
    inclination = cell_real_or(mapped_cell(block, row, mapping, 2), 0.0);
    colour = exchange_cell_integer(mapped_cell(block, row, mapping, 3), 0);
    value = cell_real_or(mapped_cell(block, row, mapping, 4), 0.0);
    return true;
}

void TOVVector::Save()
{
    TVectorRowRec r;
    r.Depth = depth * depth_multiplier;
    r.Azimuth = azimuth;
    r.Inclination = inclination;
    r.Color = colour;
    r.Value = value;
    shared_.load.InsertVectorRow(bh_id_, r);
}

TOVAquifer::TOVAquifer(import_shared& s, uint8_t m, column_mapping c) : TOVPrimitive(s, m, std::move(c), "Aquifer") {}

bool TOVAquifer::Parse(const TInputBlock& block, int row, double total_depth)
{
    date.clear();
    const std::string& cell = mapped_cell(block, row, mapping, 0);
    // A date that cannot be read does not cost the row: it is stored with an empty date, like a
    // row without one. The second clear removes whatever the failed conversion may have left.
    if (!blank_trimmed(cell).empty() && !exchange_date_text(cell, date)) date.clear();
    top = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    base = cell_real_or_missing(mapped_cell(block, row, mapping, 2));
    return exchange_interval_depths(top, base, depth_limit(total_depth, depth_multiplier), true);
}

void TOVAquifer::Save()
{
    shared_.load.InsertAquiferStored(bh_id_, date, top * depth_multiplier, base * depth_multiplier);
}

TOVSymbol::TOVSymbol(import_shared& s, uint8_t m, column_mapping c) : TOVPrimitive(s, m, std::move(c), "Symbol") {}

bool TOVSymbol::Parse(const TInputBlock& block, int row, double total_depth)
{
    depth = cell_real_or_missing(mapped_cell(block, row, mapping, 0));
    if (!exchange_point_depth_ok(depth, depth_limit(total_depth, depth_multiplier))) return false;
    // The symbol cell may carry the colour after a slash, in which case the colour column is
    // ignored.
    symbol_and_colour(mapped_cell(block, row, mapping, 1), mapped_cell(block, row, mapping, 2), symbol, colour);
    comment = mapped_cell(block, row, mapping, 3);
    return true;
}

void TOVSymbol::Save()
{
    TSymbolRowRec r;
    r.Depth = depth * depth_multiplier;
    r.SymbolTypeId = symbol;
    r.Color = colour;
    // Cut at saving, so that the member keeps the full text of the cell.
    r.Comment = first_characters(comment, exchange_comment_width);
    shared_.load.InsertSymbolRow(bh_id_, r);
}

TOVPattern::TOVPattern(import_shared& s, uint8_t m, column_mapping c) : TOVPrimitive(s, m, std::move(c), "Pattern") {}

bool TOVPattern::Parse(const TInputBlock& block, int row, double total_depth)
{
    top = cell_real_or_missing(mapped_cell(block, row, mapping, 0));
    base = cell_real_or_missing(mapped_cell(block, row, mapping, 1));
    if (!exchange_interval_depths(top, base, depth_limit(total_depth, depth_multiplier), false)) return false;
    // In this mapping the comment is field 2, ahead of the five pattern cells, though it is read
    // from column 8, after them.
    comment = mapped_cell(block, row, mapping, 2);
    const std::string& first = mapped_cell(block, row, mapping, 3);
    // The same two forms as for the geological types: one cell with slashes, or five separate
    // cells.
    pattern = first.find('/') != std::string::npos
                  ? parse_exchange_pattern_cell(first)
                  : parse_exchange_pattern(first, mapped_cell(block, row, mapping, 4), mapped_cell(block, row, mapping, 5),
                                           mapped_cell(block, row, mapping, 6), mapped_cell(block, row, mapping, 7));
    return true;
}

void TOVPattern::Save()
{
    TPatternRowRec r;
    r.Depth1 = top * depth_multiplier;
    r.Depth2 = base * depth_multiplier;
    r.Pattern = pattern;
    r.Comment = first_characters(comment, exchange_comment_width);
    shared_.load.InsertPatternRow(bh_id_, r);
}

TOVBitmap::TOVBitmap(import_shared& s, uint8_t m, column_mapping c, std::string source_folder)
    : TOVPrimitive(s, m, std::move(c), "Bitmap"), folder(std::move(source_folder))
{
}

bool TOVBitmap::Parse(const TInputBlock& block, int row, double)
{
    std::string messages;
    // The checks below add to the messages instead of stopping at the first problem, so a single
    // log entry describes the whole row.
    data_ok = true;
    width = height = 0;
    if (!exchange_cell_real(mapped_cell(block, row, mapping, 0), top)) {
        data_ok = false;
        top = 0;
        messages += "Bitmap \"Depth-to-Top\" is bad.\r\n";
    }
    if (!exchange_cell_real(mapped_cell(block, row, mapping, 1), base)) {
        data_ok = false;
        base = 0;
        messages += "Bitmap \"Depth-to-Base\" is bad.\r\n";
    }
    // The distance is compared without its sign because the depths may still be in reverse order
    // here. Two unreadable depths are both 0 and are caught too.
    if (std::fabs(base - top) < 1e-6) {
        data_ok = false;
        messages += "Bitmap interval has no thickness.\r\n";
    }
    // The adjusted depths worked out below need the smaller depth as the top.
    if (top > base) {
        messages += "Bitmap depths are reversed, depths were switched.\r\n";
        std::swap(top, base);
    }
    int status = 0;
    parse_integer_cell(mapped_cell(block, row, mapping, 2), header, status);
    if (status != 0) {
        header = 0;
        messages += "Bitmap \"Header Base\" is bad, a value of zero assumed.\r\n";
    }
    parse_integer_cell(mapped_cell(block, row, mapping, 3), footer, status);
    if (status != 0) {
        // A mark for the full height of the picture, which is not known until the file has been
        // opened.
        footer = -1;
        messages += "Bitmap \"Footer Top\" is bad, a value equal to height of bitmap assumed.\r\n";
    }
    // The picture is taken from the source's own folder by its base name,
    // so a cell cannot point anywhere else.
    const std::string& cell = mapped_cell(block, row, mapping, 4);
    // Both kinds of slash count as separators, so "C:\pics\core.bmp" and "../core.bmp" both give
    // "core.bmp".
    const auto slash = cell.find_last_of("/\\");
    file_name = blank_trimmed(slash == std::string::npos ? cell : cell.substr(slash + 1));
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += file_name;
    // With an error code, a path that cannot be examined gives false instead of raising an
    // exception.
    std::error_code ec;
    const bool usable = !file_name.empty() && file_name != "." && file_name != ".." &&
                        std::filesystem::is_regular_file(path, ec);
    if (usable) {
        if (!get_picture_size(path, width, height)) {
            data_ok = false;
            messages += "Bitmap format not recognized.\r\n";
        } else {
            // A footer of 0 is treated like the mark and means the bottom of the picture.
            if (footer == -1 || footer == 0) footer = height;
            if (footer == header) {
                // No pixel rows between the two: no scale to work out.
                data_ok = false;
                messages += "Bitmap header and footer are the same row.\r\n";
            } else {
                // Depth per pixel row. Top and base belong to the header and footer rows, and the
                // adjusted depths belong to the edges of the picture. With depths 100 and 200,
                // header 50, footer 250 and height 300, the scale is 0.5, so the picture reaches
                // from 75 to 225.
                const double scale = std::fabs(base - top) / (footer - header);
                top_adjusted = top - header * scale;
                base_adjusted = base + (height - footer) * scale;
            }
        }
    } else {
        data_ok = false;
        messages += "Bitmap \"File Name\" is bad. (" + path + ")\r\n";
    }
    if (!messages.empty()) log_import_problem(cell, messages, false);
    return messages.empty();
}

void TOVBitmap::Save()
{
    TBitmapRowRec r;
    r.Depth1 = top * depth_multiplier;
    r.Depth2 = base * depth_multiplier;
    // The adjusted depths were worked out in the file's units and need the same scaling as top and
    // base; otherwise the picture would not line up with its interval.
    r.Depth1Adj = top_adjusted * depth_multiplier;
    r.Depth2Adj = base_adjusted * depth_multiplier;
    r.Filename = file_name;
    r.Header = header;
    r.Footer = footer;
    r.Height = height;
    r.Width = width;
    r.DataOk = data_ok;
    shared_.load.InsertBitmapRow(bh_id_, r);
}
