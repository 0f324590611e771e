/*
 * Builds the wizard's dialog and drives it through a script of yes/no questions. run_wizard keeps
 * one form for the whole run and refills it for each question, then waits for the form's own event
 * loop or for the answer callback. The button handlers only record user_choice and close the
 * dialog; the loop reads that choice, saves the answer and picks the next question.
 */
#include "core/ui/wizard_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "widgets/ui_platform.h"
#include "core/wizard_script.h"
#include "platform/text_encoding.h"
#include "platform/safe_file_write.h"

TWizardForm::TWizardForm()
{
    auto* layout = new QVBoxLayout(this);
    Question = new QLabel(this);
    Question->setObjectName("Question");
    Question->setAlignment(Qt::AlignCenter);
    Question->setWordWrap(true);
    layout->addWidget(Question);
    auto* answers = new QHBoxLayout;
    // Both radio buttons have the form as parent, so Qt makes them exclude each other without a
    // button group.
    YesButton = new QRadioButton("&Yes", this);
    NoButton = new QRadioButton("&No", this);
    answers->addStretch(1);
    answers->addWidget(YesButton);
    answers->addWidget(NoButton);
    answers->addStretch(1);
    layout->addLayout(answers);
    auto* example = new QGroupBox("Example", this);
    auto* example_layout = new QVBoxLayout(example);
    Browser = new QTextBrowser(example);
    Browser->setObjectName("Browser");
    example_layout->addWidget(Browser);
    layout->addWidget(example, 1);
    CompletionGroup = new QGroupBox(this);
    CompletionGroup->setObjectName("CompletionGroup");
    auto* completion = new QVBoxLayout(CompletionGroup);
    StatusGauge = new QProgressBar(CompletionGroup);
    StatusGauge->setObjectName("StatusGauge");
    StatusGauge->setRange(0, 100);
    StatusGauge->setStyleSheet("QProgressBar::chunk { background: blue; }");
    completion->addWidget(StatusGauge);
    layout->addWidget(CompletionGroup);
    auto* buttons = new QHBoxLayout;
    previous_ = new QPushButton("&Previous", this);
    next_ = new QPushButton("&Next", this);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(previous_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(next_, &QPushButton::clicked, this, &TWizardForm::next_Execute);
    connect(previous_, &QPushButton::clicked, this, &TWizardForm::previous_Execute);
    connect(cancel, &QPushButton::clicked, this, &TWizardForm::CancelButtonClick);
}

// accept() ends the exec() call in run_wizard, which then reads user_choice; the form object lives
// on and is shown again for the next question.
void TWizardForm::next_Execute()
{
    user_choice = choice::next;
    accept();
}

void TWizardForm::previous_Execute()
{
    user_choice = choice::previous;
    accept();
}

void TWizardForm::CancelButtonClick()
{
    user_choice = choice::cancel;
    reject();
}

void run_wizard(const std::string& script_path, const std::function<TWizardForm::choice(TWizardForm&)>& answer)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(script_path, ec)) {
        message_box(dialog_kind::custom, "Error: " + script_path + " file does not exist.");
        return;
    }
    status_message("Loading wizard instructions from " + script_path + " ...");
    std::string bytes;
    read_whole_file(script_path, bytes);
    const wizard_script script = parse_wizard_script(decode_file_text(bytes));
    const int n = static_cast<int>(script.questions.size());
    if (n == 0) return;
    if (!answer && !display_is_visible()) return;  // nobody could answer it

    TWizardForm form;
    form.resize(680, 820);
    int k = 0;
    // The loop ends when Next leads to an index of n or more, or at once on Cancel.
    while (k < n) {
        const wizard_question& q = script.questions[static_cast<size_t>(k)];
        form.setWindowTitle(QString::fromStdString(script.title));
        form.Question->setText(QString::fromStdString(q.caption));
        const bool yes = read_setting_boolean(q.group, q.item);
        form.YesButton->setChecked(yes);
        // Both calls are needed. Qt ignores unchecking the checked button of an exclusive pair, so
        // going from yes to no takes effect only when No is checked here.
        form.NoButton->setChecked(!yes);
        const std::string page = wizard_example_address(q);
        if (page.empty()) form.Browser->clear();
        else {
            // The part after "#" is an anchor, not part of the file name: "page.htm#colors" opens
            // page.htm at "colors". Left in the path, fromLocalFile would take it as part of the
            // name. Without "#", substr(0, npos) keeps the whole text.
            const auto hash = page.find('#');
            QUrl url = QUrl::fromLocalFile(QString::fromStdString(page.substr(0, hash)));
            if (hash != std::string::npos) url.setFragment(QString::fromStdString(page.substr(hash + 1)));
            form.Browser->setSource(url);
        }
        form.previous_->setEnabled(k > 0);
        form.CompletionGroup->setTitle(QString("Question %1 of %2").arg(k + 1).arg(n));
        // Counts the question being shown as done: with 3 questions the gauge reads 33, 67 and
        // 100.
        form.StatusGauge->setValue(static_cast<int>(std::nearbyint((k + 1) * 100.0 / n)));
        pump_events();
        // Closing the window or pressing Esc ends exec() without running a button handler. Without
        // this reset the choice of the question before, such as next, would still stand and be
        // acted on.
        form.user_choice = TWizardForm::choice::cancel;
        if (answer) form.user_choice = answer(form);
        else form.exec();
        switch (form.user_choice) {
        case TWizardForm::choice::cancel: return;
        // Goes back one place in the script, which after a jump need not be the question shown
        // before.
        case TWizardForm::choice::previous: k = std::max(0, k - 1); break;
        case TWizardForm::choice::next: {
            const bool answered_yes = form.YesButton->isChecked();
            // Answers are stored one at a time and only on Next. Cancel or Previous drops the
            // answer on screen but keeps those already written.
            settings_store->write_bool(q.group, q.item, answered_yes);
            k = wizard_next_question(script, k, answered_yes);
            break;
        }
        }
    }
}
