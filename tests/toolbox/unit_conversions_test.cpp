/*
 * Checks unit conversion from the table text to the cells of the grid. A category is read from the
 * text under its header, loaded into the grid model, and a value typed in one column must appear
 * converted in the others. The installed table is compared with the GNU units program, which
 * serves as an independent source of factors; the remaining tests use small tables written in
 * place. They cover the number notations, malformed table lines, the limit on units and a table
 * file that is not there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "tests/support/test_env.h"
#include "toolbox/unit_conversions.h"

namespace {

// Reads the table that is installed with the program, not a test copy, so an edit to that file is
// checked against GNU units.
std::string installed_table()
{
    return test_env::read_file(test_env::data_folder() + "/../../Tables/unit_conversions.tab");
}

// One unit of the expressions file. Its position in the category matters, because it is matched by
// index with the unit read from the installed table.
struct unit_row {
    std::string name, expression;
    // Chooses the tolerance: a pair is held to the tighter one when both of its units are exact.
    bool exact;
};

// The test table: each unit of the installed file with a GNU units
// expression of the same quantity.
std::map<std::string, std::vector<unit_row>> unit_expressions()
{
    // The key is the category header in the very form read_conversion_category looks for, since
    // the test passes it on unchanged.
    std::map<std::string, std::vector<unit_row>> out;
    std::istringstream in(test_env::read_file(test_env::data_folder() + "/toolbox/unit_expressions.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        // A line without exactly four tab-separated fields is passed over silently here. The unit
        // it held then shows up as a difference in count against the installed table.
        if (f.size() == 4) out[f[0]].push_back({f[1], f[2], f[3] == "exact"});
    }
    return out;
}

// The size of each unit in the first unit, as GNU units says: one run of
// the program, reading pairs of expressions from its input.
std::vector<double> units_factors(const std::vector<unit_row>& rows)
{
    const std::string input = test_env::make_folder("units_input") + "pairs.txt";
    std::string pairs;
    // Each unit takes two lines, its own expression and then that of the first unit, so the
    // program prints one factor per pair and the first factor is 1.
    for (const unit_row& r : rows) pairs += r.expression + "\n" + rows[0].expression + "\n";
    test_env::write_file(input, pairs);
    int status = 0;
    // -t makes the program print the bare factor and -d 15 asks for 15 digits. Error output is
    // merged in so that a failed check shows what the program complained about.
    const std::string out = test_env::command_output("units -d 15 -t < '" + input + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<double> factors;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) factors.push_back(std::strtod(line.c_str(), nullptr));
    EXPECT_EQ(factors.size(), rows.size()) << out;
    // The check above does not stop the test, so the list is brought to the expected length before
    // the caller indexes it. A NaN fails any nearness check, so a missing factor cannot pass.
    factors.resize(rows.size(), std::nan(""));
    return factors;
}

// strtod skips the leading blank of the notation and accepts its four-digit exponent: "
// 1.00000000000000E+0003" reads as 1000.
double scientific_value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(UnitConversions, EveryPairConvertsAsGnuUnitsDoes)
{
    if (test_env::command_output("command -v units").empty()) GTEST_SKIP() << "GNU units is not installed";
    const std::string table = installed_table();
    const auto categories = unit_expressions();
    // Without this count, a missing or empty expressions file would leave the loop nothing to do
    // and the test would pass.
    ASSERT_EQ(categories.size(), 14u);
    collecting_run_context context;
    for (const auto& [header, rows] : categories) {
        const conversion_category category = read_conversion_category(table, header, context);
        // This stops the test instead of just noting a failure, because the loops below index both
        // lists with the same i.
        ASSERT_EQ(category.names.size(), rows.size()) << header;
        ASSERT_LE(rows.size(), static_cast<size_t>(max_conversion_units));
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(category.names[i], rows[i].name) << header;
        const std::vector<double> outside = units_factors(rows);
        conversion_table_model model;
        model.load(category);
        for (size_t i = 0; i < rows.size(); ++i) {
            // Unit i sits in column i + 1, as column 0 holds the row titles.
            model.set_edit_text(0, static_cast<int>(i + 1), "1");
            for (size_t j = 0; j < rows.size(); ++j) {
                // The cell being typed in keeps the text "1", so there is no conversion to
                // compare.
                if (j == i) continue;
                // Both factors are sizes in the category's first unit, which cancels out. With
                // meters first, 1 foot in meters is 0.3048 / 1.
                const double expected = outside[i] / outside[j];
                const double shown = scientific_value(model.cell(0, static_cast<int>(j + 1)));
                // The notation keeps 15 digits; the definitions behind
                // pi-based and astronomical units differ in the 12th.
                const double tolerance = rows[i].exact && rows[j].exact ? 1e-12 : 1e-9;
                // Comparing the ratio with 1 makes the tolerance relative, so very large and very
                // small factors are held to the same number of digits.
                EXPECT_NEAR(shown / expected, 1.0, tolerance)
                    << header << " 1 " << rows[i].name << " in " << rows[j].name;
            }
        }
    }
}

TEST(UnitConversions, Notations)
{
    // A positive number has a blank where the minus sign would go, which keeps the width the same;
    // the exponent has four digits.
    EXPECT_EQ(scientific_notation(1000), " 1.00000000000000E+0003");
    EXPECT_EQ(scientific_notation(0), " 0.00000000000000E+0000");
    EXPECT_EQ(scientific_notation(-0.3048), "-3.04800000000000E-0001");
    // Expected texts for one value. Longhand is empty for 5 and 0.3048, and zero and negative
    // values share the text for the smallest numbers. Below one, the name is the next larger step:
    // 0.0005 is 0.5 thousandths, and 0.00000123, still above a millionth, is 0.001 thousandths.
    struct row { double v; const char* comma; const char* longhand; };
    const row rows[] = {
        {1234.5, "1,234.5", "1.2 thousand"},
        {1000000, "1,000,000", "1.0 million"},
        {2500, "2,500", "2.5 thousand"},
        {0.0005, "0.0005", "0.5 thousandths"},
        {0.000123, "0.000123", "0.1 thousandths"},
        {0.00000123, "0.00000123", "0.001 thousandths"},
        {0.0000005, "0.0000005", "0.5 millionths"},
        {5, "5", ""},
        {0.3048, "0.3048", ""},
        {0, "0", "< 10 Vigintillionths"},
        {-3, "-3", "< 10 Vigintillionths"},
        {1e18, "1,000,000,000,000,000,000", "1.0 quintillion"},
        {1e19, "Too big to display.", "10.0 quintillion"},
        {3280.839895013123, "3,280.83989501312", "3.3 thousand"},
        {1e22, "Too big to display.", "10.0 sextillion"},
        {1e65, "Too big to display.", "> 10 Vigintillion"},
        {1e-65, "0", "< 10 Vigintillionths"},
        {2e-63, "0", "0.002 novemdecillionths"},
        {5e-64, "0", "0.5 vigintillionths"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(comma_notation(r.v), r.comma) << r.v;
        EXPECT_EQ(longhand_notation(r.v), r.longhand) << r.v;
    }
    EXPECT_EQ(fixed_text(5, 10), "5.0000000000");
}

TEST(UnitConversions, GridShowsTheTypedValueInEveryUnit)
{
    // Factors are sizes in the first unit, so a foot is 0.3048 of a meter.
    conversion_category length{{"Meters", "Feet"}, {1, 0.3048}};
    conversion_table_model model;
    model.load(length);
    // Row 0 is scientific, row 1 the plain number, row 2 longhand and row 3 the unit names.
    EXPECT_EQ(model.cell(3, 2), "Feet");
    EXPECT_EQ(model.cell(0, 0), "Scientific Notation");
    model.set_edit_text(0, 2, "1");
    EXPECT_EQ(model.cell(0, 1), " 3.04800000000000E-0001");
    EXPECT_EQ(model.cell(1, 1), "0.3048000000");
    EXPECT_EQ(model.cell(2, 1), "");
    EXPECT_EQ(model.cell(0, 2), "1");  // the row being typed in keeps its text
    EXPECT_EQ(model.cell(1, 2), "1.0000000000");

    model.set_edit_text(0, 1, "2500");
    // Row 1 changes its form with the size of the value: 2500 has separators and no padding, while
    // 10 is shown with ten fixed decimals.
    EXPECT_EQ(model.cell(1, 1), "2,500");
    EXPECT_EQ(model.cell(2, 1), "2.5 thousand");
    model.set_edit_text(0, 1, "10");
    EXPECT_EQ(model.cell(1, 1), "10.0000000000");
    model.set_edit_text(0, 1, "1,000");  // thousand separators are removed
    EXPECT_EQ(model.cell(1, 1), "1,000");

    // Zero, a negative number and text that is no number must all give the same longhand, in the
    // typed column and in the other one.
    for (const char* text : {"0", "-4", "abc"}) {
        model.set_edit_text(0, 1, text);
        EXPECT_EQ(model.cell(2, 1), "< 10 Vigintillionths") << text;
        EXPECT_EQ(model.cell(2, 2), "< 10 Vigintillionths") << text;
    }
    // Typing in another column continues in the first: the value is the
    // row's first cell (3 m in feet), the typed text is overwritten.
    model.set_edit_text(0, 1, "3");
    model.set_edit_text(2, 2, "7");
    EXPECT_EQ(model.current_column(), 0);
    // The typed "3" has turned into the scientific form, since this cell is no longer the one
    // being edited. The 7 did not become the value.
    EXPECT_EQ(model.cell(0, 1), " 3.00000000000000E+0000");
    EXPECT_EQ(model.cell(2, 2), "");
    // Typing below the last unit recomputes from row 1.
    model.set_edit_text(0, 1, "0.3048");
    // With two units loaded, column 5 lies past the last one. The 99 is not used: the 0.3048 in
    // the first column is converted again and gives 1 foot.
    model.set_edit_text(0, 5, "99");
    EXPECT_EQ(model.current_row(), 1);
    EXPECT_EQ(model.cell(0, 2), " 1.00000000000000E+0000");
}

TEST(UnitConversions, ReadingTheTable)
{
    const std::string text =
        "LENGTH: units of length\n"
        "1 Meters\n  0.3048    Feet \n"
        "\n0.0254\tInches\n-1\n"
        "5 Ignored\n"
        " MASS:\n1 Leading blank header\n-1\n"
        "MASS:\n1 Kilograms\n0 Nothing\n1e-3 Grams\nnot-a-number rest\n2 Never\n";
    collecting_run_context context;
    const conversion_category length = read_conversion_category(text, "LENGTH:", context);
    // Text after the header's colon, blank lines, tabs and leading blanks are accepted. -1 ends
    // the category, so "5 Ignored" is left out. The blank after "Feet" is kept as part of the
    // name.
    EXPECT_EQ(length.names, (std::vector<std::string>{"Meters", "Feet ", "Inches"}));
    EXPECT_EQ(length.factors, (std::vector<double>{1, 0.3048, 0.0254}));
    const conversion_category mass = read_conversion_category(text, "MASS:", context);
    // The header must start its line, so the indented " MASS:" is not taken. A factor of 0 drops
    // that unit and reading goes on, whereas a line that does not begin with a number ends the
    // category, and "2 Never" is not reached.
    EXPECT_EQ(mass.names, (std::vector<std::string>{"Kilograms", "Grams"}));
    EXPECT_TRUE(read_conversion_category(text, "TIME:", context).names.empty());
    // No end number: reading ends at the end of the text.
    EXPECT_EQ(read_conversion_category("AREA:\r\n1 Square Meters\r\n10000 Hectares", "AREA:", context).names.size(),
              2u);
    // A long line and a huge exponent never crash.
    const conversion_category odd =
        read_conversion_category("ANGLE:\n1 " + std::string(100000, 'x') + "\n1e999 Too big\n", "ANGLE:", context);
    // The very long name is kept as a unit; 1e999 is beyond the range of a double and its line is
    // not stored.
    EXPECT_EQ(odd.names.size(), 1u);
    // The same context served all the reads above, so neither an unknown header nor a bad line
    // counts as an error to report.
    EXPECT_TRUE(context.reports.empty());
}

TEST(UnitConversions, AtMostFortyNineUnitsAreStored)
{
    std::string text = "TIME:\n";
    // 52 units are three more than fit, which is why three reports are expected below: one for
    // each unit turned away.
    for (int i = 1; i <= 52; ++i) text += std::to_string(i) + " unit " + std::to_string(i) + "\n";
    message_scope scope;
    collecting_run_context context;
    const conversion_category time = read_conversion_category(text, "TIME:", context);
    EXPECT_EQ(time.names.size(), 49u);
    EXPECT_EQ(time.names.back(), "unit 49");
    EXPECT_EQ(context.texts(report_severity::error), std::vector<std::string>(3, "MaxConversions exceeded."));
    EXPECT_TRUE(scope.texts().empty()) << "the run context tells it";
    conversion_table_model model;
    model.load(time);
    // The last stored unit must be usable in the grid: unit 49 has factor 49 and unit 1 has factor
    // 1, so 1 converts to 49.
    model.set_edit_text(0, 49, "1");
    EXPECT_EQ(model.cell(0, 1), " 4.90000000000000E+0001");
}

TEST(UnitConversions, MissingTableIsReported)
{
    const std::string saved = program_folder;
    // Points the program at a folder holding no tables. program_folder is global, so the saved
    // value goes back right after the read.
    program_folder = test_env::make_folder("no_tables");
    const auto table = read_unit_conversion_table();
    program_folder = saved;
    EXPECT_EQ(table.error.code, io_error_code::not_found);
    // The error text has to name the file, so that a user can tell which table could not be found.
    EXPECT_NE(table.error.text.find("unit_conversions.tab"), std::string::npos);
    test_env::reset_services();
}

}  // namespace
