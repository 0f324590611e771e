// Pattern and colour legends painted with QPainter.
#include "viewer/scene/legends.h"

#include <libxml/tree.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "core/message_box.h"
#include "core/number_text.h"
#include "core/colour_ramp.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/viewer_text.h"

// Paints both legends into an off-screen picture with QPainter and hands the pixels to OpenGL
// through a replaceable table of function pointers. Draw takes the current clear colour as
// background, calls BuildBitmap when Invalid is set, then positions, zooms and transfers the
// result. Setters and XML readers set Invalid when painted content changes, while offsets and
// scale take effect at the next Draw without a repaint. T3DLegend keeps this path and replaces the
// content painting and the XML form. Until the GL table is resolved, Draw runs but shows nothing.
static std::string trimmed_copy(const std::string& text);

namespace {

namespace lgl {
// These are the values OpenGL itself defines, passed unchanged to the entry points, so they must
// not be altered.
constexpr unsigned color_clear_value = 0x0C22;
constexpr unsigned unpack_alignment = 0x0CF5;
constexpr unsigned alpha_test = 0x0BC0;
constexpr unsigned greater = 0x0204;
constexpr unsigned rgba = 0x1908, unsigned_byte = 0x1401;
} // namespace lgl

// Fills four floats, so the caller's array must have room for four even when the table is
// unresolved.
void legend_no_get_floatv(unsigned, float* v) { v[0] = v[1] = v[2] = v[3] = 0; }
void legend_no_pixel_store(unsigned, int) {}
void legend_no_cap(unsigned) {}
void legend_no_alpha_func(unsigned, float) {}
void legend_no_raster_pos(float, float, float) {}
void legend_no_pixel_zoom(float, float) {}
void legend_no_draw_pixels(int, int, unsigned, unsigned, const void*) {}

legend_gl_functions empty_legend_gl()
{
    // The order must match the fields of legend_gl_functions; legend_no_cap stands twice, for
    // Enable and for Disable.
    return {legend_no_get_floatv, legend_no_pixel_store, legend_no_cap, legend_no_cap, legend_no_alpha_func, legend_no_raster_pos, legend_no_pixel_zoom, legend_no_draw_pixels};
}

// Colours are packed with red in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor qcolor(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

// The first decimal integer of the text; 0 when it has none.
int32_t int_or_zero(const std::string& text)
{
    // The whole trimmed text has to be one integer: " 255 " gives 255, but "255 x" gives 0 because
    // stol stops before the end. Empty text makes stol throw, which also ends in 0.
    std::string t = trimmed_copy(text);
    try {
        size_t used = 0;
        const long v = std::stol(t, &used);
        return used == t.size() ? static_cast<int32_t>(v) : 0;
    } catch (...) {
        return 0;
    }
}

// Returns at least one line or throws, with none as the message for an empty file. Callers rely on
// this when they divide by the number of lines. A blank line counts as a line.
std::vector<std::string> read_lines(const std::string& path, const char* none)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Unable to open " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the carriage return of Windows line ends in place, so it is dropped
        // by hand.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    if (lines.empty()) throw std::runtime_error(none);
    return lines;
}

std::string without_separators(const std::string& text, const std::string& separator)
{
    // An empty separator would match everywhere and advance by nothing, so the loop below would
    // not end.
    if (separator.empty()) return text;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, separator.size(), separator) == 0) i += separator.size();
        else out += text[i++];
    }
    return out;
}

} // namespace

// Hands out the live table by reference, starting with the do-nothing entries on first use, so
// Draw needs no null checks.
legend_gl_functions& legend_gl()
{
    static legend_gl_functions table = empty_legend_gl();
    return table;
}

void reset_legend_gl_functions() { legend_gl() = empty_legend_gl(); }

// Works on a local table and installs it only when the lookup found every name. If one is missing,
// the table in force stays as it was and the missing names are returned, so a half-filled table
// with null entries is never called.
std::vector<std::string> resolve_legend_gl_functions(const std::function<void*(const char*)>& lookup)
{
    legend_gl_functions t{};
    std::vector<std::string> missing;
    const auto get = [&](auto& entry, const char* name) {
        void* p = lookup(name);
        if (p == nullptr) missing.emplace_back(name);
        // decltype of the parameter is a reference type, so the reference is stripped to get the
        // function pointer type for the cast.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(p);
    };
    get(t.GetFloatv, "glGetFloatv");
    get(t.PixelStorei, "glPixelStorei");
    get(t.Enable, "glEnable");
    get(t.Disable, "glDisable");
    get(t.AlphaFunc, "glAlphaFunc");
    get(t.RasterPos3f, "glRasterPos3f");
    get(t.PixelZoom, "glPixelZoom");
    get(t.DrawPixels, "glDrawPixels");
    if (missing.empty()) legend_gl() = t;
    return missing;
}

