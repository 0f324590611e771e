#pragma once
// "Bitmap Export Options" (TBMPOpsFrm): the image size, scale,
// resolution and format options of a raster export, a view over
// bitmap_export_options.
#include <QDialog>

#include "plotwindow/bitmap_export_options.h"

class colour_button;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QWidget;

class TBMPOpsFrm : public QDialog {
public:
    TBMPOpsFrm(int kind, double plot_width, double plot_height, double vertical_exaggeration,
               QWidget* parent = nullptr);

    bitmap_export_options state;

    void FormCreate();
    void FormShow();
    void ScaleReChange(int tag);
    void EqualScaleCbClick();
    void PixelFormatCmbChange();
    void PixPerInchIeChange();
    void QualitySbChange();
    // The controls into the state, the state's result out.
    bitmap_export_options::result OkBtnClick();

    QLineEdit* scale_edit(int tag) const { return edits_[tag]; }
    QLineEdit* WidthRe = nullptr;
    QLineEdit* HeightRe = nullptr;
    QLineEdit* XScaleRe = nullptr;
    QLineEdit* YScaleRe = nullptr;
    QCheckBox* EqualScaleCb = nullptr;
    QWidget* Toppnl = nullptr;
    QWidget* BMPpnl = nullptr;
    QLineEdit* BMPSizeEd = nullptr;
    QWidget* JPEGPnl = nullptr;
    QScrollBar* QualitySb = nullptr;
    QLabel* CompQualLbl = nullptr;
    QSpinBox* PixPerInchIe = nullptr;
    QComboBox* PixelFormatCmb = nullptr;
    QWidget* PNGPnl = nullptr;
    QRadioButton* PngCompressRg[3] = {};
    QCheckBox* TranspCb = nullptr;
    colour_button* TranspColorBtn = nullptr;
    QCheckBox* BackgroundCb = nullptr;
    colour_button* BackgroundColorBtn = nullptr;
    QCheckBox* ProgressiveCb = nullptr;
    QWidget* TiffPnl = nullptr;
    QComboBox* TiffCompressionCmb = nullptr;
    QWidget* BtnPnl = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

private:
    void show_state();
    QLineEdit* edits_[4] = {};
    bool showing_ = false;
};

// Shows the dialog modally for the kind (1 BMP, 2 TIFF, 3 JPEG, 4 PNG);
// true when the user confirmed, with the scales, resolution, pixel
// format item and JPEG quality. A failure to make or show it is shown as
// "Unable to create or show the Bitmap Options dialog." and gives false.
bool show_bitmap_export_options(int kind, double plot_width, double plot_height, double vertical_exaggeration,
                                float& x_scale, float& y_scale, int& pixels_per_inch, int& pixel_format_item,
                                int& jpeg_quality);
