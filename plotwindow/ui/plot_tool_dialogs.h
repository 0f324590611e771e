#pragma once
// The small forms of the plot window's tools: the clip rectangle
// ("Clip VSK Graphics"), the datasheet columns of Find Closest Point
// ("Search Options ..."), and the paint program export ("Vistral/2D ->
// Paint Program Options") with show_paint_export.
#include <QDialog>

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class paint_export_options;

class TClipVSKFrm : public QDialog {
public:
    explicit TClipVSKFrm(QWidget* parent = nullptr);
    QLineEdit* XMinRe = nullptr;
    QLineEdit* YMaxRe = nullptr;
    QLineEdit* XMaxRe = nullptr;
    QLineEdit* YMinRe = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The values read back by OK.
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;

    // OK: every edit must hold a number; a text that is not one is named
    // in a message and the form stays open.
    void OkBtnClick();
};

// The four values in the clip dialog; true on OK with the values read
// back, false (values unchanged) on Cancel.
bool show_clip_dialog(double& x_min, double& y_min, double& x_max, double& y_max, QWidget* parent = nullptr);

class TPointOpsForm : public QDialog {
public:
    explicit TPointOpsForm(QWidget* parent = nullptr);
    QComboBox* XColumn = nullptr;
    QComboBox* Ycolumn = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    // The chosen columns (1-based), set when the form closes with OK.
    int x_column = 1, y_column = 2;

    // Lists the datasheet's columns and chooses LOCATE X_COLUMN and
    // Y_COLUMN.
    void FormCreate();
    // Keeps the choice and writes it to the settings.
    void FormClose();
};

class TOV2PaintForm : public QDialog {
public:
    TOV2PaintForm(paint_export_options& model, QWidget* parent = nullptr);
    ~TOV2PaintForm() override;

    QLineEdit* WidthRe = nullptr;
    QLineEdit* HeightRe = nullptr;
    QLineEdit* XScaleRe = nullptr;
    QLineEdit* YScaleRe = nullptr;
    QCheckBox* EqualScaleCb = nullptr;
    QCheckBox* ShowAdvanced = nullptr;
    QWidget* AdvancedOptions = nullptr;
    QSpinBox* PixPerInchIe = nullptr;
    QComboBox* PixelFormatCmb = nullptr;
    QLineEdit* BMPSizeEd = nullptr;
    QRadioButton* DefaultApplication = nullptr;
    QRadioButton* CustomApplication = nullptr;
    QLineEdit* CustomProgram = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void ScaleReChange(int tag);
    void EqualScaleCbClick();
    void PixelFormatCmbChange(int item);
    void PixPerInchIeChange(int value);
    void ShowAdvancedClick();
    void BrowseButtonClick();
    void OKBtnClick();

private:
    void show_model();
    QLineEdit* edit(int tag) const;
    paint_export_options& model_;
    bool showing_ = false;
};

// Renders the part x min..x max, y min..y max of the plot file to
// "untitled.bmp" in the project folder at the scale and resolution the
// user chooses, and opens it in the chosen program (the path as its one
// argument) or with the shell's default action. False when cancelled.
bool show_paint_export(const std::string& plot_file, double x_min, double y_min, double x_max, double y_max,
                       double exaggeration, QWidget* parent = nullptr);
