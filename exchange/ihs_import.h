#pragma once
// IHS_2_BM: the wells of an IHS well data exchange file as boreholes, one
// borehole a well: its location, a comment block of its descriptive
// fields, its formation tops and bases as stratigraphy and its
// directional survey. The savers collect one well's records and write
// them through the exchange data module.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TdmLoad;
class TIhsField;
class TCustomIhsRecord;

class TSaveLocation {
public:
    // mode: REPLACE_MODE - 1 (0 keep, 1 replace, 2 ask, 3 numbered name).
    TSaveLocation(const std::string& uwi, int mode);
    void AddField(const TIhsField& field);
    // The borehole's id, or -1 when the well is skipped.
    int Save(TdmLoad& load);

    int Mode;
    // Column and value, beginning with Name and the UWI.
    std::vector<std::pair<std::string, std::string>> FieldList;
    std::vector<std::string> Comments;

private:
    std::pair<std::string, std::string>* find_column(const std::string& column);
};

struct TStrat_type {
    bool HasTop = false, HasBase = false;
    double Top = 0, Base = 0;
    std::string Name;  // at most 80 characters
};

class TSaveStratigraphy {
public:
    void AddField(const TIhsField& field, TStrat_type& strat);
    // Pairs the tops with the bases and closes the gaps between units.
    void Clean();
    // A unit with only a top (or only a base) is stored with both depths
    // at that depth: the table needs both.
    void Save(TdmLoad& load, int bh_id);
    std::vector<std::unique_ptr<TStrat_type>> Units;
};

struct TSurvey_type {
    double Depth = 0, Azimuth = 0, Inclination = 0;
};

class TSaveOrientation {
public:
    void AddField(const TIhsField& field, TSurvey_type& survey);
    void Save(TdmLoad& load, int bh_id);
    std::vector<std::unique_ptr<TSurvey_type>> Points;
};

class TSaveIhsData {
public:
    TSaveIhsData(const std::string& uwi, int mode) : Location(uwi, mode) {}
    void AddRecord(const TCustomIhsRecord& record);
    void Save(TdmLoad& load, bool clean_strat);

    TSaveLocation Location;
    TSaveStratigraphy Stratigraphy;
    TSaveOrientation Orientation;
};

// The name of mode 4: name + "_" + n for the first n whose name is free,
// the name cut so the whole fits the 80-character Name.
std::string ihs_numbered_name(const std::string& name, int n);
