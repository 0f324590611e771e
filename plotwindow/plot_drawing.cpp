#include "plotwindow/plot_drawing.h"

#include <cmath>

#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/status.h"
#include "platform/database.h"
#include "plotfile/line_objects.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/shape_objects.h"
#include "plotfile/table_objects.h"
#include "plotfile/text_object.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/plot_window_model.h"

std::unique_ptr<TVSBase> create_plot_object(uint8_t kind, int32_t layer, TVskList* owner)
{
    switch (kind) {
    case kind_circle: return std::make_unique<TVSCircle>(layer, owner);
    case kind_symbol: return std::make_unique<TVSSymbol>(layer, owner);
    case kind_line: return std::make_unique<TVSLine>(layer, owner);
    case kind_polyline: return std::make_unique<TVSPolyline>(layer, owner);
    case kind_polygon: return std::make_unique<TVSPolyfill>(layer, owner);
    case kind_rectangle: return std::make_unique<TVSRectangle>(layer, owner);
    case kind_text: return std::make_unique<TVsText>(layer, owner);
    case kind_text_table: return std::make_unique<TVSTextTable>(layer, owner);
    case kind_lithology_legend:
    case kind_stratigraphy_legend:
    case kind_well_legend:
    case kind_hydro_strat_legend: return std::make_unique<TVSPatternLegend>(layer, owner);
    case kind_color_legend: return std::make_unique<TVSColorLegend>(layer, owner);
    case kind_scalebar: return std::make_unique<TVSScalebar>(layer, owner);
    case kind_image: return std::make_unique<TVSRaster>(layer, owner);
    case kind_grid: return std::make_unique<TVSGrid>(layer, owner);
    default: return nullptr;
    }
}

double grid_interval(double size)
{
    const double exponent = std::trunc(std::log10(size / 5.0));
    if (!std::isfinite(exponent)) return 1.0;
    return std::pow(10.0, exponent);
}

bool scalebar_along_x(double x1, double y1, double x2, double y2)
{
    return std::abs(x2 - x1) >= std::abs(y2 - y1);
}

std::string legend_title(uint8_t kind)
{
    switch (kind) {
    case kind_lithology_legend: return "Lithology";
    case kind_stratigraphy_legend: return "Stratigraphy";
    case kind_well_legend: return "Well Construction";
    case kind_hydro_strat_legend: return "Hydro-Stratigraphy";
    default: return "";
    }
}

std::vector<legend_row> project_legend_rows(uint8_t kind)
{
    std::vector<legend_row> rows;
    // The lookup table of each legend kind and its legend order.
    std::string table, order = "[Name]";
    switch (kind) {
    case kind_lithology_legend: table = "LithType"; break;
    case kind_stratigraphy_legend: table = "StratType"; break;
    case kind_well_legend: table = "WellConstructionType"; break;
    case kind_hydro_strat_legend: table = "HydroStratType"; break;
    default: return rows;
    }
    if (kind == kind_stratigraphy_legend || kind == kind_hydro_strat_legend) order = "[G-Value]";
    db_connection* db = project_connection();
    if (!db || !db->has_table(table)) return rows;
    db_statement q = db->prepare("SELECT PatternTypeId, PatternSize, PatternThick, Name, Foreground, Background FROM [" +
                                 table + "] WHERE ShowInLegend = 1 ORDER BY " + order);
    if (!q.valid()) {
        status_message("The legend types of the table " + table + " cannot be read: " + db->last_error());
        return rows;
    }
    while (q.next_row())
        rows.push_back({static_cast<int32_t>(q.integer(0)), q.real(1), static_cast<int32_t>(q.integer(2)), q.text(3),
                        static_cast<int32_t>(q.integer(4)), static_cast<int32_t>(q.integer(5))});
    return rows;
}

namespace {

bool draws_vertices(uint8_t kind) { return kind == kind_polyline || kind == kind_polygon; }

// The current layer: the selected node of the layer tree (0 without one).
int32_t current_layer_id(const plot_window_model& model)
{
    const int i = model.layers.selected();
    return i >= 0 ? model.layers.node(i).id : 0;
}

// Windows' MulDiv: a * b / c rounded to the nearest integer.
int32_t mul_div(int32_t a, int32_t b, int32_t c)
{
    return static_cast<int32_t>(std::lround(static_cast<double>(a) * b / c));
}

// Point 0 the top-left corner (minimum x, maximum y), point 1 the
// bottom-right one: the corner objects' own order.
void order_corners(TVSBase& o, const xy_point& p1, const xy_point& p2)
{
    const double x_min = std::min(p1.x, p2.x), x_max = std::max(p1.x, p2.x);
    const double y_min = std::min(p1.y, p2.y), y_max = std::max(p1.y, p2.y);
    o.SetPoint(0, {x_min, y_max});
    o.AddPoint({x_max, y_min});
}

} // namespace

void plot_editor::start_object(double x, double y)
{
    if (new_object_pending) {
        new_object_pending = false;
        building_ = create_plot_object(model_.kind, current_layer_id(model_), &model_.plot);
        if (building_) building_->AddPoint({x, y});
    }
    rubber_shape();
}

