#pragma once
// "Vertical Exaggeration": one edit and an "O&k" button, the only way to
// close it. The edit shows the value with 3 decimals; text that is not a
// number, and 0, give 1.0. Where no form can be shown (batch mode, no
// display) the value stays.
class QWidget;

void show_exaggeration_dialog(double& exaggeration, QWidget* parent = nullptr);
