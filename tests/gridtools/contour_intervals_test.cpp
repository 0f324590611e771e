// The contour interval confirmation: the suggestions for a z range (worked
// out by hand from the interval table of choose_axis_intervals), the
// panels the dialog shows, what is stored, and the form's refusal of
// intervals that are not above 0. The dialog itself is the forms layer's;
// here its routine is replaced by code that plays the user.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings_store.h"
#include "gridtools/colour_fill_layer.h"
#include "gridtools/contour_intervals.h"
#include "tests/gridtools/map_layer_test_support.h"

namespace {

// Starts each test with every confirmation switched on, so a test turns off just what it is about.
// A test puts its own routine in the dialog hook, calls confirm_contour_intervals, and then reads
// back what was stored.
struct ContourIntervals : map_layer_test::layer_fixture {
    void SetUp() override
    {
        layer_fixture::SetUp();
        set_bool("CONTOURS", "INCLUDE_CONTOURS", true);
        set_bool("CONTOURS", "CONFIRM", true);
        set_bool("CONTOURS", "REGULAR_INTERVALS", true);
        set_bool("CONTOURS", "INCLUDE_LABELS", true);
        set_bool("COLORFILL", "INCLUDE_COLORFILL", true);
        set_bool("COLORFILL", "CONFIRM_INTERVAL", true);
        set_int("COLORFILL", "COLOR_SCHEME", 2);
        // -7 is no valid interval and no possible suggestion. Batch mode therefore replaces it,
        // and an interval that was never written shows up as -7.
        store_intervals(-7, -7, -7);
    }
    void store_intervals(double contour, double labeling, double colour)
    {
        set_real("CONTOURS", "CONTOUR_INTERVAL", contour);
        set_real("CONTOURS", "LABELING_INTERVAL", labeling);
        set_real("COLORFILL", "CONTOUR_INTERVAL", colour);
    }
    struct stored {
        double contour, labeling, colour;
    };
    // Reads the settings rather than the result of the confirmation, because the settings are
    // where a layer drawn afterwards finds its interval.
    static stored stored_intervals()
    {
        return {read_setting_real("CONTOURS", "CONTOUR_INTERVAL"), read_setting_real("CONTOURS", "LABELING_INTERVAL"),
                read_setting_real("COLORFILL", "CONTOUR_INTERVAL")};
    }
    // A dialog routine that must not be called.
    static void forbid_dialog()
    {
        // ADD_FAILURE works in a routine that returns a value, where an ASSERT would not compile.
        // The false that follows counts as a cancel, so the caller's has_value check fails too.
        gridtools_hooks().confirm_intervals = [](contour_options_form&) {
            ADD_FAILURE() << "the dialog was shown";
            return false;
        };
    }
};

// In batch mode no dialog is shown and, with nothing above 0 stored, the
// suggestions are stored as if confirmed; the colour fill drawn afterwards carries the colour interval
// and the grid's range.
TEST_F(ContourIntervals, InBatchModeTheSuggestionsAreTakenAndTheColourFillUsesThem)
{
    batch_mode = true;
    forbid_dialog();
    // The contour interval comes from a twentieth of the range and the labeling interval is five
    // times that: -3 to 17 gives 20 / 20 = 1 and 5. A range of zero, as in 10 to 10, gives 1 and 5
    // as well.
    const struct {
        double z_min, z_max;
        // Scheme 8 gets the colour interval 1 whatever the range, while the contour interval still
        // follows the range.
        int scheme;
        double contour, labeling, colour;
    } cases[] = {
        {0, 100, 2, 5, 25, 5},
        {0, 1, 2, 0.05, 0.25, 0.05},
        {-3, 17, 3, 1, 5, 1},
        {10, 10, 2, 1, 5, 1},
        {0, 2e7, 6, 1e6, 5e6, 1e6},
        {0, 0.001, 7, 5e-5, 2.5e-4, 5e-5},
        {0, 100, 8, 5, 25, 1},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.z_min) + " to " + std::to_string(c.z_max);
        set_int("COLORFILL", "COLOR_SCHEME", c.scheme);
        // Has to be repeated in each pass: the pass before stored intervals above 0, and batch
        // mode would keep those instead of taking the new suggestions.
        store_intervals(-7, -7, -7);
        EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), c.z_min, c.z_max).has_value()) << what;
        const stored s = stored_intervals();
        // Intervals such as 0.05 have no exact binary form, so a difference in the last few bits
        // is accepted.
        EXPECT_DOUBLE_EQ(s.contour, c.contour) << what;
        EXPECT_DOUBLE_EQ(s.labeling, c.labeling) << what;
        EXPECT_DOUBLE_EQ(s.colour, c.colour) << what;
        if (c.scheme == 8) continue;  // a Boolean fill writes squares, not a record

        // These options are not stored by this fixture's SetUp, so they are set here before the
        // fill is drawn.
        set_int("COLORFILL", "TRUE_COLOR", 255);
        set_int("COLORFILL", "FALSE_COLOR", 0);
        set_bool("COLORFILL", "SKIP_LOW_VALUES", false);
        set_string("TABLES", "COLORFILL_TABLE", "");
        plot->begin_plot(folder + "fill.vs6");
        // Lowest and highest value alternate round the single cell, so the range of the grid is
        // exactly that of the case. For 10 to 10 the grid is flat and must still give a record.
        const std::string grid = write_grid("fill.grd", {{c.z_min, c.z_max}, {c.z_max, c.z_min}});
        EXPECT_TRUE(draw_grid_color_fill(grid, *plot)) << what;
        const std::vector<QJsonObject> fills = records_of(finish_and_decode(), "color_fill");
        ASSERT_EQ(fills.size(), 1u) << what;
        EXPECT_DOUBLE_EQ(field(fills[0], "contour_interval"), c.colour) << what;
        EXPECT_EQ(field(fills[0], "z_min"), c.z_min) << what;
        EXPECT_EQ(field(fills[0], "z_max"), c.z_max) << what;
        EXPECT_EQ(field(fills[0], "scheme"), c.scheme) << what;
    }
    EXPECT_TRUE(messages->messages.empty());
}