void plot_editor::rubber_shape()
{
    rubber_overlay* o = overlay();
    if (!o) return;
    o->clear();
    const image_pixel s = start_, c = current_;
    switch (model_.kind) {
    case kind_circle: {
        const int32_t r = static_cast<int32_t>(std::lround(std::hypot(c.x - s.x, c.y - s.y)));
        o->add_ellipse({s.x - r, s.y - r, s.x + r, s.y + r});
        const int32_t a = ppi_ / 8;
        o->add_line({s.x - a, s.y - a}, {s.x + a, s.y + a});
        o->add_line({s.x - a, s.y + a}, {s.x + a, s.y - a});
        break;
    }
    case kind_symbol: {
        const int32_t w = std::abs(c.x - s.x), h = std::abs(c.y - s.y);
        o->add_rect({s.x - w, s.y - h, s.x + w, s.y + h});
        o->add_line({s.x - w, s.y - h}, {s.x + w, s.y + h});
        o->add_line({s.x - w, s.y + h}, {s.x + w, s.y - h});
        break;
    }
    case kind_line:
    case kind_polyline:
    case kind_polygon:
    case kind_scalebar: o->add_line({s.x, s.y}, {c.x, c.y}); break;
    default: o->add_rect({std::min(s.x, c.x), std::min(s.y, c.y), std::max(s.x, c.x), std::max(s.y, c.y)}); break;
    }
}

void plot_editor::draw_mouse_up(image_pixel p)
{
    if (!building_) return;
    current_ = p;
    if (draws_vertices(model_.kind) && !double_click(now())) {
        building_->AddPoint({world_x(p.x), world_y(p.y)});
        start_ = p;
        return;
    }
    finish_object();
}

void plot_editor::finish_object()
{
    if (!building_) return;
    model_.busy = true;
    if (rubber_overlay* o = overlay()) o->clear();
    const xy_point p1{world_x(start_.x), world_y(start_.y)};
    if (current_ == start_) {
        current_.x += mul_div(width_, 2, 100);
        current_.y += mul_div(height_, 2, 100);
    }
    const xy_point p2{world_x(current_.x), world_y(current_.y)};
    TVSBase& o = *building_;
    o.ReadStyleDefaults(editor_style_store());
    bool accepted = true;
    complete_geometry(o, p1, p2, current_ == start_);
    switch (model_.kind) {
    case kind_text:
    case kind_text_table:
    case kind_color_legend:
    case kind_image: accepted = run_properties(o); break;
    default: break;
    }
    if (accepted) {
        push_undo();
        write_defaults(o);
        o.Visible = true;
        o.UpdateBounds(1.0);
        model_.plot.Add(building_.release());
        model_.modified = true;
    }
    building_.reset();
    new_object_pending = true;
    const int node = model_.layers.selected();
    if (node >= 0 && !model_.layers.node(node).checked &&
        message_dialog(dialog_kind::confirmation, "Do you want to make the current layer visible?",
                       dialog_button::yes | dialog_button::no, dialog_result::yes) == dialog_result::yes)
        model_.layers.set_checked(node, true);
    model_.busy = false;
    redraw();
}

void plot_editor::complete_geometry(TVSBase& o, const xy_point& p1, xy_point p2, bool same_pixel)
{
    switch (model_.kind) {
    case kind_circle: static_cast<TVSCircle&>(o).Radius = std::hypot(p2.x - p1.x, p2.y - p1.y); break;
    case kind_symbol: {
        auto& s = static_cast<TVSSymbol&>(o);
        s.Width = 2 * std::abs(p2.x - p1.x);
        s.Height = 2 * std::abs(p2.y - p1.y);
        break;
    }
    case kind_line:
        if (same_pixel) p2 = {p2.x * 1.001, p2.y * 1.001};
        o.AddPoint(p2);
        break;
    case kind_polyline:
    case kind_polygon: break;  // the vertices are in place
    case kind_text:
        static_cast<TVsText&>(o).TextHeight = std::abs(p2.y - p1.y);
        break;
    case kind_lithology_legend:
    case kind_stratigraphy_legend:
    case kind_well_legend:
    case kind_hydro_strat_legend: {
        order_corners(o, p1, p2);
        auto& legend = static_cast<TVSPatternLegend&>(o);
        if (auto* rows = dynamic_cast<TPatLegendList*>(legend.Rows.get()))
            for (const legend_row& r : project_legend_rows(model_.kind))
                rows->AddEntry(r.background, r.foreground, r.pattern, r.size, r.thickness, r.name);
        legend.Title = legend_title(model_.kind);
        break;
    }
    case kind_scalebar: {
        o.AddPoint(p2);
        auto& bar = static_cast<TVSScalebar&>(o);
        bar.ReferenceLength = std::hypot(model_.view.visible_width, model_.view.visible_height);
        if (scalebar_along_x(p1.x, p1.y, p2.x, p2.y)) {
            bar.Value1 = p1.x;
            bar.Value2 = p2.x;
        } else {
            bar.Value1 = p1.y;
            bar.Value2 = p2.y;
        }
        break;
    }
    case kind_grid: {
        order_corners(o, p1, p2);
        auto& grid = static_cast<TVSGrid&>(o);
        const double s = grid_interval(std::max(std::abs(p2.x - p1.x), std::abs(p2.y - p1.y)));
        // Minor lines every s, major ones every 5 s, in both directions.
        grid.XMinorSpacing = s;
        grid.XMajorSpacing = 5 * s;
        grid.YMinorSpacing = s;
        grid.YMajorSpacing = 5 * s;
        break;
    }
    default: order_corners(o, p1, p2); break;  // rectangle, text table, colour legend, image
    }
}

void plot_editor::discard_object()
{
    if (!building_) return;
    building_.reset();
    if (rubber_overlay* o = overlay()) o->clear();
    redraw();
}
