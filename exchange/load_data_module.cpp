/*
 * Stores boreholes, their down-hole rows and their types in an SQLite project database through
 * prepared statements that are kept from row to row. The caller sets a connection string; the
 * database opens at its first use, and closing it drops the statements, queued points and name
 * indexes built on it. A borehole is looked up or inserted to get its BhId, type names become type
 * ids through a case-folded index per table, and the row inserts take both ids. Database failures
 * surface as database_error, and a transaction object takes its work back unless commit was
 * reached. Queued points are written a batch at a time or by FlushPointRows, so the last flush
 * belongs before the commit. The remaining functions parse pattern, symbol and date texts and
 * check picture rows against their files.
 */
#include "exchange/load_data_module.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/routine_ids.h"
#include "commands/program_routines.h"
#include "core/date_text.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/record_set.h"

namespace {

// The statements of the module, in the order of load_sql.
enum load_statement {
    // Each name is the index of its text in load_sql and of its prepared command in commands_. A
    // statement added or moved here has to move in load_sql too, otherwise every later name runs
    // its neighbour's SQL.
    sInsertBh, sUpdateBh, sUpdateBhComment, sInsertLoc, sUpdateLatLong, sGetBhId, sInsertOrientation,
    sInsertLith, sInsertStrat, sInsertHydroStrat, sInsertWellConst, sInsertInterval, sInsertPoint,
    sInsertFracture, sInsertAquifer, sInsertSymbol, sInsertPattern, sInsertBitmap, sInsertVector,
    // Has to stay last: it sizes both load_sql and commands_.
    statement_count
};

// Parameters are matched by name, without the colon and without regard to case, so ":Bhid" and
// ":BhId" are one name to the binder. A parameter for which the caller gives no value is stored as
// null, as :Comment is when InsertStratRow uses the stratigraphy statement.
const char* const load_sql[statement_count] = {
    "Insert into [Location] ([Color], [Easting], [Elevation], [Enabled], [Latitude], [Legal], [Longitude], [Name], "
    "[Northing], [Range], [Section], [SymbolTypeId], [TotalDepth], [Township], [API], [NeedXYZCalc])\n"
    "Values (:Color, :Easting, :Elevation, :Enabled, :Latitude, :Legal, :Longitude, :Name, :Northing, :Range, "
    ":Section, :SymbolTypeId, :TotalDepth, :Township, :API, 1)",
    "Update [Location] Set\n  [Color]=:Color, [Easting]=:Easting, [Elevation]=:Elevation, [Enabled]=:Enabled, \n"
    "  [Latitude]=:Latitude, [Legal]=:Legal, [Longitude]=:Longitude, [Name]=:Name, \n"
    "  [Northing]=:Northing, [Range]=:Range, [Section]=:Section, \n"
    "  [SymbolTypeId]=:SymbolTypeId, [TotalDepth]=:TotalDepth, [Township]=:Township, [API]=:API, NeedXYZCalc=1\n"
    "Where BhId=:BhId",
    "Update [Location] Set Comments=:Comment\nwhere BhId=:Bhid",
    "INSERT into [Location] (Name, Enabled, Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color, "
    "NeedXYZCalc, Orientation)\n"
    "VALUES (:Name, :Enabled, :Easting, :Northing, :Elevation, :TotalDepth, :SymbolTypeId, :Color, 1, 1)",
    "Update [Location] Set\n  [Latitude]=:Latitude, [Longitude]=:Longitude\n  Where BhId=:BhId",
    // Names compare as the borehole list compares them: without regard
    // to case; the oldest row of a repeated name comes first.
    "Select BhId, TotalDepth from [Location] where Name = :Name COLLATE NOCASE Order by BhId",
    "Insert into Orientation (Azimuth, BhId, Depth, Inclination)\nValues (:Azimuth, :BhId, :Depth, :Inclination)",
    "Insert into Lithology (BhId, Comment, Depth1, Depth2, LithTypeId)\n"
    "Values (:BhId, :Comment, :Depth1, :Depth2, :LithTypeId)",
    "Insert into Stratigraphy (BhId, Depth1, Depth2, StratTypeId, Comment)\n"
    "Values (:BhId, :Depth1, :Depth2, :StratTypeId, :Comment)",
    "Insert into HydroStratigraphy (BhId, Depth1, Depth2, HydroStratTypeId)\n"
    "Values (:BhId, :Depth1, :Depth2, :HydroStratTypeId)",
    "Insert into WellConstruction (BhId, Depth1, Depth2, Diameter1, Diameter2, Offset, WellConstTypeId, Comment)\n"
    "Values (:BhId, :Depth1, :Depth2, :Diameter1, :Diameter2, :Offset, :WellConstTypeId, :Comment)",
    "Insert into [Interval] (BhId, Depth1, Depth2, IntervalTypeId, [Value])\n"
    "Values (:BhId, :Depth1, :Depth2, :IntervalTypeId, :Value)",
    "Insert into Point (BhId, Depth, PointTypeId, [Value])\nValues (:BhId, :Depth, :PointTypeId, :Value)",
    "Insert into Fracture (Aperture, Azimuth, BhId, Color, Depth, Inclination, Radius)\n"
    "Values (:Aperture, :Azimuth, :BhId, :Color, :Depth, :Inclination, :Radius)",
    "Insert into Aquifer (BhId, [Date], Depth1, Depth2)\nValues (:BhId, :Date, :Depth1, :Depth2)",
    "Insert into Symbol (BhId, Comment, Color, Depth, SymbolTypeId)\n"
    "Values (:BhId, :Comment, :Color, :Depth, :SymbolTypeId)",
    "Insert into Pattern (BhId, Background, Comment, Depth1, Depth2, Foreground, PatternSize, PatternThick, "
    "PatternTypeId)\n"
    "Values (:BhId, :Background, :Comment, :Depth1, :Depth2, :Foreground, :PatternSize, :PatternThick, "
    ":PatternTypeId)",
    "Insert into Bitmap (BhId, Depth1, Depth2, Filename, Footer, Header, Depth1Adj, Depth2Adj, BitmapHeight, "
    "BitmapWidth, DataOk)\n"
    "Values (:BhId, :Depth1, :Depth2, :Filename, :Footer, :Header, :Depth1Adj, :Depth2Adj, :BitmapHeight, "
    ":BitmapWidth, :DataOk)",
    "Insert into Vector (BhId, Azimuth, Color, Depth, Inclination, [Value])\n"
    "Values (:BhId, :Azimuth, :Color, :Depth, :Inclination, :Value)",
};

// What the type functions need to know to serve all type tables with one code: the table, its key
// column, the count of characters by which names are looked up, and the row order in which the
// index is read, which decides between repeated names.
struct type_table_def {
    const char* table;
    const char* key;
    int name_width;
    bool ordered_by_name;
};

const type_table_def& type_def(load_type_table t)
{
    // The enum value is used directly as the index, so these rows have to stand in the order of
    // load_type_table.
    static const type_table_def defs[] = {
        {"LithType", "LithTypeId", exchange_name_width, true},
        {"StratType", "StratTypeId", exchange_name_width, true},
        {"HydroStratType", "HydroStratTypeId", exchange_name_width, true},
        {"WellConstructionType", "WellConstTypeId", exchange_name_width, true},
        {"IntervalType", "IntervalTypeId", exchange_type_width, false},
        {"PointType", "PointTypeId", exchange_type_width, false},
    };
    return defs[static_cast<int>(t)];
}

// Gives the form in which type names and parameter names are compared. The ASCII path spares most
// names the conversion to QString and back, and yields what Qt's case folding gives for the same
// letters.
std::string fold_case(const std::string& text)
{
    // ASCII folds to its lower case letters; other text through Qt.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded = text;
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    return QString::fromStdString(text).toCaseFolded().toStdString();
}

std::string trimmed(const std::string& text)
{
    const auto b = text.find_first_not_of(" \t\r\n");
    // Text of blanks only gives an empty string; without this return the length below would be
    // worked out from two npos values.
    if (b == std::string::npos) return {};
    const auto e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

// A blank or non-finite real is written as null.
db_value real_value(double v)
{
    // With a negative blank marker the factor moves the limit a millionth of its size towards
    // zero, so a blank that lost its last digits in a conversion still counts as blank. Infinities
    // and NaN are caught first.
    if (!std::isfinite(v) || v <= exchange_blank_real * 0.999999) return std::monostate{};
    return v;
}

// The width counts characters, not bytes. Empty text goes in as an empty string, not as null.
db_value text_value(const std::string& text, int width) { return first_characters(text, width); }

db_value int_value(int64_t v) { return v; }

db_value bool_value(bool v) { return int64_t{v ? 1 : 0}; }

// An integer at the start of the text ("" or no digits: false).
bool leading_integer(const std::string& text, int32_t& value)
{
    // The sign and the digits it starts with, read as a file integer; the
    // rest of the text ("12 rows", "7.5") does not count.
    const std::string t = trimmed(text);
    size_t end = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    return read_file_integer(t.substr(0, end), value);
}

bool whole_real(const std::string& text, double& value)
{
    return read_file_real(trimmed(text), value);
}

// Callers use the value only when this returns true; on false they keep the default they had or
// try the text another way.
bool whole_integer(const std::string& text, int32_t& value)
{
    return read_file_integer(trimmed(text), value);
}

[[noreturn]] void raise_db(const std::string& text) { throw database_error(text); }

// A parameter's name against a statement's (case-folded) one, without
// regard to case: ASCII compared byte by byte, other text through Qt's
// case folding.
bool same_parameter_name(const char* name, const std::string& folded)
{
    size_t i = 0;
    bool ascii = true;
    for (; name[i] && i < folded.size(); ++i) {
        const auto a = static_cast<unsigned char>(name[i]), b = static_cast<unsigned char>(folded[i]);
        // The first byte beyond ASCII on either side ends the byte comparison, and the two whole
        // names are compared by Qt instead, from their start.
        if (a >= 0x80 || b >= 0x80) {
            ascii = false;
            break;
        }
        // Only the given name is lowered, since the statement's name was folded when the command
        // was built.
        const unsigned char lower = a >= 'A' && a <= 'Z' ? static_cast<unsigned char>(a | 0x20) : a;
        if (lower != b) return false;
    }
    // Both names must end together. "Depth" against "depth1" leaves the loop at i = 5 with the
    // first name used up but one character left in the second, so they differ.
    if (ascii) return name[i] == '\0' && i == folded.size();
    return QString::compare(QString::fromUtf8(name), QString::fromStdString(folded), Qt::CaseInsensitive) == 0;
}

} // namespace

// A whole number is taken as the colour value itself; any other text, empty text included, is
// handed to colour_from_name.
int32_t exchange_colour(const std::string& text)
{
    int32_t value = 0;
    return whole_integer(text, value) ? value : colour_from_name(text);
}

std::string exchange_quoted_name(const std::string& table)
{
    std::string out = "[";
    for (char c : table) {
        out += c;
        if (c == ']') out += ']';
    }
    return out + "]";
}

const char* load_type_table_name(load_type_table table) { return type_def(table).table; }
const char* load_type_key_name(load_type_table table) { return type_def(table).key; }

// Cuts UTF-8 text to a count of characters without splitting one, so a cut name stays valid text
// if it was valid before. A count of zero or less gives an empty string.
std::string first_characters(const std::string& text, int count)
{
    size_t i = 0;
    int taken = 0;
    while (i < text.size() && taken < count) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the character: for 0xC3, c >> 5 is 6, so two bytes are
        // taken together. A byte that fits no lead pattern, such as a stray continuation byte,
        // counts as one character by itself.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A multi-byte character broken off at the end of the text would carry i past the end,
        // hence the limit.
        i = std::min(text.size(), i + len);
        ++taken;
    }
    return text.substr(0, i);
}

