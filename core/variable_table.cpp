#include "core/variable_table.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>
#include <system_error>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"

static_assert(std::endian::native == std::endian::little,
              "MenuItems.tmp records are written as they lie in memory");

namespace {

// How many times this program has rebuilt MenuItems.tmp: a reader whose
// index is older reads the table again.
std::atomic<uint64_t> g_table_builds{0};

// Limits of the menu-definition file: sections and keys of at most 80
// characters, text values of at most 255.
constexpr size_t max_name_length = 80;
constexpr size_t max_text_length = 255;
constexpr size_t record_name_length = 40;

// The first bytes of text, at most limit, without splitting a UTF-8
// character.
std::string cut_text(const std::string& text, size_t limit)
{
    if (text.size() <= limit) return text;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

// The file's text decoded to UTF-8; false when it cannot be read.
bool read_text_file(const std::string& name, std::string& text)
{
    std::string bytes;
    if (!read_whole_file(name, bytes)) return false;
    text = decode_file_text(bytes);
    return true;
}

// An integer field: yes/no words, a decimal integer, or an option word
// turned into its code. An empty field is reported and reads 0.
int32_t integer_field(const std::string& field)
{
    const std::string u = upper_case(field);
    if (u.empty()) {
        message_box(dialog_kind::custom, "Error: Missing Integer");
        return 0;
    }
    if (u == "T" || u == "TRUE" || u == "Y" || u == "YES") return 1;
    if (u == "F" || u == "FALSE" || u == "N" || u == "NO") return 0;
    int32_t v = 0;
    if (read_file_integer(u, v)) return v;
    return option_keyword_code(field);
}

// A real field: a plain decimal number with "." whatever the locale;
// anything else reads 0.
double real_field(const std::string& s)
{
    double v = 0;
    return read_file_real(s, v) ? v : 0;
}

// A flag field: true when its first character is 1, O, T or Y (so ON and
// OFF both read true); an empty field is false.
bool flag_field(const std::string& field)
{
    if (field.empty()) return false;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(field.front())));
    return c == '1' || c == 'O' || c == 'T' || c == 'Y';
}

void copy_short_string(const std::string& text, uint8_t& length, char (&chars)[record_name_length])
{
    const std::string cut = cut_text(text, record_name_length);
    std::memset(chars, 0, sizeof chars);
    std::memcpy(chars, cut.data(), cut.size());
    length = static_cast<uint8_t>(cut.size());
}

std::string_view short_string(uint8_t length, const char (&chars)[record_name_length])
{
    return std::string_view(chars, std::min<size_t>(length, record_name_length));
}

} // namespace

// ---------------------------------------------------------------- var_object

void var_object::write_boolean(const std::string&, const std::string&, bool) {}
void var_object::write_colour(const std::string&, const std::string&, int32_t) {}
void var_object::write_file(const std::string&, const std::string&, const std::string&) {}
void var_object::write_integer(const std::string&, const std::string&, int32_t) {}
void var_object::write_real(const std::string&, const std::string&, double) {}
void var_object::write_text(const std::string&, const std::string&, const std::string&) {}
void var_object::write_table(const std::string&, const std::string&, const std::string&) {}

void var_object::next_field(std::string& rest, std::string& field)
{
    const size_t comma = rest.find(',');
    if (comma == std::string::npos) {
        field = rest;
        rest.clear();
    } else {
        field = rest.substr(0, comma);
        rest.erase(0, comma + 1);
    }
    trim_text(field);
    trim_text(rest);
}

io_error var_object::load_menu_lines(std::vector<std::string>& lines)
{
    const std::string name = find_file_ignoring_case(program_folder, "Tables/menus.txt");
    std::string text;
    if (!read_text_file(name, text))
        return {io_error_code::cannot_open,
                "Cannot open the menu-definition file \"" + name + "\". The default settings were not written."};
    lines = split_lines(text);
    return {};
}

io_error var_object::build()
{
    std::vector<std::string> lines;
    if (io_error failure = load_menu_lines(lines)) return failure;
    walk_lines(lines);
    return {};
}

