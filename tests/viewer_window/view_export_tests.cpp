// Pictures and prints of the view: tile and page layouts by hand-worked
// cases, and the saved pictures as ImageMagick, tiffinfo and Qt read them.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>

#include "tests/support/test_env.h"
#include "viewer/window/view_export.h"

TEST(ViewTiles, Layouts)
{
    // The first three numbers are the input, with one viewport limit used for both directions; the
    // other four are the expected layout.
    struct layout_case {
        int width, height, max_viewport;
        int tile_width, tile_height, across, down;
    };
    // A side is halved, dropping any remainder, until it fits the limit, and the tile count is
    // then rounded up. So 4097 gives 2048, and since two tiles cover only 4096 pixels a third is
    // needed. A side equal to the limit fits as it is: 8192 is halved once to 4096. In the last
    // case 320 x 240 goes through 160 x 120 to 80 x 60, four tiles each way.
    const layout_case cases[] = {
        {1000, 800, 4096, 1000, 800, 1, 1},
        // Halved twice to 2500; the fifth column holds the last pixel.
        {10001, 8000, 4096, 2500, 4000, 5, 2},
        {8192, 4096, 4096, 4096, 4096, 2, 1},
        {4097, 100, 4096, 2048, 100, 3, 1},
        {320, 240, 100, 80, 60, 4, 4},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        tile_layout t;
        ASSERT_TRUE(layout_tiles(c.width, c.height, c.max_viewport, c.max_viewport, t));
        EXPECT_EQ(t.tile_width, c.tile_width);
        EXPECT_EQ(t.tile_height, c.tile_height);
        EXPECT_EQ(t.across, c.across);
        EXPECT_EQ(t.down, c.down);
        // Tiles may reach past the output but must not fall short: five of 2500 cover 12500 pixels
        // for a width of 10001.
        EXPECT_GE(t.covered_width(), c.width);
        EXPECT_GE(t.covered_height(), c.height);
    }
    tile_layout t;
    // A size of zero or less is refused by the return value.
    EXPECT_FALSE(layout_tiles(0, 800, 4096, 4096, t));
    EXPECT_FALSE(layout_tiles(1000, -1, 4096, 4096, t));
}

TEST(ViewTiles, TheWalkCoversTheOutputAtOneScale)
{
    tile_layout layout;
    ASSERT_TRUE(layout_tiles(10001, 8000, 4096, 4096, layout));
    const std::vector<view_tile> tiles = tile_walk(layout);
    // Five columns of two rows. Columns, rows and tile numbers count from 1, the vector from 0, so
    // tiles[9] is number 10.
    ASSERT_EQ(tiles.size(), 10u);
    // Column by column, rows from the top.
    EXPECT_EQ(tiles[1].column, 1);
    EXPECT_EQ(tiles[1].row, 2);
    EXPECT_EQ(tiles[1].y, 4000);
    EXPECT_EQ(tiles[9].number, 10);
    // Four full columns of 2500 pixels lie to its left, which leaves one pixel of the 10001.
    EXPECT_EQ(tiles[9].x, 10000);
    EXPECT_EQ(tiles[9].width, 1);  // the last column, clipped
    EXPECT_EQ(tiles[9].height, 4000);
    EXPECT_DOUBLE_EQ(tiles[0].left, -1);
    EXPECT_DOUBLE_EQ(tiles[0].top, 1);
    // The output's right edge is the view square's: pixel 10001 at x = 1.
    const view_tile& last = tiles[9];
    // The last tile's box still spans a full 2500 pixels and runs past x = 1. Only 1/2500 of it
    // belongs to the output, so the edge is found by scaling the box by width / tile_width.
    EXPECT_NEAR(last.left + (last.right - last.left) * last.width / layout.tile_width, 1, 1e-12);
    EXPECT_NEAR(tiles[1].bottom, -1, 1e-12);
    long pixels = 0;
    for (const view_tile& t : tiles) {
        pixels += static_cast<long>(t.width) * t.height;
        // Divided by the full tile width, not the clipped one, because the box isn't clipped. Each
        // pixel then spans the same share of the square in every tile, so the joined picture has
        // one scale.
        EXPECT_NEAR((t.right - t.left) / layout.tile_width, 2.0 / 10001, 1e-15);
        EXPECT_NEAR((t.top - t.bottom) / layout.tile_height, 2.0 / 8000, 1e-15);
    }
    // With the clipped sizes the areas add up to the output exactly; an overlap or a gap would
    // change the sum.
    EXPECT_EQ(pixels, 10001L * 8000);
}