// ---- One prepared statement ----

class TdmLoad::load_command {
public:
    // Prepares at once, so faulty SQL or a missing table raises here, before any row is bound.
    load_command(db_connection& db, const std::string& sql) : db_(db), sql_(sql)
    {
        statement_ = db.prepare(sql);
        if (!statement_.valid()) raise_db(db.last_error());
        // SQLite numbers parameters from 1. The substr drops the leading colon, which is why
        // statements run through this class use named parameters and the batch insert of points
        // does not go through it.
        for (int i = 1; i <= statement_.parameter_count(); ++i)
            names_.push_back(fold_case(statement_.parameter_name(i).substr(1)));
    }

    // Binds every parameter: the given ones by name, every other as null.
    // The values mostly come in the order of the parameters, so the
    // search for each name starts after the value found last.
    void bind(std::initializer_list<std::pair<const char*, db_value>> values)
    {
        // SQLite refuses new bindings while a statement is in the middle of a run, so it is put
        // back to its start first.
        statement_.reset();
        const auto* const given = values.begin();
        const size_t count = values.size();
        size_t next = 0;
        for (size_t i = 0; i < names_.size(); ++i) {
            const db_value* found = nullptr;
            for (size_t k = 0; k < count; ++k) {
                // Searches in a circle from the value after the last match: with three values and
                // next = 2 the order is 2, 0, 1. After a match on the last value next equals
                // count, and the modulo brings it back to 0.
                const size_t at = (next + k) % count;
                if (same_parameter_name(given[at].first, names_[i])) {
                    found = &given[at].second;
                    next = at + 1;
                    break;
                }
            }
            // A given name that matches no parameter is passed over without an error and the
            // parameter becomes null, so the names at the calls have to agree with the SQL.
            if (found)
                bind_db_value(statement_, static_cast<int>(i) + 1, *found);
            else
                statement_.bind_null(static_cast<int>(i) + 1);
        }
    }

    void execute(std::initializer_list<std::pair<const char*, db_value>> values)
    {
        bind(values);
        if (!statement_.run()) {
            // The error text is read before the reset, so that the reset cannot replace it.
            const std::string reason = db_.last_error();
            statement_.reset();
            raise_db(reason);
        }
        // A finished statement is reset at once, because one left in mid-run can hold up the
        // release of a savepoint or the closing of the database.
        statement_.reset();
    }

    db_statement& statement() { return statement_; }

private:
    // A reference, not a copy: the connection has to outlive the command, so the module clears its
    // commands before it closes the database.
    db_connection& db_;
    std::string sql_;
    db_statement statement_;
    std::vector<std::string> names_;
};

// The rows of one type table: the first id of each folded name in the
// order the table's query gives, kept up to date by the inserts here.
struct TdmLoad::type_index {
    // Tells an index not yet read from one of a table that has no rows.
    bool loaded = false;
    std::map<std::string, int> ids;
};

// ---- Connection ----

TdmLoad::TdmLoad() = default;

