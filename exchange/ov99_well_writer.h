#pragma once
// The writers of the previous-generation datasheet import: TSaveWell
// makes one borehole from one datasheet row's location values and reads
// the row's down-hole text files (lithology, geochemistry, geophysical
// logs, zones) into it through the exchange data module; one
// TSaveTableAlgo object per file turns the fields of a file line into
// database rows.
//
// The line parsers are plain functions so that they can be checked, and
// fuzzed, without a database.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "exchange/load_data_module.h"

// The depth modes of the import dialog's drop-downs.
enum ov99_depth_mode : int { ov99_elevation = 0, ov99_positive_depth = 1, ov99_negative_depth = 2 };

// No value (a depth that is not a number).
inline constexpr double ov99_no_value = -1e27;
// The most fields a line of a table file is split into.
inline constexpr int ov99_max_fields = 49;

// One value of a file in the depth mode: thousand separators removed and
// read in the system number format; Elevation minus it (mode 0), itself
// (1) or minus it (2); ov99_no_value when it is not a number.
double ov99_to_depth(const std::string& text, int mode, double elevation);

// A line of a table or zone file split at TABs into at most max_fields
// fields (further fields are dropped); count is the position of the last
// non-empty field, and fields holds exactly count entries.
struct ov99_fields {
    std::vector<std::string> fields;
    int count = 0;
    const std::string& at(int i) const;  // field i (from 0), empty beyond the count
};
ov99_fields split_ov99_line(const std::string& line, int max_fields);

// What one zone line gives: a symbol row, a pattern row, or nothing.
struct ov99_zone_row {
    enum class kind { none, symbol, pattern } what = kind::none;
    TSymbolRowRec symbol;
    TPatternRowRec pattern;
};
ov99_zone_row parse_ov99_zone_line(const std::string& line, int mode, double elevation);

// Where the line being written comes from, for messages, and where the
// messages go (nowhere without a context).
struct ov99_line_origin {
    std::string file;
    int line = 0;
    run_context* context = nullptr;
    void tell(const std::string& text) const;
};

class TSaveTableAlgo {
public:
    explicit TSaveTableAlgo(TdmLoad& module) : module_(module) {}
    virtual ~TSaveTableAlgo() = default;
    TSaveTableAlgo(const TSaveTableAlgo&) = delete;
    TSaveTableAlgo& operator=(const TSaveTableAlgo&) = delete;
    // One line: its depths (already converted) and its fields.
    virtual void Write(int bh_id, const std::vector<double>& depths, int count,
                       const std::vector<std::string>& fields) = 0;
    ov99_line_origin origin;

protected:
    TdmLoad& module_;
};

// The geo types made from names: the default pattern of a new type.
class TSaveGeo : public TSaveTableAlgo {
public:
    using TSaveTableAlgo::TSaveTableAlgo;
    TGeoTypeRec GeoType;
};

// Lithology lines: depth, depth, type name, comment.
class TSaveLitho : public TSaveGeo {
public:
    using TSaveGeo::TSaveGeo;
    void Write(int bh_id, const std::vector<double>& depths, int count,
               const std::vector<std::string>& fields) override;
};

// Stratigraphy units: fields[0] is the unit name, depths its top and
// base (ov99_no_value when absent); an unknown name writes nothing.
class TSaveStrata : public TSaveGeo {
public:
    using TSaveGeo::TSaveGeo;
    void Write(int bh_id, const std::vector<double>& depths, int count,
               const std::vector<std::string>& fields) override;
};

// The value columns of a file matched by position to the types of a
// table in id order; types missing at the end are added as "Track n".
class TSaveName : public TSaveTableAlgo {
public:
    TSaveName(TdmLoad& module, load_type_table table);
    const std::vector<int32_t>& type_ids() const { return ids_; }

protected:
    // The type id of value position i (from 0), adding "Track " + (i + 1)
    // when the table has too few types.
    int32_t type_for(int i);
    // Reads value field i; false (with a logged message) when it is not a
    // number. An empty field is no value and is passed over silently.
    bool value_of(const std::vector<std::string>& fields, int i, double& value) const;

    load_type_table table_;
    std::vector<int32_t> ids_;
};

// Geochemistry lines: depth, depth, values into interval rows.
class TSaveInterval : public TSaveName {
public:
    explicit TSaveInterval(TdmLoad& module) : TSaveName(module, load_type_table::interval) {}
    void Write(int bh_id, const std::vector<double>& depths, int count,
               const std::vector<std::string>& fields) override;
};

// Geophysical log lines: depth, values into point rows.
class TSavePoint : public TSaveName {
public:
    explicit TSavePoint(TdmLoad& module) : TSaveName(module, load_type_table::point) {}
    void Write(int bh_id, const std::vector<double>& depths, int count,
               const std::vector<std::string>& fields) override;
};

class TSaveWell {
public:
    // The well's steps and the lines it passes over are told to context.
    TSaveWell(TdmLoad& module, const std::string& name, int depth_decimals = 2,
              run_context& context = program_run_context());

    // Creates the Location row; raises database_error when the borehole
    // cannot be found after the insertion.
    void CreateBorehole();
    // table_name "Lithology", "Geochemistry" or "ELogs" (any case); only 1
    // or 2 depth columns import anything.
    void ImportTable(const std::string& table_name, const std::string& file, int depth_columns, int mode);
    void ImportZone(const std::string& file, int mode);
    // The units in datasheet order with their depths (ov99_no_value for a
    // unit without one).
    void ImportStratigraphy(const std::vector<std::string>& units, const std::vector<double>& depths,
                            bool include_blank);
    double ToDepth(const std::string& text, int mode) const { return ov99_to_depth(text, mode, Elevation); }

    std::string Name;
    int BhId = -1;
    double Easting = 0, Northing = 0, Elevation = 0, TotalDepth = 0;
    std::string Symbol;  // symbol number, '/', colour
    int DepthDecimals = 2;

private:
    // The lines of the file; when it is missing the user may browse for
    // another one. False when nothing can be read.
    bool LoadTableFile(const std::string& table_name, std::string& file, std::vector<std::string>& lines);

    TdmLoad& module_;
    run_context& context_;
};

// The open dialog of the exchange imports (title, filter as
// "description|pattern|...", folder, file name): the chosen file, empty
// when cancelled. Tests give it as boreholemanager_hooks().
// choose_open_files; the forms library installs the file dialog as
// exchange_dialog_hooks().choose_open_file; without either nothing is
// chosen.
#include <functional>
// The call goes up because the file dialog belongs to exchange/ui, which
// this library may not include.
struct exchange_dialog_services {
    std::function<std::string(const std::string& title, const std::string& filter, const std::string& folder,
                              const std::string& file)>
        choose_open_file;
};
exchange_dialog_services& exchange_dialog_hooks();
std::string exchange_choose_open_file(const std::string& title, const std::string& filter,
                                      const std::string& folder, const std::string& file);
