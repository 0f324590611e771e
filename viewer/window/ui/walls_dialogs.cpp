// The wall options and compass-label dialogs.
#include "viewer/window/ui/walls_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "widgets/colour_picker.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"
#include "widgets/numeric_edits.h"
#include "widgets/qt_text.h"

namespace {

// A push button that shows a packed RGB colour as its face.
void show_colour(QPushButton* button, int32_t colour)
{
    // Red is in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128 and blue
    // 255. The masks drop the top byte, so a negative number is harmless here.
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    button->setStyleSheet(QString("background-color: %1").arg(c.name()));
    // The style sheet holds the colour as text; the property keeps the packed number unchanged
    // beside it.
    button->setProperty("colour", static_cast<int>(colour));
}

// Appends the button to the row that add_dialog_buttons made, so it must run after that call. The
// help context goes on the dialog itself, not on the button.
QPushButton* add_help_button(QWidget* owner, const dialog_button_row& buttons)
{
    // The viewer's help pages are not installed yet.
    auto* help = new QPushButton("&Help", owner);
    help->setObjectName("HelpBtn");
    help->setEnabled(false);
    buttons.row->addWidget(help);
    owner->setProperty("help_context", walls_help_context);
    return help;
}

} // namespace

// Keeps a reference to the editor, which must therefore outlive the form. The widgets are built
// first, then connected, and FormShow fills them last because it uses nearly all of them.
TWorldGridOpsFrm::TWorldGridOpsFrm(world_grid_editor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    setObjectName("WorldGridOpsFrm");
    setWindowTitle(qs(editor.caption()));
    auto* layout = new QVBoxLayout(this);

    auto* line = new QGroupBox("Line", this);
    auto* line_grid = new QGridLayout(line);
    LineColorBtn = new QPushButton(line);
    LineColorBtn->setObjectName("LineColorBtn");
    line_grid->addWidget(new QLabel("Color", line), 0, 0);
    line_grid->addWidget(LineColorBtn, 0, 1);
    // Builds one labelled number field with its limits set before FormShow gives it a value. Row 0
    // of the grid belongs to the colour button, so the counts start at row 1.
    const auto count_edit = [line, line_grid](const char* name, const char* caption, int row) {
        auto* edit = new TIntegerEdit(line);
        edit->setObjectName(name);
        edit->SetMinValue(world_grid_editor::fewest_lines);
        edit->SetMaxValue(world_grid_editor::most_lines);
        line_grid->addWidget(new QLabel(caption, line), row, 0);
        line_grid->addWidget(edit, row, 1);
        return edit;
    };
    RowEd = count_edit("RowEd", "Rows", 1);
    ColEd = count_edit("ColEd", "Columns", 2);
    layout->addWidget(line);

    auto* fill = new QGroupBox("Fill", this);
    auto* fill_layout = new QVBoxLayout(fill);
    FillCb = new QCheckBox("&Enabled", fill);
    FillCb->setObjectName("FillCb");
    FillColorBtn = new QPushButton(fill);
    FillColorBtn->setObjectName("FillColorBtn");
    AlphaSldr = new QSlider(Qt::Horizontal, fill);
    AlphaSldr->setObjectName("AlphaSldr");
    // The position is the opacity in percent: 0 is fully transparent, 40 stands for 0.4 and 100 is
    // opaque.
    AlphaSldr->setRange(0, 100);
    AlphaSldr->setSingleStep(1);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel("Transparent", fill));
    ends->addStretch();
    ends->addWidget(new QLabel("Opaque", fill));
    fill_layout->addWidget(FillCb);
    fill_layout->addWidget(FillColorBtn);
    fill_layout->addWidget(AlphaSldr);
    fill_layout->addLayout(ends);
    layout->addWidget(fill);

    const dialog_button_row buttons = add_dialog_buttons(this, layout, "OK", "Cancel");
    OkBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = add_help_button(this, buttons);

    connect(FillCb, &QCheckBox::toggled, this, [this] { enable_fill_controls(); });
    // The editor's colour field is passed by reference, so a picked colour lands in the editor at
    // once and not in collect().
    connect(LineColorBtn, &QPushButton::clicked, this, [this] { pick(LineColorBtn, editor_.line_color); });
    connect(FillColorBtn, &QPushButton::clicked, this, [this] { pick(FillColorBtn, editor_.fill_color); });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void TWorldGridOpsFrm::FormShow()
{
    show_colour(LineColorBtn, editor_.line_color);
    show_colour(FillColorBtn, editor_.fill_color);
    FillCb->setChecked(editor_.fill_enabled);
    AlphaSldr->setValue(editor_.alpha_position);
    RowEd->SetValue(editor_.rows);
    ColEd->SetValue(editor_.columns);
    // setChecked emits toggled only when the state changes. A new check box is unchecked, so a
    // wall without fill sends no signal, and without this call its fill controls would stay
    // enabled.
    enable_fill_controls();
}

