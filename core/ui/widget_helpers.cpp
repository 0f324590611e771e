/*
 * Fills and reads small controls and runs the file-open dialog. input_file_dialog_for works out
 * the caption, filter and start folder without a window; choose_input_file hands them to a
 * QFileDialog, and choose_input_file_into does the same for a line edit. A name is handed back
 * only after OK, so a cancelled dialog leaves the caller's string or edit text as it was.
 */
#include "core/ui/widget_helpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPalette>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>

#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/settings_store.h"
#include "widgets/ui_platform.h"

void fill_column_combo(QComboBox* combo, int column_number, const std::vector<std::string>& title_row)
{
    const column_combo_fill fill = column_combo_items(title_row, column_number);
    combo->clear();
    for (const std::string& item : fill.items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(fill.selected);
}

void set_group_box_enabled(QGroupBox* box, bool enabled)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, enabled ? QColor(Qt::black) : palette.color(QPalette::Disabled, QPalette::WindowText));
    box->setPalette(palette);
    box->setEnabled(enabled);
}

void combo_index_to_choice(QComboBox* combo, int& choice)
{
    // Qt reports -1 when no item is selected, while choices count from 1: the first item, index 0,
    // gives choice 1.
    if (combo->currentIndex() >= 0) choice = combo->currentIndex() + 1;
}

input_file_dialog_setup input_file_dialog_for(const std::string& title, const std::string& extension)
{
    std::string ext = extension;
    input_file_dialog_setup setup;
    // Must run before the comparisons below: with "BMP" they, the suffix and the filter all rely
    // on the lower-case form.
    setup.help_context = help_context_for_extension(ext);  // lower-cases ext
    setup.caption = title + " ...";
    setup.start_folder = project_folder();
    if (ext == "bmp" || ext == "jpg") {
        setup.default_suffix = ext;
        setup.filter = "JPEG(*.jpg) & BMP(*.bmp) (*.jpg *.bmp);;All Files (*.*) (*)";
        return setup;
    }
    setup.default_suffix = ext;
    setup.filter = "*." + ext + " (*." + ext + ");;All Files ( * . * ) (*)";
    if (ext == "tem") {
        // The datasheet "/data/wells.atd" gives the start folder "/data". Without a settings store
        // atd stays empty, and so does the start folder, replacing the project folder set above.
        std::string atd;
        if (settings_store) atd = settings_store->read_string("GENERAL", "ATD_FILE_NAME", "");
        setup.start_folder = std::filesystem::path(atd).parent_path().string();
    }
    return setup;
}

bool choose_input_file(std::string& file_name, const std::string& title, const std::string& extension)
{
    set_application_hint("Previous File Name = " + file_name);
    // The hint is set even when no dialog can be shown; the caller then gets the same false as
    // after Cancel.
    if (!display_is_visible()) return false;
    const input_file_dialog_setup setup = input_file_dialog_for(title, extension);
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(setup.caption),
                       QString::fromStdString(setup.start_folder), QString::fromStdString(setup.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QString::fromStdString(setup.default_suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    file_name = dialog.selectedFiles().front().toStdString();
    return true;
}

bool choose_input_file_into(QLineEdit* edit, const std::string& title, const std::string& extension)
{
    std::string name = edit->text().toStdString();
    if (!choose_input_file(name, title, extension)) return false;
    edit->setText(QString::fromStdString(name));
    return true;
}
