/*
 * Finds one font file, loads it through QRawFont and measures texts with it in design units, which
 * are scaled to an em size in pixels only when a result is asked for. The constructor does the
 * loading once and sets ok_ last, so each early return leaves a reason in error_ and the public
 * measuring methods give zeros or an empty name. Advances of codes 0 to 255 go into a plain table
 * during construction. Other codes are looked up on demand and kept in a map, which shares its
 * mutex with the family name.
 */
#include "plotfile/text_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringList>

namespace fs = std::filesystem;

namespace {

constexpr const char* font_file_leaf = "LiberationSans-Regular.ttf";

// Relies on the default rounding mode, in which nearbyint takes 2.5 to 2 and 3.5 to 4.
int round_half_even(double v) { return static_cast<int>(std::nearbyint(v)); }

// Font tables store numbers with the high byte first. A read past the end gives 0. As a signed
// example, the bytes FF 38 make 65336, which becomes -200.
int be16(const QByteArray& table, int at, bool is_signed)
{
    if (at + 2 > table.size()) return 0;
    // Without the casts, a byte of 0x80 or more would be sign-extended where char is signed and
    // would spoil the result.
    const int v = (static_cast<uint8_t>(table[at]) << 8) | static_cast<uint8_t>(table[at + 1]);
    return is_signed && v >= 0x8000 ? v - 0x10000 : v;
}

// The code points of a UTF-8 text; a byte that starts no well-formed
// sequence stands for itself (as Windows-1252 would read it, near
// enough for measuring).
std::vector<char32_t> code_points(const std::string& text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        char32_t cp = c;
        // The lead byte gives the length and the top bits of the code. For C3 A9 the lead leaves
        // 3, and the next byte makes it (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        // The length check keeps a sequence cut off at the end of the text from being read past
        // it.
        bool good = len > 1 && i + len <= text.size();
        for (size_t k = 1; good && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) good = false;
            else cp = (cp << 6) | (b & 0x3F);
        }
        // Plain ASCII also comes this way, since its length is 1. Only one byte is consumed, so
        // the bytes after a broken lead are each tried again as a possible start.
        if (!good) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

} // namespace

struct plot_measuring_font::impl {
    QRawFont font;
    // Guards advances and family, which const methods fill in later on the one shared instance.
    mutable std::mutex lock;
    mutable std::unordered_map<char32_t, int> advances;  // beyond code 255
    QString family;
};

std::string find_plot_font_file()
{
    const char* fixed[] = {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
    std::error_code ec;
    // The usual places are tried first, so that the folder trees need not be walked. The
    // error_code overloads report a missing path as false instead of throwing.
    for (const char* path : fixed)
        if (fs::is_regular_file(path, ec)) return path;
    std::vector<fs::path> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) {
        roots.emplace_back(fs::path(home) / ".local/share/fonts");
        roots.emplace_back(fs::path(home) / ".fonts");
    }
    for (const fs::path& root : roots) {
        if (!fs::is_directory(root, ec)) continue;
        // An error ends the walk of this root only, and the next root is still searched.
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (it->path().filename() == font_file_leaf && it->is_regular_file(ec)) return it->path().string();
        }
    }
    return {};
}

const plot_measuring_font& plot_measuring_font::instance()
{
    // Built once, at the first call, and a failure is kept as well: the application object must
    // exist before anything asks for the font.
    static const plot_measuring_font font;
    return font;
}

