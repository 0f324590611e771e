/*
 * Joins a menu definition with the settings store and answers questions about the result. Loading
 * copies the definition, replaces its defaults by stored values and sets up the column boxes;
 * after that the item records themselves are the working state. Node texts, the file check, the
 * summary and the writing back read those records and boxes, and radio marks are changed in them.
 * Nothing reaches the store until write_values runs. Several kinds reuse general record fields for
 * their own parts, so the reading, writing and text methods must agree on which field holds what.
 */
#include "commands/options_model.h"

#include <cctype>
#include <cmath>
#include <filesystem>

#include "commands/command_services.h"
#include "commands/strat_type_cache.h"
#include "core/number_text.h"
#include "core/settings_store.h"

namespace {
// Without a settings store the default passes through unchanged, so a menu can still be loaded and
// shown with the values of its file.
std::string read_text(const MenuItemRecord& item, const std::string& default_text)
{
    return settings_store ? settings_store->read_string(item.section, item.key, default_text) : default_text;
}

int read_int(const std::string& section, const std::string& key, int default_value)
{
    return settings_store ? settings_store->read_integer(section, key, default_value) : default_value;
}

// The words of a column item's caption that a title may name ("Strike or
// Trend Column": strike, trend), with the usual other names of the map
// axes, lower case.
std::vector<std::string> column_caption_words(const std::string& caption)
{
    std::vector<std::string> words;
    std::string word;
    // Ends the word collected so far and keeps it unless it is empty or a filler word. Clearing it
    // in either case lets runs of separators pass without producing empty words.
    const auto take = [&words, &word] {
        if (!word.empty() && word != "column" && word != "or" && word != "and" && word != "of" && word != "the")
            words.push_back(word);
        word.clear();
    };
    for (char c : caption) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else
            take();
    }
    // A caption that ends in a letter or digit has no separator after it, so its last word is
    // taken here.
    take();
    // The axis names are added only when the letter is the sole word left: "X Column" gives x,
    // easting, east, while "X Offset" gives just x and offset.
    if (words.size() == 1 && words[0] == "x") words.insert(words.end(), {"easting", "east"});
    if (words.size() == 1 && words[0] == "y") words.insert(words.end(), {"northing", "north"});
    return words;
}

// The first column (1 on) whose title, lower case, is one of the words or
// begins with one followed by a blank or "(" ("Dip (deg)"); 0 for none.
int column_named_by(const std::vector<std::string>& titles, const std::vector<std::string>& words)
{
    // Entry 0 is skipped because 0 is the answer for no match. The columns form the outer loop, so
    // the leftmost matching column wins, whatever the order of the words.
    for (size_t column = 1; column < titles.size(); ++column) {
        std::string title;
        for (char c : titles[column]) title += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        trim_text(title);
        for (const std::string& w : words)
            if (title == w || (title.rfind(w, 0) == 0 && (title[w.size()] == ' ' || title[w.size()] == '(')))
                return static_cast<int>(column);
    }
    return 0;
}
// A real of the dialog's tree: six decimals, but a magnitude of 1e15 and
// more (the null value -1e27) in exponent form, "-1E27", rather than 40
// digits; the locale's decimal separator either way.
std::string option_real_text(double value)
{
    // Infinities and NaN also take this way, so the exponent form below sees finite values only.
    if (!std::isfinite(value) || std::fabs(value) < 1e15) return format_real(6, value);
    std::string text = upper_case(format_real_significant(6, value));
    // The exponent is shown without a plus sign, so 1E+20 reads 1E20; a minus sign stays.
    remove_chars(text, "+");
    return text;
}
} // namespace

std::string option_define_line(const MenuItemRecord& item) { return "DEFINE: " + item.section + " " + item.key; }

