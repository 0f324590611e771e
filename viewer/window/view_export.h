#pragma once
// Pictures and prints of the 3D view larger than the screen: the layout
// of the tiles that the view is rendered in, the page layout of a print,
// saving the assembled picture, and the frame capture's pixel handling.
#include <cstdint>
#include <string>
#include <vector>

class QImage;

// The tiles of an output picture. The tile size is the output size halved
// until it fits the largest viewport; the counts round up, so that the
// last column and row may be narrower than a tile and are clipped to the
// output. The normalised view square [-1, 1] x [-1, 1] maps onto the
// whole output, so an output of another aspect than the view stretches it.
struct tile_layout {
    int width = 0, height = 0;            // the output
    int tile_width = 0, tile_height = 0;  // the viewport of every tile
    int across = 0, down = 0;
    int covered_width() const { return tile_width * across; }
    int covered_height() const { return tile_height * down; }
    int count() const { return across * down; }
};

// False when the width or height is not positive (or the viewport limit
// is not).
bool layout_tiles(int width, int height, int max_viewport_width, int max_viewport_height, tile_layout& layout);

// One tile, numbered 1, 2, ... column by column, columns from the left and
// rows from the top.
struct view_tile {
    int number = 0;
    int column = 0, row = 0;        // from 1
    int x = 0, y = 0;               // its top-left pixel in the output (rows top-down)
    int width = 0, height = 0;      // the part of it inside the output
    // The tile is rendered margin pixels larger on every side, so that
    // nothing is clipped at its own edges; only its inside is kept.
    int margin = 0;
    int rendered_width = 0, rendered_height = 0;  // the tile's size and two margins
    // The orthographic box of the rendered viewport (the tile's full
    // viewport and the margin around it) in the view square.
    double left = 0, right = 0, bottom = 0, top = 0;
};
// Every box edge is the view square's coordinate of one pixel line of the
// output, worked out from that line's number alone, so that neighbouring
// tiles meet on the same value and every tile has the output's pixel scale.
std::vector<view_tile> tile_walk(const tile_layout& layout, int margin = 0);

// The picture that a frame is drawn for while tiles are rendered: its
// size and where the current tile's framebuffer lies in it. What the view
// sizes or places in window pixels (the orientation tripod, bitmap texts,
// legends) takes the picture from here rather than from the tile's own
// viewport, so that every tile draws its part of one picture.
struct picture_tile_frame {
    bool active = false;
    int picture_width = 0, picture_height = 0;
    // The framebuffer's bottom-left corner in the picture's pixels,
    // counted from the picture's bottom-left corner.
    int origin_x = 0, origin_y = 0;
};
picture_tile_frame& current_picture_tile();

// The near and far planes of one orthographic box that has the same depth
// scale and direction as the panel's projection applied twice (near n and
// far f): (f - n)^2 / 4 and its negative.
void single_ortho_depth(double panel_near, double panel_far, double& near_plane, double& far_plane);

// The page of a print. The page keeps the view's aspect; the render
// resolution is the printer's larger resolution halved until it is no
// more than the quality; tiles are halved until they fit the viewport.
struct print_layout {
    int page_width = 0, page_height = 0;      // printer pixels used
    int render_resolution = 0;                // dots per inch rendered
    int tile_width = 0, tile_height = 0;      // rendered pixels
    int across = 0, down = 0;
    int printed_tile_width = 0, printed_tile_height = 0;  // printer pixels
    double font_scale = 1;
};
// False when a size or resolution is not positive.
bool layout_print(int printable_width, int printable_height, int dpi_x, int dpi_y, int view_width, int view_height,
                  int quality, int max_viewport_width, int max_viewport_height, int screen_pixels_per_inch,
                  print_layout& layout);

// The kinds of picture export and their values (the Exports settings).
enum class view_image_kind { bmp, jpeg, png, tiff };
struct view_image_settings {
    view_image_kind kind = view_image_kind::bmp;
    int bmp_format = 6;            // 6: 24 bits a pixel, 7: 32 bits
    int jpeg_quality = 80;
    bool png_progressive = false;
    bool png_transparent = false;
    int32_t png_transparent_colour = 0;  // packed RGB, red in the low byte
    int png_compression = 0;
    int tiff_compression = 1;      // 0 none, 1 PackBits
    int tiff_colour_format = 5;    // 2 grey, 3 16 colours, 4 256 colours, 5 true colour
};
// Saves the assembled picture (rows top-down); errors are thrown as
// std::runtime_error.
void save_view_image(const QImage& picture, const std::string& file, const view_image_settings& settings);

// The width a frame capture reads: the view's width reduced until three
// times it is a multiple of 4.
int capture_width(int view_width);
// A BMP file image of 24-bit pixels read bottom-up as red, green, blue
// (what glReadPixels gives with pack alignment 4): red and blue exchanged,
// the 54-byte headers before them.
std::string bmp_file_image(const std::vector<unsigned char>& rgb_rows, int width, int height);
