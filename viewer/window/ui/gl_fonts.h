#pragma once
// Text in the 3D view as OpenGL display lists, one list per character:
// TGLFont extrudes the outlines of a face (text that is part of the scene
// and turns with it), TGLBmpFont draws glyph bitmaps at a raster position
// (screen-aligned labels at a 3D point). A text is drawn by calling one
// list per byte; texts reach the lists as Windows-1252 bytes.
//
// The glyph shapes come from the face's outlines through QPainterPath,
// tessellated with the GLU tessellator, and from glyphs drawn with
// QPainter; both need the GUI application. The lists belong to the
// rendering context they were built in: a draw in another context builds
// them again there.
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/window/draw_base.h"

class QFont;

// The face a font name asks for on this machine: the metric-compatible
// Liberation faces stand in for Arial, Times New Roman and Courier New.
std::string viewer_font_family(const std::string& face);
// UTF-8 text as Windows-1252 bytes; a character the code page lacks
// becomes "?".
std::string utf8_to_cp1252_bytes(const std::string& text);

// One extruded glyph in em units (the character height is 1): the front
// face at z = 0, the back face at z = -depth, the side walls between; all
// as separate triangles (three vertices each) with one normal a triangle.
struct glyph_mesh {
    std::vector<TVertex3d> front;
    std::vector<TVertex3d> back;
    std::vector<TVertex3d> sides;
    std::vector<TVertex3d> side_normals;
    double advance = 0;
};
// The glyph of a Windows-1252 byte, bold, from the face.
glyph_mesh extruded_glyph(const std::string& face, uint8_t byte, double depth);

// One glyph bitmap as glBitmap takes it: rows from the bottom, each row
// padded to whole bytes (unpack alignment 1), the most significant bit
// leftmost.
struct glyph_bitmap {
    int width = 0;
    int height = 0;
    float x_origin = 0;
    float y_origin = 0;
    float advance = 0;
    std::vector<uint8_t> bits;
};
// The glyph of a Windows-1252 byte, bold, in a cell of that many pixels.
glyph_bitmap bitmap_glyph(const std::string& face, int cell_height, uint8_t byte);

// The main window's font scale: 1.0 for the screen; the off-screen
// renderer may change it while it renders.
float& main_window_font_scale();

class TGLFont {
public:
    TGLFont(const std::string& face, float depth);
    ~TGLFont();
    TGLFont(const TGLFont&) = delete;
    TGLFont& operator=(const TGLFont&) = delete;

    // 256 lists in the current context: outline glyphs of the characters 0
    // to 254, character height 12 pixels, bold.
    void BuildLists();
    void DeleteLists();
    // The text at (x, y, z), scaled, turned by angle 1 about (0, 0, 1) and
    // then angle 2 about (0, 1, 0) (degrees); empty text draws nothing.
    void Draw(const std::string& text, const TColor4f& colour, double x, double y, double z, float scale,
              float angle1, float angle2);

    const std::string& face() const { return face_; }
    float depth() const { return depth_; }
    unsigned first_list() const { return first_list_; }
    // How many times the lists were built (tests).
    int builds() const { return builds_; }

private:
    std::string face_;
    float depth_;
    unsigned first_list_ = 0;
    const void* context_ = nullptr;
    int builds_ = 0;
};

class TGLBmpFont {
public:
    TGLBmpFont(const std::string& face, int size);
    ~TGLBmpFont();
    TGLBmpFont(const TGLBmpFont&) = delete;
    TGLBmpFont& operator=(const TGLBmpFont&) = delete;

    // 94 lists in the current context for the characters 32 to 125; the
    // cell height is the size times the main window's font scale.
    void BuildLists();
    void DeleteLists();
    // The text at the raster position (x, y, z); empty text draws nothing.
    void Draw(const std::string& text, const TColor4f& colour, double x, double y, double z);

    const std::string& face() const { return face_; }
    int size() const { return size_; }
    unsigned first_list() const { return first_list_; }
    int builds() const { return builds_; }

private:
    std::string face_;
    int size_;
    unsigned first_list_ = 0;
    const void* context_ = nullptr;
    int builds_ = 0;
};

// Builds 94 bitmap lists for the characters 32 to 125 in the current
// context; the first list's name, 0 when none could be made. The
// window's direction labels use their own lists made this way.
unsigned build_bitmap_font_lists(const std::string& face, int cell_height);
// Calls one list per byte from list base first_list - 32 at the raster
// position, in the colour.
void draw_bitmap_font_text(unsigned first_list, const std::string& text, const TColor4f& colour, double x, double y,
                           double z);
