#pragma once
// The settings store: every option of every command and the program's
// general preferences, held in memory for the run over MenuSettings.ini
// in the user folder. Engines read their options through the typed
// getters at the moment of use.
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/io_error.h"
#include "core/style_records.h"

// The store of the run; null before open_settings and after the close.
extern std::unique_ptr<ini_store> settings_store;

// Makes the store over MenuSettings.ini in the user folder. A file that
// cannot be read leaves the store with the defaults and gives the error
// ("Cannot read file ..."); the file itself is only replaced if a later
// save succeeds.
io_error open_settings();
// Writes the store to its file under the file's lock (MenuSettings.ini.lock
// beside it): what the file holds now, with this run's own changes since
// the file was read or last saved (see ini_store::save_merged), so two
// programs on one user folder keep each other's settings. A failure gives
// its error and the old file is kept; without a store nothing is written
// and the value is bad_value without a text (nothing to tell).
io_error save_settings();
void restore_default_settings();

// The menu-definition reader that fills a new store with its defaults and
// the writer of the global-variables file are core_hooks() members
// (create_default_settings, write_global_variables), filled at start-up.

// Typed getters: a missing key shows "Error: " + section + ":" + key +
// the kind's text and yields the fixed default.
bool read_setting_boolean(const std::string& section, const std::string& key);
int read_setting_integer(const std::string& section, const std::string& key);
double read_setting_real(const std::string& section, const std::string& key);
void read_setting_string(const std::string& section, const std::string& key, std::string& value);
std::string read_setting_string(const std::string& section, const std::string& key);
void read_setting_line_type(const std::string& section, const std::string& key, TLineTypeRec& value);
void read_setting_pattern(const std::string& section, const std::string& key, TPatternFillRec& value);
void read_setting_symbol(const std::string& section, const std::string& key, symbol_value& value);
void read_setting_font_2d(const std::string& section, const std::string& key, TFont2DRec& value);
void read_setting_font_3d(const std::string& section, const std::string& key, TFont3DRec& value);

void write_setting_real(const std::string& section, const std::string& key, double value);

// Value text parsers; each first sets its record to the defaults.
void parse_line_type(const std::string& text, TLineTypeRec& value);
void parse_pattern(const std::string& text, TPatternFillRec& value);
void parse_symbol(const std::string& text, int32_t& number, int32_t& colour);
void parse_font_2d(const std::string& text, TFont2DRec& value);
void parse_font_3d(const std::string& text, TFont3DRec& value);

// Lookups in the colour-name and well-status tables named under TABLES.
// A name the table lacks is read as a number (0 when it is none).
int32_t colour_from_name(const std::string& text);
// The colour of a name of the table, or of a number; false, and colour
// unchanged, when the text is neither.
bool try_colour_from_name(const std::string& text, int32_t& colour);
void well_status_symbol(const std::string& status_name, std::string& description,
                        int32_t& symbol_number, int32_t& colour);
