// Extruded and bitmap fonts as display lists.
#include "viewer/window/ui/gl_fonts.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <deque>

#include "viewer/window/ui/offscreen_tiles.h"

namespace {

// Windows-1252 0x80 to 0x9F; 0 where the code page defines nothing.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The character of a Windows-1252 byte; 0 when it has none.
char16_t cp1252_character(uint8_t byte)
{
    // Outside 0x80 to 0x9F a byte equals its Unicode code point. Byte 0x80 takes entry 0, U+20AC,
    // while 0x81 takes entry 1 and gives 0. Byte 0 gives 0 as well, so callers treat it as having
    // no glyph.
    if (byte >= 0x80 && byte <= 0x9F) return cp1252_high[byte - 0x80];
    return byte;
}

QFont make_font(const std::string& face, double pixel_size)
{
    QFont font(QString::fromStdString(viewer_font_family(face)));
    // Qt refuses a pixel size of zero or less, so tiny sizes are held at 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Collects the GLU tessellator's triangles of one face.
struct tess_collector {
    std::vector<TVertex3d>* out = nullptr;
    double z = 0;
    // GLU keeps the pointers it is given to these points. A deque leaves its elements in place
    // when it grows at the end; a vector would move them and leave the pointers dangling.
    std::deque<std::array<double, 3>> combined;
};

// Nothing is needed at the start of a primitive: with an edge-flag callback registered GLU sends
// only separate triangles, so the vertices can be collected as one flat run of threes.
void GLAPIENTRY tess_begin(GLenum, void*) {}
void GLAPIENTRY tess_edge(GLboolean, void*) {}
void GLAPIENTRY tess_end(void*) {}
void GLAPIENTRY tess_vertex(void* vertex, void* data)
{
    // The vertex pointer is the one given to gluTessVertex or made by tess_combine. Its own z is
    // ignored in favour of the collector's, so the same flat contours serve both faces.
    auto* collector = static_cast<tess_collector*>(data);
    const auto* p = static_cast<const double*>(vertex);
    collector->out->push_back({p[0], p[1], collector->z});
}
void GLAPIENTRY tess_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
{
    // GLU calls this where contours cross or points coincide and a new vertex is needed. The
    // returned pointer later arrives in tess_vertex, so the point has to outlive this call.
    auto* collector = static_cast<tess_collector*>(data);
    collector->combined.push_back({coords[0], coords[1], coords[2]});
    *out = collector->combined.back().data();
}

// The filled contours as triangles at height z (non-zero winding, as the
// outlines of a face are filled).
void tessellate_contours(const std::vector<std::vector<std::array<double, 3>>>& contours, double z,
                         std::vector<TVertex3d>& out)
{
    GLUtesselator* tess = gluNewTess();
    // Without a tessellator the output is left as it was, and the glyph has no filled face.
    if (tess == nullptr) return;
    tess_collector collector;
    collector.out = &out;
    collector.z = z;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(tess_begin));
    // An edge-flag callback makes the tessellator send separate triangles.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(tess_edge));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(tess_vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(tess_end));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(tess_combine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // A fixed normal spares GLU from guessing the plane and makes the triangles counter-clockwise
    // seen from +z. extruded_glyph relies on that when it turns the back face.
    gluTessNormal(tess, 0, 0, 1);
    // The tessellator keeps pointers to the coordinates until the end.
    std::vector<std::vector<std::array<double, 3>>> points = contours;
    gluTessBeginPolygon(tess, &collector);
    for (auto& contour : points) {
        gluTessBeginContour(tess);
        // The first pointer is the position, the second the data handed back to tess_vertex; here
        // both are the same point.
        for (auto& p : contour) gluTessVertex(tess, p.data(), p.data());
        gluTessEndContour(tess);
    }
    // GLU may hold back its output until this call, so the collector and the copied points must
    // still be alive here.
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
}

// The pointer serves only as an identity to compare with a font's stored context; it is never
// dereferenced.
const void* current_context() { return QOpenGLContext::currentContext(); }

void emit_triangles(const std::vector<TVertex3d>& triangles, const TVertex3d& normal)
{
    glNormal3d(normal.x, normal.y, normal.z);
    for (const TVertex3d& p : triangles) glVertex3d(p.x, p.y, p.z);
}

} // namespace