TEST(ViewTiles, MarginsWidenEachBoxByWholePixelsAndNeighboursMeetExactly)
{
    tile_layout layout;
    // 1001 is halved to 500 and 250, 701 to 350 and 175. Four tiles would cover 1000 and 700, one
    // pixel short each way, hence the fifth.
    ASSERT_TRUE(layout_tiles(1001, 701, 300, 300, layout));  // 5 x 5 tiles of 250 x 175
    const std::vector<view_tile> plain = tile_walk(layout), widened = tile_walk(layout, 16);
    ASSERT_EQ(plain.size(), 25u);
    ASSERT_EQ(widened.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        const view_tile &p = plain[i], &m = widened[i];
        SCOPED_TRACE(p.number);
        EXPECT_EQ(m.number, p.number);
        // Position and width in the output stay those of the plain tile; the margin only enlarges
        // what is rendered around it.
        EXPECT_EQ(m.x, p.x);
        EXPECT_EQ(m.width, p.width);
        EXPECT_EQ(m.margin, 16);
        // The margin is added on both sides, so 250 becomes 282 and 175 becomes 207.
        EXPECT_EQ(m.rendered_width, 250 + 32);
        EXPECT_EQ(m.rendered_height, 175 + 32);
        // 16 pixels of the output (2 / 1001 and 2 / 701 of the square each).
        EXPECT_NEAR(p.left - m.left, 32.0 / 1001, 1e-15);
        EXPECT_NEAR(m.right - p.right, 32.0 / 1001, 1e-15);
        EXPECT_NEAR(m.top - p.top, 32.0 / 701, 1e-15);
        EXPECT_NEAR(p.bottom - m.bottom, 32.0 / 701, 1e-15);
        // The next tile down and the next across start on the same value.
        if (p.row < layout.down) EXPECT_EQ(plain[i + 1].top, p.bottom);
        // Tiles run down each column, so the neighbour across is layout.down entries further on.
        // The comparison is exact: edges that differed by a rounding error could leave a seam or
        // draw a line of pixels twice.
        if (p.column < layout.across) EXPECT_EQ(plain[i + layout.down].left, p.right);
    }
    EXPECT_EQ(plain[0].margin, 0);
    EXPECT_EQ(plain[0].rendered_width, 250);
}

TEST(ViewTiles, OneOrthoBoxHasThePanelsDoubledDepth)
{
    double n = 0, f = 0;
    // Both depths are results, set through the last two arguments. The near one comes out larger
    // than the far one.
    single_ortho_depth(-5, 5, n, f);
    EXPECT_DOUBLE_EQ(n, 25);
    EXPECT_DOUBLE_EQ(f, -25);
}

