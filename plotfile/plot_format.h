#pragma once
// The 2D plot file (".vs6"): a signature record, the extents record, then
// layer records and drawing records in drawing order, each framed as a
// 16-bit type, a 16-bit payload length and the payload (record_file.h).
// Six kinds carry a blob after the payload, not counted in its length,
// whose byte count is a uint64 field of the payload.
//
// This header is the one place where the layouts live: the packed payload
// structs below and the table of kinds (plot_record_kinds) with their
// payload sizes, blob fields and box-tail offsets; static_asserts tie the
// two together. Writers fill these structs and readers decode into them.
//
// Conventions: little-endian, no gaps; coordinates and sizes in diagram
// units with y upwards; colours are Windows colour values (red in the
// lowest byte); flags are bytes, any non-zero value counts as on; text
// angles are degrees clockwise from straight up (90 is ordinary
// horizontal text). Every drawing record starts with its layer id (0 is
// the layer "Default") and, but for the triangle and quadrilateral fills,
// ends with the 49-byte box tail.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/style_records.h"
#include "plotfile/plot_fields.h"
#include "plotfile/stream_lists.h"

class file_object;

static_assert(std::endian::native == std::endian::little, "plot records are read and written as they lie in memory");

// Colours as the plot file stores them (red in the lowest byte).
inline constexpr int32_t colour_white = 16777215;
inline constexpr int32_t colour_black = 0;

// Record types.
enum : uint16_t {
    plot_signature_type = 0,
    plot_extents_type = 11,
    plot_triangle_fill_type = 34,
    plot_quad_fill_type = 35,
    plot_polyfill_type = 36,
    plot_text_type = 37,
    plot_circle_type = 38,
    plot_pattern_legend_type = 39,
    plot_scalebar_type = 40,
    plot_symbol_type = 41,
    plot_raster_type = 42,
    plot_line_type = 43,
    plot_polyline_type = 44,
    plot_text_table_type = 45,
    plot_grid_type = 46,
    plot_color_fill_type = 47,
    plot_color_legend_type = 48,
    plot_rectangle_type = 49,
    plot_layer_type = 400,
};

// The record header: type and payload length.
inline constexpr uint16_t plot_record_header_size = 4;

// The empty range of the extents and of a box: min 1e27, max -1e27.
inline constexpr double plot_empty_min = 1e27;
inline constexpr double plot_empty_max = -1e27;

// Colour schemes of the colour fill and the colour legend.
enum : int32_t {
    color_scheme_table = 0,        // the colour table file named in the record
    color_scheme_cold_to_hot = 2,
    color_scheme_hot_to_cold = 3,
    color_scheme_lithology = 4,
    color_scheme_stratigraphy = 5,
    color_scheme_black_to_white = 6,
    color_scheme_white_to_black = 7,
    color_scheme_logical = 8,      // false colour / true colour
};

// Polyline embellishment kinds.
enum : int32_t {
    embellish_none = 0,
    embellish_hatchures_left = 1,
    embellish_hatchures_right = 2,
    embellish_hatchures_centred = 3,
    embellish_triangles_left = 4,
    embellish_triangles_right = 5,
    embellish_triangles_forward = 6,
    embellish_triangles_reverse = 7,
    embellish_symbols = 8,
};

#pragma pack(push, 1)

struct plot_signature_payload {  // 0
    char text[8] = {};
};

struct plot_extents_payload {  // 11; note the order x min, x max, y min, y max
    double x_min = plot_empty_min;
    double x_max = plot_empty_max;
    double y_min = plot_empty_min;
    double y_max = plot_empty_max;
    double z_min = plot_empty_min;  // no writer changes z
    double z_max = plot_empty_max;
    uint8_t reserved[4] = {};
};

struct plot_layer_payload {  // 400
    int32_t id = 0;
    short_string255 name;
    uint8_t visible = 1;
    uint8_t reserved = 0;
};

struct plot_triangle_fill_payload {  // 34, no box tail
    int32_t layer = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    int32_t colour = 0;
};

struct plot_quad_fill_payload {  // 35, no box tail
    int32_t layer = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    int32_t colour = 0;
};

#pragma pack(pop)

// Kinds described by field tables (plot_fields.h): the struct holds the
// object's fields under the names the object has, the table gives their
// order and encoding in the record.

// The line type of the vertex kinds, as TVSLine holds it (the outline of
// a polygon).
struct line_fields {
    TLineTypeRec LineType;
};

// 43
struct plot_line_payload : line_fields {
    int32_t layer = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_line_payload> {
    using P = plot_line_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_line_type;
    static constexpr plot_field<P> fields[] = {
        {&P::layer}, {&P::LineType, style(0, "LineStyle")}, {&P::x1}, {&P::y1}, {&P::x2}, {&P::y2}, {&P::box},
    };
};

// 44: a polyline's caption and decorations, as TVSPolyline holds them.
struct polyline_fields {
    std::string Caption;
    int32_t CaptionFontColour = colour_black;
    double CaptionFontSize = 25.0;
    bool CaptionOpaque = false;
    int32_t CaptionBackground = colour_white;
    double CaptionSpacing = 100.0;
    double Z = 0.0;  // carried with the line, not drawn
    int32_t Smoothing = 0;
    int32_t AppendageType = embellish_none;
    double AppendageSize = 25.0;
    double AppendageSpacing = 100.0;
    int32_t SymbolNumber = 1;
};

// The options of the lines that imports and the graphics language write:
// no caption, opaque white caption background, decorations off, at the
// elevation z.
inline polyline_fields imported_polyline_fields(double z = 0.0)
{
    return polyline_fields{.Caption = "", .CaptionFontColour = 0, .CaptionFontSize = 1.0, .CaptionOpaque = true,
                           .CaptionBackground = 0xFFFFFF, .CaptionSpacing = 100, .Z = z, .Smoothing = 0,
                           .AppendageType = 0, .AppendageSize = 1, .AppendageSpacing = 10, .SymbolNumber = 14};
}

// Blob: the points.
struct plot_polyline_payload : line_fields, polyline_fields {
    int32_t layer = 0;
    uint64_t blob_size = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_polyline_payload> {
    using P = plot_polyline_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_polyline_type;
    // The caption, smoothing and decoration kind are not part of the style.
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::LineType, style(0, "LineStyle")},
        {&P::Caption},
        {&P::CaptionFontColour, style(8, "Caption_Font_Color")},
        {&P::CaptionFontSize, style(3, "Caption_Font_Size")},
        {&P::CaptionOpaque, style(1, "Caption_Opaque")},
        {&P::CaptionBackground, style(9, "Caption_Background")},
        {&P::CaptionSpacing, style(4, "Caption_Spacing")},
        {&P::Z, style(7, "Z")},
        {&P::Smoothing},
        {&P::AppendageType},
        {&P::AppendageSize, style(5, "Appendage_Size")},
        {&P::AppendageSpacing, style(6, "Appendage_Spacing")},
        {&P::SymbolNumber, style(2, "Symbol_Number")},
        {&P::blob_size},
        {&P::box},
    };
};

