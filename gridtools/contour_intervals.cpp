/*
 * Settles the three intervals a map is drawn with. confirm_contour_intervals computes suggestions
 * from the z range, which then stand, give way to stored settings when no dialog can run, or give
 * way to the edited form texts. The form carries numbers as text both ways, and accepted must be
 * set before those texts are converted back without a second check. Settings are written last, so
 * a cancelled dialog leaves them untouched; take_confirmed_intervals then updates layer options
 * that were read earlier.
 */
#include "gridtools/contour_intervals.h"

#include <cmath>
#include <vector>

#include "core/geometry.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"

namespace {

// This scheme is not among those that show the colour panel, so its fixed interval of 1 is not put
// up for editing.
constexpr int boolean_colour_scheme = 8;

bool is_positive_interval(const std::string& text)
{
    const double value = str_to_real_def(text, undefined_value);
    // The sign test alone would let infinity through, and the finite test alone would let 0 and
    // negative numbers through.
    return std::isfinite(value) && value > 0;
}

std::string suggestion_text(double value) { return format_real(6, value); }

} // namespace

std::string contour_options_form::refusal() const
{
    std::vector<std::string> bad;
    // Hidden panels are skipped, so an edit the user cannot see does not block OK.
    if (ContourPanel && !is_positive_interval(ContourInterval)) bad.push_back("contour");
    if (LabelingPanel && !is_positive_interval(LabelInterval)) bad.push_back("labeling");
    if (ColorfillPanel && !is_positive_interval(ColorInterval)) bad.push_back("color");
    if (bad.empty()) return {};
    if (bad.size() == 1) return "Error: The " + bad[0] + " interval must be a number above 0.";
    std::string names = bad[0];
    // Stops before the last name, which the return joins with "and": three bad edits read
    // "contour, labeling and color", while two skip the loop.
    for (std::size_t k = 1; k + 1 < bad.size(); ++k) names += ", " + bad[k];
    return "Error: The " + names + " and " + bad.back() + " intervals must be numbers above 0.";
}

bool contour_options_form::confirm()
{
    const std::string refused = refusal();
    if (!refused.empty()) {
        message_box(dialog_kind::error, refused);
        return false;
    }
    accepted = true;
    return true;
}

suggested_intervals suggest_contour_intervals(double z_min, double z_max, bool boolean_colour_fill)
{
    suggested_intervals s;
    // Fills both intervals through its arguments, so it has to run before the colour interval
    // copies the contour one.
    choose_axis_intervals(20, s.contour, s.labeling, z_min, z_max);
    s.colour = boolean_colour_fill ? 1 : s.contour;
    return s;
}

gridtools_services& gridtools_hooks() { return layer_services<gridtools_services>(); }

std::optional<suggested_intervals> confirm_contour_intervals(const interval_confirmation_options& o,
                                                             double z_min, double z_max)
{
    const int scheme = o.colour_scheme;
    // Levels that are not regular come from a table file, so there is no interval to confirm.
    const bool contours_confirmable = o.include_contours && o.confirm_contours && o.regular_intervals;
    const bool fill_confirmable = o.include_colour_fill && o.confirm_colour_interval;

    const bool boolean_fill = o.include_colour_fill && scheme == boolean_colour_scheme;
    suggested_intervals values = suggest_contour_intervals(z_min, z_max, boolean_fill);
    const auto& show = gridtools_hooks().confirm_intervals;
    // The order contour, labelling, colour is shared with stored and targets below, which use the
    // same index.
    const bool shown_panels[3] = {contours_confirmable, contours_confirmable && o.include_labels,
                                  fill_confirmable && (scheme == 2 || scheme == 3 || scheme == 6 || scheme == 7)};
    if ((contours_confirmable || fill_confirmable) && (!show || batch_mode)) {
        // No dialog to confirm in: an interval the dialog would have shown
        // keeps the value stored (one a command file set) when that is a
        // number above 0, in place of the suggestion.
        const double stored[3] = {o.stored_contour_interval, o.stored_labelling_interval, o.stored_colour_interval};
        double* const targets[3] = {&values.contour, &values.labeling, &values.colour};
        for (int k = 0; k < 3; ++k) {
            if (!shown_panels[k]) continue;
            if (std::isfinite(stored[k]) && stored[k] > 0) *targets[k] = stored[k];
        }
    } else if (contours_confirmable || fill_confirmable) {
        contour_options_form form;
        form.MinLbl = "Minimum Value = " + format_real(6, z_min);
        form.MaxLbl = "Maximum Value = " + format_real(6, z_max);
        form.ContourPanel = shown_panels[0];
        form.LabelingPanel = shown_panels[1];
        form.ColorfillPanel = shown_panels[2];
        form.ContourInterval = suggestion_text(values.contour);
        form.LabelInterval = suggestion_text(values.labeling);
        form.ColorInterval = suggestion_text(values.colour);
        // Both are required: a true result without accepted counts as a cancel, and returning here
        // skips the writes below.
        if (!show(form) || !form.accepted) return std::nullopt;
        // A hidden edit keeps its suggestion exactly, not its 6-decimal text.
        if (form.ContourPanel) values.contour = str_to_real_def(form.ContourInterval, undefined_value);
        if (form.LabelingPanel) values.labeling = str_to_real_def(form.LabelInterval, undefined_value);
        if (form.ColorfillPanel) values.colour = str_to_real_def(form.ColorInterval, undefined_value);
    }
    // Every path but a cancel gets here, even with nothing to confirm; the suggestions then
    // replace the stored intervals.
    write_setting_real("CONTOURS", "CONTOUR_INTERVAL", values.contour);
    write_setting_real("CONTOURS", "LABELING_INTERVAL", values.labeling);
    write_setting_real("COLORFILL", "CONTOUR_INTERVAL", values.colour);
    return values;
}

void take_confirmed_intervals(contour_layer_options& layer, const suggested_intervals& confirmed)
{
    layer.contour_interval = confirmed.contour;
    layer.labelling_interval = confirmed.labeling;
}
