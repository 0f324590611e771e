#pragma once
// Lines, sections, fences and clipping polygons as in-memory point
// streams, read from small tab-separated text files or from the project's
// Section and Fence tables; and the colour-fill table, the value bands
// that the colour legend and the colour fill draw with.
//
// Text files: one record a line, fields separated by TAB, fields beyond
// those needed skipped. Numbers are in the file form whatever the locale
// ("." as the decimal point, no grouping); a number as an older editor
// wrote it, typed in the user's locale, is read too when it reads one way
// only ("12,5" is 12.5, "1,234.5" is 1234.5). A first line of words and no
// number is a title line ("X\tY"), passed over. A line with an empty field,
// or with a value at or below the null value, is skipped without a
// message; a field that is no number, or one that reads as two numbers
// ("1,250": 1250 or 1.25), raises std::runtime_error naming the file, the
// line and the field, and so does a file that cannot be opened.
//
// The tables: Section holds X and Y, one row per vertex of the located
// section line; Fence holds X1, Y1, X2, Y2, one row per fence segment;
// both in table order. A project without the table (or without a
// database) reads nothing; a row with an empty coordinate is skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/io_error.h"
#include "plotfile/stream_lists.h"

// A sequence of XY points: 16-byte records (double x, double y).
class xy_object : public list_stream {
public:
    static constexpr int32_t record_bytes = 16;

    xy_object() = default;

    // Writes the point at the position; it becomes the current point.
    virtual void add_point(double x, double y);
    // Reads the point at the position into the current point.
    virtual void read_next();
    // Adds the valid points of the file's lines (X and Y in the first two
    // fields).
    virtual void load_from_file(const std::string& file);
    // Adds the rows of the Section table; false when there is no table.
    virtual bool load_from_section_table();
    // Replaces the Section table's rows with the points from the start of
    // the stream; false (and the table unchanged) when the table is
    // missing or refuses the rows.
    virtual bool save_to_section_table();
    virtual void rewind();
    // The next point, when a whole one remains.
    virtual bool next_point(xy_point& point);

    xy_point current;
    int32_t count = 0;
    int32_t record_size = record_bytes;
};

// A sequence of point pairs, one segment each: 32-byte records (x1, y1,
// x2, y2).
struct xy_pair {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class xy_pair_object : public list_stream {
public:
    static constexpr int32_t record_bytes = 32;

    xy_pair_object() = default;

    virtual void add_pair(double x1, double y1, double x2, double y2);
    virtual void read_next();
    // Adds the pairs of the file's lines whose four fields are all valid.
    virtual void load_from_file(const std::string& file);
    // Adds the rows of the Fence table; false when there is no table.
    virtual bool load_from_fence_table();
    // Replaces the Fence table's rows with the pairs from the start of the
    // stream; false (and the table unchanged) when that fails.
    virtual bool save_to_fence_table();
    virtual void rewind();
    virtual bool next_pair(xy_pair& pair);

    xy_pair current;
    int32_t count = 0;
    int32_t record_size = record_bytes;
};

// A closed polygon: the points in order, closed from the last back to the
// first. Loading moves every point by a tiny random step (at most 99e-11
// of the loaded polygon's width and height), so that a ray of the
// point-in-polygon test never runs exactly through a vertex of a polygon
// digitised on round coordinates; the ranges are then recomputed.
class polystream_object : public xy_object {
public:
    void load_from_file(const std::string& file) override;
    bool load_from_section_table() override;
    void update_ranges();
    // |sum (x(i) + x(i+1)) (y(i) - y(i+1))| / 2 over the closed polygon.
    double area() const;
    // Even-odd count of the edges crossed by a ray to the right; edges
    // shorter than 1e-7 are skipped.
    bool contains_point(double x, double y) const;
    // The first edge, in polygon order, that the segment crosses strictly
    // inside both gives the crossing.
    bool first_crossing(const xy_point& a, const xy_point& b, double& x, double& y) const;
    // Neither end inside: false. Both inside: true. Otherwise the outside
    // end becomes the first crossing (true), or false when no edge is
    // crossed.
    bool clip_segment(xy_point& a, xy_point& b) const;

    double x_min = 0, x_max = 0;
    double y_min = 0, y_max = 0;

private:
    void jitter();
    std::vector<xy_point> vertices() const;
};

// The random steps of polygon loading: every load draws them afresh from
// one seed, so the same polygon file moves the same way in every load and
// every run. Tests may set another seed.
inline constexpr uint64_t default_polygon_jitter_seed = 0x5EED2006ull;
void set_polygon_jitter_seed(uint64_t seed);

// The colour-fill table: entries numbered from 1, at most 100.
inline constexpr int colour_fill_table_capacity = 100;
struct colour_fill_entry {
    double low = 0;
    double high = 0;
    int32_t colour = 0;
};
struct colour_fill_table {
    colour_fill_entry entries[colour_fill_table_capacity + 1];  // [0] unused
    int count = 0;
};
colour_fill_table& current_colour_fill_table();

// What the search for a missing colour table asks of the open-file dialog.
struct colour_table_search {
    std::string initial_folder;  // the folder of the missing name
    std::string filter;          // "Color Table (*.tab)|*.tab|All Files (*.*)|*.*"
    std::string file_name;       // the missing name, preselected
    bool hide_read_only = true;
    bool must_exist = true;
};
// Shows the dialog; true with the chosen file, false on Cancel. Installed
// by the user interface as plot_hooks().colour_table_search
// (plotfile/plot_services.h); without it the search finds nothing.
using colour_table_dialog = std::function<bool(const colour_table_search& search, std::string& chosen)>;

// Asks whether to search for a colour table that is missing (the text is
// the whole question); true for Yes.
using colour_table_question = std::function<bool(const std::string& question)>;
// True when the file exists. Otherwise asks the caller's question and on
// Yes opens the dialog; a chosen file replaces the name (cut to
// maximum_length bytes, whole characters) and gives true. Without a
// question the answer is No.
bool find_colour_table(std::string& file_name, size_t maximum_length, const colour_table_question& ask_to_search);
// Loads the table from the file: one entry per line whose first field is
// not empty (low, high, colour; a colour that is not a number is 0; the
// numbers read as those of the point tables). A file that cannot be read,
// or a low or high value that is no number, gives its error (naming the
// file and the line) and no entries. Lines beyond
// the 100th entry are not loaded: the table is usable and the value
// (too_large) holds the warning that says so.
io_error load_colour_fill_table(const std::string& file);