// 36: a polygon's fill, as TVSPolyfill holds it; its outline is the
// line type.
struct polyfill_fields {
    bool FillBackground = false;
    int32_t BackgroundColour = 65535;
    bool Border = true;
    bool PatternFill = false;
    int16_t PatternNumber = 1;
    TLineTypeRec PatternLineType;
    double PatternSize = 3.0;  // the pattern density
};

// Blob: the points.
struct plot_polyfill_payload : line_fields, polyfill_fields {
    int32_t layer = 0;
    uint64_t blob_size = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_polyfill_payload> {
    using P = plot_polyfill_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_polyfill_type;
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::FillBackground, style(1, "FillBG")},
        {&P::BackgroundColour, style(7, "FillBGColor")},
        {&P::Border, style(2, "Border")},
        {&P::LineType, style(0, "LineStyle")},
        {&P::PatternFill, style(3, "Pattern")},
        {&P::PatternNumber, style(4, "Pat_Number")},
        {&P::PatternLineType, style(5, "Pat_Ltype")},
        {&P::PatternSize, style(6, "Pat_Size")},
        {&P::blob_size},
        {&P::box},
    };
};

// 37: a text's look and its text, as TVsText holds them.
struct text_fields {
    double TextHeight = 0;
    double Angle = 90;
    int32_t HAlign = 0;  // 0 left, 1 centre, 2 right
    int32_t VAlign = 0;  // 0 top, 1 middle, 2 base line
    int32_t Foreground = colour_black;
    bool Opaque = false;
    int32_t Background = colour_white;
    std::string Text;
};

struct plot_text_payload : text_fields {
    int32_t layer = 0;
    double x = 0;
    double y = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_text_payload> {
    using P = plot_text_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_text_type;
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::x},
        {&P::y},
        {&P::TextHeight},
        {&P::Angle, style(0, "Angle")},
        {&P::HAlign, style(1, "HAlign")},
        {&P::VAlign, style(2, "VAlign")},
        {&P::Foreground, style(3, "Foreground")},
        {&P::Opaque, style(4, "Opaque")},
        {&P::Background, style(5, "Background")},
        {&P::Text},
        {&P::box},
    };
};

// 45: a text table's title, border, dividers and columns, as
// TVSTextTable holds them.
struct text_table_fields {
    bool PlotBorder = true;
    TLineTypeRec BorderLtype;
    bool PlotTitle = true;
    std::string Title = "Title";
    int32_t TitleColor = 0;
    bool PlotHorzDividers = true;
    TLineTypeRec HorzDividerLtype;
    bool PlotVertDividers = true;
    TLineTypeRec VertDividerLtype;
    int32_t LeftJustify = 0;  // 0 left, 1 centre, 2 right
    int32_t LeftColor = 0;
    int32_t RightJustify = 2;
    int32_t RightColor = 0;
};

// Blob: the rows.
struct plot_text_table_payload : text_table_fields {
    int32_t layer = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    uint64_t blob_size = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_text_table_payload> {
    using P = plot_text_table_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_text_table_type;
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::x_min},
        {&P::y_min},
        {&P::x_max},
        {&P::y_max},
        {&P::PlotBorder, style(2, "PlotBorder")},
        {&P::BorderLtype, style(8, "BorderLtype")},
        {&P::PlotTitle, style(0, "PlotTitle")},
        {&P::Title, style(9, "Title")},
        {&P::TitleColor, style(10, "TitleColor")},
        {&P::PlotHorzDividers, style(3, "PlotHorzDividers")},
        {&P::HorzDividerLtype, style(6, "HorzDividerLtype")},
        {&P::PlotVertDividers, style(1, "PlotVertDividers")},
        {&P::VertDividerLtype, style(7, "VertDividerLtype")},
        {&P::LeftJustify, style(5, "LeftJustify")},
        {&P::LeftColor, style(12, "LeftColor")},
        {&P::RightJustify, style(4, "RightJustify")},
        {&P::RightColor, style(11, "RightColor")},
        {&P::blob_size},
        {&P::box},
    };
};

// 40: the scale bar's own fields, as TVSScalebar holds them; the defaults
// are those of a new bar.
struct scalebar_fields {
    double Value1 = 0;  // the value at the start point
    double Value2 = 0;  // the value at the end point
    double ReferenceLength = 0;  // not used for drawing
    TLineTypeRec AxisLineType;
    int32_t LabelFG = colour_black;
    bool LabelOpaque = false;
    int32_t LabelBG = colour_white;
    bool LabelsRight = true;
    std::string EndCaption = "Text";
    double CharSize = 1.5;  // of the labels and end captions
    bool LabelsParallel = false;
    double TickSize = 1.0;
    bool ManualIntervals = true;
    double TickInterval = 10;
    double LabelInterval = 50;
    int32_t TitleFG = colour_black;
    bool TitleOpaque = false;
    int32_t TitleBG = colour_white;
    double TitleCharSize = 2.0;
    bool TitleParallel = true;
    std::string Title = "Title";
    bool PlotLabels = true;
    bool ManualDecimals = false;
    int32_t Decimals = 2;
    bool Clip = false;
    int32_t TickStyle = 1;  // 1 opposite the labels, 2 label side, 3 both
};

