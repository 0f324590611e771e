/*
 * Turns one menu block into editable option items and pushes changes into the settings store as
 * they happen. Loading hands the definition to an options_model, which owns the items and their
 * values; the rest works on those records by index, so a load must come first and indexes from an
 * earlier load no longer apply. A click runs edit_item, which lets a caller-supplied editor change
 * the record in place, while a check box or radio button runs set_mark. Both use write_through,
 * which picks the stored type by the item's kind.
 */
#include "commands/tree_frame_model.h"

#include <system_error>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"

namespace {
struct frame_code {
    MenuItemKind kind;
    int code;
};
// Kinds left out of this table get 0 from frame_item_code, and since no entry uses 0,
// frame_item_kind rejects that code.
constexpr frame_code frame_codes[] = {
    {MenuItemKind::ANGLE, 1},    {MenuItemKind::BCHOICE, 2}, {MenuItemKind::BLANK, 4},   {MenuItemKind::BOOLEAN, 5},
    {MenuItemKind::CHOICE, 6},   {MenuItemKind::COLOR, 9},   {MenuItemKind::FONT2D, 13}, {MenuItemKind::FONT3D, 14},
    {MenuItemKind::INTEGER, 16}, {MenuItemKind::ITRACK, 17}, {MenuItemKind::LTYPE, 18},  {MenuItemKind::PATTERN, 20},
    {MenuItemKind::PTRACK, 22},  {MenuItemKind::REAL, 23},   {MenuItemKind::STRING, 25}, {MenuItemKind::TABLE, 29},
    {MenuItemKind::UREAL, 32},
};

bool is_radio(MenuItemKind k) { return k == MenuItemKind::BCHOICE || k == MenuItemKind::CHOICE; }
bool has_mark(MenuItemKind k) { return k == MenuItemKind::BOOLEAN || is_radio(k); }

} // namespace

int frame_item_code(MenuItemKind kind)
{
    for (const frame_code& c : frame_codes)
        if (c.kind == kind) return c.code;
    return 0;
}

bool frame_item_kind(int code, MenuItemKind& kind)
{
    for (const frame_code& c : frame_codes) {
        if (c.code == code) {
            kind = c.kind;
            return true;
        }
    }
    return false;
}

bool tree_frame_model::load(const std::string& block_name)
{
    try {
        return load(menu_definition_file::read(menu_definition_file_name()), block_name);
    } catch (const std::system_error& e) {
        message_box(dialog_kind::error, e.what());
        return load(menu_definition{});
    }
}

bool tree_frame_model::load(const menu_definition_file& file, const std::string& block_name)
{
    return load(read_frame_block(file, block_name));
}

bool tree_frame_model::load(const menu_definition& definition)
{
    // No title row is passed, as the frame offers no column boxes; the model's own result is
    // ignored, and whether the block was complete decides the return value.
    model_.load(definition, {});
    help_keyword_ = definition.help_topic.empty() ? std::string("welcome.htm") : definition.help_topic;
    return definition.complete;
}

int tree_frame_model::item_code(int i) const { return frame_item_code(items().at(static_cast<size_t>(i)).kind); }

