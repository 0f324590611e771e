#pragma once
// The Surfer 7 binary grid: a "DSRB" header section, a "GRID" section
// (72 bytes: counts, origin, spacing, z range, rotation, blank value), a
// "DATA" section of float64 nodes (row 0, the lowest y, first; columns
// left to right within a row) and optional "FLTI" sections, which are
// skipped. Each section begins with a four-character tag and an int32
// length; everything is little-endian.
#include <functional>
#include <string>
#include <string_view>

#include "core/io_error.h"
#include "core/grid_object.h"

class s7_source;

// The blank value that the writer stores for a null node.
inline constexpr double SURFER_BLANK = 1.70141e38;

class TSurfer7_grid : public grid_object {
public:
    // False when the file does not exist; true when both a GRID and a
    // DATA section were read (the file may end before them: false). A bad
    // file gives an error (bad_format) with the text the user reads.
    io_result<bool> read_file(const std::string& file_name);
    // The same from the file's bytes (file_name for the messages only).
    io_result<bool> read_bytes(std::string_view bytes, const std::string& file_name);

    // Replaces every node equal to blank_value by null_value.
    void blank_to_null(double null_value);

    // False, writing nothing, when there are no nodes; else writes the
    // file (to a temporary name renamed over an old one) and gives true.
    // Null nodes are written as SURFER_BLANK.
    io_result<bool> write_file(const std::string& file_name) const;
    // The bytes write_file writes (empty when there are no nodes).
    std::string file_bytes() const;
    // The same bytes in pieces, the header and then one row of nodes at a
    // time, taken from values (column-major like nodes) and this grid's
    // geometry; nothing when values or the counts are empty.
    void write_pieces(const TGridData& values, const std::function<void(std::string_view)>& put) const;

    double blank_value = 0;
    double rotation = 0;
    int32_t version = 0;

private:
    // The sections of the file; failed is set when a read of the file
    // itself failed (the result then means nothing).
    io_result<bool> read_sections(const s7_source& bytes, const std::string& file_name, bool& failed);
    // ncols columns of nrows nodes; false, with no nodes, when there is
    // not enough memory.
    bool allocate_columns();
    // The DATA section's nodes from offset, rows of the file into the
    // columns; false when the bytes cannot be read.
    bool read_nodes(const s7_source& bytes, std::size_t offset);
};
