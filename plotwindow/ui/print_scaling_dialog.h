#pragma once
// "Printer Scaling Options" (TPrinterScalingForm): prints a plot file on
// the program's printer at a scale the user chooses, with margins,
// optionally over several pages; a view over print_scaling.
#include <string>

#include <QDialog>

#include "plotwindow/print_scaling.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class TRealEdit;

class TPrinterScalingForm : public QDialog {
public:
    // The printer must outlive the dialog.
    TPrinterScalingForm(const std::string& plot_file, bool equal_scales, QPrinter& printer,
                        QWidget* parent = nullptr);
    ~TPrinterScalingForm() override;

    print_scaling state;
    std::string plot_file;
    bool equal_scales = false;
    bool printed = false;

    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void refresh_screen();
    void UnitsRgpClick();
    void XscaleChange();
    void YscaleChange();
    void change_left_margin();
    void change_right_margin();
    void change_top_margin();
    void LowerMarginChange();
    void EqualScalesButtonClick();
    void FillPageButtonClick();
    void CenterButtonClick();
    void ConfigurePrinterButtonClick();
    void StartPrintingButtonClick();
    void CancelButtonClick();
    void BitBtn1Click();

    QGroupBox* MarginsGroupBox = nullptr;
    TRealEdit* TopMargin = nullptr;
    TRealEdit* RightMargin = nullptr;
    TRealEdit* LowerMargin = nullptr;
    TRealEdit* LeftMargin = nullptr;
    QCheckBox* EqualScalesButton = nullptr;
    QPushButton* FillPageButton = nullptr;
    QPushButton* CenterButton = nullptr;
    QGroupBox* ScalesGroupBox = nullptr;
    QGroupBox* XscaleGroupBox = nullptr;
    QLabel* HorizontalScaleUnitsLabel = nullptr;
    TRealEdit* Xscale = nullptr;
    QGroupBox* YscaleGroupBox = nullptr;
    QLabel* VerticalScaleUnitsLabel = nullptr;
    TRealEdit* Yscale = nullptr;
    QCheckBox* ConvertToBW = nullptr;
    QPushButton* ConfigurePrinterButton = nullptr;
    QPushButton* StartPrintingButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QWidget* LayoutPreview = nullptr;
    QLabel* PageWidth = nullptr;
    QLabel* PageHeight = nullptr;
    QWidget* ClearPageShape = nullptr;
    QWidget* PageCartoon = nullptr;
    QWidget* DiagramCartoon = nullptr;
    QRadioButton* UnitsRgp[4] = {};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_scales();
    void show_margins();
    QPrinter& printer_;
    bool activated_ = false;
};

// The program's printer: the one the printer dialog configures, kept
// for the program's life.
QPrinter& program_printer();

// Shows the dialog modally for plot_file on the program's printer;
// equal_scales sets its "Horizontal Scale = Vertical Scale" check box when
// it opens. The dialog's units, margins and black-and-white choice are
// written to the settings when it closes.
void show_print_scaling_dialog(const std::string& plot_file, bool equal_scales);
