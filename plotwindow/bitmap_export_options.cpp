/*
 * Keeps four text edits, two sizes in inches and two scales, in step with one plot of fixed size
 * and vertical exaggeration. The constructor computes the first scale and fills the edits, and
 * FormCreate then loads the stored options. After that the edits themselves are the state:
 * ScaleReChange parses the changed one, rewrites those that depend on it and refreshes the size
 * estimate, while accept parses the two scales once more for the result. The updating_ flag is
 * shared by the methods that write edits and keeps one recalculation from starting another.
 */
#include "plotwindow/bitmap_export_options.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/number_text.h"
#include "core/settings_store.h"

namespace {

// These are indexes into edit_text. ScaleReChange handles tag_y_scale in its default branch, so a
// fifth tag would need its own case there.
constexpr int tag_width = 0, tag_height = 1, tag_x_scale = 2, tag_y_scale = 3;

// The edits show four decimals in the locale's form.
std::string edit_number(double v) { return format_real(4, v); }

// A stored value outside the range gives the fallback, not the nearest bound: PNG_COMPRESSION
// stored as 7 with the range 0 to 2 is read as 1.
int clamp_setting(const char* section, const char* key, int lowest, int highest, int fallback)
{
    const int v = read_setting_integer(section, key);
    return v >= lowest && v <= highest ? v : fallback;
}

} // namespace

// The clamp on kind is what keeps the kind_ - 1 lookups in caption and help_context inside their
// arrays. An exaggeration of 0, infinity or NaN becomes 1, because the scales are divided by it.
bitmap_export_options::bitmap_export_options(int kind, double plot_width, double plot_height,
                                             double vertical_exaggeration)
    : kind_(std::clamp(kind, 1, 4)), plot_width_(plot_width), plot_height_(plot_height),
      exaggeration_(vertical_exaggeration != 0 && std::isfinite(vertical_exaggeration) ? vertical_exaggeration : 1)
{
    switch (kind_) {
    case 1:
        pixel_format_items_ = {"16 Colors (4 b/p)", "256 Colors (8 b/p)", "High Color (16 b/p)",
                               "True Color (24 b/p)", "True Color (32 b/p)"};
        break;
    case 2:
        pixel_format_items_ = {"Black/White (1 b/p)", "Gray Scale 16 (4 b/p)", "Gray Scale 256 (8 b/p)",
                               "16 Colors (4 b/p)",   "256 Colors (8 b/p)",    "True Color (24 b/p)"};
        break;
    default: pixel_format_items_ = {"Color (24 b/p)"}; break;
    }
    // A 4 by 5.25 inch image, at the larger of the two scales.
    const double x = plot_width_ / 4, y = plot_height_ / 5.25;
    // The larger scale makes the plot fit both limits. A plot of 400 by 1050 units gives 100 and
    // 200, so the scale is 200 and the image is 2 by 5.25 inches; with an exaggeration of 2 the y
    // edit shows 100.
    const double scale = std::max(x, y);
    updating_ = true;
    set(tag_x_scale, scale);
    set(tag_y_scale, scale / exaggeration_);
    set(tag_width, scale != 0 ? plot_width_ / scale : 0);
    set(tag_height, scale != 0 ? plot_height_ / scale : 0);
    updating_ = false;
}

bitmap_export_options::panel_t bitmap_export_options::panel() const
{
    switch (kind_) {
    case 2: return tiff_panel;
    case 3: return jpeg_panel;
    case 4: return png_panel;
    default: return bmp_panel;
    }
}

std::string bitmap_export_options::caption() const
{
    static const char* const captions[] = {"BMP Options", "TIFF Options", "JPEG Options", "PNG Options"};
    return captions[kind_ - 1];
}

int bitmap_export_options::help_context() const
{
    static const int contexts[] = {717, 720, 718, 719};
    return contexts[kind_ - 1];
}

