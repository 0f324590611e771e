#pragma once
// The import block objects of the exchange import: one object per block
// that a reader delivers, made by a block factory from the block's
// internal name, writing the block's rows into the project database
// through the exchange data module. The factory owns what the objects of
// one import share: the skip list of the replace modes and the record of
// the (borehole, table) pairs already cleared.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/style_records.h"

class TdmLoad;
class TInputBlock;
class run_context;
class TProjectDataDB;
enum class load_type_table;

// Replace modes of a borehole that exists already (BM_EXCHANGE/REPLACE_MODE
// 1 to 4 held as 0 to 3).
enum : uint8_t { replace_kept = 0, replace_replaced = 1, replace_asked = 2, replace_suffixed = 3 };

// "Line contents = " with the line text between double quotes, CR LF and
// the message, as an error or a warning of the error object.
void log_import_problem(const std::string& line_text, const std::string& message, bool is_error);

// For each logical field of a class, the column that holds it (-1: none).
using column_mapping = std::vector<int>;
// The cell of the field: empty when the mapping has no entry for it, the
// entry is negative or the row is shorter.
const std::string& mapped_cell(const TInputBlock& block, int row, const column_mapping& mapping, size_t field);

// The negative-value behaviour of the Interval and Point rows
// (GENERAL/NEGATIVE_BEHAVIOR): 1 rejects, 2 replaces, any other keeps.
struct negative_values {
    // False when the row is to be rejected; value may be replaced.
    bool apply(double& value) const;
    int behaviour = 0;
    double replacement = 0;
};

// What the objects of one import share; owned by the factory.
struct import_shared {
    explicit import_shared(TdmLoad& module) : load(module) {}
    TdmLoad& load;
    // Names of kept boreholes, and "name=new name" of suffixed ones.
    std::vector<std::string> skip_list;
    // Each borehole's rows of a table are cleared once per import, so a
    // later group of an unsorted block adds to the earlier one.
    std::set<std::pair<int, std::string>> cleared;
    bool first_clear(int bh_id, const std::string& table) { return cleared.emplace(bh_id, table).second; }
    // What becomes of negative Interval and Point values.
    negative_values negatives;
    // Where the rows' progress goes; none: nowhere.
    run_context* context = nullptr;
    // The rows refused with an error (logged by log_import_problem).
    int errors = 0;
};

class TOVCustomPrime {
public:
    explicit TOVCustomPrime(import_shared& shared) : shared_(shared) {}
    virtual ~TOVCustomPrime() = default;
    virtual void Save() = 0;
    virtual void Import(const TInputBlock& block) = 0;

    double depth_multiplier = 1.0;

protected:
    import_shared& shared_;
};

// A block that cannot be imported.
class TOVEmptyPrime : public TOVCustomPrime {
public:
    using TOVCustomPrime::TOVCustomPrime;
    void Save() override {}
    void Import(const TInputBlock&) override {}
};

// The project dimensions: one data row of twelve values. They are saved
// in a transaction of their own, so the block runs outside the driver's.
class TOVDimension : public TOVCustomPrime {
public:
    TOVDimension(import_shared& shared, column_mapping mapping);
    ~TOVDimension() override;
    void Save() override;
    void Import(const TInputBlock& block) override;
    void ParseRow(const TInputBlock& block, int row);

    column_mapping mapping;
    double x_min, x_max, x_spacing, y_min, y_max, y_spacing, z_min, z_max, z_spacing;
    int32_t x_nodes, y_nodes, z_nodes;

private:
    TProjectDataDB& target();
    std::unique_ptr<TProjectDataDB> own_;
};

// The blocks of a lookup type table.
class TOVType : public TOVCustomPrime {
public:
    TOVType(import_shared& shared, load_type_table table) : TOVCustomPrime(shared), table_(table) {}
    void Import(const TInputBlock& block) override;
    virtual bool Parse(const TInputBlock& block, int row) = 0;

protected:
    load_type_table table_;
};

// A name list: the interval and point types.
class TOVName : public TOVType {
public:
    using TOVType::TOVType;
    bool Parse(const TInputBlock& block, int row) override;
    void Import(const TInputBlock& block) override;
    void Save() override { SaveName(); }
    void SaveName();

