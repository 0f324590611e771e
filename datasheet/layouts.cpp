/*
 * Sets up the columns of the utilities datasheet, either from a named built-in layout or from a
 * template chosen in a dialog. Template text is parsed into headers with their fields, which can
 * be looked up by name, listed as memo lines and applied to a grid. The two routines that start a
 * new sheet keep one order: the save question, the choice of columns, the clearing of the data
 * rows, then finish_new_sheet. A cancelled question or dialog returns false before that clearing
 * begins.
 */
#include "datasheet/layouts.h"

#include <algorithm>

#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "datasheet/datasheet_file.h"
#include "core/utilities_datasheet.h"
#include "platform/safe_file_write.h"

datasheet_layout_services& datasheet_layout_hooks() { return layer_services<datasheet_layout_services>(); }

namespace {
struct layout_column {
    const char* title;
    char letter;
    int width;
};

// The named layouts' own columns from column 1 on.
const std::vector<layout_column>* layout_columns(const std::string& name)
{
    static const std::vector<layout_column> movie = {{"File Name", 'F', 200}, {"Delay", 'T', 60}};
    static const std::vector<layout_column> neic = {
        {"Longitude", 'T', 60}, {"Latitude", 'T', 60}, {"Color", 'C', 60},    {"Symbol", 'S', 60},
        {"Depth", 'T', 60},     {"Magnitude", 'T', 60}, {"Easting", 'T', 60}, {"Northing", 'T', 60},
        {"Elevation", 'T', 60}, {"Size", 'T', 60}};
    static const std::vector<layout_column> polypro = {
        {"Title", 'T', 60}, {"Color", 'C', 60}, {"X1", 'T', 60},        {"Y1", 'T', 60},   {"Z1", 'T', 60},
        {"X2", 'T', 60},    {"Y2", 'T', 60},    {"Z2", 'T', 60},        {"X3", 'T', 60},   {"Y3", 'T', 60},
        {"Z3", 'T', 60},    {"Direction", 'T', 60}, {"Dip", 'T', 60},  {"Xdisc", 'T', 60}, {"Ydisc", 'T', 60},
        {"Zdisc", 'T', 60}, {"DiscRadius", 'T', 60}};
    static const std::vector<layout_column> survey = {{"Station", 'T', 60}, {"Symbol", 'S', 60}, {"X", 'T', 60},
                                                      {"Y", 'T', 60},       {"Z", 'T', 60},      {"Description", 'T', 60}};
    static const std::vector<layout_column> seg1 = {{"Line#", 'T', 60},    {"Point#", 'T', 60},   {"Symbol", 'S', 60},
                                                    {"label", 'T', 60},    {"Longitude", 'T', 60}, {"Latitude", 'T', 60},
                                                    {"Easting", 'T', 60},  {"Northing", 'T', 60}};
    // Names match exactly, capitals included. The pointer refers to a static table, so it stays
    // valid; null means an unknown name, for which the setup leaves blank columns.
    if (name == "MOVIE") return &movie;
    if (name == "NEIC") return &neic;
    if (name == "POLYPRO") return &polypro;
    if (name == "SURVEY") return &survey;
    if (name == "SEG1") return &seg1;
    return nullptr;
}


// The save question before a sheet is replaced: false on Cancel, or when
// Yes was answered and the sheet could not be saved (it is kept then).
bool save_question_allows(datasheet_grid& grid) { return datasheet_save_question(grid); }

bool choose_template(datasheet_grid& grid)
{
    const auto& choose = datasheet_layout_hooks().choose_template;
    // An unset hook counts as a cancelled dialog, so both callers stop without clearing the sheet.
    return choose && choose(grid);
}

// Both callers run this last, once the columns are chosen and the cells cleared, so a cancelled
// dialog never reaches these resets.
void finish_new_sheet(datasheet_grid& grid)
{
    decode_column_types(utilities_column_kinds());
    grid.Tag = 1;
    reset_datasheet_file_name();
}

std::string drop_leading(const std::string& text, const char* characters)
{
    const size_t start = text.find_first_not_of(characters);
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The text up to the first ":" (all of it when there is none).
std::string up_to_colon(const std::string& text) { return text.substr(0, text.find(':')); }
}  // namespace

// A line starting with > opens a template, and each name:type line after it adds a field to that
// template. Lines may end in LF or CR LF, and the last may lack an ending.
std::vector<column_template> parse_column_templates(const std::string& text)
{
    std::vector<column_template> templates;
    int previous_level = -1;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line ends the whole list, not just the current template; nothing after it is
        // read.
        if (line.empty()) break;
        if (line[0] == '>') {
            const std::string rest = line.substr(1);
            const std::string tree_name = up_to_colon(rest);
            const size_t indent = std::min(tree_name.find_first_not_of(" \t"), tree_name.size());
            column_template t;
            t.tree_text = tree_name.substr(indent);
            // Each leading blank or tab counts as one level, but a header goes at most one deeper
            // than the header before it: indents 0, 1 and 5 give levels 0, 1 and 2. The first
            // header gets level 0 whatever its indent, since previous_level starts at -1. The
            // inner cap keeps a huge indent within int before the cast.
            t.level = std::min(int(std::min<size_t>(indent, 1'000'000)), previous_level + 1);
            previous_level = t.level;
            // match_name loses leading spaces only, whereas tree_text loses tabs as well. For a
            // header of two spaces and Wells:Logs:x, both are Wells and the subtitle is Logs.
            const std::string unblanked = drop_leading(rest, " ");
            t.match_name = up_to_colon(unblanked);
            const size_t colon = unblanked.find(':');
            if (colon != std::string::npos) t.subtitle = up_to_colon(unblanked.substr(colon + 1));
            templates.push_back(std::move(t));
            continue;
        }
        const size_t colon = line.find(':');
        // Skips a field before the first header, which has no template to join, and a line without
        // a colon.
        if (templates.empty() || colon == std::string::npos) continue;
        column_template_field field;
        field.name = drop_leading(line.substr(0, colon), " ");
        const std::string type = up_to_colon(line.substr(colon + 1));
        // Only the first character of the type is kept: Color gives C, and an empty type gives T.
        field.letter = type.empty() ? 'T' : type[0];
        templates.back().fields.push_back(std::move(field));
    }
    return templates;
}

