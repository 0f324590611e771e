#pragma once
// Packed, little-endian records decoded from the settings' value texts.
// They are also the field layouts that the 2D plot records embed, so
// their sizes and offsets are fixed.
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)

struct TLineTypeRec {
    uint8_t style = 0;   // 0 SOLID, 1 DASH, 2 DOT, 3 DASHDOT, 4 DASHDOTDOT
    int32_t width = 1;
    int32_t colour = 0;  // Windows RGB value, red in the lowest byte
};

struct TPatternFillRec {
    int32_t number = 1;  // pattern number in the library, at least 1
    double density = 3.0;
    int32_t background = 16777215;
    int32_t foreground = 0;
    int32_t thickness = 1;
};

// A short string: a length byte and at most 20 bytes.
struct short_string20 {
    uint8_t length = 0;
    char chars[20] = {};
    std::string str() const;
    // Cuts the text to 20 characters (never inside a UTF-8 sequence).
    void set(const std::string& text);
};

struct TFont2DRec {
    short_string20 name;
    double height = 5.0;
    int32_t colour = 0;
    int32_t angle = -90;
    TFont2DRec() { name.set("Arial"); }
};

struct TFont3DRec {
    short_string20 name;
    int32_t size = 10;
    int32_t colour = 0;
    TFont3DRec() { name.set("Arial"); }
};

#pragma pack(pop)

static_assert(sizeof(TLineTypeRec) == 9);
static_assert(offsetof(TLineTypeRec, width) == 1 && offsetof(TLineTypeRec, colour) == 5);
static_assert(sizeof(TPatternFillRec) == 24);
static_assert(offsetof(TPatternFillRec, density) == 4 && offsetof(TPatternFillRec, background) == 12 &&
              offsetof(TPatternFillRec, foreground) == 16 && offsetof(TPatternFillRec, thickness) == 20);
static_assert(sizeof(short_string20) == 21);
static_assert(sizeof(TFont2DRec) == 37);
static_assert(offsetof(TFont2DRec, height) == 21 && offsetof(TFont2DRec, colour) == 29 &&
              offsetof(TFont2DRec, angle) == 33);
static_assert(sizeof(TFont3DRec) == 29);
static_assert(offsetof(TFont3DRec, size) == 21 && offsetof(TFont3DRec, colour) == 25);

// A symbol value: number (at least 1) and colour.
struct symbol_value {
    int32_t number = 14;
    int32_t colour = 0;
};