// Cuts a text to menu_text_length characters, counting UTF-8 characters and not bytes. A text of
// 255 two-byte characters, 510 bytes, is returned whole.
std::string cut_option_text(const std::string& text)
{
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. The cut below
        // therefore falls on the first byte of the 256th character and cannot split one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen == menu_text_length) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// A PATTERN item has fields of its own for the two colours only; number, density and thickness sit
// in integer_value, real_value and choice_number. This and set_item_pattern are inverses and must
// change together.
TPatternFillRec item_pattern(const MenuItemRecord& item)
{
    TPatternFillRec p;
    p.number = item.integer_value;
    p.density = item.real_value;
    p.background = item.pattern_background;
    p.foreground = item.pattern_foreground;
    p.thickness = item.choice_number;
    return p;
}

void set_item_pattern(MenuItemRecord& item, const TPatternFillRec& p)
{
    item.integer_value = p.number;
    item.real_value = p.density;
    item.pattern_background = p.background;
    item.pattern_foreground = p.foreground;
    item.choice_number = p.thickness;
}

// Reads the block from the installed menu file and hands it to the other overload, which does the
// work.
bool options_model::load(const std::string& menu_name, std::vector<std::string> title_row)
{
    return load(load_menu_definition(menu_name), std::move(title_row));
}

// Replaces everything held from an earlier load. The title row is indexed by column number, so its
// entry 0 belongs to no column that can be proposed.
bool options_model::load(const menu_definition& definition, std::vector<std::string> title_row)
{
    definition_ = definition;
    title_row_ = std::move(title_row);
    // Brackets are taken off before upper-casing and put back after, so a header with or without
    // them ends in the same bracketed form.
    std::string name = definition_.header;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    menu_header_ = "[" + upper_case(name) + "]";
    read_values();
    // A column that was never chosen is proposed by its title where a
    // title names what the item asks for, rather than by position.
    for (MenuItemRecord& item : definition_.items)
        if (item.kind == MenuItemKind::COLUMN && !(settings_store && settings_store->value_exists(item.section, item.key)))
            if (const int named = column_named_by(title_row_, column_caption_words(item.caption)))
                item.integer_value = named;
    // The boxes are emptied first, as a second load would otherwise append to those of the first.
    // They take the stored column or the file's default; the proposal by title is made for COLUMN
    // items only.
    input_boxes_.clear();
    output_boxes_.clear();
    for (const auto& box : definition_.input_columns)
        input_boxes_.push_back({box, read_int(box.section, box.key, box.default_column)});
    for (const auto& box : definition_.output_columns)
        output_boxes_.push_back({box, read_int(box.section, box.key, box.default_column)});
    // False means that the block was not read to its end line. The items and boxes that were read
    // are loaded all the same.
    return definition_.complete;
}

// Passes each record's present value as the default of the store's read, so a setting that is
// missing leaves the file's default in place. It must run on a fresh copy of the definition for
// that to hold.
void options_model::read_values()
{
    // A real of the settings file: the file form (or an older build's
    // decimal comma), the undefined value for any other text.
    const auto stored_real = [](const std::string& text) {
        double v = 0;
        return ini_store::real_from_text(text, v) ? v : undefined_value;
    };
    // The records hold the menu file's defaults; a stored value wins.
    bool strat_cache_loaded = false;
    for (MenuItemRecord& item : definition_.items) {
        switch (item.kind) {
        case MenuItemKind::ANGLE:
            // The default travels as text and is parsed back, so it is cut to the decimals given
            // here: with nothing stored, an angle of 45.678 becomes 45.68. REAL and UREAL keep six
            // decimals.
            item.real_value = stored_real(read_text(item, format_file_real(2, item.real_value)));
            break;
        case MenuItemKind::REAL:
        case MenuItemKind::UREAL:
            item.real_value = stored_real(read_text(item, format_file_real(6, item.real_value)));
            break;
        case MenuItemKind::BCHOICE:
        case MenuItemKind::CHOICE:
            // The items of one choice share a section and key and differ in choice_number. With 2
            // stored, the items numbered 1, 2 and 3 come out unchecked, checked and unchecked.
            item.current_value = read_int(item.section, item.key, item.current_value);
            item.checked = item.choice_number == item.current_value;
            break;
        case MenuItemKind::BOOLEAN:
            if (settings_store) item.checked = settings_store->read_bool(item.section, item.key, item.checked);
            break;
        case MenuItemKind::STRAT:
            // The cache is loaded at the first STRAT item and once per call, so a menu without
            // such items does not load it. The case then goes on to read the integer like the
            // kinds below.
            if (!strat_cache_loaded) load_strat_type_cache();
            strat_cache_loaded = true;
            [[fallthrough]];
        case MenuItemKind::CM:
        case MenuItemKind::COLUMN:
        case MenuItemKind::INTEGER:
        case MenuItemKind::ITRACK:
        case MenuItemKind::PTRACK:
        case MenuItemKind::UINT:
            item.integer_value = read_int(item.section, item.key, item.integer_value);
            break;
        case MenuItemKind::COLOR:
            item.colour = read_int(item.section, item.key, item.colour);
            break;
        case MenuItemKind::FOLDER:
        case MenuItemKind::FONTNAME:
        case MenuItemKind::FONT2D:
        case MenuItemKind::FONT3D:
        case MenuItemKind::INPUT:
        case MenuItemKind::INPICT:
        case MenuItemKind::LTYPE:
        case MenuItemKind::OUTPUT:
        case MenuItemKind::OUTPICT:
        case MenuItemKind::STRING:
        case MenuItemKind::TABLE:
        case MenuItemKind::FPICK:
            item.text_value = read_text(item, item.text_value);
            break;
        case MenuItemKind::PATTERN: {
            // The text is kept as read, but the fields set from it are what write_values and the
            // summary use. A change to the pattern must go through set_item_pattern; changing
            // text_value alone is not written.
            item.text_value = read_text(item, item.text_value);
            TPatternFillRec p;
            parse_pattern(item.text_value, p);
            set_item_pattern(item, p);
            break;
        }
        case MenuItemKind::SYMBOL: {
            item.text_value = read_text(item, item.text_value);
            // A SYMBOL item holds its number in choice_number and its colour in current_value,
            // which for the choice kinds mean something else. The values here are what the parser
            // starts from.
            int32_t number = 14, colour = 0;
            parse_symbol(item.text_value, number, colour);
            item.choice_number = number;
            item.current_value = colour;
            break;
        }
        case MenuItemKind::HELP:
        case MenuItemKind::BLANK:
        // SPECIAL items name a section and key, yet no value is read for them here, and
        // write_values passes over them too.
        case MenuItemKind::SPECIAL:
            break;
        }
    }
}

std::string options_model::window_caption() const
{
    // The fixed caption stands in when the file has no such block. The summary's title line uses
    // the same text.
    return definition_.found ? definition_.caption + " ..." : std::string("TreeForm");
}

std::string options_model::expand_hint() const
{
    // The count takes in every record, with the BLANK and HELP items and those inside collapsed
    // nodes.
    return "Expand All: Show all (" + int_to_text_grouped(static_cast<int64_t>(definition_.items.size())) +
           ") menu options.";
}

std::string options_model::column_title(int column) const
{
    // A column number outside the title row, as a stale setting may hold, gives an empty title
    // instead of an access past the end.
    return column >= 0 && column < static_cast<int>(title_row_.size()) ? title_row_[column] : std::string();
}

// Builds the line of one tree node: the caption, then ": " and the value for kinds that show one.
// split_node_text relies on this form, and check_nodes puts the text into its messages. An index
// out of range throws std::out_of_range.
std::string options_model::node_text(int i) const
{
    const MenuItemRecord& item = definition_.items.at(static_cast<size_t>(i));
    const std::string& c = item.caption;
    // The name sources are hooks that may be unset; the node then shows its caption with an empty
    // value.
    auto name_of = [](const std::function<std::string(int)>& f, int id) { return f ? f(id) : std::string(); };
    const option_name_sources& names = command_hooks().option_names;
    switch (item.kind) {
    case MenuItemKind::ANGLE: return c + ": " + format_real(2, item.real_value);
    case MenuItemKind::REAL:
    case MenuItemKind::UREAL: return c + ": " + option_real_text(item.real_value);
    case MenuItemKind::CM: return c + ": " + int_to_text(item.integer_value);
    case MenuItemKind::INTEGER:
    case MenuItemKind::UINT: return c + ": " + int_to_text_grouped(item.integer_value);
    case MenuItemKind::COLUMN: return c + ": " + column_title(item.integer_value);
    case MenuItemKind::ITRACK: return c + ": " + name_of(names.interval_type_name, item.integer_value);
    case MenuItemKind::PTRACK: return c + ": " + name_of(names.point_type_name, item.integer_value);
    case MenuItemKind::STRAT: return c + ": " + strat_type_name_of_id(item.integer_value);
    case MenuItemKind::FOLDER:
    case MenuItemKind::FONTNAME:
    case MenuItemKind::FPICK:
    case MenuItemKind::INPUT:
    case MenuItemKind::INPICT:
    case MenuItemKind::OUTPUT:
    case MenuItemKind::OUTPICT:
    case MenuItemKind::STRING:
    case MenuItemKind::TABLE: return c + ": " + item.text_value;
    case MenuItemKind::FONT2D: {
        TFont2DRec f;
        parse_font_2d(item.text_value, f);
        std::string t = c + ": [Size=" + format_real(6, f.height) + "] [Color=" + int_to_text_grouped(f.colour) + "]";
        // A negative angle means that none is shown, so the part is left out rather than written
        // as a number.
        if (f.angle >= 0) t += " [Angle=" + int_to_text(f.angle) + "]";
        return t;
    }
    case MenuItemKind::FONT3D: {
        TFont3DRec f;
        parse_font_3d(item.text_value, f);
        return c + ": [Name=" + f.name.str() + "] [Size=" + int_to_text_grouped(f.size) + "] [Color=" +
               int_to_text_grouped(f.colour) + "]";
    }
    // The value is not spelled out for these kinds: fixed filler text takes its place, so the node
    // text stays the same whatever colour, line type, pattern or symbol is set.
    case MenuItemKind::COLOR: return c + ": XXX";
    case MenuItemKind::LTYPE: return c + ": XXXXX";
    // With one blank counted to the caption part by split_node_text, 11 of the 12 blanks remain as
    // the value part.
    case MenuItemKind::PATTERN: return c + ":" + std::string(12, ' ');
    case MenuItemKind::SYMBOL: return c + ": XX";
    case MenuItemKind::HELP:
    case MenuItemKind::BLANK:
    case MenuItemKind::BOOLEAN:
    case MenuItemKind::BCHOICE:
    case MenuItemKind::CHOICE:
    case MenuItemKind::SPECIAL: break;
    }
    // Kinds without a value in the text end up here and show the caption alone, trimmed.
    std::string t = c;
    trim_text(t);
    return t;
}

// Splits at the first colon and leaves the character after it with the caption: "Dip: 30.00" gives
// "Dip: " and "30.00". A text without a colon is all caption.
void options_model::split_node_text(const std::string& text, std::string& caption_part, std::string& value_part)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        caption_part = text;
        value_part.clear();
        return;
    }
    // The minimum covers a colon that is the last character, where colon + 2 would lie past the
    // end and substr would throw.
    const size_t cut = std::min(text.size(), colon + 2);
    caption_part = text.substr(0, cut);
    value_part = text.substr(cut);
}