TdmLoad::~TdmLoad()
{
    // The prepared statements have to go before the connection they belong to, since SQLite does
    // not close a database cleanly while statements on it remain.
    commands_.clear();
    clear_statements_.clear();
    point_batch_ = db_statement();
    ADOConnection1.close();
}

void TdmLoad::close_connection()
{
    commands_.clear();
    clear_statements_.clear();
    point_batch_ = db_statement();
    // Queued rows and type ids belong to the database being left, so they are dropped here without
    // being written. A caller who wants the points calls FlushPointRows first.
    queued_points_.clear();
    types_.clear();
    transaction_depth_ = 0;
    ADOConnection1.close();
}

void TdmLoad::set_connection_string(const std::string& text)
{
    // Setting the same database again keeps the open connection with its statements and indexes.
    // Any other text closes it, and the new database is opened only when connection() is next
    // called.
    if (text == connection_string_ && ADOConnection1.is_open()) return;
    close_connection();
    connection_string_ = text;
}

db_connection& TdmLoad::connection()
{
    // Opens on demand, so the methods need no separate open step. Without a connection string, or
    // when the open fails, a database_error leaves from here.
    if (!ADOConnection1.is_open()) {
        if (connection_string_.empty()) raise_db("No project database is open.");
        if (!ADOConnection1.open(connection_string_, db_connection::open_mode::existing))
            raise_db(ADOConnection1.last_error());
    }
    return ADOConnection1;
}

TdmLoad::load_command& TdmLoad::command(int which)
{
    db_connection& db = connection();
    // close_connection empties the vector, so it is given its size again at the first command
    // after each close.
    if (commands_.empty()) commands_.resize(statement_count);
    auto& slot = commands_[static_cast<size_t>(which)];
    // Prepared at first use: an import that has no fractures, for instance, does not need the
    // Fracture table to exist.
    if (!slot) slot = std::make_unique<load_command>(db, load_sql[which]);
    return *slot;
}

// Transactions nest as savepoints, so a borehole deleted inside an
// importer's transaction is still taken back whole when its delete fails.
TdmLoad::transaction::transaction(TdmLoad& module) : module_(module)
{
    db_connection& db = module_.connection();
    // The nesting depth names the savepoint: the outermost is tdmload0, one opened inside it
    // tdmload1. Transactions therefore have to end in the reverse order of their start, as objects
    // in nested scopes do.
    if (!db.execute("SAVEPOINT tdmload" + std::to_string(module_.transaction_depth_))) raise_db(db.last_error());
    ++module_.transaction_depth_;
    // Reached only when the savepoint exists. When the constructor throws, no destructor runs and
    // the depth has not been raised, so the count stays right.
    open_ = true;
}

TdmLoad::transaction::~transaction()
{
    // After a successful commit nothing is left to take back; every other way out of the scope, an
    // exception above all, goes through the rollback below.
    if (!open_) return;
    const std::string name = "tdmload" + std::to_string(--module_.transaction_depth_);
    if (module_.ADOConnection1.is_open()) {
        // ROLLBACK TO undoes the changes but leaves the savepoint standing. The RELEASE after it
        // removes the savepoint, and for the outermost one that ends the transaction.
        module_.ADOConnection1.execute("ROLLBACK TO " + name);
        module_.ADOConnection1.execute("RELEASE " + name);
    }
    // The name index may hold types that were taken back; queued rows go
    // with the transaction.
    module_.types_.clear();
    module_.queued_points_.clear();
}

void TdmLoad::transaction::commit()
{
    if (!open_) return;
    // The depth was raised after the name was built, so this object's savepoint is one below it:
    // at depth 1 it is tdmload0. Releasing an inner savepoint only hands its changes to the outer
    // one, which can still undo them.
    const std::string name = "tdmload" + std::to_string(module_.transaction_depth_ - 1);
    // When the release fails, open_ is still true, and the destructor rolls the work back.
    if (!module_.ADOConnection1.execute("RELEASE " + name)) raise_db(module_.ADOConnection1.last_error());
    open_ = false;
    --module_.transaction_depth_;
}

// ---- Location rows ----

int TdmLoad::GetBhId(const std::string& name, double& total_depth)
{
    // Returns -1 for an empty or unknown name. total_depth is written only when a row is found and
    // its depth is not null, so the caller should set it beforehand.
    if (name.empty()) return -1;
    load_command& q = command(sGetBhId);
    q.bind({{"Name", name}});
    db_statement& s = q.statement();
    int id = -1;
    if (s.next_row()) {
        id = static_cast<int>(s.integer(0));
        if (!s.is_null(1)) total_depth = s.real(1);
    }
    // The failure is noted and the statement reset before the raise, so the kept statement can be
    // used again after the error.
    const bool failed = s.failed();
    const std::string reason = failed ? connection().last_error() : std::string();
    s.reset();
    if (failed) raise_db(reason);
    return id;
}

// The Location values of a header record, as qInsertBh and qUpdateBh take them.
#define OV_HEADER_VALUES(h)                                                                                      \
    {"Color", int_value((h).Color)}, {"Easting", real_value((h).Easting)}, {"Elevation", real_value((h).Elevation)}, \
        {"Enabled", bool_value((h).Enabled)}, {"Latitude", real_value((h).Latitude)},                            \
        {"Legal", text_value((h).Legal, exchange_name_width)}, {"Longitude", real_value((h).Longitude)},         \
        {"Name", text_value(trimmed((h).Name), exchange_name_width)}, {"Northing", real_value((h).Northing)},    \
        {"Range", text_value((h).Range, exchange_name_width)}, {"Section", int_value((h).Section)},              \
        {"SymbolTypeId", int_value((h).SymbolTypeId)}, {"TotalDepth", real_value((h).TotalDepth)},               \
        {"Township", text_value((h).Township, exchange_name_width)}

int TdmLoad::InsertBhLocation(const TBhHeaderRec& header)
{
    command(sInsertBh).execute({OV_HEADER_VALUES(header)});
    // The new row's own id: a name may repeat or be empty.
    return static_cast<int>(connection().last_insert_rowid());
}

int TdmLoad::InsertBorehole(const std::string& name, bool enabled, double easting, double northing,
                            double elevation, double total_depth, int symbol_type_id, int colour)
{
    // Trimmed after the cut, so that a cut just behind a blank leaves no trailing blank in the
    // stored name.
    const std::string stored = trimmed(first_characters(name, exchange_name_width));
    // A borehole without a name could never be found again.
    if (stored.empty()) return -1;
    // A symbol type below 1 becomes 14 and a negative colour 0, the same pair that
    // parse_symbol_text gives for empty text.
    command(sInsertLoc).execute({{"Name", stored},
                                 {"Enabled", bool_value(enabled)},
                                 {"Easting", real_value(easting)},
                                 {"Northing", real_value(northing)},
                                 {"Elevation", real_value(elevation)},
                                 {"TotalDepth", real_value(total_depth)},
                                 {"SymbolTypeId", int_value(symbol_type_id < 1 ? 14 : symbol_type_id)},
                                 {"Color", int_value(colour < 0 ? 0 : colour)}});
    return static_cast<int>(connection().last_insert_rowid());
}

