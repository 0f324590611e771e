// Draws every named entry of a pattern and a symbol library with its
// number and name into one PNG, to look the libraries over:
//   make_contact_sheet PATTERN_FILE SYMBOL_FILE OUTPUT.png
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "plotfile/pattern_library.h"
#include "plotfile/starter_library.h"
#include "plotfile/symbol_library.h"

namespace {

// Size of a cell in pixels. The samples below use fixed offsets up to 220 across and 110 down, so
// smaller cells would make neighbours overlap.
constexpr int column_width = 230;
constexpr int row_height = 120;
constexpr int columns = 5;

void draw_label(QPainter& painter, int x, int y, const starter_entry& entry)
{
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y, column_width - 10, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(std::to_string(entry.number) + "  " + entry.name));
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the painter draws text, since Qt's fonts need it.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: make_contact_sheet PATTERN_FILE SYMBOL_FILE OUTPUT.png\n";
        return 2;
    }
    const std::string pattern_file = argv[1];
    const std::string symbol_file = argv[2];
    const auto patterns = starter_pattern_names();
    const auto symbols = starter_symbol_names();
    // Rounds up so that a part-filled last row counts: 11 patterns in 5 columns take (11 + 4) / 5
    // = 3 rows.
    const int pattern_rows = (static_cast<int>(patterns.size()) + columns - 1) / columns;
    const int symbol_rows = (static_cast<int>(symbols.size()) + columns - 1) / columns;
    // The extra 20 pixels are the gap between the two parts, and top below must allow for the same
    // amount.
    QImage sheet(columns * column_width, (pattern_rows + symbol_rows) * row_height + 20, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    try {
        for (size_t i = 0; i < patterns.size(); ++i) {
            const int x = static_cast<int>(i % columns) * column_width + 5;
            const int y = static_cast<int>(i / columns) * row_height + 5;
            draw_label(painter, x, y, patterns[i]);
            TPatternFillRec fill;  // the default fill: density 3, black on white, width 1
            fill.number = patterns[i].number;
            draw_pattern_sample(pattern_file, painter, fill, x, y + 20, x + 140, y + 110, true);
            // The second sample reuses the record with other density, width and colours, to show
            // that the pattern follows them. The record is made anew for each entry, so none of
            // this carries over.
            fill.density = 1.5;
            fill.thickness = 2;
            fill.foreground = 0x8B0000;  // dark blue
            fill.background = 0xC0FFFF;  // light yellow
            draw_pattern_sample(pattern_file, painter, fill, x + 145, y + 20, x + 220, y + 110, true);
        }
        const int top = pattern_rows * row_height + 20;
        for (size_t i = 0; i < symbols.size(); ++i) {
            const int x = static_cast<int>(i % columns) * column_width + 5;
            const int y = top + static_cast<int>(i / columns) * row_height;
            draw_label(painter, x, y, symbols[i]);
            // The same symbol at 90, 30, 20 and 12 pixels, the three small ones on a common bottom
            // line at y + 80. Colours have red in the lowest byte, so 0x0000C0 is a red.
            draw_symbol_sample(symbol_file, symbols[i].number, 0, painter, x, y + 20, x + 90, y + 110, 10);
            draw_symbol_sample(symbol_file, symbols[i].number, 0x0000C0, painter, x + 100, y + 50, x + 130,
                               y + 80, 10);
            draw_symbol_sample(symbol_file, symbols[i].number, 0, painter, x + 140, y + 60, x + 160, y + 80, 10);
            draw_symbol_sample(symbol_file, symbols[i].number, 0, painter, x + 170, y + 68, x + 182, y + 80, 10);
        }
    } catch (const std::exception& e) {
        // A failed sample ends the run before the save, so no partly drawn sheet is written. Exit
        // code 1 means failure, 2 wrong arguments.
        std::cerr << e.what() << "\n";
        return 1;
    }
    // Finishes painting before the image is read for saving.
    painter.end();
    // No format is passed, so Qt picks it from the suffix of the file name.
    if (!sheet.save(QString::fromStdString(argv[3]))) {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