// Marks one item and clears all others under the same parent, or at the top level when it has
// none.
void options_model::check_radio(int i)
{
    MenuItemRecord& item = definition_.items.at(static_cast<size_t>(i));
    const std::vector<int>& siblings =
        item.parent >= 0 ? definition_.items[static_cast<size_t>(item.parent)].children : definition_.top_level;
    // The item is among its own siblings and is cleared with them, so its mark has to be set after
    // the loop.
    for (int s : siblings) definition_.items[static_cast<size_t>(s)].checked = false;
    item.checked = true;
}

namespace {
bool is_file_kind(MenuItemKind k)
{
    return k == MenuItemKind::INPUT || k == MenuItemKind::TABLE || k == MenuItemKind::INPICT;
}

bool is_output_kind(MenuItemKind k) { return k == MenuItemKind::OUTPUT || k == MenuItemKind::OUTPICT; }

// The kinds whose mark decides whether check_nodes looks at their children.
bool carries_mark(MenuItemKind k)
{
    return k == MenuItemKind::BOOLEAN || k == MenuItemKind::BCHOICE || k == MenuItemKind::CHOICE;
}

} // namespace

// Walks the tree from the top level and stops at the first failure. Only then are failing_item and
// message set; on success they keep what the caller put in.
bool options_model::check_file_items(int& failing_item, std::string& message) const
{
    return check_nodes(definition_.top_level, failing_item, message);
}

