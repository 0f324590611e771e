/*
 * Writes a sample plot by calling the plot writer for one kind of object after another, and sets
 * up a renderer that paints onto an image in memory. Simple objects are given wholly as arguments,
 * while points, legend entries, table rows and triangles go into the writer's lists first, for the
 * write call that follows them. Layers come ahead of the objects because their ids are passed to
 * later calls. The renderer half stands apart: it joins an image, a painter and a vsk2can_object,
 * and takes them apart in a fixed order.
 */
#include "tests/plotfile/plot_objects_test_support.h"

#include <QBuffer>
#include <QPainter>

#include "plotfile/plot_canvas.h"
#include "tests/plotfile/legend_records.h"

namespace plot_objects_test {

namespace {

// One pixel, the top left, differs from the rest, so a raster drawn flipped or mirrored can be
// told from a right one. PNG is lossless, so the exact colours survive. The string is made from
// the array's full length, so zero bytes inside the PNG are kept.
std::string small_png()
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 160));
    picture.setPixelColor(0, 0, QColor(20, 200, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace

sample_layers write_every_kind(const std::string& path)
{
    g_primal_object w(pattern_file(), symbol_file());
    sample_layers l;
    w.begin_plot(path);
    // Both layers are written before any object that names them, since the writer hands out the
    // ids. Only the grid further down goes on the hidden one.
    l.geology = w.write_layer("Geology", true, 0, -1);
    l.hidden = w.write_layer("Hidden layer", false, 7, -1);

    w.write_triangle_fill(0x3060C0, l.geology, 5, 5, 30, 8, 12, 28);
    w.write_quad_fill(0x30C060, 0, 35, 5, 60, 5, 62, 25, 33, 22);

    w.points.Add({70, 5});
    w.points.Add({100, 8});
    w.points.Add({95, 30});
    w.points.Add({72, 26});
    w.points.Add({70, 5});  // closing vertex
    // The outline comes from the five points just added, not from the arguments. Background,
    // pattern and border are all switched on, so one record covers all three parts.
    w.write_polyfill(0, lt(0, 2, 0x000080), polyfill_fields{.FillBackground = true, .BackgroundColour = 0x00E0FF,
                     .Border = true, .PatternFill = true, .PatternNumber = 3, .PatternLineType = lt(0, 1, 0x404040),
                     .PatternSize = 2.0}, true);

    // Left uninitialised because the sample never reads them; they only give the three write_text
    // calls somewhere to put results.
    double a, b, c, d;
    w.write_text(l.geology, {110, 28}, text_fields{.TextHeight = 6, .Angle = 90, .HAlign = 0, .VAlign = 0,
                 .Foreground = 0x0000C0, .Opaque = true, .Background = 0xE0FFFF, .Text = "Clay 12m"}, a, b, c, d, true);
    w.write_text(0, {150, 20}, text_fields{.TextHeight = 5, .Angle = 60, .HAlign = 1, .VAlign = 2, .Foreground = 0x000000,
                 .Opaque = false, .Background = 0, .Text = "tilted"}, a, b, c, d, true);
    // The last argument is false here and true for the two texts above, so the plot holds both
    // states of that flag.
    w.write_text(0, {170, 10}, text_fields{.TextHeight = 4, .Angle = 90, .HAlign = 0, .VAlign = 0, .Foreground = 0,
                 .Opaque = false, .Background = 0, .Text = "hidden text"}, a, b, c, d, false);

    w.write_circle(0, {20, 50}, circle_fields{.Radius = 9, .Filled = true, .Border = true,
                   .BorderStyle = lt(0, 2, 0x000000)}, 0xFF8000, true);

    // Both entries must be in the list before write_pattern_legend, whose arguments carry the
    // frame and the layout but not the entries.
    w.legend_entries.AddEntry(0xFFFFFF, 0x000000, 2, 2.5, 1, "Sand");
    w.legend_entries.AddEntry(0xC0FFC0, 0x004000, 5, 3, 1, "Gravel");
    w.write_pattern_legend(legend_record<plot_pattern_legend_payload>(0, 40, 40, 80, 70, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 1, 0), .PlotTitle = true, .Title = "Lithology"}, legend_fields{.FillBG = true,
        .PlotPatterns = true, .TitleWidth = 60, .TitleHeight = 20, .CellWidth = 10, .CellSpacing = 5, .LeftMargin = 2,
        .CenterMargin = 2, .RightMargin = 2, .PlotDividers = true}), true);

    // The bar is 60 units long, from x 90 to 150, and its values run from 0 to 600, so one unit of
    // length stands for 10. The manual intervals of 100 and 200 thus come to 10 and 20 units along
    // the bar.
    w.write_scalebar(0, {90, 45}, {150, 45}, scalebar_fields{.Value1 = 0, .Value2 = 600, .ReferenceLength = 60,
                     .AxisLineType = lt(0, 1, 0x000000), .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0xFFFFFF,
                     .LabelsRight = true, .EndCaption = "m", .CharSize = 2.5, .LabelsParallel = false,
                     .TickSize = 1.5, .ManualIntervals = true, .TickInterval = 100, .LabelInterval = 200,
                     .TitleFG = 0, .TitleOpaque = false, .TitleBG = 0xFFFFFF, .TitleCharSize = 3,
                     .TitleParallel = true, .Title = "Metres", .PlotLabels = true, .ManualDecimals = false,
                     .Decimals = 0, .Clip = false, .TickStyle = 1}, true);
    // Besides the false flag at the end, this bar turns ManualIntervals off, sets ReferenceLength
    // to 0 and uses another TickStyle, so both settings of each are stored.
    w.write_scalebar(0, {90, 38}, {150, 38}, scalebar_fields{.Value1 = 0, .Value2 = 10, .ReferenceLength = 0,
                     .AxisLineType = lt(0, 1, 0x000000), .LabelFG = 0, .LabelOpaque = false, .LabelBG = 0xFFFFFF,
                     .LabelsRight = true, .EndCaption = "km", .CharSize = 2, .LabelsParallel = false, .TickSize = 1,
                     .ManualIntervals = false, .TickInterval = 1, .LabelInterval = 2, .TitleFG = 0,
                     .TitleOpaque = false, .TitleBG = 0xFFFFFF, .TitleCharSize = 3, .TitleParallel = true,
                     .Title = "Hidden bar", .PlotLabels = true, .ManualDecimals = false, .Decimals = 0, .Clip = false,
                     .TickStyle = 2}, false);

    w.write_symbol(l.geology, {170, 50}, symbol_fields{.Index = 2, .Line = lt(0, 2, 0x0000FF), .Height = 10,
                   .Width = 10, .Angle = 0}, true);

    // The picture is passed as bytes through the pointer; swatch.png is just a name in the record,
    // and no such file is written here.
    const std::string png = small_png();
    w.write_raster_stream(0, 5, 80, 35, 100, raster_fields{.FileName = "swatch.png", .Clipped = false,
        .ClippingRect = plot_clip_rect{}, .Border = true, .BorderLineType = lt(0, 1, 0x000000), .Stretch = true}, &png,
        true);

    w.write_line(0, lt(1, 2, 0x0000FF), 40, 80, 90, 105, true);

    // Nothing is cleared here, so the list must hold no leftovers from the polygon when these four
    // points go in.
    w.points.Add({100, 80});
    w.points.Add({120, 100});
    w.points.Add({140, 82});
    w.points.Add({160, 104});
    w.write_polyline(l.geology, lt(0, 3, 0x008000), polyline_fields{.Caption = "Fault", .CaptionFontColour = 0x008000,
                     .CaptionFontSize = 3, .CaptionOpaque = true, .CaptionBackground = 0xFFFFFF, .CaptionSpacing = 40,
                     .Z = 12.5, .Smoothing = 0, .AppendageType = 1, .AppendageSize = 2, .AppendageSpacing = 10,
                     .SymbolNumber = 3}, true);

    w.table_rows.AddRow("Depth", "12.5");
    w.table_rows.AddRow("Unit", "Clay");
    w.write_text_table(0, 165, 75, 200, 100, text_table_fields{.PlotBorder = true, .BorderLtype = lt(0, 1, 0),
        .PlotTitle = true, .Title = "Borehole", .TitleColor = 0x800000, .PlotHorzDividers = true,
        .HorzDividerLtype = lt(0, 1, 0x808080), .PlotVertDividers = true, .VertDividerLtype = lt(0, 1, 0x808080),
        .LeftJustify = 0, .LeftColor = 0, .RightJustify = 2, .RightColor = 0x000080}, true);

    w.write_grid(l.hidden, 5, 60, 110, 145, grid_fields{.XMinorSpacing = 5, .XMajorSpacing = 25, .YMinorSpacing = 5,
        .YMajorSpacing = 25, .PlotMajorHorz = true, .PlotMinorHorz = true, .PlotMajorVert = true, .PlotMinorVert = true,
        .VertMinorLineType = lt(2, 1, 0xA0A0A0), .VertMajorLineType = lt(0, 1, 0x606060),
        .HorzMinorLineType = lt(2, 1, 0xA0A0A0), .HorzMajorLineType = lt(0, 1, 0x606060), .AutoIntervals = false},
        true);

    // The triangles share the edge from (100, 112) to (85, 140) with equal heights at its ends, so
    // the surface has no step there. Heights span 0 to 100, the same as ZMin to ZMax, which an
    // interval of 10 divides into ten steps.
    w.triangles.AddTriangle({70, 110, 0}, {100, 112, 50}, {85, 140, 100});
    w.triangles.AddTriangle({100, 112, 50}, {120, 140, 80}, {85, 140, 100});
    w.write_color_fill(0, colour_scale_fields{.ZMin = 0, .ZMax = 100, .ColorScheme = 2, .ContourInterval = 10,
        .FalseColor = 0, .TrueColor = 0, .TableName = ""}, true);

    // Range and colour scheme repeat those of the colour fill and should change together with
    // them. The interval is 20 instead of 10, which gives five steps.
    w.write_color_legend(legend_record<plot_color_legend_payload>(0, 130, 110, 160, 145, legend_frame{.PlotBorder = true,
        .BorderLtype = lt(0, 1, 0), .PlotTitle = true, .Title = "Elevation"}, legend_fields{.TitleWidth = 60,
        .TitleHeight = 20, .CellWidth = 10, .CellSpacing = 5, .LeftMargin = 2, .CenterMargin = 2,
        .RightMargin = 2}, colour_scale_fields{.ZMin = 0, .ZMax = 100, .ColorScheme = 2, .ContourInterval = 20,
        .FalseColor = 255, .TrueColor = 16711680, .TableName = ""}, colour_legend_fields{.PlotRectangles = true,
        .RectangleLtype = lt(0, 1, 0), .PlotTicks = false, .TickLtype = lt(0, 1, 0), .ManualDecimals = false,
        .Decimals = 0}), true);

    w.write_rectangle(0, 165, 110, 200, 145, rectangle_fields{.LineType = lt(0, 2, 0x800080), .FillBackground = true,
                      .BackgroundColour = 0xFFE0E0, .PatternFill = true, .PatternNumber = 4,
                      .PatternLineType = lt(0, 1, 0x800080), .PatternSize = 3}, true);

    w.finish();
    return l;
}

