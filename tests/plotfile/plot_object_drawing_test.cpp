// A plot of every object kind drawn into an image, compared pixel by
// pixel with a committed reference picture by the tests' golden-file
// checker. Set OV_UPDATE_GOLDEN=1 to write a new reference after a
// deliberate change of the drawing (then look at it before committing it).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cmath>
#include <filesystem>

#include "plotfile/line_objects.h"
#include "tests/plotfile/plot_objects_test_support.h"
#include "tests/support/golden_files.h"

using namespace plot_objects_test;

namespace {

QImage draw_sample(const std::string& folder)
{
    program_folder = source_root();
    const std::string plot = folder + "every_kind.vs6";
    write_every_kind(plot);
    list_with_tree l;
    l.list.LoadFromFile(plot, false);
    l.tree.set_checked(2, true);  // show the hidden layer's grid
    image_renderer r(840, 640, -5, -5, 25);
    l.list.Draw(*r.renderer);
    r.end();
    return r.image;
}

} // namespace

TEST(ObjectDrawing, EveryKindDrawsAsTheReferencePicture)
{
    const std::string folder = test_env::make_folder("drawing");
    const QImage image = draw_sample(folder);
    // Small differences of anti-aliasing or font rendering are tolerated;
    // a missing or moved object changes far more pixels.
    golden::expect_image(fixture_folder() + "every_kind.png", image, 48, 150, "plot_drawing/every_kind");
}

TEST(ObjectDrawing, HiddenObjectsAndHiddenLayersAreNotDrawn)
{
    const std::string folder = test_env::make_folder("drawing_hidden");
    program_folder = source_root();
    const std::string plot = folder + "every_kind.vs6";
    write_every_kind(plot);
    list_with_tree l;
    l.list.LoadFromFile(plot, false);
    image_renderer all(840, 640, -5, -5, 25);
    l.list.Draw(*all.renderer);
    all.end();
    image_renderer without(840, 640, -5, -5, 25);
    l.tree.set_checked(1, false);  // the layer Geology: a text, the symbol and the polyline
    l.list.Draw(*without.renderer);
    without.end();
    EXPECT_GT(golden::differing_pixels(all.image, without.image, 0), 100) << "the objects of a hidden layer are not drawn";

    // Hiding every object leaves a white picture.
    for (int i = 0; i < l.list.Count(); ++i) l.list.GetItem(i)->Visible = false;
    image_renderer none(840, 640, -5, -5, 25);
    l.list.Draw(*none.renderer);
    none.end();
    QImage white(none.image.size(), none.image.format());
    white.fill(Qt::white);
    EXPECT_EQ(golden::differing_pixels(none.image, white, 0), 0);
}

TEST(ObjectDrawing, AScaleBarWidensThePlotByWhatItDraws)
{
    // A renderer whose scale bar puts a label below and beyond the axis.
    struct labelling_renderer : vsk2can_object {
        using vsk2can_object::vsk2can_object;
        void draw_scalebar(int32_t, const xy_point& start, const xy_point& end, const scalebar_fields&) override
        {
            widen_drawn_box(start.x, start.y);
            widen_drawn_box(end.x + 4, end.y - 3);
        }
    };
    labelling_renderer r(pattern_file(), symbol_file());
    list_with_tree l;
    l.list.AddLayer(0, "Default", true, true);
    auto* bar = new TVSScalebar(0, &l.list);
    bar->AddPoint({10, 10});
    bar->AddPoint({60, 10});
    bar->UpdateBounds(1.0);
    l.list.Add(bar);
    l.list.ResetExtents();
    l.list.Draw(r);
    EXPECT_EQ(l.list.XMin, 10);
    EXPECT_EQ(l.list.XMax, 64);
    EXPECT_EQ(l.list.YMin, 7);
    EXPECT_EQ(l.list.YMax, 10);
}
