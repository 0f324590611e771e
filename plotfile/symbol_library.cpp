/*
 * Reads, writes and draws point symbols, each a record of line segments placed around a centre.
 * The whole-library functions and symbol_object share the same file helpers and hold a record to
 * the segment limit before it is stored or handed on. A symbol_object has one current record:
 * load_symbol fills it from the file, save_symbol puts it back and draw strokes it.
 * draw_symbol_from_file chains opening, loading and drawing for a single number.
 */
#include "plotfile/symbol_library.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLine>
#include <QPainter>
#include <QPalette>
#include <QPoint>

#include "core/number_text.h"
#include "plotfile/library_internal.h"

namespace {

void check_symbol_record(const TSymbolRec& record, int n, const std::string& file_name)
{
    // The count comes straight from the file or from a caller, and the segments are indexed by it,
    // so a larger one is refused here. n only serves the message.
    if (record.segment_count > library_max_segments)
        throw std::runtime_error("Symbol " + int_to_text(n) + " of the symbol file " + quoted_file_name(file_name) +
                                 " has " + int_to_text(record.segment_count) + " segments, at most " +
                                 int_to_text(library_max_segments) + " are allowed");
}

// The pixels of the line from (x1, y1) towards (x2, y2) without the end
// pixel, stepped in the line's own direction (the painter's rasteriser
// does not say which end a flat cap leaves out).
void add_line_pixels(std::vector<QPoint>& out, int x1, int y1, int x2, int y2)
{
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // Integer error stepping (Bresenham): dy is kept negative, so error holds the balance between
    // the two axes and one pass may step x, y or both. From (0, 0) to (3, 1) error starts at 3 - 1
    // = 2 and the pixels are (0, 0), (1, 0) and (2, 1); (3, 1) ends the loop unrecorded.
    int error = dx + dy;
    int x = x1;
    int y = y1;
    // Equal ends give no pixel at all, so a dot has to be handled by the caller.
    while (x != x2 || y != y2) {
        out.emplace_back(x, y);
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

std::vector<TSymbolRec> load_symbol_library(const std::string& file_name)
{
    const std::string bytes = read_library_bytes(file_name, symbol_file_kind);
    std::vector<TSymbolRec> records(bytes.size() / sizeof(TSymbolRec));
    for (size_t i = 0; i < records.size(); ++i) {
        std::memcpy(&records[i], bytes.data() + i * sizeof(TSymbolRec), sizeof(TSymbolRec));
        check_symbol_record(records[i], static_cast<int>(i), file_name);
    }
    return records;
}

void save_symbol_library(const std::string& file_name, const std::vector<TSymbolRec>& records)
{
    if (records.size() > static_cast<size_t>(symbol_file_kind.max_records))
        throw std::runtime_error("The symbol file " + quoted_file_name(file_name) + " cannot hold " +
                                 int_to_text(static_cast<int64_t>(records.size())) + " symbols, at most " +
                                 int_to_text(symbol_file_kind.max_records) + " are allowed");
    std::string bytes(records.size() * sizeof(TSymbolRec), '\0');
    for (size_t i = 0; i < records.size(); ++i) {
        // All records are checked while the bytes are gathered, so a bad one throws before the
        // file is touched.
        check_symbol_record(records[i], static_cast<int>(i), file_name);
        std::memcpy(bytes.data() + i * sizeof(TSymbolRec), &records[i], sizeof(TSymbolRec));
    }
    write_library_bytes(file_name, symbol_file_kind, bytes);
}

QColor window_background_colour()
{
    // A palette needs a GUI application. With no application object, or only a core one, the cast
    // gives null and white is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    return QColor(Qt::white);
}

symbol_object::symbol_object(const std::string& file_name) : file_name_(file_name)
{
    // Refuses a missing or damaged file at once.
    TSymbolRec first;
    // Record 0 is read only for the errors this may throw; its content and the returned flag are
    // dropped, and its segment count is first checked by load_symbol.
    read_library_record(file_name, symbol_file_kind, 0, &first);
}

void symbol_object::load_symbol(int n)
{
    if (n < 0 || n > symbol_library_max_number) return;
    // Read into a local record, so that symbol keeps its old content when reading or checking
    // throws.
    TSymbolRec record;
    if (!read_library_record(file_name_, symbol_file_kind, n, &record))
        throw std::runtime_error("Error 1037, Loading Symbol = " + int_to_text(n));
    check_symbol_record(record, n, file_name_);
    symbol = record;
}

void symbol_object::save_symbol(int n)
{
    if (n < 0 || n > symbol_library_max_number) return;
    try {
        // Checked inside the try block, so that this message too gets the symbol number appended.
        check_symbol_record(symbol, n, file_name_);
        std::string bytes = read_library_bytes(file_name_, symbol_file_kind);
        // The file is rewritten whole with one record replaced. Saving n = 3 needs 4 * 202 = 808
        // bytes; a file of two records (404 bytes) grows by zeros, which leaves record 2 with no
        // segments.
        const size_t end = static_cast<size_t>(n + 1) * sizeof(TSymbolRec);
        if (bytes.size() < end) bytes.resize(end, '\0');
        std::memcpy(bytes.data() + static_cast<size_t>(n) * sizeof(TSymbolRec), &symbol, sizeof(TSymbolRec));
        write_library_bytes(file_name_, symbol_file_kind, bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + ", Saving Symbol " + int_to_text(n));
    }
}

void symbol_object::draw(QPainter& canvas, int32_t colour, double units_per_size, int left, int top, int right,
                         int bottom, bool clear)
{
    // symbol is a public member that callers can fill without the check, so the count is limited
    // again before it indexes the segments.
    const int segment_count = std::min<int>(symbol.segment_count, library_max_segments);
    // This comes before the fill, so an empty symbol leaves the rectangle untouched even with
    // clear.
    if (segment_count == 0) return;
    const int width = right - left;
    const int height = bottom - top;
    if (clear && width > 0 && height > 0) canvas.fillRect(QRect(left, top, width, height), window_background_colour());
    // Written as a negation so that NaN is refused along with zero and negative values; the
    // rectangle has already been cleared by then.
    if (!(units_per_size > 0)) return;

    const double size = std::min(width, height);
    const int centre_x = left + width / 2;
    const int centre_y = top + height / 2;
    // One-pixel strokes from their first pixel up to, not including, their
    // end pixel; a dot is its one pixel.
    // Lines far longer than any device are left to the painter, which
    // clips them; one pixel more or less does not matter there.
    constexpr int longest_stepped_line = 1 << 14;
    std::vector<QPoint> pixels;
    std::vector<QLine> long_lines;
    for (int i = 0; i < segment_count; ++i) {
        const TSegmentRec& s = symbol.segments[i];
        // With units_per_size 100 and a smaller side of 40 pixels, x1 = 25 lies 25 / 100 * 40 = 10
        // pixels right of the centre. y is subtracted because symbol y runs upwards and pixel y
        // downwards.
        const int x1 = centre_x + round_to_pixel(s.x1 / units_per_size * size);
        const int y1 = centre_y - round_to_pixel(s.y1 / units_per_size * size);
        const int x2 = centre_x + round_to_pixel(s.x2 / units_per_size * size);
        const int y2 = centre_y - round_to_pixel(s.y2 / units_per_size * size);
        // Compared after rounding, so a short segment whose ends fall on the same pixel is drawn
        // as a dot instead of vanishing.
        if (x1 == x2 && y1 == y2)
            pixels.emplace_back(x1, y1);
        else if (std::max(std::abs(x2 - x1), std::abs(y2 - y1)) <= longest_stepped_line)
            add_line_pixels(pixels, x1, y1, x2, y2);
        else
            long_lines.emplace_back(x1, y1, x2, y2);
    }
    const QColor pen_colour = colour_from_value(colour);
    const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    // Smoothing would spread the single pixels over their neighbours. The caller's setting is put
    // back at the end, while the pen set here stays on the canvas.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(QBrush(pen_colour), 0, Qt::SolidLine, Qt::SquareCap));
    if (!pixels.empty()) canvas.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
    if (!long_lines.empty()) canvas.drawLines(long_lines.data(), static_cast<int>(long_lines.size()));
    canvas.setRenderHint(QPainter::Antialiasing, antialiased);
}

void draw_symbol_sample(const std::string& symbol_file, int symbol_number, int32_t colour, QPainter& canvas,
                        int left, int top, int right, int bottom, double units_per_size)
{
    draw_symbol_from_file(symbol_file, symbol_number, colour, units_per_size, left, top, right, bottom, canvas, true);
}

void draw_symbol_from_file(const std::string& symbol_file, int symbol_number, int32_t colour,
                           double units_per_size, int left, int top, int right, int bottom, QPainter& canvas,
                           bool clear)
{
    // Tested before the library is opened, so a number out of range throws nothing even when the
    // file is missing.
    if (symbol_number < 0 || symbol_number > symbol_library_max_number) return;
    symbol_object symbols(symbol_file);
    symbols.load_symbol(symbol_number);
    symbols.draw(canvas, colour, units_per_size, left, top, right, bottom, clear);
}
