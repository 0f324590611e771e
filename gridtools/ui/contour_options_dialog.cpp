/*
 * Builds and runs a modal dialog over a contour_options_form that the caller owns. The constructor
 * creates every panel and then hides those the form doesn't ask for; OkButtonClick copies the
 * edits back and lets the form judge them. The form is held by reference, so it must outlive the
 * dialog, and its accepted flag together with the dialog's result decides what
 * show_contour_options_dialog returns. The registration at the end puts that function into the
 * grid tools' hooks, so code below the user interface can ask for it without including any widget.
 */
#include "gridtools/ui/contour_options_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/status.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

namespace {

// A panel with a row of one caption and one edit; more rows may follow.
QLineEdit* add_interval_panel(QWidget* owner, QVBoxLayout* layout, QWidget*& panel, const char* panel_name,
                              const char* label_name, const char* caption, const char* edit_name,
                              const std::string& text)
{
    // panel refers to the caller's member pointer; this assignment fills it, and the constructor
    // later uses the member to add the note and to set visibility.
    panel = new QWidget(owner);
    panel->setObjectName(panel_name);
    // This must stay a QVBoxLayout: the constructor casts LabelingPanel's layout to that type when
    // it adds the note under the row.
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    auto* label = new QLabel(caption, panel);
    label->setObjectName(label_name);
    auto* edit = new QLineEdit(QString::fromStdString(text), panel);
    edit->setObjectName(edit_name);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    layout->addWidget(panel);
    return edit;
}

} // namespace

// Panels appear from top to bottom in the order they are added to the layout: range, contour,
// labeling, colour, buttons.
TContourOptionsDialog::TContourOptionsDialog(contour_options_form& form, QWidget* parent)
    : QDialog(parent), form_(form)
{
    setWindowTitle("Contour Intervals");
    auto* layout = new QVBoxLayout(this);
    // The dialog is as tall as its shown panels.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* range = new QVBoxLayout(Panel1);
    range->setContentsMargins(0, 0, 0, 0);
    MinLbl = new QLabel(QString::fromStdString(form.MinLbl), Panel1);
    MinLbl->setObjectName("MinLbl");
    MaxLbl = new QLabel(QString::fromStdString(form.MaxLbl), Panel1);
    MaxLbl->setObjectName("MaxLbl");
    range->addWidget(MinLbl);
    range->addWidget(MaxLbl);
    layout->addWidget(Panel1);

    ContourInterval = add_interval_panel(this, layout, ContourPanel, "ContourPanel", "Label1", "Contour Interval:",
                                         "ContourInterval", form.ContourInterval);

    LabelInterval = add_interval_panel(this, layout, LabelingPanel, "LabelingPanel", "LabelingInterval",
                                       "Labeling Interval:", "LabelInterval", form.LabelInterval);
    LabelInterval->setToolTip(":Note: The labeling interval must be a multiple of the contour interval.");
    auto* note = new QGroupBox("Note:", LabelingPanel);
    note->setObjectName("NoteBox");
    auto* note_layout = new QVBoxLayout(note);
    note_layout->addWidget(
        new QLabel("The labeling interval must be a multiple of the contour interval.   Examples;", note));
    auto* examples = new QGridLayout;
    examples->addWidget(new QLabel("Labeling Interval", note), 0, 0);
    examples->addWidget(new QLabel("Contour Interval", note), 0, 1);
    // With the contour interval fixed at 2, a labeling interval of 4 is twice the contour interval
    // and good, while 5 is 2.5 times it and bad.
    const struct {
        const char* labeling;
        const char* verdict;
    } rows[] = {{"4", "Good"}, {"8", "Good"}, {"5", "Bad"}, {"2", "Good"}};
    int r = 1;
    for (const auto& row : rows) {
        examples->addWidget(new QLabel(row.labeling, note), r, 0);
        examples->addWidget(new QLabel("2", note), r, 1);
        examples->addWidget(new QLabel(row.verdict, note), r, 2);
        ++r;
    }
    note_layout->addLayout(examples);
    // The note stands below the labeling row.
    static_cast<QVBoxLayout*>(LabelingPanel->layout())->addWidget(note);

    ColorInterval = add_interval_panel(this, layout, ColorfillPanel, "ColorfillPanel", "Label2", "Color Interval:",
                                       "ColorInterval", form.ColorInterval);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    auto* button_layout = new QVBoxLayout(ButtonPanel);
    button_layout->setContentsMargins(0, 0, 0, 0);
    const dialog_button_row buttons = add_dialog_buttons(ButtonPanel, button_layout);
    layout->addWidget(ButtonPanel);
    // Connecting through member function pointers works with ordinary methods, so the class needs
    // neither Q_OBJECT nor a slots section.
    connect(buttons.ok, &QPushButton::clicked, this, &TContourOptionsDialog::OkButtonClick);
    connect(buttons.cancel, &QPushButton::clicked, this, &TContourOptionsDialog::CancelButtonClick);

    // A hidden panel's edit still exists and keeps the text it was given, so OkButtonClick can
    // read all three edits without asking which panels are shown.
    ContourPanel->setVisible(form.ContourPanel);
    LabelingPanel->setVisible(form.LabelingPanel);
    ColorfillPanel->setVisible(form.ColorfillPanel);
}

void TContourOptionsDialog::OkButtonClick()
{
    // The texts are stored before the check because confirm works on the form and not on the
    // widgets. A refused value therefore stays in the form while the dialog remains open.
    form_.ContourInterval = ContourInterval->text().toStdString();
    form_.LabelInterval = LabelInterval->text().toStdString();
    form_.ColorInterval = ColorInterval->text().toStdString();
    if (form_.confirm()) accept();
}

void TContourOptionsDialog::CancelButtonClick()
{
    form_.accepted = false;
    reject();
}

bool show_contour_options_dialog(contour_options_form& form)
{
    // Cleared first so that an acceptance left over from an earlier run can't count for this one.
    form.accepted = false;
    // The status line leaves its busy state while the dialog waits.
    status_done();
    TContourOptionsDialog dialog(form, QApplication::activeWindow());
    const int result = run_modal_form(dialog);
    // Without a window nobody can confirm, so the form is marked accepted by hand and its values
    // go through without a call of confirm here.
    if (result == form_not_shown) {
        form.accepted = true;
        return true;
    }
    return result == QDialog::Accepted && form.accepted;
}

void register_contour_options_dialog() { gridtools_hooks().confirm_intervals = &show_contour_options_dialog; }
