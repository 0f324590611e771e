/*
 * Reads and writes whole pattern libraries, edits single records, and tiles a pattern over a pixel
 * rectangle with a QPainter. The drawing functions at the end make a short-lived pattern_object
 * for each call; its draw method loads the numbered record into the public pattern member and then
 * repeats that record's segments cell by cell. Saving a record goes the other way, from pattern
 * into the file, by rewriting the whole library. Each route checks the segment count of the record
 * it handles, and errors gather context as they pass outwards.
 */
#include "plotfile/pattern_library.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <QRegion>
#include <QScreen>

#include "core/number_text.h"
#include "plotfile/library_internal.h"

namespace {

// The drawing loop indexes the segment array by this count, so a record with too many segments
// must be refused on the way in and on the way out.
void check_pattern_record(const TPatternRec& record, int n, const std::string& file_name)
{
    if (record.segment_count > library_max_segments)
        throw std::runtime_error("Pattern " + int_to_text(n) + " of the pattern file " +
                                 quoted_file_name(file_name) + " has " + int_to_text(record.segment_count) +
                                 " segments, at most " + int_to_text(library_max_segments) +
                                 " are allowed");
}

// Puts the painter back as the pattern drawing leaves it, also when the
// drawing is left by an error: the caller's clipping and antialiasing,
// a clear black brush and a solid black pen of width 1.
class painter_restorer {
public:
    explicit painter_restorer(QPainter& canvas)
        : canvas_(canvas), had_clip_(canvas.hasClipping()),
          old_clip_(had_clip_ ? canvas.clipRegion() : QRegion()),
          antialiased_(canvas.testRenderHint(QPainter::Antialiasing))
    {
    }
    // The clip and the antialiasing hint go back to what the constructor saw. Brush and pen become
    // fixed values, so a caller that needs its own must set them again afterwards.
    ~painter_restorer()
    {
        if (had_clip_)
            canvas_.setClipRegion(old_clip_);
        else
            canvas_.setClipping(false);
        canvas_.setRenderHint(QPainter::Antialiasing, antialiased_);
        canvas_.setBrush(QBrush(Qt::black, Qt::NoBrush));
        canvas_.setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine));
    }
    bool had_clip() const { return had_clip_; }

private:
    QPainter& canvas_;
    // Must stay declared before old_clip_: members are initialised in declaration order, and the
    // initialiser of old_clip_ reads this flag.
    bool had_clip_;
    QRegion old_clip_;
    bool antialiased_;
};

} // namespace

int screen_pixels_per_inch()
{
    // The cast gives null both without an application object and with a plain QCoreApplication, so
    // console programs get the fallback.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return std::max(1, qRound(screen->logicalDotsPerInchY()));
    }
    return 96;
}

std::vector<TPatternRec> load_pattern_library(const std::string& file_name)
{
    const std::string bytes = read_library_bytes(file_name, pattern_file_kind);
    std::vector<TPatternRec> records(bytes.size() / sizeof(TPatternRec));
    for (size_t i = 0; i < records.size(); ++i) {
        // Record i starts at byte i times the record size, so with 206-byte records number 2
        // starts at byte 412.
        std::memcpy(&records[i], bytes.data() + i * sizeof(TPatternRec), sizeof(TPatternRec));
        check_pattern_record(records[i], static_cast<int>(i), file_name);
    }
    return records;
}

void save_pattern_library(const std::string& file_name, const std::vector<TPatternRec>& records)
{
    if (records.size() > static_cast<size_t>(pattern_file_kind.max_records))
        throw std::runtime_error("The pattern file " + quoted_file_name(file_name) + " cannot hold " +
                                 int_to_text(static_cast<int64_t>(records.size())) + " patterns, at most " +
                                 int_to_text(pattern_file_kind.max_records) + " are allowed");
    std::string bytes(records.size() * sizeof(TPatternRec), '\0');
    // All the records are checked before anything is written, so one bad record leaves the
    // existing file untouched.
    for (size_t i = 0; i < records.size(); ++i) {
        check_pattern_record(records[i], static_cast<int>(i), file_name);
        std::memcpy(bytes.data() + i * sizeof(TPatternRec), &records[i], sizeof(TPatternRec));
    }
    write_library_bytes(file_name, pattern_file_kind, bytes);
}

