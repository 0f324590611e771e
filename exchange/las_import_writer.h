#pragma once
// The last step of the LAS import dialog: one LAS file, its header loaded
// into a TLASReader with the items and curves marked and mapped and the
// reader's options set, written as one borehole of the project database.
// The Location row is found by the well name (any case) or added; header
// items fill Location fields (new String fields of size 50 are defined in
// the data dictionary first) or become comment lines; selected curves are
// written as P-Data, new types made as needed, the borehole's earlier rows
// of those types replaced.
#include <cstdint>
#include <string>
#include <vector>

class TLASReader;
struct TLASVar;
class Tdm;
class run_context;

class las_import_writer {
public:
    // Its messages, status lines and progress go to the context, which
    // also says when to stop.
    las_import_writer(TLASReader& reader, Tdm& data, run_context& context)
        : reader_(reader), dm_(data), context_(&context) {}

    // "Format Comments" enabled and checked in the dialog.
    bool format_comments = false;

    // Writes the borehole. The Point rows go in one transaction that is
    // committed also when the context is cancelled (the rows so far stay).
    // False, and nothing written, when the data cannot be read (the reader
    // has told why). A header item that cannot go into its field is told
    // as an error and left out; what the reader left out of the data is
    // told as one warning once the rows are in. Database errors raise
    // std::runtime_error.
    bool ImportLAS();
    // Defines the Location fields that selected header items name but
    // Location lacks; the number defined.
    int AddNewLocationFields();
    // One selected header item into the current Location row (in edit or
    // insert state) or the comment lines.
    void WriteHeaderItem(const TLASVar& item, std::vector<std::string>& comments);
    void InsertPointRow(int64_t bh_id, int64_t point_type_id, double depth, double value);
    // The ~O lines as one line: lower case, the first letter of the text
    // and after every '.' capitalised, line breaks and TABs blanks, runs
    // of blanks one blank.
    static std::string FormatComments(const std::vector<std::string>& lines);

    // The borehole written (its BhId), -1 before ImportLAS.
    int64_t borehole_id() const { return bh_id_; }
    // The field name a header item's target stands for: its identifier
    // characters (what the data dictionary keeps of a new name).
    static std::string location_field_name(const std::string& target);

private:
    TLASReader& reader_;
    Tdm& dm_;
    run_context* context_;
    int64_t bh_id_ = -1;
};
