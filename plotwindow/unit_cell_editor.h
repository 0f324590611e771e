#pragma once
// The state and drawing of the symbol and pattern editors: a list of
// line segments drawn with the mouse on an enlarged template of dots ten
// pixels apart, in template units (ten times the units the library
// stores), and the previews at the record's real size. The forms are thin
// views over unit_cell_model.
#include <array>
#include <string>
#include <vector>

#include "plotfile/library_records.h"

class QImage;

enum class unit_cell_kind { symbol, pattern };

// One segment in template units, y upwards from the origin; equal ends
// make a dot.
using cell_segment = std::array<int, 4>;  // x1, y1, x2, y2

// The nearest dot to a pixel coordinate: round(max(pixel - 5, 0) / 10) *
// 10 + 5, held at the last dot (last_dot, the pixel of the last one).
int snap_to_dot(int pixel, int last_dot);

class unit_cell_model {
public:
    explicit unit_cell_model(unit_cell_kind kind);

    unit_cell_kind kind() const { return kind_; }
    // The template's size in pixels and the origin dot of its coordinates.
    int template_width() const;
    int template_height() const;
    int origin_x() const;
    int origin_y() const;

    std::vector<cell_segment> segments;

    // The list from a stored record (its coordinates times 10); counts
    // above 50 are cut to 50.
    void load(const TSymbolRec& record);
    void load(const TPatternRec& record);
    // The record of the list: the count and each coordinate divided by 10
    // and rounded (halves to even); a pattern's cell width and height are
    // its largest x and y in stored units (never below 0).
    TSymbolRec symbol_record() const;
    TPatternRec pattern_record() const;
    int cell_width() const;
    int cell_height() const;
    // The message that refuses OK, or empty: a pattern with segments and
    // a cell width or height of 0.
    std::string ok_refusal() const;
    // The message shown when the list is full.
    std::string limit_text() const;

    // Mouse on the template, in pixels. mouse_down gives false when the
    // list is full (nothing starts); mouse_up appends the segment from the
    // start dot to the dot under the pointer.
    bool mouse_down(int x, int y);
    void mouse_move(int x, int y);
    bool mouse_up(int x, int y);
    bool dragging() const { return dragging_; }
    // The rubber band's ends, snapped pixels.
    int start_x() const { return start_x_; }
    int start_y() const { return start_y_; }
    int end_x() const { return end_x_; }
    int end_y() const { return end_y_; }

    // Removes the last segment: false when the list was empty.
    bool undo();
    void clear() { segments.clear(); }

    // The template: white, a black frame, the red dots, the segments in
    // black (a dot as a 3 x 3 cross) and, for symbols, the navy centre
    // mark over them. image must be the template's size.
    void draw_template(QImage& image) const;
    // The symbol preview: 30 x 30, one pixel a stored unit around (15, 15);
    // dots do not show.
    void draw_symbol_preview(QImage& image) const;
    // The pattern preview at size (0.5 .. 10) and the screen's pixels per
    // inch: the cell tiled from the lower left corner.
    void draw_pattern_preview(QImage& image, double size, int pixels_per_inch) const;

private:
    // Template coordinates of a snapped pixel.
    int to_x(int pixel) const;
    int to_y(int pixel) const;

    unit_cell_kind kind_;
    bool dragging_ = false;
    int start_x_ = 0, start_y_ = 0, end_x_ = 0, end_y_ = 0;
};

// The pattern preview's size steps: one step of 0.5 up or down inside
// 0.5..10; false (and the size unchanged) at the limit.
bool step_preview_size(double& size, bool up);
