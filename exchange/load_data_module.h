#pragma once
// The exchange data module TdmLoad: the one path through which the
// borehole importers write into the project database. It keeps a
// connection of its own to the database file (the connection string is
// the file's path; no account, nothing logged), one prepared statement
// per kind of row (every parameter bound on every run, null when the
// operation has none), small row operations over them, the lookup type
// tables with a case-insensitive name index, and the parsers the
// importers share.
//
// Refused statements raise database_error (boreholedb/borehole_queries.h)
// with the database's reason.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "core/style_records.h"
#include "exchange/routine_ids.h"
#include "platform/database.h"

// A real that is missing or not a number in the exchange code.
inline constexpr double exchange_blank_real = -1.7e308;

// Widths of the exchange text fields, in characters.
inline constexpr int exchange_name_width = 80;     // borehole, lithology and stratigraphy names
inline constexpr int exchange_type_width = 31;     // interval and point type names
inline constexpr int exchange_comment_width = 255;

struct TBhHeaderRec {
    std::string FileStem;  // 255
    std::string Name;      // 80
    bool Enabled = true;
    int32_t SymbolTypeId = 14;
    int32_t Color = 0;
    double Easting = exchange_blank_real, Northing = exchange_blank_real, Elevation = exchange_blank_real,
           TotalDepth = exchange_blank_real, Longitude = exchange_blank_real, Latitude = exchange_blank_real;
    std::string Range;     // 80
    std::string Township;  // 80
    int32_t Section = 0;
    std::string Legal;     // 80
};

struct TSurveyRowRec {
    double Depth = 0, Azimuth = 0, Inclination = 0;
};
struct TLithRowRec {
    double Depth1 = 0, Depth2 = 0;
    int32_t TypeIndex = 0;  // position in the caller's type list, for messages
    std::string Comment;    // 255
};
struct TStratRowRec {
    bool HasDepth1 = false;
    double Depth1 = 0;
    bool HasDepth2 = false;
    double Depth2 = 0;
    int32_t TypeIndex = 0;
};
struct TIntervalRowRec {
    double Depth1 = 0, Depth2 = 0, Value = 0;
};
struct TPointRowRec {
    double Depth = 0, Value = 0;
};
struct TFractureRowRec {
    double Depth = 0, Azimuth = 0, Inclination = 0;
    int32_t Color = 0;
    double Radius = 0, Aperture = 0;
};
struct TVectorRowRec {
    double Depth = 0, Azimuth = 0, Inclination = 0;
    int32_t Color = 0;
    double Value = 0;
};
struct TSymbolRowRec {
    double Depth = 0;
    int32_t SymbolTypeId = 14;
    int32_t Color = 0;
    std::string Comment;  // 80
};
struct TPatternRowRec {
    double Depth1 = 0, Depth2 = 0;
    TPatternFillRec Pattern;
    std::string Comment;  // 80
};
struct TAquiferRowRec {
    std::string DateText;  // 40
    double Depth1 = 0, Depth2 = 0;
};
struct TBitmapRowRec {
    double Depth1 = 0, Depth2 = 0;
    int32_t Header = 0, Footer = 0;  // pixel rows of the interval's top and bottom
    std::string Filename;            // 255
    bool DataOk = false;
    double Depth1Adj = 0, Depth2Adj = 0;
    int32_t Width = 0, Height = 0;
};
// The default is the type made from a name alone; GValue -1 means that
// no G-Value is given.
struct TGeoTypeRec {
    std::string Name;  // 80
    TPatternFillRec Pattern;
    int32_t FillPercent = 100;
    double Density = 1.0;
    double GValue = -1.0;
};

// The lookup type tables of the module.
enum class load_type_table { lith, strat, hydro_strat, well_const, interval, point };

// The table and key column of a lookup type table.
const char* load_type_table_name(load_type_table table);
const char* load_type_key_name(load_type_table table);
// A table or column name quoted for SQL text: [name] with ] doubled.
std::string exchange_quoted_name(const std::string& name);

