#pragma once
// The "Contour Intervals" dialog: a thin view over contour_options_form
// (gridtools/contour_intervals.h), which holds the texts, the panels shown
// and the check of the values.
#include <QDialog>

#include "gridtools/contour_intervals.h"

class QLabel;
class QLineEdit;
class QWidget;

class TContourOptionsDialog : public QDialog {
public:
    // Shows the form's labels, panels and values.
    explicit TContourOptionsDialog(contour_options_form& form, QWidget* parent = nullptr);

    // Takes the edits into the form; closes with OK when the form
    // confirms them (otherwise its message was shown and the dialog stays).
    void OkButtonClick();
    void CancelButtonClick();

    QWidget *Panel1, *ContourPanel, *LabelingPanel, *ColorfillPanel, *ButtonPanel;
    QLabel *MinLbl, *MaxLbl;
    QLineEdit *ContourInterval, *LabelInterval, *ColorInterval;

private:
    contour_options_form& form_;
};

// Runs the dialog modally over the form; true when confirmed. Where no
// window can be shown (batch mode, no display) the values are taken as
// they are.
bool show_contour_options_dialog(contour_options_form& form);

// Hands show_contour_options_dialog to confirm_contour_intervals
// (gridtools_hooks()).
void register_contour_options_dialog();
