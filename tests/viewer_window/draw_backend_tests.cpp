// The drawing back-end: the recording back-end's lines for a small
// sequence, the empty defaults, the screen back-end's one OpenGL call per
// operation (through a table of fake entry points that log what OpenGL
// would receive), the entry-point lookup and the colour conversions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/viewer_window/recording_drawer.h"
#include "viewer/window/draw_base.h"
#include "viewer/window/draw_gl.h"

namespace {

using draw_test::hex;
using draw_test::real;
using draw_test::single;

using lines = std::vector<std::string>;

// What the fake OpenGL entry points received, one line per call.
lines g_calls;

// The fakes take the same parameters as the OpenGL functions they stand for, because they are
// called through pointers of those types. Each line is the recording back-end's line with the
// OpenGL name in front, so both lists can be read side by side.
void fake_push(unsigned int mask) { g_calls.push_back("glPushAttrib " + hex(mask)); }
void fake_pop() { g_calls.push_back("glPopAttrib"); }
void fake_shade(unsigned int mode) { g_calls.push_back("glShadeModel " + hex(mode)); }
void fake_polygon(unsigned int face, unsigned int mode) { g_calls.push_back("glPolygonMode " + hex(face) + " " + hex(mode)); }
void fake_width(float w) { g_calls.push_back("glLineWidth " + single(w)); }
void fake_begin(unsigned int mode) { g_calls.push_back("glBegin " + std::to_string(mode)); }
void fake_end() { g_calls.push_back("glEnd"); }
void fake_normal3fv(const float* v) { g_calls.push_back("glNormal3fv " + single(v[0]) + " " + single(v[1]) + " " + single(v[2])); }
// Doubles are written by real and floats by single, so a value that passed through the wrong
// precision shows up in its digits.
void fake_normal3dv(const double* v) { g_calls.push_back("glNormal3dv " + real(v[0]) + " " + real(v[1]) + " " + real(v[2])); }
void fake_color4f(float r, float g, float b, float a)
{
    g_calls.push_back("glColor4f " + single(r) + " " + single(g) + " " + single(b) + " " + single(a));
}
// Logs what the pointer leads to, not the address. The colour record must therefore hold red,
// green, blue and alpha as four floats in a row.
void fake_color4fv(const float* c)
{
    g_calls.push_back("glColor4fv " + single(c[0]) + " " + single(c[1]) + " " + single(c[2]) + " " + single(c[3]));
}
void fake_vertex3f(float x, float y, float z) { g_calls.push_back("glVertex3f " + single(x) + " " + single(y) + " " + single(z)); }
void fake_vertex3d(double x, double y, double z) { g_calls.push_back("glVertex3d " + real(x) + " " + real(y) + " " + real(z)); }
void fake_vertex3fv(const float* v) { g_calls.push_back("glVertex3fv " + single(v[0]) + " " + single(v[1]) + " " + single(v[2])); }
// Reads three doubles in a row, which is how a vertex record has to lie in memory to be passed
// without a copy.
void fake_vertex3dv(const double* v) { g_calls.push_back("glVertex3dv " + real(v[0]) + " " + real(v[1]) + " " + real(v[2])); }

// The map is built at the first call and kept, so lookups at any time see the same table. It needs
// an entry for every name the resolver asks for; a name without one is reported as missing and
// stops SetUp.
const std::map<std::string, void*>& fake_entry_points()
{
    static const std::map<std::string, void*> points = {
        {"glPushAttrib", reinterpret_cast<void*>(&fake_push)},
        {"glPopAttrib", reinterpret_cast<void*>(&fake_pop)},
        {"glShadeModel", reinterpret_cast<void*>(&fake_shade)},
        {"glPolygonMode", reinterpret_cast<void*>(&fake_polygon)},
        {"glLineWidth", reinterpret_cast<void*>(&fake_width)},
        {"glBegin", reinterpret_cast<void*>(&fake_begin)},
        {"glEnd", reinterpret_cast<void*>(&fake_end)},
        {"glNormal3fv", reinterpret_cast<void*>(&fake_normal3fv)},
        {"glNormal3dv", reinterpret_cast<void*>(&fake_normal3dv)},
        {"glColor4f", reinterpret_cast<void*>(&fake_color4f)},
        {"glColor4fv", reinterpret_cast<void*>(&fake_color4fv)},
        {"glVertex3f", reinterpret_cast<void*>(&fake_vertex3f)},
        {"glVertex3d", reinterpret_cast<void*>(&fake_vertex3d)},
        {"glVertex3fv", reinterpret_cast<void*>(&fake_vertex3fv)},
        {"glVertex3dv", reinterpret_cast<void*>(&fake_vertex3dv)},
    };
    return points;
}

// Answers as a driver's lookup would, with null for a name it does not know; the resolver sees a
// missing entry point by that null.
void* fake_lookup(const char* name)
{
    const auto it = fake_entry_points().find(name);
    return it == fake_entry_points().end() ? nullptr : it->second;
}

// The table of entry points and g_calls belong to the whole program. Each test starts with the
// fakes in place and an empty log, and leaves neither to the next one.
class DrawBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        // The resolver returns the names it could not find, so an empty list means that the whole
        // table is filled.
        ASSERT_TRUE(resolve_gl_immediate_functions(fake_lookup).empty());
    }
    void TearDown() override
    {
        // Takes the fakes out again, so that drawing in a later test does not write to this log.
        reset_gl_immediate_functions();
        g_calls.clear();
    }
};