// Returns the borehole's id whether or not anything was written. proceed tells the two cases
// apart: it is true after an insert or a confirmed replacement and false when the stored borehole
// is kept, so callers have to look at it before they add rows.
int TdmLoad::SaveBhLocation(const TBhHeaderRec& header, bool& proceed)
{
    const std::string name = trimmed(header.Name);
    double depth = 0;
    // The name is cut as it is when stored; a longer one would otherwise miss its own row and be
    // inserted again. A header without a name is not looked up and goes in as a new borehole.
    const int existing = name.empty() ? -1 : GetBhId(first_characters(name, exchange_name_width), depth);
    if (existing < 0) {
        const int id = InsertBhLocation(header);
        proceed = true;
        return id;
    }
    // In batch mode the question is logged and answered No: the stored
    // borehole is kept.
    const dialog_result answer =
        message_dialog(dialog_kind::confirmation,
                       "The borehole \"" + header.Name + "\" already exists.  Replace the current information? ",
                       dialog_button::yes | dialog_button::no, dialog_result::no);
    if (answer == dialog_result::yes) {
        // The update keeps the row's BhId, so down-hole rows already stored stay attached to the
        // borehole. Removing them is a separate step, ClearBoreholeRows.
        command(sUpdateBh).execute({OV_HEADER_VALUES(header), {"BhId", int_value(existing)}});
        proceed = true;
    } else {
        proceed = false;
    }
    return existing;
}
#undef OV_HEADER_VALUES

void TdmLoad::SaveBhComment(int bh_id, const std::string& text)
{
    // Unlike the comments of the down-hole rows, this text is stored at full length.
    command(sUpdateBhComment).execute({{"Bhid", int_value(bh_id)}, {"Comment", text}});
}

// ---- Down-hole rows ----

void TdmLoad::InsertSurveyRow(int bh_id, const TSurveyRowRec& row)
{
    InsertSurveyValues(bh_id, row.Depth, row.Azimuth, row.Inclination);
}

void TdmLoad::InsertSurveyValues(int bh_id, double depth, double azimuth, double inclination)
{
    command(sInsertOrientation)
        .execute({{"BhId", int_value(bh_id)},
                  {"Depth", real_value(depth)},
                  {"Azimuth", real_value(azimuth)},
                  {"Inclination", real_value(inclination)}});
}

void TdmLoad::InsertLithRow(int bh_id, int lith_type_id, const TLithRowRec& row)
{
    // A negative id is what FindTypeId returns for an unknown name. The row is left out with a
    // status line instead of an exception, so one bad row does not end the import.
    if (lith_type_id < 0) {
        context_->status("Bad Lithology type index: " + std::to_string(row.TypeIndex) + " with Borehole " +
                         std::to_string(bh_id));
        return;
    }
    command(sInsertLith).execute({{"BhId", int_value(bh_id)},
                                  {"Depth1", real_value(row.Depth1)},
                                  {"Depth2", real_value(row.Depth2)},
                                  {"Comment", text_value(row.Comment, exchange_comment_width)},
                                  {"LithTypeId", int_value(lith_type_id)}});
}

void TdmLoad::InsertLithByName(int bh_id, const std::string& type_name, double depth1, double depth2,
                               const std::string& comment)
{
    TGeoTypeRec type;
    type.Name = type_name;
    // With update_existing false this returns the id of a type that exists and leaves the type
    // unchanged, or adds the type under that name with the other values of a default record.
    const int id = SaveGeoType(type, load_type_table::lith, false);
    if (id < 0) {
        context_->status("Bad Lithology type index: " + std::to_string(id) + "-" + type_name + " with Borehole " +
                         std::to_string(bh_id));
        return;
    }
    command(sInsertLith).execute({{"BhId", int_value(bh_id)},
                                  {"Depth1", real_value(depth1)},
                                  {"Depth2", real_value(depth2)},
                                  {"Comment", text_value(comment, exchange_comment_width)},
                                  {"LithTypeId", int_value(id)}});
}

void TdmLoad::InsertStratRow(int bh_id, int strat_type_id, const TStratRowRec& row)
{
    if (strat_type_id < 0) {
        context_->status("Bad Stratigraphy type index: " + std::to_string(row.TypeIndex) + " with Borehole " +
                         std::to_string(bh_id));
        return;
    }
    // A depth whose flag is off is stored as null whatever number the record holds; one whose flag
    // is on still turns into null when it is the blank value.
    command(sInsertStrat).execute({{"BhId", int_value(bh_id)},
                                   {"Depth1", row.HasDepth1 ? real_value(row.Depth1) : db_value{}},
                                   {"Depth2", row.HasDepth2 ? real_value(row.Depth2) : db_value{}},
                                   {"StratTypeId", int_value(strat_type_id)}});
}

// Shared by stratigraphy and hydrostratigraphy. The table and command_id have to belong together,
// because the table also decides which key parameter gets the type id; a mismatch would leave the
// statement's own key null.
void TdmLoad::insert_strat_by_name(load_type_table table, int command_id, const char* kind, int bh_id,
                                   bool has_top, double top, double base, bool has_base,
                                   const std::string& type_name)
{
    TGeoTypeRec type;
    type.Name = type_name;
    const int id = SaveGeoType(type, table, false);
    if (id < 0) {
        context_->status(std::string("Bad ") + kind + " type index: " + type_name + " (" + std::to_string(id) +
                         ") with Borehole Id: " + std::to_string(bh_id));
        return;
    }
    const char* key = table == load_type_table::strat ? "StratTypeId" : "HydroStratTypeId";
    command(command_id).execute({{"BhId", int_value(bh_id)},
                                 {"Depth1", has_top ? real_value(top) : db_value{}},
                                 {"Depth2", has_base ? real_value(base) : db_value{}},
                                 {key, int_value(id)}});
}

void TdmLoad::InsertStratByName(int bh_id, bool has_top, double top, double base, bool has_base,
                                const std::string& type_name)
{
    insert_strat_by_name(load_type_table::strat, sInsertStrat, "Stratigraphy", bh_id, has_top, top, base,
                         has_base, type_name);
}

void TdmLoad::InsertHydroStratByName(int bh_id, bool has_top, double top, double base, bool has_base,
                                     const std::string& type_name)
{
    insert_strat_by_name(load_type_table::hydro_strat, sInsertHydroStrat, "HydroStratigraphy", bh_id, has_top,
                         top, base, has_base, type_name);
}

void TdmLoad::InsertHydroStratRow(int bh_id, int hydro_strat_type_id, const TStratRowRec& row)
{
    command(sInsertHydroStrat).execute({{"BhId", int_value(bh_id)},
                                        {"Depth1", row.HasDepth1 ? real_value(row.Depth1) : db_value{}},
                                        {"Depth2", row.HasDepth2 ? real_value(row.Depth2) : db_value{}},
                                        {"HydroStratTypeId", int_value(hydro_strat_type_id)}});
}

void TdmLoad::InsertWellConstRow(int bh_id, int well_const_type_id, double depth1, double depth2, double diameter1,
                                 double diameter2, double offset, const std::string& comment)
{
    command(sInsertWellConst).execute({{"BhId", int_value(bh_id)},
                                       {"Depth1", real_value(depth1)},
                                       {"Depth2", real_value(depth2)},
                                       {"Diameter1", real_value(diameter1)},
                                       {"Diameter2", real_value(diameter2)},
                                       {"Offset", real_value(offset)},
                                       {"Comment", text_value(comment, exchange_comment_width)},
                                       {"WellConstTypeId", int_value(well_const_type_id)}});
}