bool options_model::check_nodes(const std::vector<int>& nodes, int& failing_item, std::string& message) const
{
    namespace fs = std::filesystem;
    for (int i : nodes) {
        const MenuItemRecord& item = definition_.items[static_cast<size_t>(i)];
        const std::string text = node_text(i);
        if (is_file_kind(item.kind)) {
            std::error_code ec;
            // A wildcard fails like a missing file, since the item has to name one existing file.
            // The error_code overload turns a failed lookup into false instead of an exception.
            if (item.text_value.find('*') != std::string::npos || !fs::is_regular_file(item.text_value, ec)) {
                const char* what = item.kind == MenuItemKind::TABLE    ? "table "
                                   : item.kind == MenuItemKind::INPICT ? "picture "
                                                                       : "file ";
                message = std::string("The ") + what + text + " does not exist.";
                failing_item = i;
                return false;
            }
        } else if (is_output_kind(item.kind)) {
            // The folder is the text before the last '/'; a name without one has an empty folder
            // and fails the check.
            const auto slash = item.text_value.find_last_of('/');
            const std::string folder = slash == std::string::npos ? std::string() : item.text_value.substr(0, slash);
            std::error_code ec;
            // The check has a side effect: a missing folder is created. create_directory makes one
            // level only, so for "a/b/c.txt" the folder b is made if a exists, and the check fails
            // if it does not.
            const bool present = !folder.empty() && (fs::is_directory(folder, ec) || fs::create_directory(folder, ec));
            if (!present) {
                message = "The directory " + folder + " does not exist.";
                failing_item = i;
                return false;
            }
            if (item.text_value.find('*') != std::string::npos) {
                message = "The " + text + " cannot use the wildcard '*'.";
                failing_item = i;
                return false;
            }
            continue;  // an output item's children are not visited
        }
        // Children of an unchecked option or choice are skipped, so a missing file under an
        // alternative that is not in use does not block the dialog. Kinds without a mark always
        // have their children checked.
        if (!item.children.empty() && (!carries_mark(item.kind) || item.checked))
            if (!check_nodes(item.children, failing_item, message)) return false;
    }
    return true;
}

