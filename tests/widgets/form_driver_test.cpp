// The form driver of the editor tests fails a test whose form never
// opened, so that checks placed inside the driver cannot pass unrun; with
// no_form it fails a test where a form opens.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>

#include "widgets/editor_platform.h"
#include "tests/widgets/editor_test_support.h"

using editor_test::form_driver;

TEST(FormDriver, AFormThatNeverOpensFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            form_driver driver([](QDialog& d) { return editor_test::press_ok(d); });
        },
        "the form never opened");
}

TEST(FormDriver, AFormThatOpensRunsTheDriveAndPasses)
{
    int drives = 0;
    {
        form_driver driver([&](QDialog& d) {
            ++drives;
            EXPECT_TRUE(d.isVisible()) << "shown as the modal run shows it";
            return editor_test::press_ok(d);
        });
        QDialog form;
        EXPECT_EQ(run_modal_form(form), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(drives, 1);
    QDialog after;
    EXPECT_EQ(run_modal_form(after), form_not_shown) << "the offscreen platform's own run comes back";
}

TEST(FormDriver, NoFormFailsOnlyWhenAFormOpens)
{
    {
        form_driver quiet(form_driver::no_form, [](QDialog& d) { return editor_test::press_cancel(d); });
    }
    EXPECT_NONFATAL_FAILURE(
        {
            form_driver driver(form_driver::no_form, [](QDialog& d) { return editor_test::press_cancel(d); });
            QDialog form;
            run_modal_form(form);
        },
        "1 form(s) opened where none should");
}
