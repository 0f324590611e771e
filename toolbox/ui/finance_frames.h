/*
 * Declares three independent pages that share no state. Their child widgets are public pointers,
 * set in the constructor and owned by the Qt parent chain, so they must not be deleted by hand.
 * Setting the text of a loan or breakeven edit from outside recomputes just as typing does; the
 * lease page needs a call of one of its Compute methods.
 */
#pragma once
// The finance frames of the toolbox: loan schedule, lease calculator and
// breakeven table, over toolbox/finance_calculators.h.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TLoanFrame : public QWidget {
public:
    explicit TLoanFrame(QWidget* parent = nullptr);
    void update_monthly_payment();
    // The schedule from the four inputs; with headings for the copy.
    void update_payments(bool headings = false);
    void CopyButtonClick();

    QLineEdit* LoanPrincipal = nullptr;
    QLineEdit* LoanInterestRate = nullptr;
    QLineEdit* LoanDuration = nullptr;
    QLineEdit* LoanActualPayment = nullptr;
    QLabel* LoanMinimumPayment = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton* CopyButton = nullptr;
};

class TFrame1 : public QWidget {
public:
    explicit TFrame1(QWidget* parent = nullptr);
    void ComputeFootageRateClick();
    void ComputeSquareFootageClick();
    void ComputeRentClick();

    QLineEdit* FootageRate = nullptr;
    QLineEdit* SquareFootage = nullptr;
    QLineEdit* RentPayment = nullptr;
    QToolButton* ComputeFootageRate = nullptr;
    QToolButton* ComputeSquareFootage = nullptr;
    QToolButton* ComputeRent = nullptr;
    QRadioButton* Annual = nullptr;
    QRadioButton* Monthly = nullptr;

private:
    // Naming the struct here also declares it, so this header needs no calculator include; the
    // full type is needed where read() is defined or called.
    struct lease_values read() const;
};

class TBreakevenFrame : public QWidget {
public:
    explicit TBreakevenFrame(QWidget* parent = nullptr);
    // Hides QWidget::update, so a plain update() on this class rebuilds the table instead of
    // asking for a repaint.
    void update(bool headings = false);
    void CopyButtonClick();

    QLineEdit* BreakevenDevelopmentCost = nullptr;
    QLineEdit* BreakevenUnitCost = nullptr;
    QLineEdit* BreakevenUnitPrice = nullptr;
    QLineEdit* BreakevenTableIncrements = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton* CopyButton = nullptr;
};