    std::string name;
    int name_column = 0;
};
class TIntervalType : public TOVName {
public:
    explicit TIntervalType(import_shared& shared);
};
class TPointType : public TOVName {
public:
    explicit TPointType(import_shared& shared);
};

// A pattern-carrying type: lithology, stratigraphy, hydro-stratigraphy
// and well construction units.
class TGeoUnit : public TOVType {
public:
    TGeoUnit(import_shared& shared, load_type_table table, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row) override;
    void Save() override { SaveGeoUnit(); }
    void SaveGeoUnit();

    column_mapping mapping;  // name, percent, density, G-value, pattern parts 1 to 5
    std::string name;
    int32_t fill_percent = 100;
    double density = 1.0;
    double g_value = 0.0;
    TPatternFillRec pattern;
};
class TLithType : public TGeoUnit {
public:
    TLithType(import_shared& shared, column_mapping mapping);
};
class TStratType : public TGeoUnit {
public:
    TStratType(import_shared& shared, column_mapping mapping);
};
class THydroStratType : public TGeoUnit {
public:
    THydroStratType(import_shared& shared, column_mapping mapping);
};
class TWellConstType : public TGeoUnit {
public:
    TWellConstType(import_shared& shared, column_mapping mapping);
};

// The base of every borehole block. Its Import is the down-hole loop: the
// borehole is resolved whenever the name in column 0 changes.
class TOVPrimitive : public TOVCustomPrime {
public:
    TOVPrimitive(import_shared& shared, uint8_t replace_mode, column_mapping mapping, std::string table);
    void Import(const TInputBlock& block) override;
    virtual void SetBorehole(int bh_id) { bh_id_ = bh_id; }
    // Deletes the current borehole's rows of the block's table, once per import.
    virtual void ClearRows();
    virtual bool Parse(const TInputBlock& block, int row, double total_depth) = 0;
    // Writes the rows that Save kept back to write many at a time (none
    // here): before the next borehole is looked up and cleared, at the
    // end of the block, and when the block stops with an error.
    virtual void WriteKeptRows() {}
    // The BhId, 0 to skip the borehole's rows, -1 when there is no such borehole.
    int ResolveBorehole(const std::string& name, double& total_depth);

    int bh_id() const { return bh_id_; }
    column_mapping mapping;

protected:
    int bh_id_ = -1;
    uint8_t replace_mode_;
    std::string table_;
};

// A borehole block whose rows name a type of a lookup table: the type
// is found in the module's index of the table, else added to the table.
class TOVFkPrimitive : public TOVPrimitive {
public:
    TOVFkPrimitive(import_shared& shared, uint8_t replace_mode, column_mapping mapping, std::string table,
                   load_type_table type_table);
    // The id of type_name: the index first, then a new row of the type
    // table; -1 for an empty name.
    int TypeId();

    std::string type_name;

protected:
    load_type_table type_table_;

private:
    std::string last_type_name_;
    int last_type_id_ = -1;
};