pattern_object::pattern_object(const std::string& file_name)
    : pixels_per_inch(screen_pixels_per_inch()), file_name_(file_name)
{
    // With an error code, exists does not throw on a file system failure but returns false, which
    // then reports Error 1034 as well.
    std::error_code ec;
    if (!std::filesystem::exists(file_name, ec))
        throw std::runtime_error("Error 1034, Loading Pattern File " + quoted_file_name(file_name));
    // Refuses a damaged file at once rather than at the first drawing.
    TPatternRec first;
    read_library_record(file_name, pattern_file_kind, 0, &first);
}

void pattern_object::load_pattern(int n)
{
    if (n < 0 || n > pattern_library_max_number) return;
    // The record is read into a local and assigned to pattern last, so a failed load leaves the
    // previous pattern in place.
    TPatternRec record;
    try {
        if (!read_library_record(file_name_, pattern_file_kind, n, &record))
            throw std::runtime_error("Read beyond the end of the pattern file " + quoted_file_name(file_name_));
        check_pattern_record(record, n, file_name_);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + ", Loading Pattern " + int_to_text(n));
    }
    pattern = record;
}

void pattern_object::save_pattern(int n)
{
    if (n < 0 || n > pattern_library_max_number) return;
    try {
        check_pattern_record(pattern, n, file_name_);
        std::string bytes = read_library_bytes(file_name_, pattern_file_kind);
        const size_t end = static_cast<size_t>(n + 1) * sizeof(TPatternRec);
        // Saving number 5 into a library of two 206-byte records grows it from 412 to 1236 bytes;
        // records 2 to 4 are filled with zero bytes.
        if (bytes.size() < end) bytes.resize(end, '\0');
        std::memcpy(bytes.data() + static_cast<size_t>(n) * sizeof(TPatternRec), &pattern, sizeof(TPatternRec));
        write_library_bytes(file_name_, pattern_file_kind, bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(e.what()) + ", Saving Pattern " + int_to_text(n));
    }
}