struct plot_scalebar_payload : scalebar_fields {
    int32_t layer = 0;
    double start_x = 0, start_y = 0, end_x = 0, end_y = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_scalebar_payload> {
    using P = plot_scalebar_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_scalebar_type;
    // Value2 and ReferenceLength belong to the bar, not to its style.
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::start_x},
        {&P::start_y},
        {&P::end_x},
        {&P::end_y},
        {&P::Value1, style(12, "Value1")},
        {&P::Value2},
        {&P::ReferenceLength},
        {&P::AxisLineType, style(10, "LineType")},
        {&P::LabelFG, style(20, "LabelFG")},
        {&P::LabelOpaque, style(5, "LabelOpaque")},
        {&P::LabelBG, style(19, "LabelBG")},
        {&P::LabelsRight, style(2, "LabelsRight")},
        {&P::EndCaption, style(18, "EndCaption")},
        {&P::CharSize, style(13, "CharSize")},
        {&P::LabelsParallel, style(7, "LabelsParallel")},
        {&P::TickSize, style(15, "TickSize")},
        {&P::ManualIntervals, style(0, "ManualIntervals")},
        {&P::TickInterval, style(16, "TickInterval")},
        {&P::LabelInterval, style(14, "LabelInterval")},
        {&P::TitleFG, style(21, "TitleFG")},
        {&P::TitleOpaque, style(6, "TitleOpaque")},
        {&P::TitleBG, style(22, "TitleBG")},
        {&P::TitleCharSize, style(11, "TitleCharSize")},
        {&P::TitleParallel, style(4, "TitleParallel")},
        {&P::Title, style(17, "Title")},
        {&P::PlotLabels, style(23, "PlotLabels")},
        {&P::ManualDecimals, style(3, "ManualDecimals")},
        {&P::Decimals, style(9, "Decimals")},
        {&P::Clip, style(1, "Clip")},
        {&P::TickStyle, style(8, "TickStyle")},
        {&P::box},
    };
};

// 38: the circle's own fields, as TVSCircle holds them; the defaults are
// those of a new circle.
struct circle_fields {
    double Radius = 0;
    bool Filled = true;
    bool Border = true;  // the perimeter is drawn
    TLineTypeRec BorderStyle;
};

// The fill colour is the object's Background (TVSBase), so it is a member
// of the record and not of circle_fields; its default is the one a style
// read falls back on.
struct plot_circle_payload : circle_fields {
    int32_t layer = 0;
    double x = 0;
    double y = 0;
    int32_t fill_colour = 16711680;  // blue
    plot_box_tail box;
};

template <>
struct plot_layout<plot_circle_payload> {
    using P = plot_circle_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_circle_type;
    // Radius belongs to the circle, not to its style.
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::x},
        {&P::y},
        {&P::Radius},
        {&P::Filled, style(0, "Filled")},
        {&P::fill_colour, style(1, "Background")},
        {&P::Border, style(2, "Border")},
        {&P::BorderStyle, style(3, "BorderStyle")},
        {&P::box},
    };
};

// 41: the symbol's own fields, as TVSSymbol holds them; the defaults are
// those of a new symbol.
struct symbol_fields {
    uint16_t Index = 1;  // in the symbol library, 0..325
    TLineTypeRec Line;
    double Height = 0;
    double Width = 0;
    double Angle = 0;  // the rotation
};

struct plot_symbol_payload : symbol_fields {
    int32_t layer = 0;
    double x = 0;
    double y = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_symbol_payload> {
    using P = plot_symbol_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_symbol_type;
    // The size belongs to the symbol, not to its style.
    static constexpr plot_field<P> fields[] = {
        {&P::layer}, {&P::Line, style(0, "Line")}, {&P::x}, {&P::y}, {&P::Index, style(1, "Index")},
        {&P::Width}, {&P::Height}, {&P::Angle, style(2, "Angle")}, {&P::box},
    };
};

// 49: the rectangle's own fields, as TVSRectangle holds them; the
// defaults are those of a new rectangle. The border is always drawn.
struct rectangle_fields {
    TLineTypeRec LineType;
    bool FillBackground = false;
    int32_t BackgroundColour = 16777215;
    bool PatternFill = false;
    int32_t PatternNumber = 1;
    TLineTypeRec PatternLineType;
    double PatternSize = 3.0;  // the pattern density
};

struct plot_rectangle_payload : rectangle_fields {
    int32_t layer = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_rectangle_payload> {
    using P = plot_rectangle_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_rectangle_type;
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::LineType, style(0, "LineType")},
        {&P::x_min},
        {&P::y_min},
        {&P::x_max},
        {&P::y_max},
        {&P::FillBackground, style(1, "FillBG")},
        {&P::BackgroundColour, style(6, "FillBGColor")},
        {&P::PatternFill, style(2, "Pattern")},
        {&P::PatternNumber, style(3, "Pat_Number")},
        {&P::PatternLineType, style(4, "Pat_LType")},
        {&P::PatternSize, style(5, "Pat_Size")},
        {&P::box},
    };
};

// 42: the raster's own fields, as TVSRaster holds them; the defaults are
// those of a new raster. The image file's bytes are the blob.
struct raster_fields {
    std::string FileName;
    bool Clipped = false;
    plot_clip_rect ClippingRect{0, 0, 100, 100};  // in image pixels
    bool Border = true;
    TLineTypeRec BorderLineType;
    bool Stretch = true;
};

struct plot_raster_payload : raster_fields {
    int32_t layer = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    uint64_t blob_size = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_raster_payload> {
    using P = plot_raster_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_raster_type;
    // The clip rectangle is four style keys, "ClippingRect.Left" ...
    // "ClippingRect.Bottom".
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::FileName},
        {&P::x_min},
        {&P::y_min},
        {&P::x_max},
        {&P::y_max},
        {&P::blob_size},
        {&P::Clipped, style(1, "Clipped")},
        {&P::ClippingRect, style(3, "ClippingRect")},
        {&P::Border, style(0, "Border")},
        {&P::BorderLineType, style(2, "BorderLType")},
        {&P::Stretch, style(4, "Stretch")},
        {&P::box},
    };
};

