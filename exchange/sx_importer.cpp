/*
 * Turns the lines of a Strivex data file into an sx_log, without touching the database. A template
 * is loaded first and gives the list of entities, which the caller can then select and map to
 * fields. ReadLog walks a data file and hands each selected section to an sx_reader, whose methods
 * share one line position, consume their rows and report the line kind that stopped them.
 * Comments, the setup line and the MULTI sections are read without any selection. Type names met
 * on the way are collected in the log, so that the import can create them before it writes rows.
 */
#include "exchange/sx_importer.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include "core/number_text.h"
#include "exchange/borehole_text_file.h"
#include "exchange/load_data_module.h"

namespace {

constexpr const char* sx_no_entities = "There are no entities in the selected file.";

std::string sx_trim(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

bool sx_read_whole(const std::string& text, int32_t& value)
{
    return read_file_integer(text, value);
}

// Takes the sign off while the depth is still text, "-12.5" becoming "12.5", because symbol and
// text rows keep their depth as text in the log.
std::string sx_without_first_minus(std::string text)
{
    const size_t minus = text.find('-');
    if (minus != std::string::npos) text.erase(minus, 1);
    return text;
}

// The section end lines, compared on the whole (trimmed) line.
sx_line_kind sx_section_end(const std::string& line)
{
    // The whole line has to match, so a data row that merely contains one of these words does not
    // end its section. The result other means that the line is a row.
    const std::string t = sx_trim(line);
    if (same_text_ci(t, "END-DATA:")) return sx_line_kind::end_data;
    if (same_text_ci(t, "END-LOG:")) return sx_line_kind::end_log;
    return sx_line_kind::other;
}

// A type name met, once whatever its case.
struct sx_name_list {
    // Refers to a list inside the log, so names land there directly, in the order and spelling of
    // their first appearance: "Sand" and then "SAND" leave only "Sand".
    std::vector<std::string>& names;
    std::unordered_set<std::string> seen;
    void add(const std::string& name)
    {
        if (seen.insert(upper_case(name)).second) names.push_back(name);
    }
};

// The kind is part of the key, so a histogram and a curve may share a name: a curve "Gamma" has
// the key "2:GAMMA", a histogram "1:GAMMA".
std::string sx_entity_key(sx_line_kind kind, const std::string& name)
{
    return std::to_string(static_cast<int>(kind)) + ":" + upper_case(name);
}

// The reading of one data file: the lines, the position and the log.
struct sx_reader {
    const std::vector<std::string>& lines;
    size_t at = 0;
    sx_log& log;
    const TSXImporter& importer;
    // These initialisers read log, and members are initialised in the order of their declaration,
    // so log has to stay declared above them.
    sx_name_list lith_types{log.lith_types}, strat_types{log.strat_types}, well_types{log.well_types},
        interval_types{log.interval_types}, point_types{log.point_types};

    bool more() const { return at < lines.size(); }

    // Rows of a section until END-DATA, END-LOG or the end of the file;
    // the kind of the line that stopped it.
    template <class Row>
    sx_line_kind rows(Row row)
    {
        while (more()) {
            const sx_line_kind end = sx_section_end(lines[at]);
            if (end != sx_line_kind::other) {
                ++at;
                return end;
            }
            // The callback must consume at least one line, even for a row it rejects, or this loop
            // does not end.
            row();
        }
        return sx_line_kind::other;
    }

    // The free text that starts on the current line: up to the
    // terminator, over the following lines when the line lacks it. The
    // first appended line is joined with first_join, later ones with a
    // blank.
    std::string free_text(const std::string& first_join)
    {
        // An empty terminator would be found at position 0 of any line, so it is treated as not
        // found. Section end lines are not looked for here: only the terminator or the end of the
        // file stops the text.
        const std::string& term = importer.terminator;
        std::string text = lines[at++];
        size_t cut = term.empty() ? std::string::npos : text.find(term);
        if (cut != std::string::npos) return text.substr(0, cut);
        bool first = true;
        while (more()) {
            const std::string& next = lines[at++];
            cut = term.empty() ? std::string::npos : next.find(term);
            text += first ? first_join : " ";
            first = false;
            if (cut != std::string::npos) {
                text.append(next, 0, cut);
                break;
            }
            text += next;
        }
        return text;
    }

    // The fields of the current line, which is consumed.
    std::vector<std::string> fields(size_t limit = 0) { return sx_row_fields(lines[at++], limit); }

    sx_line_kind lith(const sx_entity& e)
    {
        // The entity's flag picks the target list and the type list together, so that lithology
        // names do not end up among the stratigraphy types.
        auto& target = e.lithology ? log.lithology : log.stratigraphy;
        sx_name_list& names = e.lithology ? lith_types : strat_types;
        const sx_line_kind end = rows([&] {
            // The TAB as first join lets a description start on the next line: "0", "5", "Sand"
            // followed by a line "wet, grey^" gives four fields, with '^' as the terminator. The
            // limit of 4 keeps later TABs inside the description.
            const std::vector<std::string> f = sx_row_fields(free_text("\t"), 4);
            if (f.size() < 3) return;
            TDescription d;
            if (!sx_read_number(sx_without_first_minus(f[0]), d.Depth1) ||
                !sx_read_number(sx_without_first_minus(f[1]), d.Depth2))
                return;
            d.Depth1 = std::fabs(d.Depth1);
            d.Depth2 = std::fabs(d.Depth2);
            d.type = f[2];
            d.text = f.size() > 3 ? f[3] : std::string();
            // Added only after the depths were read, so a rejected row creates no type.
            names.add(d.type);
            target.push_back(std::move(d));
        });
        return end;
    }

    sx_line_kind histogram(const std::string& name)
    {
        // Noted before any row is read, so the type is created even when the section has no usable
        // row. The name is the template's spelling, not the data file's.
        interval_types.add(name);
        return rows([&] {
            const std::vector<std::string> f = fields();
            TIntervalData d{name};
            if (f.size() < 3 || !sx_read_number(f[0], d.Depth1) || !sx_read_number(f[1], d.Depth2) ||
                !sx_read_number(f[2], d.Value))
                return;
            d.Depth1 = std::fabs(d.Depth1);
            d.Depth2 = std::fabs(d.Depth2);
            log.intervals.push_back(std::move(d));
        });
    }

    sx_line_kind curve(const std::string& name)
    {
        point_types.add(name);
        return rows([&] {
            const std::vector<std::string> f = fields();
            TPointData d{name};
            // Only the depth loses its sign below; the value keeps its own.
            if (f.size() < 2 || !sx_read_number(f[0], d.Depth) || !sx_read_number(f[1], d.Value)) return;
            d.Depth = std::fabs(d.Depth);
            log.points.push_back(std::move(d));
        });
    }

    sx_line_kind symbols()
    {
        return rows([&] {
            // Works on a copy, because backslashes are turned into '/' before the split: "3\255"
            // reads like "3/255", and a bare "7" becomes "7/0". The depth is not checked here;
            // insert_log drops rows whose depth is no number.
            std::string row = lines[at++];
            for (char& ch : row)
                if (ch == '\\') ch = '/';
            const std::vector<std::string> f = sx_row_fields(row, 3);
            if (f.empty()) return;
            sx_symbol_row s{sx_without_first_minus(f[0])};
            s.symbol = f.size() > 1 ? f[1] : std::string();
            if (s.symbol.find('/') == std::string::npos) s.symbol += "/0";
            s.rest = f.size() > 2 ? f[2] : std::string();
            log.symbols.push_back(std::move(s));
        });
    }

    sx_line_kind texts()
    {
        return rows([&] {
            const std::vector<std::string> f = sx_row_fields(free_text(" "), 2);
            if (f.empty()) return;
            log.texts.push_back({sx_without_first_minus(f[0]), "1/0", f.size() > 1 ? f[1] : std::string()});
        });
    }

    sx_line_kind wells()
    {
        return rows([&] {
            const std::vector<std::string> f = fields();
            TWellCon w;
            // The third field fills Diameter2 and the fourth Diameter1. The fields 0, 10, 4, 2,
            // "Casing" give Diameter2 4, Diameter1 2 and Offset 0; an unreadable fourth or sixth
            // field counts as 0 and does not reject the row.
            if (f.size() < 5 || !sx_read_number(f[0], w.Depth1) || !sx_read_number(f[1], w.Depth2) ||
                !sx_read_number(f[2], w.Diameter2))
                return;
            w.Depth1 = std::fabs(w.Depth1);
            w.Depth2 = std::fabs(w.Depth2);
            if (!sx_read_number(f[3], w.Diameter1)) w.Diameter1 = 0;
            w.type = f[4];
            if (f.size() < 6 || !sx_read_number(f[5], w.Offset)) w.Offset = 0;
            well_types.add(w.type);
            log.wells.push_back(std::move(w));
        });
    }

    sx_line_kind bitmaps()
    {
        return rows([&] {
            const std::vector<std::string> f = fields(3);
            sx_bitmap_row b;
            if (f.size() < 3 || !sx_read_number(f[0], b.Depth1) || !sx_read_number(f[1], b.Depth2)) return;
            b.Depth1 = std::fabs(b.Depth1);
            b.Depth2 = std::fabs(b.Depth2);
            std::string name = f[2];
            // Either separator ends the folder part, so "C:\pics\core.bmp" gives "core.bmp" on any
            // platform.
            const size_t slash = name.find_last_of("/\\");
            if (slash != std::string::npos) name.erase(0, slash + 1);
            b.file_name = first_characters(name, 255);
            log.bitmaps.push_back(std::move(b));
        });
    }

    sx_line_kind orientation()
    {
        return rows([&] {
            const std::vector<std::string> f = fields();
            sx_survey_row s;
            if (f.size() < 3 || !sx_read_number(f[0], s.depth) || !sx_read_number(f[1], s.azimuth) ||
                !sx_read_number(f[2], s.inclination))
                return;
            s.depth = std::fabs(s.depth);
            // Shifts the zero of the angle: -90 is stored as 0 and 0 as 90.
            if (importer.dip_from_vertical) s.inclination += 90;
            log.survey.push_back(s);
        });
    }

    void edit_text(const std::string& label, const std::vector<std::pair<std::string, std::string>>& map)
    {
        // The value is the single line after the keyword, so no end line is looked for. With
        // edit_text_to_comments the mapping is not consulted; otherwise a label without a mapping
        // is dropped.
        if (!more()) return;
        const std::string value = sx_trim(lines[at++]);
        if (value.empty()) return;
        if (importer.edit_text_to_comments) {
            log.comments.push_back(label + ": " + value);
            return;
        }
        for (const auto& [mapped, field] : map)
            if (same_text_ci(mapped, label)) {
                log.fields.push_back({field, value});
                return;
            }
    }

    sx_line_kind tadpoles(const std::string& name)
    {
        // One section can feed both lists when both entities have its name. When neither matches,
        // the rows are still consumed, so the position reaches the section's end.
        const bool fracture = same_text_ci(name, importer.fracture_entity);
        const bool vector = same_text_ci(name, importer.vector_entity);
        return rows([&] {
            const std::vector<std::string> f = fields();
            sx_tadpole_row t;
            if (f.size() < 3 || !sx_read_number(f[0], t.depth) || !sx_read_number(f[1], t.azimuth) ||
                !sx_read_number(f[2], t.inclination))
                return;
            t.depth = std::fabs(t.depth);
            // Both 30 and -30 become -30. A colour or value that is absent or unreadable does not
            // reject the row but gets the fixed number below.
            t.inclination = -std::fabs(t.inclination);
            if (f.size() < 4 || !sx_read_whole(f[3], t.colour)) t.colour = -1;
            if (f.size() < 5 || !sx_read_number(f[4], t.value)) t.value = -1e300;
            if (fracture) log.fractures.push_back(t);
            if (vector) log.vectors.push_back(t);
        });
    }

    // MULTICURVE and MULTIHISTOGRAM: the names line, a line skipped, then
    // rows of depth (or top and base) and one value per name.
    sx_line_kind multi(bool intervals)
    {
        if (!more()) return sx_line_kind::other;
        const std::vector<std::string> names = sx_quoted_names(lines[at++]);
        for (const std::string& n : names) (intervals ? interval_types : point_types).add(n);
        if (more()) {
            // The skipped line is tested first: in a section without rows it can already be the
            // end line, and passing over it would read on into the next section.
            const sx_line_kind end = sx_section_end(lines[at]);
            ++at;
            if (end != sx_line_kind::other) return end;
        }
        const size_t depths = intervals ? 2 : 1;
        return rows([&] {
            const std::vector<std::string> f = fields();
            double d1 = 0, d2 = 0;
            if (f.size() < depths || !sx_read_number(f[0], d1)) return;
            if (intervals && !sx_read_number(f[1], d2)) return;
            // Stops at the shorter of names and fields. An unreadable value loses only itself:
            // with names A and B, the interval row 0, 5, 1.2, "x" gives A the value 1.2 and B
            // nothing.
            for (size_t i = 0; i < names.size() && depths + i < f.size(); ++i) {
                double v = 0;
                if (!sx_read_number(f[depths + i], v)) continue;
                if (intervals)
                    log.intervals.push_back({names[i], std::fabs(d1), std::fabs(d2), v});
                else
                    log.points.push_back({names[i], std::fabs(d1), v});
            }
        });
    }

    void setup(const std::string& line)
    {
        // The first setup line wins. Fields 2 to 5 fill v, and a number that is absent or
        // unreadable becomes 0, so present is set even for a bare line; Import skips files where
        // it is not set.
        if (log.setup.present) return;
        const std::vector<std::string> f = sx_row_fields(line);
        double v[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < 4; ++i)
            if (f.size() <= i + 2 || !sx_read_number(f[i + 2], v[i])) v[i] = 0;
        log.setup = {true, std::fabs(v[0]), v[1], v[2], v[3]};
    }
};

} // namespace

bool sx_read_number(const std::string& text, double& value)
{
    // The whole field: no blanks around the number.
    return text.find(' ') == std::string::npos && read_file_real(text, value);
}

std::vector<std::string> sx_row_fields(const std::string& row, size_t count_limit)
{
    std::vector<std::string> out;
    size_t at = 0;
    // Blanks and line ends behind the last character do not count; a blank row gives no fields at
    // all.
    const size_t last_kept = row.find_last_not_of(" \t\r\n");
    const size_t end = last_kept == std::string::npos ? 0 : last_kept + 1;
    for (;;) {
        // Skips a whole run of TABs and blanks, so "5", two TABs and "7" give two fields, with no
        // empty one between them.
        at = row.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || at >= end) break;
        // The last allowed field takes the rest of the row, TABs included; a limit of 0 means no
        // limit.
        if (count_limit && out.size() + 1 == count_limit) {
            out.push_back(row.substr(at, end - at));
            break;
        }
        const size_t tab = row.find('\t', at);
        if (tab == std::string::npos || tab > end) {
            out.push_back(row.substr(at, end - at));
            break;
        }
        // A field keeps no blanks at its end either.
        const size_t last = row.find_last_not_of(' ', tab - 1);
        out.push_back(row.substr(at, last == std::string::npos || last < at ? 0 : last + 1 - at));
        at = tab + 1;
    }
    return out;
}