void TdmLoad::InsertIntervalRow(int bh_id, int interval_type_id, const TIntervalRowRec& row)
{
    // The depths go in as they stand; putting them in order is left to the caller, who has
    // order_depth_pair for it.
    command(sInsertInterval)
        .execute({{"BhId", int_value(bh_id)},
                  {"Depth1", real_value(row.Depth1)},
                  {"Depth2", real_value(row.Depth2)},
                  {"IntervalTypeId", int_value(interval_type_id)},
                  {"Value", real_value(row.Value)}});
}

void TdmLoad::InsertPointRow(int bh_id, int point_type_id, const TPointRowRec& row)
{
    command(sInsertPoint)
        .execute({{"BhId", int_value(bh_id)},
                  {"Depth", real_value(row.Depth)},
                  {"PointTypeId", int_value(point_type_id)},
                  {"Value", real_value(row.Value)}});
}

namespace {
// The rows of one multi-row insert of point values: 400 parameters.
constexpr size_t point_batch_rows = 100;

std::string point_insert_sql(size_t rows)
{
    // For two rows this ends in "(?,?,?,?),(?,?,?,?)". Plain question marks are numbered from left
    // to right, so values must be bound row by row in the column order given here. The count of
    // rows has to be at least 1.
    std::string sql = "Insert into Point (BhId, Depth, PointTypeId, [Value])\nValues ";
    for (size_t r = 0; r < rows; ++r) sql += r ? ",(?,?,?,?)" : "(?,?,?,?)";
    return sql;
}
} // namespace

void TdmLoad::QueuePointRow(int bh_id, int point_type_id, const TPointRowRec& row)
{
    // The row is only held in memory here: queries do not see it yet, and a database error it
    // causes appears at a later flush. After the last row the caller has to call FlushPointRows.
    queued_points_.push_back({bh_id, point_type_id, row});
    if (queued_points_.size() >= point_batch_rows) FlushPointRows();
}

void TdmLoad::FlushPointRows()
{
    std::vector<queued_point> rows;
    // The queue is emptied before anything is written, so rows are not written a second time by a
    // later flush when one of them raises an error.
    rows.swap(queued_points_);
    if (rows.empty()) return;
    db_connection& db = connection();
    // A statement that fails stores none of its rows: they are written
    // again one at a time, so that the rows before the failing one are
    // stored and the error is that row's, as without the batches.
    const auto write = [this](db_statement& s, const queued_point* first, size_t count) {
        // Runs on through all rows of the batch: the first row takes parameters 1 to 4, the second
        // 5 to 8.
        int at = 0;
        for (const queued_point* p = first; p != first + count; ++p) {
            bind_db_value(s, ++at, int_value(p->bh_id));
            bind_db_value(s, ++at, real_value(p->row.Depth));
            bind_db_value(s, ++at, int_value(p->point_type_id));
            bind_db_value(s, ++at, real_value(p->row.Value));
        }
        const bool ran = s.run();
        s.reset();
        // Each InsertPointRow raises its own error, which stops the loop at the failing row. If
        // all of them go through singly, the failure of the batch has no further effect.
        if (!ran)
            for (const queued_point* p = first; p != first + count; ++p) InsertPointRow(p->bh_id, p->point_type_id, p->row);
    };
    size_t done = 0;
    // The full-size statement is prepared once and kept for later flushes, which is where the
    // batches save their time.
    if (rows.size() >= point_batch_rows && !point_batch_.valid()) {
        point_batch_ = db.prepare(point_insert_sql(point_batch_rows));
        if (!point_batch_.valid()) raise_db(db.last_error());
    }
    // A flush at 100 queued rows makes one pass here and leaves no rest. A final flush of 37 rows
    // makes no pass, as 37 is below 100, and goes straight to the rest.
    for (; rows.size() - done >= point_batch_rows; done += point_batch_rows)
        write(point_batch_, rows.data() + done, point_batch_rows);
    if (done < rows.size()) {
        // The rest has a different count of rows nearly every time, so its statement is built for
        // this call and dropped afterwards.
        db_statement rest = db.prepare(point_insert_sql(rows.size() - done));
        if (!rest.valid()) raise_db(db.last_error());
        write(rest, rows.data() + done, rows.size() - done);
    }
}

void TdmLoad::InsertFractureRow(int bh_id, const TFractureRowRec& row)
{
    command(sInsertFracture)
        .execute({{"Aperture", real_value(row.Aperture)},
                  {"Azimuth", real_value(row.Azimuth)},
                  {"BhId", int_value(bh_id)},
                  {"Color", int_value(row.Color)},
                  {"Depth", real_value(row.Depth)},
                  {"Inclination", real_value(row.Inclination)},
                  {"Radius", real_value(row.Radius)}});
}

void TdmLoad::InsertVectorRow(int bh_id, const TVectorRowRec& row)
{
    command(sInsertVector)
        .execute({{"BhId", int_value(bh_id)},
                  {"Azimuth", real_value(row.Azimuth)},
                  {"Color", int_value(row.Color)},
                  {"Depth", real_value(row.Depth)},
                  {"Inclination", real_value(row.Inclination)},
                  {"Value", real_value(row.Value)}});
}

void TdmLoad::InsertSymbolRow(int bh_id, const TSymbolRowRec& row)
{
    // The comment is cut to exchange_name_width here and in InsertPatternRow, while lithology and
    // well construction rows use exchange_comment_width.
    command(sInsertSymbol)
        .execute({{"BhId", int_value(bh_id)},
                  {"Comment", text_value(row.Comment, exchange_name_width)},
                  {"Color", int_value(row.Color)},
                  {"Depth", real_value(row.Depth)},
                  {"SymbolTypeId", int_value(row.SymbolTypeId)}});
}

void TdmLoad::InsertPatternRow(int bh_id, const TPatternRowRec& row)
{
    // The pattern record's names differ from the columns: density goes to PatternSize, thickness
    // to PatternThick and number to PatternTypeId.
    command(sInsertPattern)
        .execute({{"BhId", int_value(bh_id)},
                  {"Background", int_value(row.Pattern.background)},
                  {"Comment", text_value(row.Comment, exchange_name_width)},
                  {"Depth1", real_value(row.Depth1)},
                  {"Depth2", real_value(row.Depth2)},
                  {"Foreground", int_value(row.Pattern.foreground)},
                  {"PatternSize", real_value(row.Pattern.density)},
                  {"PatternThick", int_value(row.Pattern.thickness)},
                  {"PatternTypeId", int_value(row.Pattern.number)}});
}

bool exchange_date_text(const std::string& text, std::string& stored)
{
    QDateTime when;
    // Looks at the first 40 characters at most. On false the caller's stored text is left as it
    // was.
    if (!read_date_time_text(trimmed(first_characters(text, 40)), when)) return false;
    // Dates are stored in one fixed form with the largest unit first, so that sorting them as text
    // sorts them by time.
    stored = when.toString("yyyy-MM-dd HH:mm:ss").toStdString();
    return true;
}

void TdmLoad::InsertAquiferRow(int bh_id, const TAquiferRowRec& row)
{
    std::string stored;
    // The date is checked before the statement runs, so a row with an unreadable date stores
    // nothing. It raises conversion_error, not database_error, and callers that catch only the
    // latter let it pass.
    if (!exchange_date_text(row.DateText, stored))
        throw conversion_error("'" + trimmed(first_characters(row.DateText, 40)) + "' is not a valid date");
    command(sInsertAquifer)
        .execute({{"BhId", int_value(bh_id)},
                  {"Date", stored},
                  {"Depth1", real_value(row.Depth1)},
                  {"Depth2", real_value(row.Depth2)}});
}

