/*
 * Runs the yes/no dialogue that identifies an igneous rock and shows the result. StartButtonClick
 * clears the page and hands identify_igneous_rock two callbacks: one puts a numbered question
 * through Ask, the other appends a line to the summary memo. Ask builds a fresh modal
 * TIgneousQueryForm for its question and turns the button pressed into 1, 0 or -1. When the
 * identification comes back complete, the right panel appears with name, accessories, occurrence
 * and chemistry; otherwise it stays hidden and the summary remains.
 */
#include "toolbox/ui/igneous_frames.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolbox/igneous_key.h"
#include "widgets/editor_platform.h"

namespace {

QPlainTextEdit* read_only_memo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

// A group box holding one widget.
QGroupBox* boxed(QWidget* parent, const char* caption, QWidget* content)
{
    auto* box = new QGroupBox(caption, parent);
    // The content arrives with the panel as its parent and is moved into the box here, so the box
    // owns it and deletes it.
    content->setParent(box);
    (new QVBoxLayout(box))->addWidget(content);
    return box;
}

const char* const accessory_hint =
    "Accessory minerals occur in minute quantities that do not affect the rock name or classification.";

}  // namespace

TIgneousQueryForm::TIgneousQueryForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("IgneousQueryForm");
    setWindowTitle("Query");
    // CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back just
    // the caption, so the question is left through the three buttons or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    Memo = read_only_memo(this, "Memo");
    layout->addWidget(Memo);
    auto* buttons = new QHBoxLayout;
    YesButton = new QPushButton("&Yes", this);
    YesButton->setObjectName("YesButton");
    NoButton = new QPushButton("&No", this);
    NoButton->setObjectName("NoButton");
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("CancelButton");
    for (QPushButton* b : {YesButton, NoButton, CancelButton}) buttons->addWidget(b);
    layout->addLayout(buttons);
    YesButton->setDefault(true);
    connect(YesButton, &QPushButton::clicked, this, [this] { YesButtonClick(); });
    connect(NoButton, &QPushButton::clicked, this, [this] { NoButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

void TIgneousQueryForm::YesButtonClick()
{
    // Yes and No both close through accept(), so the dialog's result code cannot tell them apart;
    // the caller has to read answer().
    answer_ = 1;
    accept();
}

void TIgneousQueryForm::NoButtonClick()
{
    answer_ = 0;
    accept();
}

void TIgneousQueryForm::CancelButtonClick()
{
    answer_ = -1;
    reject();
}

TIgneousIDForm::TIgneousIDForm(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Igneous Rock Identifier", this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    StartButton = new QPushButton("&Start / Reset", box);
    StartButton->setObjectName("StartButton");
    layout->addWidget(StartButton);
    auto* panels = new QHBoxLayout;
    LeftPanel = new QWidget(box);
    LeftPanel->setObjectName("LeftPanel");
    Memo = read_only_memo(LeftPanel, "Memo");
    (new QVBoxLayout(LeftPanel))->addWidget(boxed(LeftPanel, "Question/Answer Summary", Memo));
    panels->addWidget(LeftPanel, 1);
    LeftSplitter = new QFrame(box);
    LeftSplitter->setObjectName("LeftSplitter");
    LeftSplitter->setFrameShape(QFrame::VLine);
    panels->addWidget(LeftSplitter);
    RightPanel = new QWidget(box);
    RightPanel->setObjectName("RightPanel");
    auto* right = new QVBoxLayout(RightPanel);
    RockName = new QLabel(RightPanel);
    RockName->setObjectName("RockName");
    right->addWidget(boxed(RightPanel, "Rock Classification", RockName));
    AccessoriesMemo = read_only_memo(RightPanel, "AccessoriesMemo");
    QGroupBox* accessories = boxed(RightPanel, "Accessories", AccessoriesMemo);
    accessories->setToolTip(accessory_hint);
    AccessoriesMemo->setToolTip(accessory_hint);
    right->addWidget(accessories);
    OccurencesMemo = read_only_memo(RightPanel, "OccurencesMemo");
    right->addWidget(boxed(RightPanel, "Occurrence", OccurencesMemo));
    ChemistryMemo = read_only_memo(RightPanel, "ChemistryMemo");
    right->addWidget(boxed(RightPanel, "Chemistry", ChemistryMemo), 1);
    panels->addWidget(RightPanel, 1);
    layout->addLayout(panels, 1);
    // The splitter and the result panel start hidden. Ask brings back the splitter after a
    // question, and StartButtonClick the panel once a rock is complete.
    LeftSplitter->hide();
    RightPanel->hide();
    connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
}

// Returns -1 both for a number with no question and for a box that could not be shown, so the key
// sees these cases as a Cancel.
int TIgneousIDForm::Ask(int q)
{
    const igneous_question* question = igneous_question_of(q);
    if (!question) return -1;
    TIgneousQueryForm form(this);
    // The box follows the width of the Start button less 8 pixels, but not below 200: a 500 pixel
    // button gives 492, a 180 pixel one gives 200.
    form.setFixedWidth(std::max(200, StartButton->width() - 8));
    form.Memo->setPlainText(question->question);
    for (QWidget* w : std::initializer_list<QWidget*>{form.Memo, form.YesButton, form.NoButton, form.CancelButton})
        w->setToolTip(question->note);
    const int shown = run_modal_form(form);
    const int answer = shown == form_not_shown ? -1 : form.answer();
    LeftSplitter->show();
    return answer;
}

void TIgneousIDForm::StartButtonClick()
{
    Memo->clear();
    LeftSplitter->hide();
    RightPanel->hide();
    // The callbacks capture this and run while the call is in progress, so the page must stay
    // alive until the last question is answered.
    const igneous_identification rock = identify_igneous_rock(
        [this](int q) { return Ask(q); },
        [this](const std::string& line) { Memo->appendPlainText(QString::fromStdString(line)); });
    // An incomplete identification leaves the right panel hidden, so the texts of an earlier rock
    // still held by its widgets are not seen.
    if (!rock.complete) return;
    RightPanel->show();
    RockName->setText(QString::fromStdString(igneous_rock_name(rock)));
    AccessoriesMemo->setPlainText(QString::fromStdString(igneous_accessories(rock)));
    OccurencesMemo->setPlainText(QString::fromStdString(igneous_occurrence(rock)));
    // The chemistry is appended line by line, so the lines of the previous rock must go first; the
    // other fields are replaced whole by their setters.
    ChemistryMemo->clear();
    for (const std::string& line : igneous_chemistry(rock)) ChemistryMemo->appendPlainText(QString::fromStdString(line));
}
