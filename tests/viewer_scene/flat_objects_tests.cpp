// The flat primitives: which elements are kept, what they draw into a
// recording back-end (strips cut at missing vertices, segments, the height
// box's faces, outlines, billboard quads), texture objects made once per
// image and context, and a document of every flat kind loaded, saved,
// checked by xmllint against the DTD and loaded again.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "tests/support/test_env.h"
#include "tests/viewer_scene/scene_test_support.h"
#include "tests/viewer_window/shape_recorder.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_kinds.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_scene_reader.h"
#include "viewer/scene/xml_scene_writer.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/window/textures.h"

namespace {

using draw_test::shape_recorder;
using scene_test::snippet;

// Takes the coordinates in file order, where Z is the elevation; once read, the scene holds that Z
// in y and the file's Y in z. std::to_string writes no exponent, so a value such as -1e27 goes out
// as a long row of digits.
std::string v(double x, double y, double z)
{
    return "<VERTEX_3D><X>" + std::to_string(x) + "</X><Y>" + std::to_string(y) + "</Y><Z>" + std::to_string(z) +
           "</Z></VERTEX_3D>";
}
// A rectangle 4 wide and 2 deep at elevation 0, starting at the origin and running
// counter-clockwise on the map.
std::string rectangle() { return "<RECTANGLE_3D>" + v(0, 0, 0) + v(4, 0, 0) + v(4, 2, 0) + v(0, 2, 0) + "</RECTANGLE_3D>"; }

// What the fake texture calls saw.
struct texture_log {
    // Counters over the whole test, never reset between draws, so the checks below compare running
    // totals.
    int generated = 0, uploads = 0, bound = 0;
    std::vector<unsigned> deleted;
    std::vector<std::pair<double, double>> coords;
    int last_width = 0, last_height = 0;
    // Starts as the identity matrix. OpenGL stores matrices by column, so elements 12 to 14 are
    // the translation, which the billboard test changes.
    double modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
// The fake calls capture nothing and have no access to the fixture, so they reach the running
// test's log through this pointer. It is set before the fakes are installed.
texture_log* g_log = nullptr;

// Replaces the texture calls with fakes that write to the log, so pictures can be drawn without an
// OpenGL context. It also supplies the picture the bitmap elements name, and saves the shared view
// settings that tests change.
class FlatObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_ = texture_log{};
        g_log = &log_;
        flat_gl_functions& t = flat_gl();
        // Hands out 1, 2, 3 and so on, never 0, so a picture's name shows which call made it and a
        // zero name means none was made.
        t.GenTextures = [](int, unsigned* names) { *names = static_cast<unsigned>(++g_log->generated); };
        t.BindTexture = [](unsigned, unsigned) { ++g_log->bound; };
        t.DeleteTextures = [](int n, const unsigned* names) { g_log->deleted.insert(g_log->deleted.end(), names, names + n); };
        // Keeps the size of the latest upload only. The tests use it to tell the reduced
        // off-screen image from the one for the screen.
        t.TexImage2D = [](unsigned, int, int, int w, int h, int, unsigned, unsigned, const void*) {
            ++g_log->uploads;
            g_log->last_width = w;
            g_log->last_height = h;
        };
        t.TexCoord2d = [](double s, double tt) { g_log->coords.emplace_back(s, tt); };
        t.GetDoublev = [](unsigned, double* m) { std::copy(g_log->modelview, g_log->modelview + 16, m); };
        saved_view_ = flat_view();
        // Reading objects widens this global box. Emptying it here lets a test check the minimum
        // and maximum that its own elements produced.
        extent_reset_empty(g_load_extent);
        folder_ = test_env::make_folder("flat");
        // The elements name their picture as plain "pic.bmp", which is looked up in the scene's
        // folder.
        scene_state().scene_folder = folder_;
        // Neither 300 nor 200 is a power of two, so the texture must come out larger than the
        // picture. The fill is magenta, the mask colour the bitmap test asks for, with one odd
        // pixel in the corner.
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        image.setPixelColor(0, 0, QColor(10, 20, 30));
        ASSERT_TRUE(image.save(QString::fromStdString(folder_ + "/pic.bmp"), "BMP"));
    }
    void TearDown() override
    {
        // The fakes use g_log without a check, so they are taken out before the pointer is
        // cleared.
        reset_flat_gl_functions();
        // The view comes back as it was, but in a context of its own: the
        // textures this test's pictures retired belong to this test's
        // context, and a later test (or a second run of this one) must not
        // take them for its own.
        const uint64_t context = flat_view().context_serial;
        flat_view() = saved_view_;
        flat_view().context_serial = context;
        flat_context_changed();
        g_log = nullptr;
        test_env::reset_services();
    }
    // Reads one element the way a scene load does and returns the object, even when ReadXML turned
    // it down. A caller that cares about the verdict passes good. The node belongs to the fixture
    // and is replaced by the next call.
    template <class T>
    std::unique_ptr<T> read(const std::string& xml, bool* good = nullptr)
    {
        snippet doc(xml);
        EXPECT_NE(doc.root(), nullptr) << xml;
        node_ = std::make_unique<scene_node>();
        auto object = std::make_unique<T>(node_.get(), std::string());
        const bool ok = object->ReadXML(doc.root());
        // Completion follows only on an element that ReadXML kept. GoodWhenRules leaves this step
        // out, as the verdict comes from ReadXML alone.
        if (ok) complete_flat_object(*object, doc.root());
        if (good != nullptr) *good = ok;
        return object;
    }
    texture_log log_;
    flat_view_state saved_view_;
    std::string folder_;
    std::unique_ptr<scene_node> node_;
};