void bitmap_export_options::FormCreate()
{
    pixel_format_item = 0;
    if (kind_ == 2) {
        // The range is that of the six TIFF items built in the constructor and must follow that
        // list. An unusable setting selects the last item, "True Color (24 b/p)".
        pixel_format_item = clamp_setting("VSK2TIFF", "TIFF_FORMAT", 0, 5, 5);
        tiff_compression_item = clamp_setting("VSK2TIFF", "TIFF_COMPRESSION", 0, 4, 4);
    } else if (kind_ == 3) {
        quality = 80;
    } else if (kind_ == 4) {
        png_compression_item = clamp_setting("VSK2PNG", "PNG_COMPRESSION", 0, 2, 1);
        png_transparent = read_setting_boolean("VSK2PNG", "PNG_TRANSPARENT");
        png_transparent_colour = read_setting_integer("VSK2PNG", "PNG_TRANS_COLOR");
        png_background = read_setting_boolean("VSK2PNG", "PNG_BG");
        png_background_colour = read_setting_integer("VSK2PNG", "PNG_BG_COLOR");
        png_progressive = read_setting_boolean("VSK2PNG", "PNG_PROGRESSIVE");
    }
}

// The tag must be 0 to 3. The returned number means something only when ok is true, since text
// such as an infinite value parses and is still refused.
double bitmap_export_options::value_of(int tag, bool& ok) const
{
    double v = 0;
    ok = try_str_to_real(edit_text[tag], v) && std::isfinite(v);
    return v;
}

void bitmap_export_options::set(int tag, double value)
{
    edit_text[tag] = std::isfinite(value) ? edit_number(value) : "0";
}

// The changed edit is the master and its partner on the same axis follows; the other axis follows
// when equal_scale is set. With a plot of 400 by 1050, an exaggeration of 2 and the width set to
// 4, the x scale becomes 100, the y edit 50 and the height 1050 / 50 / 2 = 10.5.
void bitmap_export_options::ScaleReChange(int tag)
{
    if (updating_ || tag < 0 || tag > 3) return;
    updating_ = true;
    const double v = exaggeration_;
    bool ok = false;
    const double edited = value_of(tag, ok);
    const bool usable = ok && edited != 0;
    // The edits a change computes, in order; a value that does not parse
    // (or is 0) gives "0" in each.
    auto put = [&](int target, double value) { edit_text[target] = usable ? edit_number(value) : "0"; };
    switch (tag) {
    case tag_width: {
        const double x = usable ? plot_width_ / edited : 0;
        put(tag_x_scale, x);
        if (equal_scale) {
            // For an unusable edit x and y are 0 here and the height quotient is not finite, but
            // put then writes "0" without looking at the value.
            const double y = x / v;
            put(tag_y_scale, y);
            put(tag_height, plot_height_ / y / v);
        }
        break;
    }
    case tag_height: {
        const double y = usable ? plot_height_ / edited / v : 0;
        put(tag_y_scale, y);
        if (equal_scale) {
            const double x = y * v;
            put(tag_x_scale, x);
            put(tag_width, plot_width_ / x);
        }
        break;
    }
    case tag_x_scale:
        put(tag_width, usable ? plot_width_ / edited : 0);
        if (equal_scale) {
            const double y = edited / v;
            put(tag_y_scale, y);
            put(tag_height, plot_height_ / y / v);
        }
        break;
    default:
        put(tag_height, usable ? plot_height_ / edited / v : 0);
        if (equal_scale) {
            const double x = edited * v;
            put(tag_x_scale, x);
            put(tag_width, plot_width_ / x);
        }
        break;
    }
    updating_ = false;
    update_size_estimate();
}

// The x scale is the one kept when the proportions are linked again; the y edit is derived from
// it.
void bitmap_export_options::EqualScaleCbClick()
{
    if (!equal_scale) return;
    bool ok = false;
    const double x = value_of(tag_x_scale, ok);
    updating_ = true;
    edit_text[tag_y_scale] = ok ? edit_number(x / exaggeration_) : "0";
    updating_ = false;
    update_size_estimate();
}

