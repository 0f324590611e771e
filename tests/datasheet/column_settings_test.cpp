// The state of the "Column Settings" dialog.
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "datasheet/column_settings.h"
#include "tests/datasheet/sheet_fixture.h"

using ColumnSettings = sheet_fixture;

// Checks the state behind the dialog: the names shown for type letters, the letter stored on OK,
// and the rows built from a sheet's headings. Types live in the global
// datasheet_column_type_letters at column minus one, so index 6 is column 7. A type chosen from
// the menu reaches that array at once, while titles wait in form.rows until apply copies them to
// row 0 of the grid.
TEST_F(ColumnSettings, NamesAndTheLettersStoredOnOk)
{
    const struct {
        char letter;
        const char* name;
        char stored;
    } cases[] = {
        {'C', "Color", 'C'},   {'D', "Description", 'D'}, {'F', "File", 'F'},          {'H', "Hyperlink", 'H'},
        {'I', "Histogram File", 'I'}, {'L', "Line", 'L'}, {'P', "Pattern", 'P'},       {'R', "Lithology File", 'R'},
        {'S', "Symbol", 'S'},  {'T', "Text", 'T'},         {'U', "Curve File", 'U'},   {'Y', "Survey File", 'Y'},
        {'Q', "Text", 'T'},  // shown as Text; on OK the name Text gives T
    };
    for (const auto& c : cases) {
        EXPECT_EQ(column_type_name(c.letter), c.name) << c.letter;
        EXPECT_EQ(column_type_letter_on_ok(c.name, c.letter), c.stored) << c.letter;
    }
    // This name does not decide a letter: the one passed in comes back, here X rather than I.
    EXPECT_EQ(column_type_letter_on_ok("Histogram File", 'X'), 'X');
    EXPECT_EQ(column_type_letter_on_ok("anything", 'R'), 'R');
}

TEST_F(ColumnSettings, RowsOkAndTheMenuThatActsAtOnce)
{
    set_locale_separators({".", ","});
    datasheet_grid g(1202, 2);
    g.SetCell(1, 0, "East");
    g.SetCell(7, 0, "Seven");
    datasheet_column_type_letters[6] = 'I';
    datasheet_column_type_letters[1] = 'U';
    column_settings_form form(g, 7);
    EXPECT_EQ(form.current_row, 7);
    EXPECT_EQ(form.current_col, 1);
    ASSERT_EQ(form.rows.size(), 1201u);
    EXPECT_EQ(form.rows[0].number, "      1");
    EXPECT_EQ(form.rows[1199].number, "      1,200");
    EXPECT_EQ(form.rows[6].title, "Seven");
    EXPECT_EQ(form.rows[6].type, "Histogram File");
    EXPECT_EQ(form.rows[1].type, "Curve File");
    // A start column of 0 is raised to 1, because the form's rows begin at column 1.
    EXPECT_EQ(column_settings_form(g, 0).current_row, 1);

    form.current_col = 2;
    form.choose_type(3, "&Pattern");
    EXPECT_EQ(form.rows[2].type, "Pattern");
    EXPECT_EQ(form.current_col, 1);
    EXPECT_EQ(datasheet_column_type_letters[2], 'P') << "the letter changes before OK";
    EXPECT_EQ(g.Cell(3, 0), "");

    // An emptied title is applied like any other, so the heading East is erased rather than kept.
    form.rows[0].title = "";
    form.rows[3].title = "Four";
    form.apply(g);
    EXPECT_EQ(g.Cell(1, 0), "");
    EXPECT_EQ(g.Cell(4, 0), "Four");
    EXPECT_EQ(datasheet_column_type_letters[6], 'I');
    EXPECT_EQ(datasheet_column_type_letters[1], 'U');
    EXPECT_EQ(datasheet_column_type_letters[2], 'P');
}
