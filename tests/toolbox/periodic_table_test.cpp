// The periodic table page: what a click shows, the arrangement of the
// buttons, and the symbols and weights beside python3's periodictable.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <set>

#include "tests/support/test_env.h"
#include "toolbox/periodic_table.h"
#include "toolbox/ui/periodic_table_frame.h"

namespace {
std::string shown(const TPeriodicTableFrame& frame, const std::string& name)
{
    // A label that does not exist gives "(no label)", so it cannot pass for an empty one in the
    // many checks against "".
    const QLabel* label = frame.label(name);
    return label ? label->text().toStdString() : "(no label)";
}
}  // namespace

TEST(PeriodicTable, ClickingAnElementShowsItsRow)
{
    TPeriodicTableFrame frame;
    // Before the first click the labels exist but are empty.
    for (const char* name : {"NameLabel", "AtomicNumber", "State", "Abundance"}) EXPECT_EQ(shown(frame, name), "");
    frame.button("C")->click();
    EXPECT_EQ(shown(frame, "NameLabel"), "Carbon");
    EXPECT_EQ(shown(frame, "AtomicNumber"), "6");
    EXPECT_EQ(shown(frame, "AtomicWeight"), "12.01115");
    EXPECT_EQ(shown(frame, "Density1"), "Amorphous:1.8-2.1");
    EXPECT_EQ(shown(frame, "Density2"), "Graphite:1.9-2.3");
    EXPECT_EQ(shown(frame, "Density3"), "Diamond:3.15-3.53");
    EXPECT_EQ(shown(frame, "State"), "Solid");
    // Mercury comes straight after carbon because carbon fills all three density labels. An
    // element with fewer densities must blank the rest, or the old texts would stay on the page.
    frame.button("Hg")->click();
    EXPECT_EQ(shown(frame, "State"), "Liquid");
    EXPECT_EQ(shown(frame, "Density2"), "") << "nothing of carbon remains";
    EXPECT_EQ(shown(frame, "Melting"), "-38.87");
    // Francium has neither a state nor a melting or boiling point in the table, so this covers
    // blank fields right after an element that had them.
    frame.button("Fr")->click();
    EXPECT_EQ(shown(frame, "State"), "");
    EXPECT_EQ(shown(frame, "Melting"), "");
    EXPECT_EQ(shown(frame, "Boiling"), "");
    EXPECT_EQ(shown(frame, "Abundance"), "Man-made");
    frame.button("N")->click();
    EXPECT_EQ(shown(frame, "Density3"), "Solid:1.026(-252C)");
    EXPECT_EQ(shown(frame, "State"), "Gas");
    // 106 is one past the last button and can be reached only through display. The number is shown
    // while the name stays blank.
    frame.display(106);
    EXPECT_EQ(shown(frame, "AtomicNumber"), "106");
    EXPECT_EQ(shown(frame, "NameLabel"), "");
}

TEST(PeriodicTable, TheRowsAndTheirButtons)
{
    // These pin the table's own spellings, such as "Sulphur" and "Lw", and its weights as text:
    // "(99)" keeps its brackets, so a weight cannot be taken for a plain number.
    EXPECT_STREQ(element_of(16)->name, "Sulphur");
    EXPECT_STREQ(element_of(103)->symbol, "Lw");
    EXPECT_STREQ(element_of(105)->symbol, "Ha");
    EXPECT_STREQ(element_of(43)->weight, "(99)");
    EXPECT_STREQ(element_of(104)->weight, "261");
    EXPECT_EQ(element_of(0), nullptr);
    EXPECT_EQ(atomic_number_of("Fe"), 26);
    EXPECT_EQ(state_name('l'), "Liquid");
    EXPECT_EQ(state_name('-'), "");
    // One button per element, each in a cell of its own.
    TPeriodicTableFrame frame;
    // The grid is reached through the parent of one button, so this relies on the buttons sharing
    // a parent that owns the layout.
    auto* grid = frame.button("H")->parentWidget()->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    std::set<std::pair<int, int>> cells;
    for (int n = 1; n <= 105; ++n) {
        QToolButton* b = frame.button(element_of(n)->symbol);
        ASSERT_NE(b, nullptr) << n;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(b), &row, &column, &rows, &columns);
        // insert reports false for a row and column already in the set, which is how two buttons
        // in one cell are found. The spans are fetched because the call requires them, and are not
        // compared.
        EXPECT_TRUE(cells.insert({row, column}).second) << element_of(n)->symbol << " shares a cell";
    }
    auto position = [&](const char* symbol) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(frame.button(symbol)), &row, &column, &rows, &columns);
        return std::pair{row, column};
    };
    // Rows and columns count from 0, so 17 is the eighteenth column. Boron sits in column 12,
    // across the gap left by the transition metals.
    EXPECT_EQ(position("He").second, 17);
    EXPECT_EQ(position("B").second, 12);
    EXPECT_EQ(position("Hf"), std::pair(6, 3));
    EXPECT_EQ(position("Ce").first, 9) << "the lanthanides below";
    EXPECT_EQ(position("Th").first, 10) << "the actinides below";
}

TEST(PeriodicTable, SymbolsAndWeightsAgreeWithPeriodictable)
{
    std::string rows;
    // Builds one line per element with number, symbol and weight between tabs. The weights go out
    // exactly as stored, brackets included, so the script has to cope with both forms.
    for (int n = 1; n <= 105; ++n)
        rows += std::to_string(n) + "\t" + element_of(n)->symbol + "\t" + element_of(n)->weight + "\n";
    const std::string input = test_env::make_folder("periodic") + "rows.tsv";
    test_env::write_file(input, rows);
    int status = 0;
    const std::string out = test_env::command_output(
        "/usr/bin/python3 '" + test_env::data_folder() + "/../toolbox/periodic_check.py' < '" + input + "'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok\n");
}
