#pragma once
// The index sheet of a symbol or pattern library: every record as a
// numbered cell in rows across the page, for a metafile (one tall page)
// or a printer (as many pages as the records need).
#include <string>

class QPaintDevice;
class QPagedPaintDevice;
class QPainter;

enum class library_index_mode { symbols, patterns };

// The records an index shows: 1..325 symbols, 1..250 patterns.
int library_index_last(library_index_mode mode);

// The cells of one index layout, in device pixels.
struct library_index_cells {
    int cell = 0;         // cell width c
    int row_height = 0;   // h
    int text_offset = 0;  // t: from the cell's top to the sample's top
    int margin = 0;       // m = max(round(c * 0.05), 1)
    int rows = 0;         // rows of the metafile (all records on one page)
};

// The metafile layout for a page width W pixels, per_row samples a row
// and the height th of the text "1".
library_index_cells metafile_index_cells(library_index_mode mode, int width, int per_row, int text_height);
// The printer layout for a page width in printer pixels, per_row samples
// a row and the width cx and height cy of the text "1".
library_index_cells printer_index_cells(library_index_mode mode, int page_width, int per_row, int text_width,
                                        int text_height);

// Fills one page from record n onwards: rows of at most per_row cells,
// each cell numbered at its top centre (patterns on a white text
// background) with the record's sample below; a row or cell that would
// reach past the page is left for the next page. Returns the number of
// the first record not drawn (past the last record when all are drawn).
int fill_library_index_page(QPainter& canvas, library_index_mode mode, const std::string& library,
                            const library_index_cells& cells, int per_row, int n, int page_width,
                            int page_height);

// The font of the index: Arial (Liberation Sans where Arial is missing),
// 10 points, for the device's pixels per inch.
void set_library_index_font(QPainter& canvas);

// Writes the index as a placeable Windows metafile of page_width inches
// at pixels_per_inch. The error text, or empty on success.
std::string write_library_index_metafile(library_index_mode mode, const std::string& library,
                                         const std::string& metafile, double page_width_inches, int per_row,
                                         int pixels_per_inch);

// Prints the index on a paged device (a printer, or a PDF writer),
// starting a new page until every record is drawn. The error text, or
// empty on success. pages, when given, gets the number of pages.
std::string print_library_index(library_index_mode mode, const std::string& library, QPagedPaintDevice& device,
                                int per_row, int* pages = nullptr);