class TOVOrientation : public TOVPrimitive {
public:
    TOVOrientation(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double depth = 0, azimuth = 0, inclination = 0;
};

class TOVLithology : public TOVFkPrimitive {
public:
    TOVLithology(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double top = 0, base = 0;
    std::string comment;
};

// Stratigraphy rows: the stratigraphy depth rule, then both depths
// required (the tables hold no open-ended units).
class TOVStratigraphy : public TOVFkPrimitive {
public:
    TOVStratigraphy(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double top = 0, base = 0;  // the blank marker when missing

protected:
    TOVStratigraphy(import_shared& shared, uint8_t replace_mode, column_mapping mapping, std::string table,
                    load_type_table type_table);
};

class TOVHydroStratigraphy : public TOVStratigraphy {
public:
    TOVHydroStratigraphy(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    void Save() override;
};

class TOVWellConst : public TOVFkPrimitive {
public:
    TOVWellConst(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double top = 0, base = 0, diameter1 = 0, diameter2 = 0, offset = 0;
    std::string comment;
};

class TOVInterval : public TOVFkPrimitive {
public:
    TOVInterval(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double top = 0, base = 0, value = 0;
};

class TOVPoint : public TOVFkPrimitive {
public:
    TOVPoint(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    void WriteKeptRows() override;
    double depth = 0, value = 0;
};

class TOVFracture : public TOVPrimitive {
public:
    TOVFracture(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double depth = 0, azimuth = 0, inclination = 0, radius = 1, aperture = 1;
    int32_t colour = 0;
};

class TOVVector : public TOVPrimitive {
public:
    TOVVector(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double depth = 0, azimuth = 0, inclination = 0, value = 0;
    int32_t colour = 0;
};

class TOVAquifer : public TOVPrimitive {
public:
    TOVAquifer(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    std::string date;  // as stored; empty for none
    double top = 0, base = 0;
};

class TOVSymbol : public TOVPrimitive {
public:
    TOVSymbol(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double depth = 0;
    int32_t symbol = 1, colour = 0;
    std::string comment;
};

class TOVPattern : public TOVPrimitive {
public:
    TOVPattern(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    double top = 0, base = 0;
    std::string comment;
    TPatternFillRec pattern;
};

// Raster-log rows; the picture is looked up in the import source's
// folder by its base name.
class TOVBitmap : public TOVPrimitive {
public:
    TOVBitmap(import_shared& shared, uint8_t replace_mode, column_mapping mapping, std::string folder);
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    std::string folder, file_name;
    int32_t header = 0, footer = 0, width = 0, height = 0;
    double top = 0, base = 0, top_adjusted = 0, base_adjusted = 0;
    bool data_ok = false;
};

// A Location block.
class TOVLocation : public TOVPrimitive {
public:
    TOVLocation(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    void Import(const TInputBlock& block) override;
    bool Parse(const TInputBlock& block, int row, double total_depth = 0) override;
    void Save() override;

    std::string name;
    bool enabled = true;
    int32_t symbol = 14, colour = 0;
    double easting = 0, northing = 0, elevation = 0, total_depth = 0, longitude = 0, latitude = 0;
    std::string range, township;
    int32_t section = 0;
    std::string legal;

private:
    void insert_row();
};

// The penetrometer's sounding: a Location row and one Point row per
// reading above 0.
class TOVPenLocation : public TOVLocation {
public:
    TOVPenLocation(import_shared& shared, uint8_t replace_mode, column_mapping mapping, int point_type_id,
                   double depth_increment);
    bool Parse(const TInputBlock& block, int row, double total_depth = 0) override;
    void Save() override;

    int point_type_id;
    std::vector<double> readings;
    double depth_increment;
};

// The comment lines of the boreholes.
class TOVComments : public TOVPrimitive {
public:
    TOVComments(import_shared& shared, uint8_t replace_mode, column_mapping mapping);
    void Import(const TInputBlock& block) override;
    bool Parse(const TInputBlock& block, int row, double total_depth) override;
    void Save() override;
    void SetBorehole(int bh_id) override;
    void ClearRows() override;
    void Flush();

    std::string comment;
    std::vector<std::string> lines;

private:
    // The lines stored so far for each borehole of this block.
    std::vector<std::pair<int, std::vector<std::string>>> stored_;
};

// Makes the object of a block name (any case) with the mapping of the
// text and multi-file forms.
class TOVPrimeFactory {
public:
    TOVPrimeFactory(TdmLoad& load, uint8_t replace_mode, std::string folder);
    virtual ~TOVPrimeFactory() = default;
    virtual std::unique_ptr<TOVCustomPrime> CreatePrime(const std::string& block_name);

    double depth_multiplier = 1.0;
    std::string folder;  // where Bitmap file names are resolved
    uint8_t replace_mode;
    import_shared shared;

protected:
    std::unique_ptr<TOVCustomPrime> create(const std::string& block_name, const column_mapping& location_mapping,
                                           bool with_comments);
    std::unique_ptr<TOVCustomPrime> unknown(const std::string& block_name);
};

// The workbook form: its own Location columns and no Comments block.
class TOVPrimeExcelFactory : public TOVPrimeFactory {
public:
    using TOVPrimeFactory::TOVPrimeFactory;
    std::unique_ptr<TOVCustomPrime> CreatePrime(const std::string& block_name) override;
};

// The penetrometer file: only "Location".
class TOVPrimePenFactory : public TOVPrimeFactory {
public:
    TOVPrimePenFactory(TdmLoad& load, uint8_t replace_mode, const std::string& soil_description,
                       double depth_increment, std::string folder);
    std::unique_ptr<TOVCustomPrime> CreatePrime(const std::string& block_name) override;

    std::string soil_description;
    double depth_increment;
};
