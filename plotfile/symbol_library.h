#pragma once
// The symbol library: a flat file of 202-byte point-symbol records,
// numbers 0 to 325. Plot records hold only a symbol number; its strokes
// are taken from this file. Every error is a std::runtime_error whose
// message names the file or the symbol.
#include <cstdint>
#include <string>
#include <vector>

#include "plotfile/library_records.h"

class QColor;
class QPainter;

// The whole library: one record per 202 bytes. Throws when the file is
// missing, unreadable, not a whole number of records, longer than 326
// records, or holds a record with more than 50 segments.
std::vector<TSymbolRec> load_symbol_library(const std::string& file_name);
// Writes the records as the whole file. Throws for more than 326 records,
// a record with more than 50 segments, or a failed write (the old file
// then stays as it was).
void save_symbol_library(const std::string& file_name, const std::vector<TSymbolRec>& records);

// The colour that a cleared symbol sample shows: the window background.
QColor window_background_colour();

class symbol_object {
public:
    // Throws a message naming the file when it does not exist or is
    // damaged.
    explicit symbol_object(const std::string& file_name);
    symbol_object(const symbol_object&) = delete;
    symbol_object& operator=(const symbol_object&) = delete;

    const std::string& file_name() const { return file_name_; }

    // Reads record n into symbol; n outside 0..325 is ignored. n at or
    // beyond the end of the file throws "Error 1037, Loading Symbol = <n>".
    void load_symbol(int n);
    // Writes symbol as record n (a file shorter than that grows by empty
    // records); n outside 0..325 is ignored. Failures are thrown as
    // "<reason>, Saving Symbol <n>".
    void save_symbol(int n);

    // Draws the current symbol centred in the pixel rectangle (left and
    // top inside, right and bottom just outside), units_per_size symbol
    // units to the smaller side of the rectangle, in one-pixel strokes of
    // the colour (a Windows colour value). Nothing for an empty symbol;
    // otherwise, with clear, the rectangle is first filled with the
    // window background colour.
    void draw(QPainter& canvas, int32_t colour, double units_per_size, int left, int top, int right, int bottom,
              bool clear);

    TSymbolRec symbol;  // the current record

private:
    std::string file_name_;
};

// draw_symbol_from_file with clearing on.
void draw_symbol_sample(const std::string& symbol_file, int symbol_number, int32_t colour, QPainter& canvas,
                        int left, int top, int right, int bottom, double units_per_size);

// Draws nothing for a symbol number outside 0..325; otherwise opens the
// library, loads the symbol and draws it (symbol_object::draw). Errors
// of the library are thrown as they come.
void draw_symbol_from_file(const std::string& symbol_file, int symbol_number, int32_t colour,
                           double units_per_size, int left, int top, int right, int bottom, QPainter& canvas,
                           bool clear);
