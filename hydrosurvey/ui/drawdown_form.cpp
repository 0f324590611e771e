/*
 * Shows a drawdown calculator as a dialog and carries its state back and forth. The calculator
 * owns the input texts, the unit choice and the result table; the widgets hold a copy of them.
 * Each calculation therefore runs in three steps: the boxes are copied into the calculator, it
 * computes, and its state is copied back to the screen. The edits are also stored whenever the
 * dialog finishes, so there is no way to leave it that discards them. A hook set at registration
 * lets the calculator's side open the dialog without depending on it.
 */
#include "hydrosurvey/ui/drawdown_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/ui/tree_form.h"
#include "core/run_context.h"
#include "core/status.h"
#include "core/ui/help_viewer.h"
#include "widgets/editor_platform.h"

namespace {

// An edit box in a group of its own with its unit label beside it.
QLineEdit* add_input(QGridLayout* grid, QWidget* owner, int row, const char* caption, const char* edit_name,
                     QLabel** units, const char* units_name, const char* fixed_units = nullptr)
{
    // The group takes one row of column 0 in the input grid. Both units and units_name may be
    // null: storativity passes neither and gets a blank label, and the pumping duration passes
    // only the fixed text "Days", which change_units never touches.
    auto* group = new QGroupBox(caption, owner);
    auto* layout = new QHBoxLayout(group);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(edit_name);
    layout->addWidget(edit);
    auto* label = new QLabel(fixed_units != nullptr ? fixed_units : "", group);
    if (units_name != nullptr) label->setObjectName(units_name);
    if (units != nullptr) *units = label;
    layout->addWidget(label);
    grid->addWidget(group, row, 0);
    return edit;
}

QPushButton* add_button(QVBoxLayout* layout, QWidget* owner, const char* caption, const char* name)
{
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box
    // would then press one of them.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

} // namespace

TDrawdownForm::TDrawdownForm(drawdown_calculator& calculator, QWidget* parent) : QDialog(parent), calculator_(calculator)
{
    setObjectName("DrawdownForm");
    setWindowTitle("DrawDown");
    auto* layout = new QHBoxLayout(this);
    auto* inputs = new QGridLayout;
    layout->addLayout(inputs);

    auto* units = new QGroupBox("Units", this);
    auto* units_layout = new QHBoxLayout(units);
    // Both radio buttons share the group box as parent, which is what makes Qt treat them as
    // exclusive.
    MetricUnits = new QRadioButton("&Metric", units);
    MetricUnits->setObjectName("MetricUnits");
    ImperialUnits = new QRadioButton("&Imperial", units);
    ImperialUnits->setObjectName("ImperialUnits");
    units_layout->addWidget(MetricUnits);
    units_layout->addWidget(ImperialUnits);
    inputs->addWidget(units, 0, 0);
    PumpingRate = add_input(inputs, this, 1, "Pumping Rate", "PumpingRate", &PumpingRateUnits, "PumpingRateUnits");
    WellRadius = add_input(inputs, this, 2, "Well Radius", "WellRadius", &WellRadiusUnits, "WellRadiusUnits");
    TransmissivityValue = add_input(inputs, this, 3, "Transmissivity", "TransmissivityValue", &TransmissivityUnits,
                                    "TransmissivityUnits");
    StorativityValue = add_input(inputs, this, 4, "Storativity", "StorativityValue", nullptr, nullptr);
    SaturatedThickness = add_input(inputs, this, 5, "Saturated Thickness", "SaturatedThickness",
                                   &SaturatedThicknessUnits, "SaturatedThicknessUnits");
    PumpingDuration = add_input(inputs, this, 6, "Pumping Duration", "PumpingDuration", nullptr, nullptr, "Days");
    DistanceIncrements = add_input(inputs, this, 7, "Distance Increments", "DistanceIncrements", &DistanceUnits,
                                   "DistanceUnits");

    auto* results = new QVBoxLayout;
    layout->addLayout(results);
    UnitsPanel = new QLabel(this);
    UnitsPanel->setObjectName("UnitsPanel");
    UnitsPanel->setAlignment(Qt::AlignCenter);
    UnitsPanel->setFrameShape(QFrame::Panel);
    results->addWidget(UnitsPanel);
    StringGrid = new QTableWidget(drawdown_calculator::table_rows, 2, this);
    StringGrid->setObjectName("StringGrid");
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    // The table only shows results; nothing typed there would be read back by take_edits.
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setMinimumWidth(220);
    results->addWidget(StringGrid);

    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    ComputeButton = add_button(buttons, this, "&Compute", "ComputeButton");
    DiagramButton = add_button(buttons, this, "&Diagram", "DiagramButton");
    AnnotationButton = add_button(buttons, this, "&Annotation", "AnnotationButton");
    CloseButton = add_button(buttons, this, "E&xit", "CloseButton");
    HelpButton = add_button(buttons, this, "&Help", "HelpButton");
    buttons->addStretch();

    for (int e = 0; e < drawdown_calculator::edit_count; ++e)
        edit(e)->setText(QString::fromStdString(calculator_.texts[std::size_t(e)]));
    (calculator_.imperial ? ImperialUnits : MetricUnits)->setChecked(true);
    // setChecked does not emit clicked, so the captions have to be set by a direct call. It must
    // follow the line that checks the radio button, because change_units reads the unit choice
    // from there and writes it to the calculator.
    change_units();
    show_state();

    // The click handlers are connected after the first fill, when all the widgets they use exist.
    connect(MetricUnits, &QRadioButton::clicked, this, [this] { change_units(); });
    connect(ImperialUnits, &QRadioButton::clicked, this, [this] { change_units(); });
    connect(ComputeButton, &QPushButton::clicked, this, [this] { ComputeButtonClick(); });
    connect(DiagramButton, &QPushButton::clicked, this, [this] { DiagramButtonClick(); });
    connect(AnnotationButton, &QPushButton::clicked, this, [this] { AnnotationButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        // accept also emits finished, so the edits are stored a second time from the same boxes,
        // which changes nothing.
        take_edits();
        accept();
    });
    connect(HelpButton, &QPushButton::clicked, this, [] { show_help_topic("drawdown_calc.htm"); });
    // Closing the window keeps the edits too.
    connect(this, &QDialog::finished, this, [this] { take_edits(); });
}

QLineEdit* TDrawdownForm::edit(int which) const
{
    // The order here must match the order of calculator_.texts, from the pumping rate at 0 to the
    // distance increments at 6. A box moved in this list would be loaded from and saved to another
    // quantity. The index is not checked; callers stay within edit_count.
    QLineEdit* const edits[] = {PumpingRate,        WellRadius,      TransmissivityValue, StorativityValue,
                                SaturatedThickness, PumpingDuration, DistanceIncrements};
    return edits[which];
}

void TDrawdownForm::take_edits()
{
    for (int e = 0; e < drawdown_calculator::edit_count; ++e)
        calculator_.texts[std::size_t(e)] = edit(e)->text().toStdString();
    // The two radio buttons are exclusive, so reading one of them settles the unit system.
    calculator_.imperial = ImperialUnits->isChecked();
}

void TDrawdownForm::show_state()
{
    for (int e = 0; e < drawdown_calculator::edit_count; ++e)
        edit(e)->setText(QString::fromStdString(calculator_.texts[std::size_t(e)]));
    // Every cell of the table is rewritten, so a shorter result leaves no old rows behind as long
    // as the calculator blanks its own.
    for (int row = 0; row < drawdown_calculator::table_rows; ++row)
        for (int column = 0; column < 2; ++column) {
            const QString text = QString::fromStdString(calculator_.table[std::size_t(row)][std::size_t(column)]);
            // item gives null for a cell that has not been filled yet. The first pass creates the
            // items, which the table then owns; later passes reuse them.
            if (QTableWidgetItem* item = StringGrid->item(row, column)) item->setText(text);
            else StringGrid->setItem(row, column, new QTableWidgetItem(text));
        }
}

void TDrawdownForm::change_units()
{
    // Only the captions follow the unit choice. The numbers in the boxes stay as typed and are not
    // converted, and the results stay as they are until the next calculation.
    calculator_.imperial = ImperialUnits->isChecked();
    const drawdown_calculator::captions c = calculator_.unit_captions();
    PumpingRateUnits->setText(QString::fromStdString(c.pumping_rate));
    WellRadiusUnits->setText(QString::fromStdString(c.well_radius));
    TransmissivityUnits->setText(QString::fromStdString(c.transmissivity));
    SaturatedThicknessUnits->setText(QString::fromStdString(c.thickness));
    DistanceUnits->setText(QString::fromStdString(c.distance));
    UnitsPanel->setText(QString::fromStdString(c.units_panel));
}

void TDrawdownForm::ComputeButtonClick()
{
    // The calculator works from its own texts, so without this step it would compute with the
    // values from before the last edits. The dialog stays open for another try.
    take_edits();
    calculator_.compute_drawdown(program_run_context());
    show_state();
}

void TDrawdownForm::DiagramButtonClick()
{
    take_edits();
    // The diagram options are read at each click, so changes made to them while the dialog is open
    // take effect. Passing them is what sets this call apart from the one behind Compute.
    calculator_.compute_drawdown(program_run_context(), read_drawdown_diagram_options());
    status_done();
    // The boxes are refreshed before the dialog closes because accept emits finished, whose
    // handler copies them back into the calculator. In the other order, old box texts would
    // overwrite any text the calculation had changed.
    show_state();
    accept();
}

void TDrawdownForm::AnnotationButtonClick() { show_menu_options("MAP_BORDER"); }

void register_drawdown_form()
{
    // The form keeps a reference to the calculator, so the calculator must live until the modal
    // run returns. The form itself lives on the stack and is gone after that; what the user
    // entered remains in the calculator.
    drawdown_hooks().show_form = [](drawdown_calculator& calculator) {
        TDrawdownForm form(calculator, QApplication::activeWindow());
        run_modal_form(form);
    };
}
