#pragma once
// The text object (record 37): one line of text at an anchor point, with
// a height in diagram units, an angle (degrees clockwise from straight
// up; 90 is ordinary horizontal text), alignments, colour and an optional
// opaque background. Its box is measured as the rotated rectangle of the
// text (rotated_text_box), which hit tests, handles, extents and the
// rubber band use.
//
// This measurement differs from the plot record writer's box
// (g_primal_object::text_box): it reduces very large heights against the
// screen height rather than a fixed size, and it can narrow the box for a
// display scale. The writer keeps its own box in the records it writes.
#include <cstdint>
#include <string>

#include "plotfile/plot_format.h"
#include "plotfile/plot_object_base.h"

// The sum of the characters' advance widths (A + B + C) of the measuring
// font at the em size in device units. When the font is not available,
// the status line gets "ERROR: TextWidth - " and the reason, and 0 is
// returned.
double text_advance_width(int em_pixels, const std::string& text);

double min_of_four(double a, double b, double c, double d);
double max_of_four(double a, double b, double c, double d);

// The rotated text rectangle in diagram units. The font name and style
// are carried for the measuring font's sake; plot texts are measured with
// the one measuring font (text_metrics.h), which stands in for Arial.
void rotated_text_box(const std::string& font_name, int font_style, double height, int angle, int32_t h_align,
                      int32_t v_align, const std::string& text, double x, double y, double scale, double& left,
                      double& top, double& right, double& bottom);

// The screen height in pixels that large text heights are reduced
// against: the primary screen's height, 768 without a screen.
int measuring_screen_height();

class TVsText : public TVSBase, public text_fields {
public:
    TVsText(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVsText"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;
    void DrawHandles(vsk2can_object& renderer, bool vertex) override;
    void UpdateBounds(double scale) override;
    void BeginResize(vsk2can_object& renderer) override;
    void DragHandle(rubber_overlay& overlay, int dx, int handle, int dy) override;
    void EndResize(int handle, double sx, double sy) override;

    // The look and the text: text_fields (plot_format.h). Its background
    // colour is the text's, not the base's.
    using text_fields::Background;
    std::string FontName = "Arial";
    int FontStyle = 0;  // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    double CachedExaggeration = 1.0;
};
