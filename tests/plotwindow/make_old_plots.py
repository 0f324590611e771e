#!/usr/bin/env python3
"""Writes small plot files of the three older formats ("OV32", "OV32D",
"OV32E") for the converter tests, from the formats' own record tables
(types, payload offsets, field widths), not from the program's sources.

    make_old_plots.py FOLDER

Every record: uint16 type, uint16 payload length, payload; the blob of
a blob kind follows its payload. Little-endian throughout.
"""
import os
import struct
import sys


def record(rtype, payload, blob=b""):
    return struct.pack("<HH", rtype, len(payload)) + payload + blob


def payload(size, fields):
    """fields: (offset, struct code, value); the rest of the payload is 0."""
    buf = bytearray(size)
    for offset, code, value in fields:
        struct.pack_into("<" + code, buf, offset, value)
    return bytes(buf)


def sstr(text):
    data = text.encode("utf-8")
    return bytes([len(data)]) + data + bytes(255 - len(data))


def old_ltype(style, width, colour):
    """The older 12-byte line type: style byte, 3 unused bytes, width, colour."""
    return struct.pack("<B3xii", style, width, colour)


def start(signature):
    extents = struct.pack("<6d", 0, 100, 0, 100, 0, 0) + bytes(4)
    return record(0, signature) + record(11, extents)


# ---- OV32D: pen and path stream -------------------------------------------

def d_pen_colour(c):
    return record(14, struct.pack("<i", c))


def d_fill_colour(c):
    return record(3, struct.pack("<i", c))


def d_vertex(x, y):
    return record(17, struct.pack("<dd", x, y))


def d_line(x1, y1, x2, y2):
    return record(12, struct.pack("<5d", x1, y1, 0, x2, y2))


def d_text201(x, y, height, angle, alignment, text):
    return record(201, struct.pack("<5dhB", x, y, 0, height, 0, angle, alignment) + sstr(text))


def ov32d_files():
    sig = b"OV32D\0\0\0"
    files = {}
    # A hatched polygon: pattern 7 at density 2.5, three vertices, end.
    files["d_polygon.vs6"] = (start(sig) + d_pen_colour(255) + d_fill_colour(65280) +
                              record(18, struct.pack("<hxxd", 7, 2.5)) +
                              d_vertex(10, 10) + d_vertex(50, 10) + d_vertex(30, 40) + record(9, b""))
    # Type 22 takes the fill colour as pen colour for the rectangle and
    # for the line after it.
    files["d_pen.vs6"] = (start(sig) + d_pen_colour(255) + d_fill_colour(16711680) +
                          record(22, struct.pack("<4d", 10, 10, 20, 30)) + d_line(0, 0, 50, 50))
    # Alignment digits: 23 gives v1 h2; 45 keeps both; 31 gives v2 h0.
    files["d_align.vs6"] = (start(sig) + d_text201(10, 10, 2, 90, 23, "first") +
                            d_text201(10, 20, 2, 90, 45, "second") + d_text201(10, 30, 2, 90, 131, "third"))
    # An unknown record is copied; one of a type the current format uses
    # for something else (a scale bar, 40) is dropped.
    files["d_unknown.vs6"] = (start(sig) + record(77, b"\x01\x02\x03") + record(40, bytes(16)) +
                              d_line(0, 0, 10, 10))
    # A polyline path of three vertices with a coincident line dropped.
    files["d_path.vs6"] = (start(sig) + record(19, b"") + d_vertex(0, 0) + d_vertex(10, 0) + d_vertex(10, 10) +
                           record(9, b"") + d_line(5, 5, 5, 5))
    return files


# ---- OV32: single precision -----------------------------------------------

def ov32_files():
    sig = b"OV32\0\0\0\0"
    line = record(12, struct.pack("<5f", 1.5, 2.5, 0, 30.25, 40.75))
    tri = record(34, struct.pack("<6fi", 0, 0, 10, 0, 5, 8, 255))
    return {"s_line.vs6": record(0, sig) + record(11, bytes(24)) + line + tri + record(99, b"xyz")}