TEST(ViewPrint, PageLayouts)
{
    // Page size and resolution, view size, quality and viewport limit go in; the second row holds
    // the expected results.
    struct print_case {
        int page_w, page_h, dpi, view_w, view_h, quality, max_viewport;
        int used_w, used_h, resolution, tile_w, across, printed_w;
    };
    // In the first case 4800 across at 4:3 gives a height of 3600. Rendering at 300 for a 600 dpi
    // page needs 4800 * 300 / 600 = 2400 pixels, which fit one tile, and printing enlarges it
    // twofold to 4800. With a limit of 1024 the 2400 pixels become four tiles of 600, each printed
    // 1200 wide. In the last case 6600 across at 5:1 gives 1320, and 6600 * 150 / 600 gives 1650.
    const print_case cases[] = {
        // Letter at 600 dpi; the 4:3 view takes the page's width.
        {4800, 6600, 600, 800, 600, 300, 4096, 4800, 3600, 300, 2400, 1, 4800},
        // At 300 dpi the quality 300 is kept.
        {2400, 3300, 300, 800, 600, 300, 4096, 2400, 1800, 300, 2400, 1, 2400},
        // A small viewport: 2400 halved twice, four tiles across.
        {4800, 6600, 600, 800, 600, 300, 1024, 4800, 3600, 300, 600, 4, 1200},
        // A wide view on a landscape page takes its height.
        {6600, 4800, 600, 1000, 200, 150, 4096, 6600, 1320, 150, 1650, 1, 6600},
    };
    for (const print_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page_w) + " at " + std::to_string(c.dpi));
        print_layout p;
        ASSERT_TRUE(layout_print(c.page_w, c.page_h, c.dpi, c.dpi, c.view_w, c.view_h, c.quality, c.max_viewport,
                                 c.max_viewport, 96, p));
        EXPECT_EQ(p.page_width, c.used_w);
        EXPECT_EQ(p.page_height, c.used_h);
        EXPECT_EQ(p.render_resolution, c.resolution);
        EXPECT_EQ(p.tile_width, c.tile_w);
        EXPECT_EQ(p.across, c.across);
        EXPECT_EQ(p.printed_tile_width, c.printed_w);
        // Text grows with the rendering resolution relative to the 96 passed in: 300 / 96 is
        // 3.125.
        EXPECT_DOUBLE_EQ(p.font_scale, c.resolution / 96.0);
    }
    print_layout p;
    // A horizontal resolution of zero is refused.
    EXPECT_FALSE(layout_print(4800, 6600, 0, 600, 800, 600, 300, 4096, 4096, 96, p));
}

