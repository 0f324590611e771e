#pragma once
// The font that plot texts are measured with: Liberation Sans Regular,
// loaded from its file (fonts-liberation2) so that text boxes are the
// same on every machine, whatever fonts the system has configured.
//
// Measurement works like a font selected at "height -n" on a device: n
// is the em size in device units. Metrics are the font's design values
// scaled to n and rounded to whole device units:
//   ascent   = round(usWinAscent * n / em)
//   descent  = round(usWinDescent * n / em)
//   internal leading = ascent + descent - n
//   external leading = round(max(0, hhea line gap - ((usWinAscent +
//                      usWinDescent) - (hhea ascender - hhea descender)))
//                      * n / em)
// and the width of a text is the sum, over its characters, of each
// character's advance (its A + B + C widths) scaled to n and rounded.
// Rounding takes halves to the even neighbour.
#include <cstdint>
#include <string>

class QString;

struct device_text_metrics {
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;
    int external_leading = 0;
};

class plot_measuring_font {
public:
    // The one font of the program, loaded at the first call. Needs the
    // QGuiApplication; without it, or without the font file, ok() is
    // false and error() says why.
    static const plot_measuring_font& instance();

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& file_name() const { return file_name_; }

    device_text_metrics metrics(int em_pixels) const;
    // The sum of the characters' rounded advances at the em size; the
    // text is UTF-8. 0 when the font is not available.
    int64_t text_width(const std::string& text, int em_pixels) const;
    // The font's family in Qt's font database, for painting texts; empty
    // when it could not be registered.
    QString family() const;

    int units_per_em() const { return units_per_em_; }

private:
    plot_measuring_font();
    int advance_units(char32_t code) const;

    bool ok_ = false;
    std::string error_;
    std::string file_name_;
    int units_per_em_ = 2048;
    int win_ascent_ = 0;
    int win_descent_ = 0;
    int external_leading_units_ = 0;
    int latin_advances_[256] = {};  // design units of codes 0..255
    struct impl;
    impl* impl_ = nullptr;  // the raw font, for characters beyond 255
};

// Where the Liberation Sans Regular file is: the fonts-liberation2 path,
// then the older fonts-liberation path, then a search of the usual font
// folders. Empty when none holds it.
std::string find_plot_font_file();