// One shared instance for all legends. The background colour is read when a legend is constructed;
// the pattern table, near plane and output scale are read at drawing time, so later changes to
// those apply at once.
legend_services& legend_hooks()
{
    static legend_services hooks;
    return hooks;
}

std::string legend_number_text(double value, int decimals)
{
    // format_real groups the thousands with the current separators.
    return format_real(decimals, value);
}

// ---- Pattern legend ----

T3DPatLegend::T3DPatLegend(scene_node* node, std::string name, T3DObjectKind kind)
    : T3DBase(kind, node, std::move(name)), background_color_(legend_hooks().background_color)
{
    // There is no picture yet, so the first full Draw has to paint one.
    Invalid = true;
}

// In each setter the comparison must come before the assignment; the comma operator guarantees
// that order. Setting an equal value leaves the picture valid.
void T3DPatLegend::SetFontColor(int32_t v) { set_stale(v != font_color_), font_color_ = v; }
void T3DPatLegend::SetFontName(const std::string& v) { set_stale(v != font_name_), font_name_ = v; }
void T3DPatLegend::SetFontSize(int32_t v) { set_stale(v != font_size_), font_size_ = v; }
void T3DPatLegend::SetFontStyle(uint8_t v) { set_stale(v != font_style_), font_style_ = v; }
void T3DPatLegend::SetLocation(uint8_t v) { set_stale(v != location_), location_ = v; }
void T3DPatLegend::SetFrame(bool v) { set_stale(v != frame_), frame_ = v; }
void T3DPatLegend::SetTableType(uint8_t v) { set_stale(v != table_type_), table_type_ = v; }
void T3DPatLegend::SetBackgroundColor(int32_t v) { set_stale(v != background_color_), background_color_ = v; }

// Gives a base point for each side and adds the offsets: with zero offsets, location 3 yields
// (-0.95, -0.5). For any other location it returns false and leaves x and y untouched.
bool T3DPatLegend::RasterPosition(float& x, float& y) const
{
    const float h = HorizontalOffset, v = VerticalOffset;
    switch (location_) {
    case 0: x = h - 0.5f, y = v + 0.6f; return true;
    case 1: x = h + 0.55f, y = v - 0.5f; return true;
    case 2: x = h - 0.5f, y = v - 0.9f; return true;
    case 3: x = h - 0.95f, y = v - 0.5f; return true;
    default: return false;
    }
}

void T3DPatLegend::Draw(TDrawBase*, bool quick, int)
{
    // Quick passes skip the legend altogether, including the background check and any pending
    // repaint.
    if (quick) return;
    legend_gl_functions& f = legend_gl();
    float clear[4] = {0, 0, 0, 0};
    f.GetFloatv(lgl::color_clear_value, clear);
    // Maps 0..1 to 0..255 and clamps what lies outside. A clear colour of (1, 0.5, 0) becomes 255,
    // 128 and 0, packed as 0x0080FF.
    const auto channel = [](float c) { return static_cast<int32_t>(std::clamp(std::nearbyint(c * 255.0f), 0.0f, 255.0f)); };
    // Runs on every full Draw, but the setter marks the picture stale only if the colour differs,
    // so a steady background costs no repaint.
    SetBackgroundColor(channel(clear[0]) | channel(clear[1]) << 8 | channel(clear[2]) << 16);
    if (Invalid) {
        try {
            BuildBitmap();
        } catch (const std::exception& e) {
            message_box(dialog_kind::error, e.what());
            // Invalid is still set here, so the next full Draw tries to build the picture again.
            return;
        }
    }
    // A row is width times 4 bytes, so an alignment of 4 adds no padding between rows.
    f.PixelStorei(lgl::unpack_alignment, 4);
    f.Enable(lgl::alpha_test);
    // Pixels with alpha 0 are rejected, which lets the scene show through where the legend has
    // background.
    f.AlphaFunc(lgl::greater, 0);
    float x = 0, y = 0;
    // For an unknown location the raster position stays wherever earlier drawing left it.
    if (RasterPosition(x, y)) f.RasterPos3f(x, y, legend_hooks().near_plane);
    // The picture is painted at double size, hence the division by 2. With Scaler and output scale
    // at 1 the zoom is 0.5, so a 256 by 512 picture covers 128 by 256 pixels.
    const float zoom = static_cast<float>(Scaler * legend_hooks().output_scale / 2);
    f.PixelZoom(zoom, zoom);
    f.DrawPixels(picture_.width(), picture_.height(), lgl::rgba, lgl::unsigned_byte, pixels_.data());
    f.Disable(lgl::alpha_test);
}