// The clamp also turns -1, a list with no selection, into the first item.
void bitmap_export_options::PixelFormatCmbChange(int item)
{
    pixel_format_item = std::clamp(item, 0, static_cast<int>(pixel_format_items_.size()) - 1);
    update_size_estimate();
}

void bitmap_export_options::PixPerInchIeChange(int value)
{
    pixels_per_inch = std::clamp(value, 1, 2400);
    update_size_estimate();
}

std::string bitmap_export_options::quality_label() const
{
    return "Compression Quality = " + std::to_string(quality);
}

void bitmap_export_options::update_size_estimate()
{
    if (kind_ == 3) {
        size_text.clear();
        size_warning = false;
        return;
    }
    bool x_ok = false, y_ok = false;
    const double x = value_of(tag_x_scale, x_ok), y = value_of(tag_y_scale, y_ok);
    // In the BMP list the item's position is its number of bytes per pixel: 1 for 8 bits up to 4
    // for 32 bits. The first item packs two pixels into a byte, hence 0.5.
    const double b = pixel_format_item == 0 ? 0.5 : pixel_format_item;
    const double ppi = pixels_per_inch;
    // The two quotients are the width and height in inches. BMP item 3 at 96 pixels per inch and 4
    // by 5 inches gives 3 * 9216 * 20 = 552960 bytes, which is shown as 541k: 540 whole kilobytes
    // plus one.
    const double bytes = b * ppi * ppi * (plot_width_ / x) * (plot_height_ / (y * exaggeration_));
    // A scale of 0 makes the product infinite or NaN and is caught here. The limit of 2e9
    // kilobytes keeps the conversion to int, and the 1 added to it, in range.
    if (!x_ok || !y_ok || !std::isfinite(bytes) || bytes < 0 || bytes / 1024 > 2e9) {
        size_text = "Size =";
        size_warning = false;
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "File Size = %dk bytes", static_cast<int>(std::trunc(bytes / 1024)) + 1);
    size_text = text;
    size_warning = bytes >= 1048576;
}

bitmap_export_options::result bitmap_export_options::accept()
{
    bool ok = false;
    result r;
    // One ok flag serves both scales, so each must be tested before the next value_of call
    // overwrites it. An edit that does not parse gives a scale of 0.
    r.x_scale = static_cast<float>(value_of(tag_x_scale, ok));
    if (!ok) r.x_scale = 0;
    r.y_scale = static_cast<float>(exaggeration_ * value_of(tag_y_scale, ok));
    if (!ok) r.y_scale = 0;
    r.pixels_per_inch = pixels_per_inch;
    r.pixel_format_item = pixel_format_item;
    r.quality = quality;
    // Without a settings store the result is still returned and the options are just not
    // remembered. The section and key names below must match those FormCreate reads.
    if (!settings_store) return r;
    if (kind_ == 2) {
        settings_store->write_integer("VSK2TIFF", "TIFF_COMPRESSION", tiff_compression_item);
        settings_store->write_integer("VSK2TIFF", "TIFF_FORMAT", pixel_format_item);
    } else if (kind_ == 4) {
        settings_store->write_integer("VSK2PNG", "PNG_COMPRESSION", png_compression_item);
        settings_store->write_bool("VSK2PNG", "PNG_TRANSPARENT", png_transparent);
        settings_store->write_integer("VSK2PNG", "PNG_TRANS_COLOR", png_transparent_colour);
        settings_store->write_bool("VSK2PNG", "PNG_BG", png_background);
        settings_store->write_integer("VSK2PNG", "PNG_BG_COLOR", png_background_colour);
        settings_store->write_bool("VSK2PNG", "PNG_PROGRESSIVE", png_progressive);
    }
    return r;
}
