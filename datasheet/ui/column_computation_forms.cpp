/*
 * Asks the user for histogram limits and for the columns of the two combine commands, each in a
 * small modal dialog. The range dialog moves text between its edits and a hist_range_form_state,
 * which does the judging; the combine dialog keeps no state and is read through its combo boxes
 * after it closes. The computations reach these dialogs through hook tables, which the
 * registration function at the end fills.
 */
#include "datasheet/ui/column_computation_forms.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "commands/ui/tree_form.h"
#include "datasheet/column_computations.h"
#include "datasheet/grid_dialog_forms.h"
#include "diagrams/diagram_services.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

THistRangeFrm::THistRangeFrm(double minimum, double maximum, QWidget* parent)
    : QDialog(parent), state_(minimum, maximum)
{
    setWindowTitle("Set Histogram Range");
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    Minimum = new QLineEdit(this);
    Minimum->setObjectName("Minimum");
    Minimum->setToolTip("Set the minimum starting value for the data set.");
    Maximum = new QLineEdit(this);
    Maximum->setObjectName("Maximum");
    Maximum->setToolTip("Set the maximum ending value for the data set. This number may be automatically overridden.");
    fields->addRow("Minimum", Minimum);
    fields->addRow("Maximum", Maximum);
    layout->addLayout(fields);
    OKBtn = new QPushButton("&OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    layout->addWidget(OKBtn);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // The edits are filled last because FormShow writes into widgets created above; state_ is
    // already built by the initializer list.
    FormShow();
}

void THistRangeFrm::FormShow()
{
    Minimum->setText(QString::fromStdString(state_.minimum_text));
    Maximum->setText(QString::fromStdString(state_.maximum_text));
}

void THistRangeFrm::OKBtnClick()
{
    state_.minimum_text = Minimum->text().toStdString();
    state_.maximum_text = Maximum->text().toStdString();
    // The state judges the typed texts and the answer decides what stays on screen. A refusal
    // keeps what was typed, so the user can correct it, while a reset overwrites both edits with
    // the texts the state now holds. Both leave the dialog open with the minimum selected;
    // accepted alone closes it.
    switch (state_.ok_click()) {
    case hist_range_form_state::ok_result::refused:
        default_beep();
        Minimum->setFocus();
        Minimum->selectAll();
        return;
    case hist_range_form_state::ok_result::reset:
        FormShow();
        Minimum->setFocus();
        Minimum->selectAll();
        return;
    case hist_range_form_state::ok_result::accepted:
        accept();
        return;
    }
}

void confirm_histogram_range(double& minimum, double& maximum)
{
    THistRangeFrm form(minimum, maximum, QApplication::activeWindow());
    // On any other result both references keep the values they came in with, so a caller may use
    // them without asking whether the dialog was confirmed.
    if (run_modal_form(form) == QDialog::Accepted) {
        minimum = form.state().minimum;
        maximum = form.state().maximum;
    }
}

TCombineColumnsForm::TCombineColumnsForm(const datasheet_grid& grid, bool line_types, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(line_types ? "Combine Line Type & Color Columns" : "Combine Symbol & Color Columns");
    const std::vector<std::string> items = grid_title_row(grid);
    auto combo = [&](const char* name, int selected) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        for (const std::string& item : items) c->addItem(QString::fromStdString(item));
        // A selection edge beyond the titles leaves the box with no choice: with 5 titles, column
        // 4 is preset but column 5 becomes -1, which ask_combine later turns down. The box index
        // doubles as the grid column number, so titles must be added in grid order with none
        // skipped.
        c->setCurrentIndex(selected < static_cast<int>(items.size()) ? selected : -1);
        return c;
    };
    FirstColumn = combo(line_types ? "LineColumn" : "SymbolColumn", grid.Selection.Left);
    ColorColumn = combo("ColorColumn", grid.Selection.Right);
    OutputColumn = combo("OutputColumn", grid.Selection.Left);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->addRow(line_types ? "Existing Line Type Col." : "Existing Symbol Column", FirstColumn);
    fields->addRow("Existing Color Column", ColorColumn);
    fields->addRow(line_types ? "New Line Type Column" : "New Symbol Column", OutputColumn);
    layout->addLayout(fields);
    const dialog_button_row buttons = add_dialog_buttons(this, layout, "&Ok", "&Cancel");
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

bool ask_combine(datasheet_grid& grid, bool line_types, int& first, int& colour, int& output)
{
    TCombineColumnsForm form(grid, line_types, QApplication::activeWindow());
    if (run_modal_form(form) != QDialog::Accepted) return false;
    first = form.FirstColumn->currentIndex();
    colour = form.ColorColumn->currentIndex();
    output = form.OutputColumn->currentIndex();
    const int last = grid.ColCount() - 1;
    // Column 0 and an empty box (-1) are turned down: with a ColCount of 5, the columns 1 to 4
    // pass. The three outputs have been written by now even when the answer is false, so callers
    // must test the result before using them. Equal columns are allowed, and the presets already
    // make the output the same as the first column.
    return first >= 1 && first <= last && colour >= 1 && colour <= last && output >= 1 && output <= last;
}

} // namespace

bool ask_symbol_colour_columns(datasheet_grid& grid, int& symbol, int& colour, int& output)
{
    return ask_combine(grid, false, symbol, colour, output);
}

bool ask_line_colour_columns(datasheet_grid& grid, int& line, int& colour, int& output)
{
    return ask_combine(grid, true, line, colour, output);
}

void register_column_computation_forms()
{
    diagrams_hooks().confirm_histogram_range = &confirm_histogram_range;
    column_computation_services& hooks = column_computation_hooks();
    // The titles are read at each call, so the options dialog offers the columns as they are named
    // at that moment.
    hooks.show_options = [](const std::string& menu, datasheet_grid& grid) {
        return show_menu_options_for_grid(menu, grid_title_row(grid));
    };
    hooks.ask_symbol_colour_columns = &ask_symbol_colour_columns;
    hooks.ask_line_colour_columns = &ask_line_colour_columns;
}