// In batch mode an interval the dialog would have shown keeps a stored
// value above 0 (a command file's DEFINE); an interval it would not have
// shown, or a stored value that is not above 0, takes the suggestion
// (0 to 100: 5, 25 and 5).
TEST_F(ContourIntervals, InBatchModeAStoredIntervalTheDialogWouldShowHolds)
{
    batch_mode = true;
    forbid_dialog();
    // The stored values come first, then the expected ones. Each interval is judged by itself: in
    // the last case 0 and -1 give way to 5 and 25 while the colour interval of 4 holds.
    const struct {
        const char* what;
        bool labels;
        // Scheme 0 has no colour interval to show, so the stored 4 is replaced by the suggested 5.
        int scheme;
        double stored_contour, stored_labeling, stored_colour;
        double contour, labeling, colour;
    } cases[] = {
        {"all shown", true, 2, 2, 10, 4, 2, 10, 4},
        {"labels not shown", false, 2, 2, 10, 4, 2, 25, 4},
        {"colour interval not shown", true, 0, 2, 10, 4, 2, 10, 5},
        {"zero and negative stored", true, 3, 0, -1, 4, 5, 25, 4},
    };
    for (const auto& c : cases) {
        set_bool("CONTOURS", "INCLUDE_LABELS", c.labels);
        set_int("COLORFILL", "COLOR_SCHEME", c.scheme);
        store_intervals(c.stored_contour, c.stored_labeling, c.stored_colour);
        EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value()) << c.what;
        const stored s = stored_intervals();
        EXPECT_EQ(s.contour, c.contour) << c.what;
        EXPECT_EQ(s.labeling, c.labeling) << c.what;
        EXPECT_EQ(s.colour, c.colour) << c.what;
    }
    // With the confirmations off the suggestions replace what was stored.
    set_bool("CONTOURS", "CONFIRM", false);
    set_bool("COLORFILL", "CONFIRM_INTERVAL", false);
    // This 2 would hold if the contour panel were due to be shown, as the first case above proves.
    // With the confirmation off it becomes 5.
    set_real("CONTOURS", "CONTOUR_INTERVAL", 2);
    EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value());
    EXPECT_EQ(stored_intervals().contour, 5);
}

// Batch mode is not switched on here: the dialog stays away because no panel is left to show.
TEST_F(ContourIntervals, WithNothingToConfirmNoDialogIsShownAndTheSuggestionsAreStored)
{
    forbid_dialog();
    set_bool("CONTOURS", "CONFIRM", false);
    // Both switches are needed, since the colour panel alone would still open the dialog. The
    // colour interval is stored even with the fill turned off.
    set_bool("COLORFILL", "INCLUDE_COLORFILL", false);
    EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value());
    const stored s = stored_intervals();
    EXPECT_EQ(s.contour, 5);
    EXPECT_EQ(s.labeling, 25);
    EXPECT_EQ(s.colour, 5);
}