std::vector<std::string> sx_quoted_names(const std::string& line)
{
    std::vector<std::string> names;
    std::string collected;
    bool open = false;
    // Each closing quote completes a name. Blanks and TABs between two names are collected as well
    // and fall to sx_trim, so "A" and "B" with a TAB between give A and B. A name whose closing
    // quote is absent is not kept.
    for (const char ch : line) {
        if (ch != '"') {
            collected += ch;
            continue;
        }
        if (open) {
            names.push_back(sx_trim(collected));
            collected.clear();
        }
        open = !open;
    }
    return names;
}

bool sx_keyword_line(const std::string& line, std::string& keyword, std::string& name)
{
    // The first colon splits the line, so a name may contain more of them: "LITH: A:B" gives
    // "LITH" and "A:B". Whether the keyword is a known one is left to sx_kind_of_keyword.
    const size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    keyword = sx_trim(line.substr(0, colon));
    name = sx_trim(line.substr(colon + 1));
    return true;
}

void TSXImporter::add_entity(sx_entity entity)
{
    // The index holds positions, not pointers, because entities_ moves its elements as it grows.
    // The size taken before the push is the position of the new entity; a second one of the same
    // key is dropped.
    if (!entity_index_.emplace(sx_entity_key(entity.kind, entity.name), entities_.size()).second) return;
    entities_.push_back(std::move(entity));
}