plot_measuring_font::plot_measuring_font()
{
    file_name_ = find_plot_font_file();
    if (file_name_.empty()) {
        error_ = std::string("the font file ") + font_file_leaf + " (package fonts-liberation2) was not found";
        return;
    }
    // A plain QCoreApplication is not enough, so the cast tests for the graphical kind.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        error_ = "texts cannot be measured without the graphical application object";
        return;
    }
    // Kept for the life of the program, never freed: the raw font must not
    // outlive the application object at exit.
    impl_ = new impl;
    // At an em of one design unit per pixel the advances are the design
    // values themselves.
    impl_->font = QRawFont(QString::fromStdString(file_name_), 2048, QFont::PreferNoHinting);
    if (!impl_->font.isValid()) {
        error_ = "the font file " + file_name_ + " cannot be loaded";
        return;
    }
    units_per_em_ = static_cast<int>(std::lround(impl_->font.unitsPerEm()));
    if (units_per_em_ <= 0) units_per_em_ = 2048;
    // The em is known only after loading, so the size is set again here. Left at 2048 pixels, a
    // font with 1000 units per em would give advances 2.048 times too large.
    impl_->font.setPixelSize(units_per_em_);
    const QByteArray os2 = impl_->font.fontTable("OS/2");
    const QByteArray hhea = impl_->font.fontTable("hhea");
    // These sizes cover the furthest reads below: two bytes at offset 76 of OS/2 and two at offset
    // 8 of hhea.
    if (os2.size() < 78 || hhea.size() < 10) {
        error_ = "the font file " + file_name_ + " has no usable OS/2 or hhea table";
        return;
    }
    win_ascent_ = be16(os2, 74, false);
    win_descent_ = be16(os2, 76, false);
    // The hhea values are signed because a descender below the baseline is negative, so ascender -
    // descender is the full height.
    const int ascender = be16(hhea, 4, true);
    const int descender = be16(hhea, 6, true);
    const int line_gap = be16(hhea, 8, true);
    // Only the part of the line gap that the win height has not already used up remains. With a
    // win height of 2300, an hhea height of 2288 and a gap of 67, 55 is left; a gap of 12 or less
    // gives 0.
    external_leading_units_ = std::max(0, line_gap - ((win_ascent_ + win_descent_) - (ascender - descender)));
    for (int c = 0; c < 256; ++c) {
        const QList<quint32> glyphs = impl_->font.glyphIndexesForString(QString(QChar(c)));
        // Glyph 0 is the font's missing-character glyph, so an unmapped code still gets an
        // advance.
        quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.first();
        QPointF advance;
        impl_->font.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
        latin_advances_[c] = static_cast<int>(std::lround(advance.x()));
    }
    ok_ = true;
}

// Callers must have checked ok_, because impl_ is null when loading stopped early. The table needs
// no lock, as it does not change after construction.
int plot_measuring_font::advance_units(char32_t code) const
{
    if (code < 256) return latin_advances_[code];
    std::lock_guard<std::mutex> guard(impl_->lock);
    const auto found = impl_->advances.find(code);
    if (found != impl_->advances.end()) return found->second;
    const char32_t one[1] = {code};
    // fromUcs4 turns a code above 0xFFFF into the surrogate pair that QString needs.
    const QList<quint32> glyphs = impl_->font.glyphIndexesForString(QString::fromUcs4(one, 1));
    quint32 glyph = glyphs.isEmpty() ? 0 : glyphs.first();
    QPointF advance;
    impl_->font.advancesForGlyphIndexes(&glyph, &advance, 1, QRawFont::UseDesignMetrics);
    const int units = static_cast<int>(std::lround(advance.x()));
    impl_->advances.emplace(code, units);
    return units;
}

device_text_metrics plot_measuring_font::metrics(int em_pixels) const
{
    device_text_metrics m;
    if (!ok_) return m;
    const double scale = static_cast<double>(em_pixels) / units_per_em_;
    m.ascent = round_half_even(win_ascent_ * scale);
    m.descent = round_half_even(win_descent_ * scale);
    // Taken from the rounded values, so ascent + descent - internal leading is exactly em_pixels.
    // With win values 1854 and 434 at 2048 units per em, 100 pixels give 91, 21 and 12.
    m.internal_leading = m.ascent + m.descent - em_pixels;
    m.external_leading = round_half_even(external_leading_units_ * scale);
    return m;
}

int64_t plot_measuring_font::text_width(const std::string& text, int em_pixels) const
{
    if (!ok_) return 0;
    const double scale = static_cast<double>(em_pixels) / units_per_em_;
    int64_t width = 0;
    // Each character is rounded before adding: three advances of 5.4 make 15, not 16.
    for (char32_t code : code_points(text)) width += round_half_even(advance_units(code) * scale);
    return width;
}

QString plot_measuring_font::family() const
{
    if (!ok_) return {};
    std::lock_guard<std::mutex> guard(impl_->lock);
    // The file is registered with Qt at the first call only, and the name is kept. If registration
    // yields no family, the fixed name is used instead.
    if (impl_->family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file_name_));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        impl_->family = families.isEmpty() ? QStringLiteral("Liberation Sans") : families.first();
    }
    return impl_->family;
}
