#pragma once
// The borehole text file (.bh): one borehole as tagged text, written by
// TdmLoad::ExportBhFiles and read by TdmLoad::CompileBhFile, and the run
// context that the import run hands the reader.
//
// Numbers are written with "." and no grouping in the shortest form that
// reads back to the same double, and read with "."; dates are written in
// ISO 8601 and read in ISO form or the locale's short date.
#include <map>
#include <cstdint>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "exchange/load_data_module.h"

// Type names with their ids, matched ignoring case: the lithology and
// stratigraphy index lists and the interval and point column titles.
class type_name_list {
public:
    int size() const { return static_cast<int>(names_.size()); }
    const std::string& name(int i) const { return names_[static_cast<size_t>(i)]; }
    int id(int i) const { return ids_[static_cast<size_t>(i)]; }
    void set_id(int i, int id) { ids_[static_cast<size_t>(i)] = id; }
    void set_name(int i, const std::string& name);
    void add(const std::string& name, int id);
    // The position of the first entry of that name (ignoring case), or -1.
    int find(const std::string& name) const;

private:
    std::vector<std::string> names_;
    std::vector<int> ids_;
    std::map<std::string, int> positions_;  // folded name -> first position
};

// What the import run hands the reader of each file.
struct TBhImportRun {
    std::string folder;  // with its trailing separator
    type_name_list strat_index, lith_index;
    type_name_list interval_titles, point_titles;
    int negative_behavior = 0;  // 0 keep, 1 discard, 2 replace
    double negative_replacement = 0;
    int enabled_count = 0, disabled_count = 0;
    // The boreholes written, enabled or not after their header checks.
    int saved_enabled = 0, saved_disabled = 0;
    // The data rows written, the errors and warnings logged, and the first
    // few of them as "file, line N: what".
    int64_t row_count = 0;
    int problem_count = 0;
    std::vector<std::string> first_problems;
    bool error_log_open = false;
    // The lithology and stratigraphy types made from a name alone (white,
    // pattern 1), in the order they came in, and whether a type table was
    // named for each.
    std::vector<std::string> new_lith_types, new_strat_types;
    bool lith_table = false, strat_table = false;
    // The error object's log name before the run's log took its place.
    std::string previous_log_file;
    // An error (not only warnings) was logged: the run fails.
    bool error_logged = false;
    // Where the run's steps are told, and whether it is to stop; the
    // program's context unless the import run names its own.
    run_context* context = &program_run_context();
};

// The end of an import run: files read, boreholes (enabled, disabled),
// data rows, errors and warnings with the first few of them, and the new
// types that came in without a colour, one item a line ("\r" between
// them).
std::string bh_import_summary(std::size_t files, const TBhImportRun& run);

// The file being read: its upper-cased path and its lines.
struct TBhFileState {
    TBhImportRun& run;
    std::string path;
    std::vector<std::string> lines;
};

// The name of the borehole error log in the user folder.
inline constexpr const char* bh_error_log_name = "BhImportErrors.txt";

// The text without leading and trailing blanks, tabs and line ends.
std::string bh_trimmed(std::string text);

// The lines of an outside text file (UTF-8, else Windows-1252; LF or
// CR LF; a byte-order mark dropped); false when it cannot be read.
bool load_exchange_lines(const std::string& file, std::vector<std::string>& lines);
// The text of such a file, its lines with their line ends (and a
// byte-order mark the first line begins with); false when it cannot be read.
bool load_exchange_text(const std::string& file, std::string& text);

// A real as .bh files read it: "." and no grouping, the whole field.
bool bh_read_real(const std::string& text, double& value);

// A column's text as the exchange text files write it: empty for null,
// integers in decimal, reals by format_file_real_exact, text as it stands.
class db_statement;
std::string bh_cell_text(const db_statement& s, int column);

// True when a borehole name can become a file name in the export folder:
// none of "*/:<>\| and '"', no control characters, no "..", not empty.
bool bh_safe_file_name(const std::string& name);