// Stores the boxes first and the items after them, so where a box and an item share a setting, the
// item's value is the one that stays.
void options_model::write_values() const
{
    if (!settings_store) return;
    ini_store& store = *settings_store;
    for (const auto* side : {&input_boxes_, &output_boxes_})
        for (const column_box_state& b : *side) store.write_integer(b.box.section, b.box.key, b.column);
    for (const MenuItemRecord& item : definition_.items) {
        const std::string& s = item.section;
        const std::string& k = item.key;
        switch (item.kind) {
        case MenuItemKind::ANGLE:
        case MenuItemKind::REAL:
        case MenuItemKind::UREAL: write_setting_real(s, k, item.real_value); break;
        case MenuItemKind::BCHOICE:
            // Only the item numbered 1 writes, its mark being the value of the whole group. The
            // others share its key and would overwrite it.
            if (item.choice_number == 1) store.write_bool(s, k, item.checked);
            break;
        case MenuItemKind::BOOLEAN: store.write_bool(s, k, item.checked); break;
        case MenuItemKind::CHOICE:
            // Just the checked item writes its number. When no item of the group is checked, the
            // stored value is left as it was.
            if (item.checked) store.write_integer(s, k, item.choice_number);
            break;
        case MenuItemKind::CM:
        case MenuItemKind::COLUMN:
        case MenuItemKind::INTEGER:
        case MenuItemKind::ITRACK:
        case MenuItemKind::PTRACK:
        case MenuItemKind::STRAT:
        case MenuItemKind::UINT: store.write_integer(s, k, item.integer_value); break;
        case MenuItemKind::COLOR: store.write_integer(s, k, item.colour); break;
        case MenuItemKind::PATTERN: store.write_string(s, k, pattern_to_text(item_pattern(item))); break;
        case MenuItemKind::SYMBOL: store.write_string(s, k, ints_to_slash_text(item.choice_number, item.current_value)); break;
        case MenuItemKind::BLANK:
        case MenuItemKind::SPECIAL:
        case MenuItemKind::HELP: break;
        // Takes the kinds whose value is their plain text. A kind newly added to the enum also
        // lands here and stores text_value until it gets a case of its own.
        default: store.write_string(s, k, item.text_value); break;
        }
    }
}

