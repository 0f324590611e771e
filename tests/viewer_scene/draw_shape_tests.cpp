// The shapefile export back-end: what each primitive mode collects, as
// pyshp and ogrinfo read the files, and the export of an isosurface, a
// cylinder set and a solid flat grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/message_box.h"
#include "tests/support/test_env.h"
#include "viewer/scene/draw_shape.h"
#include "viewer/scene/scene_document.h"
#include "viewer/scene/scene_object.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/tag_text_reader.h"

namespace fs = std::filesystem;

namespace {

class DrawShape : public ::testing::Test {
protected:
    void SetUp() override { folder_ = test_env::make_folder("draw_shape"); }
    void TearDown() override { test_env::reset_services(); }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};

// pyshp's view of a shapefile: per shape its type, point count, whether
// the ring is closed, its points (x y z) and its record.
std::string pyshp(const std::string& base)
{
    const std::string script =
        "import shapefile,sys\n"
        "r=shapefile.Reader(sys.argv[1])\n"
        "for s,rec in zip(r.shapes(),r.records()):\n"
        "  p=s.points; z=s.z\n"
        "  print(s.shapeType,len(p),p[0]==p[-1] and z[0]==z[-1],' '.join('%g,%g,%g'%(a[0],a[1],c) for a,c in zip(p,z)),"
        "rec[0],'%g'%rec[1])\n";
    test_env::write_file(base + ".py", script);
    return test_env::command_output("/usr/bin/python3 '" + base + ".py' '" + base + "' 2>&1");
}

void vertices(TDrawShape& d, int n)
{
    // Vertex k at easting k, elevation 10 k, northing 100 + k.
    for (int k = 0; k < n; ++k) d.Vertex3d(k, 10.0 * k, 100 + k);
}

} // namespace

TEST_F(DrawShape, EachModeCollectsItsTriangles)
{
    struct mode_case {
        const char* name;
        uint32_t mode;
        int vertices;
        bool colour;
        std::string expected;  // pyshp's lines
    };
    const mode_case cases[] = {
        // Seven separate vertices: two triangles, the last vertex dropped;
        // no colour call gives "None" and 0.
        {"triangles", gl_enum::triangles, 7, false,
         "15 4 True 0,100,0 1,101,10 2,102,20 0,100,0 None 0\n"
         "15 4 True 3,103,30 4,104,40 5,105,50 3,103,30 None 0\n"},
        // A strip of five: each vertex replaces the oldest.
        {"strip", gl_enum::triangle_strip, 5, true,
         "15 4 True 0,100,0 1,101,10 2,102,20 0,100,0 Cube 2.5\n"
         "15 4 True 3,103,30 1,101,10 2,102,20 3,103,30 Cube 2.5\n"
         "15 4 True 3,103,30 4,104,40 2,102,20 3,103,30 Cube 2.5\n"},
        // A fan of five: every triangle keeps the centre.
        {"fan", gl_enum::triangle_fan, 5, true,
         "15 4 True 0,100,0 1,101,10 2,102,20 0,100,0 Cube 2.5\n"
         "15 4 True 0,100,0 3,103,30 2,102,20 0,100,0 Cube 2.5\n"
         "15 4 True 0,100,0 3,103,30 4,104,40 0,100,0 Cube 2.5\n"},
        {"lines", gl_enum::lines, 6, true, ""},
        {"points", gl_enum::points, 6, true, ""},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = path(c.name);
        {
            TDrawShape d(base + ".shp");
            ASSERT_FALSE(d.creation_error());
            d.SetObjectName("Cube");
            d.Begin(c.mode);
            if (c.colour) d.Color4f(1, 0, 0, 1, 2.5);
            vertices(d, c.vertices);
            d.End();
            ASSERT_FALSE(d.Finish());
        }
        EXPECT_EQ(pyshp(base), c.expected);
    }
}

TEST_F(DrawShape, AnExistingExportIsReplacedAndTheNameKeepsItsCase)
{
    const std::string base = path("Iso Layer");
    for (int round = 0; round < 2; ++round) {
        TDrawShape d(base + ".shp");
        d.Begin(gl_enum::triangles);
        vertices(d, round == 0 ? 9 : 3);
        d.End();
        ASSERT_FALSE(d.Finish());
    }
    EXPECT_TRUE(fs::exists(base + ".shx"));
    EXPECT_TRUE(fs::exists(base + ".dbf"));
    const std::string info = test_env::command_output("ogrinfo -ro -al -so '" + base + ".shp' 2>&1");
    EXPECT_NE(info.find("Feature Count: 1\n"), std::string::npos) << info;
}

