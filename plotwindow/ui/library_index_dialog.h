#pragma once
// The index sheet dialog of a symbol or pattern library: samples per row,
// and the output on the printer or into a Windows metafile.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TPatIndexFrm : public QDialog {
public:
    TPatIndexFrm(const std::string& library, bool symbols, QPrinter& printer, QWidget* parent = nullptr);

    // The page width of the printer (8 inches without one), then the
    // enabling of the output controls.
    void FormShow();
    // The page width only for the metafile, the printer setup only for
    // the printer.
    void PrinterRbClick();
    void PrintSetupBtnClick();
    void OkBtnClick();

    // The page width the edit holds, in inches (0 when it is no number).
    double page_width() const;

    QLabel* PerRowLabel = nullptr;
    QSpinBox* PatsPerRow = nullptr;
    QRadioButton* PrinterRb = nullptr;
    QRadioButton* MetafileRb = nullptr;
    QPushButton* PrintSetupBtn = nullptr;
    QLabel* PWLabel = nullptr;
    QLineEdit* PageWidth = nullptr;
    int help_context = 0;

    // Whether a printer is there to print on: by default the system lists
    // a printer, or the printer writes a named PDF file.
    std::function<bool()> printer_installed;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string library_;
    bool symbols_;
    QPrinter& printer_;
};

// The index dialog on the library file, in symbol or pattern mode.
void show_library_index(const std::string& library, bool symbols);