void var_object::walk_lines(const std::vector<std::string>& lines)
{
    std::string rest, kind, field, section, key;
    for (const std::string& line : lines) {
        if (line.find(',') == std::string::npos || line.front() == '|') continue;
        rest = line;
        next_field(rest, kind);
        // Header lines and kinds that the option readers treat as
        // comments carry no item.
        if (kind.find('[') != std::string::npos) continue;
        if (!kind.empty() && (kind.front() == ':' || kind.front() == '|')) continue;
        const std::string k = upper_case(kind);
        if (k == "IMBED" || k == "BLANK" || k == "HELP" || k == "SPECIAL") continue;

        auto take_section_and_key = [&] {
            next_field(rest, section);
            next_field(rest, key);
            section = cut_text(section, max_name_length);
            key = cut_text(key, max_name_length);
        };

        if (k == "INCOL" || k == "OUTCOL") {
            next_field(rest, field); // caption
            take_section_and_key();
            next_field(rest, field);
            write_integer(section, key, integer_field(field));
            continue;
        }

        for (int i = 0; i < 3; ++i) next_field(rest, field); // image, flag, caption
        take_section_and_key();
        // What follows the key: the default field and, for some kinds,
        // further fields; rest keeps them with their commas.
        const std::string after_key = rest;
        next_field(rest, field);

        if (k == "INPUT" || k == "OUTPUT" || k == "INPICT" || k == "OUTPICT") {
            write_file(section, key, cut_text(base_folder_ + field, max_text_length));
        } else if (k == "BCHOICE") {
            next_field(rest, field); // the default follows the choice number
            write_boolean(section, key, flag_field(field));
        } else if (k == "BOOLEAN") {
            write_boolean(section, key, flag_field(field));
        } else if (k == "CHOICE") {
            next_field(rest, field);
            write_integer(section, key, integer_field(field));
        } else if (k == "COLOR") {
            write_colour(section, key, colour_from_name(field));
        } else if (k == "FOLDER") {
            write_text(section, key, cut_text(base_folder_, max_text_length));
        } else if (k == "FPICK") {
            // The value is one line of the list file, so the default is
            // the default field alone, without the list file's name.
            write_text(section, key, cut_text(field, max_text_length));
        } else if (k == "PATTERN") {
            // The settings keep a pattern's density in the file form, as
            // the menu file writes it.
            write_text(section, key, cut_text(after_key, max_text_length));
        } else if (k == "TABLE") {
            write_table(section, key, cut_text(after_key, max_text_length));
        } else if (k == "INTEGER" || k == "UINT" || k == "ITRACK" || k == "PTRACK" || k == "COLUMN" ||
                   k == "STRAT" || k == "CM") {
            write_integer(section, key, integer_field(field));
        } else if (k == "REAL" || k == "UREAL" || k == "ANGLE") {
            write_real(section, key, real_field(field));
        } else if (k == "STRING" || k == "FONT2D" || k == "FONT3D" || k == "LTYPE" || k == "SYMBOL" ||
                   k == "FONTNAME") {
            write_text(section, key, cut_text(after_key, max_text_length));
        } else {
            message_box(dialog_kind::custom, "Unrecognized Command = " + kind);
        }
    }
}

// ------------------------------------------------------------ var_ini_object

void var_ini_object::write_boolean(const std::string& section, const std::string& key, bool flag)
{
    settings_store->write_bool(section, key, flag);
}

void var_ini_object::write_colour(const std::string& section, const std::string& key, int32_t colour)
{
    settings_store->write_integer(section, key, colour);
}

void var_ini_object::write_file(const std::string& section, const std::string& key, const std::string& file_name)
{
    settings_store->write_string(section, key, file_name);
}

void var_ini_object::write_integer(const std::string& section, const std::string& key, int32_t value)
{
    settings_store->write_integer(section, key, value);
}

void var_ini_object::write_real(const std::string& section, const std::string& key, double value)
{
    settings_store->write_float(section, key, value);
}

void var_ini_object::write_text(const std::string& section, const std::string& key, const std::string& text)
{
    settings_store->write_string(section, key, text);
}

void var_ini_object::write_table(const std::string&, const std::string&, const std::string&) {}