// 46: the map grid's own fields, as TVSGrid holds them; the defaults are
// those of a new grid. The vertical lines are drawn at the x spacings,
// the horizontal ones at the y spacings.
struct grid_fields {
    double XMinorSpacing = 0;
    double XMajorSpacing = 0;
    double YMinorSpacing = 0;
    double YMajorSpacing = 0;
    bool PlotMajorHorz = true;
    bool PlotMinorHorz = true;
    bool PlotMajorVert = true;
    bool PlotMinorVert = true;
    TLineTypeRec VertMinorLineType;
    TLineTypeRec VertMajorLineType{0, 2, 0};
    TLineTypeRec HorzMinorLineType;
    TLineTypeRec HorzMajorLineType{0, 2, 0};
    bool AutoIntervals = true;
};

// Note the corner order x min, x max, y min, y max.
struct plot_grid_payload : grid_fields {
    int32_t layer = 0;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_grid_payload> {
    using P = plot_grid_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_grid_type;
    // The spacings belong to the grid, not to its style. The line-type
    // keys name the other direction: "MinorHorz" holds the minor vertical
    // lines, and so on.
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::x_min},
        {&P::x_max},
        {&P::y_min},
        {&P::y_max},
        {&P::XMinorSpacing},
        {&P::XMajorSpacing},
        {&P::YMinorSpacing},
        {&P::YMajorSpacing},
        {&P::PlotMajorHorz, style(2, "PlotMajorHorz")},
        {&P::PlotMinorHorz, style(0, "PlotMinorHorz")},
        {&P::PlotMajorVert, style(4, "PlotMajorVert")},
        {&P::PlotMinorVert, style(3, "PlotMinorVert")},
        {&P::VertMinorLineType, style(5, "MinorHorz")},
        {&P::VertMajorLineType, style(6, "MajorHorz")},
        {&P::HorzMinorLineType, style(7, "MinorVert")},
        {&P::HorzMajorLineType, style(8, "MajorVert")},
        {&P::AutoIntervals, style(1, "AutoIntervals")},
        {&P::box},
    };
};

// The colour scale of the colour fill and the colour legend, as TVSColorFill
// and TVSColorLegend hold it. The defaults are those of a colour fill; a
// colour legend starts from its record's defaults.
struct colour_scale_fields {
    double ZMin = 0;
    double ZMax = 0;
    int32_t ColorScheme = 0;  // color_scheme_...
    double ContourInterval = 0;
    int32_t FalseColor = 0;
    int32_t TrueColor = 0;
    std::string TableName;  // the colour table file of color_scheme_table
};

// 47: blob: the triangles.
struct plot_color_fill_payload : colour_scale_fields {
    int32_t layer = 0;
    uint64_t blob_size = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_color_fill_payload> {
    using P = plot_color_fill_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_color_fill_type;
    // A colour fill has no style defaults.
    static constexpr plot_field<P> fields[] = {
        {&P::layer},       {&P::ZMin},      {&P::ZMax},      {&P::ColorScheme}, {&P::ContourInterval},
        {&P::FalseColor},  {&P::TrueColor}, {&P::TableName}, {&P::blob_size},   {&P::box},
    };
};

// The cells of a legend, as TVSPatternLegend holds them (the colour
// legend keeps the dimensions of them); the title and border are those of
// text_table_fields. The dimensions are per cent of the legend's width
// (widths and margins) or height (title height, spacing).
struct legend_fields {
    bool FillBG = true;
    bool PlotPatterns = true;
    double TitleWidth = 60;
    double TitleHeight = 20;
    double CellWidth = 5;
    double CellSpacing = 2;
    double LeftMargin = 2;
    double CenterMargin = 2;
    double RightMargin = 2;
    bool PlotDividers = true;
};

// 39: blob: the legend entries.
struct plot_pattern_legend_payload : text_table_fields, legend_fields {
    plot_pattern_legend_payload() { Title = "Legend"; }
    int32_t layer = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    uint64_t blob_size = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_pattern_legend_payload> {
    using P = plot_pattern_legend_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_pattern_legend_type;
    // The title is read from the style but not saved in it.
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::x_min},
        {&P::y_min},
        {&P::x_max},
        {&P::y_max},
        {&P::FillBG, style(0, "FillBG")},
        {&P::PlotBorder, style(1, "PlotBorder")},
        {&P::BorderLtype, style(2, "BorderLtype")},
        {&P::PlotTitle, style(3, "PlotTitle")},
        {&P::Title, read_only_style("Title")},
        {&P::PlotPatterns, style(11, "PlotPatterns")},
        {&P::TitleWidth, style(4, "TitleWidth")},
        {&P::TitleHeight, style(5, "TitleHeight")},
        {&P::CellWidth, style(6, "CellWidth")},
        {&P::CellSpacing, style(7, "CellSpacing")},
        {&P::LeftMargin, style(8, "LeftMargin")},
        {&P::CenterMargin, style(9, "CenterMargin")},
        {&P::RightMargin, style(10, "RightMargin")},
        {&P::PlotDividers, style(12, "PlotDividers")},
        {&P::blob_size},
        {&P::box},
    };
};

// 48: the colour legend's own fields, as TVSColorLegend holds them.
struct colour_legend_fields {
    bool PlotRectangles = true;
    TLineTypeRec RectangleLtype;
    bool PlotTicks = false;
    TLineTypeRec TickLtype;
    bool ManualDecimals = false;
    int32_t Decimals = 2;
};

struct plot_color_legend_payload : text_table_fields, legend_fields, colour_scale_fields, colour_legend_fields {
    plot_color_legend_payload()
    {
        Title = "Color Legend";
        ZMax = 100;
        ColorScheme = color_scheme_cold_to_hot;
        ContourInterval = 10;
        FalseColor = 255;
        TrueColor = 16711680;
    }
    int32_t layer = 0;
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    plot_box_tail box;
};

