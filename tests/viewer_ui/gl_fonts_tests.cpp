// The 3D fonts: glyph meshes from the face's outlines (areas against the
// outlines' own shoelace areas, the face's published advance widths),
// glyph bitmaps, the Windows-1252 bytes of captions, and the display
// lists in real rendering contexts (built once per context).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLExtraFunctions>
#include <QOpenGLContext>
#include <QPainterPath>
#include <cmath>
#include <memory>

#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/window/ui/gl_fonts.h"
#include "viewer/window/vector_geometry.h"

namespace {

double mesh_area(const std::vector<TVertex3d>& triangles)
{
    double area = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        area += triangle_area(triangles[i], triangles[i + 1], triangles[i + 2]);
    return area;
}

// The filled area of the glyph by the outlines' signed areas (non-zero
// winding of a simple glyph: the holes turn the other way).
double outline_area(uint8_t byte)
{
    QFont font(QString::fromStdString(viewer_font_family("Arial")));
    font.setPixelSize(120);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, QString(QChar(char16_t(byte))));
    double signed_sum = 0;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        double a = 0;
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF& p = polygon[i];
            const QPointF& q = polygon[(i + 1) % polygon.size()];
            a += p.x() * q.y() - q.x() * p.y();
        }
        signed_sum += a / 2;
    }
    return std::fabs(signed_sum) / (120.0 * 120.0);
}

TEST(ViewerFonts, ExtrudedGlyphFacesAndWalls)
{
    for (uint8_t byte : {uint8_t('I'), uint8_t('O'), uint8_t('B'), uint8_t('8')}) {
        const glyph_mesh mesh = extruded_glyph("Arial", byte, 0.25);
        ASSERT_FALSE(mesh.front.empty()) << byte;
        // Holes stay open: the tessellated area is the outlines' area.
        const double expected = outline_area(byte);
        EXPECT_NEAR(mesh_area(mesh.front), expected, expected * 0.01) << byte;
        EXPECT_NEAR(mesh_area(mesh.back), expected, expected * 0.01) << byte;
        for (const TVertex3d& p : mesh.front) EXPECT_EQ(p.z, 0.0);
        for (const TVertex3d& p : mesh.back) EXPECT_EQ(p.z, -0.25);
        ASSERT_EQ(mesh.sides.size(), mesh.side_normals.size() * 3);
        for (const TVertex3d& n : mesh.side_normals) {
            EXPECT_NEAR(vector_length(n), 1.0, 1e-9);
            EXPECT_EQ(n.z, 0.0);
        }
        // The front faces look along +z, the back faces along -z.
        for (size_t t = 0; t + 2 < mesh.front.size(); t += 3) {
            if (triangle_area(mesh.front[t], mesh.front[t + 1], mesh.front[t + 2]) < 1e-9) continue;
            EXPECT_GT(triangle_normal(mesh.front[t], mesh.front[t + 1], mesh.front[t + 2]).z, 0.99);
            EXPECT_LT(triangle_normal(mesh.back[t], mesh.back[t + 1], mesh.back[t + 2]).z, -0.99);
        }
    }
    // Em units: a capital of the face stands 1409 units of 2048 above the
    // baseline.
    const glyph_mesh i = extruded_glyph("Arial", 'I', 0.1);
    double top = -1e9, bottom = 1e9;
    for (const TVertex3d& p : i.front) {
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
    }
    EXPECT_NEAR(top, 1409.0 / 2048, 0.01);
    EXPECT_NEAR(bottom, 0.0, 0.01);
}

TEST(ViewerFonts, AdvancesFollowTheFacesMetrics)
{
    // Advance widths of the bold face in units of 2048 an em: I 569,
    // W 1933, space 569.
    EXPECT_NEAR(extruded_glyph("Arial", 'I', 0.1).advance, 569.0 / 2048, 0.005);
    EXPECT_NEAR(extruded_glyph("Arial", 'W', 0.1).advance, 1933.0 / 2048, 0.005);
    const glyph_mesh space = extruded_glyph("Arial", ' ', 0.1);
    EXPECT_TRUE(space.front.empty());
    EXPECT_NEAR(space.advance, 569.0 / 2048, 0.005);
    // A byte the code page leaves undefined has no glyph.
    EXPECT_EQ(extruded_glyph("Arial", 0x81, 0.1).advance, 0.0);
}

TEST(ViewerFonts, CaptionsBecomeWindows1252Bytes)
{
    EXPECT_EQ(utf8_to_cp1252_bytes("Ab 1"), "Ab 1");
    EXPECT_EQ(utf8_to_cp1252_bytes("\xC3\xA9"), "\xE9");   // e acute
    EXPECT_EQ(utf8_to_cp1252_bytes("\xE2\x82\xAC"), "\x80"); // euro sign
    EXPECT_EQ(utf8_to_cp1252_bytes("\xC2\xB0"), "\xB0");   // degree sign
    EXPECT_EQ(utf8_to_cp1252_bytes("\xE4\xB8\xAD"), "?");   // not in the code page
    EXPECT_EQ(viewer_font_family("arial"), "Liberation Sans");
    EXPECT_EQ(viewer_font_family("Verdana"), "Verdana");
}

