#pragma once
// What the LAS import dialog decides, without a window: the one reader
// whose items carry the marks and targets, the mapping lists, the three
// pages, the options page's fields, the Finish checks and the write. The
// Qt dialog (las_import_dialog.h) only shows this state and forwards the
// user's actions to it.
#include <functional>
#include <string>
#include <vector>

#include "exchange/las_reader.h"

class Tdm;
class run_context;

class las_import_dialog_state {
public:
    explicit las_import_dialog_state(Tdm& data);

    enum page_index { select_file_page = 0, select_curves_page = 1, options_page = 2 };
    enum conversion_kind { feet_to_meters, meters_to_feet, custom_factor };
    // The edit a Finish check stopped at.
    enum class fault {
        none,
        no_curves,
        blank_easting,
        blank_northing,
        blank_elevation,
        blank_total_depth,
        filter,
        custom_zero,
        null_replacement
    };

    TLASReader reader;
    // The mapping lists, sorted: Location fields ("< new >", "Comments",
    // the displayed editable fields), P-Data types (" none", "< new >",
    // every PointType name) and the project's borehole names.
    std::vector<std::string> field_names;
    std::vector<std::string> curve_names;
    std::vector<std::string> borehole_names;

    int page = select_file_page;
    std::string file_name;
    bool ignore_nulls = true;
    // Options page.
    bool filter = false;
    std::string max_text, min_text;
    bool convert = false;
    conversion_kind conversion = custom_factor;
    std::string custom_text;
    bool convert_null = false;
    std::string null_replacement = "NULL";
    std::string borehole_name, easting, northing, elevation, total_depth;
    bool format_comments = false;
    // After ImportLAS: what came in ("Borehole ... : N values of ...").
    std::string import_summary;

    // The input box of a new name (caption, prompt, the proposal in and the
    // answer out); false on Cancel. Without one "< new >" changes nothing.
    std::function<bool(const std::string&, const std::string&, std::string&)> ask_name;

    // Fills the lists and puts the "Name" item at the front of the header.
    void FormShow();
    // Loads the file's header (a new file clears every mark and target);
    // the error text of an invalid or unreadable file, else empty.
    std::string LASNameEdChange(const std::string& name);
    void FillCurveGrid();

    // Check marks: header rows are items; curve row 0 is the depth and
    // cannot be toggled.
    void toggle_header(size_t item);
    void toggle_curve(size_t curve);
    void select_all_headers(bool selected);
    void select_all_curves(bool selected);
    // A list entry chosen for a header item or a curve: "< new >" asks for
    // a name; a field or type taken by another row moves to this one (the
    // other falls back to "Comments" or " none"). The message shown, if any.
    std::string cbxFieldsCloseUp(size_t item, const std::string& entry);
    std::string cbxCurFieldsCloseUp(size_t curve, const std::string& entry);
    void cbxNameExit();

    // Curve ranges (false without a data section); the depth range goes
    // to the filter edits either way.
    bool MinMaxBtnClick();
    // The report's lines: file, blank, title, dashes, one line per curve
    // with its Name, Units, Min and Max as the reader holds them.
    std::vector<std::string> report_lines() const;
    // The same over rows of those four texts (the curve grid's cells, which
    // the user may have edited).
    static std::vector<std::string> report_lines(const std::string& file,
                                                 const std::vector<std::vector<std::string>>& rows);
    // The right-click offer of a number edit: when the borehole named in
    // borehole_name exists and Location has the field, its display label
    // and that borehole's value of it; false otherwise.
    bool database_value(const std::string& field, std::string& label, std::string& value) const;

    // Enabled states and captions (UpdateControls).
    bool next_enabled() const { return !reader.WellName.empty(); }
    bool back_enabled() const { return page != select_file_page; }
    bool format_comments_enabled() const { return !reader.OtherLines.empty(); }
    bool file_buttons_enabled() const { return !file_name.empty(); }
    std::string ok_caption() const { return page == options_page ? "Finish" : "&Next"; }
    std::string null_label() const;

    // "&Next" from the first two pages and "Finish" on the last: the fault
    // a Finish check found (its message shown), or none with the reader's
    // options and the four values set, ready for ImportLAS.
    fault OKBtnClick();
    void BackBtnClick();
    // The first item whose target is the name (any case), or null.
    TLASVar* FindTargetItem(const std::string& target) const;
    void SetTargetValue(const std::string& target, const std::string& value);
    // Writes the borehole (after a Finish that found no fault), telling its
    // steps to the context, and sets import_summary; false when the data
    // could not be read (told). Database errors raise std::runtime_error.
    bool ImportLAS(run_context& context);

private:
    Tdm& dm_;
    void insert_name_item(const std::string& well_name);
    void prefill_options();
    fault finish_checks();
};

// The text cut or padded with blanks to width characters.
std::string pad_to_width(const std::string& text, size_t width);
