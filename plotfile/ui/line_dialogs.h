#pragma once
// The property dialogs of the line, polyline, polygon, text and scale-bar
// objects, and the exchange records that the text and scale-bar dialogs
// edit. Each dialog is modal and works on a copy: the object takes the
// values back, with its box recomputed, only when the user confirms.
#include <cstdint>
#include <functional>
#include <string>

#include "core/style_records.h"
#include "plotfile/plot_format.h"
#include "plotfile/ui/property_dialog.h"

class TVskList;
class TVSLine;
class TVSPolyline;
class TVSPolyfill;
class TVSScalebar;
class TVsText;

// What the text dialog edits of a text object: its look and text, its
// layer, visibility and anchor.
struct text_record : text_fields {
    int32_t layer = 0;
    bool visible = true;
    double x = 0, y = 0;  // the anchor
};
text_record text_record_of(const TVsText& object);
// Sets the fields and the anchor and recomputes the box.
void apply_text_record(TVsText& object, const text_record& record);
// The "Text Attributes" dialog on the record, with the layers of the
// list; true, with the record changed, on OK.
bool edit_text_record(text_record& record, const TVskList* layers);

// What the scale-bar dialog edits of a scale bar: its fields (the
// reference length is carried unchanged), its layer, visibility and ends.
struct scalebar_record : scalebar_fields {
    int32_t layer = 0;
    bool visible = true;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
scalebar_record scalebar_record_of(const TVSScalebar& object);
// Sets the fields and both end points and recomputes the box.
void apply_scalebar_record(TVSScalebar& object, const scalebar_record& record);
// The "Scalebar Attributes" dialog; true, with the record changed, on OK.
bool edit_scalebar_record(scalebar_record& record, const TVskList* layers);

// The dialogs of the three vertex kinds; true, with the object changed
// and its box recomputed, on OK.
bool edit_line_properties(TVSLine& object);
bool edit_polyline_properties(TVSPolyline& object);
bool edit_polyfill_properties(TVSPolyfill& object);