// The borehole text files (exchange/borehole_text_file.h).
struct TBhImportRun;
struct TBhFileState;
class type_name_list;

// A date as the aquifer rows store it ("yyyy-MM-dd HH:mm:ss") from the
// locale's short date (with or without a time) or ISO 8601; false when
// the text is neither.
bool exchange_date_text(const std::string& text, std::string& stored);

// A colour of an exchange text: a decimal integer as it stands (also
// without a colour-name table), otherwise a name of the colour-name table.
int32_t exchange_colour(const std::string& text);

// The first count characters (code points) of UTF-8 text.
std::string first_characters(const std::string& text, int count);

// Swaps the two when a > b.
void order_depth_pair(double& a, double& b);
// Number, size, background, foreground and thickness separated by '/'
// (or TAB when the text holds no '/'); empty fields keep the defaults of
// TGeoTypeRec's pattern, a number below 1 becomes 1.
void parse_pattern_text(const std::string& text, TPatternFillRec& pattern);
// "number/colour" or "number<TAB>colour", both taken off the text; a
// text without a separator is the number alone and stays. Empty text
// gives 14 and colour 0; a number of 0 or less becomes 1.
void parse_symbol_text(std::string& text, int32_t& number, int32_t& colour);
// For a default pattern (number 1, black foreground) of a name beginning
// with digits: pattern number = first three digits div 10, foreground =
// their value mod 100 as a share of white.
void derive_pattern_from_code(TGeoTypeRec& record);

class TdmLoad : public exchange_data_module {
public:
    TdmLoad();
    ~TdmLoad() override;
    TdmLoad(const TdmLoad&) = delete;
    TdmLoad& operator=(const TdmLoad&) = delete;

    // The connection: the string is the database file's path; it opens
    // on first use.
    bool connection_open() const override { return ADOConnection1.is_open(); }
    void close_connection() override;
    void set_connection_string(const std::string& text) override;
    const std::string& connection_string() const { return connection_string_; }
    // Opens the connection when it is closed; raises database_error.
    db_connection& connection();

    // A transaction that importers commit when their rows are written;
    // without the commit its end takes every row back.
    class transaction {
    public:
        explicit transaction(TdmLoad& module);
        ~transaction();
        transaction(const transaction&) = delete;
        transaction& operator=(const transaction&) = delete;
        void commit();

    private:
        TdmLoad& module_;
        bool open_ = false;
    };

    // Location rows.
    int GetBhId(const std::string& name, double& total_depth);
    int InsertBhLocation(const TBhHeaderRec& header);
    int InsertBorehole(const std::string& name, bool enabled, double easting, double northing, double elevation,
                       double total_depth, int symbol_type_id, int colour);
    int SaveBhLocation(const TBhHeaderRec& header, bool& proceed);
    void SaveBhComment(int bh_id, const std::string& text);

    // Where the down-hole inserts tell a row they leave out (its type not
    // found) as a status line: the program's run context unless an import
    // hands its own.
    void set_run_context(run_context& context) { context_ = &context; }

