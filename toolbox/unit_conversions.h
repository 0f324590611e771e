#pragma once
// The unit conversion table ("tables\unit_conversions.tab" in the program
// folder) and the state of its converters: a grid of every unit of one
// category showing one quantity in three notations.
#include <string>
#include <vector>

#include "core/io_error.h"

class run_context;

// Rows 1 to 49 of a converter hold units; a category never stores more.
inline constexpr int max_conversion_units = 49;

struct conversion_category {
    std::vector<std::string> names;
    std::vector<double> factors;  // size of one unit in the category's base unit
};

// The installed table's text; not_found when it is missing.
io_result<std::string> read_unit_conversion_table();
std::string unit_conversion_table_path();

// The category whose header line (cut behind its first ":") equals header:
// the entries after it up to a negative number. Each entry past the 49th
// is the error "MaxConversions exceeded." through the context and is
// dropped; a zero factor is skipped, a token that is not a number ends the
// category.
conversion_category read_conversion_category(const std::string& table_text, const std::string& header,
                                             run_context& context);

// The three notations, "." as decimal point whatever the locale.
std::string scientific_notation(double v);
std::string comma_notation(double v);  // "Too big to display." beyond 25 characters
std::string longhand_notation(double v);
// v with exactly the given decimals, "." as decimal point.
std::string fixed_text(double v, int decimals);

// The converter grid: 4 columns, 50 rows, row 0 the titles.
class conversion_table_model {
public:
    static constexpr int row_count = 50;
    static constexpr int column_count = 4;
    conversion_table_model();
    void load(const conversion_category& category);
    int count() const { return static_cast<int>(factors_.size()); }
    double factor(int row) const { return factors_.at(static_cast<size_t>(row - 1)); }
    const std::string& cell(int column, int row) const { return cells_[row][column]; }
    int current_row() const { return row_; }
    int current_column() const { return column_; }
    void select(int column, int row);
    // The user typed: text is the cell's new text. Then every unit row
    // shows the current row's value in its own unit.
    void set_edit_text(int column, int row, const std::string& text);

private:
    std::string cells_[row_count][column_count];
    std::vector<double> factors_;
    int row_ = 1, column_ = 0;
};
