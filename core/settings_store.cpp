#include "core/settings_store.h"

#include <QLockFile>
#include <QString>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/status.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

namespace fs = std::filesystem;

std::unique_ptr<ini_store> settings_store;

namespace {

// A save holds the settings file's lock for milliseconds. A lock file
// whose program has ended is taken over at once; one older than this is
// taken over as well (its process id may belong to another run by now).
constexpr int settings_lock_stale_ms = 10000;
constexpr int settings_lock_wait_ms = 15000;

// Tests whether the key exists; when it does not, shows the getter's
// "undefined" message. A plain box, also in batch mode.
bool setting_defined(const std::string& section, const std::string& key, const char* kind_text)
{
    if (settings_store && settings_store->value_exists(section, key)) return true;
    message_box(dialog_kind::custom, "Error: " + section + ":" + key + kind_text);
    return false;
}

std::string stored_text(const std::string& section, const std::string& key, const std::string& default_value)
{
    return settings_store ? settings_store->read_string(section, key, default_value) : default_value;
}

// A plain decimal number with "." as the decimal separator whatever the
// locale; anything else reads as 0.
double plain_decimal(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    double v = 0;
    return read_file_real(std::string(s), v) ? v : 0;
}

// The file's text, decoded to UTF-8; false when it is no readable file.
bool read_table_file(const std::string& name, std::string& text)
{
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(name, ec)) return false;
    std::string bytes;
    if (!read_whole_file(name, bytes)) return false;
    text = decode_file_text(bytes);
    return true;
}

// Reads the rest of the current line of a tab-separated table.
void skip_rest_of_line(std::istream& in, bool& end_of_line, bool& end_of_file)
{
    std::string ignored;
    while (!end_of_line) read_tab_field(in, ignored, end_of_line, end_of_file);
}

} // namespace

io_error open_settings()
{
    settings_store = std::make_unique<ini_store>();
    settings_store->set_file_name(user_folder + "MenuSettings.ini");
    std::error_code ec;
    if (!fs::exists(settings_store->file_name(), ec) && !ec) {
        // The defaults are no changes of this run: a program started at
        // the same time that saves first keeps what it defined.
        restore_default_settings();
        settings_store->take_as_saved();
        return {};
    }
    if (!settings_store->load()) {
        // An unreadable file: the run goes on with the defaults.
        restore_default_settings();
        return {io_error_code::cannot_read, "Cannot read file \"" + settings_store->file_name() + "\"."};
    }
    return {};
}

io_error save_settings()
{
    if (!settings_store) return {io_error_code::bad_value, ""};
    status_message("Saving menus settings.");
    std::string error_text;
    bool saved = false;
    {
        // Other programs on the same user folder save this file too: the
        // file is read, merged with this run's changes and written under
        // its lock, so that no save loses another's changes.
        QLockFile lock(QString::fromStdString(settings_store->file_name() + ".lock"));
        lock.setStaleLockTime(settings_lock_stale_ms);
        if (!lock.tryLock(settings_lock_wait_ms))
            status_message("The settings file could not be locked; it is saved without the lock.");
        saved = settings_store->save_merged(&error_text);
    }
    if (!saved) return {io_error_code::cannot_write, error_text};
    status_message("Done saving menu settings.");
    return {};
}

void restore_default_settings()
{
    const core_services& hooks = core_hooks();
    if (hooks.write_global_variables) hooks.write_global_variables();
    if (hooks.create_default_settings) hooks.create_default_settings();
}

// ---------------------------------------------------------------- getters

bool read_setting_boolean(const std::string& section, const std::string& key)
{
    if (!setting_defined(section, key, " boolean setting is undefined.")) return false;
    return settings_store->read_bool(section, key, false);
}

int read_setting_integer(const std::string& section, const std::string& key)
{
    if (!setting_defined(section, key, " integer setting is undefined.")) return 0;
    return settings_store->read_integer(section, key, 0);
}

double read_setting_real(const std::string& section, const std::string& key)
{
    if (!setting_defined(section, key, " real setting is undefined.")) return 0;
    return settings_store->read_float(section, key, 0);
}