namespace {
// The TABLES values that every new or restored settings file holds: the
// reference tables that commands read.
struct fixed_table {
    const char* key;
    const char* file;
    bool in_samples;  // in the samples folder, else in the user folder
};
const std::vector<fixed_table>& fixed_tables()
{
    static const std::vector<fixed_table> tables = {
        {"BOREHOLE_SURVEY_TABLE", "borehole_survey.tab", true},
        {"COLORFILL_TABLE", "color_fill.tab", true},
        {"COLOR_INDEX_TABLE", "color_index.tab", true},
        {"CONTOUR_LINE_TABLE", "contours.tab", true},
        {"IDATA_1_SCALE_TABLE", "custom_benzene_scale.tab", true},
        {"IDATA_2_SCALE_TABLE", "custom_porosity_scale.tab", true},
        {"IDATA_3_SCALE_TABLE", "custom_gold_scale.tab", true},
        {"IDATA_4_SCALE_TABLE", "custom_sand_scale.tab", true},
        {"IDWTB_SECTOR_TABLE", "idwtb_sectors.tab", true},
        {"LAND_GRID_TABLE", "land_grid.tab", true},
        {"LINE_STYLE_INDEX_TABLE", "line_index.tab", true},
        {"PATTERN_INDEX_TABLE", "pattern_index.tab", true},
        {"POLYGON_TABLE", "polygon.tab", true},
        {"SYMBOL_INDEX_TABLE", "symbol_index.tab", true},
        {"SYMBOL_RANGE_TABLE", "symbol_range.tab", true},
        {"XY_TABLE", "xy.tab", true},
        {"XY_PAIR_TABLE", "x1y1x2y2.tab", true},
        {"COLOR_NAME_TABLE", "color_names.tab", false},
        {"DENSITY_TABLE", "density.tab", false},
        {"DESCRIPTOR_TABLE", "Descriptors/Petroleum_Geology.tab", false},
        {"DLG_TABLE", "dlg_attributes.tab", false},
        {"PATTERN_TABLE", "ov_pat.pat", false},
        {"SYMBOL_TABLE", "ov_sym.sym", false},
        {"WELL_STATUS_TABLE", "well_status.tab", false},
    };
    return tables;
}

// The TABLES keys that commands read though no item line of the menus
// names them: the fixed tables, and the unit tables that the borehole-file
// import loads first (empty by default: none). Each is a file name.
bool is_tables_file_key(const std::string& key)
{
    for (const fixed_table& t : fixed_tables())
        if (key == t.key) return true;
    return key == "LITHOLOGY_TABLE" || key == "STRATIGRAPHY_TABLE";
}
} // namespace

io_error var_ini_object::build()
{
    if (!settings_store) return {io_error_code::cannot_write, ""};
    status_message("Creating ini file ...");
    // The file is read before anything is written, so a missing file
    // leaves the store as it was.
    std::vector<std::string> lines;
    if (io_error failure = load_menu_lines(lines)) return failure;

    const std::string samples = samples_folder();
    ini_store& s = *settings_store;
    s.write_string("GENERAL", "PROJECT_FOLDER", samples);
    for (const fixed_table& t : fixed_tables())
        s.write_string("TABLES", t.key, (t.in_samples ? samples + "/" : user_folder) + t.file);

    base_folder_ = samples + "/";
    walk_lines(lines);
    return {};
}

// ------------------------------------------------------------ var_bin_object

var_bin_object::var_bin_object() = default;
var_bin_object::~var_bin_object()
{
    if (index_fd_ >= 0) ::close(index_fd_);
}

std::string var_bin_object::file_name() { return user_folder + "MenuItems.tmp"; }

void var_bin_object::append(const std::string& section, const std::string& key, int32_t kind)
{
    if (!building_) return;
    menu_item_record record{};
    copy_short_string(section, record.section_length, record.section);
    copy_short_string(key, record.key_length, record.key);
    record.kind = kind;
    records_.append(reinterpret_cast<const char*>(&record), sizeof record);
}

void var_bin_object::write_boolean(const std::string& section, const std::string& key, bool)
{
    append(section, key, var_kind_boolean);
}

void var_bin_object::write_colour(const std::string& section, const std::string& key, int32_t)
{
    append(section, key, var_kind_colour);
}

void var_bin_object::write_file(const std::string& section, const std::string& key, const std::string&)
{
    append(section, key, var_kind_file);
}

void var_bin_object::write_integer(const std::string& section, const std::string& key, int32_t)
{
    append(section, key, var_kind_integer);
}

void var_bin_object::write_real(const std::string& section, const std::string& key, double)
{
    append(section, key, var_kind_real);
}

void var_bin_object::write_text(const std::string& section, const std::string& key, const std::string&)
{
    append(section, key, var_kind_text);
}

void var_bin_object::write_table(const std::string& section, const std::string& key, const std::string&)
{
    append(section, key, var_kind_text);
}

io_error var_bin_object::build()
{
    status_message("Creating variable lookup-table ...");
    records_.clear();
    building_ = true;
    const io_error walked = var_object::build();
    building_ = false;
    // Another program on the same user folder may be reading the table of
    // its own run: it is replaced whole, never rewritten in place.
    const std::string failure = write_file_safely(file_name(), records_);
    ++g_table_builds;
    records_.clear();
    if (!failure.empty())
        return {io_error_code::cannot_write, "Cannot create file \"" + file_name() + "\". " + failure};
    return walked;
}

namespace {
// Section and key as one key of the index: the section's length first,
// so that no two pairs give the same text.
std::string index_key(std::string_view section, std::string_view key)
{
    std::string k;
    k.reserve(section.size() + key.size() + 1);
    k += static_cast<char>(section.size());
    k += section;
    k += key;
    return k;
}
} // namespace