TEST_F(DrawShape, IsosurfaceCylindersAndSolidFlatGridExport)
{
    // 3 x 2 x 2 model with values i + j + 2k, a 3 x 2 grid with values 1
    // to 6, and two cylinders.
    std::string model = "0\n20\n10\n2\n0\n5\n5\n1\n-4\n0\n4\n1\n";
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 2; ++i) model += std::to_string(i + j + 2 * k) + "\n";
    test_env::write_file(path("block.mod"), model);
    test_env::write_file(path("small.grd"), "0\n0\n2\n1\n10\n5\n1\n2\n3\n4\n5\n6\n");
    test_env::write_file(
        path("export.v3d"),
        "<ISOSURFACE> <ON> Shell\r\n\t\"block.mod\"\r\n\t1\r\n\t2\r\n\t0\r\n\t\"\"\r\n\t0\r\n\t5\r\n\tN\r\n\t2.5\r\n"
        "\t65280\r\n\t1\r\n\t1\r\n\t</ISOSURFACE>\r\n"
        "<RBORING> <ON> Wells\r\n\tY\r\n\t255\t0\t0\t0\t0\t0\t-10\t1\r\n\t255\t5\t5\t0\t5\t5\t-8\t0.5\r\n\t</RBORING>\r\n"
        "<FLATGRID> <ON> Flat\r\n\t\"small.grd\"\r\n\t1\r\n\t0\r\n\t\"\"\r\n\t1\r\n\t6\r\n\tN\r\n\tN\r\n\t0\r\n"
        "\t0\r\n\t255\r\n\t1\r\n\t-12.5\r\n\t2\r\n\t1\r\n\t</FLATGRID>\r\n");
    scene_document scene;
    message_scope messages;
    ASSERT_FALSE(TV3DFile(scene).Load(path("export.v3d"), 0));
    ASSERT_TRUE(messages.questions.empty()) << messages.questions.front().text;
    const auto& data = scene.tree.data_node().children;
    ASSERT_EQ(data.size(), 3u);

    const std::vector<scene_node*> chosen = shape_export_candidates(scene.tree.data_node());
    ASSERT_EQ(chosen.size(), 3u);
    // Every object adds triangles.
    std::vector<int> counts;
    for (size_t k = 0; k < chosen.size(); ++k) {
        TDrawShape d(path("one.shp"));
        chosen[k]->object->Draw(&d, false, 0);
        counts.push_back(d.ShapeCount());
        EXPECT_GT(counts.back(), 0) << chosen[k]->text;
    }
    ASSERT_FALSE(export_scene_shapes(path("scene.shp"), chosen));
    counts.push_back(counts[0] + counts[1] + counts[2]);
    const std::string info = test_env::command_output("ogrinfo -ro -al -so '" + path("scene.shp") + "' 2>&1");
    EXPECT_NE(info.find("Geometry: 3D Polygon\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Feature Count: " + std::to_string(counts[3]) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("MODEL_NAME: String (20.0)"), std::string::npos) << info;
    EXPECT_NE(info.find("VALUE: Real (20.9)"), std::string::npos) << info;

    // Each object's rows carry its name (the flat grid names none itself,
    // and takes its node's); the flat grid lies at its
    // elevation, the isosurface's values are its level.
    const std::string rows = test_env::command_output(
        "/usr/bin/python3 -c \"import shapefile,sys\n"
        "r=shapefile.Reader(sys.argv[1])\n"
        "names=sorted(set(x[0] for x in r.records()))\n"
        "print(names)\n"
        "print(all(len(s.points)==4 and s.points[0]==s.points[3] for s in r.shapes()))\n"
        "flat=[s for s,x in zip(r.shapes(),r.records()) if x[0]=='Flat']\n"
        "print(len(flat)>0 and all(z==-12.5 for s in flat for z in s.z))\n"
        "print(sorted(set(x[1] for x in r.records() if x[0]=='Shell')))\" '" +
        path("scene") + "' 2>&1");
    EXPECT_EQ(rows, "['Flat', 'Shell', 'Wells']\nTrue\nTrue\n[2.5]\n");
}