    // Down-hole rows.
    void InsertSurveyRow(int bh_id, const TSurveyRowRec& row);
    void InsertSurveyValues(int bh_id, double depth, double azimuth, double inclination);
    void InsertLithRow(int bh_id, int lith_type_id, const TLithRowRec& row);
    void InsertLithByName(int bh_id, const std::string& type_name, double depth1, double depth2,
                          const std::string& comment);
    void InsertStratRow(int bh_id, int strat_type_id, const TStratRowRec& row);
    void InsertStratByName(int bh_id, bool has_top, double top, double base, bool has_base,
                           const std::string& type_name);
    void InsertHydroStratByName(int bh_id, bool has_top, double top, double base, bool has_base,
                                const std::string& type_name);
    void InsertHydroStratRow(int bh_id, int hydro_strat_type_id, const TStratRowRec& row);
    void InsertWellConstRow(int bh_id, int well_const_type_id, double depth1, double depth2, double diameter1,
                            double diameter2, double offset, const std::string& comment);
    void InsertIntervalRow(int bh_id, int interval_type_id, const TIntervalRowRec& row);
    void InsertPointRow(int bh_id, int point_type_id, const TPointRowRec& row);
    // The rows of a long run of point values (a borehole file's elog
    // block), written many to a statement: QueuePointRow keeps the row and
    // writes a full batch; FlushPointRows writes what is left. The rows get
    // the same keys, in the same order, as one InsertPointRow each would
    // give them. A transaction taken back drops what is queued.
    void QueuePointRow(int bh_id, int point_type_id, const TPointRowRec& row);
    void FlushPointRows();
    void InsertFractureRow(int bh_id, const TFractureRowRec& row);
    void InsertVectorRow(int bh_id, const TVectorRowRec& row);
    void InsertSymbolRow(int bh_id, const TSymbolRowRec& row);
    void InsertPatternRow(int bh_id, const TPatternRowRec& row);
    void InsertAquiferRow(int bh_id, const TAquiferRowRec& row);
    // An aquifer row with its date as stored ("yyyy-MM-dd HH:mm:ss"), or null when empty.
    void InsertAquiferStored(int bh_id, const std::string& stored_date, double depth1, double depth2);
    void InsertBitmapRow(int bh_id, const TBitmapRowRec& row);

    // Whole tables and boreholes. Table names must be tables of the
    // database; they are quoted in the statement.
    void ClearBoreholeRows(const std::string& table, int bh_id);
    void ClearTable(const std::string& table);
    // Every row of the borehole in the tables of the dictionary's data
    // tabs, its path, its picks and its Location row, in one transaction:
    // a failure leaves the database as it was and is raised again.
    void DeleteBorehole(int bh_id);

    // Types. Names match ignoring case, on their first 31 (interval and
    // point) or 80 characters.
    int FindTypeId(load_type_table table, const std::string& name);
    int FindOrAddType(const std::string& name, load_type_table table);
    int SaveGeoType(TGeoTypeRec record, load_type_table table, bool update_existing);
    void UpdateTypeRanges();

    // Lookup type tables (exchange/type_tables.cpp). The type lines of a
    // reference table file, keyword files, the same table of another
    // project database, and back out to a type-line file. A file that
    // cannot be read, or a keyword file that does not begin with
    // "<KEY99>", raises std::runtime_error naming it.
    static void ParseTypeLine(const std::string& line, TGeoTypeRec& record);
    void ImportTypesFromTab(const std::string& file, load_type_table table, bool update_existing);
    void ExportTypesToTab(const std::string& file, load_type_table table);
    void ImportTypesFromKeyFile(const std::string& file, load_type_table table);
    void ImportTypesFromDatabase(const std::string& table_name, load_type_table table);
    // The type tables loaded before an import, their step told to context.
    void LoadStratTab(const std::string& file, bool update_existing, run_context& context = program_run_context());
    void LoadLithTab(const std::string& file, bool update_existing, run_context& context = program_run_context());
    // Names cut to 31 characters with their ids, ordered by Name.
    std::unique_ptr<type_name_list> LoadTypeIndex(const std::string& id_field, const std::string& table);

