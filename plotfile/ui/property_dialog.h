#pragma once
// What the property dialogs of the plot objects share: the Layer list and
// the "Visible" box, OK and Cancel, the modal run, line-type samples and
// the pickers of the plot layers, and the registration of every dialog.
//
// A dialog works on a copy of its object's record: it is filled from the
// object before it is shown and written back, with the object's box
// recomputed, only on OK; Cancel changes nothing.
#include <QDialog>
#include <QFrame>
#include <cstdint>
#include <string>

#include "core/style_records.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class TVSBase;
class TVskList;

class property_dialog : public QDialog {
public:
    // caption: the window title; the dialog's own controls go into body().
    property_dialog(const std::string& caption, QWidget* parent = nullptr);

    // Fills the Layer list with the layers of the object's list (its name
    // and id each) and selects the one with the id; a layer the list does
    // not know is shown as it is ("Layer <id>").
    void fill_layers(const TVskList* list, int32_t layer_id);
    // The id of the selected layer; the given one when none is selected.
    int32_t chosen_layer(int32_t fallback) const;

    QComboBox* layer_list() const { return layer_; }
    QCheckBox* visible_box() const { return visible_; }
    QBoxLayout* body() const { return body_; }

    // Runs the dialog modally (tests drive it through the form runner);
    // true only on OK.
    bool run();

    // OK pressed: a dialog that refuses its values says why and returns
    // false, which keeps it open.
    virtual bool accept_values() { return true; }

private:
    QComboBox* layer_ = nullptr;
    QCheckBox* visible_ = nullptr;
    QBoxLayout* body_ = nullptr;
};

// A panel showing one colour (a Windows colour value); a click opens the
// colour dialog on it. Every property dialog's colour choice is one.
class line_colour_panel : public QFrame {
public:
    explicit line_colour_panel(const char* name, QWidget* parent = nullptr);
    line_colour_panel(const char* name, int32_t colour, QWidget* parent);
    int32_t colour() const { return colour_; }
    void set_colour(int32_t colour);
    void click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int32_t colour_ = 0;
};

// Runs a dialog of type Form on a copy of a record whose layer id is its
// `layer` field: on OK the record takes the dialog's values (Form::store).
template <typename Form, typename Record>
bool run_record_dialog(Record& record, const TVskList* layers)
{
    Form form(record);
    form.fill_layers(layers, record.layer);
    if (!form.run()) return false;
    form.store(record);
    return true;
}

// A line-type sample that opens the line-type picker on a click and
// redraws itself afterwards.
class line_type_button : public QWidget {
public:
    line_type_button(const char* name, QWidget* parent = nullptr);
    TLineTypeRec value;
    void set_value(const TLineTypeRec& line_type);
    // The picker on value, then the sample again.
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The pickers of the plot layers (installed by the program); each leaves
// its value unchanged when it is not installed.
bool pick_line_type(TLineTypeRec& line_type);
bool pick_pattern(TPatternFillRec& pattern);
bool pick_symbol(int32_t& number, int32_t& colour);

// Registers the property dialog of every object kind.
void register_plot_object_dialogs();
// The dialogs of the line, polyline, polygon, text and scale-bar objects.
void register_line_object_dialogs();
// The dialogs of the circle, symbol, rectangle, raster and map-grid objects.
void register_shape_object_dialogs();
// The dialogs of the text-table, legend, triangle, quad and colour-fill objects.
void register_table_object_dialogs();
