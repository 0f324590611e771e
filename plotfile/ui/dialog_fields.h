#pragma once
// The small controls that the plot objects' property dialogs share: real,
// integer and text fields with the value they were filled with, check
// boxes, radio buttons, group boxes, line-type samples, tab pages, and
// the end points or corners that a dialog puts back into its object.
#include <cstdint>
#include <string>

#include "core/style_records.h"
#include "plotfile/stream_lists.h"

class QBoxLayout;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TIntegerEdit;
class TRealEdit;
class TVSBase;
class line_type_button;
class property_dialog;

// A value's text in the locale's form, to 15 significant digits; "0" for
// a value that is not finite.
std::string rounded_real_text(double value);

// An edit filled with the shortest text that reads back as the same
// double (format_real_shortest), so that confirming a dialog unchanged
// keeps the value exactly; its number, or fallback when
// the text is no number (an emptied field keeps the value the object had).
TRealEdit* real_field(const char* name, double value, QWidget* parent);
double real_value(const TRealEdit* edit, double fallback);
// An edit filled with rounded_real_text that remembers the text it was
// filled with, so that a value the user left alone comes back exactly,
// beyond the digits shown: its number is the filled value while its text
// is unchanged or is no number.
TRealEdit* rounded_real_field(const char* name, double value, QWidget* parent);
double rounded_real_value(const TRealEdit* edit, double filled_value);

// An integer edit without limits.
TIntegerEdit* integer_field(const char* name, int32_t value, QWidget* parent);
// A text edit of at most 255 characters, and its text as a short string
// takes it: at most 255 bytes, never cut inside a character.
QLineEdit* text_field(const char* name, const std::string& value, QWidget* parent);
std::string field_text(const QLineEdit* edit);

QRadioButton* radio(const char* name, const char* caption, bool checked, QWidget* parent);
QCheckBox* check_box(const char* name, const char* caption, bool checked, QWidget* parent);
// The same, added to the layout.
QCheckBox* check_box(const char* name, const char* caption, bool checked, QWidget* parent, QBoxLayout* into);
QGroupBox* group(const char* name, const char* caption, QWidget* parent);
// Two radio buttons side by side in their own group box, so that they
// exclude each other only.
QGroupBox* radio_pair(const char* caption, QRadioButton* a, QRadioButton* b, QWidget* parent);

line_type_button* line_sample(const char* name, const TLineTypeRec& value, QWidget* parent);
// The same behind its caption, on its own row of the layout.
line_type_button* line_sample(const char* name, const char* caption, const TLineTypeRec& value, QWidget* parent,
                              QBoxLayout* into);

// The dialog's tab set ("PageControl"), at least min_width wide.
QTabWidget* add_pages(property_dialog& dialog, int min_width = 0);
QWidget* add_page(QTabWidget* pages, const char* name, const char* caption);
// A page with a vertical layout.
QVBoxLayout* add_page_column(QTabWidget* pages, const char* name, const char* caption);
// Moves the Layer list from the dialog's common row onto a page.
void move_layer_list(property_dialog& dialog, QFormLayout* page);

// Points 0 and 1 of an object on two points (the ends of a line or scale
// bar, the corners of a legend or table). An object that lost a point
// (equal points on loading) gets both back.
void set_two_points(TVSBase& object, const xy_point& first, const xy_point& second);
// The point, the last one for an index past the end, the origin for an
// object without points.
xy_point point_or_origin(const TVSBase& object, int index);
