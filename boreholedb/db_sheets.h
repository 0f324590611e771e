#pragma once
// What a database sheet of the Borehole Manager knows without a window:
// its table, the data set it shows with the field objects of its sheet
// query, the grid columns and their layout kept in the dictionary's
// TabColumn rows, the kind of each cell (colour, symbol, pattern, raster
// file, date, boolean, lookup), the text forms of symbol and pattern
// cells, and what each cell's edit button does. The pickers and dialogs
// live in higher layers and are handed in through db_sheet_hooks().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/value_sheets.h"
#include "core/style_records.h"
#include "platform/record_set.h"

class TField;
class TLookupField;
class sheet_query;
class TAbstractDbWex;
class memory_data_set;

// One grid column of a sheet.
struct sheet_column {
    std::string field_name;
    std::string caption;
    int width = 64;
    bool visible = true;
    bool read_only = false;
    bool ellipsis = false;  // the cell has an edit button
    friend bool operator==(const sheet_column&, const sheet_column&) = default;
};

enum class sheet_cell_kind { plain, colour, symbol, pattern, raster_file, date_time, boolean, lookup };

// The pickers a sheet's edit buttons open; each empty one leaves the cell
// as it is.
struct db_sheet_services {
    // The colour dialog; true when a colour was chosen.
    std::function<bool(int32_t& colour)> pick_colour;
    // The symbol picker with its colour panel: library, number and colour
    // in and out; true on OK.
    std::function<bool(std::string& library, int32_t& symbol, int32_t& colour)> show_symbol_dialog;
    // The pattern picker; true on OK.
    std::function<bool(std::string& library, TPatternFillRec& fill)> show_pattern_dialog;
    // The picture open dialog (folder, current file, filter): the chosen
    // file's path, empty on Cancel.
    std::function<std::string(const std::string& folder, const std::string& file, const std::string& filter)>
        open_picture;
    // The raster log calibrator on the file; true when confirmed.
    std::function<bool(const std::string& file, double& top, double& base, int& header, int& footer)>
        raster_calibrator;
    // The date dialog on a date-time ("yyyy-MM-dd HH:mm:ss"); true on OK.
    std::function<bool(std::string& date_time)> choose_date;
    // The date-time of now, in the same form (the date dialog's start on
    // an empty cell).
    std::function<std::string()> now;
    // The lookup editor over the lookup field's table, opened from the
    // sheet; true when the user picked a row (the lookup data set's
    // current row).
    std::function<bool(TAbstractDbWex& sheet, TLookupField& field)> lookup_editor;
    // The "Data Columns" dialog over a value table's type list.
    std::function<void(const std::string& table, db_record_set& names)> show_names_dialog;
};
db_sheet_services& db_sheet_hooks();

// The picture filter of the raster-file button.
extern const char* const raster_picture_filter;

class TAbstractDbWex {
public:
    explicit TAbstractDbWex(std::string table_name = {}) : TableName(std::move(table_name)) {}
    virtual ~TAbstractDbWex() = default;

    std::string TableName;
    // The data set shown (owned by its maker) and, for a sheet query, its
    // field objects; either may be null.
    db_record_set* DataSet = nullptr;
    sheet_query* Query = nullptr;
    std::vector<sheet_column> Columns;
    // A multi-value sheet shows an in-memory value set instead (DataSet is
    // then null), with what its view shows of each field.
    memory_data_set* MemorySet = nullptr;
    std::vector<value_sheet_field> MemoryFields;

    // Whether a data set is bound and open.
    bool data_active() const;
    // Whether the data set has a current row (or one being edited).
    bool has_current_row() const;
    // Whether the data set is in edit or insert state.
    bool data_editing() const;
    // Stores the pending edit; false when it was refused.
    bool post_data();
    void cancel_data();

    // Rebuilds the columns from the dictionary's TabColumn rows of the
    // table (one per field when defaults is set or there are none).
    // Raises data_set_error for a table the dictionary does not hold.
    void BuildColumns(bool defaults);
    // Writes the columns into the TabColumn rows: surplus rows deleted,
    // missing ones appended.
    void SaveColumns();
    // Whether the columns differ from what the last BuildColumns made.
    bool columns_changed() const { return Columns != built_; }