void T3DPatLegend::BuildBitmap()
{
    // Top and bottom legends lie flat at 512 by 256; the side legends stand upright at 256 by 512.
    // DrawFrame and the row layouts depend on the height of 512.
    const bool wide = location_ == 0 || location_ == 2;
    const int width = wide ? 512 : 256, height = wide ? 256 : 512;
    // The image is reused while its size fits; changing between a flat and an upright location
    // allocates a new one.
    if (picture_.width() != width || picture_.height() != height) {
        picture_ = QImage(width, height, QImage::Format_ARGB32);
        if (picture_.isNull()) throw std::runtime_error("Resource Error - unable to create the legend.");
    }
    const QRgb background = qcolor(background_color_).rgb();
    picture_.fill(background);
    {
        // The inner scope ends the painter before the pixel loop reads and rewrites the image.
        QPainter p(&picture_);
        QFont font(QString::fromStdString(font_name_));
        // A font twice the point size at 96 pixels an inch.
        font.setPixelSize(std::max(1, 2 * font_size_ * 96 / 72));
        font.setBold((font_style_ & 1) != 0);
        font.setItalic((font_style_ & 2) != 0);
        font.setUnderline((font_style_ & 4) != 0);
        font.setStrikeOut((font_style_ & 8) != 0);
        p.setFont(font);
        p.setPen(qcolor(font_color_));
        // DrawContent is virtual, so a colour legend paints its own rows here. A location outside
        // 0 to 3 leaves a bare background, which turns fully transparent.
        switch (location_) {
        case 0: DrawTopPlaceholder(p); break;
        case 1:
        case 3: DrawContent(p); break;
        case 2: DrawBottomPlaceholder(p); break;
        default: break;
        }
    }
    // Transparent where the background shows; rows bottom first for OpenGL.
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Source row y lands in output row height - 1 - y, so in a picture 512 high row 0 becomes row
    // 511. The same pass writes the resulting alpha back into the picture, keeping picture_ and
    // pixels_ in step.
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
        uint8_t* out = pixels_.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        QRgb* back = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = row[x];
            // Alpha is ignored in the comparison. Anything painted in exactly the background
            // colour turns transparent too, while blended edge pixels of text differ from it and
            // stay opaque.
            const bool clear = (c & 0xFFFFFF) == (background & 0xFFFFFF);
            out[4 * x] = static_cast<uint8_t>(qRed(c));
            out[4 * x + 1] = static_cast<uint8_t>(qGreen(c));
            out[4 * x + 2] = static_cast<uint8_t>(qBlue(c));
            out[4 * x + 3] = clear ? 0 : 255;
            back[x] = clear ? qRgba(qRed(c), qGreen(c), qBlue(c), 0) : (c | 0xFF000000u);
        }
    }
    // Cleared last, so an exception earlier on leaves the picture marked stale.
    Invalid = false;
}

// Expects the legend font to be set on the painter already, as the measures that lay out all later
// rows come from it. The baseline at the ascent puts the top of the text at y 0.
void T3DPatLegend::DrawTitle(QPainter& p, int& hw, int& hh, int& w)
{
    const QFontMetrics m(p.font());
    hw = m.horizontalAdvance("A") / 2;
    hh = m.height() / 2;
    const QString title = QString::fromStdString(Name);
    p.drawText(8, m.ascent(), title);
    w = m.horizontalAdvance(title) + 8;
}

