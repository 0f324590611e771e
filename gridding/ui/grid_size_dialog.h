#pragma once
// The "Grid Dimensions" dialog: a thin view over grid_size_form
// (gridding/grid_dimensions.h), which holds the texts and the counts.
#include <QDialog>

#include "gridding/grid_dimensions.h"

class QLabel;
class QLineEdit;

class TGridSizeDialog : public QDialog {
public:
    // Shows the form's texts; the edits write back into it as they change.
    explicit TGridSizeDialog(grid_size_form& form, QWidget* parent = nullptr);

    // Takes the six texts into the form and shows its node counts again.
    void update_form();
    void OkButtonClick();
    void CancelButtonClick();

    QLineEdit *Xmin, *Xmax, *Xspacing, *Ymin, *Ymax, *Yspacing;
    QLabel *Xnodes, *Ynodes, *TotalNodes;

private:
    grid_size_form& form_;
};

// Runs the dialog modally over the form; true when accepted. Where no
// window can be shown (batch mode, no display) the values are accepted
// as they are.
bool show_grid_size_dialog(grid_size_form& form);

// Hands show_grid_size_dialog to set_grid_dimensions (gridding_hooks()).
void register_grid_size_dialog();