template <>
struct plot_layout<plot_color_legend_payload> {
    using P = plot_color_legend_payload;
    static constexpr bool described = true;
    static constexpr uint16_t type = plot_color_legend_type;
    static constexpr plot_field<P> fields[] = {
        {&P::layer},
        {&P::x_min},
        {&P::y_min},
        {&P::x_max},
        {&P::y_max},
        {&P::PlotBorder, style(0, "PlotBorder")},
        {&P::BorderLtype, style(1, "BorderLtype")},
        {&P::PlotTitle, style(2, "PlotTitle")},
        {&P::Title, style(10, "Title")},
        {&P::TitleWidth, style(3, "TitleWidth")},
        {&P::TitleHeight, style(4, "TitleHeight")},
        {&P::CellWidth, style(5, "CellWidth")},
        {&P::CellSpacing, style(6, "CellSpacing")},
        {&P::LeftMargin, style(7, "LeftMargin")},
        {&P::CenterMargin, style(8, "CenterMargin")},
        {&P::RightMargin, style(9, "RightMargin")},
        {&P::ZMin, style(11, "ZMin")},
        {&P::ZMax, style(12, "ZMax")},
        {&P::ColorScheme, style(13, "ColorScheme")},
        {&P::ContourInterval, style(14, "ContourInterval")},
        {&P::FalseColor, style(15, "FalseColor")},
        {&P::TrueColor, style(16, "TrueColor")},
        {&P::TableName, style(17, "TableName")},
        {&P::PlotRectangles, style(18, "PlotRectangles")},
        {&P::RectangleLtype, style(19, "RectangleLtype")},
        {&P::PlotTicks, style(20, "PlotTicks")},
        {&P::TickLtype, style(21, "TickLtype")},
        {&P::ManualDecimals, style(22, "ManualDecimals")},
        {&P::Decimals, style(23, "Decimals")},
        {&P::box},
    };
};

// One kind of record: its payload size, where its blob's byte count
// lies, how big the blob's elements are and where its box tail starts.
struct plot_record_kind {
    uint16_t type;
    const char* name;
    uint16_t payload_size;
    int16_t blob_size_offset;  // -1: no blob
    uint16_t blob_element_size;  // 1: raw bytes; 0: no blob
    int16_t box_tail_offset;   // -1: no box tail
};

inline constexpr plot_record_kind plot_record_kinds[] = {
    {plot_signature_type, "signature", 8, -1, 0, -1},
    {plot_extents_type, "extents", 52, -1, 0, -1},
    {plot_triangle_fill_type, "triangle fill", 56, -1, 0, -1},
    {plot_quad_fill_type, "quadrilateral fill", 72, -1, 0, -1},
    {plot_polyfill_type, "polyfill", 96, 39, 16, 47},
    {plot_text_type, "text", 358, -1, 0, 309},
    {plot_circle_type, "circle", 92, -1, 0, 43},
    {plot_pattern_legend_type, "pattern legend", 419, 362, 296, 370},
    {plot_scalebar_type, "scale bar", 703, -1, 0, 654},
    {plot_symbol_type, "symbol", 104, -1, 0, 55},
    {plot_raster_type, "raster", 377, 292, 1, 328},
    {plot_line_type, "line", 94, -1, 0, 45},
    {plot_polyline_type, "polyline", 387, 330, 16, 338},
    {plot_text_table_type, "text table", 400, 343, 512, 351},
    {plot_grid_type, "map grid", 158, -1, 0, 109},
    {plot_color_fill_type, "colour fill", 353, 296, 72, 304},
    {plot_color_legend_type, "colour legend", 725, -1, 0, 676},
    {plot_rectangle_type, "rectangle", 121, -1, 0, 72},
    {plot_layer_type, "layer", 262, -1, 0, -1},
};

// The kind of a record type; null for a type the format does not know.
constexpr const plot_record_kind* find_plot_record_kind(uint16_t type)
{
    for (const plot_record_kind& k : plot_record_kinds)
        if (k.type == type) return &k;
    return nullptr;
}

namespace plot_format_detail {
constexpr const plot_record_kind& kind(uint16_t type) { return *find_plot_record_kind(type); }
template <typename P>
constexpr bool payload_fits(uint16_t type)
{
    return sizeof(P) == kind(type).payload_size;
}
constexpr bool tail_at(uint16_t type, size_t offset)
{
    return kind(type).box_tail_offset == static_cast<int16_t>(offset) &&
           offset + sizeof(plot_box_tail) == kind(type).payload_size;
}
constexpr bool blob_at(uint16_t type, size_t offset) { return kind(type).blob_size_offset == static_cast<int16_t>(offset); }
// A described kind: its table gives the kind's payload size and a
// complete set of style ranks.
template <described_record P>
constexpr bool table_fits()
{
    return fields_size(plot_layout<P>::fields) == kind(plot_layout<P>::type).payload_size &&
           style_ranks_complete(plot_layout<P>::fields);
}
template <described_record P, class M, class C>
constexpr long at(M C::*member)
{
    return field_offset(plot_layout<P>::fields, member);
}
template <described_record P>
constexpr bool table_tail_at(long offset)
{
    return offset >= 0 && tail_at(plot_layout<P>::type, static_cast<size_t>(offset));
}
} // namespace plot_format_detail

// The structs against the table.
static_assert(sizeof(plot_box_tail) == 49 && offsetof(plot_box_tail, x_min) == 1 && offsetof(plot_box_tail, y_min) == 9 &&
              offsetof(plot_box_tail, x_max) == 17 && offsetof(plot_box_tail, y_max) == 25 &&
              offsetof(plot_box_tail, centre_x) == 33 && offsetof(plot_box_tail, centre_y) == 41);
static_assert(sizeof(plot_clip_rect) == 16);
static_assert(plot_box_tail{}.x_min == plot_empty_min && plot_box_tail{}.x_max == plot_empty_max);
static_assert(sizeof(xy_point) == 16 && sizeof(TTriangleRec) == 72 && sizeof(TPatLegendRec) == 296 &&
              sizeof(TTextTableRec) == 512, "the list records are the blob elements");
