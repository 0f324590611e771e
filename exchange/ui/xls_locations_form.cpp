/*
 * Builds the Excel location form in code, registers the routine that shows it, and supplies the
 * file chooser that the exchange imports call through a hook. The constructor lays out the widgets
 * except for the workbook edit, which FormResize sizes once at construction and again after each
 * resize event. The routine copies the stored workbook name into that edit before the form is
 * shown, and both the form and the file chooser go through run_modal_form.
 */
#include "exchange/ui/xls_locations_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "exchange/ov99_well_writer.h"
#include "exchange/routine_ids.h"
#include "widgets/editor_platform.h"

namespace {

// Hands the control back with its own type, so that creating, naming and storing a widget fit into
// one expression.
template <class Control>
Control* named(Control* control, const char* name)
{
    control->setObjectName(name);
    return control;
}

// A captioned box holding one combo box.
QGroupBox* combo_box_group(QWidget* parent, const char* box_name, const char* caption, const char* combo_name,
                           QComboBox*& combo)
{
    // The combo argument is a reference to the caller's pointer, so the member is set by the time
    // the box is returned.
    auto* box = named(new QGroupBox(caption, parent), box_name);
    auto* layout = new QVBoxLayout(box);
    combo = named(new QComboBox(box), combo_name);
    layout->addWidget(combo);
    return box;
}

} // namespace

Txls2bmxyz_form::Txls2bmxyz_form(QWidget* parent) : QDialog(parent)
{
    setObjectName("xls2bmxyz_form");
    setWindowTitle("Import Location Data From Excel Into The Borehole Manager ...");
    auto* main = new QVBoxLayout(this);

    // The workbook edit is placed by FormResize, not by a layout.
    xls_box = named(new QGroupBox("Workbook (Excel XLS File)", this), "xls_box");
    // Without a layout inside, the box cannot work out its height from the edit, which starts 20
    // pixels down; the minimum keeps room for it.
    xls_box->setMinimumHeight(52);
    xls_file = named(new QLineEdit(xls_box), "xls_file");
    xls_file->move(5, 20);
    main->addWidget(xls_box);

    Panel1 = named(new QWidget(this), "Panel1");
    auto* panel = new QHBoxLayout(Panel1);
    GroupBox1 = named(new QGroupBox("Preview Items", Panel1), "GroupBox1");
    auto* preview = new QGridLayout(GroupBox1);
    RadioButton1 = named(new QRadioButton("Simple", GroupBox1), "RadioButton1");
    // Both radio buttons have GroupBox1 as parent, so Qt makes them exclusive: checking Advanced
    // clears Simple.
    RadioButton1->setChecked(true);
    GroupBox2 = combo_box_group(GroupBox1, "GroupBox2", "Excel Sheet", "ComboBox1", ComboBox1);
    RadioButton2 = named(new QRadioButton("Advanced", GroupBox1), "RadioButton2");
    GroupBox3 = named(new QGroupBox("SQL Query", GroupBox1), "GroupBox3");
    auto* query = new QVBoxLayout(GroupBox3);
    Edit1 = named(new QLineEdit(GroupBox3), "Edit1");
    query->addWidget(Edit1);
    preview->addWidget(RadioButton1, 0, 0);
    preview->addWidget(GroupBox2, 0, 1);
    preview->addWidget(RadioButton2, 1, 0);
    preview->addWidget(GroupBox3, 1, 1);
    BitBtn1 = named(new QPushButton("Load/Reload Excel Data Into Preview Window (Below)", GroupBox1), "BitBtn1");
    preview->addWidget(BitBtn1, 2, 0, 1, 2);
    panel->addWidget(GroupBox1);

    GroupBox4 = named(new QGroupBox("Data Columns", Panel1), "GroupBox4");
    auto* columns = new QGridLayout(GroupBox4);
    columns->addWidget(GroupBox5 = combo_box_group(GroupBox4, "GroupBox5", "File Name", "ComboBox2", ComboBox2), 0, 0);
    columns->addWidget(GroupBox6 = combo_box_group(GroupBox4, "GroupBox6", "Borehole ID", "ComboBox3", ComboBox3), 0, 1);
    columns->addWidget(GroupBox7 = combo_box_group(GroupBox4, "GroupBox7", "Easting", "ComboBox4", ComboBox4), 1, 0);
    columns->addWidget(GroupBox8 = combo_box_group(GroupBox4, "GroupBox8", "Northing", "ComboBox5", ComboBox5), 1, 1);
    columns->addWidget(GroupBox9 = combo_box_group(GroupBox4, "GroupBox9", "Elevation", "ComboBox6", ComboBox6), 2, 0);
    columns->addWidget(GroupBox10 = combo_box_group(GroupBox4, "GroupBox10", "Total Depth", "ComboBox7", ComboBox7),
                       2, 1);
    panel->addWidget(GroupBox4);
    main->addWidget(Panel1);

    DBGrid1 = named(new QTableWidget(this), "DBGrid1");
    // The stretch of 1 gives the grid the spare height when the form grows.
    main->addWidget(DBGrid1, 1);
    ButtonBar = named(new QWidget(this), "ButtonBar");
    ButtonBar->setMinimumHeight(8);
    main->addWidget(ButtonBar);
    resize(640, 480);
    // Gives the edit a width now, before a resize event has arrived.
    FormResize();
}

void Txls2bmxyz_form::FormResize()
{
    // A box 300 pixels wide gives an edit of 289; as the edit starts at 5, 6 pixels stay free on
    // the right. The lower bound of 0 covers a box narrower than 11 pixels.
    xls_file->resize(std::max(0, xls_box->width() - 11), xls_file->sizeHint().height());
}

void Txls2bmxyz_form::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The box has its new width once the layout has run.
    if (layout()) layout()->activate();
    FormResize();
}

void install_xls_locations_form()
{
    // The form is built anew for each run, so choices from an earlier run do not reappear. The
    // result is true however the form was closed.
    register_routine(routine::run_xls_locations_import, [] {
        Txls2bmxyz_form form;
        form.xls_file->setText(QString::fromStdString(read_setting_string("XLS2BHXYZ", "XLS_FILE_NAME")));
        run_modal_form(form);
        return true;
    });
}

void install_exchange_open_dialog()
{
    exchange_dialog_hooks().choose_open_file = [](const std::string& title, const std::string& filter,
                                                  const std::string& folder, const std::string& file) {
        // An empty string means that no file was chosen; a batch run returns it before a dialog is
        // created, so it does not wait for an answer.
        if (batch_mode) return std::string();
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(folder));
        dialog.setFileMode(QFileDialog::ExistingFile);
        QStringList filters;
        const QStringList parts = QString::fromStdString(filter).split('|');
        // The filter comes as caption and pattern pairs split by bars: "Excel|*.xls|All|*.*"
        // becomes "Excel (*.xls)" and "All (*.*)". A last part without a partner is dropped.
        for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i] + " (" + parts[i + 1] + ")";
        dialog.setNameFilters(filters);
        if (!file.empty()) dialog.selectFile(QString::fromStdString(file));
        if (run_modal_form(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
        return dialog.selectedFiles().front().toStdString();
    };
}
