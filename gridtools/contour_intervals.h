#pragma once
// The confirmation of contour, labelling and colour intervals that the
// map programs share: intervals suggested for a z range, shown in the
// "Contour Intervals" dialog when the settings ask for it, and stored in
// CONTOURS CONTOUR_INTERVAL, CONTOURS LABELING_INTERVAL and COLORFILL
// CONTOUR_INTERVAL.
//
// The dialog is a thin view over contour_options_form; the forms layer
// hands the routine that runs it to gridtools_hooks() at start-up. In
// batch mode, or without that routine, the suggestions are taken as if
// confirmed.
#include <functional>
#include <optional>
#include <string>

#include "gridtools/contour_options.h"

// The state of the "Contour Intervals" dialog: the range labels, which
// panels are shown, and the three edit texts.
class contour_options_form {
public:
    // Empty when every shown edit holds a number above 0; otherwise the
    // one message that names each shown interval that does not.
    std::string refusal() const;
    // The OK button: a refusal is shown (message_box) and the dialog stays;
    // otherwise accepted is set. True when accepted.
    bool confirm();

    std::string MinLbl, MaxLbl;
    bool ContourPanel = false;
    bool LabelingPanel = false;
    bool ColorfillPanel = false;
    std::string ContourInterval, LabelInterval, ColorInterval;
    bool accepted = false;
};

struct suggested_intervals {
    double contour = 0;
    double labeling = 0;
    double colour = 0;
};

// choose_axis_intervals over 20 divisions of the range gives the contour
// and labelling intervals; the colour interval is the contour interval,
// or 1 for a Boolean colour fill.
suggested_intervals suggest_contour_intervals(double z_min, double z_max, bool boolean_colour_fill);

// What the gridtools layer is handed at start-up; reset_services()
// (core/services.h) empties it.
struct gridtools_services {
    // Shows the "Contour Intervals" dialog modally over the form; true
    // when the user confirms (the form then holds the edited texts).
    std::function<bool(contour_options_form& form)> confirm_intervals;
};
gridtools_services& gridtools_hooks();

// Suggests the intervals for the range, shows them for confirmation when
// CONTOURS CONFIRM (with INCLUDE_CONTOURS and REGULAR_INTERVALS) or
// COLORFILL CONFIRM_INTERVAL (with INCLUDE_COLORFILL) asks for it, stores
// the three intervals (CONTOURS CONTOUR_INTERVAL and LABELING_INTERVAL,
// COLORFILL CONTOUR_INTERVAL) and gives them. Nothing only when the user
// cancels; nothing is stored then. When the dialog is asked for but
// cannot be shown (batch mode, no dialog), each interval it would have
// shown keeps its stored value when that is a number above 0: a command
// file's DEFINE holds.
std::optional<suggested_intervals> confirm_contour_intervals(const interval_confirmation_options& options,
                                                             double z_min, double z_max);

// The confirmed contour and labelling intervals in the contour layer's
// options read before the confirmation.
void take_confirmed_intervals(contour_layer_options& layer, const suggested_intervals& confirmed);
