#pragma once
// Records of the pattern and symbol library files. Both are flat files of
// fixed-size records with no header: record n starts at byte n * record
// size. The records are packed and little-endian, so they are read and
// written as they lie in memory.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "library records are read and written as they lie in memory");

// Most strokes a pattern or a symbol can have.
inline constexpr int library_max_segments = 50;

#pragma pack(push, 1)

// One stroke from (x1, y1) to (x2, y2), y upwards. Equal end points make
// a dot.
struct TSegmentRec {
    int8_t x1 = 0;
    int8_t y1 = 0;
    int8_t x2 = 0;
    int8_t y2 = 0;
};

// A fill pattern: strokes in pattern units inside one cell, measured from
// the cell's bottom-left corner. The cell is repeated across the area.
struct TPatternRec {
    uint16_t segment_count = 0;  // 0 = plain fill, no pattern lines
    uint16_t cell_width = 0;     // in pattern units
    uint16_t cell_height = 0;
    TSegmentRec segments[library_max_segments];
};

// A point symbol: strokes in symbol units around the symbol's centre;
// ten units are the symbol's size, so +-5 reach the edges of its cell.
struct TSymbolRec {
    uint16_t segment_count = 0;  // 0 = empty symbol
    TSegmentRec segments[library_max_segments];
};

#pragma pack(pop)

static_assert(sizeof(TSegmentRec) == 4);
static_assert(sizeof(TPatternRec) == 206);
static_assert(offsetof(TPatternRec, cell_width) == 2 && offsetof(TPatternRec, cell_height) == 4 &&
              offsetof(TPatternRec, segments) == 6);
static_assert(sizeof(TSymbolRec) == 202);
static_assert(offsetof(TSymbolRec, segments) == 2);

// Record numbers that the libraries hold: patterns 0..250, symbols 0..325.
inline constexpr int pattern_library_max_number = 250;
inline constexpr int symbol_library_max_number = 325;
