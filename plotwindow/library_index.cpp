/*
 * Draws a library's records as a sheet of numbered cells, into a Windows metafile or onto a paged
 * device. A layout function first turns the page width and the text size into cell measures, so
 * the index font has to be set on the painter before its metrics are read. Both outputs then share
 * fill_library_index_page, which starts at a given record and returns the next one to draw. The
 * metafile is made tall enough for a single call, while printing repeats the call with the
 * returned number until the last record is passed.
 */
#include "plotwindow/library_index.h"

#include <QFont>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/number_text.h"
#include "plotfile/library_internal.h"
#include "plotfile/metafile_device.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int index_nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

int index_ceil_div(int a, int b) { return (a + b - 1) / b; }

// Expects c.cell to be set already. The margin stays at least 1 for small cells: 9 * 0.05 rounds
// to 0 and becomes 1. Numbering starts at 1, so the last number is also the record count: 325
// symbols at 20 a row need 17 rows.
library_index_cells index_finish_cells(library_index_cells c, library_index_mode mode, int per_row)
{
    c.margin = std::max(index_nearest(c.cell * 0.05), 1);
    c.rows = index_ceil_div(library_index_last(mode), std::max(per_row, 1));
    return c;
}

// Draws the samples of one library; the library is opened once a page.
class index_sample_painter {
public:
    index_sample_painter(library_index_mode mode, const std::string& library) : mode_(mode)
    {
        // Only the object for the chosen mode is created, and draw() tells the modes apart by
        // whether symbols_ is set. The division counts whole records, so an incomplete one at the
        // end of the file is left out.
        if (mode == library_index_mode::symbols) {
            symbols_ = std::make_unique<symbol_object>(library);
            records_ = static_cast<int>(cached_library_bytes(library, symbol_file_kind)->size() / sizeof(TSymbolRec));
        } else {
            patterns_ = std::make_unique<pattern_object>(library);
            records_ = static_cast<int>(cached_library_bytes(library, pattern_file_kind)->size() / sizeof(TPatternRec));
        }
    }
    // A record the file does not hold leaves its cell without a sample.
    void draw(QPainter& canvas, int n, int left, int top, int right, int bottom)
    {
        // Records are counted from 0, so a file of 100 records ends at number 99.
        if (n >= records_) return;
        if (symbols_) {
            symbols_->load_symbol(n);
            symbols_->draw(canvas, 0, 20, left, top, right, bottom, false);
        } else {
            // Patterns are shown in black (0) on white (16777215, all three colour bytes full).
            TPatternFillRec fill;
            fill.number = n;
            fill.density = 3.0;
            fill.background = 16777215;
            fill.foreground = 0;
            fill.thickness = 1;
            patterns_->draw(canvas, fill, left, top, right, bottom, true, true);
        }
    }

private:
    library_index_mode mode_;
    std::unique_ptr<symbol_object> symbols_;
    std::unique_ptr<pattern_object> patterns_;
    int records_ = 0;
};

} // namespace

int library_index_last(library_index_mode mode)
{
    return mode == library_index_mode::symbols ? symbol_library_max_number : pattern_library_max_number;
}

library_index_cells metafile_index_cells(library_index_mode mode, int width, int per_row, int text_height)
{
    library_index_cells c;
    // The 1 taken off keeps a full row inside the page: 800 pixels at 10 a row give cells of 79,
    // 790 in all.
    c.cell = width / std::max(per_row, 1) - 1;
    // Symbols get a square below the text line, patterns a flatter box. With a cell of 79 and a
    // text height of 16 the rows are 95 and 48 + 16 - 1 = 63 pixels high.
    c.row_height = mode == library_index_mode::symbols ? c.cell + text_height
                                                       : static_cast<int>(std::ceil(c.cell * 0.6)) + text_height - 1;
    c.text_offset = text_height;
    return index_finish_cells(c, mode, per_row);
}

library_index_cells printer_index_cells(library_index_mode mode, int page_width, int per_row, int text_width,
                                        int text_height)
{
    library_index_cells c;
    c.cell = page_width / std::max(per_row, 1) - 1;
    // With a cell of 100 and a text height of 16 this gives 135 for symbols and 75 for patterns.
    c.row_height = index_nearest(c.cell * (mode == library_index_mode::symbols ? 1.2 : 0.6)) + text_height - 1;
    c.text_offset = 2 * text_width;
    return index_finish_cells(c, mode, per_row);
}

void set_library_index_font(QPainter& canvas)
{
    QFont font("Arial");
    font.setFamilies({"Arial", "Liberation Sans"});
    font.setPointSize(10);
    canvas.setFont(font);
}