void TdmLoad::InsertAquiferStored(int bh_id, const std::string& stored_date, double depth1, double depth2)
{
    // For a date already in the form that exchange_date_text produces; it is written without
    // another check. Empty text means no date and becomes null.
    command(sInsertAquifer)
        .execute({{"BhId", int_value(bh_id)},
                  {"Date", stored_date.empty() ? db_value{} : db_value{stored_date}},
                  {"Depth1", real_value(depth1)},
                  {"Depth2", real_value(depth2)}});
}

void TdmLoad::InsertBitmapRow(int bh_id, const TBitmapRowRec& row)
{
    // Size, footer and adjusted depths are worked out by CheckBitmapRow, which therefore comes
    // first. A row that failed the check can still be stored, with DataOk 0.
    command(sInsertBitmap)
        .execute({{"BhId", int_value(bh_id)},
                  {"Depth1", real_value(row.Depth1)},
                  {"Depth2", real_value(row.Depth2)},
                  {"Filename", text_value(row.Filename, exchange_comment_width)},
                  {"Footer", int_value(row.Footer)},
                  {"Header", int_value(row.Header)},
                  {"Depth1Adj", real_value(row.Depth1Adj)},
                  {"Depth2Adj", real_value(row.Depth2Adj)},
                  {"BitmapHeight", int_value(row.Height)},
                  {"BitmapWidth", int_value(row.Width)},
                  {"DataOk", bool_value(row.DataOk)}});
}

// ---- Whole tables and boreholes ----

void TdmLoad::check_table(const std::string& table)
{
    // A table name cannot be bound as a parameter but becomes part of the SQL text, so it is first
    // checked against the tables of the database.
    if (!connection().has_table(table)) raise_db("Table " + table + " does not exist.");
}

void TdmLoad::ClearBoreholeRows(const std::string& table, int bh_id)
{
    // Ids of stored boreholes are positive, while the lookups return -1 for none. Such an id would
    // delete nothing and hide that the header was not saved.
    if (bh_id <= 0) raise_db("Borehole ID was not set for " + table);
    db_connection& db = connection();
    // An import clears the same tables for borehole after borehole, so each table's delete is
    // prepared once and kept until the connection closes.
    auto found = clear_statements_.find(table);
    if (found == clear_statements_.end()) {
        check_table(table);
        db_statement s = db.prepare("Delete from " + exchange_quoted_name(table) + " Where BhId=?1");
        if (!s.valid()) raise_db(db.last_error());
        found = clear_statements_.emplace(table, std::move(s)).first;
    }
    db_statement& s = found->second;
    s.reset();
    s.bind(1, int64_t{bh_id});
    const bool ran = s.run();
    s.reset();
    if (!ran) raise_db(db.last_error());
}

void TdmLoad::ClearTable(const std::string& table)
{
    // Removes the rows of all boreholes. No savepoint is opened here, so the delete can be undone
    // only inside a transaction of the caller.
    check_table(table);
    if (!connection().execute("Delete from " + exchange_quoted_name(table) + " ")) raise_db(connection().last_error());
}

void TdmLoad::DeleteBorehole(int bh_id)
{
    db_connection& db = connection();
    // The tables of the data tabs, as the dictionary lists them; a tab on
    // a table that the database lacks holds no rows to delete.
    std::vector<std::string> tables;
    TdmDict& dict = get_data_dictionary();
    memory_data_set& sheets = dict.cdTabSheet;
    if (!sheets.active()) sheets.open();
    // Moves the current row of the dictionary's shared data set and leaves it at the end, so
    // callers cannot rely on their position in cdTabSheet afterwards.
    for (sheets.first(); !sheets.eof(); sheets.next()) {
        const std::string table = sheets.text("TableName");
        // Location is passed over here because it has to come last; it is added at the end of the
        // list.
        if (sheets.integer("CreateTab") <= 0 || QString::fromStdString(table).compare("Location", Qt::CaseInsensitive) == 0)
            continue;
        // Several tabs may show the same table; it is listed once, so its rows are deleted by one
        // statement.
        if (db.has_table(table) && std::find(tables.begin(), tables.end(), table) == tables.end())
            tables.push_back(table);
    }
    tables.push_back("Ouroboros");
    // A pick of a deleted borehole would point nowhere (and its key keeps
    // the Location row from going).
    if (db.has_table("WellPick")) tables.push_back("WellPick");
    // The rows of the other tables point to this one through BhId, so it goes after them.
    tables.push_back("Location");

    // All deletes succeed or none counts: a raise in the loop leaves the scope without the commit,
    // and the destructor of work restores the rows already deleted.
    transaction work(*this);
    for (const std::string& table : tables) {
        // The statement lives for one pass of the loop, so none is still in mid-run when the
        // savepoint is released.
        db_statement s = db.prepare("DELETE FROM " + exchange_quoted_name(table) + " WHERE [BhId] = ?1");
        if (!s.valid()) raise_db(db.last_error());
        s.bind(1, int64_t{bh_id});
        if (!s.run()) raise_db(db.last_error());
    }
    work.commit();
}

// ---- Types ----

TdmLoad::type_index& TdmLoad::types(load_type_table table)
{
    auto& slot = types_[table];
    if (!slot) slot = std::make_unique<type_index>();
    type_index& index = *slot;
    if (!index.loaded) {
        const type_table_def& def = type_def(table);
        db_connection& db = connection();
        // Names that fold to the same key keep the id of the first row read, since emplace does
        // not replace an entry. The sort order thus makes the choice repeatable: for interval and
        // point types it is the lowest rowid.
        db_statement s = db.prepare(std::string("Select [") + def.key + "], Name from [" + def.table + "]" +
                                    (def.ordered_by_name ? " order by Name" : " order by rowid"));
        if (!s.valid()) raise_db(db.last_error());
        // An earlier read that failed partway leaves some names behind with loaded still false, so
        // the index is filled from empty.
        index.ids.clear();
        while (s.next_row()) index.ids.emplace(fold_case(s.text(1)), static_cast<int>(s.integer(0)));
        if (s.failed()) raise_db(db.last_error());
        // Set only after a complete read; after an error the next call reads the table again.
        index.loaded = true;
    }
    return index;
}

// Needed after the type table has been changed other than through this module. The next lookup
// reads it anew.
void TdmLoad::forget_type_index(load_type_table table) { types_.erase(table); }

int TdmLoad::FindTypeId(load_type_table table, const std::string& name)
{
    const type_index& index = types(table);
    // The name is cut to the table's width before the lookup, so that a long name finds the row
    // stored under its shortened form. An unknown name gives -1.
    const auto it = index.ids.find(fold_case(first_characters(name, type_def(table).name_width)));
    return it == index.ids.end() ? -1 : it->second;
}

int TdmLoad::FindOrAddType(const std::string& name, load_type_table table)
{
    const type_table_def& def = type_def(table);
    // The name is cut once, and the same text serves for the lookup, the insert and the index
    // entry, so that the next call with the long name finds this row.
    const std::string cut = first_characters(name, exchange_type_width);
    int id = FindTypeId(table, cut);
    if (id >= 0) return id;
    db_connection& db = connection();
    // Works only on tables with the columns MinValue and MaxValue, which IntervalType and
    // PointType have. The range starts as 0 to 0 and gets its real limits from UpdateTypeRanges.
    db_statement s = db.prepare(std::string("Insert into [") + def.table + "] (Name, MinValue, MaxValue) Values (?1, 0, 0)");
    if (!s.valid()) raise_db(db.last_error());
    s.bind(1, cut);
    if (!s.run()) raise_db(db.last_error());
    id = static_cast<int>(db.last_insert_rowid());
    // Adds the new type to the loaded index, so that further rows of this type need no query and
    // no second insert.
    types(table).ids.emplace(fold_case(cut), id);
    return id;
}