static_assert(plot_format_detail::kind(plot_polyfill_type).blob_element_size == sizeof(xy_point) &&
              plot_format_detail::kind(plot_polyline_type).blob_element_size == sizeof(xy_point) &&
              plot_format_detail::kind(plot_color_fill_type).blob_element_size == sizeof(TTriangleRec) &&
              plot_format_detail::kind(plot_pattern_legend_type).blob_element_size == sizeof(TPatLegendRec) &&
              plot_format_detail::kind(plot_text_table_type).blob_element_size == sizeof(TTextTableRec));

static_assert(plot_format_detail::payload_fits<plot_signature_payload>(plot_signature_type));
static_assert(plot_format_detail::payload_fits<plot_extents_payload>(plot_extents_type));
static_assert(offsetof(plot_extents_payload, x_max) == 8 && offsetof(plot_extents_payload, y_min) == 16 &&
              offsetof(plot_extents_payload, y_max) == 24 && offsetof(plot_extents_payload, z_min) == 32 &&
              offsetof(plot_extents_payload, z_max) == 40 && offsetof(plot_extents_payload, reserved) == 48);

static_assert(plot_format_detail::payload_fits<plot_layer_payload>(plot_layer_type));
static_assert(offsetof(plot_layer_payload, name) == 4 && offsetof(plot_layer_payload, visible) == 260 &&
              offsetof(plot_layer_payload, reserved) == 261);

static_assert(plot_format_detail::payload_fits<plot_triangle_fill_payload>(plot_triangle_fill_type));
static_assert(offsetof(plot_triangle_fill_payload, x1) == 4 && offsetof(plot_triangle_fill_payload, y3) == 44 &&
              offsetof(plot_triangle_fill_payload, colour) == 52);

static_assert(plot_format_detail::payload_fits<plot_quad_fill_payload>(plot_quad_fill_type));
static_assert(offsetof(plot_quad_fill_payload, x1) == 4 && offsetof(plot_quad_fill_payload, x4) == 52 &&
              offsetof(plot_quad_fill_payload, y4) == 60 && offsetof(plot_quad_fill_payload, colour) == 68);