// The rows add this to the middle of a box to get a baseline that centres the label. With ascent
// 30, height 38, pixel size 32 and no leading, the internal part is 6 and the result (30 - 0 - 6)
// / 2 = 12.
int T3DPatLegend::HalfTextHeight(QPainter& p) const
{
    const QFontMetrics m(p.font());
    const int internal = std::max(0, m.height() - p.font().pixelSize());
    return (m.ascent() - m.leading() - internal) / 2;
}

void T3DPatLegend::DrawFrame(QPainter& p, int w, bool thick)
{
    // Adds a margin of 8 beyond the widest text and stops at 255, the last column of an upright
    // picture. Callers draw the frame last, once w has its final value.
    w = std::min(255, w + 8);
    p.setPen(QPen(Qt::black, thick ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    const QPoint points[5] = {{1, 1}, {1, 511}, {w, 511}, {w, 1}, {1, 1}};
    p.drawPolyline(points, 5);
}

void T3DPatLegend::DrawTopPlaceholder(QPainter& p)
{
    p.fillRect(QRect(0, 32, p.device()->width(), 32), Qt::blue);
    // The text runs upwards from (8, 64) along turned axes; save and restore keep the turn from
    // affecting later painting.
    p.save();
    p.translate(8, 64);
    p.rotate(-90);
    p.drawText(0, 0, "Top");
    p.restore();
}

void T3DPatLegend::DrawBottomPlaceholder(QPainter& p)
{
    p.fillRect(QRect(0, 32, p.device()->width(), 32), Qt::red);
    p.save();
    p.translate(8, 64);
    p.rotate(-90);
    p.drawText(0, 0, "Base");
    p.restore();
}

void T3DPatLegend::DrawSidePlaceholder(QPainter&) {}

void T3DPatLegend::DrawContent(QPainter& p)
{
    int hw = 0, hh = 0, w = 0;
    DrawTitle(p, hw, hh, w);
    // With no hook installed, or no table for this type, just the title and the optional frame are
    // painted.
    const TPatternList* list = legend_hooks().pattern_table ? legend_hooks().pattern_table(table_type_) : nullptr;
    int n = 0;
    if (list != nullptr)
        for (int i = 0; i < list->Count(); ++i) n += list->GetItem(i).show_in_legend ? 1 : 0;
    if (n > 0) {
        // The shown items share the height left after 3 * hh above and hh below. With hh 16 and 8
        // items the pitch is (512 - 64) / 8 = 56 and the box nearbyint(44.8) = 45, leaving a gap
        // of 11. Hidden items take no space.
        const int pitch = (512 - 4 * hh) / n;
        const int box = static_cast<int>(std::nearbyint(pitch * 4.0 / 5.0));
        int top = 3 * hh;
        const int half = HalfTextHeight(p);
        const QFontMetrics m(p.font());
        for (int i = 0; i < list->Count(); ++i) {
            const TPatternItem& item = list->GetItem(i);
            if (!item.show_in_legend) continue;
            const int bottom = top + box;
            const QString label = QString::fromStdString(item.name);
            w = std::max(w, m.horizontalAdvance(label) + 45 + half);
            // The box switches the pen to black, so the font colour is set again for each row.
            p.setPen(qcolor(font_color_));
            p.drawText(45 + hw, (top + bottom) / 2 + half, label);
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(qcolor(item.background_color));
            p.drawRect(QRect(QPoint(4, top), QPoint(45, bottom)));
            top += pitch;
        }
    }
    if (frame_) DrawFrame(p, w, true);
}

// ---- Scene XML ----

void T3DPatLegend::ReadCommonChild(_xmlNode* c)
{
    const std::string name = xml_name(c);
    if (name == "NAME") {
        Name = xml_read_text(c);
        // The tree entry shows the same name, so it is updated together with the object.
        if (Node != nullptr) Node->text = Name;
        Invalid = true;
    } else if (name == "FONT") {
        // Starts from the current font and is copied back whole; the fields are assigned directly,
        // so Invalid is set by hand.
        scene_font font{font_name_, font_size_, font_style_, font_color_};
        xml_read_font(c, font);
        font_name_ = font.name;
        font_size_ = font.size;
        font_style_ = static_cast<uint8_t>(font.style);
        font_color_ = font.color;
        Invalid = true;
    } else if (name == "LOCATION") {
        // "Right" gives location 1 and any other text gives 3, so reading this element never
        // selects top or bottom.
        SetLocation(text_equals(xml_read_attribute(c, "LocType"), "Right", false) ? 1 : 3);
    } else if (name == "VERTICAL_OFFSET") {
        // Offsets and scale are used in Draw and not in the picture, so they do not mark it stale.
        VerticalOffset = static_cast<float>(xml_read_real(c));
    } else if (name == "HORIZONTAL_OFFSET") {
        HorizontalOffset = static_cast<float>(xml_read_real(c));
    } else if (name == "SCALER") {
        Scaler = static_cast<float>(xml_read_real(c));
    } else if (name == "FRAME") {
        SetFrame(xml_read_enabled(c));
    }
}

bool T3DPatLegend::ReadXML(_xmlNode* element)
{
    T3DBase::ReadXML(element);
    if (xml_has_attribute(element, "Type"))
        SetTableType(static_cast<uint8_t>(table_type_from_text(xml_read_attribute(element, "Type"))));
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
        if (xml_is_element(c)) ReadCommonChild(c);
    return true;
}

void T3DPatLegend::WriteCommonChildren(_xmlNode* e) const
{
    xml_write_font(e, scene_font{font_name_, font_size_, font_style_, font_color_});
    xmlNode* location = xml_write_element(e, "LOCATION");
    // The text form knows two sides: 0 and 1 are written as Right, 2 and 3 as Left.
    xml_set_attribute(location, "LocType", location_ <= 1 ? "Right" : location_ <= 3 ? "Left" : "");
    xml_write_real(e, "VERTICAL_OFFSET", VerticalOffset);
    xml_write_real(e, "HORIZONTAL_OFFSET", HorizontalOffset);
    xml_write_real(e, "SCALER", Scaler);
    xml_write_flag(e, "FRAME", frame_);
}

void T3DPatLegend::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "PATLEGEND");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_set_attribute(e, "Type", table_type_text(table_type_));
    xml_write_text(e, "NAME", Name);
    WriteCommonChildren(e);
}