// Writes the loaded menu in one of two forms: with kcl, DEFINE lines of section, key and value;
// otherwise a listing to read, with captions and dotted leaders. with_variables has an effect on
// the listing only. Lines end in CR LF.
std::string options_model::menu_summary_text(bool kcl, bool with_variables) const
{
    std::string out = "\r\nMenu Title = \"" + window_caption() + "\"\r\n\r\n";
    auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    if (kcl) {
        for (const auto* side : {&input_boxes_, &output_boxes_})
            for (const column_box_state& b : *side)
                line("DEFINE: " + b.box.section + " " + b.box.key + " " + int_to_text(b.column));
    } else {
        auto boxes = [&](const std::vector<column_box_state>& side, const char* heading) {
            if (side.empty()) return;
            line(heading);
            for (const column_box_state& b : side)
                line("   " + b.box.caption + " = " + column_title(b.column) + " (Column #" +
                     int_to_text_grouped(b.column) + ")");
        };
        boxes(input_boxes_, "Input Columns:");
        boxes(output_boxes_, "Output Columns:");
    }
    for (const MenuItemRecord& item : definition_.items) {
        // DEFINE lines take plain digits and the file form of reals, without grouping or the
        // locale's separator; the listing takes the display forms.
        const auto digits = [kcl](int64_t v) { return kcl ? int_to_text(v) : int_to_text_grouped(v); };
        const auto real = [kcl](int d, double v) {
            return kcl ? format_file_real(d, v) : format_real(d, v);
        };
        std::string value;
        bool has_line = true;
        switch (item.kind) {
        // Angles get three decimals here, against two in the tree.
        case MenuItemKind::ANGLE: value = real(3, item.real_value); break;
        case MenuItemKind::REAL:
        case MenuItemKind::UREAL: value = real(6, item.real_value); break;
        case MenuItemKind::BCHOICE:
            // As in write_values, the item numbered 1 speaks for the group. The others appear in
            // the listing with an empty value and have no DEFINE line.
            if (item.choice_number == 1) value = item.checked ? "True" : "False";
            else has_line = !kcl;
            break;
        case MenuItemKind::BOOLEAN: value = item.checked ? "True" : "False"; break;
        case MenuItemKind::CHOICE:
            // A DEFINE line for each choice would set the same key several times, so only the
            // checked one gets a line.
            if (kcl && !item.checked) has_line = false;
            value = digits(item.choice_number);
            break;
        case MenuItemKind::CM:
        case MenuItemKind::COLUMN:
        case MenuItemKind::INTEGER:
        case MenuItemKind::ITRACK:
        case MenuItemKind::PTRACK:
        case MenuItemKind::STRAT:
        case MenuItemKind::UINT: value = digits(item.integer_value); break;
        case MenuItemKind::COLOR: value = digits(item.colour); break;
        case MenuItemKind::PATTERN: {
            const TPatternFillRec p = item_pattern(item);
            value = pattern_to_text(p);
            break;
        }
        case MenuItemKind::SYMBOL: value = ints_to_slash_text(item.choice_number, item.current_value); break;
        case MenuItemKind::BLANK:
        case MenuItemKind::SPECIAL:
        // Without a value to define, these kinds appear in the listing alone, by their captions.
        case MenuItemKind::HELP: has_line = !kcl; break;
        default: value = item.text_value; break;
        }
        if (!has_line) continue;
        if (kcl) {
            line("DEFINE: " + item.section + " " + item.key + " " + value);
            continue;
        }
        // One blank per tree level indents the caption. The indent counts in the label's length
        // below, so values line up across depths.
        std::string label = std::string(static_cast<size_t>(item.depth), ' ') + item.caption;
        const int limit = item.kind == MenuItemKind::BLANK ? 0 : 35;
        std::string text = label + " ";
        const int length = static_cast<int>(label.size());
        // A label of 10 bytes gets 26 dots and one of 35 gets a single dot; both values start
        // after 38 characters. A longer label gets no dots and pushes its value to the right. The
        // length is in bytes, so accented letters shift the column.
        if (length <= limit) text += std::string(static_cast<size_t>(limit - length + 1), '.');
        text += " " + value;
        if (with_variables && item.kind != MenuItemKind::BLANK) text += " (" + item.section + "," + item.key + ")";
        line(text);
    }
    return out;
}