// The contour panel needs contours, their confirmation and regular intervals; the labeling panel
// needs all of that and labels. The colour panel needs the fill, its confirmation and a scheme
// with intervals: 2, 3, 6 and 7 have them here, 0 and 8 do not. Without a contour or colour panel
// there is no dialog.
TEST_F(ContourIntervals, TheDialogShowsThePanelsTheSettingsAskFor)
{
    const struct {
        const char* what;
        bool include_contours, confirm, regular, labels, include_fill, confirm_fill;
        int scheme;
        bool shown, contour_panel, labeling_panel, colour_panel;
    } cases[] = {
        {"everything", true, true, true, true, true, true, 2, true, true, true, true},
        {"no labels", true, true, true, false, true, true, 3, true, true, false, true},
        {"contours without regular intervals", true, true, false, true, true, true, 6, true, false, false, true},
        {"contours not confirmed", true, false, true, true, true, true, 7, true, false, false, true},
        {"colour scheme without intervals", true, true, true, true, true, true, 0, true, true, true, false},
        {"Boolean colour fill", true, true, true, true, true, true, 8, true, true, true, false},
        {"colour interval not confirmed", true, true, true, true, true, false, 2, true, true, true, false},
        {"colour fill off", false, true, true, true, false, true, 2, false, false, false, false},
        {"contours off, colour fill unconfirmed", false, true, true, true, true, false, 2, false, false, false,
         false},
    };
    for (const auto& c : cases) {
        set_bool("CONTOURS", "INCLUDE_CONTOURS", c.include_contours);
        set_bool("CONTOURS", "CONFIRM", c.confirm);
        set_bool("CONTOURS", "REGULAR_INTERVALS", c.regular);
        set_bool("CONTOURS", "INCLUDE_LABELS", c.labels);
        set_bool("COLORFILL", "INCLUDE_COLORFILL", c.include_fill);
        set_bool("COLORFILL", "CONFIRM_INTERVAL", c.confirm_fill);
        set_int("COLORFILL", "COLOR_SCHEME", c.scheme);
        int shown = 0;
        contour_options_form seen;
        gridtools_hooks().confirm_intervals = [&](contour_options_form& form) {
            ++shown;
            // A copy is kept because the form is only at hand during the call, and the checks come
            // after it. It is taken before the form is accepted, so it holds what the user would
            // see first.
            seen = form;
            // Accepts the form without calling its confirm, so the suggested texts are taken as
            // they stand.
            form.accepted = true;
            return true;
        };
        EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), -1.5, 1234.25).has_value())
            << c.what;
        EXPECT_EQ(shown, c.shown ? 1 : 0) << c.what;
        // Without a dialog the copy is still an empty form, and there is nothing to compare.
        if (!c.shown) continue;
        EXPECT_EQ(seen.MinLbl, "Minimum Value = -1.5") << c.what;
        // Thousands are set apart by commas, and the texts carry no more decimals than the value
        // needs: compare -1.5 above.
        EXPECT_EQ(seen.MaxLbl, "Maximum Value = 1,234.25") << c.what;
        EXPECT_EQ(seen.ContourPanel, c.contour_panel) << c.what;
        EXPECT_EQ(seen.LabelingPanel, c.labeling_panel) << c.what;
        EXPECT_EQ(seen.ColorfillPanel, c.colour_panel) << c.what;
        // Range 1235.75 over 20: 61.79, above 50: 100 and 500.
        EXPECT_EQ(seen.ContourInterval, "100.0") << c.what;
        // The edits are filled for hidden panels too, so this holds in the cases without a
        // labeling panel as well.
        EXPECT_EQ(seen.LabelInterval, "500.0") << c.what;
        EXPECT_EQ(seen.ColorInterval, c.scheme == 8 ? "1.0" : "100.0") << c.what;
    }
}

