#pragma once
// "Select Seismic Lines ...": the lines of SEISMAP in a multi-selection
// list.
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

class TGetLinesForm : public QDialog {
public:
    explicit TGetLinesForm(const std::vector<std::string>& lines, QWidget* parent = nullptr);
    std::vector<int> selected() const;

    QListWidget* ListBox;
};

// Hands the dialog to SEISMAP (seismic_map_hooks().choose_lines).
void register_get_lines_form();
