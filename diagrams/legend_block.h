#pragma once
// The legend block appended beside or below a 2D plot: a logo, title
// lines, a north arrow, vertical and horizontal scales, index tables of
// symbols, patterns, stratigraphic units, lithologies, colours and line
// styles, and revision notes, in one or more columns inside a frame. Its
// options are the LEGEND settings; the four index tables are named in
// TABLES.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "diagrams/legend_options.h"

class g_object;
class run_context;

// The rows of an index table: a sample description and its text (fields
// after the second ignored; an empty line is an empty row).
std::vector<std::pair<std::string, std::string>> parse_index_table(const std::string& text);
io_result<std::vector<std::pair<std::string, std::string>>> read_index_table(const std::string& path);

class legend_object : public legend_options {
public:
    // Its steps go to the context.
    legend_object(const legend_options& options, run_context& context);
    // The options read from the settings store and the program's run
    // context.
    legend_object();
    // Appends the block to the writer's plot; an index table that cannot
    // be read ends the run with its error (what is written stays).
    io_error run(g_object& writer);

private:
    run_context& context_;
    g_object* w_ = nullptr;
    double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0, gx_ = 0, gy_ = 0;
    double ow_ = 0, oh_ = 0, fs_ = 0, hw_ = 0, hh_ = 0, d_ = 0;
    double cx_ = 0, cy_ = 0;
    std::vector<double> dividers_;

    void new_column(bool flag);
    void heading(const std::string& text);
    void text(double x, double y, int h_align, int v_align, const std::string& s);
    void logo();
    void titles();
    void arrow();
    void vertical_scale();
    void horizontal_scale();
    io_error symbol_index();
    io_error pattern_index();
    void unit_index(bool lithology);
    io_error colour_index();
    io_error line_index();
    void notes();
    // One index table's block: its column, heading and status, then a row
    // drawn per table line, OH + hh apart.
    io_error index_block(bool new_column_flag, const std::string& title, const std::string& status,
                         const std::string& table,
                         const std::function<void(double y, const std::string& sample, const std::string& description)>& row);
    // The OW by OH sample box of the row at y as the writer's point list.
    void sample_box(double y);
    void pattern_row(double y, int32_t number, double size, int32_t background, int32_t foreground,
                     int32_t thickness, const std::string& description);
    void frame();
};

// LEGEND's block on the diagram (the caller opens and finishes it); an
// unreadable index table gives its error.
io_error append_legend(g_object& diagram, const legend_options& options, run_context& context);
// The same with the options read from the settings store, its error shown
// through the program's run context: the plot window's Legend.
void append_legend(g_object& diagram);