std::string viewer_font_family(const std::string& face)
{
    // Case and outer blanks are ignored in the comparison, so " arial " also gives Liberation
    // Sans. A name without a match is returned as it came, blanks included.
    const QString name = QString::fromStdString(face).trimmed();
    if (name.compare("Arial", Qt::CaseInsensitive) == 0) return "Liberation Sans";
    if (name.compare("Times New Roman", Qt::CaseInsensitive) == 0) return "Liberation Serif";
    if (name.compare("Courier New", Qt::CaseInsensitive) == 0) return "Liberation Mono";
    return face;
}

std::string utf8_to_cp1252_bytes(const std::string& text)
{
    const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string bytes;
    bytes.reserve(text.size());
    // Going by whole code points makes a surrogate pair count as one character, so each character
    // yields exactly one byte.
    for (const char32_t c : decoded.toUcs4()) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        // The position in the table gives the byte: U+2014 stands at index 23 and becomes 0x80 +
        // 23 = 0x97.
        const auto* hit = std::find(std::begin(cp1252_high), std::end(cp1252_high), static_cast<char16_t>(c));
        bytes.push_back(hit != std::end(cp1252_high) && c != 0 ? static_cast<char>(0x80 + (hit - cp1252_high))
                                                                : '?');
    }
    return bytes;
}

glyph_mesh extruded_glyph(const std::string& face, uint8_t byte, double depth)
{
    // Outlines taken at a large size and scaled to em units, so that the
    // curves are flattened finely.
    constexpr double em = 120.0;
    glyph_mesh mesh;
    const QFont font = make_font(face, em);
    const char16_t character = cp1252_character(byte);
    // A byte without a character returns an empty mesh with advance 0, so its list neither draws
    // nor moves.
    if (character == 0) return mesh;
    const QString text = QString(QChar(character));
    mesh.advance = QFontMetricsF(font).horizontalAdvance(text) / em;
    QPainterPath path;
    path.addText(0, 0, font, text);
    std::vector<std::vector<std::array<double, 3>>> contours;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        std::vector<std::array<double, 3>> contour;
        for (const QPointF& p : polygon) {
            // Qt's y axis points down and the scene's up, hence the sign. A point (60, -90)
            // becomes (0.5, 0.75) in em units.
            const std::array<double, 3> point{p.x() / em, -p.y() / em, 0.0};
            // Repeated points would give edges of no length, which have no normal.
            if (!contour.empty() && contour.back() == point) continue;
            contour.push_back(point);
        }
        // A closed outline repeats its first point at the end. It is dropped because the wall loop
        // closes the contour itself.
        if (contour.size() > 1 && contour.front() == contour.back()) contour.pop_back();
        if (contour.size() >= 3) contours.push_back(std::move(contour));
    }
    // A blank ends here: no triangles, but its advance is already set and still spaces the text.
    if (contours.empty()) return mesh;
    tessellate_contours(contours, 0.0, mesh.front);
    tessellate_contours(contours, -depth, mesh.back);
    // The back face is seen from behind: its triangles turn the other way.
    for (size_t i = 0; i + 2 < mesh.back.size(); i += 3) std::swap(mesh.back[i + 1], mesh.back[i + 2]);
    for (const auto& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const auto& p = contour[i];
            // The index wraps, so the last point is joined to the first.
            const auto& q = contour[(i + 1) % contour.size()];
            const double dx = q[0] - p[0], dy = q[1] - p[1];
            const double length = std::hypot(dx, dy);
            if (length == 0) continue;
            // The normal lies to the right of the direction from p to q, seen from the front: an
            // edge from (0, 0) to (1, 0) gives (0, -1, 0).
            const TVertex3d normal{dy / length, -dx / length, 0};
            const TVertex3d p0{p[0], p[1], 0}, q0{q[0], q[1], 0}, p1{p[0], p[1], -depth}, q1{q[0], q[1], -depth};
            // Each edge makes two triangles, wound to agree with the normal. Six vertices go with
            // two normals, and TGLFont::BuildLists counts on that ratio.
            mesh.sides.insert(mesh.sides.end(), {p0, p1, q1, p0, q1, q0});
            mesh.side_normals.insert(mesh.side_normals.end(), {normal, normal});
        }
    }
    return mesh;
}

