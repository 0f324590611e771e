#pragma once
// The pattern library: a flat file of 206-byte fill-pattern records,
// numbers 0 to 250. Plot records hold only a pattern number; the drawing
// of a fill is taken from this file. Every error is a std::runtime_error
// whose message names the file.
#include <string>
#include <vector>

#include "core/style_records.h"
#include "plotfile/library_records.h"

class QPainter;

// The screen's logical pixels per inch; 96 when there is no screen.
int screen_pixels_per_inch();

// The whole library: one record per 206 bytes. Throws when the file is
// missing, unreadable, not a whole number of records, longer than 251
// records, or holds a record with more than 50 segments.
std::vector<TPatternRec> load_pattern_library(const std::string& file_name);
// Writes the records as the whole file. Throws for more than 251 records,
// a record with more than 50 segments, or a failed write (the old file
// then stays as it was).
void save_pattern_library(const std::string& file_name, const std::vector<TPatternRec>& records);

class pattern_object {
public:
    // Throws "Error 1034, Loading Pattern File "name"" when the file does
    // not exist, and a message naming the file when it is damaged.
    explicit pattern_object(const std::string& file_name);
    pattern_object(const pattern_object&) = delete;
    pattern_object& operator=(const pattern_object&) = delete;

    const std::string& file_name() const { return file_name_; }

    // Reads record n into pattern; n outside 0..250 is ignored. Failures
    // are thrown as "<reason>, Loading Pattern <n>".
    void load_pattern(int n);
    // Writes pattern as record n (a file shorter than that grows by empty
    // records); n outside 0..250 is ignored. Failures are thrown as
    // "<reason>, Saving Pattern <n>".
    void save_pattern(int n);

    // Loads the fill's pattern and draws it into the pixel rectangle
    // (left and top inside, right and bottom just outside): background,
    // outline (foreground with frame, else background), then the cells
    // of the pattern repeated from the top-left corner. With clip nothing
    // is drawn outside the rectangle. Leaves the painter with a clear
    // black brush and a solid black pen of width 1.
    void draw(QPainter& canvas, const TPatternFillRec& fill, int left, int top, int right, int bottom,
              bool frame, bool clip);

    TPatternRec pattern;               // the current record
    int pixels_per_inch;               // scale of the pattern units; the screen's at creation

private:
    std::string file_name_;
};

// draw_pattern_from_file with clipping on.
void draw_pattern_sample(const std::string& pattern_file, QPainter& canvas, const TPatternFillRec& fill,
                         int left, int top, int right, int bottom, bool frame);

// Draws nothing for a pattern number outside 1..250. Throws "The Pattern
// File [name] is missing." when the file does not exist; any other error
// is thrown as "<reason>, Error Drawing Pattern: index=<n>,
// density=<d.d>, dimensions=<width>x<height>".
void draw_pattern_from_file(const std::string& pattern_file, QPainter& canvas, const TPatternFillRec& fill,
                            int left, int top, int right, int bottom, bool frame, bool clip);
