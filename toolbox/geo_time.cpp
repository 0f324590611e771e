/*
 * Turns the geological time table into units and describes a unit for display. Text from the
 * installed file is cut at fixed columns into a name, an outline level and two ages in years
 * before present, so a unit's start is normally the larger number. A parsed unit can then be
 * turned into labels and a list of events, or into a position on one of the time bars. Events come
 * from two built-in tables, one matched by name and one by date.
 */
#include "toolbox/geo_time.h"

#include <cmath>
#include <sstream>

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "platform/safe_file_write.h"

namespace {

// Events tied to a name rather than to dates; the name is searched for inside a unit's name, with
// case significant.
struct named_events {
    const char* name;
    std::vector<const char*> lines;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Names must match the spelling in the time table file, because a row without a match
// is passed over silently. The two entries without "Period" or "Epoch" match whatever word follows
// them.
const std::vector<named_events>& events_by_name()
{
    static const std::vector<named_events> table = {
        {"Quaternary Period",
         {"- Evolution of homo sapiens.", "- Several glacial ages.",
          "- Making of the Great Lakes, Missouri and Ohio Rivers."}},
        {"Pliocene Epoch",
         {"- Dominance of large carnivores, elephants, and horses.", "- Beginning of Colorado River.",
          "- Creation of basins and ranges within Nevada."}},
        {"Miocene Epoch", {"- Development of bats, horses, monkeys, and whales."}},
        {"Oligocene Epoch", {"- Widespread grazing animals.", "- Abundant grasses."}},
        {"Eocene Epoch", {"- First primitive horses.", "- Beginning of volcanic activity at Yellowstone Park."}},
        {"Paleocene Epoch",
         {"- Rapid development of mammals.", "- First placental mammals.", "- Beginning of Rocky Mountain uplift."}},
        {"Cretaceous Period",
         {"- Extinction of dinosaurs.", "- Development of flowering plants.",
          "- Beginning of lower Mississippi River."}},
        {"Jurassic Period", {"- First birds.", "- First true mammals.", "- Climax of dinosaurs and ammonites."}},
        {"Triassic Period",
         {"- Rapid development in reptiles.", "- First dinosaurs.", "- Abundant cycads and conifers.",
          "- First primitive mammals.", "- Beginning of Atlantic Ocean."}},
        {"Permian Period",
         {"- Development of conifers.", "- Spread of reptiles.",
          "- Extinction of many types of marine animals including trilobites.",
          "- Continental glaciation in southern hemisphere.", "- Climax of Appalachian Mountains."}},
        {"Pennsylvanian",
         {"- Coal-forming forests widespread.", "- First primitive reptiles.", "- Abundant insects.",
          "- Continental glaciation in southern hemisphere."}},
        {"Mississippian",
         {"- Abundant echinoderms.", "- Spreading of fish faunas (sharks) and reptiles.",
          "- Large scale trees and seed ferns."}},
        {"Devonian Period", {"- First amphibians.", "- Abundant fishes.", "- Earliest forests."}},
        {"Silurian Period",
         {"- First terrestrial plants.", "- First terrestrial animals.", "- Appearance of scorpions.",
          "- Crinoids important.", "- First coral reefs."}},
        {"Ordovician Period",
         {"- First vertebrates (primitive fishes).", "- Marine invertebrates dominant.", "- Rise of cephalopods.",
          "- Beginning of making of Appalachian Mountains."}},
        {"Cambrian Period", {"- Marine invertebrate faunas abundant (trilobites and brachiopods predominant)."}},
        {"Precambrian",
         {"- First life forms.", "- Widespread distribution of simple marine plants.",
          "- Continental glaciation during late and middle Pre-Cambrian.", "- Iron formations."}},
    };
    return table;
}

struct dated_event {
    const char* line;
    // Years before present, with from as the younger date and to as the older: an event of 24my to
    // 18my has from 1.8e7 and to 2.4e7, and a from of 0 means it still goes on.
    double from, to;  // a single date has from == to
};

// The dates inside the texts are for display; selection uses the two numbers alone, so a changed
// date has to be edited in both places. Selected events appear in the order of this table.
const std::vector<dated_event>& dated_events()
{
    static const std::vector<dated_event> table = {
        {"- Wisconsinan Glaciation in North America & Baltica (0.075my).", 7.5e4, 7.5e4},
        {"- Illinoian Glaciation in North America & Baltica (0.17my).", 1.7e5, 1.7e5},
        {"- Kansan Glaciation in North America & Baltica (0.48my).", 4.8e5, 4.8e5},
        {"- Nebraskan Glaciation in North America & Baltica (0.8my).", 8e5, 8e5},
        {"- Glaciation in North America & Baltica (1.9my).", 1.9e6, 1.9e6},
        {"- Volcanism in Ethiopia (24my->18my).", 1.8e7, 2.4e7},
        {"- Himalayan Orogeny in India and China (24my->Present).", 0, 2.4e7},
        {"- Columbia River Volcanism in North America (18my->15my).", 1.5e7, 1.8e7},
        {"- Alpine Glaciation in Baltica & Africa (40my->5my).", 5e6, 4e7},
        {"- Glaciation in Antarctica (35my).", 3.5e7, 3.5e7},
        {"- Pyrenean Orogeny in Baltica (55my->45my).", 4.5e7, 5.5e7},
        {"- Volcanism in North Atlantic (58my).", 5.8e7, 5.8e7},
        {"- Andean Orogeny in North America (80my->60my).", 6e7, 8e7},
        {"- Laramide Orogeny in North America (84my->50my).", 5e7, 8.4e7},
        {"- Volcanism in India forms Deccan Traps (65my->63my).", 6.3e7, 6.5e7},
        {"- Sevier Orogeny in North America (140my->80my).", 8e7, 1.4e8},
        {"- Kerguelen Volcanism in India (112my).", 1.12e8, 1.12e8},
        {"- Rajmahal Volcanism in India (110my->100my).", 1e8, 1.1e8},
        {"- Ontong-Java Volcanism (122my).", 1.22e8, 1.22e8},
        {"- Volcanism in South Atlantic between South America & Africa (135my->130my).", 1.3e8, 1.35e8},
        {"- Nevada Orogeny in North America (190my->140my).", 1.4e8, 1.9e8},
        {"- Volcanism/Rifting in Africa & Antarctica (170my->160my).", 1.6e8, 1.7e8},
        {"- Volcanism in Eastern North America (200my->190my).", 1.9e8, 2e8},
        {"- Allegheny Orogeny in North America & Africa (320my->220my).", 2.2e8, 3.2e8},
        {"- Ouachita Orogeny in North America (325my->310my).", 3.1e8, 3.25e8},
        {"- Hercynian Orogeny in Baltica (350my->245my).", 2.45e8, 3.5e8},
        {"- Glaciation in Gondwana (360my).", 3.6e8, 3.6e8},
        {"- Uralian Orogeny in Baltica, Siberia & Kazakhstania (380my->300my).", 3e8, 3.8e8},
        {"- Tasman Orogeny in Australia (380my->250my).", 2.5e8, 3.8e8},
        {"- Antler Orogeny in North America (380my->350my).", 3.5e8, 3.8e8},
        {"- Acadian Orogeny in North America (410my->380my).", 3.8e8, 4.1e8},
        {"- Glaciation in Gondwana (420my).", 4.2e8, 4.2e8},
        {"- Caledonian Orogeny in North America & Baltica (450my->430my).", 4.3e8, 4.5e8},
        {"- Taconic Orogeny in North America & Baltica (460my->440my).", 4.4e8, 4.6e8},
        {"- Early Appalachian Orogeny in North & South America and Antarctica (480my->460my).", 4.6e8, 4.8e8},
        {"- Adelaide Orogeny in Australia (540my->530my).", 5.3e8, 5.4e8},
        {"- Baikalian Orogeny in Siberia (600my->550my).", 5.5e8, 6e8},
        {"- Glaciation in North America, Baltica, Siberia & Australia (650my).", 6.5e8, 6.5e8},
        {"- Grenville Orogeny in North America (1by->880my).", 8.8e8, 1e9},
        {"- Volcanism in Mid Continent Rift of North America (1.2by->900my).", 9e8, 1.2e9},
        {"- Penokean Orogeny in North America (1.76by->1.65by).", 1.65e9, 1.76e9},
        {"- Hudson Orogeny in North America (1.820by->1.640by).", 1.64e9, 1.82e9},
        {"- Planetwide major BIF (banded iron formations) (2.3by->2.1by).", 2.1e9, 2.3e9},
        {"- Algoman Orogeny in North America (2.6by->2.4by)", 2.4e9, 2.6e9},
        {"- Volcanism in Canadian Shield of North America (2.7by->2.5by).", 2.5e9, 2.7e9},
        {"- Volcanism in Pilbara Block of Australia (3.05by->2.7by).", 2.7e9, 3.05e9},
        {"- Volcanism in Baltic Shield of Baltica (3.2by->2.7by).", 2.7e9, 3.2e9},
        {"- Volcanism in Kalahari Craton of Africa (3.3by->2.7by)", 2.7e9, 3.3e9},
    };
    return table;
}

// Columns count from 1. The length test keeps substr from starting beyond the end of the line,
// where it would throw; a line that ends inside the field yields the part that is there.
double age_field(const std::string& line, size_t first_column, size_t width)
{
    if (line.size() < first_column) return 0;
    std::string field = line.substr(first_column - 1, width);
    trim_text(field);
    // The installed table's ages are in the file form ("5.70E8") whatever
    // the locale.
    double value = 0;
    // An infinite or undefined number is turned into 0 as well, so the arithmetic on ages further
    // on works with finite values.
    return read_file_real(field, value) && std::isfinite(value) ? value : 0;
}

std::string years(double value) { return format_real(0, value) + " years."; }

}  // namespace

// Each line read becomes a unit, even an empty one, which gets no name, level 0 and ages of 0. The
// position in the result therefore equals the position of the line in the text.
std::vector<geo_time_unit> parse_geo_time_table(const std::string& text)
{
    std::vector<geo_time_unit> units;
    std::istringstream in(text);
    std::string line;
    while (static_cast<int>(units.size()) < geo_time_line_limit && std::getline(in, line)) {
        // With Windows line ends getline leaves the carriage return in place. The trimming of the
        // name removes blanks and tabs only, so it would stay at the end of a short line's name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        geo_time_unit unit;
        // For a line shorter than 37 characters substr takes what there is. Trailing blanks go
        // first, so a line of blanks becomes an empty name of level 0 instead of a deeply indented
        // one.
        std::string name = line.substr(0, 37);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        size_t indent = 0;
        while (indent < name.size() && (name[indent] == ' ' || name[indent] == '\t')) ++indent;
        // A tab counts as one level, just like a blank: two leading blanks, or a blank and a tab,
        // give level 2.
        unit.level = static_cast<int>(indent);
        unit.name = name.substr(indent);
        // Six characters just hold an age such as "5.70E8". Column 44 lies between the two ages
        // and is not read.
        unit.start = age_field(line, 38, 6);
        unit.end = age_field(line, 45, 6);
        units.push_back(std::move(unit));
    }
    return units;
}

// The units are cleared before the search, so a failure does not leave an earlier table behind. A
// file that can be read but is empty gives true with no units.
bool read_geo_time_table(std::vector<geo_time_unit>& units)
{
    std::string text;
    units.clear();
    const std::string found = find_file_ignoring_case(program_folder, "Tables/geo_time.txt");
    if (found.empty() || !read_whole_file(found, text)) return false;
    units = parse_geo_time_table(text);
    return true;
}

// Builds the labels and then collects events, those found by name before those found by date. The
// duration is start minus end, so a unit from 208 to 144 million years ago lasts 64 million years.
geo_time_view describe_geo_time_unit(const geo_time_unit& unit)
{
    geo_time_view view;
    view.caption = unit.name;
    // Dots go before the trimming, since removing them can leave blanks at the ends of the
    // caption.
    std::erase(view.caption, '.');
    trim_text(view.caption);
    view.from = years(unit.start);
    // The rounded text is compared, not the number, so an end that would print as 0 years reads
    // "Present". That includes a missing or unreadable age, which the parser stores as 0.
    const std::string end = format_real(0, unit.end);
    view.to = end == "0" ? "Present" : end + " years.";
    view.duration = years(unit.start - unit.end);
    // Searches the full name, not the caption, and does not stop at the first match: a name
    // containing two table names gets the events of both.
    for (const named_events& row : events_by_name())
        if (unit.name.find(row.name) != std::string::npos) view.events.insert(view.events.end(), row.lines.begin(), row.lines.end());
    // Both limits count as inside, so an event dated exactly on a boundary is listed for the units
    // on either side of it.
    auto inside = [&unit](double x) { return unit.end <= x && x <= unit.start; };
    // One of the two dates inside the unit is enough. The Laramide Orogeny, 84my to 50my, is
    // listed for a unit from 144my to 66.4my through its older date and for one from 66.4my to the
    // present through its younger date.
    for (const dated_event& row : dated_events())
        if (inside(row.from) || inside(row.to)) view.events.emplace_back(row.line);
    return view;
}

// The left edge of a bar stands for its span in years ago and the right edge for the present. On
// the Cenozoic bar, 664 wide, a unit from 33.2 to 16.6 million years ago starts at 332 and ends at
// 498, which gives a width of 166. The bar number indexes time_bars directly and must be 0 to 2.
bar_highlight highlight_on_bar(int bar, const geo_time_unit& unit, int bar_left, int bar_width)
{
    const double span = time_bars[bar].span;
    // A unit that starts exactly at the span passes and begins at the left edge. The first bar is
    // exempt from the test, so it returns a highlight even for a unit with an older start.
    if (bar > 0 && unit.start > span) return {};
    // The distance from the left edge to the start stays unrounded, so the width below is rounded
    // once, after the subtraction.
    const double e = (span - unit.start) / span * bar_width;
    return {bar_left + static_cast<int>(std::lround(e)),
            static_cast<int>(std::lround((span - unit.end) / span * bar_width - e))};
}