// ---- Colour legend ----

T3DLegend::T3DLegend(scene_node* node, std::string name) : T3DPatLegend(node, std::move(name), scene_kind::legend) {}

void T3DLegend::SetColorScheme(uint8_t v) { set_stale(v != color_scheme_), color_scheme_ = v; }
void T3DLegend::SetColorTableFile(const std::string& v) { set_stale(v != color_table_file_), color_table_file_ = v; }
void T3DLegend::SetMinimum(double v) { set_stale(v != minimum_), minimum_ = v; }
void T3DLegend::SetMaximum(double v) { set_stale(v != maximum_), maximum_ = v; }
void T3DLegend::SetLowColor(int32_t v) { set_stale(v != low_color_), low_color_ = v; }
void T3DLegend::SetHighColor(int32_t v) { set_stale(v != high_color_), high_color_ = v; }
void T3DLegend::SetInterval(double v) { set_stale(v != interval_), interval_ = v; }
void T3DLegend::SetDecimals(int32_t v) { set_stale(v != decimals_), decimals_ = v; }

bool T3DLegend::ReadXML(_xmlNode* element)
{
    // The base pass takes the shared children and ignores the two handled below, so the children
    // are walked a second time here.
    T3DPatLegend::ReadXML(element);
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (!xml_is_element(c)) continue;
        const std::string name = xml_name(c);
        if (name == "COLOR_SCHEME") {
            scene_color_scheme s;
            // The two colours are preloaded with the current ones; the remaining fields of s begin
            // at their defaults.
            s.low_color = low_color_;
            s.high_color = high_color_;
            xml_read_color_scheme(c, s);
            SetColorScheme(static_cast<uint8_t>(s.scheme));
            color_table_file_ = s.file_name;
            low_color_ = s.low_color;
            high_color_ = s.high_color;
            minimum_ = s.minimum;
            maximum_ = s.maximum;
            interval_ = s.interval;
            // The range, colours and file name were assigned without their setters, so the stale
            // mark is set here.
            Invalid = true;
        } else if (name == "DECIMALS") {
            SetDecimals(xml_read_int(c));
        }
    }
    return true;
}

void T3DLegend::WriteXML(_xmlNode* parent)
{
    xmlNode* e = xml_write_element(parent, "LEGEND");
    xml_set_attribute(e, "Enabled", yn_text(enabled()));
    xml_write_text(e, "NAME", Name);
    xml_write_color_scheme(e, color_scheme_, color_table_file_, cq32, interval_, 0, low_color_, high_color_, minimum_,
                           maximum_);
    xml_write_int(e, "DECIMALS", decimals_);
    WriteCommonChildren(e);
}