void read_setting_string(const std::string& section, const std::string& key, std::string& value)
{
    setting_defined(section, key, " string setting is undefined.");
    value = stored_text(section, key, "");
}

std::string read_setting_string(const std::string& section, const std::string& key)
{
    std::string value;
    read_setting_string(section, key, value);
    return value;
}

void read_setting_line_type(const std::string& section, const std::string& key, TLineTypeRec& value)
{
    setting_defined(section, key, " line-type setting is undefined.");
    parse_line_type(stored_text(section, key, ""), value);
}

void read_setting_pattern(const std::string& section, const std::string& key, TPatternFillRec& value)
{
    setting_defined(section, key, " pattern setting is undefined.");
    parse_pattern(stored_text(section, key, ""), value);
}

void read_setting_symbol(const std::string& section, const std::string& key, symbol_value& value)
{
    setting_defined(section, key, " symbol setting is undefined.");
    parse_symbol(stored_text(section, key, ""), value.number, value.colour);
}

void read_setting_font_2d(const std::string& section, const std::string& key, TFont2DRec& value)
{
    setting_defined(section, key, " 2D font setting is undefined.");
    parse_font_2d(stored_text(section, key, "Arial/1/Black/90"), value);
}

void read_setting_font_3d(const std::string& section, const std::string& key, TFont3DRec& value)
{
    setting_defined(section, key, " 3D font setting is undefined.");
    parse_font_3d(stored_text(section, key, "Arial/10/Black/90"), value);
}

void write_setting_real(const std::string& section, const std::string& key, double value)
{
    if (settings_store) settings_store->write_float(section, key, value);
}

// ---------------------------------------------------------------- parsers
//
// Fields are taken left to right; the first empty field ends the reading,
// and it and every later field keep their defaults.

void parse_line_type(const std::string& text, TLineTypeRec& value)
{
    value = TLineTypeRec{};
    if (text.find('/') == std::string::npos) return;
    std::string rest = text, field;
    take_token(rest, '/', field);
    if (field.empty()) return;
    static const char* const styles[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT"};
    const std::string style = upper_case(field);
    value.style = 0;
    for (uint8_t i = 0; i < 5; ++i)
        if (style == styles[i]) value.style = i;
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.width = str_to_int_def(field, 0);
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.colour = colour_from_name(field);
}

void parse_pattern(const std::string& text, TPatternFillRec& value)
{
    value = TPatternFillRec{};
    std::string rest = text, field;
    [&] {
        take_token(rest, '/', field);
        if (field.empty()) return;
        value.number = str_to_int_def(field, 0);
        take_token(rest, '/', field);
        if (field.empty()) return;
        // The file form; else as an older build wrote it with the
        // locale's separators (a decimal comma, or grouping).
        // The record is packed as its file stores it: its density is read
        // through a local, never by a reference to the unaligned field.
        double density = 0;
        if (!ini_store::real_from_text(field, density) && !try_str_to_real(field, density))
            density = undefined_value;
        value.density = density;
        take_token(rest, '/', field);
        if (field.empty()) return;
        value.background = colour_from_name(field);
        take_token(rest, '/', field);
        if (field.empty()) return;
        value.foreground = colour_from_name(field);
        take_token(rest, '/', field);
        if (field.empty()) return;
        value.thickness = str_to_int_def(field, 0);
    }();
    if (!text.empty() && value.number < 1) value.number = 1;
}

void parse_symbol(const std::string& text, int32_t& number, int32_t& colour)
{
    number = 14;
    colour = 0;
    if (text.empty()) return;
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        number = str_to_int_def(text, 0);
    } else if (slash > 0) {
        number = str_to_int_def(text.substr(0, slash), 0);
        const std::string rest = text.substr(slash + 1);
        if (!rest.empty()) colour = colour_from_name(rest);
    }
    if (number < 1) number = 1;
}

void parse_font_2d(const std::string& text, TFont2DRec& value)
{
    value = TFont2DRec{};
    std::string rest = text, field;
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.name.set(field);
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.height = plain_decimal(field);
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.colour = colour_from_name(field);
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.angle = str_to_int_def(field, 0);
}