TEST_F(FlatObjects, GoodWhenRules)
{
    struct row {
        std::string xml;
        bool kept;
    };
    const std::string col = "<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>";
    // The pairs stand on both sides of each limit. A polyline needs two vertices, a polygon or
    // triangle three, and LINES is turned down with three but kept with four; a LINE may have more
    // than it needs. A bitmap needs its rectangle and a file that exists, a clipped one its PIXELS
    // too. Text needs a caption, and in a BMPTEXT a TEXT_DATA placed before the FONT doesn't
    // count.
    const row rows[] = {
        {"<INFO>a note</INFO>", true},
        {"<INFO></INFO>", false},
        {"<LINE>" + v(0, 0, 0) + "</LINE>", false},
        {"<LINE>" + v(0, 0, 0) + v(1, 1, 1) + v(2, 2, 2) + "</LINE>", true},
        {"<POLYLINE>" + v(0, 0, 0) + "</POLYLINE>", false},
        {"<POLYLINE>" + v(0, 0, 0) + v(1, 0, 0) + "</POLYLINE>", true},
        {"<LINES>" + v(0, 0, 0) + v(1, 0, 0) + v(2, 0, 0) + "</LINES>", false},
        {"<LINES>" + v(0, 0, 0) + v(1, 0, 0) + v(2, 0, 0) + v(3, 0, 0) + "</LINES>", true},
        {"<POLYGON>" + v(0, 0, 0) + v(1, 0, 0) + "</POLYGON>", false},
        {"<POLYGON>" + col + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, 0) + "</POLYGON>", true},
        {"<TRIANGLE>" + v(0, 0, 0) + v(1, 0, 0) + "</TRIANGLE>", false},
        {"<TRIANGLE>" + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, 0) + "</TRIANGLE>", true},
        {"<TRI_LIST>" + v(0, 0, 0) + v(1, 0, 0) + "</TRI_LIST>", false},
        {"<TRI_LIST>" + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, 0) + "</TRI_LIST>", true},
        {"<HT_CUBE><HEIGHT>3</HEIGHT></HT_CUBE>", false},
        {"<HT_CUBE><HEIGHT>3</HEIGHT>" + rectangle() + "</HT_CUBE>", true},
        {"<TEXT><TEXT_ITEM>" + v(0, 0, 0) + "<AZIMUTH>0</AZIMUTH><PLUNGE>0</PLUNGE><CAPTION></CAPTION></TEXT_ITEM></TEXT>",
         false},
        {"<TEXT><TEXT_ITEM>" + v(0, 0, 0) + "<AZIMUTH>0</AZIMUTH><PLUNGE>0</PLUNGE><CAPTION>x</CAPTION></TEXT_ITEM></TEXT>",
         true},
        {"<BMPTEXT><TEXT_DATA>" + v(0, 0, 0) + "<CAPTION>early</CAPTION></TEXT_DATA><FONT><NAME>Arial</NAME></FONT></BMPTEXT>",
         false},
        {"<BITMAP><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>", true},
        {"<BITMAP><BITMAP_NAME>missing.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>", false},
        {"<BITMAP><BITMAP_NAME>pic.bmp</BITMAP_NAME></BITMAP>", false},
        {"<CLIP_BITMAP><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() + "</CLIP_BITMAP>", false},
        {"<CLIP_BITMAP><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() +
             "<PIXELS LEFT=\"0\" TOP=\"0\" RIGHT=\"100\" BOTTOM=\"50\"/></CLIP_BITMAP>",
         true},
        {"<BILLBOARD><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + v(0, 0, 0) + "</BILLBOARD>", false},
        {"<BILLBOARD><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + v(0, 0, 0) + v(0, 0, 5) + "</BILLBOARD>", true},
    };
    for (const row& r : rows) {
        snippet doc(r.xml);
        ASSERT_NE(doc.root(), nullptr) << r.xml;
        // The class is chosen by the element's name through the factory, so this also checks that
        // each name leads to an object of the same kind.
        const T3DObjectKind kind = element_kind(xml_name(doc.root()));
        const scene_kind_entry* entry = scene_kind_factory(kind);
        ASSERT_NE(entry, nullptr) << r.xml;
        scene_node node;
        auto object = entry->create(&node);
        EXPECT_EQ(object->ReadXML(doc.root()), r.kept) << r.xml;
        EXPECT_EQ(object->Kind, kind);
    }
}

TEST_F(FlatObjects, TriangleStripIsCutAtMissingVertices)
{
    std::string xml = "<TRI_LIST>";
    // Nine vertices zigzag between northing 0 and 1 at elevation 0. The one at index 4 gets -1e27,
    // the mark for a missing elevation.
    for (int i = 0; i < 9; ++i) xml += v(i, i % 2, i == 4 ? -1e27 : 0);
    xml += "</TRI_LIST>";
    auto list = read<T3DTriangleList>(xml);
    shape_recorder drawer;
    list->Draw(&drawer, false, 0);
    // The gap must end one strip and begin another. A single strip would stretch triangles across
    // the hole, down to the marker's depth.
    ASSERT_EQ(drawer.primitives.size(), 2u);
    EXPECT_EQ(drawer.primitives[0].mode, gl_enum::triangle_strip);
    EXPECT_EQ(drawer.primitives[0].vertices.size(), 4u);  // vertices 1 to 4
    EXPECT_EQ(drawer.primitives[1].vertices.size(), 4u);  // 6 to 9
    EXPECT_EQ(drawer.primitives[1].vertices[0].position.x, 5);
    EXPECT_EQ(drawer.unmatched_begins, 0);
    // The box leaves the missing vertex out.
    EXPECT_EQ(g_load_extent.elevation_min, 0);

    // The first and last vertex take their neighbour's normal.
    ASSERT_EQ(list->Normals.size(), 9u);
    EXPECT_EQ(list->Normals[0].y, list->Normals[1].y);
    EXPECT_EQ(list->Normals[8].z, list->Normals[7].z);

    // Fewer than three vertices after the cut: a strip with nothing to fill.
    auto short_list = read<T3DTriangleList>("<TRI_LIST>" + v(0, 0, 0) + v(1, 0, 0) + v(2, 1, 0) + v(3, 0, -1e27) +
                                            v(4, 0, 0) + v(5, 1, 0) + "</TRI_LIST>");
    shape_recorder second;
    short_list->Draw(&second, false, 0);
    // Three vertices lie before the gap and two after it. The remaining pair is still sent as a
    // strip of its own, which OpenGL accepts and fills with nothing.
    ASSERT_EQ(second.primitives.size(), 2u);
    EXPECT_EQ(second.primitives[1].vertices.size(), 2u);
}

TEST_F(FlatObjects, LinesAndWidths)
{
    // The limits are fixed here because the stored width is held between them: 100 is cut to 10,
    // 0.1 is raised to 1, and 4.5 stays as written.
    flat_view().line_width_min = 1;
    flat_view().line_width_max = 10;
    auto lines = read<T3DLines>("<LINES><LINE_WIDTH>3</LINE_WIDTH>" + v(0, 0, 0) + v(1, 0, 0) + v(2, 0, 0) +
                                v(3, 0, 0) + "</LINES>");
    shape_recorder drawer;
    lines->Draw(&drawer, false, 0);
    ASSERT_EQ(drawer.primitives.size(), 1u);
    EXPECT_EQ(drawer.primitives[0].mode, gl_enum::lines);  // two segments
    EXPECT_EQ(drawer.primitives[0].vertices.size(), 4u);
    EXPECT_EQ(drawer.line_widths, std::vector<float>{3});

    struct row {
        double written;
        float stored;
    };
    for (const row& r : {row{100, 10}, row{0.1, 1}, row{4.5, 4.5f}}) {
        auto line = read<T3DLine>("<LINE><LINE_WIDTH>" + std::to_string(r.written) + "</LINE_WIDTH>" + v(0, 0, 0) +
                                  v(1, 1, 1) + "</LINE>");
        EXPECT_EQ(line->LineWidth, r.stored) << r.written;
    }
    // A line keeps alpha 1 even when see-through; a polyline does not.
    auto line = read<T3DLine>("<LINE><TRANSPARENCY>0.5</TRANSPARENCY>" + v(0, 0, 0) + v(1, 1, 1) + "</LINE>");
    shape_recorder line_drawer;
    // The see-through objects are drawn with 1 as the last argument, where the opaque ones above
    // use 0.
    line->Draw(&line_drawer, false, 1);
    ASSERT_EQ(line_drawer.primitives.size(), 1u);
    EXPECT_EQ(line_drawer.primitives[0].vertices[0].color.alpha, 1.0f);
    auto strip = read<T3DPolyline>("<POLYLINE><TRANSPARENCY>0.5</TRANSPARENCY>" + v(0, 0, 0) + v(1, 1, 1) +
                                   v(2, 0, 2) + "</POLYLINE>");
    shape_recorder strip_drawer;
    strip->Draw(&strip_drawer, false, 1);
    ASSERT_EQ(strip_drawer.primitives.size(), 1u);
    EXPECT_EQ(strip_drawer.primitives[0].mode, gl_enum::line_strip);
    // The third vertex is checked, so the transparency must reach the whole strip and not just its
    // start.
    EXPECT_EQ(strip_drawer.primitives[0].vertices[2].color.alpha, 0.5f);
}

TEST_F(FlatObjects, HeightCubeFaces)
{
    auto cube = read<T3DHeightCube>("<HT_CUBE><HEIGHT>3</HEIGHT>" + rectangle() + "</HT_CUBE>");
    shape_recorder drawer;
    cube->Draw(&drawer, false, 0);
    ASSERT_EQ(drawer.primitives.size(), 1u);
    const auto& q = drawer.primitives[0].vertices;
    // Six faces of four corners in one primitive: 0 to 3 the top, 4 to 7 the bottom, then the four
    // sides from 8 on. The indices below rely on this order.
    ASSERT_EQ(q.size(), 24u);
    // Rectangle corners in file order X, Y, Z: (0,0,0) (4,0,0) (4,2,0) (0,2,0)
    // lie at elevation 0; the top at 3 facing up, the bottom facing down.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q[i].position.y, 3);
        EXPECT_EQ(q[i].normal.y, 1);
        EXPECT_EQ(q[4 + i].position.y, 0);
        EXPECT_EQ(q[4 + i].normal.y, -1);
    }
    // The bottom runs 1, 4, 3, 2.
    EXPECT_EQ(q[5].position.z, 2);
    // The south side (corners 1-2, northing 0) faces south; the east side
    // (corners 2-3, easting 4) faces east.
    EXPECT_EQ(q[8].normal.z, -1);
    EXPECT_EQ(q[8].position.z, 0);
    EXPECT_EQ(q[9].position.z, 0);
    // The last side fills places 20 to 23. Its third corner, at 22, is an upper one, so its
    // elevation is the base at 0 plus the height of 3.
    EXPECT_EQ(q[20].normal.x, 1);
    EXPECT_EQ(q[20].position.x, 4);
    EXPECT_EQ(q[22].position.y, 3);
    // The box takes in the top.
    EXPECT_EQ(g_load_extent.elevation_max, 3);
}