    // The fields of the data set, lookup fields included, in order.
    std::vector<std::string> field_names() const;
    TField* field_object(const std::string& field) const;
    sheet_cell_kind kind_of(const std::string& field) const;
    bool field_read_only(const std::string& field) const;
    // The value of the current row's field (for a lookup field the
    // looked-up name).
    db_value value(const std::string& field) const;
    bool is_null(const std::string& field) const;
    std::string text(const std::string& field) const;
    // The Edit Grid text of the field: symbol "number/colour", pattern
    // "number/size/background/foreground/thickness", lookup the name.
    std::string cell_text(const std::string& field) const;
    // The pattern of the current row.
    TPatternFillRec pattern() const;
    // The right edge of a pattern swatch in a cell from left to right, by
    // the row's FillPercent (the whole cell when it cannot be read).
    int swatch_right(int left, int right) const;

    // The edit button of a field of the current row; true when the row
    // changed.
    bool EditButtonClick(const std::string& field);
    // A double-click: the edit button, or the lookup editor on a lookup
    // field (its pick puts the picked key into the row).
    bool DblClick(const std::string& field);
    // Boolean toggling: a click on the column, the space bar.
    bool toggle_on_click(const std::string& field);
    bool toggle_on_key(const std::string& field, char key);

    // Puts the data set in edit mode when it is browsing.
    void edit_row();
    bool has_field(const std::string& field) const;
    // Opens the data set again on the current borehole's rows (a set
    // without a borehole filter is read again).
    virtual void Reopen();

protected:
    void add_column(const std::string& field);
    // The columns as BuildColumns left them (or as last saved).
    std::vector<sheet_column> built_;

private:
    bool edit_colour(const std::string& field);
    bool edit_symbol(const std::string& field);
    bool edit_pattern(const std::string& field);
    bool edit_raster(const std::string& field);
    bool edit_date(const std::string& field);
};

// The sheet of one borehole table: its sheet query from the dictionary,
// with the table rules bound, re-opened on the current borehole's rows.
class TDbWex : public TAbstractDbWex {
public:
    TDbWex();
    // Keeps the column layout in the dictionary first.
    ~TDbWex() override;
    TDbWex(const TDbWex&) = delete;
    TDbWex& operator=(const TDbWex&) = delete;
    // Binds the sheet to the table (nothing when it is the table shown).
    // Raises data_set_error for a table the dictionary does not hold.
    void SetTableName(const std::string& name);

private:
    std::unique_ptr<sheet_query> own_;
};

// The multi-value sheet of the I-Data (Interval) or P-Data (Point) values:
// the value sheet of its table, one pair of columns per type of its type
// list NamesTable. The table and the type list are bound before the data
// set.
class TdbMultiWex : public TAbstractDbWex {
public:
    TdbMultiWex() = default;
    ~TdbMultiWex() override;
    TdbMultiWex(const TdbMultiWex&) = delete;
    TdbMultiWex& operator=(const TdbMultiWex&) = delete;

    void SetTableName(const std::string& name) { TableName = name; }
    // The type list (qIntervalNames or qPointNames), owned by the data module.
    db_record_set* NamesTable = nullptr;
    // The value sheets the data set comes from (the Reopen loads it again).
    TValueSheets* Sheets = nullptr;
    // Makes the sheet keep value sheets of its own over the data module.
    void UseOwnValueSheets(Tdm& data);
    // Binds the value set; raises data_set_error "TableName property must
    // be set before the DataSet property" or "NamesTable property must be
    // set before the DataSet property" when bound out of order.
    void SetDataSet(memory_data_set* set);
    // Loads the value sheet of the table for the current borehole again.
    void Reopen() override;
    // Appends the value and key columns of the types no column shows yet.
    void add_type_columns();
    // The popup's "Show Column Names dialog...": the layout saved, the
    // type list edited, the sheet opened again with its columns.
    void ShowNameDlg();

private:
    std::unique_ptr<TValueSheets> own_sheets_;
};

// What the "Data Columns" dialog does with the type list of the value
// table ("Interval" or "Point"): MinValue and MaxValue of every type from
// its values, and closing it (a pending edit posted, an empty list given
// the type "Undefined"). Raises data_set_error for another table.
void set_min_max_from_data(const std::string& table, db_record_set& names);
void close_names_dialog(db_record_set& names);

// Saves the sheet's column layout, ignoring a dictionary that cannot take
// it (the sheet is going away).
void save_columns_quietly(TAbstractDbWex& sheet);

// Stores the negation of the field's value, putting its data set in edit
// mode first when it is browsing.
void toggle_bool_field(db_record_set& set, const std::string& field);
// The key value of the lookup field's current row in its lookup set, and
// the looked-up name for a key (empty when none).
std::string lookup_name(TLookupField& field, const db_value& key);
