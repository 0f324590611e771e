#pragma once
// The previous-generation datasheet import (OV99_2_BM): a datasheet of
// the older version, loaded into the utilities datasheet, names one
// borehole per row with its location and the text files of its
// down-hole data. ov99_import_state holds what the column-selection
// dialog decides (the columns offered, the columns marked for each use)
// and imports the rows through TSaveWell; the dialog is a view over it.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "exchange/exchange_options.h"

class TdmLoad;
class datasheet_grid;
class run_context;

// The columns of the datasheet the dialog offers.
inline constexpr int ov99_columns = 49;

// The uses a column can be marked for (bit numbers of its usage set).
enum ov99_usage : int {
    ov99_use_name = 0, ov99_use_easting, ov99_use_northing, ov99_use_elevation, ov99_use_total_depth,
    ov99_use_symbol, ov99_use_lithology, ov99_use_strat, ov99_use_geochem, ov99_use_geophys, ov99_use_zone
};

inline constexpr const char* ov99_none_item = "-None-";

// What the dialog's controls hold when OK is pressed: the selected texts
// (ov99_none_item or empty for none) and the modes.
struct ov99_selection {
    std::string name, easting, northing, elevation, total_depth, symbol, lithology, zone, geochem, geophys;
    std::vector<std::string> strat_units;  // the checked stratigraphy columns
    int total_depth_mode = 0, lithology_mode = 0, geochem_mode = 0, geophys_mode = 0, zone_mode = 0;
    int depth_decimals = 2;
    bool include_blank = true;
};

// What the dialog shows when it opens: the three lists (each ending with
// ov99_none_item) and the item selected in each drop-down (-1: none).
struct ov99_lists {
    std::vector<std::string> text_columns, symbol_columns, file_columns;
    int name = 0, easting = 0, northing = 0, elevation = 0, total_depth = 0, symbol = 0;
    int lithology = -1, zone = -1, geochem = -1, geophys = -1;
    // One per text column (the ov99_none_item excluded): checked when its
    // title is a stratigraphy type name.
    std::vector<bool> strat_checked;
};

// The questions of the row import that take typed text (caption, prompt,
// text in and out); false when cancelled. Without one (batch runs) every
// entry is cancelled.
struct ov99_import_services {
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& text)> input_query;
};
ov99_import_services& ov99_import_hooks();

class ov99_import_state {
public:
    // The grid is the loaded datasheet (row 0 the titles); the folder is
    // the datasheet's own, where its data files are found.
    ov99_import_state(const datasheet_grid& grid, const std::string& folder);

    // Fills the column records from the grid's titles and type letters.
    ov99_lists FormShow(const std::vector<std::string>& strat_type_names);
    // Marks the selected columns; the warning to show (marks cleared), or
    // empty when the import can go on.
    std::string btnOKClick(const ov99_selection& selection);
    // Imports every row; existing holds the project's borehole names. The
    // questions of a row (a blank name, an elevation of zero) are asked;
    // what the rows have to say goes to the context.
    void ImportRows(TdmLoad& module, const ov99_selection& selection, const std::vector<std::string>& existing,
                    run_context& context);

    struct column {
        std::string title;
        uint16_t usage = 0;
        bool has(int use) const { return (usage >> use) & 1u; }
    };
    std::array<column, ov99_columns + 1> columns;  // 1 to 49
    int name_column = 0;
    int marks = 0;

    // The name with the characters that cannot stand in a file name
    // dropped, "BH" + row when nothing is left, and "_a" appended while a
    // borehole of that name (ignoring case) exists.
    std::string clean_name(const std::string& name, int row) const;

private:
    bool row_name(int row, std::string& name, run_context& context);
    bool row_elevation(int row, double& elevation, run_context& context);
    std::string data_file(const std::string& cell) const;

    const datasheet_grid& grid_;
    std::string folder_;
    std::set<std::string> names_;  // folded case
};

// The strat type names of the project by G-Value.
std::vector<std::string> ov99_strat_type_names(TdmLoad& module);
// The borehole names of the project.
std::vector<std::string> ov99_borehole_names(TdmLoad& module);

// The parts of the whole import that take a window: the choice of the
// datasheet file (the file name in and out; false when cancelled) and
// the column dialog (true on OK with the selection, its marks made).
struct ov99_run_steps {
    std::function<bool(std::string& file)> choose_file;
    std::function<bool(ov99_import_state& state, TdmLoad& module, const ov99_lists& lists, ov99_selection& selection)>
        show_dialog;
};
// import_ov99_data: the project folder, the datasheet file (the choice
// starts from the options' file), the save question, the load into the
// utilities datasheet, the project folder's stratigraphy table, the
// dialog and the rows. A datasheet that does not load, or a table or row
// the database refuses, fails it (told through the context, or where the
// datasheet's load shows it); a choice the user cancels does not.
io_error run_ov99_import(const ov99_run_steps& steps, const ov99_options& options, run_context& context);
