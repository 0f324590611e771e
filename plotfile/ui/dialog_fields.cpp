/*
 * Builds the named input widgets of the property dialogs, reads values back from them and helps to
 * lay out pages. Each field function gives its widget an object name and fills it, and a matching
 * reader turns the text into a value, with a fallback for text that is not a number. Rounded real
 * fields must be made and read as a pair, because the reader depends on a property that the maker
 * leaves on the widget. The last functions move the dialog's layer list onto a page and get or set
 * the points of the edited object.
 */
#include "plotfile/ui/dialog_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "widgets/numeric_edits.h"
#include "core/number_text.h"
#include "plotfile/plot_object_base.h"
#include "plotfile/ui/property_dialog.h"

// Fifteen digits hide the binary tail: 0.1 + 0.2 shows as 0.3, not 0.30000000000000004. Infinity
// and NaN show as 0.
std::string rounded_real_text(double value)
{
    return std::isfinite(value) ? format_real_significant(15, value) : "0";
}

TRealEdit* real_field(const char* name, double value, QWidget* parent)
{
    auto* edit = new TRealEdit(parent);
    edit->setObjectName(name);
    // The shortest text that reads back as the same number, so this kind of field needs no record
    // of what it was filled with.
    edit->SetValue(format_real_shortest(value));
    return edit;
}

double real_value(const TRealEdit* edit, double fallback)
{
    double v = 0;
    return try_str_to_real(edit->Value(), v) ? v : fallback;
}

TRealEdit* rounded_real_field(const char* name, double value, QWidget* parent)
{
    auto* edit = new TRealEdit(parent);
    edit->setObjectName(name);
    edit->SetValue(rounded_real_text(value));
    // Remembers the text as the field itself returns it, so that rounded_real_value can tell an
    // untouched field from an edited one.
    edit->setProperty("filled_text", QString::fromStdString(edit->Value()));
    return edit;
}

double rounded_real_value(const TRealEdit* edit, double filled_value)
{
    // An untouched field gives back the exact value, not its rounded text. Otherwise confirming a
    // dialog without changes would turn 0.30000000000000004 into 0.3.
    if (edit->Value() == edit->property("filled_text").toString().toStdString()) return filled_value;
    double v = 0;
    return try_str_to_real(edit->Value(), v) ? v : filled_value;
}

TIntegerEdit* integer_field(const char* name, int32_t value, QWidget* parent)
{
    auto* edit = new TIntegerEdit(parent);
    edit->setObjectName(name);
    // Equal limits: no limit.
    edit->SetMinValue(0);
    edit->SetMaxValue(0);
    edit->SetValue(value);
    return edit;
}

QLineEdit* text_field(const char* name, const std::string& value, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromStdString(value), parent);
    edit->setObjectName(name);
    // Counts UTF-16 units, whereas field_text works on UTF-8: 200 letters é fit here but make 400
    // bytes there.
    edit->setMaxLength(255);
    return edit;
}

std::string field_text(const QLineEdit* edit)
{
    // Passes the text through the short string type, so callers get what that type holds, which
    // need not be all that was typed.
    short_string255 s;
    s.set(edit->text().toStdString());
    return s.str();
}

QRadioButton* radio(const char* name, const char* caption, bool checked, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->setChecked(checked);
    return button;
}

QCheckBox* check_box(const char* name, const char* caption, bool checked, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

QCheckBox* check_box(const char* name, const char* caption, bool checked, QWidget* parent, QBoxLayout* into)
{
    QCheckBox* box = check_box(name, caption, checked, parent);
    into->addWidget(box);
    return box;
}

QGroupBox* group(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QGroupBox* radio_pair(const char* caption, QRadioButton* a, QRadioButton* b, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* row = new QHBoxLayout(box);
    // Adding the buttons to this layout makes the box their parent. Qt keeps radio buttons
    // exclusive among siblings, so the pair does not affect other pairs in the dialog.
    row->addWidget(a);
    row->addWidget(b);
    return box;
}

line_type_button* line_sample(const char* name, const TLineTypeRec& value, QWidget* parent)
{
    auto* sample = new line_type_button(name, parent);
    sample->set_value(value);
    return sample;
}

line_type_button* line_sample(const char* name, const char* caption, const TLineTypeRec& value, QWidget* parent,
                              QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    line_type_button* sample = line_sample(name, value, parent);
    row->addWidget(new QLabel(caption, parent));
    // The stretch of 1 gives the sample the width that the caption leaves over.
    row->addWidget(sample, 1);
    into->addLayout(row);
    return sample;
}

QTabWidget* add_pages(property_dialog& dialog, int min_width)
{
    auto* pages = new QTabWidget(&dialog);
    pages->setObjectName("PageControl");
    // Zero or less leaves the width to the layout.
    if (min_width > 0) pages->setMinimumWidth(min_width);
    dialog.body()->addWidget(pages);
    return pages;
}

QWidget* add_page(QTabWidget* pages, const char* name, const char* caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

QVBoxLayout* add_page_column(QTabWidget* pages, const char* name, const char* caption)
{
    return new QVBoxLayout(add_page(pages, name, caption));
}

// Looks through the rows directly inside the dialog's layout for the one that holds the list, and
// moves the list into the page's form.
void move_layer_list(property_dialog& dialog, QFormLayout* page)
{
    QComboBox* layer = dialog.layer_list();
    QLayout* outer = dialog.layout();
    for (int i = 0; outer && i < outer->count(); ++i) {
        // Null for an item that is a widget or a spacer; such items are skipped.
        QLayout* row = outer->itemAt(i)->layout();
        if (!row || row->indexOf(layer) < 0) continue;
        // Takes the list out of the row only. The widget lives on and is placed again by addRow
        // below.
        row->removeWidget(layer);
        // The caption in front of the list goes with it.
        for (int j = 0; j < row->count(); ++j)
            if (auto* label = qobject_cast<QLabel*>(row->itemAt(j)->widget())) label->hide();
        break;
    }
    page->addRow("Layer", layer);
}

void set_two_points(TVSBase& object, const xy_point& first, const xy_point& second)
{
    // With two or more points only the first two change and the rest stay. With fewer, the count
    // is cleared first, since a single old point would otherwise remain in front of the new ones.
    if (object.Count >= 2) {
        object.SetPoint(0, first);
        object.SetPoint(1, second);
    } else {
        object.Count = 0;
        object.AddPoint(first);
        object.AddPoint(second);
    }
}

xy_point point_or_origin(const TVSBase& object, int index)
{
    if (object.Count == 0) return {0, 0};
    // An index past the end gives the last point: index 1 on an object with one point returns
    // point 0. Only the upper end is limited, so the index must not be negative.
    return object.GetPoint(std::min(index, object.Count - 1));
}