// Editors give no sign of cancelling, so the item is written at the end whether or not its value
// changed.
void tree_frame_model::edit_item(int i, const tree_frame_editors& e)
{
    MenuItemRecord& it = item(i);
    const std::string& caption = it.caption;
    switch (it.kind) {
    case MenuItemKind::ANGLE:
        if (e.edit_angle) e.edit_angle(caption, it.real_value);
        break;
    case MenuItemKind::REAL:
        if (e.edit_real) e.edit_real(caption, true, 6, it.real_minimum, it.real_maximum, it.real_value);
        break;
    case MenuItemKind::UREAL:
        if (e.edit_real) e.edit_real(caption, false, 6, 0, 0, it.real_value);
        break;
    case MenuItemKind::COLOR:
        if (e.pick_colour) e.pick_colour(it.colour);
        break;
    case MenuItemKind::INTEGER:
        if (e.edit_integer) e.edit_integer(caption, true, it.integer_minimum, it.integer_maximum, it.integer_value);
        break;
    case MenuItemKind::ITRACK:
    case MenuItemKind::PTRACK:
        if (e.pick_data_track) e.pick_data_track(caption, it.kind == MenuItemKind::ITRACK ? 1 : 2, it.integer_value);
        break;
    case MenuItemKind::FONT2D:
    case MenuItemKind::FONT3D: {
        const auto& edit = it.kind == MenuItemKind::FONT2D ? e.edit_font_2d : e.edit_font_3d;
        if (edit) {
            edit(it.text_value);
            it.text_value = cut_option_text(it.text_value);
        }
        break;
    }
    case MenuItemKind::STRING:
        if (e.edit_string) {
            e.edit_string(caption, it.text_value);
            it.text_value = cut_option_text(it.text_value);
        }
        break;
    // The text is parsed and rebuilt even when no editor is set, so the stored string may come
    // back in another form.
    case MenuItemKind::LTYPE: {
        TLineTypeRec line_type;
        parse_line_type(it.text_value, line_type);
        if (e.edit_line_type) e.edit_line_type(line_type);
        it.text_value = line_type_to_text(line_type);
        break;
    }
    case MenuItemKind::PATTERN: {
        // The library path is not part of the item but one shared setting under TABLES, so a
        // change here carries over to the next pattern item edited.
        std::string library = settings_store ? settings_store->read_string("TABLES", "PATTERN_TABLE", "") : "";
        TPatternFillRec p = item_pattern(it);
        if (e.edit_pattern) {
            e.edit_pattern(library, p);
            if (settings_store) settings_store->write_string("TABLES", "PATTERN_TABLE", library);
        }
        // Both forms must be updated: item_pattern reads the numeric fields, while write_through
        // stores only the text.
        set_item_pattern(it, p);
        it.text_value = pattern_to_text(p);
        break;
    }
    case MenuItemKind::TABLE:
        // The editor receives just the key and a flag, so its result is picked up by reading the
        // setting back; write_through then skips this kind.
        if (e.edit_reference_table) e.edit_reference_table(it.key, 1);
        it.text_value = cut_option_text(read_setting_string("TABLES", it.key));
        break;
    default: break;
    }
    write_through(i);
}

void tree_frame_model::write_through(int i) const
{
    if (!settings_store) return;
    ini_store& store = *settings_store;
    const MenuItemRecord& it = items().at(static_cast<size_t>(i));
    const std::string& s = it.section;
    const std::string& k = it.key;
    // Both buttons of a BCHOICE pair yield the same value: checking button 2 writes !true = false,
    // and the released button 1 writes its own mark, also false.
    switch (it.kind) {
    case MenuItemKind::ANGLE:
    case MenuItemKind::REAL:
    case MenuItemKind::UREAL: store.write_float(s, k, it.real_value); break;
    // The pair's first button (choice number 1) stands for true.
    case MenuItemKind::BCHOICE: store.write_bool(s, k, it.choice_number == 1 ? it.checked : !it.checked); break;
    case MenuItemKind::BOOLEAN: store.write_bool(s, k, it.checked); break;
    // Only a checked button stores its number. set_mark writes the released sibling after the new
    // one, which would otherwise overwrite the new choice where they share a key.
    case MenuItemKind::CHOICE:
        if (it.checked) store.write_integer(s, k, it.choice_number);
        break;
    case MenuItemKind::COLOR: store.write_integer(s, k, it.colour); break;
    case MenuItemKind::INTEGER:
    case MenuItemKind::ITRACK:
    case MenuItemKind::PTRACK: store.write_integer(s, k, it.integer_value); break;
    case MenuItemKind::FONT2D:
    case MenuItemKind::FONT3D:
    case MenuItemKind::STRING:
    case MenuItemKind::LTYPE:
    case MenuItemKind::PATTERN: store.write_string(s, k, it.text_value); break;
    default: break;
    }
}

std::vector<int> tree_frame_model::set_mark(int i, bool checked)
{
    std::vector<int> changed;
    MenuItemRecord& it = item(i);
    if (!has_mark(it.kind)) return changed;
    if (is_radio(it.kind) && checked) {
        const std::vector<int>& siblings = it.parent >= 0 ? items()[static_cast<size_t>(it.parent)].children
                                                          : top_level();
        // check_radio changes the marks in place, so they are copied first to tell which siblings
        // really changed. With siblings 3, 4 and 5 and only 4 checked, checking 5 returns {5, 4}.
        std::vector<bool> before;
        for (int s : siblings) before.push_back(items()[static_cast<size_t>(s)].checked);
        const bool was = it.checked;
        model_.check_radio(i);
        if (!was) changed.push_back(i);
        for (size_t n = 0; n < siblings.size(); ++n)
            if (siblings[n] != i && before[n] != items()[static_cast<size_t>(siblings[n])].checked)
                changed.push_back(siblings[n]);
    } else if (!is_radio(it.kind)) {
        if (it.checked != checked) changed.push_back(i);
        it.checked = checked;
    }
    // A radio button is unchecked only by checking another one.
    for (int c : changed) write_through(c);
    return changed;
}

std::string tree_frame_model::define_line(int i) const
{
    return option_define_line(items().at(static_cast<size_t>(i)));
}
