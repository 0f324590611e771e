#pragma once
// The Strivex importer TSXImporter: a template (a Strivex data file, or
// an entity list of the designer tool with the extension .enm) lists the
// sections, called entities, that the data files hold; the import wizard
// selects some of them; Import then reads each data file into the
// buffers of one log and writes them as one new borehole into the
// project database through the exchange data module.
//
// Reading (sx_importer.cpp) needs no database: the readers fill the
// buffers and collect the type names they meet; the run creates the
// missing types and writes the rows (sx_import_run.cpp).
#include <cstdint>
#include <functional>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "exchange/sx_dat_writer.h"

class TdmLoad;

// One entity of a template.
struct sx_entity {
    std::string name;
    sx_line_kind kind = sx_line_kind::other;
    bool selected = false;
    bool lithology = false;  // LITH: true Lithology, false Stratigraphy
    int32_t track = -1;      // the mapping-grid row of HISTOGRAM and CURVE
};

struct TIntervalData {
    std::string type;
    double Depth1 = 0, Depth2 = 0, Value = 0;
};
struct TPointData {
    std::string type;
    double Depth = 0, Value = 0;
};
struct TDescription {
    double Depth1 = 0, Depth2 = 0;
    std::string type;
    std::string text;
};
struct TWellCon {
    double Depth1 = 0, Depth2 = 0, Diameter2 = 0, Diameter1 = 0;
    std::string type;
    double Offset = 0;
};
struct TETFields {
    std::string field;
    std::string value;
};
struct sx_tadpole_row {
    double depth = 0, azimuth = 0, inclination = 0;
    int32_t colour = -1;
    double value = -1e300;
};
struct sx_survey_row {
    double depth = 0, azimuth = 0, inclination = 0;
};
// A symbol or text row: its depth text (first '-' removed), the symbol
// field "number/colour" and the rest of the row (the text of a text row).
struct sx_symbol_row {
    std::string depth;
    std::string symbol;
    std::string rest;
};
struct sx_bitmap_row {
    double Depth1 = 0, Depth2 = 0;
    std::string file_name;  // without its path
};
// The SETUP line of a log.
struct sx_setup {
    bool present = false;
    double total_depth = 0, x = 0, y = 0, elevation = 0;
};

// The buffers of one log.
struct sx_log {
    sx_setup setup;
    std::vector<std::string> comments;
    std::vector<TETFields> fields;
    std::vector<sx_survey_row> survey;
    std::vector<TDescription> lithology, stratigraphy;
    std::vector<TWellCon> wells;
    std::vector<sx_symbol_row> symbols, texts;
    std::vector<TIntervalData> intervals;
    std::vector<TPointData> points;
    std::vector<sx_bitmap_row> bitmaps;
    std::vector<sx_tadpole_row> fractures, vectors;
    // The type names met, for the creation of missing types.
    std::vector<std::string> lith_types, strat_types, well_types, interval_types, point_types;
    int multihistograms = 0;
};

// A number as the files hold it: "." as decimal separator, filling the
// whole field, finite.
bool sx_read_number(const std::string& text, double& value);
// A row cut into fields: blanks and TABs at both ends of what is left are
// removed before each field, which runs to the next TAB (so empty fields
// do not count).
std::vector<std::string> sx_row_fields(const std::string& row, size_t count_limit = 0);
// The names between double quotes of a MULTICURVE or MULTIHISTOGRAM line;
// characters outside quotes become part of the next name.
std::vector<std::string> sx_quoted_names(const std::string& line);
// A keyword line's keyword and name; false when the line is not one
// (its first ':' is missing or the first character).
bool sx_keyword_line(const std::string& line, std::string& keyword, std::string& name);

class run_context;

class TSXImporter {
public:
    // Clears the entities, reads the template (an entity list when the
    // extension is .enm in any case, else a data file) and returns true
    // when it found an entity. A file without lines raises
    // std::runtime_error "There are no entities in the selected file.".
    bool LoadTemplate(const std::string& file);
    bool LoadTemplateLines(const std::vector<std::string>& lines, bool entity_list);
    // Marks the first entity of the kind with that name (without regard
    // to case) selected, with the track and lithology flag; an unknown
    // name changes nothing.
    void SelectEntity(sx_line_kind kind, const std::string& name, int32_t track, bool lithology);
    void ClearFieldMap() { field_map_.clear(); }
    // Maps an EDIT-TEXT label to a Location field.
    void MapField(const std::string& label, const std::string& field);
    const std::vector<sx_entity>& entities() const { return entities_; }
    int selected_count() const { return selected_count_; }

    // Reads the lines of one data file into a log.
    sx_log ReadLog(const std::vector<std::string>& lines) const;

    // Imports the files into the project database of the module; the
    // number of boreholes added (also added to boreholes_added). A keyword
    // file that is none, and the Edit-Text values that no field takes, are
    // warnings of the context.
    int Import(const std::vector<std::string>& files, TdmLoad& load, run_context& context);
    // The name a new borehole takes when the name is taken: "_n" replaces
    // a trailing "_digits" or "_", otherwise "_1" is appended; n counts
    // the tries.
    static std::string next_free_name(const std::string& name, int n);

    // The settings of a run.
    bool long_lat = false;
    bool dip_from_vertical = false;
    bool edit_text_to_comments = false;
    std::string terminator = "^";
    int32_t symbol = 1, colour = 0;
    std::string keyword_file;
    std::string fracture_entity, vector_entity;
    int boreholes_added = 0;
    // The progress lines (the wizard's status list).
    std::function<void(const std::string&)> status;

private:
    const sx_entity* find_entity(sx_line_kind kind, const std::string& name) const;
    void add_entity(sx_entity entity);
    void insert_log(TdmLoad& load, int bh_id, const sx_log& log, const std::string& data_folder);
    void report(const std::string& text) const
    {
        if (status) status(text);
    }

    std::vector<sx_entity> entities_;
    // The first entity of a kind and upper-cased name.
    std::unordered_map<std::string, size_t> entity_index_;
    int selected_count_ = 0;
    std::vector<std::pair<std::string, std::string>> field_map_;
};