TEST_F(ContourIntervals, ConfirmedValuesAreStoredAndCancelStoresNothing)
{
    // Plays a user who types three values and presses the button that accepts. It returns what the
    // form's own check says, so the texts go through the same reading as real input.
    gridtools_hooks().confirm_intervals = [](contour_options_form& form) {
        form.ContourInterval = "2.5";
        form.LabelInterval = "1,000";
        form.ColorInterval = "0.125";
        return form.confirm();
    };
    EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value());
    stored s = stored_intervals();
    EXPECT_EQ(s.contour, 2.5);
    // The comma in "1,000" is taken as a thousands separator, not as a decimal sign.
    EXPECT_EQ(s.labeling, 1000);
    EXPECT_EQ(s.colour, 0.125);

    // Panels that are not shown keep their suggestions, whatever their
    // edits hold.
    set_bool("CONTOURS", "INCLUDE_LABELS", false);
    set_int("COLORFILL", "COLOR_SCHEME", 0);
    // Neither "not shown" nor "-4" would pass the check in a visible panel. With labels off and
    // scheme 0 both panels are hidden, so the form is accepted all the same.
    gridtools_hooks().confirm_intervals = [](contour_options_form& form) {
        form.ContourInterval = "3";
        form.LabelInterval = "not shown";
        form.ColorInterval = "-4";
        return form.confirm();
    };
    EXPECT_TRUE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 100).has_value());
    s = stored_intervals();
    EXPECT_EQ(s.contour, 3);
    // The suggestions for 0 to 100 replace the 1000 and 0.125 stored by the first confirmation; a
    // hidden panel does not keep the older value.
    EXPECT_EQ(s.labeling, 25);
    EXPECT_EQ(s.colour, 5);

    gridtools_hooks().confirm_intervals = [](contour_options_form& form) {
        form.ContourInterval = "7";
        form.accepted = false;
        return false;
    };
    // The range is ten times larger than before, so that wrongly stored suggestions would show:
    // they would be 50 and 250, not the 3 and 25 still expected. The 7 typed before the cancel
    // must not be stored either.
    EXPECT_FALSE(confirm_contour_intervals(read_interval_confirmation_options(), 0, 1000).has_value());
    s = stored_intervals();
    EXPECT_EQ(s.contour, 3);
    EXPECT_EQ(s.labeling, 25);
    EXPECT_TRUE(messages->messages.empty());
}

// The form is built by hand and checked alone, without settings or a z range. All faulty intervals
// are named in one message, in the order contour, labeling, color, with the plural when there are
// several.
TEST_F(ContourIntervals, TheFormRefusesShownIntervalsThatAreNotAboveZeroWithOneMessage)
{
    // There is no lower limit but 0, so 1e-9 passes. Refused are an empty text, a word, minus
    // zero, nan and 1e400, which is too large for a double.
    const struct {
        const char* contour;
        const char* labeling;
        const char* colour;
        bool labeling_shown;
        const char* message;  // empty: accepted
    } cases[] = {
        {"2", "10", "2", true, ""},
        {"1,250.5", "0.001", "1e-9", true, ""},
        {"0", "10", "2", true, "Error: The contour interval must be a number above 0."},
        {"2", "-10", "2", true, "Error: The labeling interval must be a number above 0."},
        {"2", "10", "two", true, "Error: The color interval must be a number above 0."},
        {"", "10", "", true, "Error: The contour and color intervals must be numbers above 0."},
        {"-0", "nan", "1e400", true, "Error: The contour, labeling and color intervals must be numbers above 0."},
        {"2", "not shown", "2", false, ""},
    };
    for (const auto& c : cases) {
        // Messages pile up over the cases, so they are cleared for the count of exactly one to
        // hold.
        messages->messages.clear();
        contour_options_form form;
        form.ContourPanel = true;
        // A hidden labeling interval is not checked, which is why the last case is accepted with a
        // text that is no number.
        form.LabelingPanel = c.labeling_shown;
        form.ColorfillPanel = true;
        form.ContourInterval = c.contour;
        form.LabelInterval = c.labeling;
        form.ColorInterval = c.colour;
        const bool accepted = form.confirm();
        const std::string what = std::string(c.contour) + " / " + c.labeling + " / " + c.colour;
        EXPECT_EQ(accepted, std::string(c.message).empty()) << what;
        // The result and the form's own flag have to agree, also after a refusal.
        EXPECT_EQ(form.accepted, accepted) << what;
        if (accepted) {
            EXPECT_TRUE(messages->messages.empty()) << what;
        } else {
            ASSERT_EQ(messages->messages.size(), 1u) << what;
            EXPECT_EQ(messages->messages[0].first, dialog_kind::error) << what;
            EXPECT_EQ(messages->messages[0].second, c.message) << what;
        }
    }
}

} // namespace