namespace plot_format_detail {
using PF = plot_polyfill_payload;
static_assert(table_fits<PF>());
static_assert(at<PF>(&PF::FillBackground) == 4 && at<PF>(&PF::BackgroundColour) == 5 && at<PF>(&PF::Border) == 9 &&
              at<PF>(&PF::LineType) == 10 && at<PF>(&PF::PatternFill) == 19 && at<PF>(&PF::PatternNumber) == 20 &&
              at<PF>(&PF::PatternLineType) == 22 && at<PF>(&PF::PatternSize) == 31);
static_assert(blob_at(plot_polyfill_type, static_cast<size_t>(at<PF>(&PF::blob_size))) &&
              table_tail_at<PF>(at<PF>(&PF::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using TX = plot_text_payload;
static_assert(table_fits<TX>());
static_assert(at<TX>(&TX::x) == 4 && at<TX>(&TX::y) == 12 && at<TX>(&TX::TextHeight) == 20 && at<TX>(&TX::Angle) == 28 &&
              at<TX>(&TX::HAlign) == 36 && at<TX>(&TX::VAlign) == 40 && at<TX>(&TX::Foreground) == 44 &&
              at<TX>(&TX::Opaque) == 48 && at<TX>(&TX::Background) == 49 && at<TX>(&TX::Text) == 53);
static_assert(table_tail_at<TX>(at<TX>(&TX::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using CI = plot_circle_payload;
static_assert(table_fits<CI>());
static_assert(at<CI>(&CI::x) == 4 && at<CI>(&CI::y) == 12 && at<CI>(&CI::Radius) == 20 && at<CI>(&CI::Filled) == 28 &&
              at<CI>(&CI::fill_colour) == 29 && at<CI>(&CI::Border) == 33 && at<CI>(&CI::BorderStyle) == 34);
static_assert(table_tail_at<CI>(at<CI>(&CI::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using PG = plot_pattern_legend_payload;
static_assert(table_fits<PG>());
static_assert(at<PG>(&PG::x_min) == 4 && at<PG>(&PG::y_min) == 12 && at<PG>(&PG::x_max) == 20 &&
              at<PG>(&PG::y_max) == 28 && at<PG>(&PG::FillBG) == 36 && at<PG>(&PG::PlotBorder) == 37 &&
              at<PG>(&PG::BorderLtype) == 38 && at<PG>(&PG::PlotTitle) == 47 && at<PG>(&PG::Title) == 48 &&
              at<PG>(&PG::PlotPatterns) == 304 && at<PG>(&PG::TitleWidth) == 305 &&
              at<PG>(&PG::TitleHeight) == 313 && at<PG>(&PG::CellWidth) == 321 && at<PG>(&PG::CellSpacing) == 329 &&
              at<PG>(&PG::LeftMargin) == 337 && at<PG>(&PG::CenterMargin) == 345 &&
              at<PG>(&PG::RightMargin) == 353 && at<PG>(&PG::PlotDividers) == 361);
static_assert(blob_at(plot_pattern_legend_type, static_cast<size_t>(at<PG>(&PG::blob_size))) &&
              table_tail_at<PG>(at<PG>(&PG::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using SB = plot_scalebar_payload;
static_assert(table_fits<SB>());
static_assert(at<SB>(&SB::start_x) == 4 && at<SB>(&SB::start_y) == 12 && at<SB>(&SB::end_x) == 20 &&
              at<SB>(&SB::end_y) == 28 && at<SB>(&SB::Value1) == 36 && at<SB>(&SB::Value2) == 44 &&
              at<SB>(&SB::ReferenceLength) == 52 && at<SB>(&SB::AxisLineType) == 60 && at<SB>(&SB::LabelFG) == 69 &&
              at<SB>(&SB::LabelOpaque) == 73 && at<SB>(&SB::LabelBG) == 74 && at<SB>(&SB::LabelsRight) == 78 &&
              at<SB>(&SB::EndCaption) == 79 && at<SB>(&SB::CharSize) == 335 && at<SB>(&SB::LabelsParallel) == 343 &&
              at<SB>(&SB::TickSize) == 344 && at<SB>(&SB::ManualIntervals) == 352 &&
              at<SB>(&SB::TickInterval) == 353 && at<SB>(&SB::LabelInterval) == 361 && at<SB>(&SB::TitleFG) == 369 &&
              at<SB>(&SB::TitleOpaque) == 373 && at<SB>(&SB::TitleBG) == 374 && at<SB>(&SB::TitleCharSize) == 378 &&
              at<SB>(&SB::TitleParallel) == 386 && at<SB>(&SB::Title) == 387 && at<SB>(&SB::PlotLabels) == 643 &&
              at<SB>(&SB::ManualDecimals) == 644 && at<SB>(&SB::Decimals) == 645 && at<SB>(&SB::Clip) == 649 &&
              at<SB>(&SB::TickStyle) == 650);
static_assert(table_tail_at<SB>(at<SB>(&SB::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using SY = plot_symbol_payload;
static_assert(table_fits<SY>());
static_assert(at<SY>(&SY::Line) == 4 && at<SY>(&SY::x) == 13 && at<SY>(&SY::y) == 21 && at<SY>(&SY::Index) == 29 &&
              at<SY>(&SY::Width) == 31 && at<SY>(&SY::Height) == 39 && at<SY>(&SY::Angle) == 47);
static_assert(table_tail_at<SY>(at<SY>(&SY::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using RA = plot_raster_payload;
static_assert(table_fits<RA>());
static_assert(at<RA>(&RA::FileName) == 4 && at<RA>(&RA::x_min) == 260 && at<RA>(&RA::y_min) == 268 &&
              at<RA>(&RA::x_max) == 276 && at<RA>(&RA::y_max) == 284 && at<RA>(&RA::Clipped) == 300 &&
              at<RA>(&RA::ClippingRect) == 301 && at<RA>(&RA::Border) == 317 &&
              at<RA>(&RA::BorderLineType) == 318 && at<RA>(&RA::Stretch) == 327);
static_assert(blob_at(plot_raster_type, static_cast<size_t>(at<RA>(&RA::blob_size))) &&
              table_tail_at<RA>(at<RA>(&RA::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using LN = plot_line_payload;
static_assert(table_fits<LN>());
static_assert(at<LN>(&LN::LineType) == 4 && at<LN>(&LN::x1) == 13 && at<LN>(&LN::y1) == 21 && at<LN>(&LN::x2) == 29 &&
              at<LN>(&LN::y2) == 37);
static_assert(table_tail_at<LN>(at<LN>(&LN::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using PL = plot_polyline_payload;
static_assert(table_fits<PL>());
static_assert(at<PL>(&PL::LineType) == 4 && at<PL>(&PL::Caption) == 13 && at<PL>(&PL::CaptionFontColour) == 269 &&
              at<PL>(&PL::CaptionFontSize) == 273 && at<PL>(&PL::CaptionOpaque) == 281 &&
              at<PL>(&PL::CaptionBackground) == 282 && at<PL>(&PL::CaptionSpacing) == 286 && at<PL>(&PL::Z) == 294 &&
              at<PL>(&PL::Smoothing) == 302 && at<PL>(&PL::AppendageType) == 306 &&
              at<PL>(&PL::AppendageSize) == 310 && at<PL>(&PL::AppendageSpacing) == 318 &&
              at<PL>(&PL::SymbolNumber) == 326);
static_assert(blob_at(plot_polyline_type, static_cast<size_t>(at<PL>(&PL::blob_size))) &&
              table_tail_at<PL>(at<PL>(&PL::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using TT = plot_text_table_payload;
static_assert(table_fits<TT>());
static_assert(at<TT>(&TT::x_min) == 4 && at<TT>(&TT::y_max) == 28 && at<TT>(&TT::PlotBorder) == 36 &&
              at<TT>(&TT::BorderLtype) == 37 && at<TT>(&TT::PlotTitle) == 46 && at<TT>(&TT::Title) == 47 &&
              at<TT>(&TT::TitleColor) == 303 && at<TT>(&TT::PlotHorzDividers) == 307 &&
              at<TT>(&TT::HorzDividerLtype) == 308 && at<TT>(&TT::PlotVertDividers) == 317 &&
              at<TT>(&TT::VertDividerLtype) == 318 && at<TT>(&TT::LeftJustify) == 327 &&
              at<TT>(&TT::LeftColor) == 331 && at<TT>(&TT::RightJustify) == 335 && at<TT>(&TT::RightColor) == 339);
static_assert(blob_at(plot_text_table_type, static_cast<size_t>(at<TT>(&TT::blob_size))) &&
              table_tail_at<TT>(at<TT>(&TT::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using GR = plot_grid_payload;
static_assert(table_fits<GR>());
static_assert(at<GR>(&GR::x_max) == 12 && at<GR>(&GR::y_min) == 20 && at<GR>(&GR::y_max) == 28 &&
              at<GR>(&GR::XMinorSpacing) == 36 && at<GR>(&GR::XMajorSpacing) == 44 &&
              at<GR>(&GR::YMinorSpacing) == 52 && at<GR>(&GR::YMajorSpacing) == 60 &&
              at<GR>(&GR::PlotMajorHorz) == 68 && at<GR>(&GR::PlotMinorHorz) == 69 &&
              at<GR>(&GR::PlotMajorVert) == 70 && at<GR>(&GR::PlotMinorVert) == 71 &&
              at<GR>(&GR::VertMinorLineType) == 72 && at<GR>(&GR::VertMajorLineType) == 81 &&
              at<GR>(&GR::HorzMinorLineType) == 90 && at<GR>(&GR::HorzMajorLineType) == 99 &&
              at<GR>(&GR::AutoIntervals) == 108);
static_assert(table_tail_at<GR>(at<GR>(&GR::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using CF = plot_color_fill_payload;
static_assert(table_fits<CF>());
static_assert(at<CF>(&CF::ZMin) == 4 && at<CF>(&CF::ZMax) == 12 && at<CF>(&CF::ColorScheme) == 20 &&
              at<CF>(&CF::ContourInterval) == 24 && at<CF>(&CF::FalseColor) == 32 && at<CF>(&CF::TrueColor) == 36 &&
              at<CF>(&CF::TableName) == 40);
static_assert(blob_at(plot_color_fill_type, static_cast<size_t>(at<CF>(&CF::blob_size))) &&
              table_tail_at<CF>(at<CF>(&CF::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using CL = plot_color_legend_payload;
static_assert(table_fits<CL>());
static_assert(at<CL>(&CL::PlotBorder) == 36 && at<CL>(&CL::BorderLtype) == 37 && at<CL>(&CL::PlotTitle) == 46 &&
              at<CL>(&CL::Title) == 47 && at<CL>(&CL::TitleWidth) == 303 && at<CL>(&CL::TitleHeight) == 311 &&
              at<CL>(&CL::CellWidth) == 319 && at<CL>(&CL::CellSpacing) == 327 && at<CL>(&CL::LeftMargin) == 335 &&
              at<CL>(&CL::CenterMargin) == 343 && at<CL>(&CL::RightMargin) == 351 && at<CL>(&CL::ZMin) == 359 &&
              at<CL>(&CL::ZMax) == 367 && at<CL>(&CL::ColorScheme) == 375 && at<CL>(&CL::ContourInterval) == 379 &&
              at<CL>(&CL::FalseColor) == 387 && at<CL>(&CL::TrueColor) == 391 && at<CL>(&CL::TableName) == 395 &&
              at<CL>(&CL::PlotRectangles) == 651 && at<CL>(&CL::RectangleLtype) == 652 &&
              at<CL>(&CL::PlotTicks) == 661 && at<CL>(&CL::TickLtype) == 662 && at<CL>(&CL::ManualDecimals) == 671 &&
              at<CL>(&CL::Decimals) == 672);
static_assert(table_tail_at<CL>(at<CL>(&CL::box)));
} // namespace plot_format_detail

namespace plot_format_detail {
using RE = plot_rectangle_payload;
static_assert(table_fits<RE>());
static_assert(at<RE>(&RE::LineType) == 4 && at<RE>(&RE::x_min) == 13 && at<RE>(&RE::y_min) == 21 &&
              at<RE>(&RE::x_max) == 29 && at<RE>(&RE::y_max) == 37 && at<RE>(&RE::FillBackground) == 45 &&
              at<RE>(&RE::BackgroundColour) == 46 && at<RE>(&RE::PatternFill) == 50 &&
              at<RE>(&RE::PatternNumber) == 51 && at<RE>(&RE::PatternLineType) == 55 && at<RE>(&RE::PatternSize) == 64);
static_assert(table_tail_at<RE>(at<RE>(&RE::box)));
} // namespace plot_format_detail

// Signatures: the current format and the three older ones, each 8 bytes.
inline constexpr std::string_view plot_signature_current{"OV32F\0\0\0", 8};
inline constexpr std::string_view plot_signature_e{"OV32E\0\0\0", 8};
inline constexpr std::string_view plot_signature_d{"OV32D\0\0\0", 8};
inline constexpr std::string_view plot_signature_old{"OV32\0\0\0\0", 8};
// What read_plot_signature gives for a file that is not a plot file.
inline constexpr std::string_view plot_signature_none{"\0\0\0\0\0\0\0\0", 8};

// The 8 signature bytes of the file (after the 4 bytes of the signature
// record's header) when they are one of the four accepted signatures,
// else 8 zero characters (also for a file shorter than 12 bytes). A file
// that cannot be opened raises std::runtime_error naming it.
std::string read_plot_signature(const std::string& file_name);

// Reading records from a loaded file. Every size is checked against what
// remains of the image before anything is taken from it.

// One record as it lies in the image.
struct plot_record_view {
    uint64_t offset = 0;  // of the record header
    uint16_t type = 0;
    uint16_t length = 0;  // the stored payload length
    const plot_record_kind* kind = nullptr;  // null for a type the format does not know
    std::string_view payload;  // the stored payload
    std::string_view blob;     // empty for kinds without a blob
};

enum class plot_read_result { record, end, damaged };

// Reads the record at the file's position and moves past it (payload and
// blob). end when the position is at the end of the image; damaged, with
// error naming the file and the record's offset, when the header, the
// payload or the blob runs past the end, or when a blob kind's payload is
// too short to hold its blob size. The position is then left unchanged.
// A payload of a known kind whose length differs from the kind's size is
// not damage: decode_payload takes what there is.
plot_read_result read_plot_record(file_object& file, plot_record_view& record, std::string& error);

// Copies the stored payload into the block: at most the block's size, and
// the rest of the block (a short payload) set to zero.
void decode_payload_bytes(std::string_view payload, void* block, size_t block_size);
template <typename P>
void decode_payload(const plot_record_view& record, P& block)
{
    if constexpr (described_record<P>)
        decode_fields(record.payload, block);
    else
        decode_payload_bytes(record.payload, &block, sizeof block);
}

// The payload bytes of a block as the writer stores them, and the offset
// of a field of a described kind in its payload.
template <typename P>
std::string encode_payload(const P& block)
{
    if constexpr (described_record<P>)
        return encode_fields(block);
    else
        return std::string(reinterpret_cast<const char*>(&block), sizeof block);
}
template <described_record P, class M, class C>
constexpr size_t payload_offset(M C::*member)
{
    return static_cast<size_t>(field_offset(plot_layout<P>::fields, member));
}

// The start of a plot in a loaded file: moves to 0, passes the signature
// record's header and its 8 bytes (not compared), then requires the
// extents record, complete and with its 52 bytes, and reads it into
// extents; the position is left after it. False, with the position and
// extents unchanged, when the file is too short or the second record is
// not a complete extents record; the caller shows error 1033.
bool read_plot_start(file_object& file, plot_extents_payload& extents);
// As read_plot_start, but only passes the signature record (the extents
// record is then met as an ordinary record). False when the file is
// shorter than the signature record.
bool skip_plot_signature(file_object& file);

// The extended error of a file that is not a plot (signature and extents
// missing or cut short).
inline constexpr int plot_not_valid_error = 1033;
