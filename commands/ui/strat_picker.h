#pragma once
// The "Select a Unit ..." picker of stratigraphic units, with a preview of
// the selected unit's pattern.
#include <QDialog>
#include <string>

class QLabel;
class QListWidget;

class TStratPickerForm : public QDialog {
    Q_OBJECT
public:
    explicit TStratPickerForm(const std::string& name, QWidget* parent = nullptr);
    // Reloads the cache and the list, selects the stored name, previews it.
    void FormShow();
    void ListBoxClick();
    void StratTableButtonClick();
    // The selected item's text, or empty when none is selected.
    std::string chosen_name() const;

    QListWidget* ListBox = nullptr;
    QLabel* Image = nullptr;

private:
    std::string name_;
};

// Shows the picker; on OK the name becomes the chosen unit (empty when
// none was chosen) and the result is true; on Cancel it is unchanged.
bool pick_strat_unit(std::string& unit_name);
