#pragma once
// How a datasheet is started: from a fixed layout that a program asks for
// by name, or from a column template of the installed template file
// "Tables/Template.Dat". Both set the titles (row 0), type letters and
// widths of the columns, and the sheet's data are then cleared.
//
// The template file: lines up to the end or the first empty line. A line
// ">name:subtitle[:ignored]" starts a template, each leading blank (or
// TAB) nesting it one level deeper in the dialog's tree; the lines that
// follow, up to the next header or empty line, are its fields
// "name:type letter[:ignored:ignored]". Other lines are ignored.
#include <functional>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/datasheet_grid.h"

class run_context;

struct column_template_field {
    std::string name;
    char letter = 'T';  // the type field's first character, T when empty
};

struct column_template {
    std::string tree_text;   // the name without its leading blanks and TABs
    std::string match_name;  // the name without its leading blanks only
    std::string subtitle;
    int level = 0;           // the tree level: never more than one below the previous header's
    std::vector<column_template_field> fields;
};

// The templates of the file's text.
std::vector<column_template> parse_column_templates(const std::string& text);
// program_folder + "Tables/Template.Dat" (found ignoring case).
std::string column_template_file();
io_result<std::vector<column_template>> read_column_templates(const std::string& file_name);

// The template whose name matches the tree node's text exactly, or null.
const column_template* find_column_template(const std::vector<column_template>& templates, const std::string& name);
// The word the dialog shows for a field's type letter.
std::string template_type_word(char letter);
// The memo of a template: two heading lines, then each field's name
// padded to 15 characters and its type word.
std::vector<std::string> template_memo_lines(const column_template& tmpl);
// Every column 1..ColCount-1 untitled, T and 60 wide; then the
// template's k-th field on column k and ColCount the fields plus one.
// A null template leaves ColCount as it was.
void apply_column_template(datasheet_grid& grid, const column_template* tmpl);

// The call goes up because the template dialog is the forms library's
// (datasheet/ui), which this library may not include.
struct datasheet_layout_services {
    // Shows the template dialog on the grid; true when closed with OK.
    std::function<bool(datasheet_grid& grid)> choose_template;
};
datasheet_layout_services& datasheet_layout_hooks();

// Asks to save a modified sheet ("Do you want to save the modified
// data?", Yes, No, Cancel), then sets the named layout ("GENERIC",
// "MOVIE", "NEIC", "POLYPRO", "SURVEY", "SEG1"; names compared exactly;
// any other name leaves every column untitled, T and 60 wide) or, with
// an empty name, lets the user choose a template; empties every data
// cell, decodes the utilities datasheet's column kinds, marks the sheet
// modified and unnamed. False when the question or the template dialog
// is cancelled, or the question is answered Yes and the sheet cannot be
// saved (the sheet is then kept as it is). The status line goes to the
// context.
bool setup_datasheet_layout(datasheet_grid& grid, const std::string& layout, run_context& context);
// The same under the program's run context (the survey sheet of
// hydrosurvey/ sets its layout through it).
bool setup_datasheet_layout(datasheet_grid& grid, const std::string& layout);

// The New command of the utilities frame: the save question, the file
// name emptied (also when the dialog is then cancelled), the template
// dialog, and the data of every column emptied with the titles kept.
// False when the question or the dialog is cancelled. The status line
// and the progress go to the context.
bool new_datasheet_with_layout(datasheet_grid& grid, run_context& context);