// One call of every operation, in slot order, as a scene object would send
// a shaded, coloured triangle.
void send_every_operation(TDrawBase& drawer)
{
    // Most of the numbers are exact in binary, so their texts are short and do not depend on
    // rounding.
    const TVector3f up{0, 1, 0};
    const double tilted[] = {0.5, 0.25, -1};
    const TColor4f orange{1, 0.5f, 0, 0.75f};
    const float corner[] = {4, 5, 6};
    const TVertex3d apex{7.5, -2.5e6, 1e-3};
    // The bits are 0x8 and 0x40, joined to the 0x48 of the expected lines.
    drawer.PushAttrib(gl_enum::polygon_bit | gl_enum::lighting_bit);
    drawer.ShadeModel(gl_enum::smooth);
    drawer.PolygonMode(gl_enum::front_and_back, gl_enum::line);
    drawer.LineWidth(2.5f);
    drawer.SetObjectName("Surface 1");
    drawer.Begin(gl_enum::triangles);
    drawer.Normal3fv(&up);
    // The last argument is the data value behind the colour. The recording back-end writes it, the
    // screen back-end has no OpenGL argument to put it in.
    drawer.Color4f(0, 0, 1, 1, 12.5);
    drawer.Vertex3f(1, 2, 3);
    drawer.Normal3dv(tilted);
    drawer.Color4fv(&orange, -4);
    drawer.Vertex3fv(corner);
    // None of these has an exact double. At 17 digits 0.3 is written 0.29999999999999999, which
    // shows that the value came through as a double.
    drawer.Vertex3d(0.1, 0.2, 0.3);
    drawer.Vertex3dv(&apex);
    drawer.End();
    drawer.PopAttrib();
}

TEST_F(DrawBackend, RecordingBackEndWritesOneLinePerCall)
{
    draw_test::recording_drawer drawer;
    send_every_operation(drawer);
    const lines expected = {
        "PushAttrib 0x48",
        "ShadeModel 0x1D01",
        "PolygonMode 0x408 0x1B01",
        "LineWidth 2.5",
        "SetObjectName Surface 1",
        "Begin 4",
        "Normal3fv 0 1 0",
        "Color4f 0 0 1 1 value 12.5",
        "Vertex3f 1 2 3",
        "Normal3dv 0.5 0.25 -1",
        "Color4fv 1 0.5 0 0.75 value -4",
        "Vertex3fv 4 5 6",
        "Vertex3d 0.10000000000000001 0.20000000000000001 0.29999999999999999",
        "Vertex3dv 7.5 -2500000 0.001",
        "End",
        "PopAttrib",
    };
    // The whole lists are compared, so a missing, doubled or misplaced call fails as well as a
    // wrong argument.
    EXPECT_EQ(drawer.lines, expected);
    // Every operation reached the override: nothing went to OpenGL.
    EXPECT_TRUE(g_calls.empty());
}

