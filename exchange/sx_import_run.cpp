// The run of the Strivex importer: one borehole per data file, its rows
// written through the exchange data module, missing types created on
// the way with the patterns of the keyword file.
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>

#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "exchange/borehole_text_file.h"
#include "exchange/load_data_module.h"
#include "exchange/sx_importer.h"
#include "platform/database.h"

namespace {

// Import does not catch this exception, so a failed call leaves the run before the commit() of the
// borehole in hand.
void sx_check(db_connection& db, bool ok)
{
    if (!ok) throw std::runtime_error(db.last_error());
}

db_statement sx_prepare(db_connection& db, const std::string& sql)
{
    db_statement s = db.prepare(sql);
    sx_check(db, s.valid());
    return s;
}

// The ids of a type table by upper-cased name (the first row of a name).
std::unordered_map<std::string, int> sx_type_ids(db_connection& db, const char* table, const char* key)
{
    // Names that differ only in case share one key. emplace keeps what is there and ORDER BY 1
    // sorts by id, so of "Sand" with id 3 and "SAND" with id 8 the map holds 3.
    std::unordered_map<std::string, int> ids;
    db_statement s = sx_prepare(db, std::string("SELECT [") + key + "], Name FROM [" + table + "] ORDER BY 1");
    while (s.next_row()) ids.emplace(upper_case(s.text(1)), static_cast<int>(s.integer(0)));
    // next_row() ends the loop after the last row and on an error alike; without this test a
    // broken read would pass for a short table.
    sx_check(db, !s.failed());
    return ids;
}

// Gives -1 for an unknown name, which the callers take as the sign to skip the row. The name must
// be cut to the width used when its type was created, or a long one is not found.
int sx_find_id(const std::unordered_map<std::string, int>& ids, const std::string& name)
{
    const auto it = ids.find(upper_case(name));
    return it == ids.end() ? -1 : it->second;
}

int sx_count(db_connection& db, const char* table)
{
    db_statement s = sx_prepare(db, std::string("SELECT count(*) FROM [") + table + "]");
    return s.next_row() ? static_cast<int>(s.integer(0)) : 0;
}

// The pattern of a keyword line: the text after its TAB cut at '/';
// text after the last '/' is no token.
struct sx_pattern {
    int32_t number = 1;
    double size = 3;
    int32_t background = 16777215;
    int32_t foreground = 0;
};

sx_pattern sx_keyword_pattern(const std::vector<std::string>& keywords, const std::string& name)
{
    sx_pattern p;
    for (size_t i = 1; i < keywords.size(); ++i) {
        const std::string& line = keywords[i];
        const size_t tab = line.find('\t');
        if (!same_text_ci(line.substr(0, tab), name)) continue;
        if (tab == std::string::npos) return p;
        std::vector<std::string> tokens;
        size_t at = tab + 1;
        for (size_t slash; (slash = line.find('/', at)) != std::string::npos; at = slash + 1)
            tokens.push_back(bh_trimmed(line.substr(at, slash - at)));
        // Takes a token only when it is a whole number below 2^31 in size, because casting a
        // larger double to int32_t is undefined. A token such as "2.5" leaves v at its default.
        auto whole = [&](size_t i, int32_t& v) {
            double d = 0;
            if (i < tokens.size() && sx_read_number(tokens[i], d) && d == std::floor(d) && std::fabs(d) < 2147483648.0)
                v = static_cast<int32_t>(d);
        };
        whole(0, p.number);
        double size = 0;
        if (tokens.size() > 1 && sx_read_number(tokens[1], size)) p.size = size;
        whole(2, p.background);
        whole(3, p.foreground);
        return p;
    }
    return p;
}

// Lithology, stratigraphy and well-construction types not yet in the
// table, with the keyword patterns.
void sx_create_geo_types(db_connection& db, const char* table, const char* key, const std::vector<std::string>& names,
                      const std::vector<std::string>& keywords, bool fixed_g_value)
{
    if (names.empty()) return;
    std::unordered_map<std::string, int> ids = sx_type_ids(db, table, key);
    // Unless the value is fixed, new types are numbered on from the rows already there: with 5
    // rows in the table the first new type gets 5 and the next 6.
    int count = sx_count(db, table);
    for (const std::string& raw : names) {
        // The cut comes before the comparison, so two long names that agree in their first
        // exchange_name_width characters become one type, the one insert_log finds with the same
        // cut.
        const std::string name = first_characters(raw, exchange_name_width);
        // One emplace both looks for the name and marks it as taken for the rest of the list. The
        // 0 is a filler; insert_log reads the real ids from the table afterwards.
        if (name.empty() || !ids.emplace(upper_case(name), 0).second) continue;
        const sx_pattern p = sx_keyword_pattern(keywords, name);
        const double g_value = fixed_g_value ? 100.0 : count++;
        db_statement s = sx_prepare(db, std::string("INSERT INTO [") + table +
                                            "] (Name, FillPercent, [G-Value], PatternTypeId, PatternSize, "
                                            "Background, Foreground) VALUES (?1, 100, ?2, ?3, ?4, ?5, ?6)");
        s.bind(1, name).bind(2, g_value).bind(3, int64_t{p.number}).bind(4, p.size);
        s.bind(5, int64_t{p.background}).bind(6, int64_t{p.foreground});
        sx_check(db, s.run());
    }
}

// Interval and point types not yet in the table.
void sx_create_data_types(db_connection& db, const char* table, const char* key, const std::vector<std::string>& names)
{
    if (names.empty()) return;
    std::unordered_map<std::string, int> ids = sx_type_ids(db, table, key);
    for (const std::string& raw : names) {
        // Must stay the width with which insert_log looks up interval and point types; it differs
        // from the one for lithology names.
        const std::string name = first_characters(raw, exchange_type_width);
        if (name.empty() || !ids.emplace(upper_case(name), 0).second) continue;
        db_statement s = sx_prepare(db, std::string("INSERT INTO [") + table +
                                            "] (Name, RangeChecking, DetectionLimit) VALUES (?1, 0, 1e-27)");
        s.bind(1, name);
        sx_check(db, s.run());
    }
}

// An empty name counts as not found, which also ends the renaming loop in Import at once.
int sx_find_borehole_by_name(db_connection& db, const std::string& name)
{
    if (name.empty()) return -1;
    db_statement s = sx_prepare(db, "SELECT BhId FROM [Location] WHERE [Name] = ?1");
    s.bind(1, name);
    return s.next_row() ? static_cast<int>(s.integer(0)) : -1;
}

// Brings folders to one form so that they can be compared as text: "/data/" and "/data" both give
// "/data". The size test keeps a lone "/" from becoming empty.
std::string sx_plain_folder(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Sets a mapped Location field from its text; false when the column's
// kind does not take the text.
bool sx_set_location_field(db_connection& db, int bh_id, const std::string& field, const std::string& value)
{
    std::string declared;
    bool found = false;
    {
        // table_info gives the column name in field 1 and the declared type in field 2. The inner
        // block ends this query before the UPDATE of the same table is prepared.
        db_statement info = sx_prepare(db, "PRAGMA table_info([Location])");
        while (info.next_row())
            if (same_text_ci(info.text(1), field)) {
                found = true;
                declared = upper_case(info.text(2));
            }
    }
    if (!found) return false;
    db_statement s = sx_prepare(db, "UPDATE [Location] SET " + exchange_quoted_name(field) + " = ?1 WHERE BhId = ?2");
    double number = 0;
    std::string stored;
    if (declared.find("INT") != std::string::npos || declared.find("BOOL") != std::string::npos) {
        // "12.5" is refused for a whole-number column instead of being rounded. The limit 9e15
        // lies below 2^53, up to which a double holds every whole number exactly.
        if (!sx_read_number(value, number) || number != std::floor(number) || std::fabs(number) > 9e15) return false;
        s.bind(1, static_cast<int64_t>(number));
    } else if (declared.find("REAL") != std::string::npos || declared.find("FLOA") != std::string::npos ||
               declared.find("DOUB") != std::string::npos) {
        if (!sx_read_number(value, number)) return false;
        s.bind(1, number);
    } else if (declared.find("DATE") != std::string::npos) {
        if (!exchange_date_text(value, stored)) return false;
        s.bind(1, stored);
    } else {
        s.bind(1, value);
    }
    s.bind(2, int64_t{bh_id});
    sx_check(db, s.run());
    // A value that does not fit has given false above, which Import only notes; a failure of the
    // database throws instead.
    return true;
}

} // namespace

// Writes the rows of one log inside Import's open transaction. The types must be in their tables
// before the call, since each typed section reads its map of ids once; rows whose type is not
// found are left out without a message.
void TSXImporter::insert_log(TdmLoad& load, int bh_id, const sx_log& log, const std::string& data_folder)
{
    db_connection& db = load.connection();
    if (!log.survey.empty()) {
        report("  Inserting SURVEY...");
        for (const sx_survey_row& r : log.survey) load.InsertSurveyValues(bh_id, r.depth, r.azimuth, r.inclination);
    }
    if (!log.lithology.empty()) {
        report("  Inserting Lithology...");
        const auto ids = sx_type_ids(db, "LithType", "LithTypeId");
        for (const TDescription& d : log.lithology) {
            const int id = sx_find_id(ids, first_characters(d.type, exchange_name_width));
            if (id < 0) continue;
            load.InsertLithRow(bh_id, id, {d.Depth1, d.Depth2, 0, first_characters(d.text, exchange_comment_width)});
        }
    }
    if (!log.stratigraphy.empty()) {
        report("  Inserting Stratigraphy...");
        const auto ids = sx_type_ids(db, "StratType", "StratTypeId");
        for (const TDescription& d : log.stratigraphy) {
            const int id = sx_find_id(ids, first_characters(d.type, exchange_name_width));
            if (id < 0) continue;
            db_statement s = sx_prepare(
                db, "INSERT INTO [Stratigraphy] (BhId, Depth1, Depth2, Comment, StratTypeId) VALUES (?1, ?2, ?3, ?4, ?5)");
            s.bind(1, int64_t{bh_id}).bind(2, d.Depth1).bind(3, d.Depth2);
            s.bind(4, first_characters(d.text, exchange_comment_width)).bind(5, int64_t{id});
            sx_check(db, s.run());
        }
    }
    if (!log.wells.empty()) {
        report("  Inserting Well Construction...");
        const auto ids = sx_type_ids(db, "WellConstructionType", "WellConstTypeId");
        for (const TWellCon& w : log.wells) {
            const int id = sx_find_id(ids, first_characters(w.type, exchange_name_width));
            if (id < 0) continue;
            load.InsertWellConstRow(bh_id, id, w.Depth1, w.Depth2, w.Diameter1, w.Diameter2, w.Offset, "");
        }
    }
    if (!log.symbols.empty() || !log.texts.empty()) {
        report("  Inserting SYMBOLS...");
        // The reader keeps the depth of symbol and text rows as text, so this is where an
        // unreadable depth drops the row. Only text rows pass their remaining text on as the
        // comment.
        auto insert = [&](const sx_symbol_row& r, bool text) {
            double depth = 0;
            if (!sx_read_number(r.depth, depth)) return;
            TSymbolRowRec row;
            row.Depth = std::fabs(depth);
            std::string symbol = r.symbol;
            parse_symbol_text(symbol, row.SymbolTypeId, row.Color);
            if (text) row.Comment = first_characters(r.rest, exchange_comment_width);
            load.InsertSymbolRow(bh_id, row);
        };
        for (const sx_symbol_row& r : log.symbols) insert(r, false);
        for (const sx_symbol_row& r : log.texts) insert(r, true);
    }
    if (!log.intervals.empty()) {
        report("  Inserting Interval Data...");
        const auto ids = sx_type_ids(db, "IntervalType", "IntervalTypeId");
        for (const TIntervalData& d : log.intervals) {
            const int id = sx_find_id(ids, first_characters(d.type, exchange_type_width));
            if (id >= 0) load.InsertIntervalRow(bh_id, id, {d.Depth1, d.Depth2, d.Value});
        }
    }
    if (!log.points.empty()) {
        report("  Writing Point Data...");
        const auto ids = sx_type_ids(db, "PointType", "PointTypeId");
        for (const TPointData& d : log.points) {
            const int id = sx_find_id(ids, first_characters(d.type, exchange_type_width));
            if (id >= 0) load.InsertPointRow(bh_id, id, {d.Depth, d.Value});
        }
    }
    const std::string project = sx_plain_folder(project_folder());
    // Without a project folder there is nowhere to put the pictures.
    if (!log.bitmaps.empty() && !project.empty()) {
        report("  Writing Bitmap Data...");
        for (const sx_bitmap_row& b : log.bitmaps) {
            // The picture is taken by its file name alone, from the data
            // file's folder.
            if (b.file_name.empty() || b.file_name == "." || b.file_name == "..") continue;
            // When the data file lies in the project folder the picture is already in place, and a
            // copy would go onto itself.
            if (sx_plain_folder(data_folder) != project) copy_file(data_folder + "/" + b.file_name, project + "/" + b.file_name);
            TBitmapRowRec row;
            row.Depth1 = b.Depth1;
            row.Depth2 = b.Depth2;
            row.Header = 0;
            row.Footer = -1;
            row.Filename = b.file_name;
            std::string messages;
            if (load.CheckBitmapRow(project, messages, row) && messages.empty()) load.InsertBitmapRow(bh_id, row);
        }
    }
    // A tadpole has a single value, which fills the last two fields of a fracture row; a vector
    // row takes it once.
    if (!log.fractures.empty()) {
        report("  Inserting FRACTURES...");
        for (const sx_tadpole_row& t : log.fractures)
            load.InsertFractureRow(bh_id, {t.depth, t.azimuth, t.inclination, t.colour, t.value, t.value});
    }
    if (!log.vectors.empty()) {
        report("  Inserting VECTORS...");
        for (const sx_tadpole_row& t : log.vectors)
            load.InsertVectorRow(bh_id, {t.depth, t.azimuth, t.inclination, t.colour, t.value});
    }
}

// Adds at most one borehole per file; a file without lines or without a setup line is passed over.
// An unreadable file or a database error throws and ends the run, while the boreholes of earlier
// files have had their commit().
int TSXImporter::Import(const std::vector<std::string>& files, TdmLoad& load, run_context& context)
{
    db_connection& db = load.connection();
    // A keyword file begins with "<KEY99>"; the shipped ones name their
    // contents after it on the same line.
    std::vector<std::string> keywords;
    // An unreadable or empty keyword file brings no warning; new types then get the default
    // pattern. rfind with position 0 tests only the start of the line.
    if (!keyword_file.empty() && load_exchange_lines(keyword_file, keywords) && !keywords.empty() &&
        keywords.front().rfind("<KEY99>", 0) != 0) {
        context.warn(keyword_file + "  is not a valid Keyword file.\r\n"
                                    "Manually edit the Stratigraphy and Lithology tables after import.");
        keywords.clear();
    }
    std::vector<std::string> errors;
    int added = 0;
    for (const std::string& file : files) {
        report("Reading " + file + " ...");
        std::vector<std::string> lines;
        if (!load_exchange_lines(file, lines)) throw std::runtime_error("Cannot read the file " + file + ".");
        if (lines.empty()) continue;
        const std::filesystem::path path(file);
        const std::string folder = path.parent_path().string();
        std::string name = path.stem().string();
        // The lookup also sees boreholes added earlier in this run, so BH.dat from two folders
        // gives two names. With BH and BH_1 taken the tries are BH, BH_1, BH_2; with BH_7 taken
        // the next try is BH_1.
        for (int n = 1; sx_find_borehole_by_name(db, name) >= 0; ++n) name = next_free_name(name, n);

        const sx_log log = ReadLog(lines);
        if (!log.setup.present) continue;
        // Spans the new types, the borehole and its rows. Only the commit() at the end of the loop
        // body confirms them, and the continue on a negative id leaves without it.
        TdmLoad::transaction transaction(load);
        // Types first, so that every name the readers met resolves.
        sx_create_geo_types(db, "LithType", "LithTypeId", log.lith_types, keywords, false);
        sx_create_geo_types(db, "StratType", "StratTypeId", log.strat_types, keywords, false);
        sx_create_geo_types(db, "WellConstructionType", "WellConstTypeId", log.well_types, keywords, true);
        sx_create_data_types(db, "IntervalType", "IntervalTypeId", log.interval_types);
        sx_create_data_types(db, "PointType", "PointTypeId", log.point_types);
        const sx_setup& s = log.setup;
        // With long_lat the file's x and y are longitude and latitude: the borehole goes in at 0,
        // 0 and the pair is stored in its own columns below.
        const int bh_id = long_lat ? load.InsertBorehole(name, true, 0, 0, s.elevation, s.total_depth, symbol, colour)
                                   : load.InsertBorehole(name, true, s.x, s.y, s.elevation, s.total_depth, symbol, colour);
        if (bh_id < 0) continue;
        ++added;
        if (long_lat) {
            db_statement u = sx_prepare(db, "UPDATE [Location] SET Longitude = ?1, Latitude = ?2 WHERE BhId = ?3");
            u.bind(1, s.x).bind(2, s.y).bind(3, int64_t{bh_id});
            sx_check(db, u.run());
        }
        if (!log.comments.empty()) {
            std::string text;
            for (const std::string& c : log.comments) text += c + "\r\n";
            db_statement u = sx_prepare(db, "UPDATE [Location] SET Comments = ?1 WHERE BhId = ?2");
            u.bind(1, text).bind(2, int64_t{bh_id});
            sx_check(db, u.run());
        }
        // Written after the coordinates and comments, so a value mapped to one of those columns
        // replaces what was stored there. A refused value costs only its field: it is noted for
        // the closing warning and the borehole still goes in.
        if (!name.empty())
            for (const TETFields& f : log.fields)
                if (!sx_set_location_field(db, bh_id, f.field, f.value))
                    errors.push_back("Error in " + name + ": Field [" + f.field + "] cannot accept the value [" +
                                     f.value + "]");
        report("  Borehole Added: " + name);
        insert_log(load, bh_id, log, folder);
        transaction.commit();
    }
    // The member runs on over several calls, while the result counts this call alone.
    boreholes_added += added;
    if (!errors.empty()) {
        std::string text = "Some Edit-Text data cannot be converted:\r\n\r\n";
        for (const std::string& e : errors) text += e + "\r\n";
        context.warn(text);
    }
    return added;
}