    // The borehole text file (exchange/borehole_text_file.cpp).
    void CompileBhFile(const std::string& file, TBhImportRun& run);
    bool ParseSurveyLine(std::string line, TSurveyRowRec& row, std::string& message);
    bool ParseLithLine(std::string line, double td, type_name_list& lith_index, TLithRowRec& row, int& type_id,
                       std::string& message);
    bool ParseStratLine(std::string line, double td, type_name_list& strat_index, TStratRowRec& row,
                        int& type_id, std::string& message);
    bool ParseFractureLine(std::string line, double td, TFractureRowRec& row, std::string& message);
    bool ParseAquiferLine(std::string line, double td, TAquiferRowRec& row, std::string& message);
    bool ParseSymbolLine(std::string line, double td, TSymbolRowRec& row, std::string& message);
    bool ParsePatternLine(std::string line, double td, TPatternRowRec& row, std::string& message);
    bool ParseVectorLine(std::string line, double td, TVectorRowRec& row, std::string& message);
    bool ParseBitmapLine(std::string line, const std::string& folder, TBitmapRowRec& row, std::string& message);
    static bool ValidatePointDepth(double depth, std::string& message, double td);
    static bool ValidateIntervalDepths(double& depth1, double& depth2, std::string& message, bool allow_negative_top,
                                       double td);
    static bool ValidateStratDepths(TStratRowRec& row, std::string& message, double td);
    void LogImportError(TBhFileState& file, int line_index, bool is_error, const std::string& message);

    // The import run of borehole text files (exchange/bh_import_run.cpp).
    void load_column_titles(TBhImportRun& run);
    void resolve_title_types(type_name_list& titles, load_type_table table);
    void import_project_dimension_file(TBhImportRun& run);

    // Checks a raster-log row against its picture in the folder and
    // fills its size and adjusted depths; true when nothing was wrong.
    bool CheckBitmapRow(const std::string& folder, std::string& messages, TBitmapRowRec& row);
    // Drops the lines ("data type=block name") of the block map whose
    // block is not among the file's block names or whose switch is off.
    static void FilterBlockMap(std::vector<std::string>& block_map, const std::vector<std::string>& block_names,
                               const exchange_block_choice& blocks);

    // The import and export drivers.
    io_error ImportBhFiles(const std::vector<std::string>& file_names, const bh_import_options& options,
                           run_context& context) override;
    void ExportAscii(const std::string& file, bool one_file, int scope, bool include_xyz, int borehole_id,
                     const exchange_export_options& options, run_context& context) override;
    void ExportExcel(int scope, bool include_xyz, int borehole_id, const exchange_export_options& options,
                     run_context& context) override;
    // Writes folder + Name + ".bh" for every borehole and the two title
    // files; the folder ends with a separator.
    void ExportBhFiles(const std::string& folder, run_context& context) override;
    io_error ImportGint(const exchange_import_options& options, run_context& context) override;
    io_error ImportIhs(const ihs_options& options, run_context& context) override;
    io_error ImportExchange(int kind, const std::string& file_or_folder, const exchange_import_options& options,
                            run_context& context) override;

private:
    // The rows of the Location table.
    int64_t borehole_count();
    class load_command;
    struct type_index;
    load_command& command(int which);
    type_index& types(load_type_table table);
    void insert_strat_by_name(load_type_table table, int command_id, const char* kind, int bh_id, bool has_top,
                              double top, double base, bool has_base, const std::string& type_name);
    void check_table(const std::string& table);
    void forget_type_index(load_type_table table);

    run_context* context_ = &program_run_context();
    std::string connection_string_;
    db_connection ADOConnection1;
    std::vector<std::unique_ptr<load_command>> commands_;
    std::map<load_type_table, std::unique_ptr<type_index>> types_;
    // The delete of one borehole's rows of each table, prepared once for
    // the connection.
    std::map<std::string, db_statement> clear_statements_;
    struct queued_point {
        int bh_id, point_type_id;
        TPointRowRec row;
    };
    std::vector<queued_point> queued_points_;
    db_statement point_batch_;
    int transaction_depth_ = 0;
};

// Registers the module as the exchange data module routine.
void register_exchange_data_module();

// After an import: the X, Y and Z of the boreholes flagged for it, through
// the project's data module (nothing without one). A borehole that cannot
// be computed is told there and fails the outcome.
io_error recalculate_flagged_xyz();