void derive_pattern_from_code(TGeoTypeRec& record)
{
    // Only a pattern still at number 1 with foreground 0 is replaced; anything else counts as
    // chosen by the caller.
    if (record.Pattern.number != 1 || record.Pattern.foreground != 0) return;
    int32_t code = 0;
    const std::string head = first_characters(record.Name, 3);
    // Only digits count: the first three characters as an integer.
    if (head.empty() || !std::isdigit(static_cast<unsigned char>(head[0]))) return;
    if (!leading_integer(head, code)) return;
    // The tens and hundreds give the pattern, the last two digits the colour as a share of the
    // largest 24-bit value. "627 Sand" has code 627, hence pattern 62 and foreground 0.27 *
    // 16777215, cut to 4529848.
    record.Pattern.number = code / 10;
    record.Pattern.foreground = static_cast<int32_t>(std::trunc((code % 100) / 100.0 * 16777215.0));
}

int TdmLoad::SaveGeoType(TGeoTypeRec record, load_type_table table, bool update_existing)
{
    const type_table_def& def = type_def(table);
    db_connection& db = connection();
    // The record is a copy, so cutting the name, deriving a pattern and filling in GValue do not
    // reach the caller's record.
    record.Name = first_characters(record.Name, exchange_name_width);
    int id = FindTypeId(table, record.Name);
    const bool found = id >= 0;
    bool no_g_value = false;
    if (found) {
        // The find-or-add case: the stored type stays as it is, whatever else the record holds.
        if (!update_existing) return id;
        // A GValue of -1 means none was given. The update below writes every column, so the stored
        // value is read back first and written again; a null in the table becomes -1.
        if (std::fabs(record.GValue + 1.0) < 1e-7) {
            db_statement g = db.prepare(std::string("Select [G-Value] from [") + def.table + "] where [" + def.key + "]=?1");
            if (!g.valid()) raise_db(db.last_error());
            g.bind(1, int64_t{id});
            if (g.next_row()) record.GValue = g.is_null(0) ? -1.0 : g.real(0);
        }
    } else {
        // Only noted here: the new type goes in with -1 and gets its place after the insert. The
        // derived pattern too is for new types only, so an update does not replace a stored
        // pattern by one made from the name.
        no_g_value = std::fabs(record.GValue + 1.0) < 1e-7;
        derive_pattern_from_code(record);
    }

    // An update also sets ShowInLegend back to 1, so a type taken out of the legend returns to it.
    const std::string columns = "Name=?1, FillPercent=?2, Density=?3, [G-Value]=?4, PatternTypeId=?5, "
                                "PatternSize=?6, PatternThick=?7, Background=?8, Foreground=?9, ShowInLegend=1";
    // Both statements number the nine values alike, so one set of bind calls serves them. Only the
    // update has the tenth, its key.
    db_statement s = found ? db.prepare(std::string("Update [") + def.table + "] Set " + columns + " Where [" +
                                        def.key + "]=?10")
                           : db.prepare(std::string("Insert into [") + def.table +
                                        "] (Name, FillPercent, Density, [G-Value], PatternTypeId, PatternSize, "
                                        "PatternThick, Background, Foreground, ShowInLegend) "
                                        "Values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1)");
    if (!s.valid()) raise_db(db.last_error());
    s.bind(1, record.Name);
    s.bind(2, int64_t{record.FillPercent});
    s.bind(3, record.Density);
    s.bind(4, record.GValue);
    s.bind(5, int64_t{record.Pattern.number});
    s.bind(6, record.Pattern.density);
    s.bind(7, int64_t{record.Pattern.thickness});
    s.bind(8, int64_t{record.Pattern.background});
    s.bind(9, int64_t{record.Pattern.foreground});
    if (found) s.bind(10, int64_t{id});
    if (!s.run()) raise_db(db.last_error());
    if (found) return id;

    id = static_cast<int>(db.last_insert_rowid());
    // The id goes into the index and into the rows that refer to the type, so an insert that did
    // not store exactly one row with a positive id is an error.
    if (db.changes() != 1 || id <= 0)
        raise_db("Geo type incorrectly added, could not be indexed. [" + record.Name + "]");
    types(table).ids.emplace(fold_case(record.Name), id);
    // The new row takes part in the maximum with its -1, which the lower bound of 0 makes
    // harmless: with a largest value of 7 it gets 8, and as the first type of the table it gets 1.
    if (no_g_value) {
        // The new type follows the largest G-Value of the table.
        db_statement g = db.prepare(std::string("Update [") + def.table + "] Set [G-Value] = "
                                    "(Select max(0, coalesce(max([G-Value]), 0)) from [" + def.table + "]) + 1 "
                                    "Where [" + def.key + "]=?1");
        if (!g.valid()) raise_db(db.last_error());
        g.bind(1, int64_t{id});
        if (!g.run()) raise_db(db.last_error());
    }
    return id;
}

void TdmLoad::UpdateTypeRanges()
{
    db_connection& db = connection();
    struct kind {
        const char* values;
        const char* types;
        const char* key;
    };
    const kind kinds[] = {{"Interval", "IntervalType", "IntervalTypeId"}, {"Point", "PointType", "PointTypeId"}};
    for (const kind& k : kinds) {
        // The grouped ranges and the type rows, both in ascending type id.
        db_statement ranges = db.prepare(std::string("SELECT ") + k.key +
                                         ", Min(Value) AS MinOfValue, Max(Value) AS MaxOfValue FROM [" + k.values +
                                         "] GROUP BY " + k.key + " ORDER BY " + k.key);
        db_statement rows = db.prepare(std::string("SELECT ") + k.key + " FROM [" + k.types + "] ORDER BY " + k.key);
        db_statement update = db.prepare(std::string("UPDATE [") + k.types +
                                         "] SET MinValue=?1, MaxValue=?2, RangeChecking=0 WHERE " + k.key + "=?3");
        if (!ranges.valid() || !rows.valid() || !update.valid()) raise_db(db.last_error());
        // All type ids are read before the first update, so the loop does not change a table that
        // it is still reading.
        std::vector<int64_t> type_ids;
        while (rows.next_row()) type_ids.push_back(rows.integer(0));
        // The ranges and the type ids are walked side by side in one pass, which works only
        // because both are sorted by id. With types 1, 2, 4 and ranges for 2 and 4, type 1 is
        // passed over, type 2 takes the first range and type 4 the second.
        bool have_range = ranges.next_row();
        for (int64_t type_id : type_ids) {
            while (have_range && ranges.integer(0) < type_id) have_range = ranges.next_row();
            // A type without any values keeps the range and the RangeChecking it had.
            if (!have_range || ranges.integer(0) != type_id) continue;
            update.reset();
            // Min and Max are null when all values of the type are null; the range then becomes
            // null too, instead of 0.
            if (ranges.is_null(1)) update.bind_null(1); else update.bind(1, ranges.real(1));
            if (ranges.is_null(2)) update.bind_null(2); else update.bind(2, ranges.real(2));
            update.bind(3, type_id);
            if (!update.run()) raise_db(db.last_error());
            have_range = ranges.next_row();
        }
        if (ranges.failed() || rows.failed()) raise_db(db.last_error());
    }
}

