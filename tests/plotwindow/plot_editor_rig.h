#pragma once
// A plot window's editor without a window: a model on a view where one
// image pixel is one world unit (100 pixels per inch, scales of 100
// units per inch, a 400 by 300 image with the world's origin at pixel
// (1, 299)), a clock the test moves, and property dialogs the test
// answers. Mouse gestures are driven in image pixels.
#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "plotfile/line_objects.h"
#include "plotfile/shape_objects.h"
#include "plotwindow/plot_drawing.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/plot_window_model.h"
#include "plotwindow/style_defaults.h"
#include "tests/plotwindow/plot_window_fixture.h"

namespace plot_editor_test {

inline constexpr int ppi = 100;
inline constexpr int width = 400;
inline constexpr int height = 300;

// The pixel of a world point on the rig's view (world_x(px) = px - 1,
// world_y(py) = 299 - py).
inline image_pixel pixel(double x, double y)
{
    return {static_cast<int32_t>(x) + 1, 299 - static_cast<int32_t>(y)};
}

inline std::string file_bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct editor_rig {
    plot_window_model model;
    QImage image{width, height, QImage::Format_RGB32};
    int64_t clock = 10000;
    int redraws = 0;
    std::function<bool(TVSBase&)> dialog = [](TVSBase&) { return true; };
    int dialogs = 0;
    std::unique_ptr<plot_editor> editor;

    editor_rig()
    {
        plot_window_shared_options().undo_levels = 5;
        set_scale(100);
        plot_editor_host host;
        host.redraw = [this] {
            ++redraws;
            model.redraw(image, ppi, model.mode == mode_edit_vertex);
        };
        host.now_ms = [this] { return clock; };
        host.edit_properties = [this](TVSBase& o) {
            ++dialogs;
            return dialog(o);
        };
        editor = std::make_unique<plot_editor>(model, host);
        editor->set_image(width, height, ppi);
        model.redraw(image, ppi, false);
    }
    // The view with the origin at the lower left and the scale in world
    // units per inch on both axes.
    void set_scale(double scale)
    {
        plot_view& v = model.view;
        v.x_min = 0;
        v.y_min = 0;
        v.horizontal_scale = scale;
        v.vertical_scale = scale;
        v.image_width = width;
        v.image_height = height;
        v.visible_width = width * scale / ppi;
        v.visible_height = height * scale / ppi;
        v.x_max = v.visible_width;
        v.y_max = v.visible_height;
        v.update_tolerance(ppi);
    }

    template <class T>
    T* add(T* o)
    {
        o->UpdateBounds(1.0);
        model.plot.Add(o);
        return o;
    }
    TVSRectangle* rectangle(double x0, double y0, double x1, double y1, int32_t layer = 0)
    {
        auto* r = new TVSRectangle(layer, &model.plot);
        r->AddPoint({x0, y1});
        r->AddPoint({x1, y0});
        return add(r);
    }
    TVSPolyline* polyline(std::initializer_list<xy_point> points, int32_t layer = 0)
    {
        auto* p = new TVSPolyline(layer, &model.plot);
        for (const xy_point& q : points) p->AddPoint(q);
        return add(p);
    }
    TVSCircle* circle(double x, double y, double radius, int32_t layer = 0)
    {
        auto* c = new TVSCircle(layer, &model.plot);
        c->AddPoint({x, y});
        c->Radius = radius;
        return add(c);
    }

    // Gestures; the clock moves on a second after each, so that no two
    // gestures make a double click unless the test says so.
    void down(image_pixel p, bool shift = false) { editor->mouse_down(p, shift); }
    void move(image_pixel p, bool shift = false) { editor->mouse_move(p, shift); }
    void up(image_pixel p, bool shift = false)
    {
        editor->mouse_up(p, shift);
        clock += 1000;
    }
    void click(image_pixel p, bool shift = false)
    {
        down(p, shift);
        up(p, shift);
    }
    void drag(image_pixel from, image_pixel to, bool shift = false)
    {
        down(from, shift);
        move({(from.x + to.x) / 2, (from.y + to.y) / 2}, shift);
        move(to, shift);
        up(to, shift);
    }
    // Two clicks 100 ms apart.
    void double_click(image_pixel p)
    {
        down(p);
        editor->mouse_up(p, false);
        clock += 100;
        down(p);
        up(p);
    }
    int index_of(const TVSBase* o) const
    {
        for (int i = 0; i < model.plot.Count(); ++i)
            if (model.plot.GetItem(i) == o) return i;
        return -1;
    }
    std::vector<const TVSBase*> selection() const
    {
        std::vector<const TVSBase*> out;
        for (int i = 0; i < model.selection.Count(); ++i) out.push_back(model.selection.GetItem(i));
        return out;
    }
};

// A fixture with the window's settings and a store of style defaults over
// the fresh user folder's VskDefaults.ini.
struct editor_fixture : plot_window_test::plot_window_fixture {
    void SetUp() override
    {
        plot_window_fixture::SetUp();
        plot_defaults_store = std::make_unique<TIniDefaults>();
    }
    void TearDown() override
    {
        plot_defaults_store.reset();
        plot_window_fixture::TearDown();
    }
};

} // namespace plot_editor_test