image_renderer::image_renderer(int width, int height, double x_min, double y_min, double units_per_inch)
    : image(width, height, QImage::Format_RGB32)
{
    image.fill(Qt::white);
    renderer = std::make_unique<vsk2can_object>(pattern_file(), symbol_file());
    renderer->plot_min_x = x_min;
    renderer->plot_min_y = y_min;
    renderer->horizontal_scale = units_per_inch;
    renderer->vertical_scale = units_per_inch;
    // Must stay equal to the 96 in the extents below, or the world window no longer matches the
    // image size.
    renderer->pixels_per_inch = 96;
    renderer->device_height = height;
    // The visible world window, as the plot window gives it.
    renderer->extents.x_min = x_min;
    // For example, 960 pixels at 25.4 units per inch give 960 * 25.4 / 96 = 254 units. The product
    // is a double before the division, so no fraction is lost.
    renderer->extents.x_max = x_min + width * units_per_inch / 96;
    renderer->extents.y_min = y_min;
    renderer->extents.y_max = y_min + height * units_per_inch / 96;
    painter = std::make_unique<QPainter>(&image);
    renderer->set_canvas(painter.get());
}

image_renderer::~image_renderer() { end(); }

// Lets a test finish painting before it reads the image. The destructor calls it again, and the
// empty painter pointer then makes it do nothing.
void image_renderer::end()
{
    if (painter) {
        // The canvas is taken away while the painter still exists, so the renderer is not left
        // pointing at a destroyed one.
        renderer->set_canvas(nullptr);
        painter->end();
        painter.reset();
    }
}

} // namespace plot_objects_test
