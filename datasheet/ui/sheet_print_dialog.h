#pragma once
// Printing a datasheet: "Spreadsheet Printing Options" (TSprintDialog)
// picks the columns, the printer and the font; the chosen columns are
// printed in bands of pages, each with a grey title row and row-number
// column (datasheet/print_layout.h).
#include <QDialog>
#include <QFont>
#include <memory>

#include "core/datasheet_grid.h"

class QPrinter;
class QPushButton;
class QTableWidget;

class TSprintDialog : public QDialog {
    Q_OBJECT
public:
    TSprintDialog(const datasheet_grid& sheet, const QFont& sheet_font, QWidget* parent = nullptr);
    ~TSprintDialog() override;

    // The print dialog, then every copy of every page; false when nothing
    // was printed.
    bool print();

    QPrinter* printer() const { return printer_.get(); }
    const QFont& print_font() const { return font_; }
    void set_print_font(const QFont& font);
    // The flag of sheet column c (1..99).
    bool flag(int column) const;
    void set_flag(int column, bool on);

    QTableWidget* Grid = nullptr;
    QPushButton *OkButton = nullptr, *CancelButton = nullptr, *HelpButton = nullptr,
                *PrinterSetupButton = nullptr, *FontBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FontBtnClick();
    void PrinterSetupButtonClick();
    void show_font_hint();
    const datasheet_grid& sheet_;
    std::unique_ptr<QPrinter> printer_;
    QFont font_;
};

// The dialog over the grid; on OK the printing.
void print_datasheet(const datasheet_grid& grid, const QFont& sheet_font);