namespace {
std::array<int64_t, 3> file_stamp(const struct stat& st)
{
    return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
}
} // namespace

io_error var_bin_object::load_index()
{
    constexpr int64_t check_interval_ns = 100'000'000;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (index_fd_ >= 0 && index_builds_ == g_table_builds && now - index_checked_ns_ < check_interval_ns) return {};
    struct stat st{};
    // A file deleted, or replaced by a rename over its name, has no name
    // left; one rewritten in place has another size or time.
    if (index_fd_ >= 0 && index_builds_ == g_table_builds && ::fstat(index_fd_, &st) == 0 && st.st_nlink > 0 &&
        file_stamp(st) == index_stamp_) {
        index_checked_ns_ = now;
        return {};
    }
    index_checked_ns_ = now;
    index_builds_ = g_table_builds;
    if (index_fd_ >= 0) ::close(index_fd_);
    index_fd_ = -1;
    index_.clear();
    const std::string name = file_name();
    const io_error cannot_open{io_error_code::cannot_open, "Cannot open file \"" + name + "\"."};
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot_open;
    std::string table;
    bool read_whole = ::fstat(fd, &st) == 0;
    if (read_whole) {
        table.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < table.size()) {
            const ssize_t n = ::read(fd, table.data() + got, table.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        table.resize(got);
        read_whole = got == static_cast<size_t>(st.st_size);
    }
    if (!read_whole) {
        ::close(fd);
        return cannot_open;
    }
    // A short record at the end of the file is not a record; of two
    // records of one variable the first counts.
    menu_item_record r{};
    for (size_t at = 0; at + sizeof r <= table.size(); at += sizeof r) {
        std::memcpy(&r, table.data() + at, sizeof r);
        index_.emplace(index_key(short_string(r.section_length, r.section), short_string(r.key_length, r.key)),
                       r.kind);
    }
    index_fd_ = fd;
    index_stamp_ = file_stamp(st);
    return {};
}

io_result<int32_t> var_bin_object::lookup(const std::string& section, const std::string& key)
{
    if (io_error failed = load_index(); failed.failed()) return failed;
    const auto found = index_.find(index_key(section, key));
    if (found != index_.end()) return found->second;
    return section == "TABLES" && is_tables_file_key(key) ? int32_t{var_kind_file} : int32_t{var_kind_none};
}

// ------------------------------------------------------------ entry points

io_error create_default_settings()
{
    var_ini_object v;
    return v.build();
}

io_error build_variable_lookup_table()
{
    var_bin_object v;
    return v.build();
}

io_error export_settings()
{
    const std::string destination = read_setting_string("MENU_EXPORT", "FILE_NAME");
    return copy_file(user_folder + "MenuSettings.ini", destination);
}

std::string import_errors_file_name() { return user_folder + "Menu_Import_Errors.txt"; }

io_error import_settings()
{
    if (!settings_store) return {io_error_code::cannot_write, ""};
    const std::string file = read_setting_string("MENU_IMPORT", "FILE_NAME");
    const std::string error_file = import_errors_file_name();

    std::string text;
    if (!read_text_file(file, text)) return {io_error_code::cannot_open, "Cannot open file \"" + file + "\"."};
    std::string errors = "The following variables were not imported because\n"
                         "they were generated from an earlier version of the\n"
                         "program.  Do not be alarmed; the program will\n"
                         "simply use the default values if the settings have\n"
                         "been renamed.\n"
                         "\n";

    const std::vector<std::string> lines = split_lines(text);
    std::string section;
    int not_imported = 0;
    struct imported_value { std::string section, key, value; };
    std::vector<imported_value> imported;
    for (const std::string& line : lines) {
        std::string t = line;
        trim_text(t);
        if (t.empty()) continue;
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = t.substr(1, t.size() - 2);
            trim_text(section);
            continue;
        }
        // A line without "=" has no key; it is listed as the section alone.
        const size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? std::string() : line.substr(0, eq);
        trim_text(key);
        if (!key.empty() && settings_store->value_exists(section, key)) {
            imported.push_back({section, key, line.substr(eq + 1)});
        } else {
            errors += section + ',' + key + '\n';
            ++not_imported;
        }
    }
    // The list is written first, so that a list that cannot be written
    // leaves the settings as they were.
    if (const std::string failure = write_file_safely(error_file, errors); !failure.empty())
        return {io_error_code::cannot_write, "Cannot create file \"" + error_file + "\". " + failure};
    for (const imported_value& v : imported) settings_store->write_string(v.section, v.key, v.value);
    if (auto viewer = core_hooks().view_import_errors; not_imported > 0 && viewer) viewer(error_file);
    return {};
}
