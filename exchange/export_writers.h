#pragma once
// The writers of the exchange export: a block is an export query over the
// project database with the block's name and its coordinate layout; a
// writer puts the query's rows into its container, the tagged text file
// (or one text file per block) or a new workbook.
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/record_set.h"

class db_connection;
class db_statement;
struct lxw_workbook;
struct lxw_worksheet;

// Raised when the user stops the export.
class EExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TExportQuery {
public:
    explicit TExportQuery(db_connection& db) : db_(db) {}
    // The query's SQL as lines, joined by line ends when it runs.
    std::vector<std::string> sql;
    // Named parameters (":name") and their values.
    std::vector<std::pair<std::string, db_value>> parameters;
    std::string block_name;
    bool point_layout = false;         // one X, Y, Z per row (else a top and a base point)
    bool coordinates_allowed = false;  // the block can take coordinate columns

    std::string sql_text() const;
    // Prepares and binds the query; raises database_error on a refusal.
    db_statement open();
    // The number of rows the query gives.
    int64_t record_count();
    db_connection& connection() { return db_; }

private:
    db_connection& db_;
};

// The twelve headings of the Dimensions block.
extern const char* const export_dimension_headings[12];

class TCustomWriter {
public:
    explicit TCustomWriter(TExportQuery& query) : query_(query) {}
    virtual ~TCustomWriter() = default;
    virtual void BeginExport() = 0;
    virtual void EndExport() = 0;
    virtual void BeginBlock() = 0;
    virtual void EndBlock() = 0;
    virtual void WriteData() = 0;
    virtual void WriteDimensions() = 0;

protected:
    TExportQuery& query_;
};

// The tagged text file, or one text file per block (base name + "_" +
// block name), TAB separated, every file name with ".txt".
class TASCIIWriter : public TCustomWriter {
public:
    explicit TASCIIWriter(TExportQuery& query) : TCustomWriter(query) {}
    ~TASCIIWriter() override;

    // True when the file may be written: yes to all, no such file, or
    // the user agreed. Cancel raises EExportError.
    bool ConfirmOverwrite(const std::string& file);
    bool OpenOutputFile();

    void BeginExport() override;
    void EndExport() override;
    void BeginBlock() override;
    void EndBlock() override;
    void WriteData() override;
    void WriteDimensions() override;

    bool one_file = true;
    bool include_titles = true;
    std::string base_file_name;
    std::string current_file_name;
    char separator = '\t';
    bool yes_to_all = false;

private:
    void write(const std::string& text);
    std::ofstream output_;
    bool output_open_ = false;
};

// The rows a workbook sheet holds, its heading row included.
inline constexpr int excel_sheet_rows = 65536;

// A new workbook: each block a sheet put before the active one (so the
// sheets come out in the reverse order of the blocks), row 1 the field
// names. The workbook is written to its file at EndExport.
class TExcelWriter : public TCustomWriter {
public:
    TExcelWriter(TExportQuery& query, std::string file_name);
    ~TExcelWriter() override;

    void BeginExport() override {}
    void EndExport() override;
    void BeginBlock() override;
    void EndBlock() override { ++block_counter; }
    void WriteData() override;
    void WriteDimensions() override;

    int block_counter = 1;
    std::string file_name;

private:
    struct sheet;
    sheet& current();
    std::vector<std::unique_ptr<sheet>> sheets_;  // in workbook order
    bool written_ = false;
};

// Sets the query up for a block of the exports: its name, its SQL lines
// and its coordinate flags ("Locations" is the text export's Location
// block, "Location" the workbook's, with the comments).
void setup_export_block(TExportQuery& query, const std::string& block_name);
// Adds the coordinate columns (include_xyz, where the block allows them)
// and the borehole filter (unless all boreholes): the one borehole of
// bh_id_text, else the enabled ones.
void prepare_export_query(TExportQuery& query, bool include_xyz, bool all_boreholes, const std::string& bh_id_text);

// The lines of a memo text, trimmed, split at CR LF, CR or LF.
std::vector<std::string> export_memo_lines(const std::string& text);
