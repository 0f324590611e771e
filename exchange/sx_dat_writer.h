#pragma once
// The Strivex log data files (.dat): one borehole a file, tab-separated
// text with CR LF line ends. TSxDatWriter writes boreholes of the project
// database as such files; the section classes format one row of a
// section's query, the write algorithms turn a query's rows into one
// section, one section per type, or a section with its companion
// description column. Numbers are written with "." whatever the locale,
// so that the files read back on every machine.
#include <cstdint>
#include <memory>
#include <string>

#include "core/io_error.h"
#include "core/run_context.h"

class db_connection;
class db_record_set;
class db_statement;

// The line kinds of a Strivex data file. Kinds 0 to 11 are the entity
// kinds of the importer's templates; the rest are the lines that only
// steer the reading.
enum class sx_line_kind : uint8_t {
    lith = 0, histogram = 1, curve = 2, symbol_column = 3, text_column = 4, well_column = 5, bitmap = 6,
    orientation = 7, edit_text = 8, tadpole = 9, multicurve = 10, multihistogram = 11,
    other = 12, end_log = 13, end_data = 14, setup = 15
};
// The keyword of a kind without its ':' ("LITH", "END-LOG", ...); empty
// for other.
const char* sx_keyword(sx_line_kind kind);
// The kind of a keyword (trimmed, compared without regard to case);
// other when it is none of them.
sx_line_kind sx_kind_of_keyword(const std::string& keyword);

// One section: its keyword (with ':'), its name and the query whose
// current row it formats.
class TSxSection {
public:
    TSxSection(std::string keyword, std::string name, db_statement& query)
        : keyword_(std::move(keyword)), name_(std::move(name)), query_(query) {}
    virtual ~TSxSection() = default;
    virtual std::string header_line() const { return keyword_ + "\t" + name_; }
    virtual std::string row_line() const = 0;
    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    db_statement& query() const { return query_; }

protected:
    // A field of the current row negated in the fixed form, and a field
    // in its own text form.
    std::string negated(int column) const;
    std::string text(int column) const;

private:
    std::string keyword_;
    std::string name_;
    db_statement& query_;
};

class TSxDatWriter {
public:
    // The defaults, and the project folder as the output folder; what the
    // writer has to say goes to the context.
    explicit TSxDatWriter(run_context& context = program_run_context());

    // Stores the folder trimmed and without one trailing separator when
    // it differs from the current one.
    void SetFolder(const std::string& folder);
    const std::string& folder() const { return folder_; }

    // 0 the current borehole (the current row of the project's borehole
    // list), 1 the enabled ones, 2 all; other scopes write nothing. A
    // picture that could not be copied beside the files has been told and
    // fails the export (the files are written all the same); a file that
    // cannot be written raises.
    io_error Export(int scope);
    // Writes the current row of the borehole list as one file.
    void WriteBorehole();
    // The same over any Location record set and connection; the file
    // written, or empty when the borehole was skipped.
    std::string write_borehole(db_record_set& location, db_connection& connection);

    // The file text of the current Location row (what write_borehole
    // writes, without asking or writing anything).
    std::string borehole_text(db_record_set& location, db_connection& connection);

    bool overwrite_all = false;
    uint8_t fracture_field = 0;  // 0 none, 1 Radius, 2 Aperture
    bool copy_bitmaps = true;
    double symbol_size = 0.5;
    char end_of_text = '^';

private:
    // The section(s) of one kind (0 to 12) of the borehole, appended to out.
    void write_section(std::string& out, db_connection& connection, int64_t bh_id, int kind);
    std::string bitmap_field(const std::string& file_name) const;

    std::string folder_;
    run_context* context_;
    mutable bool copy_failed_ = false;  // set by bitmap_field during one Export
};

// Registers the writer as the TSxDatWriter routine of the command BM_2_SX.
void register_sx_dat_writer();