TEST(ViewPictures, EveryFormatAsOutsideReadersSeeIt)
{
    const std::string folder = test_env::make_folder("view_pictures");
    // Wider than high and coloured differently at top and bottom, so swapped sides or a flipped
    // picture can't pass.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 10));
    // The top eight rows blue (wide enough for JPEG's colour subsampling).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));

    struct picture_case {
        const char* file;
        view_image_settings settings;
        std::string identify;  // "%w %h" and the extra checks below
    };
    // bmp24 keeps the default settings, which the checks below expect to give a BMP of 24 bits a
    // pixel.
    view_image_settings bmp24, bmp32, jpeg, png, png_lined;
    bmp32.bmp_format = 7;
    jpeg.kind = view_image_kind::jpeg;
    jpeg.jpeg_quality = 65;
    png.kind = view_image_kind::png;
    png.png_progressive = true;
    png_lined.kind = view_image_kind::png;
    const picture_case cases[] = {
        {"p24.bmp", bmp24, "40 30"},   {"p32.bmp", bmp32, "40 30"}, {"q.jpg", jpeg, "40 30 65"},
        {"i.png", png, "40 30 PNG"},  {"l.png", png_lined, "40 30 None"},
    };
    for (const picture_case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = folder + "/" + c.file;
        save_view_image(picture, file, c.settings);
        std::string format = "%w %h";
        // The extra fields are asked for by kind: the quality for JPEG, and for PNG the
        // interlacing, which reads "PNG" when progressive and "None" when not.
        if (c.settings.kind == view_image_kind::jpeg) format += " %Q";
        if (c.settings.kind == view_image_kind::png) format += " %[interlace]";
        // Error output is merged in, so a failed command shows its message in the mismatch.
        EXPECT_EQ(test_env::command_output("identify -format '" + format + "' '" + file + "' 2>&1"), c.identify);
        // Upright: the top-left pixel is blue.
        const QImage back(QString::fromStdString(file));
        ASSERT_FALSE(back.isNull());
        // Limits instead of exact values, because JPEG is lossy. A picture saved upside down would
        // have about 200 red and 10 blue here and fail both.
        EXPECT_GT(qBlue(back.pixel(0, 0)), 200);
        EXPECT_LT(qRed(back.pixel(0, 0)), 60);
    }
    // The BMP's bits a pixel, from its header.
    for (const auto& [file, bits] : {std::pair{"p24.bmp", 24}, std::pair{"p32.bmp", 32}}) {
        const std::string bytes = test_env::read_file(folder + "/" + file);
        // The count takes up bytes 28 and 29: 14 bytes of file header, then offset 14 in the info
        // header.
        ASSERT_GT(bytes.size(), 30u);
        uint16_t count = 0;
        // Copied in the machine's own byte order, which matches the file's on a little-endian
        // host.
        std::memcpy(&count, bytes.data() + 28, 2);
        EXPECT_EQ(count, bits) << file;
    }
    // TIFF: no compression or PackBits, and the photometric of each colour
    // format.
    struct tiff_case {
        int compression, format;
        const char* compression_text;
        const char* photometric;
    };
    for (const tiff_case& c : {tiff_case{1, 5, "PackBits", "RGB color"}, tiff_case{0, 5, "None", "RGB color"},
                               tiff_case{1, 4, "PackBits", "palette color (RGB from colormap)"},
                               tiff_case{1, 3, "PackBits", "palette color (RGB from colormap)"},
                               tiff_case{1, 2, "PackBits", "min-is-black"}}) {
        SCOPED_TRACE(std::to_string(c.compression) + " " + std::to_string(c.format));
        view_image_settings tiff;
        tiff.kind = view_image_kind::tiff;
        tiff.tiff_compression = c.compression;
        tiff.tiff_colour_format = c.format;
        // Every case writes over the same file, so it is read back before the next one is saved.
        const std::string file = folder + "/t.tif";
        save_view_image(picture, file, tiff);
        const std::string info = test_env::command_output("tiffinfo '" + file + "' 2>&1");
        // Searched for within the whole report, which is printed if the text is missing.
        EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.compression_text), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + c.photometric), std::string::npos) << info;
        EXPECT_NE(info.find("Image Width: 40 Image Length: 30"), std::string::npos) << info;
    }
    view_image_settings bad;
    // The kind stays at its default, so it is the BMP writer that has to refuse this format by
    // throwing.
    bad.bmp_format = 4;
    EXPECT_THROW(save_view_image(picture, folder + "/bad.bmp", bad), std::runtime_error);
}

TEST(ViewCapture, WidthsAndTheBitmapFileImage)
{
    for (const auto& [view, read] : {std::pair{401, 400}, std::pair{402, 400}, std::pair{403, 400},
                                     std::pair{404, 404}, std::pair{1, 0}}) {
        // Widths are rounded down to a multiple of four, so 403 gives 400 and a view one pixel
        // wide gives 0. Rows of three-byte pixels then fill whole groups of four bytes, as BMP
        // rows must, without padding.
        EXPECT_EQ(capture_width(view), read) << view;
    }
    // Two rows of four pixels bottom-up as red, green, blue: the bottom row
    // red, the top row green.
    std::vector<unsigned char> rgb;
    for (int x = 0; x < 4; ++x) rgb.insert(rgb.end(), {255, 0, 0});
    for (int x = 0; x < 4; ++x) rgb.insert(rgb.end(), {0, 255, 0});
    const std::string bmp = bmp_file_image(rgb, 4, 2);
    // 14 bytes of file header and 40 of info header, then 4 * 2 pixels of three bytes.
    EXPECT_EQ(bmp.size(), 54u + 24u);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()), "BMP"));
    EXPECT_EQ(image.width(), 4);
    // QImage counts rows from the top, so the row inserted second comes first here. The colours
    // also show that red and blue weren't exchanged, as BMP stores blue first.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(3, 1), qRgb(255, 0, 0));
    // Three rows would need 36 bytes and the buffer holds 24, so the size mismatch must throw.
    EXPECT_THROW(bmp_file_image(rgb, 4, 3), std::runtime_error);
}