// The base class can be used as it is: an operation without an override does nothing. The fakes
// are in the table here, so a call to OpenGL would be seen.
TEST_F(DrawBackend, BaseClassAcceptsEveryOperationAndProducesNothing)
{
    TDrawBase drawer;
    send_every_operation(drawer);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(DrawBackend, ScreenBackEndMakesTheMatchingOpenGLCall)
{
    TDrawGL drawer;
    send_every_operation(drawer);
    // SetObjectName makes no call, the colours' values are dropped; the
    // vertex, normal and colour records reach OpenGL as their components.
    const lines expected = {
        "glPushAttrib 0x48",
        "glShadeModel 0x1D01",
        "glPolygonMode 0x408 0x1B01",
        "glLineWidth 2.5",
        "glBegin 4",
        "glNormal3fv 0 1 0",
        "glColor4f 0 0 1 1",
        "glVertex3f 1 2 3",
        "glNormal3dv 0.5 0.25 -1",
        "glColor4fv 1 0.5 0 0.75",
        "glVertex3fv 4 5 6",
        "glVertex3d 0.10000000000000001 0.20000000000000001 0.29999999999999999",
        "glVertex3dv 7.5 -2500000 0.001",
        "glEnd",
        "glPopAttrib",
    };
    // The 16 operations give 15 lines, as the object name has no OpenGL counterpart.
    EXPECT_EQ(g_calls, expected);
}

// The same two colours are sent twice with different values and an added name; equal logs show
// that neither the values nor the name reach OpenGL.
TEST_F(DrawBackend, ScreenBackEndIgnoresNamesAndColourValues)
{
    TDrawGL drawer;
    const TColor4f grey{0.5f, 0.5f, 0.5f, 1};
    drawer.Color4f(0.25f, 0.5f, 0.75f, 1, 1.0);
    drawer.Color4fv(&grey, 1.0);
    // A copy, taken before the log is emptied for the second round.
    const lines with_one = g_calls;
    g_calls.clear();
    drawer.SetObjectName("Isosurface 3");
    drawer.Color4f(0.25f, 0.5f, 0.75f, 1, -1e27);
    drawer.Color4fv(&grey, 12345.678);
    EXPECT_EQ(g_calls, with_one);
}

TEST_F(DrawBackend, LookupTakesAllEntryPointsOrNone)
{
    // SetUp has already filled the table. It is emptied first, since otherwise the fakes from that
    // earlier lookup could still be reached.
    reset_gl_immediate_functions();
    // Two entry points missing: both named, the table keeps its empty
    // functions, so drawing makes no call and does not crash.
    const std::vector<std::string> missing = resolve_gl_immediate_functions([](const char* name) -> void* {
        // Made a string so that == compares the letters; on two char pointers it would compare
        // addresses.
        const std::string n = name;
        return n == "glBegin" || n == "glVertex3dv" ? nullptr : fake_lookup(name);
    });
    EXPECT_EQ(missing, (std::vector<std::string>{"glBegin", "glVertex3dv"}));
    TDrawGL drawer;
    send_every_operation(drawer);
    // The other 13 entry points were found and still stay unused. A half-filled table would send
    // vertices without the glBegin that has to come before them.
    EXPECT_TRUE(g_calls.empty());
    // Once all are found, the calls arrive.
    EXPECT_TRUE(resolve_gl_immediate_functions(fake_lookup).empty());
    // The drawer was made while the table was empty and now reaches the fakes, so it looks in the
    // table at each call and keeps no pointers of its own.
    drawer.Begin(gl_enum::triangle_strip);
    EXPECT_EQ(g_calls, (lines{"glBegin 5"}));
}

TEST(DrawColours, PackedAndFourSingles)
{
    // Red is the lowest byte of a packed colour and blue the third, the reverse of the usual
    // 0xRRGGBB reading.
    const TColor4f c = rgb_to_gl_color(0x00FF8000 | 0x33);   // red 0x33, green 0x80, blue 0xFF
    EXPECT_FLOAT_EQ(c.red, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.green, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.blue, 1.0f);
    EXPECT_FLOAT_EQ(c.alpha, 1.0f);
    // The low byte 0xFF is red, so blue is 0 although the top byte is 0x7F.
    EXPECT_EQ(rgb_to_gl_color(static_cast<int32_t>(0x7F0000FF)).blue, 0.0f);   // the top byte is no channel
    // Each channel is multiplied by 255, rounded and held to 0..255: 0.8 gives 204, or 0xCC, in
    // the middle byte. A NaN needs care because it passes no comparison and its conversion to an
    // integer is undefined; its channel has to come out as 0.
    struct row {
        TColor4f colour;
        int32_t packed;
    } rows[] = {
        {{1, 1, 0, 1}, 0x00FFFF},
        {{0, 0, 1, 0.2f}, 0xFF0000},                 // alpha is not packed
        {{0.5f, 0.5f, 0.5f, 1}, 0x808080},           // 127.5 to 128
        {{0.2f, 0.8f, 0.1f, 1}, 0x1ACC33},           // 51, 204 and 26 (0.1 as a single is 25.5000004 / 255)
        {{1.5f, -0.5f, 0, 1}, 0x0000FF},             // channels held to a byte
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 1}, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(gl_color_to_rgb(r.colour), r.packed) << r.colour.red << " " << r.colour.green << " " << r.colour.blue;
    // Packed to singles and back is exact, since n / 255 * 255 misses n by far less than the half
    // that rounding allows. The other way loses digits: 0.5 comes back as 128 / 255.
    for (int32_t packed : {0x000000, 0xFFFFFF, 0x123456, 0x00FF01})
        EXPECT_EQ(gl_color_to_rgb(rgb_to_gl_color(packed)), packed);
}

} // namespace