void pattern_object::draw(QPainter& canvas, const TPatternFillRec& fill, int left, int top, int right, int bottom,
                          bool frame, bool clip)
{
    // Loaded before the restorer exists, so a failed load leaves the painter's state as it was.
    load_pattern(fill.number);
    painter_restorer restorer(canvas);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QRect area(left, top, right - left, bottom - top);
    // Intersecting keeps the caller's own clip in force; a painter without one simply gets the
    // rectangle.
    if (clip) canvas.setClipRect(area, restorer.had_clip() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (area.isEmpty()) return;

    // Background, then the outline just inside the rectangle.
    const QColor background = colour_from_value(fill.background);
    const QColor foreground = colour_from_value(fill.foreground);
    canvas.fillRect(area, background);
    canvas.setBrush(Qt::NoBrush);
    // Width 0 is a cosmetic pen, one pixel wide whatever the painter's scale. Its outline reaches
    // one pixel past the width of a QRect, hence the minus 1 below: for left 10 and right 30 the
    // strokes fall on columns 10 and 29.
    canvas.setPen(QPen(QBrush(frame ? foreground : background), 0));
    canvas.drawRect(QRect(left, top, area.width() - 1, area.height() - 1));

    const int segment_count = std::min<int>(pattern.segment_count, library_max_segments);
    if (segment_count == 0) return;

    // Pixels per pattern unit; the cell steps stay real so that cells
    // join without gaps or drift.
    const double g = std::max(1.0, pixels_per_inch * fill.density * 0.02);
    // At 96 pixels an inch and density 1, g is 1.92, so a cell 10 units wide steps 19.2 pixels and
    // column 5 starts exactly 96 pixels from the left. At density 0.5 the product 0.96 is raised
    // to 1.
    const double step_x = pattern.cell_width * g;
    const double step_y = pattern.cell_height * g;
    // A zero step would never move the loops below towards their end; the negated comparison also
    // stops a value that is not a number.
    if (!(step_x > 0) || !(step_y > 0)) return;

    const int thickness = fill.thickness;
    const int half = thickness / 2;
    const QPen line_pen(QBrush(foreground), thickness > 1 ? thickness : 0, Qt::SolidLine,
                        thickness > 1 ? Qt::RoundCap : Qt::SquareCap, Qt::RoundJoin);
    const QPen pixel_pen(QBrush(foreground), 0, Qt::SolidLine, Qt::SquareCap);

    std::vector<QLine> lines;
    std::vector<QPoint> pixels;
    std::vector<QPoint> discs;
    // Each row is collected first and then painted in batches, which saves switching pens for each
    // segment and keeps the lists to one row's size.
    for (int row = 0;; ++row) {
        const double cell_bottom = top + (row + 1) * step_y;
        lines.clear();
        pixels.clear();
        discs.clear();
        for (int column = 0;; ++column) {
            const double cell_left = left + column * step_x;
            // A column that starts inside the rectangle is drawn whole, so without clip its
            // segments can pass the right edge.
            if (!(cell_left < right)) break;
            for (int i = 0; i < segment_count; ++i) {
                const TSegmentRec& s = pattern.segments[i];
                const int x1 = round_to_pixel(cell_left + s.x1 * g);
                // Pattern units count upwards from the bottom of the cell while pixels count
                // downwards, hence the subtraction.
                const int y1 = round_to_pixel(cell_bottom - s.y1 * g);
                const int x2 = round_to_pixel(cell_left + s.x2 * g);
                const int y2 = round_to_pixel(cell_bottom - s.y2 * g);
                // A segment that rounds to a single point is a dot: one pixel for thickness 0 or
                // 1, a disc of the full thickness from 2 upwards.
                if (x1 == x2 && y1 == y2) {
                    (half < 1 ? pixels : discs).emplace_back(x1, y1);
                } else {
                    lines.emplace_back(x1, y1, x2, y2);
                    pixels.emplace_back(x2, y2);  // the end pixel belongs to the stroke
                }
            }
        }
        if (!lines.empty()) {
            // The pen is set again for each row because the pixels and discs of the row before
            // have replaced it.
            canvas.setPen(line_pen);
            canvas.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        if (!pixels.empty()) {
            canvas.setPen(pixel_pen);
            canvas.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
        }
        if (!discs.empty()) {
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(foreground);
            // The disc is centred on the middle of its pixel: at x = 10 with thickness 3 it spans
            // 9 to 12, that is pixels 9, 10 and 11.
            for (const QPoint& p : discs)
                canvas.drawEllipse(QRectF(p.x() + 0.5 - thickness / 2.0, p.y() + 0.5 - thickness / 2.0,
                                          thickness, thickness));
            canvas.setBrush(Qt::NoBrush);
        }
        // Tested after drawing, so the row that reaches the bottom edge is included. With top 0,
        // bottom 50 and a step of 19.2, the rows end at 19.2, 38.4 and 57.6, and the third
        // overhangs unless clipped.
        if (!(cell_bottom < bottom)) break;
    }
}

void draw_pattern_sample(const std::string& pattern_file, QPainter& canvas, const TPatternFillRec& fill,
                         int left, int top, int right, int bottom, bool frame)
{
    draw_pattern_from_file(pattern_file, canvas, fill, left, top, right, bottom, frame, true);
}

void draw_pattern_from_file(const std::string& pattern_file, QPainter& canvas, const TPatternFillRec& fill,
                            int left, int top, int right, int bottom, bool frame, bool clip)
{
    // Number 0 can be loaded and saved but draws nothing here. Returning before the file test
    // means such a fill raises no error for a missing library.
    if (fill.number < 1 || fill.number > pattern_library_max_number) return;
    std::error_code ec;
    // Tested outside the try block, so this message reaches the caller without the drawing details
    // and ahead of the constructor's Error 1034.
    if (!std::filesystem::exists(pattern_file, ec))
        throw std::runtime_error("The Pattern File [" + pattern_file + "] is missing.");
    try {
        pattern_object patterns(pattern_file);
        patterns.draw(canvas, fill, left, top, right, bottom, frame, clip);
    } catch (const std::exception& e) {
        // Reasons nest: a failed load of number 7 already ends in "Loading Pattern 7" before this
        // text is added. The sizes are subtracted in 64 bits because extreme coordinates could
        // overflow an int.
        throw std::runtime_error(std::string(e.what()) + ", Error Drawing Pattern: index=" +
                                 int_to_text(fill.number) + ", density=" + format_fixed(1, fill.density) +
                                 ", dimensions=" + int_to_text(static_cast<int64_t>(right) - left) + "x" +
                                 int_to_text(static_cast<int64_t>(bottom) - top));
    }
}