const sx_entity* TSXImporter::find_entity(sx_line_kind kind, const std::string& name) const
{
    const auto it = entity_index_.find(sx_entity_key(kind, name));
    // The pointer leads into entities_ and holds only until the list changes.
    return it == entity_index_.end() ? nullptr : &entities_[it->second];
}

bool TSXImporter::LoadTemplate(const std::string& file)
{
    std::vector<std::string> lines;
    if (!load_exchange_lines(file, lines)) throw std::runtime_error("Cannot read the file " + file + ".");
    const std::string extension = std::filesystem::path(file).extension().string();
    return LoadTemplateLines(lines, same_text_ci(extension, ".enm"));
}

bool TSXImporter::LoadTemplateLines(const std::vector<std::string>& lines, bool entity_list)
{
    // List and index are emptied together, since the positions in one refer to the other. This
    // happens before the test for an empty file, so a failed load leaves no old entities behind.
    entities_.clear();
    entity_index_.clear();
    selected_count_ = 0;
    if (lines.empty()) throw std::runtime_error(sx_no_entities);
    for (size_t at = 0; at < lines.size(); ++at) {
        std::string keyword, name;
        if (entity_list) {
            const size_t colon = lines[at].find(':');
            if (colon == std::string::npos) continue;
            keyword = sx_trim(lines[at].substr(0, colon));
            name = sx_trim(lines[at].substr(colon + 1));
        } else if (!sx_keyword_line(lines[at], keyword, name)) {
            continue;
        }
        const sx_line_kind kind = sx_kind_of_keyword(keyword);
        if (!entity_list && kind == sx_line_kind::end_log) break;
        const auto k = static_cast<int>(kind);
        // Relies on the order of sx_line_kind: 0 to 9 are the kinds with a section of their own
        // name, while 10 and 11 carry several names on their next line.
        if (k <= 9) {
            // An entity list names no MULTI sections.
            sx_entity e{name, kind};
            e.lithology = kind == sx_line_kind::lith;
            if (kind == sx_line_kind::histogram || kind == sx_line_kind::curve) e.track = 0;
            // From a data file these four kinds start out selected; the others are read only after
            // SelectEntity.
            if (!entity_list)
                e.selected = kind == sx_line_kind::well_column || kind == sx_line_kind::bitmap ||
                             kind == sx_line_kind::orientation || kind == sx_line_kind::edit_text;
            add_entity(std::move(e));
        } else if (!entity_list && (kind == sx_line_kind::multicurve || kind == sx_line_kind::multihistogram) &&
                   at + 1 < lines.size()) {
            const sx_line_kind as =
                kind == sx_line_kind::multicurve ? sx_line_kind::curve : sx_line_kind::histogram;
            // Takes the names line with ++at, so that it is not read as a keyword line, and lists
            // each name as an ordinary curve or histogram.
            for (const std::string& n : sx_quoted_names(lines[++at])) add_entity({n, as, false, false, 0});
        }
    }
    return !entities_.empty();
}

