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

class QLineEdit;

// When the combo has a selected item, choice := its index + 1; otherwise
// choice is left as it is.
void combo_index_to_choice(QComboBox* combo, int& choice);

// The file-open dialog of the program: title + " ...", files of the
// extension first, starting in the project folder (a "tem" file starts in
// the datasheet's folder); "bmp" and "jpg" open the picture dialog. On OK
// the chosen name replaces file_name and the result is true.
bool choose_input_file(std::string& file_name, const std::string& title, const std::string& extension);
// The same with the edit control's text as the file name.
bool choose_input_file_into(QLineEdit* edit, const std::string& title, const std::string& extension);

// What the open dialog is set up with; a plain function so tests can
// check it without a window.
struct input_file_dialog_setup {
    std::string caption;
    std::string default_suffix;
    std::string filter;        // Qt filter text, entries separated by ";;"
    std::string start_folder;
    std::string initial_name;
    int help_context = 0;
};
input_file_dialog_setup input_file_dialog_for(const std::string& title, const std::string& extension);