// ---- Parsers ----

void order_depth_pair(double& a, double& b)
{
    // Equal depths, and pairs in which one is NaN, stay as they are, since neither compares
    // greater.
    if (a > b) std::swap(a, b);
}

// Reads number, size, background, foreground and thickness in this order. Fields that are empty or
// absent keep the defaults: "12/2.5//255" sets number 12, size 2.5 and foreground 255 and leaves
// background and thickness alone.
void parse_pattern_text(const std::string& text, TPatternFillRec& pattern)
{
    pattern = TPatternFillRec{};
    if (text.empty()) return;
    // One slash anywhere makes the slash the separator of the whole text; only without one do tabs
    // separate the fields.
    const char separator = text.find('/') != std::string::npos ? '/' : '\t';
    std::string rest = text;
    std::string field;
    auto next = [&] {
        const auto at = rest.find(separator);
        field = rest.substr(0, at);
        // After the last field the rest is empty, so further calls find empty fields and return
        // false; a short text needs no special case.
        rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
        return !trimmed(field).empty();
    };
    int32_t number = 0;
    double size = 0;
    // next() stands first in each condition because it also moves on: a field that is not a number
    // is used up all the same, and the following ones keep their places.
    if (next() && whole_integer(field, number)) pattern.number = number;
    if (next() && whole_real(field, size)) pattern.density = size;
    if (next()) pattern.background = exchange_colour(trimmed(field));
    if (next()) pattern.foreground = exchange_colour(trimmed(field));
    if (next() && whole_integer(field, number)) pattern.thickness = number;
    if (pattern.number < 1) pattern.number = 1;
}

// Takes the symbol number and colour off the front of the text and leaves in it what follows the
// colour: "5/255", a tab and "seep" give number 5, colour 255 and the text "seep".
void parse_symbol_text(std::string& text, int32_t& number, int32_t& colour)
{
    if (text.empty()) {
        number = 14;
        colour = 0;
        return;
    }
    const char separator = text.find('/') != std::string::npos ? '/' : '\t';
    const auto at = text.find(separator);
    number = 0;
    colour = 0;
    if (at != std::string::npos) {
        int32_t n = 0;
        if (whole_integer(text.substr(0, at), n)) number = n;
        std::string rest = text.substr(at + 1);
        const auto tab = rest.find('\t');
        colour = exchange_colour(trimmed(rest.substr(0, tab)));
        text = tab == std::string::npos ? std::string() : rest.substr(tab + 1);
    } else {
        // Without a separator the text can only be a number, and it is left in place as it came.
        int32_t n = 0;
        if (whole_integer(text, n)) number = n;
    }
    // An unreadable, zero or negative number becomes 1, whereas empty text above gives 14.
    if (number <= 0) number = 1;
}

bool TdmLoad::CheckBitmapRow(const std::string& folder, std::string& messages, TBitmapRowRec& row)
{
    // Two results come out of the check. DataOk says whether the picture can be used, while the
    // return value is true only when there was nothing to report: reversed depths alone give false
    // with DataOk still true.
    row.DataOk = true;
    messages.clear();
    if (std::fabs(row.Depth2 - row.Depth1) < 1e-6) {
        row.DataOk = false;
        messages += "Bitmap interval has no thickness.\r\n";
    }
    if (row.Depth1 > row.Depth2) {
        messages += "Bitmap depths are reversed, depths were switched.\r\n";
        // Switched before the scale is worked out, since the adjusted depths below take Depth1 as
        // the one at the header row.
        std::swap(row.Depth1, row.Depth2);
    }
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path = trimmed(path + row.Filename);
    std::error_code ec;
    // The form with an error code does not throw, so a path that cannot be examined is reported as
    // not found.
    if (std::filesystem::is_regular_file(path, ec)) {
        int width = 0, height = 0;
        if (!get_picture_size(path, width, height)) {
            row.DataOk = false;
            messages += "Bitmap format not recognized.\r\n";
        } else {
            row.Width = width;
            row.Height = height;
            // A footer of 0 or -1 stands for the bottom row of the picture, whose height is known
            // only now.
            if (row.Footer == -1 || row.Footer == 0) row.Footer = height;
            if (row.Footer == row.Header) {
                // No pixel rows between the two: no scale to work out.
                row.DataOk = false;
                messages += "Bitmap header and footer are the same row.\r\n";
            } else {
                // Depth per pixel row between header and footer, used to extend the interval to
                // the picture's edges. For depths 10 to 20, header 100, footer 600 and height 700
                // the scale is 10 / 500 = 0.02, which gives 10 - 2 = 8 at the top and 20 + 2 = 22
                // at the bottom.
                const double scale = std::fabs(row.Depth2 - row.Depth1) / (row.Footer - row.Header);
                row.Depth1Adj = row.Depth1 - row.Header * scale;
                row.Depth2Adj = row.Depth2 + scale * (height - row.Footer);
            }
        }
    } else {
        row.DataOk = false;
        messages += "Bitmap \"" + path + "\" was not found. \r\n";
    }
    return messages.empty();
}

// Entries have the form "data type=block". One stays when its block is among block_names and its
// data type is not switched off in blocks; both comparisons ignore case, and the order of the kept
// entries does not change.
void TdmLoad::FilterBlockMap(std::vector<std::string>& block_map, const std::vector<std::string>& block_names,
                            const exchange_block_choice& blocks)
{
    const auto same = [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
    };
    // Entries are only marked in the two passes and removed together at the end, so the indexes
    // stay valid in between.
    std::vector<bool> drop(block_map.size(), false);
    for (size_t i = 0; i < block_map.size(); ++i) {
        const auto eq = block_map[i].find('=');
        // An entry without "=" has an empty block name and is dropped unless block_names holds an
        // empty name as well.
        const std::string block = eq == std::string::npos ? std::string() : block_map[i].substr(eq + 1);
        drop[i] = std::none_of(block_names.begin(), block_names.end(),
                               [&](const std::string& name) { return same(name, block); });
    }
    for (const exchange_block_switch& s : exchange_block_switches) {
        // s.on is a pointer to a member of the choice, so each row of the table reads its own flag
        // from blocks. A flag that is on removes nothing.
        if (blocks.*s.on) continue;
        for (size_t i = 0; i < block_map.size(); ++i)
            if (same(block_map[i].substr(0, block_map[i].find('=')), s.data_type)) drop[i] = true;
    }
    std::vector<std::string> kept;
    for (size_t i = 0; i < block_map.size(); ++i)
        if (!drop[i]) kept.push_back(block_map[i]);
    block_map = std::move(kept);
}

// ---- The drivers of the import and export runs ----


io_error recalculate_flagged_xyz()
{
    // The routine is looked up when it is needed, so this code does not depend on the module that
    // provides it. When none is registered, a default io_error is returned and nothing is
    // calculated.
    const auto* calculate = find_routine(routine::Tdm::CalculateXYZ);
    return calculate ? (*calculate)(true) : io_error{};
}

void register_exchange_data_module()
{
    // Registers a factory, not an object: each call makes a new TdmLoad with its own connection,
    // statements and queue, owned by whoever asked for it.
    register_routine(routine::TdmLoad,
                     []() -> std::unique_ptr<exchange_data_module> { return std::make_unique<TdmLoad>(); });
}