TEST_F(FlatObjects, PolygonAndTriangleNormalsFaceTheSameWay)
{
    // A square in the horizontal plane, corners counter-clockwise on the map.
    auto polygon = read<T3DPolygon>("<POLYGON>" + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, 0) + v(0, 1, 0) + "</POLYGON>");
    auto triangle = read<T3DTriangle>("<TRIANGLE>" + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, 0) + "</TRIANGLE>");
    ASSERT_EQ(polygon->Normals.size(), 4u);
    for (const TVector3f& n : polygon->Normals) {
        // The size is checked without the sign here, since only the relation between the two signs
        // is fixed, and that is compared at the end.
        EXPECT_NEAR(std::fabs(n.y), 1, 1e-6);
        EXPECT_EQ(n.y, polygon->Normals[0].y);  // every vertex alike
    }
    EXPECT_NEAR(std::fabs(triangle->Normal.y), 1, 1e-6);
    // The triangle's normal is that of (second, first, third): the
    // opposite turn of the polygon's (previous, this, next).
    EXPECT_EQ(triangle->Normal.y, -polygon->Normals[0].y);
}

TEST_F(FlatObjects, BitmapOutlineTexturesAndContexts)
{
    // The mask colour is the magenta that fills the test picture, so nearly the whole image has to
    // become see-through.
    auto bitmap = read<T3DBitmap>("<BITMAP><MASK_COLOR Enabled=\"y\" Red=\"255\" Green=\"0\" Blue=\"255\"/>"
                                  "<BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>");
    ASSERT_FALSE(bitmap->Invalid);
    // 300 x 200 becomes 512 x 256; the mask colour is see-through.
    EXPECT_EQ(bitmap->TextureWidth, 512);
    EXPECT_EQ(bitmap->TextureHeight, 256);
    EXPECT_EQ(bitmap->MaskColor, 0xFF00FF);
    EXPECT_EQ(qAlpha(bitmap->Texture.pixel(300, 100)), 0);

    // Dragged: the blue-grey outline only.
    shape_recorder outline;
    bitmap->Draw(&outline, true, 0);
    ASSERT_EQ(outline.primitives.size(), 1u);
    EXPECT_EQ(outline.primitives[0].mode, gl_enum::line_loop);
    EXPECT_EQ(outline.primitives[0].vertices.size(), 4u);
    EXPECT_EQ(outline.primitives[0].vertices[0].color.blue, 0.8f);
    // The outline needs no texture, so dragging a picture that has not been drawn before must not
    // upload one.
    EXPECT_EQ(log_.uploads, 0);

    // Drawn: one upload for any number of frames, again in a new context.
    for (int frame = 0; frame < 3; ++frame) {
        shape_recorder drawer;
        bitmap->Draw(&drawer, false, 0);
        ASSERT_EQ(drawer.primitives.size(), 1u);
        EXPECT_EQ(drawer.primitives[0].mode, gl_enum::polygon);
    }
    // Three frames share one texture object. Generating or uploading once per frame would show up
    // here as 3.
    EXPECT_EQ(log_.generated, 1);
    EXPECT_EQ(log_.uploads, 1);
    EXPECT_EQ(log_.last_width, 512);
    // Texture names are valid only in the context that made them. After the change the picture
    // must ask for a new name and send its image again, which brings both counts to 2.
    flat_context_changed();
    shape_recorder again;
    bitmap->Draw(&again, false, 0);
    EXPECT_EQ(log_.generated, 2);
    EXPECT_EQ(log_.uploads, 2);
    // Texture coordinates (s, 1 - t), (0, 1 - t), (0, 1), (s, 1).
    ASSERT_GE(log_.coords.size(), 4u);
    // The log runs on over all draws, so its first four entries belong to the first textured
    // frame.
    const std::vector<std::pair<double, double>> first(log_.coords.begin(), log_.coords.begin() + 4);
    // S and T are taken from the object, so this checks which corner gets which coordinate and not
    // how the two values are worked out.
    const double s = bitmap->S, t = bitmap->T;
    EXPECT_EQ(first, (std::vector<std::pair<double, double>>{{s, 1 - t}, {0, 1 - t}, {0, 1}, {s, 1}}));

    // Off screen with a smaller texture limit: the image made for it, the
    // screen's image back afterwards.
    set_max_texture_size(128);
    // The limit of 128 is below the 512 of the screen's texture, so the off-screen draw has to
    // upload a smaller image. The flag and the limit are set back before the width is checked
    // again.
    flat_view().off_screen = true;
    shape_recorder off;
    bitmap->Draw(&off, false, 0);
    EXPECT_EQ(log_.last_width, 128);
    flat_view().off_screen = false;
    set_max_texture_size(1024);
    EXPECT_EQ(bitmap->TextureWidth, 512);
    shape_recorder back;
    bitmap->Draw(&back, false, 0);
    // The width of 512 in the log shows that the screen's image was uploaded again and the reduced
    // one did not stay in use.
    EXPECT_EQ(log_.last_width, 512);

    // A freed picture's texture object goes at the next picture's draw in
    // its own context, never in another.
    const unsigned name = bitmap->texture_name();
    bitmap.reset();
    // Freeing the object makes no OpenGL call, because its context need not be current at that
    // moment. The name waits until another picture is drawn.
    EXPECT_TRUE(log_.deleted.empty());
    auto other = read<T3DBitmap>("<BITMAP><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>");
    shape_recorder other_drawer;
    other->Draw(&other_drawer, false, 0);
    EXPECT_EQ(log_.deleted, std::vector<unsigned>{name});
    const unsigned other_name = other->texture_name();
    other.reset();
    flat_context_changed();
    auto third = read<T3DBitmap>("<BITMAP><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>");
    shape_recorder third_drawer;
    third->Draw(&third_drawer, false, 0);
    // The list must not have grown. In the new context the same number may stand for another
    // picture's texture, and deleting it would remove that one.
    EXPECT_EQ(log_.deleted, std::vector<unsigned>{name});  // other_name belonged to the old context
    // Shows that the second picture really held a texture, without which the check above would
    // prove nothing.
    EXPECT_NE(other_name, 0u);

    // An image that does not load: invalid, drawn as outline, kept.
    test_env::write_file(folder_ + "/broken.bmp", "BM not an image");
    // The file exists but can't be decoded. That is a different case from a missing file, for
    // which GoodWhenRules expects the element to be turned down.
    auto broken = read<T3DBitmap>("<BITMAP><BITMAP_NAME>broken.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>");
    EXPECT_TRUE(broken->Invalid);
    shape_recorder broken_drawer;
    broken->Draw(&broken_drawer, false, 0);
    ASSERT_EQ(broken_drawer.primitives.size(), 1u);
    EXPECT_EQ(broken_drawer.primitives[0].mode, gl_enum::line_loop);
}

