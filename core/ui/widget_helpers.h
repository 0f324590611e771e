#pragma once
// Small controls filled the same way everywhere.
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;

// Fills the combo with the titles of columns 1 to the last of a grid's
// title row (row 0, column 0 first) and selects item column_number - 1, or
// the last item when there are fewer.
void fill_column_combo(QComboBox* combo, int column_number, const std::vector<std::string>& title_row);
// Greys the caption of a disabled box and enables or disables it.
void set_group_box_enabled(QGroupBox* box, bool enabled);
