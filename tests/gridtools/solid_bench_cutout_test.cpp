// The bench cut-out preview without its form: the slider clamps, the
// labels in project units, the seven blocks, the oblique projections
// (hand-worked pixels) and the faces in their drawing orders and colours.
#include "gridtools/bench_cutout.h"

#include <gtest/gtest.h>

#include <set>

#include "core/number_text.h"
#include "core/project_dimensions.h"
#include "core/services.h"
#include "tests/support/test_env.h"

namespace {

using B = cutout_bar;

TEST(BenchCutout, StartsAtTheFormsPositionsOverTheProjectBox)
{
    // The hook hands out the address of this local box, and the reset follows straight after the
    // preview is built. The positions and labels below must therefore come from extents the
    // preview asked for during its construction.
    project_dimension_values box;
    box.Xmin = 1000, box.Xmax = 1100, box.Ymin = 0, box.Ymax = 50, box.Zmin = -20, box.Zmax = 80;
    core_hooks().project_dimensions.current = [&box] { return &box; };
    const cutout_preview p;
    test_env::reset_services();
    EXPECT_EQ(p.position(B::x_min), 0);
    EXPECT_EQ(p.position(B::x_max), 25);
    EXPECT_EQ(p.position(B::y_min), 25);
    EXPECT_EQ(p.position(B::y_max), 50);
    EXPECT_EQ(p.position(B::z_min), 50);
    EXPECT_EQ(p.position(B::z_max), 25);
    // lower() and upper() count upwards from the box bottom while the z sliders count downwards,
    // so each is 50 minus its slider: 50 - 50 = 0 and 50 - 25 = 25.
    EXPECT_EQ(p.lower(), 0);
    EXPECT_EQ(p.upper(), 25);
    // Labels in project units: x 1000 + 25 / 50 x 100, y 0 + 25 / 50 x 50,
    // z: ZminBar at 50 is index 0 (the box bottom), ZmaxBar at 25 is 30.
    EXPECT_EQ(p.label(B::x_min), format_real(6, 1000));
    EXPECT_EQ(p.label(B::x_max), format_real(6, 1050));
    EXPECT_EQ(p.label(B::y_min), format_real(6, 25));
    EXPECT_EQ(p.label(B::y_max), format_real(6, 50));
    EXPECT_EQ(p.label(B::z_min), format_real(6, -20));
    EXPECT_EQ(p.label(B::z_max), format_real(6, 30));
}

TEST(BenchCutout, SlidersAreClampedAgainstTheirPartners)
{
    // Each case starts from a fresh preview at 0, 25, 25, 50, 50, 25 and applies its moves one
    // after the other. The z sliders run downwards, so their rule is reversed: ZminBar may not
    // fall below ZmaxBar. The y pair is not symmetrical: a high Ymin pushes Ymax up, but a low
    // Ymax stops at Ymin.
    struct clamp_case {
        const char* what;
        std::vector<std::pair<B, int>> moves;
        std::array<int, 6> expected;  // Xmin, Xmax, Ymin, Ymax, ZminBar, ZmaxBar
    };
    // The order of moves decides the result. In the last case Xmax goes to 50 first, which leaves
    // room for Xmin at 49; the other way round Xmin would have stopped at 25.
    const clamp_case cases[] = {
        {"Xmin dragged above Xmax stops at Xmax", {{B::x_min, 40}}, {25, 25, 25, 50, 50, 25}},
        {"Xmax dragged below Xmin stops at Xmin", {{B::x_min, 20}, {B::x_max, 5}}, {20, 20, 25, 50, 50, 25}},
        {"Ymin dragged above Ymax drags Ymax along", {{B::y_max, 30}, {B::y_min, 40}}, {0, 25, 40, 40, 50, 25}},
        {"Ymax dragged below Ymin stops at Ymin", {{B::y_max, 10}}, {0, 25, 25, 25, 50, 25}},
        {"ZminBar raised past the ZmaxBar stops at it", {{B::z_min, 10}}, {0, 25, 25, 50, 25, 25}},
        {"ZmaxBar lowered past the ZminBar stops at it", {{B::z_min, 40}, {B::z_max, 45}}, {0, 25, 25, 50, 40, 40}},
        {"moves within the order are kept", {{B::x_max, 50}, {B::x_min, 49}, {B::z_max, 0}}, {49, 50, 25, 50, 50, 0}},
    };
    for (const clamp_case& c : cases) {
        cutout_preview p(0, 100, 0, 100, 0, 100);
        for (const auto& [bar, value] : c.moves) p.move(bar, value);
        std::array<int, 6> got{};
        // The cast relies on the sliders being numbered 0 to 5 in the same order as the expected
        // array.
        for (int b = 0; b < 6; ++b) got[std::size_t(b)] = p.position(static_cast<B>(b));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(BenchCutout, LabelsOfABoxFrom0To100ShowFiftyAtMidSlider)
{
    cutout_preview p(0, 100, 0, 100, 0, 100);
    // Xmax has to move before its label is read at 100, and Xmin at 25 would already touch it at
    // its starting position. ZminBar at 25 meets ZmaxBar exactly, which the clamp allows, so both
    // z labels read 50.
    p.move(B::x_max, 50);
    p.move(B::x_min, 25);
    p.move(B::y_min, 25);
    p.move(B::z_min, 25);
    for (const B bar : {B::x_min, B::y_min, B::z_min, B::z_max}) EXPECT_EQ(p.label(bar), format_real(6, 50));
    EXPECT_EQ(p.label(B::x_max), format_real(6, 100));
    // One slider step is a fiftieth of the box, here 1 / 50 x 100 = 2 units.
    p.move(B::x_min, 1);
    EXPECT_EQ(p.label(B::x_min), format_real(6, 2));
}

TEST(BenchCutout, BlocksFollowTheCutAndTheWholeHeightSlab)
{
    cutout_preview p(0, 100, 0, 100, 0, 100);
    // None of these six moves crosses the partner slider at the moment it is made, so no clamp
    // alters the positions the blocks are worked out from.
    p.move(B::x_min, 10);
    p.move(B::x_max, 30);
    p.move(B::y_min, 20);
    p.move(B::y_max, 40);
    p.move(B::z_max, 15);  // upper index 35
    p.move(B::z_min, 40);  // lower index 10
    using K = cutout_block;
    // A prism lists x0, x1, y0, y1, z0, z1 in slider steps. The slab covers the full plan between
    // the lower and upper index. The central blocks keep the x cut over the whole y range, and the
    // west and east blocks take the x left on either side but only the y cut.
    EXPECT_EQ(p.block(K::slab), (cutout_prism{0, 50, 0, 50, 10, 35}));
    EXPECT_EQ(p.block(K::central_top), (cutout_prism{10, 30, 0, 50, 35, 50}));
    EXPECT_EQ(p.block(K::central_bottom), (cutout_prism{10, 30, 0, 50, 0, 10}));
    EXPECT_EQ(p.block(K::west_top), (cutout_prism{0, 10, 20, 40, 35, 50}));
    EXPECT_EQ(p.block(K::east_top), (cutout_prism{30, 50, 20, 40, 35, 50}));
    EXPECT_EQ(p.block(K::west_bottom), (cutout_prism{0, 10, 20, 40, 0, 10}));
    EXPECT_EQ(p.block(K::east_bottom), (cutout_prism{30, 50, 20, 40, 0, 10}));

    // ZminBar at 50 and ZmaxBar at 0: the slab is the whole height, the top
    // and bottom blocks are flat.
    p.move(B::z_min, 50);
    p.move(B::z_max, 0);
    EXPECT_EQ(p.block(K::slab), (cutout_prism{0, 50, 0, 50, 0, 50}));
    // A block without height is still returned, with both z values on the box face it has
    // collapsed to: 50 for the top blocks and 0 for the bottom ones.
    for (const K flat : {K::central_top, K::west_top, K::east_top}) {
        EXPECT_EQ(p.block(flat).z0, 50);
        EXPECT_EQ(p.block(flat).z1, 50);
    }
    for (const K flat : {K::central_bottom, K::west_bottom, K::east_bottom}) {
        EXPECT_EQ(p.block(flat).z0, 0);
        EXPECT_EQ(p.block(flat).z1, 0);
    }
}

TEST(BenchCutout, ProjectionsOfTheBoxCornersByHand)
{
    // H = 67; y div 3 of 50 is 16.
    struct corner_case {
        cutout_view view;
        int x, y, z;
        int px, py;
    };
    // The pixels fit one scheme. Seen from SE, px is x + y div 3; from SW it is x + 16 - y div 3.
    // Above gives py = 66 - z - y div 3, below gives 50 - z + y div 3. The third case is x 50 + 3
    // = 53 and y 66 - 20 - 3 = 43.
    const corner_case cases[] = {
        {cutout_view::se_above, 0, 0, 0, 0, 66},
        {cutout_view::se_above, 50, 50, 50, 66, 0},
        {cutout_view::se_above, 50, 10, 20, 53, 43},  // 10 div 3 = 3
        {cutout_view::sw_above, 0, 50, 0, 0, 50},
        {cutout_view::sw_above, 50, 0, 50, 66, 16},
        {cutout_view::se_below, 0, 0, 50, 0, 0},
        {cutout_view::se_below, 50, 50, 0, 66, 66},
        {cutout_view::sw_below, 0, 50, 50, 0, 16},
        {cutout_view::sw_below, 50, 0, 0, 66, 50},
    };
    for (const corner_case& c : cases) {
        const auto [px, py] = cutout_preview::project(c.view, c.x, c.y, c.z);
        EXPECT_EQ(px, c.px) << int(c.view) << " (" << c.x << "," << c.y << "," << c.z << ")";
        EXPECT_EQ(py, c.py) << int(c.view) << " (" << c.x << "," << c.y << "," << c.z << ")";
    }
    // Every corner of the box lies inside the preview in every view.
    for (int v = 0; v < 4; ++v)
        for (int x : {0, 50})
            for (int y : {0, 50})
                for (int z : {0, 50}) {
                    const auto [px, py] = cutout_preview::project(static_cast<cutout_view>(v), x, y, z);
                    EXPECT_TRUE(px >= 0 && px < cutout_preview::preview_size && py >= 0 &&
                                py < cutout_preview::preview_size)
                        << v << ": " << px << "," << py;
                }
}

TEST(BenchCutout, FacesComeInDrawingOrderWithTheirColours)
{
    const cutout_preview p(0, 100, 0, 100, 0, 100);
    using K = cutout_block;
    // The cap colour changes only between above and below, the side colour only between SE and SW.
    // The orders follow the same split: above starts with the bottom blocks, below with the top
    // ones, and SE goes west to east while SW goes east to west, so that later blocks paint over
    // earlier ones.
    struct order_case {
        cutout_view view;
        std::array<K, 7> order;
        uint32_t cap, side;
    };
    const order_case cases[] = {
        {cutout_view::se_above,
         {K::west_bottom, K::central_bottom, K::east_bottom, K::slab, K::west_top, K::central_top, K::east_top},
         0xFF8080, 0xCE0000},
        {cutout_view::sw_above,
         {K::east_bottom, K::central_bottom, K::west_bottom, K::slab, K::east_top, K::central_top, K::west_top},
         0xFF8080, 0xD7006B},
        {cutout_view::se_below,
         {K::west_top, K::central_top, K::east_top, K::slab, K::west_bottom, K::central_bottom, K::east_bottom},
         0xCE329F, 0xCE0000},
        {cutout_view::sw_below,
         {K::east_top, K::central_top, K::west_top, K::slab, K::east_bottom, K::central_bottom, K::west_bottom},
         0xCE329F, 0xD7006B},
    };
    for (const order_case& c : cases) {
        EXPECT_EQ(cutout_preview::drawing_order(c.view), c.order) << int(c.view);
        const std::vector<cutout_face> faces = p.faces(c.view);
        // Seven blocks give three faces each, in the fixed order cap, south face, side face. The
        // size is asserted because the loop and the checks after it index up to face 20.
        ASSERT_EQ(faces.size(), 21u);
        for (std::size_t f = 0; f < 21; f += 3) {
            EXPECT_EQ(faces[f].colour, c.cap) << int(c.view) << " face " << f;
            EXPECT_EQ(faces[f + 1].colour, 0xFF0000u) << int(c.view) << " face " << f + 1;
            EXPECT_EQ(faces[f + 2].colour, c.side) << int(c.view) << " face " << f + 2;
        }
    }
    // The slab (z 0 .. 25 at the start) in SE/Above, the fourth block: its
    // top face at z 25, its south face at y 0 and its east face at x 50.
    const std::vector<cutout_face> se = p.faces(cutout_view::se_above);
    // Block 3 starts at face 3 x 3 = 9. Points are x, y pairs running round the face: corner (0,
    // 0, 25) lands on 0, 66 - 25 = 41, and corner (50, 50, 25) on 50 + 16 = 66, 66 - 25 - 16 = 25.
    EXPECT_EQ(se[9].points, (std::array<int, 8>{0, 41, 50, 41, 66, 25, 16, 25}));
    EXPECT_EQ(se[10].points, (std::array<int, 8>{0, 66, 50, 66, 50, 41, 0, 41}));
    EXPECT_EQ(se[11].points, (std::array<int, 8>{50, 66, 66, 50, 66, 25, 50, 41}));
}

} // namespace