# ---- OV32E: current kinds, older layout --------------------------------------

def e_line(layer, lt, x1, y1, x2, y2):
    p = bytearray(payload(49, [(0, "i", layer), (16, "d", x1), (24, "d", y1), (32, "d", x2), (40, "d", y2),
                               (48, "B", 1)]))
    p[4:16] = lt
    return record(43, bytes(p))


def e_polyfill(layer, fill, fill_colour, border, border_lt, hatched, pattern, pattern_lt, density, points):
    blob = b"".join(struct.pack("<dd", x, y) for x, y in points)
    p = bytearray(payload(120, [(0, "i", layer), (4, "B", fill), (8, "i", fill_colour), (12, "B", border),
                                (28, "B", hatched), (30, "h", pattern), (48, "d", density), (56, "Q", len(blob)),
                                (64, "B", 1)]))
    p[16:28] = border_lt
    p[32:44] = pattern_lt
    return record(36, bytes(p), blob)


def e_text(layer, x, y, height, angle, h, v, colour, opaque, background, text):
    p = bytearray(payload(310, [(0, "i", layer), (4, "d", x), (12, "d", y), (20, "d", height), (28, "d", angle),
                                (36, "i", h), (40, "i", v), (44, "i", colour), (48, "B", opaque),
                                (49, "i", background), (309, "B", 1)]))
    p[53:309] = sstr(text)
    return record(37, bytes(p))


def e_circle(layer, x, y, radius, filled, fill_colour, border, lt):
    p = bytearray(payload(57, [(0, "i", layer), (8, "d", x), (16, "d", y), (24, "d", radius), (32, "B", filled),
                               (36, "i", fill_colour), (40, "B", border), (56, "B", 1)]))
    p[44:56] = lt
    return record(38, bytes(p))


def e_polyline(layer, lt, points):
    blob = b"".join(struct.pack("<dd", x, y) for x, y in points)
    p = bytearray(payload(353, [(0, "i", layer), (272, "i", 0), (280, "d", 25.0), (288, "B", 0),
                                (292, "i", 16777215), (296, "d", 100.0), (304, "d", 7.0), (312, "i", 0),
                                (316, "i", 0), (320, "d", 25.0), (328, "d", 100.0), (336, "i", 1),
                                (344, "Q", len(blob)), (352, "B", 1)]))
    p[4:16] = lt
    p[16:272] = sstr("")
    return record(44, bytes(p), blob)


def ov32e_body():
    red, blue, green = 255, 16711680, 65280
    return (e_polyfill(0, 1, green, 1, old_ltype(0, 2, blue), 0, 1, old_ltype(0, 1, 0), 3.0,
                       [(10, 10), (60, 10), (60, 40), (10, 40)]) +
            e_line(0, old_ltype(0, 3, red), 5, 90, 95, 90) +
            e_circle(0, 75, 70, 10, 1, blue, 1, old_ltype(0, 1, red)) +
            e_polyline(0, old_ltype(0, 2, 0), [(5, 60), (30, 80), (50, 60)]) +
            e_text(0, 20, 50, 6, 90, 0, 2, red, 0, 16777215, "Old"))


def ov32e_files():
    sig = b"OV32E\0\0\0"
    files = {"e_shapes.vs6": start(sig) + ov32e_body()}
    # A polyfill of another length is passed over; the line after it stays.
    files["e_odd_polyfill.vs6"] = (start(sig) + record(36, bytes(100)) +
                                   e_line(0, old_ltype(0, 1, 0), 0, 0, 10, 10))
    # A polyfill whose point blob is no whole number of points.
    bad = bytearray(e_polyfill(0, 0, 0, 1, old_ltype(0, 1, 0), 0, 1, old_ltype(0, 1, 0), 3, [(0, 0), (1, 1)]))
    struct.pack_into("<Q", bad, 4 + 56, 20)
    files["e_bad_blob.vs6"] = start(sig) + bytes(bad)
    return files


def main():
    folder = sys.argv[1]
    for files in (ov32d_files(), ov32_files(), ov32e_files()):
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
