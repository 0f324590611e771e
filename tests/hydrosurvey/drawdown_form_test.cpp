// The "DrawDown" form run by DRAWDOWN_CALC (offscreen platform): the
// settings in the edits, the unit captions following the radio buttons,
// Compute filling the table, and Exit storing what was typed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "core/number_text.h"
#include "core/settings_store.h"
#include "hydrosurvey/ui/drawdown_form.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"
#include "tests/widgets/editor_test_support.h"

using namespace editor_test;

// Plays a user through the drawdown form while run_drawdown_calc has it open, then reads the
// settings left behind. Stored settings fill the edits; the callback checks them, switches to
// metric, types a full set of inputs, computes, looks at the table and presses the close button.
// The form has to be registered, the settings written and the driver created before the run
// starts.
TEST_F(hydrosurvey_fixture, DrawdownFormComputesAndStoresItsSettings)
{
    register_drawdown_form();
    settings_store->write_bool("DRAWDOWN", "IMPERIAL_UNITS", true);
    settings_store->write_float("DRAWDOWN", "THICKNESS", 200);
    form_driver driver([](QDialog& form) {
        EXPECT_EQ(form.windowTitle().toStdString(), "DrawDown");
        auto* thickness = form.findChild<QLineEdit*>("SaturatedThickness");
        EXPECT_EQ(thickness->text().toStdString(), format_real(6, 200));
        EXPECT_EQ(form.findChild<QLabel*>("TransmissivityUnits")->text().toStdString(), "Gallons/Day/Foot");
        // click() acts like a user's press and emits the button's signals, which the captions
        // checked next depend on.
        form.findChild<QRadioButton*>("MetricUnits")->click();
        EXPECT_EQ(form.findChild<QLabel*>("TransmissivityUnits")->text().toStdString(), "Square Meters Per Day");
        EXPECT_EQ(form.findChild<QLabel*>("UnitsPanel")->text().toStdString(), "Units = Meters");
        form.findChild<QLineEdit*>("PumpingRate")->setText("2000");
        form.findChild<QLineEdit*>("WellRadius")->setText("0.15");
        form.findChild<QLineEdit*>("TransmissivityValue")->setText("150");
        form.findChild<QLineEdit*>("StorativityValue")->setText("0.0002");
        thickness->setText("40");
        form.findChild<QLineEdit*>("PumpingDuration")->setText("10");
        form.findChild<QLineEdit*>("DistanceIncrements")->setText("10");
        form.findChild<QPushButton*>("ComputeButton")->click();
        const auto* table = form.findChild<QTableWidget*>("StringGrid");
        EXPECT_EQ(table->item(0, 1)->text().toStdString(), "Drawdown");
        // Worked with scipy.special.exp1.
        EXPECT_EQ(table->item(1, 1)->text().toStdString(), format_real(2, -31.23));
        // Row 0 holds the captions and row n the distance (n - 1) times the increment, so row 49
        // stands at 48 * 10 = 480.
        EXPECT_EQ(table->item(49, 0)->text().toStdString(), format_real(2, 480));
        form.findChild<QPushButton*>("CloseButton")->click();
        return int(QDialog::Accepted);
    });
    run_drawdown_calc(read_drawdown_calculator_options());
    // The setting was true before the run, so false shows that the choice made in the form was
    // stored.
    EXPECT_FALSE(read_setting_boolean("DRAWDOWN", "IMPERIAL_UNITS"));
    EXPECT_EQ(read_setting_real("DRAWDOWN", "PUMPING_RATE"), 2000);
    EXPECT_EQ(read_setting_real("DRAWDOWN", "STORATIVITY"), 0.0002);
}