// An unknown entity is ignored. The lithology flag set here decides later whether the section's
// rows go to lithology or stratigraphy. Entities preselected by LoadTemplateLines are not in the
// count.
void TSXImporter::SelectEntity(sx_line_kind kind, const std::string& name, int32_t track, bool lithology)
{
    const auto it = entity_index_.find(sx_entity_key(kind, name));
    if (it == entity_index_.end()) return;
    sx_entity& e = entities_[it->second];
    e.selected = true;
    e.lithology = lithology;
    e.track = track;
    ++selected_count_;
}

void TSXImporter::MapField(const std::string& label, const std::string& field)
{
    // Keeps one entry per label whatever its case, a later mapping replacing the earlier one;
    // edit_text stops at the first match.
    for (auto& [mapped, f] : field_map_)
        if (same_text_ci(mapped, label)) {
            f = field;
            return;
        }
    field_map_.emplace_back(label, field);
}

sx_log TSXImporter::ReadLog(const std::vector<std::string>& lines) const
{
    sx_log log;
    sx_reader r{lines, 0, log, *this};
    while (r.more()) {
        const std::string& line = lines[r.at];
        if (!line.empty() && line[0] == ':') {
            log.comments.push_back(sx_trim(line.substr(1)));
            ++r.at;
            continue;
        }
        std::string keyword, name;
        if (!sx_keyword_line(line, keyword, name)) {
            ++r.at;
            continue;
        }
        const sx_line_kind kind = sx_kind_of_keyword(keyword);
        if (kind == sx_line_kind::end_log) break;
        if (kind == sx_line_kind::setup) {
            r.setup(line);
            ++r.at;
            continue;
        }
        ++r.at;
        sx_line_kind end = sx_line_kind::other;
        if (kind == sx_line_kind::multicurve) {
            end = r.multi(false);
        } else if (kind == sx_line_kind::multihistogram) {
            // Only the first MULTIHISTOGRAM section is read, though the counter runs on for later
            // ones.
            if (log.multihistograms++ == 0) end = r.multi(true);
        } else if (static_cast<int>(kind) <= 9) {
            const sx_entity* e = find_entity(kind, name);
            // An unselected section is not skipped as a block: its rows come through this loop one
            // at a time and are judged like any other line.
            if (!e || !e->selected) continue;
            switch (kind) {
            case sx_line_kind::lith: end = r.lith(*e); break;
            case sx_line_kind::histogram: end = r.histogram(e->name); break;
            case sx_line_kind::curve: end = r.curve(e->name); break;
            case sx_line_kind::symbol_column: end = r.symbols(); break;
            case sx_line_kind::text_column: end = r.texts(); break;
            case sx_line_kind::well_column: end = r.wells(); break;
            case sx_line_kind::bitmap: end = r.bitmaps(); break;
            case sx_line_kind::orientation: end = r.orientation(); break;
            case sx_line_kind::edit_text: r.edit_text(e->name, field_map_); break;
            case sx_line_kind::tadpole: end = r.tadpoles(name); break;
            default: break;
            }
        }
        // An END-LOG that closed a section ends the log too, as its line is already consumed;
        // after an END-DATA the loop goes on with the next section.
        if (end == sx_line_kind::end_log) break;
    }
    return log;
}

std::string TSXImporter::next_free_name(const std::string& name, int n)
{
    // A number after the last '_' is replaced by n: "BH_7" with n 2 gives "BH_2". Any other name
    // gets "_1" whatever n is, so "BH_A" becomes "BH_A_1", and the caller's next round, with n 2,
    // makes it "BH_A_2".
    const size_t underscore = name.find_last_of('_');
    if (underscore != std::string::npos &&
        name.find_first_not_of("0123456789", underscore + 1) == std::string::npos)
        return name.substr(0, underscore + 1) + std::to_string(n);
    return name + "_1";
}