std::string T3DLegend::TableFilePath() const
{
    // A name with a slash or backslash is taken as a path. A bare name goes under the scene
    // folder, so "a.txt" in "/data" becomes "/data/a.txt"; without a folder it stays relative.
    if (color_table_file_.find_first_of("/\\") != std::string::npos) return color_table_file_;
    const std::string& folder = scene_state().scene_folder;
    return folder.empty() ? color_table_file_ : folder + "/" + color_table_file_;
}

void T3DLegend::DrawContent(QPainter& p)
{
    int hw = 0, hh = 0, w = 0;
    DrawTitle(p, hw, hh, w);
    // Catching here, not in Draw, lets BuildBitmap finish and clear Invalid. A table file that
    // cannot be read is thus reported once per repaint instead of at every frame, and the title
    // and frame still appear.
    try {
        switch (color_scheme_) {
        case gcCold2Hot:
        case gcHot2Cold:
        case gcContinuous: DrawColorBar(p, hw, hh, w); break;
        case gcColorTable: DrawColorFile(p, hw, hh, w); break;
        case gcLithTable:
        case gcStratTable: DrawTypeTable(p, hw, hh, w); break;
        default: break;
        }
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, std::string(e.what()) + ": Legend color table.");
    }
    if (frame_) DrawFrame(p, w, true);
}

std::vector<std::pair<std::string, int>> T3DLegend::BarLabels(int hh) const
{
    std::vector<std::pair<std::string, int>> labels;
    // Written as a negated test so that NaN is refused along with zero and negative intervals,
    // none of which would let the loops end properly.
    if (!(interval_ > 0)) return labels;
    double b0 = maximum_;
    while (b0 > minimum_) b0 -= interval_;
    const int m = (512 - 4 * hh) / 2;
    const int bar = 2 * m;
    const int count = static_cast<int>(std::nearbyint((maximum_ - minimum_) / interval_));
    // A range below half an interval has no label step: its one label is
    // the maximum at the top of the bar.
    const int step = count > 0 ? static_cast<int>(std::nearbyint(static_cast<double>(bar) / count)) : bar;
    int y = 3 * hh;
    // Labels run from the maximum down. With hh 16, range 0 to 100 and interval 25, the bar is 448
    // high, count is 4 and step 112, so 100, 75, 50, 25 and 0 get bottoms at 64, 176, 288, 400 and
    // 512.
    for (double v = maximum_; v >= minimum_; v -= interval_) {
        labels.emplace_back(legend_number_text(v, decimals_), y + hh);
        y += step;
        // Caps the list at 100001 labels when the interval is tiny against the range.
        if (labels.size() > 100000) break;
    }
    return labels;
}

void T3DLegend::DrawColorBar(QPainter& p, int hw, int hh, int& w)
{
    if (!(interval_ > 0)) return;
    // Steps down from the maximum to the first value at or below the minimum, which becomes the
    // colour at the foot of the bar. For 5 to 100 with interval 20 that is 0.
    double b0 = maximum_;
    while (b0 > minimum_) b0 -= interval_;
    const int m = (512 - 4 * hh) / 2;
    if (m <= 0) return;
    // The bar consists of m bands, each 2 pixels high. With hh 16, m is 224, and a range of 100
    // gives about 0.446 a band.
    const double step = (maximum_ - b0) / m;
    std::unique_ptr<TColorRange> ramp;
    // An empty range gets no ramp; the band loop does not run then either, since v starts equal to
    // b0.
    if (color_scheme_ == gcContinuous && maximum_ != b0)
        ramp = std::make_unique<TColorRange>(low_color_, high_color_, b0, maximum_);
    int top = 3 * hh;
    int bands = 0;
    // The band count bounds the loop when rounding in the repeated subtraction leaves v just above
    // b0 after the last band.
    for (double v = maximum_; v > b0 && bands < m + 1; v -= step, ++bands) {
        const int32_t c = ramp ? ramp->ColorOf(v) : rainbow_color(v, b0, maximum_, color_scheme_ == gcCold2Hot);
        p.fillRect(QRect(8, top, 16, 2), qcolor(c));
        top += 2;
    }
    const QFontMetrics metrics(p.font());
    p.setPen(qcolor(font_color_));
    for (const auto& [text, bottom] : BarLabels(hh)) {
        const QString label = QString::fromStdString(text);
        w = std::max(w, metrics.horizontalAdvance(label) + 24 + hw);
        p.drawText(24 + hw, bottom - metrics.descent(), label);
    }
}

