/*
 * Translates between the type letters of datasheet columns and the names shown for them, and
 * carries the dialog's rows from opening to OK. The constructor reads titles and letters into
 * rows, choose_type changes one row and stores its letter at once, and apply writes everything
 * back. The letters are kept outside the form and the grid, behind datasheet_column_letter and
 * set_datasheet_column_letter.
 */
#include "datasheet/column_settings.h"

#include <algorithm>

#include "core/number_text.h"

namespace {
struct type_entry {
    char letter;
    const char* name;
};
constexpr type_entry type_entries[] = {
    {'C', "Color"},   {'D', "Description"},    {'F', "File"},   {'H', "Hyperlink"},
    {'I', "Histogram File"}, {'L', "Line"},     {'P', "Pattern"}, {'R', "Lithology File"},
    {'S', "Symbol"},  {'T', "Text"},           {'U', "Curve File"}, {'Y', "Survey File"},
};


}  // namespace

std::string column_type_name(char letter)
{
    for (const type_entry& e : type_entries)
        if (e.letter == letter) return e.name;
    return "Text";
}

char column_type_letter_on_ok(const std::string& name, char old_letter)
{
    // These two names are not in the menu and their letters are not their initials, so they are
    // matched ahead of the menu loop.
    if (name == "Curve File") return 'U';
    if (name == "Survey File") return 'Y';
    for (const std::string& item : column_type_menu_items()) {
        std::string plain = item;
        plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
        // The menu name's initial is the letter: "&Hyperlink" becomes "Hyperlink" and gives 'H'.
        if (plain == name) return plain[0];
    }
    return old_letter;
}

const std::vector<std::string>& column_type_menu_items()
{
    static const std::vector<std::string> items = {"&Color", "&Description", "&File",    "&Hyperlink",
                                                   "&Line",  "&Pattern",     "&Symbol",  "&Text"};
    return items;
}

column_settings_form::column_settings_form(const datasheet_grid& grid, int column)
{
    for (int c = 1; c < grid.ColCount(); ++c)
        rows.push_back({"      " + int_to_text_grouped(c), grid.Cell(c, 0), column_type_name(datasheet_column_letter(c))});
    current_row = column == 0 ? 1 : column;
    current_col = 1;
}

void column_settings_form::choose_type(int row, const std::string& menu_item)
{
    if (row < 1 || row > int(rows.size())) return;
    std::string name = menu_item;
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    if (name.empty()) return;
    rows[row - 1].type = name;
    current_row = row;
    current_col = 1;
    set_datasheet_column_letter(row, name[0]);
}

void column_settings_form::apply(datasheet_grid& grid) const
{
    for (int c = 1; c <= int(rows.size()); ++c) {
        grid.SetCell(c, 0, rows[c - 1].title);
        // The present letter is the fallback, so a row named "Histogram File" keeps its 'I'.
        set_datasheet_column_letter(c, column_type_letter_on_ok(rows[c - 1].type, datasheet_column_letter(c)));
    }
}