TEST_F(FlatObjects, BillboardOrderAndQuad)
{
    bool good = false;
    auto board = read<T3DBillboard>("<BILLBOARD><BITMAP_NAME>pic.bmp</BITMAP_NAME><WIDTH>2</WIDTH>" + v(5, 5, 0) +
                                        v(5, 5, 10) + "</BILLBOARD>",
                                    &good);
    ASSERT_TRUE(good);
    // The lower point came first: stored swapped.
    EXPECT_EQ(board->Upper.y, 10);
    // The two points are sorted by elevation, so the order in the file does not matter and the
    // quad is never upside down.
    EXPECT_EQ(board->Lower.y, 0);
    flat_view().horizontal_scale = 0.5;
    // The model-view matrix moves by (1, 2, 3).
    log_.modelview[12] = 1;
    // The quad is built in eye space so that it faces the viewer, which is why its corners depend
    // on the model-view matrix.
    log_.modelview[13] = 2;
    log_.modelview[14] = 3;
    shape_recorder drawer;
    board->Draw(&drawer, false, 0);
    ASSERT_EQ(drawer.primitives.size(), 1u);
    // Both points have easting 5 and northing 5. Moved by (1, 2, 3), the middle lies at x 6 and z
    // 8, and the elevations 10 and 0 become 12 and 2. The half width of 0.5 then gives 5.5 and
    // 6.5.
    const auto& q = drawer.primitives[0].vertices;
    ASSERT_EQ(q.size(), 4u);
    // Half width 2 x 0.5 / 2 along the eye's x: upper left, upper right,
    // lower right, lower left.
    const double expected[4][3] = {{5.5, 12, 8}, {6.5, 12, 8}, {6.5, 2, 8}, {5.5, 2, 8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(q[i].position.x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(q[i].position.y, expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(q[i].position.z, expected[i][2]) << i;
    }
    const double s = board->S, t = board->T;
    // The last four entries belong to the draw just made. They begin at the upper left, unlike the
    // bitmap's, which begin with s.
    const std::vector<std::pair<double, double>> coords(log_.coords.end() - 4, log_.coords.end());
    EXPECT_EQ(coords, (std::vector<std::pair<double, double>>{{0, 1 - t}, {s, 1 - t}, {s, 1}, {0, 1}}));
}

TEST_F(FlatObjects, BitmapTextItemsAndLeaderLines)
{
    std::vector<std::string> drawn;
    // Stands in for the drawing of the letters and notes the caption with its size, which shows
    // that the font's size of 14 reaches each item.
    flat_text_hooks().draw_bitmap = [&drawn](const std::string&, int size, const std::string& text, const TColor4f&,
                                             const TVertex3d&) { drawn.push_back(text + "/" + std::to_string(size)); };
    const std::string font = "<FONT><NAME>Arial</NAME><SIZE>14</SIZE><COLOR Red=\"0\" Green=\"0\" Blue=\"255\"/></FONT>";
    // The first item has a second vertex for its leader line and a colour of its own. The other
    // two have neither, so they show what is used instead.
    const std::string items = "<TEXT_DATA>" + v(0, 0, 10) + v(0, 0, 0) +
                              "<COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/><CAPTION>a</CAPTION></TEXT_DATA>"
                              "<TEXT_DATA>" + v(1, 0, 10) + "<CAPTION>b</CAPTION></TEXT_DATA>"
                              "<TEXT_DATA>" + v(2, 0, 10) + "<CAPTION>c</CAPTION></TEXT_DATA>";
    // Leader lines off: all three captions, all three written back.
    auto plain = read<TBmpText>("<BMPTEXT>" + font + "<LEADER_LINES Enabled=\"n\"/>" + items + "</BMPTEXT>");
    ASSERT_EQ(plain->Items.size(), 3u);
    EXPECT_EQ(gl_color_to_rgb(plain->Items[1].rec.color), 0xFF0000);  // the font colour by default
    shape_recorder none;
    plain->Draw(&none, false, 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"a/14", "b/14", "c/14"}));
    EXPECT_TRUE(none.primitives.empty());

    scene_document doc;
    // WriteXML adds its element below the node it is given, so a small document with a GROUP as
    // its root is made to receive it.
    xmlDoc* out = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* root = xmlNewNode(nullptr, BAD_CAST "GROUP");
    xmlDocSetRootElement(out, root);
    plain->WriteXML(root);
    int written = 0;
    // The root's first child is the written BMPTEXT, and its children are searched for the items.
    // Blank text nodes are left out by the type check.
    for (xmlNode* c = root->children->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == "TEXT_DATA")
            ++written;
    xmlFreeDoc(out);
    EXPECT_EQ(written, 3);

    // Leader lines on: pairs of text and anchor; one segment per pair from
    // the anchor to the text in the text's colour.
    drawn.clear();
    auto leaders = read<TBmpText>("<BMPTEXT>" + font + "<LEADER_LINES Enabled=\"y\"/>" + items + "</BMPTEXT>");
    // With leader lines on, each caption is followed by an item for its anchor: texts at 0, 2 and
    // 4, anchors at 1, 3 and 5.
    ASSERT_EQ(leaders->Items.size(), 6u);
    EXPECT_EQ(leaders->Items[1].caption, "");
    EXPECT_EQ(leaders->Items[1].rec.position.y, 0);   // the anchor
    EXPECT_EQ(leaders->Items[3].rec.position.y, 10);  // no second vertex: the text's own
    shape_recorder segments;
    leaders->Draw(&segments, false, 0);
    // The anchors have empty captions and are not drawn as text, so six items still give three
    // calls.
    EXPECT_EQ(drawn.size(), 3u);
    // The second and third captions have no anchor of their own. They still give a segment, which
    // begins and ends at the same point.
    ASSERT_EQ(segments.primitives.size(), 3u);
    EXPECT_EQ(segments.primitives[0].vertices[0].position.y, 0);
    EXPECT_EQ(segments.primitives[0].vertices[1].position.y, 10);
    // Red is the first item's own colour; the font's blue would have given 0.
    EXPECT_EQ(segments.primitives[0].vertices[0].color.red, 1.0f);
}

TEST_F(FlatObjects, ExtrudedTextSkipsDragsAndDrawsWireLetters)
{
    std::vector<float> scales;
    // Letters go out through this hook, so the drawer can be null in both draws below.
    flat_text_hooks().draw_extruded = [&scales](const std::string&, float, const std::string&, const TColor4f&,
                                                const TVertex3d&, float scale, float, float) {
        scales.push_back(scale);
    };
    auto text = read<T3DText>("<TEXT><FILL_TYPE Fill_Type=\"ftWire\"/><TEXT_ITEM>" + v(0, 0, 0) +
                              "<SCALER>2</SCALER><AZIMUTH>0</AZIMUTH><PLUNGE>0</PLUNGE><CAPTION>x</CAPTION>"
                              "</TEXT_ITEM></TEXT>");
    ASSERT_TRUE(text->Wire);
    text->ScaleFactor = 1.5f;
    // The second argument marks a drag. Nothing may reach the hook while it is true.
    text->Draw(nullptr, true, 0);
    EXPECT_TRUE(scales.empty());
    text->Draw(nullptr, false, 0);
    // The item's own scaler of 2 times the object's factor of 1.5 gives 3.
    EXPECT_EQ(scales, std::vector<float>{3.0f});
}

TEST_F(FlatObjects, EveryFlatKindSurvivesASaveCheckedByXmllint)
{
    // The scene code is pointed at the same DTD that xmllint checks the saved file against below.
    scene_hooks().dtd_file = scene_test::source_dtd();
    const std::string col = "<COLOR Red=\"0\" Green=\"128\" Blue=\"255\"/>";
    // One element of each flat kind, in the order of the kinds list below. Some carry what a save
    // could easily lose: a LINES switched off, a missing elevation in the TRI_LIST, a
    // transparency, a clipped area and a billboard with its lower point first.
    const std::string body =
        "<V3D><GROUP Name=\"Data\" Enabled=\"y\">"
        "<INFO>just a note</INFO>"
        "<LINE Enabled=\"y\"><NAME>line</NAME>" + col + "<LINE_WIDTH>2</LINE_WIDTH>" + v(0, 0, 0) + v(1, 1, 1) + "</LINE>"
        "<POLYLINE Enabled=\"y\"><NAME>pl</NAME>" + v(0, 0, 0) + v(1, 0, 0) + v(2, 1, 0) + "</POLYLINE>"
        "<LINES Enabled=\"n\"><NAME>ls</NAME>" + v(0, 0, 0) + v(1, 0, 0) + v(2, 0, 0) + v(3, 0, 0) + "</LINES>"
        "<POLYGON Enabled=\"y\"><NAME>pg</NAME><TRANSPARENCY>0.25</TRANSPARENCY>" + v(0, 0, 0) + v(1, 0, 0) +
        v(1, 1, 0) + "</POLYGON>"
        "<TRIANGLE Enabled=\"y\"><NAME>tr</NAME>" + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, 0) + "</TRIANGLE>"
        "<TRI_LIST Enabled=\"y\"><NAME>tl</NAME>" + v(0, 0, 0) + v(1, 0, 0) + v(1, 1, -1e27) + v(2, 1, 0) + "</TRI_LIST>"
        "<HT_CUBE Enabled=\"y\"><NAME>hc</NAME><HEIGHT>7</HEIGHT>" + rectangle() + "</HT_CUBE>"
        "<TEXT Enabled=\"y\"><NAME>tx</NAME><FONT><NAME>Liberation Sans</NAME></FONT><THICKNESS>0.5</THICKNESS>"
        "<TEXT_ITEM>" + v(3, 3, 3) + "<SCALER>2</SCALER><AZIMUTH>45</AZIMUTH><PLUNGE>10</PLUNGE><CAPTION>hello</CAPTION>"
        "</TEXT_ITEM></TEXT>"
        "<BMPTEXT Enabled=\"y\"><NAME>bt</NAME><FONT><NAME>Arial</NAME><SIZE>12</SIZE></FONT>"
        "<TEXT_DATA>" + v(1, 2, 3) + "<CAPTION>label</CAPTION></TEXT_DATA></BMPTEXT>"
        "<BITMAP Enabled=\"y\"><NAME>bm</NAME><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() + "</BITMAP>"
        "<CLIP_BITMAP Enabled=\"y\"><NAME>cb</NAME><BITMAP_NAME>pic.bmp</BITMAP_NAME>" + rectangle() +
        "<PIXELS LEFT=\"10\" TOP=\"20\" RIGHT=\"110\" BOTTOM=\"70\"/></CLIP_BITMAP>"
        "<BILLBOARD Enabled=\"y\"><NAME>bb</NAME><BITMAP_NAME>pic.bmp</BITMAP_NAME><WIDTH>3</WIDTH>" + v(9, 9, 0) +
        v(9, 9, 4) + "</BILLBOARD>"
        "</GROUP></V3D>";
    const std::string file = folder_ + "/flat.xml";
    test_env::write_file(file, "<?xml version=\"1.0\"?>\n<!DOCTYPE V3D SYSTEM \"V.dtd\">\n" + body + "\n");
    message_scope messages;
    scene_document scene;
    // The result is an error that counts as false when the load went well.
    ASSERT_FALSE(scene_xml_reader(scene).LoadXMLScene(file, false));
    const auto names = [](const scene_document& s) {
        std::vector<std::string> list;
        // The top group's objects lie directly below the Data node.
        for (const auto& child : s.tree.data_node().children) list.push_back(kind_element_name(child->object->Kind));
        return list;
    };
    const std::vector<std::string> kinds = {"INFO",    "LINE",    "POLYLINE", "LINES",  "POLYGON",     "TRIANGLE",
                                            "TRI_LIST", "HT_CUBE", "TEXT",     "BMPTEXT", "BITMAP", "CLIP_BITMAP",
                                            "BILLBOARD"};
    // Stops here if an element was lost or moved, since the checks further down pick the objects
    // by index.
    ASSERT_EQ(names(scene), kinds);

    const std::string saved = folder_ + "/saved.xml";
    ASSERT_FALSE(save_xml_scene(scene, saved));
    // xmllint stays silent about a valid file with --noout, and the shell then prints its exit
    // status. One comparison therefore catches both a message and a failing status.
    const std::string lint = test_env::command_output("xmllint --noout --nonet --dtdvalid '" + scene_test::source_dtd() +
                                                      "' '" + saved + "' 2>&1; echo status $?");
    EXPECT_EQ(lint, "status 0\n");

    // The saved file is read into a second, empty scene, so nothing from the first can hide a
    // value the writer left out.
    scene_document again;
    ASSERT_FALSE(scene_xml_reader(again).LoadXMLScene(saved, false));
    ASSERT_EQ(names(again), kinds);
    const auto& objects = again.tree.data_node().children;
    // A note has no shape to show. Its text becomes the node's text, and the node has no check
    // box.
    EXPECT_EQ(objects[0]->text, "just a note");
    EXPECT_FALSE(objects[0]->show_check_box);
    EXPECT_FALSE(objects[3]->checked);
    const auto& line = static_cast<const T3DLine&>(*objects[1]->object);
    // Blue 255, green 128 and red 0 give 0xFF8000, as red is the lowest byte.
    EXPECT_EQ(gl_color_to_rgb(line.Color), 0xFF8000);
    EXPECT_EQ(line.LineWidth, 2);
    EXPECT_EQ(static_cast<const T3DPolygon&>(*objects[4]->object).Transparency, 0.25);
    // The marker for a missing elevation has to survive writing and reading. As an ordinary number
    // it would put a hole's vertex far below the scene.
    EXPECT_TRUE(is_null_elevation(static_cast<const T3DTriangleList&>(*objects[6]->object).Vertices[2].y));
    EXPECT_EQ(static_cast<const T3DHeightCube&>(*objects[7]->object).Height, 7);
    const auto& text = static_cast<const T3DText&>(*objects[8]->object);
    EXPECT_EQ(text.FontName, "Liberation Sans");
    EXPECT_EQ(text.Depth, 0.5f);
    EXPECT_EQ(text.Items.at(0).rec.azimuth, 45);
    EXPECT_EQ(text.Items.at(0).rec.scaler, 2);
    EXPECT_EQ(static_cast<const TBmpText&>(*objects[9]->object).FontSize, 12);
    const auto& clip = static_cast<const T3DBitmapClipped&>(*objects[11]->object);
    // The clipped area runs from 10 to 110 and from 20 to 70. Its 100 pixels of width, not the
    // picture's 300, decide the texture size.
    EXPECT_EQ(clip.Right, 110);
    EXPECT_EQ(clip.TextureWidth, 128);  // 100 x 50 pixels cut out
    const auto& board = static_cast<const T3DBillboard&>(*objects[12]->object);
    EXPECT_EQ(board.Width, 3);
    // The upper point is still the one at 4 after the save, although the original file gave the
    // lower one first.
    EXPECT_EQ(board.Upper.y, 4);
    // Neither the loads nor the save may have shown a message. The text behind the check is
    // evaluated only when it fails, so the first entry is read only if there is one.
    EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
}

} // namespace