TEST(ViewerFonts, BitmapGlyphs)
{
    const glyph_bitmap i = bitmap_glyph("Arial", 20, 'I');
    ASSERT_GT(i.width, 0);
    ASSERT_GT(i.height, 10);
    EXPECT_LE(i.height, 20);
    EXPECT_EQ(i.bits.size(), static_cast<size_t>((i.width + 7) / 8 * i.height));
    // The upright bar of I: the bottom row holds set bits, the glyph
    // stands on the baseline (origin at its bottom).
    int set = 0;
    for (uint8_t b : i.bits) set += __builtin_popcount(b);
    EXPECT_GT(set, i.height * 2);
    EXPECT_NEAR(i.y_origin, 0.0, 1.0);
    EXPECT_GT(i.advance, i.width - 2);
    // A bigger cell gives a bigger glyph.
    EXPECT_GT(bitmap_glyph("Arial", 40, 'I').height, i.height * 3 / 2);
    const glyph_bitmap space = bitmap_glyph("Arial", 20, ' ');
    EXPECT_TRUE(space.bits.empty());
    EXPECT_GT(space.advance, 0);
}

// A rendering context of its own on an off-screen surface.
struct test_context {
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool make()
    {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        return context.create() && context.makeCurrent(&surface);
    }
};

TEST(ViewerFontLists, BuiltOncePerContext)
{
    SKIP_WITHOUT_GL();
    auto first = std::make_unique<test_context>();
    ASSERT_TRUE(first->make());
    TGLBmpFont labels("Arial", 20);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    TGLFont outlines("Arial", 0.1f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(labels.builds(), 1);
    EXPECT_EQ(outlines.builds(), 1);
    ASSERT_NE(labels.first_list(), 0u);
    EXPECT_TRUE(glIsList(labels.first_list() + ('A' - 32)));
    EXPECT_TRUE(glIsList(outlines.first_list() + 'A'));
    // Empty text: nothing happens, not even a rebuild.
    labels.Draw("", {1, 0, 0, 1}, 0, 0, 0);
    outlines.Draw("", {1, 0, 0, 1}, 0, 0, 0, 1, 0, 0);
    labels.Draw("North", {1, 0, 0, 1}, 0, 0, 0);
    outlines.Draw("North", {1, 0, 0, 1}, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(labels.builds(), 1);
    EXPECT_EQ(outlines.builds(), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Another context (as the off-screen renderer's): the first draw there
    // builds the lists again, later draws reuse them.
    test_context second;
    ASSERT_TRUE(second.make());
    labels.Draw("East", {0, 0, 0, 1}, 0, 0, 0);
    labels.Draw("West", {0, 0, 0, 1}, 0, 0, 0);
    EXPECT_EQ(labels.builds(), 2);
    EXPECT_TRUE(glIsList(labels.first_list() + ('E' - 32)));
    outlines.Draw("East", {0, 0, 0, 1}, 0, 0, 0, 2, 30, 45);
    outlines.Draw("West", {0, 0, 0, 1}, 0, 0, 0, 2, 30, 45);
    EXPECT_EQ(outlines.builds(), 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    second.context.doneCurrent();
}

TEST(ViewerFontLists, BitmapTextLandsOnTheRasterPosition)
{
    SKIP_WITHOUT_GL();
    test_context gl;
    ASSERT_TRUE(gl.make());
    // A small framebuffer of our own to read back.
    GLuint fbo = 0, colour = 0;
    auto* f = gl.context.extraFunctions();
    f->glGenFramebuffers(1, &fbo);
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f->glGenRenderbuffers(1, &colour);
    f->glBindRenderbuffer(GL_RENDERBUFFER, colour);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_EQ(f->glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, 64, 64);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TGLBmpFont font("Arial", 20);
    // The raster position at the left edge, half-way up.
    font.Draw("II", {1, 0, 0, 1}, -1.0, 0.0, 0.0);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int red_below = 0, red_above = 0, red_right = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &pixels[(y * 64 + x) * 4];
            if (p[0] > 200 && p[1] < 50) {
                if (y < 32) ++red_below;
                else ++red_above;
                if (x > 30) ++red_right;
            }
        }
    EXPECT_GT(red_above, 20);
    EXPECT_EQ(red_below, 0);
    EXPECT_EQ(red_right, 0);
    f->glDeleteFramebuffers(1, &fbo);
    f->glDeleteRenderbuffers(1, &colour);
}

} // namespace
