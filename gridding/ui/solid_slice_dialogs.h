#pragma once
// The dialogs of the solid model commands, thin views over their form
// states (gridding/solid_slices.h): "Solid Model Dimensions" and the slice
// picker.
#include <QDialog>

#include "gridding/solid_slices.h"

class QLineEdit;
class QListWidget;

class TSolidModelDimensionsForm : public QDialog {
public:
    // Shows the form's nine values; every change of an edit recounts.
    explicit TSolidModelDimensionsForm(solid_dimensions_form& form, QWidget* parent = nullptr);

    void recount();
    void OkButtonClick();
    void CancelButtonClick();

    QLineEdit *Xmin, *Ymin, *Zmin, *Xmax, *Ymax, *Zmax, *Xspacing, *Yspacing, *Zspacing;
    QLineEdit *Xnodes, *Ynodes, *Znodes, *TotalNodes;

private:
    solid_dimensions_form& form_;
};

class TPickSliceForm : public QDialog {
public:
    // Lists the loaded form's items.
    explicit TPickSliceForm(pick_slice_form& form, QWidget* parent = nullptr);

    // The last selected item; without one the error box and the dialog
    // stays open.
    void OkButtonClick();

    QListWidget* ListBox;

private:
    pick_slice_form& form_;
};

// Run the dialogs modally; true when confirmed or closed with OK. Where no
// window can be shown the dimensions count as confirmed and no slice is
// taken.
bool show_solid_dimensions_form(solid_dimensions_form& form);
bool show_pick_slice_form(pick_slice_form& form);

// Hands both to solid_slice_hooks().
void register_solid_slice_dialogs();