std::string column_template_file() { return find_file_ignoring_case(program_folder, "Tables/Template.Dat"); }

io_result<std::vector<column_template>> read_column_templates(const std::string& file_name)
{
    std::string bytes;
    if (!read_whole_file(file_name, bytes))
        return io_error{io_error_code::cannot_open, "The template file \"" + file_name + "\" cannot be read."};
    return parse_column_templates(bytes);
}

const column_template* find_column_template(const std::vector<column_template>& templates, const std::string& name)
{
    // The first of several equal names wins, and capitals matter. The result points into
    // templates, so it must not outlive that vector or a change to its elements.
    for (const column_template& t : templates)
        if (t.match_name == name) return &t;
    return nullptr;
}

std::string template_type_word(char letter)
{
    switch (letter) {
    case 'C': return "Color";
    case 'S': return "Symbol";
    case 'T': return "Text";
    case 'P': return "Pattern";
    case 'F': return "File";
    case 'L': return "Line Style";
    case 'H': return "Hyperlink";
    default: return std::string(1, letter);
    }
}

std::vector<std::string> template_memo_lines(const column_template& tmpl)
{
    std::vector<std::string> lines;
    for (const column_template_field& f : tmpl.fields) {
        if (lines.empty()) {
            lines.push_back("  Field Name     Field Type");
            lines.push_back("-------------- --------------");
        }
        std::string name = f.name;
        // 15 is the 14 dashes of the heading plus one blank, which puts the type under the second
        // column; longer names are not cut.
        if (name.size() < 15) name.resize(15, ' ');
        lines.push_back(name + template_type_word(f.letter));
    }
    return lines;
}

void apply_column_template(datasheet_grid& grid, const column_template* tmpl)
{
    for (int c = 1; c < grid.ColCount(); ++c) set_datasheet_column(grid, c, "", 60, 'T');
    if (!tmpl) return;
    // The grid takes its new width at once rather than one column a field.
    grid.SetColCount(int(tmpl->fields.size()) + 1);
    // Column 0 is kept for the row numbers, so fields start at column 1 and three fields need four
    // columns.
    int k = 0;
    for (const column_template_field& f : tmpl->fields) set_datasheet_column(grid, ++k, f.name, 60, f.letter);
}

bool setup_datasheet_layout(datasheet_grid& grid, const std::string& layout, run_context& context)
{
    if (!save_question_allows(grid)) return false;
    if (layout.empty()) {
        // The template dialog sets the columns on OK.
        if (!choose_template(grid)) return false;
    } else {
        // Resets every column first, so those beyond a shorter layout, or all of them for an
        // unknown name, end as untitled text columns of width 60.
        for (int c = 1; c < grid.ColCount(); ++c) set_datasheet_column(grid, c, "", 60, 'T');
    }
    if (layout == "GENERIC") {
        for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, 0, int_to_text(c));
    } else if (const std::vector<layout_column>* columns = layout_columns(layout)) {
        // The sheet is not widened to fit: with a ColCount of 5 only the first four columns of a
        // layout are set.
        for (std::size_t k = 0; k < columns->size() && int(k) + 1 < grid.ColCount(); ++k) {
            const layout_column& col = (*columns)[k];
            set_datasheet_column(grid, int(k) + 1, col.title, col.width, col.letter);
        }
    }
    context.status("Initializing all cells ...");
    // Starts at row 1 because row 0 holds the titles set just above.
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColCount(); ++c) grid.SetCell(c, r, "");
    finish_new_sheet(grid);
    return true;
}

bool setup_datasheet_layout(datasheet_grid& grid, const std::string& layout)
{
    return setup_datasheet_layout(grid, layout, program_run_context());
}


bool new_datasheet_with_layout(datasheet_grid& grid, run_context& context)
{
    if (!save_question_allows(grid)) return false;
    settings_store->write_string("GENERAL", "ATD_FILE_NAME", "");
    if (!choose_template(grid)) return false;
    context.status("Initializing all cells ...");
    const bool was_visible = grid.Visible;
    grid.Visible = false;
    for (int c = 1; c < grid.ColCount(); ++c) {
        for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(c, r, std::string());
        context.progress(double(c) / grid.ColCount());
    }
    // Puts back the former state rather than true, so a sheet that was hidden before the clearing
    // stays hidden.
    grid.Visible = was_visible;
    finish_new_sheet(grid);
    return true;
}