void parse_font_3d(const std::string& text, TFont3DRec& value)
{
    value = TFont3DRec{};
    std::string rest = text, field;
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.name.set(field);
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.size = str_to_int_def(field, 0);
    take_token(rest, '/', field);
    if (field.empty()) return;
    value.colour = colour_from_name(field);
}

// ---------------------------------------------------------------- tables

namespace {
// The colour-name table as last read: the value of each upper-cased name
// (the first line of a name counts), kept while the file keeps its name,
// size and time, so that a command file's colour lines do not each read
// the whole table.
struct colour_name_table {
    std::string file;
    std::uintmax_t size = 0;
    fs::file_time_type time{};
    std::unordered_map<std::string, int32_t> values;
};

const colour_name_table* current_colour_names()
{
    static colour_name_table cached;
    static bool loaded = false;
    const std::string name = read_setting_string("TABLES", "COLOR_NAME_TABLE");
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(name, ec)) return nullptr;
    const std::uintmax_t size = fs::file_size(name, ec);
    if (ec) return nullptr;
    const fs::file_time_type time = fs::last_write_time(name, ec);
    if (ec) return nullptr;
    if (loaded && cached.file == name && cached.size == size && cached.time == time) return &cached;
    std::string table;
    if (!read_table_file(name, table)) return nullptr;
    colour_name_table fresh{name, size, time, {}};
    std::istringstream in(table);
    bool end_of_line = false, end_of_file = false;
    while (!end_of_file) {
        std::string entry, number;
        read_tab_field(in, entry, end_of_line, end_of_file);
        if (!end_of_line) read_tab_field(in, number, end_of_line, end_of_file);
        skip_rest_of_line(in, end_of_line, end_of_file);
        fresh.values.emplace(upper_case(entry), str_to_int_def(number, 0));
    }
    cached = std::move(fresh);
    loaded = true;
    return &cached;
}

// The value of a name of the colour-name table: 1 found, 0 not in the
// table, -1 no table.
int colour_table_value(const std::string& text, int32_t& colour)
{
    const colour_name_table* table = current_colour_names();
    if (!table) return -1;
    const auto found = table->values.find(upper_case(text));
    if (found == table->values.end()) return 0;
    colour = found->second;
    return 1;
}
} // namespace

int32_t colour_from_name(const std::string& text)
{
    int32_t colour = 0;
    const int found = colour_table_value(text, colour);
    if (found < 0) return 0;
    return found > 0 ? colour : str_to_int_def(text, 0);
}

bool try_colour_from_name(const std::string& text, int32_t& colour)
{
    int32_t value = 0;
    if (colour_table_value(text, value) > 0) {
        colour = value;
        return true;
    }
    int status = 0;
    parse_integer_cell(text, value, status);
    if (status != 0) return false;
    colour = value;
    return true;
}

void well_status_symbol(const std::string& status_name, std::string& description,
                        int32_t& symbol_number, int32_t& colour)
{
    description.clear();
    symbol_number = 14;
    colour = 0;
    // Names are compared upper-cased and without blanks on both sides, so
    // that "Dry Hole", "DRY HOLE" and "DRYHOLE" are one status.
    std::string wanted = status_name;
    remove_chars(wanted, " ");
    wanted = upper_case(wanted);
    std::string table;
    if (!read_table_file(read_setting_string("TABLES", "WELL_STATUS_TABLE"), table)) return;
    std::istringstream in(table);
    bool end_of_line = false, end_of_file = false;
    while (!end_of_file) {
        std::string name, symbol, text;
        read_tab_field(in, name, end_of_line, end_of_file);
        if (!end_of_line) read_tab_field(in, symbol, end_of_line, end_of_file);
        if (!end_of_line) read_tab_field(in, text, end_of_line, end_of_file);
        skip_rest_of_line(in, end_of_line, end_of_file);
        remove_chars(name, " ");
        if (upper_case(name) == wanted) {
            parse_symbol(symbol, symbol_number, colour);
            description = text;
            return;
        }
    }
}
