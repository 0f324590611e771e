#pragma once
// The form of XLS2BMXYZ: the choices for taking borehole locations from
// an Excel workbook (the workbook, a sheet or SQL-query preview, and the
// columns of the file name, borehole ID, easting, northing, elevation and
// total depth). It carries no actions of its own: showing and closing it
// is the whole command.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class Txls2bmxyz_form : public QDialog {
public:
    explicit Txls2bmxyz_form(QWidget* parent = nullptr);

    // Keeps the workbook edit 11 pixels narrower than its box.
    void FormResize();

    QGroupBox* xls_box;
    QLineEdit* xls_file;
    QWidget* Panel1;
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1;
    QGroupBox* GroupBox2;
    QComboBox* ComboBox1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox3;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox5;
    QComboBox* ComboBox2;
    QGroupBox* GroupBox6;
    QComboBox* ComboBox3;
    QGroupBox* GroupBox7;
    QComboBox* ComboBox4;
    QGroupBox* GroupBox8;
    QComboBox* ComboBox5;
    QGroupBox* GroupBox9;
    QComboBox* ComboBox6;
    QGroupBox* GroupBox10;
    QComboBox* ComboBox7;
    QTableWidget* DBGrid1;
    QWidget* ButtonBar;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Registers run_xls_locations_import: the form with the workbook of
// setting XLS2BHXYZ XLS_FILE_NAME, shown modally.
void install_xls_locations_form();

// Installs the file dialog of the exchange imports
// (exchange_dialog_hooks().choose_open_file); in batch runs it chooses
// nothing.
void install_exchange_open_dialog();