// Reads back the fields that live in widgets until OK. The two colours are absent because pick()
// has already stored them.
void TWorldGridOpsFrm::collect()
{
    editor_.fill_enabled = FillCb->isChecked();
    editor_.alpha_position = AlphaSldr->value();
    editor_.rows = RowEd->Value();
    editor_.columns = ColEd->Value();
}

void TWorldGridOpsFrm::enable_fill_controls()
{
    FillColorBtn->setEnabled(FillCb->isChecked());
    AlphaSldr->setEnabled(FillCb->isChecked());
}

// The button is repainted from the variable after pick_colour returns, so face and editor agree
// whether or not the colour changed.
void TWorldGridOpsFrm::pick(QPushButton* button, int32_t& colour)
{
    pick_colour(colour);
    show_colour(button, colour);
}

// The editor is declared before the form and so is destroyed after it, as the form's reference
// requires. Colours picked before a Cancel are lost with the editor, since the wall is written by
// store() alone.
bool run_world_grid_dialog(const std::string& wall_name, TGridOpRec& wall, const std::function<void()>& mark_modified)
{
    world_grid_editor editor(wall_name, wall);
    TWorldGridOpsFrm form(editor);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    form.collect();
    editor.store(wall);
    // Runs after store(), so the callback already sees the new wall. The test is needed because
    // calling an empty std::function throws.
    if (mark_modified) mark_modified();
    return true;
}

// Fills the fields while building them, so there is no separate show step as in TWorldGridOpsFrm;
// later changes to the editor's labels would not appear in the form.
TCompassLabelDlg::TCompassLabelDlg(compass_label_editor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    setObjectName("CompassLabelDlg");
    setWindowTitle("Compass Labels");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Wraps each text field in a group box that serves as its caption; the row and column place
    // the pair in a grid of three rows by two columns.
    const auto label_edit = [this, grid](const char* name, const char* group_caption, const std::string& text, int row,
                                         int column) {
        auto* group = new QGroupBox(group_caption, this);
        auto* group_layout = new QVBoxLayout(group);
        auto* edit = new QLineEdit(qs(text), group);
        edit->setObjectName(name);
        group_layout->addWidget(edit);
        grid->addWidget(group, row, column);
        return edit;
    };
    const compass_labels& l = editor.labels;
    NorthEd = label_edit("NorthEd", "North", l.north, 0, 0);
    SouthEd = label_edit("SouthEd", "South", l.south, 0, 1);
    WestEd = label_edit("WestEd", "West", l.west, 1, 0);
    EastEd = label_edit("EastEd", "East", l.east, 1, 1);
    BaseEd = label_edit("BaseEd", "Base", l.base, 2, 0);
    TopEd = label_edit("TopEd", "Top", l.top, 2, 1);

    const dialog_button_row buttons = add_dialog_buttons(this, layout, "OK", "Close");
    OkBtn = buttons.ok;
    CloseBtn = buttons.cancel;
    HelpBtn = add_help_button(this, buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Takes the texts as typed, empty ones included, and converts them to UTF-8.
void TCompassLabelDlg::collect()
{
    compass_labels& l = editor_.labels;
    l.north = NorthEd->text().toStdString();
    l.south = SouthEd->text().toStdString();
    l.west = WestEd->text().toStdString();
    l.east = EastEd->text().toStdString();
    l.base = BaseEd->text().toStdString();
    l.top = TopEd->text().toStdString();
}

bool run_compass_label_dialog(std::string& north, std::string& south, std::string& east, std::string& base,
                              std::string& top, std::string& west)
{
    // The labels are given by position, in the order north, south, east, base, top, west. All six
    // are strings, so two swapped ones would still compile and end up on the wrong sides.
    compass_label_editor editor(compass_labels{north, south, east, base, top, west});
    TCompassLabelDlg form(editor);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    form.collect();
    // The caller's strings are first written below, after OK, so the early return above leaves
    // them as they were.
    compass_labels result;
    editor.store(result);
    north = result.north;
    south = result.south;
    east = result.east;
    base = result.base;
    top = result.top;
    west = result.west;
    return true;
}
