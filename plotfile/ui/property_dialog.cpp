/*
 * Builds the common frame of a property dialog: a free column for a form's own controls above the
 * layer list, the Visible box and the OK and Cancel buttons. A form fills its controls and the
 * layer list first, then calls run(), and reads the choices back once that returns true. The
 * clickable colour and line-type samples hold their own value and pass it to a picker on a click.
 * The line-type, pattern and symbol pickers are looked up in commands_ui_hooks() at each call, so
 * one that is not set leaves the value alone.
 */
#include "plotfile/ui/property_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/editor_platform.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "commands/ui/ui_services.h"
#include "core/settings_store.h"
#include "widgets/colour_picker.h"
#include "plotfile/plot_object_list.h"
#include "widgets/dialog_buttons.h"

line_colour_panel::line_colour_panel(const char* name, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setMinimumSize(40, 22);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    set_colour(0);
}

line_colour_panel::line_colour_panel(const char* name, int32_t colour, QWidget* parent)
    : line_colour_panel(name, parent)
{
    set_colour(colour);
}

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. Setting the stored
// value and the palette together keeps colour() and the panel in step.
void line_colour_panel::set_colour(int32_t colour)
{
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    setPalette(p);
}

void line_colour_panel::click()
{
    int32_t c = colour_;
    pick_colour(c);
    set_colour(c);
}

void line_colour_panel::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on the release and only inside the panel, so dragging off it before letting go cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
    QFrame::mouseReleaseEvent(event);
}

property_dialog::property_dialog(const std::string& caption, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
{
    setWindowTitle(QString::fromStdString(caption));
    auto* outer = new QVBoxLayout(this);
    body_ = new QVBoxLayout;
    outer->addLayout(body_);
    auto* common = new QHBoxLayout;
    common->addWidget(new QLabel("Layer", this));
    layer_ = new QComboBox(this);
    layer_->setObjectName("Layer");
    common->addWidget(layer_, 1);
    visible_ = new QCheckBox("Visible", this);
    visible_->setObjectName("Visible");
    common->addWidget(visible_);
    outer->addLayout(common);
    const dialog_button_row buttons = add_dialog_buttons(this, outer, "OK", "Cancel");
    // accept_values() runs at the click, when the derived form is complete, so its override is the
    // one called.
    connect(buttons.ok, &QPushButton::clicked, this, [this] {
        if (accept_values()) accept();
    });
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void property_dialog::fill_layers(const TVskList* list, int32_t layer_id)
{
    layer_->clear();
    int selected = -1;
    if (list && list->LayerTree) {
        const plot_layer_tree& tree = *list->LayerTree;
        for (int i = 0; i < tree.count(); ++i) {
            layer_->addItem(QString::fromStdString(tree.node(i).name), tree.node(i).id);
            // The list was cleared above, so row i is node i; if two nodes share the id, the first
            // one is selected.
            if (tree.node(i).id == layer_id && selected < 0) selected = i;
        }
    }
    // An id without a node gets a row of its own, so that chosen_layer() hands the same id back on
    // OK: 0 is shown as "Default", 7 as "Layer 7".
    if (selected < 0) {
        layer_->addItem(layer_id == 0 ? QString("Default") : QString("Layer %1").arg(layer_id), layer_id);
        selected = layer_->count() - 1;
    }
    layer_->setCurrentIndex(selected);
}

int32_t property_dialog::chosen_layer(int32_t fallback) const
{
    return layer_->currentIndex() >= 0 ? layer_->currentData().toInt() : fallback;
}

bool property_dialog::run() { return run_modal_form(*this) == QDialog::Accepted; }

line_type_button::line_type_button(const char* name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setMinimumSize(120, 20);
    setCursor(Qt::PointingHandCursor);
    setToolTip("Click to change the line type");
}

void line_type_button::set_value(const TLineTypeRec& line_type)
{
    value = line_type;
    update();
}

void line_type_button::click()
{
    pick_line_type(value);
    update();
}

void line_type_button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (const auto& paint = commands_ui_hooks().painters.line_type) paint(p, rect(), value);
}

void line_type_button::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click();
}

bool pick_line_type(TLineTypeRec& line_type)
{
    const auto& pick = commands_ui_hooks().pickers.line_type;
    return pick && pick(line_type);
}

bool pick_pattern(TPatternFillRec& pattern)
{
    const auto& pick = commands_ui_hooks().pickers.pattern;
    if (!pick) return false;
    std::string library = read_setting_string("TABLES", "PATTERN_TABLE");
    const bool ok = pick(library, pattern);
    // The library name is written back even when the pick returns false, so a change of library
    // outlasts a pick that was not completed.
    if (settings_store) settings_store->write_string("TABLES", "PATTERN_TABLE", library);
    return ok;
}

bool pick_symbol(int32_t& number, int32_t& colour)
{
    const auto& pick = commands_ui_hooks().pickers.symbol;
    if (!pick) return false;
    std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    const bool ok = pick(library, number, colour, true);
    if (settings_store) settings_store->write_string("TABLES", "SYMBOL_TABLE", library);
    return ok;
}
