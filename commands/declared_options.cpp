/*
 * Moves single settings from the store into option members and holds the program-wide list of
 * declared option tables. A read goes through an untyped pointer whose real type the option kind
 * alone tells, so kind and pointer must come from the same table row. Registrations append to one
 * shared list, which the accessor hands out read-only.
 */
#include "commands/declared_options.h"

#include <utility>

#include "core/settings_store.h"

const char* option_kind_name(option_kind kind)
{
    switch (kind) {
    case option_kind::boolean: return "BOOLEAN";
    case option_kind::integer: return "INTEGER";
    case option_kind::real: return "REAL";
    case option_kind::text: return "TEXT";
    case option_kind::line_type: return "LTYPE";
    case option_kind::pattern: return "PATTERN";
    case option_kind::symbol: return "SYMBOL";
    case option_kind::font_2d: return "FONT2D";
    case option_kind::font_3d: return "FONT3D";
    }
    return "";
}

// The casts are unchecked: real with a pointer to an int32_t would write eight bytes over four.
// option_field::target gives the matching pointer.
void read_option_value(option_kind kind, const std::string& section, const std::string& key, void* target)
{
    switch (kind) {
    case option_kind::boolean: *static_cast<bool*>(target) = read_setting_boolean(section, key); return;
    case option_kind::integer: *static_cast<int32_t*>(target) = read_setting_integer(section, key); return;
    case option_kind::real: *static_cast<double*>(target) = read_setting_real(section, key); return;
    case option_kind::text: read_setting_string(section, key, *static_cast<std::string*>(target)); return;
    case option_kind::line_type: read_setting_line_type(section, key, *static_cast<TLineTypeRec*>(target)); return;
    case option_kind::pattern: read_setting_pattern(section, key, *static_cast<TPatternFillRec*>(target)); return;
    case option_kind::symbol: read_setting_symbol(section, key, *static_cast<symbol_value*>(target)); return;
    case option_kind::font_2d: read_setting_font_2d(section, key, *static_cast<TFont2DRec*>(target)); return;
    case option_kind::font_3d: read_setting_font_3d(section, key, *static_cast<TFont3DRec*>(target)); return;
    }
}

namespace {
// Built on the first call, so registration objects at namespace scope in other source files can
// append during static initialization, whatever order those files initialize in.
std::vector<declared_option_table>& tables()
{
    static std::vector<declared_option_table> all;
    return all;
}
} // namespace

const std::vector<declared_option_table>& declared_option_tables() { return tables(); }

option_table_registration::option_table_registration(std::string name, std::function<std::vector<declared_key>()> keys)
{
    // Only the callable is stored; the keys are made when somebody calls it. A repeated name adds
    // a second entry.
    tables().push_back({std::move(name), std::move(keys)});
}
