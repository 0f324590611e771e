#pragma once
// "DrawDown": a thin view over drawdown_calculator (hydrosurvey/drawdown.h)
// with the seven edit boxes, the units, the 50-row result table and the
// Compute, Diagram, Annotation, Exit and Help buttons.
#include <QDialog>

#include "hydrosurvey/drawdown.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TDrawdownForm : public QDialog {
public:
    TDrawdownForm(drawdown_calculator& calculator, QWidget* parent = nullptr);

    void change_units();
    void ComputeButtonClick();
    void DiagramButtonClick();
    void AnnotationButtonClick();

    QPushButton *ComputeButton, *DiagramButton, *AnnotationButton, *CloseButton, *HelpButton;
    QRadioButton *MetricUnits, *ImperialUnits;
    QLineEdit *PumpingRate, *WellRadius, *TransmissivityValue, *StorativityValue, *SaturatedThickness,
        *PumpingDuration, *DistanceIncrements;
    QLabel *PumpingRateUnits, *WellRadiusUnits, *TransmissivityUnits, *SaturatedThicknessUnits, *DistanceUnits,
        *UnitsPanel;
    QTableWidget* StringGrid;

private:
    void take_edits();
    void show_state();
    QLineEdit* edit(int which) const;
    drawdown_calculator& calculator_;
};

// Hands the form to DRAWDOWN_CALC (drawdown_hooks().show_form).
void register_drawdown_form();