void T3DLegend::DrawColorFile(QPainter& p, int hw, int hh, int& w)
{
    const std::vector<std::string> lines = read_lines(TableFilePath(), "No intervals found");
    const int pitch = (512 - 4 * hh) / static_cast<int>(lines.size());
    const QFontMetrics metrics(p.font());
    const std::string thousand = current_locale_separators().thousand;
    int top = 3 * hh;
    std::string first_low;
    // Walks the file backwards so that its last line is on top. Each row labels its upper edge
    // with its high value, and the first line's low value closes the foot: rows 0 to 10 and 10 to
    // 20 read 20, 10, 0 downwards. The test before the decrement keeps the unsigned index from
    // wrapping.
    for (size_t k = lines.size(); k-- > 0;) {
        const int bottom = top + pitch;
        // Thousand separators go before the split, so "1,000" is read as 1000 where the comma is
        // the separator.
        std::string rest = without_separators(lines[k], thousand);
        std::string low, high, colour;
        next_token(rest, low);
        next_token(rest, high);
        next_token(rest, colour);
        if (k == 0) first_low = low;
        const QString label = QString::fromStdString(high);
        w = std::max(w, metrics.horizontalAdvance(label) + 24 + hw);
        p.setPen(qcolor(font_color_));
        // The text is about 2 * hh high and ends hh below the edge, so the label is centred on the
        // line between two boxes.
        p.drawText(24 + hw, top + hh - metrics.descent(), label);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(qcolor(int_or_zero(colour)));
        p.drawRect(QRect(QPoint(4, top), QPoint(24, bottom)));
        top = bottom;
    }
    p.setPen(qcolor(font_color_));
    p.drawText(24 + hw, top + hh - metrics.descent(), QString::fromStdString(first_low));
}

void T3DLegend::DrawTypeTable(QPainter& p, int hw, int hh, int& w)
{
    const std::vector<std::string> lines = read_lines(TableFilePath(), "No lithology intervals found");
    const int pitch = (512 - 4 * hh) / static_cast<int>(lines.size());
    const int half = HalfTextHeight(p);
    const QFontMetrics metrics(p.font());
    const std::string thousand = current_locale_separators().thousand;
    int top = 3 * hh;
    // Rows follow the file order from the top, unlike the interval file, and each label is centred
    // on its box instead of on an edge.
    for (const std::string& line : lines) {
        const int bottom = top + pitch;
        const size_t tab = line.find('\t');
        // Without a tab the whole line is the name and the box stays black.
        const std::string name = trimmed_copy(line.substr(0, tab));
        int32_t colour = 0;
        if (tab != std::string::npos) {
            const std::string pattern = line.substr(tab + 1);
            size_t a = pattern.find('/');
            // The check is needed because npos + 1 wraps to 0 and would restart the search at the
            // beginning.
            size_t b = a == std::string::npos ? a : pattern.find('/', a + 1);
            if (b != std::string::npos) {
                const size_t c = pattern.find('/', b + 1);
                // The colour is the third field between slashes: in "1/2/255/9" the slashes are at
                // 1, 3 and 7, so 3 characters from position 4 give 255, red. Without a third slash
                // the field runs to the end.
                colour = int_or_zero(without_separators(pattern.substr(b + 1, c == std::string::npos ? c : c - b - 1),
                                                        thousand));
            }
        }
        const QString label = QString::fromStdString(name);
        w = std::max(w, metrics.horizontalAdvance(label) + 24 + hw);
        p.setPen(qcolor(font_color_));
        p.drawText(24 + hw, (top + bottom) / 2 + half, label);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(qcolor(colour));
        p.drawRect(QRect(QPoint(4, top), QPoint(24, bottom)));
        top = bottom;
    }
}

static std::string trimmed_copy(const std::string& text)
{
    // The second loop stops at a, so a text of blanks alone yields an empty string.
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
    return text.substr(a, b - a);
}
