#pragma once
// The screen-fixed legends over the 3D view: the pattern legend (the
// shown entries of one pattern table as coloured boxes) and the colour
// legend (a colour bar, colour-file intervals or type-table rows). Each
// is painted once into a 32-bit picture whose background colour becomes
// transparent and put on screen every frame with one pixel transfer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "viewer/scene/scene_object.h"

class QPainter;
class TPatternList;

// The OpenGL entry points of the legends, with OpenGL's own signatures;
// the GL panel fills them with resolve_legend_gl_functions. Until then
// each does nothing (the clear colour reads as black).
struct legend_gl_functions {
    void (*GetFloatv)(unsigned int name, float* values);
    void (*PixelStorei)(unsigned int name, int value);
    void (*Enable)(unsigned int cap);
    void (*Disable)(unsigned int cap);
    void (*AlphaFunc)(unsigned int func, float ref);
    void (*RasterPos3f)(float x, float y, float z);
    void (*PixelZoom)(float x, float y);
    void (*DrawPixels)(int width, int height, unsigned int format, unsigned int type, const void* pixels);
};
legend_gl_functions& legend_gl();
void reset_legend_gl_functions();
std::vector<std::string> resolve_legend_gl_functions(const std::function<void*(const char*)>& lookup);

// What the legends need of the window: the pattern tables (type 0 to 3),
// the background colour a new legend starts with, the panel's near-plane
// value and the view's output scale (1 on screen).
struct legend_services {
    std::function<const TPatternList*(int table_type)> pattern_table;
    int32_t background_color = 0;
    float near_plane = 0;
    double output_scale = 1;
};
legend_services& legend_hooks();

class T3DPatLegend : public T3DBase {
public:
    T3DPatLegend(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::pattern_legend);

    void Draw(TDrawBase* drawer, bool quick, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;

    // Paints the picture and clears the stale mark.
    void BuildBitmap();

    void SetFontColor(int32_t value);
    void SetFontName(const std::string& value);
    void SetFontSize(int32_t value);
    void SetFontStyle(uint8_t value);
    void SetLocation(uint8_t value);
    void SetFrame(bool value);
    void SetTableType(uint8_t value);
    void SetBackgroundColor(int32_t value);

    int32_t BackgroundColor() const { return background_color_; }
    bool Frame() const { return frame_; }
    uint8_t FontStyle() const { return font_style_; }
    int32_t FontSize() const { return font_size_; }
    const std::string& FontName() const { return font_name_; }
    int32_t FontColor() const { return font_color_; }
    uint8_t Location() const { return location_; }
    uint8_t TableType() const { return table_type_; }

    // The picture as painted (top row first, ARGB32, background
    // transparent) and as OpenGL takes it (RGBA bytes, bottom row first).
    const QImage& Picture() const { return picture_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // The raster position of the location with the offsets.
    bool RasterPosition(float& x, float& y) const;

    float Scaler = 1.0f;
    float VerticalOffset = 0;
    float HorizontalOffset = 0;

protected:
    virtual void DrawTopPlaceholder(QPainter& p);
    virtual void DrawContent(QPainter& p);
    virtual void DrawBottomPlaceholder(QPainter& p);
    virtual void DrawSidePlaceholder(QPainter& p);
    // The title at (8, 0); hw, hh half the width and height of "A";
    // w the legend width so far.
    void DrawTitle(QPainter& p, int& hw, int& hh, int& w);
    void DrawFrame(QPainter& p, int w, bool thick);
    // Half of ascent less both leadings, as the rows place their labels.
    int HalfTextHeight(QPainter& p) const;
    void ReadCommonChild(_xmlNode* child);
    void WriteCommonChildren(_xmlNode* element) const;
    void set_stale(bool changed)
    {
        if (changed) Invalid = true;
    }

    int32_t background_color_ = 0;
    bool frame_ = false;
    uint8_t font_style_ = 0;   // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int32_t font_size_ = 0;
    std::string font_name_;
    int32_t font_color_ = 0;
    uint8_t location_ = 3;     // 0 top, 1 right, 2 bottom, 3 left
    uint8_t table_type_ = 0;

private:
    QImage picture_;
    std::vector<uint8_t> pixels_;
};

class T3DLegend : public T3DPatLegend {
public:
    T3DLegend(scene_node* node, std::string name);

    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;

    void SetColorScheme(uint8_t value);
    void SetColorTableFile(const std::string& value);
    void SetMinimum(double value);
    void SetMaximum(double value);
    void SetLowColor(int32_t value);
    void SetHighColor(int32_t value);
    void SetInterval(double value);
    void SetDecimals(int32_t value);

    uint8_t ColorScheme() const { return color_scheme_; }
    const std::string& ColorTableFile() const { return color_table_file_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    int32_t LowColor() const { return low_color_; }
    int32_t HighColor() const { return high_color_; }
    double Interval() const { return interval_; }
    int32_t Decimals() const { return decimals_; }

    // Where the labels of the colour bar go: (text, y of its bottom).
    std::vector<std::pair<std::string, int>> BarLabels(int hh) const;

protected:
    void DrawContent(QPainter& p) override;

private:
    void DrawColorBar(QPainter& p, int hw, int hh, int& w);
    void DrawColorFile(QPainter& p, int hw, int hh, int& w);
    void DrawTypeTable(QPainter& p, int hw, int hh, int& w);
    std::string TableFilePath() const;

    uint8_t color_scheme_ = 0;
    std::string color_table_file_;
    double minimum_ = 0, maximum_ = 0;
    int32_t low_color_ = 0xFF0000;    // pure blue
    int32_t high_color_ = 0x0000FF;   // pure red
    double interval_ = 0;
    int32_t decimals_ = 0;
};

// The label text of a colour legend: decimals places, thousand separators.
std::string legend_number_text(double value, int decimals);