glyph_bitmap bitmap_glyph(const std::string& face, int cell_height, uint8_t byte)
{
    glyph_bitmap glyph;
    // The cell height holds ascent and descent; the font is asked for by
    // its character height.
    const QFontMetricsF probe(make_font(face, 100));
    // Measured at 100 pixels to find the cell height per em. If ascent and descent add up to 115,
    // the ratio is 1.15 and a cell of 23 pixels asks for a font of 20.
    const double cell_per_em = (probe.ascent() + probe.descent()) / 100.0;
    const QFont font = make_font(face, cell_height / (cell_per_em > 0 ? cell_per_em : 1.0));
    const char16_t character = cp1252_character(byte);
    if (character == 0) return glyph;
    const QString text = QString(QChar(character));
    const QFontMetricsF metrics(font);
    glyph.advance = static_cast<float>(metrics.horizontalAdvance(text));
    const QRectF box = metrics.tightBoundingRect(text);
    // A blank keeps its advance but has no size and no bits; build_bitmap_font_lists handles that
    // case.
    if (box.isEmpty()) return glyph;
    const int left = static_cast<int>(std::floor(box.left()));
    const int top = static_cast<int>(std::floor(box.top()));
    // Rounding outwards and adding one leaves room for soft edges: a box from 0.6 to 7.2 gives
    // left 0 and width 9.
    glyph.width = static_cast<int>(std::ceil(box.right())) - left + 1;
    glyph.height = static_cast<int>(std::ceil(box.bottom())) - top + 1;
    QImage image(glyph.width, glyph.height, QImage::Format_Grayscale8);
    image.fill(0);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Shifted so that the box's top left corner falls on pixel (0, 0).
        painter.drawText(QPointF(-left, -top), text);
    }
    // The bitmap's origin: left of the glyph box and below the baseline.
    glyph.x_origin = static_cast<float>(-left);
    // Top is negative above the baseline. With top -9 and height 12 the origin is 3, so three rows
    // lie below the baseline.
    glyph.y_origin = static_cast<float>(top + glyph.height);
    const int row_bytes = (glyph.width + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(row_bytes) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        // The image is stored from the top and glBitmap reads from the bottom, so the rows are
        // taken in reverse.
        const uchar* line = image.constScanLine(glyph.height - 1 - y);
        // Pixels at half brightness or more become set bits. Column 10 goes to byte 1 of its row
        // with mask 0x20.
        for (int x = 0; x < glyph.width; ++x)
            if (line[x] >= 128) glyph.bits[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    return glyph;
}

float& main_window_font_scale()
{
    // One value shared by reference. TGLBmpFont reads it only while building, so lists already
    // made keep their size when it changes.
    static float scale = 1.0f;
    return scale;
}

// ---- TGLFont ----

TGLFont::TGLFont(const std::string& face, float depth) : face_(face), depth_(depth) { BuildLists(); }

TGLFont::~TGLFont() { DeleteLists(); }

void TGLFont::BuildLists()
{
    // Noted before anything can fail. Without a current context no lists are made, and the first
    // Draw in one builds them.
    context_ = current_context();
    if (context_ == nullptr) return;
    first_list_ = glGenLists(256);
    if (first_list_ == 0) return;
    ++builds_;
    // The lists hold the face at a character height of 12 pixels in em
    // units; each ends by moving on by the glyph's advance.
    for (int c = 0; c < 256; ++c) {
        glNewList(first_list_ + c, GL_COMPILE);
        // List 255 is created but left empty, so that byte draws nothing and does not advance.
        if (c < 255) {
            const glyph_mesh mesh = extruded_glyph(face_, static_cast<uint8_t>(c), depth_);
            glBegin(GL_TRIANGLES);
            emit_triangles(mesh.front, {0, 0, 1});
            emit_triangles(mesh.back, {0, 0, -1});
            for (size_t t = 0; t < mesh.side_normals.size(); ++t) {
                const TVertex3d& n = mesh.side_normals[t];
                glNormal3d(n.x, n.y, n.z);
                for (int k = 0; k < 3; ++k) {
                    const TVertex3d& p = mesh.sides[3 * t + k];
                    glVertex3d(p.x, p.y, p.z);
                }
            }
            glEnd();
            // The move stays in the matrix after the list ends, which places the next glyph.
            // Draw's push and pop of the matrix undo the sum of these moves.
            glTranslated(mesh.advance, 0, 0);
        }
        glEndList();
    }
}

void TGLFont::DeleteLists()
{
    // A list name means something only in the context that made it; elsewhere the same number may
    // belong to other lists. In that case the name is merely forgotten.
    if (first_list_ != 0 && context_ != nullptr && context_ == current_context()) glDeleteLists(first_list_, 256);
    first_list_ = 0;
}

void TGLFont::Draw(const std::string& text, const TColor4f& colour, double x, double y, double z, float scale,
                   float angle1, float angle2)
{
    if (text.empty()) return;
    if (current_context() == nullptr) return;
    // Covers a font made without a context, one whose context was replaced and one whose last
    // build failed.
    if (context_ != current_context() || first_list_ == 0) {
        DeleteLists();
        BuildLists();
    }
    if (first_list_ == 0) return;
    const std::string bytes = utf8_to_cp1252_bytes(text);
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    glPushMatrix();
    // A vertex meets these calls in reverse order: the turn about y, the turn about z, the
    // scaling, then the move to (x, y, z).
    glTranslated(x, y, z);
    glScalef(scale, scale, scale);
    // The smallest nonzero float is about 1e-45, so among finite angles only an exact 0 is
    // skipped.
    if (std::fabs(angle1) > 1e-300) glRotatef(angle1, 0, 0, 1);
    if (std::fabs(angle2) > 1e-300) glRotatef(angle2, 0, 1, 0);
    // Saves the list base, so that other users of display lists find theirs unchanged.
    glPushAttrib(GL_LIST_BIT);
    glListBase(first_list_);
    // Each byte is added to the list base, so "A" (65) calls list first_list_ + 65. The unsigned
    // type keeps bytes above 127 from counting as negative.
    glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
    glPopAttrib();
    glPopMatrix();
}

// ---- TGLBmpFont ----

unsigned build_bitmap_font_lists(const std::string& face, int cell_height)
{
    if (current_context() == nullptr) return 0;
    const unsigned first = glGenLists(94);
    if (first == 0) return 0;
    // Glyph rows are packed to whole bytes. With the default alignment of 4, OpenGL would skip
    // bytes between rows and shear the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int c = 32; c <= 125; ++c) {
        const glyph_bitmap glyph = bitmap_glyph(face, cell_height, static_cast<uint8_t>(c));
        glNewList(first + (c - 32), GL_COMPILE);
        // An empty glyph (the blank) still moves the raster position; it
        // gets one byte of pixels, as a list cannot keep a missing image.
        static const uint8_t no_pixels = 0;
        // The bits are copied into the list as it is compiled, so the glyph may go at the end of
        // the loop step.
        glBitmap(glyph.width, glyph.height, glyph.x_origin, glyph.y_origin, glyph.advance, 0,
                 glyph.bits.empty() ? &no_pixels : glyph.bits.data());
        glEndList();
    }
    return first;
}

