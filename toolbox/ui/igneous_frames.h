#pragma once
// The igneous rock identifier page of the toolbox and its question box,
// over the key of toolbox/igneous_key.h.
#include <QDialog>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// One yes/no question: the result is 1 for Yes, 0 for No, -1 for Cancel.
class TIgneousQueryForm : public QDialog {
public:
    explicit TIgneousQueryForm(QWidget* parent = nullptr);
    void YesButtonClick();
    void NoButtonClick();
    void CancelButtonClick();
    int answer() const { return answer_; }

    QPlainTextEdit* Memo = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    int answer_ = -1;  // Escape closes the box with this: the Cancel answer
};

class TIgneousIDForm : public QWidget {
public:
    explicit TIgneousIDForm(QWidget* parent = nullptr);
    void StartButtonClick();
    // Asks question q in the question box and logs the answer: 1, 0 or -1.
    int Ask(int q);

    QPushButton* StartButton = nullptr;
    QWidget* LeftPanel = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QFrame* LeftSplitter = nullptr;
    QWidget* RightPanel = nullptr;
    QLabel* RockName = nullptr;
    QPlainTextEdit* AccessoriesMemo = nullptr;
    QPlainTextEdit* OccurencesMemo = nullptr;
    QPlainTextEdit* ChemistryMemo = nullptr;
};