int fill_library_index_page(QPainter& canvas, library_index_mode mode, const std::string& library,
                            const library_index_cells& cells, int per_row, int n, int page_width, int page_height)
{
    const int last = library_index_last(mode);
    // With a size below 1 the loops could not step across the page, so nothing is drawn and n
    // comes back unchanged.
    if (cells.cell < 1 || cells.row_height < 1) return n;
    index_sample_painter samples(mode, library);
    const int c = cells.cell, h = cells.row_height, m = cells.margin, t = cells.text_offset;
    const QFontMetrics metrics = canvas.fontMetrics();
    // A row is drawn only if its last pixel lies on the page: at a height of 200 and rows of 63,
    // the tops 0, 63 and 126 fit and 189 does not.
    for (int top = 0; n <= last && top + h - 1 < page_height; top += h) {
        const int bottom = top + h - 1;
        for (int column = 0, left = 0; n <= last && column < per_row && left + c - 1 < page_width;
             ++column, left += c) {
            const int right = left + c - 1;
            const QString number = QString::number(n);
            const QRect text_box(left, top, c, metrics.height());
            if (mode == library_index_mode::patterns) {
                // Only the area the digits occupy is whitened, and before the text is drawn, since
                // the fill would otherwise cover the number.
                const QRect used = metrics.boundingRect(text_box, Qt::AlignHCenter | Qt::AlignTop, number);
                canvas.fillRect(used, Qt::white);
            }
            // Set for every cell, so the number does not depend on the pen that drawing the
            // previous sample left on the shared painter.
            canvas.setPen(QPen(Qt::black, 0));
            canvas.drawText(text_box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, number);
            samples.draw(canvas, n, left + m, top + t, right - m, bottom - m);
            ++n;
        }
    }
    return n;
}

std::string write_library_index_metafile(library_index_mode mode, const std::string& library,
                                         const std::string& metafile, double page_width_inches, int per_row,
                                         int pixels_per_inch)
{
    try {
        const int width = static_cast<int>(std::trunc(page_width_inches * pixels_per_inch));
        // The text height on the metafile's own device.
        int text_height = 0;
        {
            // The sheet's height depends on the text height, which must be known before the real
            // device can be created; a 1 x 1 device of the same kind supplies it.
            metafile_device probe(metafile_kind::wmf, 1, 1);
            QPainter p(&probe);
            set_library_index_font(p);
            text_height = p.fontMetrics().height();
        }
        const library_index_cells cells = metafile_index_cells(mode, width, per_row, text_height);
        if (cells.cell < 1) return "The page is too narrow for " + int_to_text(per_row) + " samples per row.";
        // Exactly enough for all rows, so one fill call reaches the last record: 250 patterns at
        // 10 a row and 63 pixels a row give 25 * 63 = 1575.
        const int height = cells.rows * cells.row_height;
        // Coordinates of a Windows metafile are 16-bit.
        constexpr int metafile_limit = 32767;
        if (width > metafile_limit || height > metafile_limit)
            return "The index of " + int_to_text(width) + " x " + int_to_text(height) +
                   " pixels is too large for a Windows metafile; choose more samples per row or a narrower page.";
        metafile_device device(metafile_kind::wmf, std::max(width, 1), std::max(height, 1));
        {
            // The block ends the painter before the device is saved.
            QPainter p(&device);
            set_library_index_font(p);
            fill_library_index_page(p, mode, library, cells, per_row, 1, width, height);
        }
        const io_error error = device.save(metafile);
        if (error) return error.text;
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string print_library_index(library_index_mode mode, const std::string& library, QPagedPaintDevice& device,
                                int per_row, int* pages)
{
    int printed = 0;
    try {
        QPainter p(&device);
        if (!p.isActive()) return "The index cannot be printed: the printer did not start.";
        set_library_index_font(p);
        const QFontMetrics metrics = p.fontMetrics();
        const library_index_cells cells = printer_index_cells(mode, device.width(), per_row,
                                                              metrics.horizontalAdvance("1"), metrics.height());
        if (cells.cell < 1) return "The page is too narrow for " + int_to_text(per_row) + " samples per row.";
        // Such a row would never be drawn, n would not advance and the page loop below would not
        // end.
        if (cells.row_height > device.height()) return "The page is too short for one row of the index.";
        int n = 1;
        const int last = library_index_last(mode);
        for (;;) {
            n = fill_library_index_page(p, mode, library, cells, per_row, n, device.width(), device.height());
            ++printed;
            // Tested before newPage(), so no blank page follows the last record.
            if (n > last) break;
            device.newPage();
        }
        p.end();
    } catch (const std::exception& e) {
        // On an exception the caller still learns how many pages were filled before it.
        if (pages) *pages = printed;
        return e.what();
    }
    if (pages) *pages = printed;
    return {};
}