void draw_bitmap_font_text(unsigned first_list, const std::string& text, const TColor4f& colour, double x, double y,
                           double z)
{
    if (text.empty() || first_list == 0) return;
    const std::string bytes = utf8_to_cp1252_bytes(text);
    // The colour has to precede the raster position: glBitmap uses the colour that was current
    // when the position was set.
    glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
    glPushMatrix();
    picture_raster_pos(x, y, z);
    glPushAttrib(GL_LIST_BIT);
    // The lists start at character 32, so the base is moved back by that much: "A" (65) reaches
    // first_list + 33.
    glListBase(first_list - 32);
    glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
    glPopAttrib();
    glPopMatrix();
}

TGLBmpFont::TGLBmpFont(const std::string& face, int size) : face_(face), size_(size) { BuildLists(); }

TGLBmpFont::~TGLBmpFont() { DeleteLists(); }

void TGLBmpFont::BuildLists()
{
    context_ = current_context();
    if (context_ == nullptr) return;
    // A size of 12 at font scale 2.0 gives a cell of 24 pixels; the cell is held to at least 1
    // below.
    const int cell = static_cast<int>(std::lround(size_ * main_window_font_scale()));
    first_list_ = build_bitmap_font_lists(face_, std::max(cell, 1));
    if (first_list_ != 0) ++builds_;
}

void TGLBmpFont::DeleteLists()
{
    // As in TGLFont, names are given back only in the context that made them; the count must match
    // the 94 generated.
    if (first_list_ != 0 && context_ != nullptr && context_ == current_context()) glDeleteLists(first_list_, 94);
    first_list_ = 0;
}

void TGLBmpFont::Draw(const std::string& text, const TColor4f& colour, double x, double y, double z)
{
    if (text.empty()) return;
    if (current_context() == nullptr) return;
    // A failed rebuild leaves the name 0, and draw_bitmap_font_text then draws nothing.
    if (context_ != current_context() || first_list_ == 0) {
        DeleteLists();
        BuildLists();
    }
    draw_bitmap_font_text(first_list_, text, colour, x, y, z);
}
