// The "Set Histogram Range" form and the combine forms, driven offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "datasheet/ui/column_computation_forms.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

namespace {

// A form_driver gets its callback first, then the function that opens the form is called, and the
// callback plays the user while the form is up. SetUp fixes the dot as decimal separator and the
// comma as grouping mark, so texts such as "1.5" do not depend on the machine's locale.
struct ColumnComputationForms : ::testing::Test {
    void SetUp() override { set_locale_separators({".", ","}); }
    void TearDown() override { test_env::reset_services(); }
};

TEST_F(ColumnComputationForms, TheRangeFormBeepsRefusesAndTakesAWiderRange)
{
    int beeps = 0;
    // The hook refers to the local counter, so it must not be called after this test body has
    // ended.
    widgets_hooks().beep = [&] { ++beeps; };
    message_scope messages;
    messages.answer = dialog_result::no;
    std::vector<std::string> shown;
    form_driver driver([&](QDialog& d) {
        auto& form = static_cast<THistRangeFrm&>(d);
        shown = {form.Minimum->text().toStdString(), form.Maximum->text().toStdString()};
        EXPECT_EQ(form.windowTitle().toStdString(), "Set Histogram Range");
        // Minimum not below maximum: a beep, no message, the form stays.
        form.Minimum->setText("9");
        // Equal bounds are the edge case: 9 to 9 is refused just as a reversed range would be.
        form.Maximum->setText("9");
        form.OKBtn->click();
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_NE(form.result(), QDialog::Accepted);
        // Narrower than the data, answered No: the data range again.
        form.Minimum->setText("2");
        // Maximum still holds 9 from the step before, so the range offered is 2 to 9, inside 1.5
        // to 9.25 at both ends.
        form.OKBtn->click();
        EXPECT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(form.Minimum->text().toStdString(), "1.5");
        EXPECT_EQ(form.Maximum->text().toStdString(), "9.25");
        EXPECT_NE(form.result(), QDialog::Accepted);
        // Wider: taken without a question.
        form.Minimum->setText("0");
        form.Maximum->setText("12");
        form.OKBtn->click();
        // The count stays at one because 0 to 12 encloses 1.5 to 9.25.
        EXPECT_EQ(messages.questions.size(), 1u);
        return form.result();
    });
    // Both variables go in as the data range and come back as the accepted range.
    double lo = 1.5, hi = 9.25;
    confirm_histogram_range(lo, hi);
    EXPECT_EQ(shown, (std::vector<std::string>{"1.5", "9.25"}));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 12);
}

TEST_F(ColumnComputationForms, CombineFormsArePresetAndGiveTheChosenColumns)
{
    datasheet_grid grid(6, 4);
    for (int c = 1; c < 6; ++c) grid.SetCell(c, 0, "T" + std::to_string(c));
    // The order is left, top, right, bottom: columns 2 to 4, rows 1 to 3. The left column becomes
    // the symbol preset and the right one the colour preset.
    grid.Selection = {2, 1, 4, 3};
    form_driver driver([&](QDialog& d) {
        auto& form = static_cast<TCombineColumnsForm&>(d);
        EXPECT_EQ(form.windowTitle().toStdString(), "Combine Symbol & Color Columns");
        EXPECT_EQ(form.FirstColumn->objectName().toStdString(), "SymbolColumn");
        EXPECT_EQ(form.FirstColumn->currentIndex(), 2);
        EXPECT_EQ(form.ColorColumn->currentIndex(), 4);
        EXPECT_EQ(form.OutputColumn->currentIndex(), 2);
        // Moving away from the preset 2 proves that the output is read from the box when the form
        // is accepted.
        form.OutputColumn->setCurrentIndex(5);
        // Returning Accepted stands for pressing OK; no button is clicked here.
        return static_cast<int>(QDialog::Accepted);
    });
    int symbol = 0, colour = 0, output = 0;
    ASSERT_TRUE(ask_symbol_colour_columns(grid, symbol, colour, output));
    EXPECT_EQ(symbol, 2);
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(output, 5);
}

} // namespace
