#pragma once
// The forms of the histogram range and of the column combinations, and
// the hooks through which the column computations reach them and the
// option dialogs.
#include <QDialog>

#include "diagrams/histogram.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class datasheet_grid;

// "Set Histogram Range": the data minimum and maximum in two edits.
class THistRangeFrm : public QDialog {
public:
    THistRangeFrm(double minimum, double maximum, QWidget* parent = nullptr);
    QLineEdit* Minimum;
    QLineEdit* Maximum;
    QPushButton* OKBtn;
    const hist_range_form_state& state() const { return state_; }

private:
    void FormShow();
    void OKBtnClick();
    hist_range_form_state state_;
};

// Shows the form over the two values; on OK they take the edited range.
void confirm_histogram_range(double& minimum, double& maximum);

// "Combine Symbol & Color Columns" and "Combine Line Type & Color
// Columns": three column combo boxes, preset to the selection's left,
// right and left columns.
class TCombineColumnsForm : public QDialog {
public:
    TCombineColumnsForm(const datasheet_grid& grid, bool line_types, QWidget* parent = nullptr);
    QComboBox* FirstColumn;  // SymbolColumn or LineColumn
    QComboBox* ColorColumn;
    QComboBox* OutputColumn;
};
bool ask_symbol_colour_columns(datasheet_grid& grid, int& symbol, int& colour, int& output);
bool ask_line_colour_columns(datasheet_grid& grid, int& line, int& colour, int& output);

// Fills diagrams_hooks().confirm_histogram_range and the column
// computations' hooks (option dialogs over the grid's columns, the
// combine forms).
void register_column_computation_forms();
