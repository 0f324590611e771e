#include "commands/options_model.h"

#include "core/number_text.h"
#include "core/settings_store.h"

namespace {
option_name_sources g_names;

std::string read_text(const MenuItemRecord& item, const std::string& default_text)
{
    return settings_store ? settings_store->read_string(item.section, item.key, default_text) : default_text;
}

int read_int(const std::string& section, const std::string& key, int default_value)
{
    return settings_store ? settings_store->read_integer(section, key, default_value) : default_value;
}
} // namespace

option_name_sources& option_name_hooks() { return g_names; }

bool options_model::load(const std::string& menu_name, std::vector<std::string> title_row)
{
    return load(load_menu_definition(menu_name), std::move(title_row));
}

bool options_model::load(const menu_definition& definition, std::vector<std::string> title_row)
{
    definition_ = definition;
    title_row_ = std::move(title_row);
    std::string name = definition_.header;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    menu_header_ = "[" + upper_case(name) + "]";
    read_values();
    input_boxes_.clear();
    output_boxes_.clear();
    for (const auto& box : definition_.input_columns)
        input_boxes_.push_back({box, read_int(box.section, box.key, box.default_column)});
    for (const auto& box : definition_.output_columns)
        output_boxes_.push_back({box, read_int(box.section, box.key, box.default_column)});
    return definition_.complete;
}

void options_model::read_values()
{
    // The records hold the menu file's defaults; a stored value wins.
    bool strat_cache_loaded = false;
    for (MenuItemRecord& item : definition_.items) {
        switch (item.kind) {
        case MenuItemKind::ANGLE:
            item.real_value = str_to_real_def(read_text(item, format_real(2, item.real_value)), undefined_value);
            break;
        case MenuItemKind::REAL:
        case MenuItemKind::UREAL:
            item.real_value = str_to_real_def(read_text(item, format_real(6, item.real_value)), undefined_value);
            break;
        case MenuItemKind::BCHOICE:
        case MenuItemKind::CHOICE:
            item.current_value = read_int(item.section, item.key, item.current_value);
            item.checked = item.choice_number == item.current_value;
            break;
        case MenuItemKind::BOOLEAN:
            if (settings_store) item.checked = settings_store->read_bool(item.section, item.key, item.checked);
            break;
        case MenuItemKind::STRAT:
            if (!strat_cache_loaded && g_names.load_strat_type_cache) g_names.load_strat_type_cache();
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
            item.text_value = read_text(item, item.text_value);
            TPatternFillRec p;
            parse_pattern(item.text_value, p);
            item.integer_value = p.number;
            item.real_value = p.density;
            item.pattern_background = p.background;
            item.pattern_foreground = p.foreground;
            item.choice_number = p.thickness;
            break;
        }
        case MenuItemKind::SYMBOL: {
            item.text_value = read_text(item, item.text_value);
            int32_t number = 14, colour = 0;
            parse_symbol(item.text_value, number, colour);
            item.choice_number = number;
            item.current_value = colour;
            break;
        }
        case MenuItemKind::HELP:
        case MenuItemKind::BLANK:
        case MenuItemKind::SPECIAL:
            break;
        }
    }
}

std::string options_model::window_caption() const
{
    return definition_.found ? definition_.caption + " ..." : std::string("TreeForm");
}

std::string options_model::expand_hint() const
{
    return "Expand All: Show all (" + int_to_text_grouped(static_cast<int64_t>(definition_.items.size())) +
           ") menu options.";
}

std::string options_model::column_title(int column) const
{
    return column >= 0 && column < static_cast<int>(title_row_.size()) ? title_row_[column] : std::string();
}

std::string options_model::node_text(int i) const
{
    const MenuItemRecord& item = definition_.items.at(static_cast<size_t>(i));
    const std::string& c = item.caption;
    auto name_of = [](const std::function<std::string(int)>& f, int id) { return f ? f(id) : std::string(); };
    switch (item.kind) {
    case MenuItemKind::ANGLE: return c + ": " + format_real(2, item.real_value);
    case MenuItemKind::REAL:
    case MenuItemKind::UREAL: return c + ": " + format_real(6, item.real_value);
    case MenuItemKind::CM: return c + ": " + int_to_text(item.integer_value);
    case MenuItemKind::INTEGER:
    case MenuItemKind::UINT: return c + ": " + int_to_text_grouped(item.integer_value);
    case MenuItemKind::COLUMN: return c + ": " + column_title(item.integer_value);
    case MenuItemKind::ITRACK: return c + ": " + name_of(g_names.interval_type_name, item.integer_value);
    case MenuItemKind::PTRACK: return c + ": " + name_of(g_names.point_type_name, item.integer_value);
    case MenuItemKind::STRAT: return c + ": " + name_of(g_names.strat_type_name, item.integer_value);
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
        if (f.angle >= 0) t += " [Angle=" + int_to_text(f.angle) + "]";
        return t;
    }
    case MenuItemKind::FONT3D: {
        TFont3DRec f;
        parse_font_3d(item.text_value, f);
        return c + ": [Name=" + f.name.str() + "] [Size=" + int_to_text_grouped(f.size) + "] [Color=" +
               int_to_text_grouped(f.colour) + "]";
    }
    case MenuItemKind::COLOR: return c + ": XXX";
    case MenuItemKind::LTYPE: return c + ": XXXXX";
    case MenuItemKind::PATTERN: return c + ":" + std::string(12, ' ');
    case MenuItemKind::SYMBOL: return c + ": XX";
    case MenuItemKind::HELP:
    case MenuItemKind::BLANK:
    case MenuItemKind::BOOLEAN:
    case MenuItemKind::BCHOICE:
    case MenuItemKind::CHOICE:
    case MenuItemKind::SPECIAL: break;
    }
    std::string t = c;
    trim_text(t);
    return t;
}

void options_model::split_node_text(const std::string& text, std::string& caption_part, std::string& value_part)
{
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        caption_part = text;
        value_part.clear();
        return;
    }
    const size_t cut = std::min(text.size(), colon + 2);
    caption_part = text.substr(0, cut);
    value_part = text.substr(cut);
}

void options_model::check_radio(int i)
{
    MenuItemRecord& item = definition_.items.at(static_cast<size_t>(i));
    const std::vector<int>& siblings =
        item.parent >= 0 ? definition_.items[static_cast<size_t>(item.parent)].children : definition_.top_level;
    for (int s : siblings) definition_.items[static_cast<size_t>(s)].checked = false;
    item.checked = true;
}
