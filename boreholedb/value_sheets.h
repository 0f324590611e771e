#pragma once
// The interval and point value sheets: a borehole's rows of the tables
// Interval (one value per type and depth pair) and Point (one value per
// type and depth) shown as a spreadsheet with one row per depth (pair)
// and one column per type of IntervalType or PointType, each followed by
// a hidden column with the key of the value's row. The sheets are
// in-memory data sets; after each post their changes are written back to
// the table row by row. The handlers of the type lists qIntervalNames and
// qPointNames, which are the sheets' column definitions, live here too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/observer.h"

class Tdm;
class memory_data_set;
class db_record_set;

// What a sheet's view shows of one field.
struct value_sheet_field {
    std::string name;
    std::string component_name;
    std::string label;
    std::string display_format;
    std::string edit_format;
    bool visible = true;
    bool read_only = false;
    bool required = false;
};

// The two sheets of the data module. They are built from the type lists
// on first use and built again after the project's database is re-opened
// (a change of the types takes effect then); each OpenValueSheet reloads
// the current borehole's values.
class TValueSheets : public IObserver {
public:
    explicit TValueSheets(Tdm& data);
    ~TValueSheets() override;
    TValueSheets(const TValueSheets&) = delete;
    TValueSheets& operator=(const TValueSheets&) = delete;

    // "Interval" or "Point" (as written): the sheet loaded for the current
    // borehole. Any other name raises database_error.
    memory_data_set& OpenValueSheet(const std::string& table);
    void LoadIntervalSheet();
    void LoadPointSheet();
    // Write the sheet's pending changes to its table (the sheet's
    // after-post handlers; the spreadsheet editor also calls them after
    // posting its changes). Contradicting change data raises
    // database_error "Inconsistent info in Interval Delta" (or Point).
    void cdsIntervalAfterPost();
    void cdsPointAfterPost();
    // Frees both sheets (the database was closed).
    void FreeSheets();

    // The sheet and its field views; null / empty before the first load.
    memory_data_set* interval_sheet() { return interval_.get(); }
    memory_data_set* point_sheet() { return point_.get(); }
    const std::vector<value_sheet_field>& interval_fields() const { return interval_fields_; }
    const std::vector<value_sheet_field>& point_fields() const { return point_fields_; }

    void Update(IInterface* subject) override;

    // What tells the two sheets apart.
    struct sheet_kind {
        bool interval;
        const char* prefix;       // "Interval" / "Point"
        int first_value;          // the index of the first value column
        const char* value_edit_format;
    };

private:
    void load(const sheet_kind& kind);
    void write_back(const sheet_kind& kind);
    void build(const sheet_kind& kind);

    Tdm& data_;
    std::unique_ptr<memory_data_set> interval_, point_;
    std::vector<value_sheet_field> interval_fields_, point_fields_;
    std::vector<int64_t> interval_types_, point_types_;
};

// Writes of the value tables that other commands use.
void DeleteIntervalValuesOfType(Tdm& data, int64_t interval_type_id);
void InsertIntervalValue(Tdm& data, int64_t interval_type_id, int64_t borehole, double depth1, double depth2,
                         double value);
void DeletePointColumn(Tdm& data, int64_t borehole, int64_t point_type_id);

// The coordinates of the current borehole's value rows at the depths,
// computed now unless the borehole awaits its recomputation (a pending
// edit of the borehole row is checked first, without posting it).
void UpdateIntervalRowsXYZ(Tdm& data, double depth1, double depth2);
void UpdatePointRowsXYZ(Tdm& data, double depth);

// The handlers of the type lists qIntervalNames and qPointNames: an
// empty list gets the type "Undefined", a type must have a name, and
// deleting a type deletes its values after asking when there are any.
void bind_type_list_rules(Tdm& data);
