#pragma once
// The configuration wizard: one yes/no question at a time, each bound to a
// boolean setting, with an example page beside it.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTextBrowser;

class TWizardForm : public QDialog {
    Q_OBJECT
public:
    enum class choice { cancel, previous, next };
    TWizardForm();

    void next_Execute();
    void previous_Execute();
    void CancelButtonClick();

    QLabel* Question = nullptr;
    QRadioButton* YesButton = nullptr;
    QRadioButton* NoButton = nullptr;
    QTextBrowser* Browser = nullptr;
    QGroupBox* CompletionGroup = nullptr;
    QProgressBar* StatusGauge = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    choice user_choice = choice::cancel;
};

// Runs the wizard on a script file. The form is shown modally for each
// question; tests answer through `answer` instead (it sets the radio
// buttons and returns the choice).
void run_wizard(const std::string& script_path,
                const std::function<TWizardForm::choice(TWizardForm&)>& answer = nullptr);
