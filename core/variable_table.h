#pragma once
// The variable table: the default value of every option of every command
// is declared in the menu-definition file (Tables/menus.txt of the
// program folder). var_object walks every item line of that file once and
// hands each item's section, key and default to a typed writer;
// var_ini_object writes the defaults into the settings store and
// var_bin_object writes the lookup table MenuItems.tmp of (section, key,
// kind) records that the command-file processor uses to learn the type of
// a variable named in a DEFINE: line. Also here: export and import of
// whole settings files.
#include <cstddef>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/io_error.h"

// The abstract walker. The seven writers do nothing here; descendants
// override the ones they need.
class var_object {
public:
    virtual ~var_object() = default;

    virtual void write_boolean(const std::string& section, const std::string& key, bool flag);
    virtual void write_colour(const std::string& section, const std::string& key, int32_t colour);
    virtual void write_file(const std::string& section, const std::string& key,
                            const std::string& file_name);
    virtual void write_integer(const std::string& section, const std::string& key, int32_t value);
    virtual void write_real(const std::string& section, const std::string& key, double value);
    virtual void write_text(const std::string& section, const std::string& key, const std::string& text);
    virtual void write_table(const std::string& section, const std::string& key,
                             const std::string& text);
    // Loads the menu-definition file and walks its item lines. A file
    // that cannot be read gives its error and nothing is written.
    virtual io_error build();

    // field := the text of rest before its first "," (all of rest when it
    // has none); rest loses that field and the comma. Both are trimmed.
    static void next_field(std::string& rest, std::string& field);

    // The folder that file and folder defaults are relative to.
    const std::string& base_folder() const { return base_folder_; }

protected:
    // Reads the lines of the menu-definition file, or the error naming it.
    static io_error load_menu_lines(std::vector<std::string>& lines);
    // Hands every item line to the writers.
    void walk_lines(const std::vector<std::string>& lines);

    std::string base_folder_;
};

// Writes the defaults into settings_store. The fixed GENERAL and TABLES
// values come first; keys that no item mentions keep what the store
// already holds.
class var_ini_object : public var_object {
public:
    void write_boolean(const std::string& section, const std::string& key, bool flag) override;
    void write_colour(const std::string& section, const std::string& key, int32_t colour) override;
    void write_file(const std::string& section, const std::string& key,
                    const std::string& file_name) override;
    void write_integer(const std::string& section, const std::string& key, int32_t value) override;
    void write_real(const std::string& section, const std::string& key, double value) override;
    void write_text(const std::string& section, const std::string& key, const std::string& text) override;
    // A TABLE item's default is one of the fixed TABLES values, which
    // this writer does not overwrite.
    void write_table(const std::string& section, const std::string& key, const std::string& text) override;
    io_error build() override;
};

// The kind codes of the lookup table; 0 is returned for an unknown
// variable.
enum : int32_t {
    var_kind_none = 0,
    var_kind_boolean = 1,
    var_kind_colour = 2,
    var_kind_file = 3,
    var_kind_integer = 4,
    var_kind_real = 5,
    var_kind_text = 6, // text and table items
};

// One record of MenuItems.tmp, 88 bytes, little-endian. Section and key
// are short strings cut to 40 characters; the bytes beyond each length
// are written as zero.
#pragma pack(push, 1)
struct menu_item_record {
    uint8_t section_length;
    char section[40];
    uint8_t key_length;
    char key[40];
    uint8_t zero[2];
    int32_t kind;
};
#pragma pack(pop)
static_assert(sizeof(menu_item_record) == 88, "a MenuItems.tmp record is 88 bytes");
static_assert(offsetof(menu_item_record, key_length) == 41);
static_assert(offsetof(menu_item_record, key) == 42);
static_assert(offsetof(menu_item_record, zero) == 82);
static_assert(offsetof(menu_item_record, kind) == 84);

// Writes the lookup table user_folder + "MenuItems.tmp": one record per
// item line, in file order, with no header. The table is written whole to
// a temporary name and renamed over the old one, so another program that
// reads it meanwhile reads the old table or the new one, never a part.
class var_bin_object : public var_object {
public:
    var_bin_object();
    ~var_bin_object() override;

    static std::string file_name();

    void write_boolean(const std::string& section, const std::string& key, bool flag) override;
    void write_colour(const std::string& section, const std::string& key, int32_t colour) override;
    void write_file(const std::string& section, const std::string& key,
                    const std::string& file_name) override;
    void write_integer(const std::string& section, const std::string& key, int32_t value) override;
    void write_real(const std::string& section, const std::string& key, double value) override;
    void write_text(const std::string& section, const std::string& key, const std::string& text) override;
    void write_table(const std::string& section, const std::string& key, const std::string& text) override;
    // Walks the menu file and replaces MenuItems.tmp with its records (an
    // empty table when the menu file cannot be read). The error of the
    // menu file, or of the table when it could not be written; a table
    // that cannot be written leaves the old one.
    io_error build() override;

    // The kind of the first record whose section and key equal these
    // exactly, case included. The TABLES keys that commands read though no
    // item line names them (the fixed reference tables, LITHOLOGY_TABLE
    // and STRATIGRAPHY_TABLE) are file names when the table has no record
    // of them; any other pair is var_kind_none. A table that
    // cannot be opened is an error. The records are read once, and again
    // when the file read has been deleted or replaced or has changed its
    // size or time since, so a command file's DEFINE: lines do not each
    // read the whole table. A rebuild by this program is seen at once;
    // the file itself is looked at ten times a second at most, so a change
    // by another program shows within a tenth of a second.
    io_result<int32_t> lookup(const std::string& section, const std::string& key);

    var_bin_object(const var_bin_object&) = delete;
    var_bin_object& operator=(const var_bin_object&) = delete;

private:
    void append(const std::string& section, const std::string& key, int32_t kind);
    io_error load_index();

    // The records of the table as last read: kind by section and key.
    std::unordered_map<std::string, int32_t> index_;
    // The file the index was read from, held open so that its deletion
    // or replacement shows, with its size and time then.
    int index_fd_ = -1;
    std::array<int64_t, 3> index_stamp_{};
    // When the file was last looked at, and the program's rebuild count
    // then.
    int64_t index_checked_ns_ = 0;
    uint64_t index_builds_ = 0;

    // The records of a build under way; the writers add nothing outside a
    // build.
    std::string records_;
    bool building_ = false;
};

// The settings of a new or restored store: a var_ini_object build.
io_error create_default_settings();
// Rebuilds MenuItems.tmp: a var_bin_object build.
io_error build_variable_lookup_table();

// MENU_EXPORT: copies the settings file as last saved (MenuSettings.ini
// of the user folder) to MENU_EXPORT/FILE_NAME; copy_file's error.
io_error export_settings();
// MENU_IMPORT: reads the settings file named by MENU_IMPORT/FILE_NAME
// into the store; values of sections and keys the store does not know
// are listed in user_folder + "Menu_Import_Errors.txt", which is opened
// when it lists any. The error of a file that could not be read or
// written (the settings are then as they were).
io_error import_settings();
// The list of variables that the last import could not place.
std::string import_errors_file_name();
// The import's error list is shown through core_hooks().view_import_errors
// (the desktop's open action, installed at start-up); without one it is
// only written.
