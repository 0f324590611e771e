#!/usr/bin/env python3
"""Decodes a 2D plot file (.vs6) record by record and prints it as JSON.

Written from the file format's own tables (types, offsets, sizes), not
from the program's sources, so that the tests can check our writer against
a second reading of the format.

    decode_plot.py PLOT [--font TTF]

Output: {"size": bytes, "records": [...], "error": text or null}. Each
record has "type", "offset", "length", "fields" (flat: nested parts as
"name.part"), and for the blob kinds "blob_size" and "blob". With --font,
every text record also gets "expected_box": its rotated text rectangle
worked out from the TrueType file's own tables (head, hhea, OS/2, cmap,
hmtx).
"""
import hashlib
import json
import math
import struct
import sys

# Field kinds: (struct code, size)
PRIMITIVES = {
    "byte": ("<B", 1),
    "int16": ("<h", 2),
    "uint16": ("<H", 2),
    "int32": ("<i", 4),
    "colour": ("<i", 4),
    "uint64": ("<Q", 8),
    "double": ("<d", 8),
}
COMPOSITE_SIZES = {"sstr": 256, "ltype": 9, "tail": 49, "clip": 16, "sig": 8, "res4": 4}

# The record kinds: type -> (name, payload size, fields, blob size field,
# blob element). A field is (offset, kind, name).
KINDS = {
    0: ("signature", 8, [(0, "sig", "signature")], None, None),
    11: ("extents", 52, [
        (0, "double", "x_min"), (8, "double", "x_max"), (16, "double", "y_min"), (24, "double", "y_max"),
        (32, "double", "z_min"), (40, "double", "z_max"), (48, "res4", "reserved")], None, None),
    34: ("triangle_fill", 56, [
        (0, "int32", "layer"), (4, "double", "x1"), (12, "double", "y1"), (20, "double", "x2"),
        (28, "double", "y2"), (36, "double", "x3"), (44, "double", "y3"), (52, "colour", "colour")], None, None),
    35: ("quad_fill", 72, [
        (0, "int32", "layer"), (4, "double", "x1"), (12, "double", "y1"), (20, "double", "x2"),
        (28, "double", "y2"), (36, "double", "x3"), (44, "double", "y3"), (52, "double", "x4"),
        (60, "double", "y4"), (68, "colour", "colour")], None, None),
    36: ("polyfill", 96, [
        (0, "int32", "layer"), (4, "byte", "fill"), (5, "colour", "fill_colour"), (9, "byte", "outline"),
        (10, "ltype", "outline_type"), (19, "byte", "pattern"), (20, "int16", "pattern_number"),
        (22, "ltype", "pattern_type"), (31, "double", "pattern_density"), (39, "uint64", "blob_size"),
        (47, "tail", "box")], 39, "point"),
    37: ("text", 358, [
        (0, "int32", "layer"), (4, "double", "x"), (12, "double", "y"), (20, "double", "height"),
        (28, "double", "angle"), (36, "int32", "h_align"), (40, "int32", "v_align"), (44, "colour", "colour"),
        (48, "byte", "opaque"), (49, "colour", "background"), (53, "sstr", "text"), (309, "tail", "box")],
        None, None),
    38: ("circle", 92, [
        (0, "int32", "layer"), (4, "double", "x"), (12, "double", "y"), (20, "double", "radius"),
        (28, "byte", "filled"), (29, "colour", "fill_colour"), (33, "byte", "perimeter"),
        (34, "ltype", "perimeter_type"), (43, "tail", "box")], None, None),
    39: ("pattern_legend", 419, [
        (0, "int32", "layer"), (4, "double", "x_min"), (12, "double", "y_min"), (20, "double", "x_max"),
        (28, "double", "y_max"), (36, "byte", "fill_background"), (37, "byte", "border"),
        (38, "ltype", "border_type"), (47, "byte", "title_flag"), (48, "sstr", "title"),
        (304, "byte", "plot_patterns"), (305, "double", "title_width"), (313, "double", "title_height"),
        (321, "double", "cell_width"), (329, "double", "cell_spacing"), (337, "double", "left_margin"),
        (345, "double", "centre_margin"), (353, "double", "right_margin"), (361, "byte", "dividers"),
        (362, "uint64", "blob_size"), (370, "tail", "box")], 362, "entry"),
    40: ("scalebar", 703, [
        (0, "int32", "layer"), (4, "double", "start_x"), (12, "double", "start_y"), (20, "double", "end_x"),
        (28, "double", "end_y"), (36, "double", "start_value"), (44, "double", "end_value"),
        (52, "double", "reference_length"), (60, "ltype", "line_type"), (69, "colour", "label_colour"),
        (73, "byte", "label_opaque"), (74, "colour", "label_background"), (78, "byte", "labels_right"),
        (79, "sstr", "end_caption"), (335, "double", "label_size"), (343, "byte", "labels_parallel"),
        (344, "double", "tick_size"), (352, "byte", "manual_intervals"), (353, "double", "tick_interval"),
        (361, "double", "label_interval"), (369, "colour", "title_colour"), (373, "byte", "title_opaque"),
        (374, "colour", "title_background"), (378, "double", "title_size"), (386, "byte", "title_parallel"),
        (387, "sstr", "title"), (643, "byte", "plot_labels"), (644, "byte", "manual_decimals"),
        (645, "int32", "decimals"), (649, "byte", "clip"), (650, "int32", "tick_style"), (654, "tail", "box")],
        None, None),
    41: ("symbol", 104, [
        (0, "int32", "layer"), (4, "ltype", "line_type"), (13, "double", "x"), (21, "double", "y"),
        (29, "int16", "number"), (31, "double", "width"), (39, "double", "height"), (47, "double", "rotation"),
        (55, "tail", "box")], None, None),
    42: ("raster", 377, [
        (0, "int32", "layer"), (4, "sstr", "file_name"), (260, "double", "x_min"), (268, "double", "y_min"),
        (276, "double", "x_max"), (284, "double", "y_max"), (292, "uint64", "blob_size"),
        (300, "byte", "clipped"), (301, "clip", "clip"), (317, "byte", "border"), (318, "ltype", "border_type"),
        (327, "byte", "stretch"), (328, "tail", "box")], 292, "image"),
    43: ("line", 94, [
        (0, "int32", "layer"), (4, "ltype", "line_type"), (13, "double", "x1"), (21, "double", "y1"),
        (29, "double", "x2"), (37, "double", "y2"), (45, "tail", "box")], None, None),
    44: ("polyline", 387, [
        (0, "int32", "layer"), (4, "ltype", "line_type"), (13, "sstr", "caption"),
        (269, "colour", "caption_colour"), (273, "double", "caption_height"), (281, "byte", "caption_opaque"),
        (282, "colour", "caption_background"), (286, "double", "caption_spacing"), (294, "double", "elevation"),
        (302, "int32", "smoothing"), (306, "int32", "embellishment"), (310, "double", "embellishment_size"),
        (318, "double", "embellishment_spacing"), (326, "int32", "symbol_number"), (330, "uint64", "blob_size"),
        (338, "tail", "box")], 330, "point"),
    45: ("text_table", 400, [
        (0, "int32", "layer"), (4, "double", "x_min"), (12, "double", "y_min"), (20, "double", "x_max"),
        (28, "double", "y_max"), (36, "byte", "border"), (37, "ltype", "border_type"), (46, "byte", "title_flag"),
        (47, "sstr", "title"), (303, "colour", "title_colour"), (307, "byte", "horz_dividers"),
        (308, "ltype", "horz_divider_type"), (317, "byte", "vert_divider"), (318, "ltype", "vert_divider_type"),
        (327, "int32", "left_justify"), (331, "colour", "left_colour"), (335, "int32", "right_justify"),
        (339, "colour", "right_colour"), (343, "uint64", "blob_size"), (351, "tail", "box")], 343, "row"),
    46: ("grid", 158, [
        (0, "int32", "layer"), (4, "double", "x_min"), (12, "double", "x_max"), (20, "double", "y_min"),
        (28, "double", "y_max"), (36, "double", "minor_x_spacing"), (44, "double", "major_x_spacing"),
        (52, "double", "minor_y_spacing"), (60, "double", "major_y_spacing"), (68, "byte", "plot_major_horz"),
        (69, "byte", "plot_minor_horz"), (70, "byte", "plot_major_vert"), (71, "byte", "plot_minor_vert"),
        (72, "ltype", "minor_vert_type"), (81, "ltype", "major_vert_type"), (90, "ltype", "minor_horz_type"),
        (99, "ltype", "major_horz_type"), (108, "byte", "auto_intervals"), (109, "tail", "box")], None, None),
    47: ("color_fill", 353, [
        (0, "int32", "layer"), (4, "double", "z_min"), (12, "double", "z_max"), (20, "int32", "scheme"),
        (24, "double", "contour_interval"), (32, "colour", "false_colour"), (36, "colour", "true_colour"),
        (40, "sstr", "table_name"), (296, "uint64", "blob_size"), (304, "tail", "box")], 296, "triangle"),
    48: ("color_legend", 725, [
        (0, "int32", "layer"), (4, "double", "x_min"), (12, "double", "y_min"), (20, "double", "x_max"),
        (28, "double", "y_max"), (36, "byte", "border"), (37, "ltype", "border_type"), (46, "byte", "title_flag"),
        (47, "sstr", "title"), (303, "double", "title_width"), (311, "double", "title_height"),
        (319, "double", "cell_width"), (327, "double", "cell_spacing"), (335, "double", "left_margin"),
        (343, "double", "centre_margin"), (351, "double", "right_margin"), (359, "double", "z_min"),
        (367, "double", "z_max"), (375, "int32", "scheme"), (379, "double", "contour_interval"),
        (387, "colour", "false_colour"), (391, "colour", "true_colour"), (395, "sstr", "table_name"),
        (651, "byte", "plot_rectangles"), (652, "ltype", "rectangle_type"), (661, "byte", "plot_ticks"),
        (662, "ltype", "tick_type"), (671, "byte", "manual_decimals"), (672, "int32", "decimals"),
        (676, "tail", "box")], None, None),
    49: ("rectangle", 121, [
        (0, "int32", "layer"), (4, "ltype", "line_type"), (13, "double", "x_min"), (21, "double", "y_min"),
        (29, "double", "x_max"), (37, "double", "y_max"), (45, "byte", "fill"), (46, "colour", "fill_colour"),
        (50, "byte", "pattern"), (51, "int32", "pattern_number"), (55, "ltype", "pattern_type"),
        (64, "double", "pattern_density"), (72, "tail", "box")], None, None),
    400: ("layer", 262, [
        (0, "int32", "id"), (4, "sstr", "name"), (260, "byte", "visible"), (261, "byte", "reserved")],
        None, None),
}


def prim(buf, off, kind):
    code, size = PRIMITIVES[kind]
    return struct.unpack_from(code, buf, off)[0]


def short_string(buf, off):
    n = buf[off]
    raw = bytes(buf[off + 1:off + 1 + n])
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


def field_size(kind):
    return PRIMITIVES[kind][1] if kind in PRIMITIVES else COMPOSITE_SIZES[kind]


def decode_fields(buf, fields):
    out = {}
    for off, kind, name in fields:
        if kind in PRIMITIVES:
            out[name] = prim(buf, off, kind)
        elif kind == "sstr":
            out[name] = short_string(buf, off)
        elif kind == "ltype":
            out[name + ".style"] = buf[off]
            out[name + ".width"] = struct.unpack_from("<i", buf, off + 1)[0]
            out[name + ".colour"] = struct.unpack_from("<i", buf, off + 5)[0]
        elif kind == "tail":
            out[name + ".visible"] = buf[off]
            for i, part in enumerate(("x_min", "y_min", "x_max", "y_max", "centre_x", "centre_y")):
                out[name + "." + part] = struct.unpack_from("<d", buf, off + 1 + 8 * i)[0]
        elif kind == "clip":
            for i, part in enumerate(("left", "top", "right", "bottom")):
                out[name + "." + part] = struct.unpack_from("<i", buf, off + 4 * i)[0]
        elif kind == "sig":
            out[name] = bytes(buf[off:off + 8]).hex()
        elif kind == "res4":
            out[name] = bytes(buf[off:off + 4]).hex()
    return out


def decode_blob(element, blob):
    if element == "image":
        return {"bytes": len(blob), "md5": hashlib.md5(blob).hexdigest()}
    if element == "point":
        return [list(struct.unpack_from("<2d", blob, i)) for i in range(0, len(blob) - 15, 16)]
    if element == "triangle":
        return [list(struct.unpack_from("<9d", blob, i)) for i in range(0, len(blob) - 71, 72)]
    if element == "row":
        return [[short_string(blob, i), short_string(blob, i + 256)] for i in range(0, len(blob) - 511, 512)]
    if element == "entry":
        entries = []
        for i in range(0, len(blob) - 295, 296):
            background, foreground, pattern = struct.unpack_from("<3i", blob, i)
            entries.append({
                "background": background, "foreground": foreground, "pattern": pattern,
                "reserved1": bytes(blob[i + 12:i + 24]).hex(),
                "density": struct.unpack_from("<d", blob, i + 24)[0],
                "line_width": struct.unpack_from("<i", blob, i + 32)[0],
                "name": short_string(blob, i + 36),
                "reserved2": bytes(blob[i + 292:i + 296]).hex(),
            })
        return entries
    raise ValueError(element)


class TrueTypeFont:
    """The few tables that the text box needs."""

    def __init__(self, path):
        data = open(path, "rb").read()
        count = struct.unpack_from(">H", data, 4)[0]
        tables = {}
        for i in range(count):
            tag, _, off, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            tables[tag.decode("latin-1")] = off
        head, hhea, os2 = tables["head"], tables["hhea"], tables["OS/2"]
        self.units_per_em = struct.unpack_from(">H", data, head + 18)[0]
        ascender, descender, line_gap = struct.unpack_from(">hhh", data, hhea + 4)
        metrics_count = struct.unpack_from(">H", data, hhea + 34)[0]
        self.win_ascent, self.win_descent = struct.unpack_from(">HH", data, os2 + 74)
        self.external_units = max(0, line_gap - ((self.win_ascent + self.win_descent) - (ascender - descender)))
        hmtx = tables["hmtx"]
        self.advances = [struct.unpack_from(">H", data, hmtx + 4 * i)[0] for i in range(metrics_count)]
        self.cmap = self._read_cmap(data, tables["cmap"])

    @staticmethod
    def _read_cmap(data, cmap):
        count = struct.unpack_from(">H", data, cmap + 2)[0]
        for i in range(count):
            platform, encoding, off = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
            sub = cmap + off
            if platform == 3 and encoding == 1 and struct.unpack_from(">H", data, sub)[0] == 4:
                segs = struct.unpack_from(">H", data, sub + 6)[0] // 2
                ends = struct.unpack_from(">%dH" % segs, data, sub + 14)
                starts = struct.unpack_from(">%dH" % segs, data, sub + 16 + 2 * segs)
                deltas = struct.unpack_from(">%dh" % segs, data, sub + 16 + 4 * segs)
                range_at = sub + 16 + 6 * segs
                offsets = struct.unpack_from(">%dH" % segs, data, range_at)
                mapping = {}
                for s in range(segs):
                    for code in range(starts[s], ends[s] + 1):
                        if code == 0xFFFF:
                            continue
                        if offsets[s] == 0:
                            glyph = (code + deltas[s]) & 0xFFFF
                        else:
                            at = range_at + 2 * s + offsets[s] + 2 * (code - starts[s])
                            glyph = struct.unpack_from(">H", data, at)[0]
                            if glyph:
                                glyph = (glyph + deltas[s]) & 0xFFFF
                        mapping[code] = glyph
                return mapping
        raise ValueError("no Unicode BMP cmap")

    def advance(self, code):
        glyph = self.cmap.get(code, 0)
        return self.advances[min(glyph, len(self.advances) - 1)]

    def measure(self, text, em):
        """Width and cap height in device units at an em of `em` units,
        every value rounded half to even like the program does."""
        scale = em / self.units_per_em
        ascent = round(self.win_ascent * scale)
        descent = round(self.win_descent * scale)
        internal = ascent + descent - em
        external = round(self.external_units * scale)
        width = sum(round(self.advance(ord(ch)) * scale) for ch in text)
        return width, ascent - internal - external


def text_box(font, angle, height, h_align, v_align, text, x, y):
    """The rotated text rectangle: x min, y min, x max, y max."""
    reduced = abs(height)
    divisions = 0
    while reduced > 200:
        reduced /= 10
        divisions += 1
    p = 256 / 9 if reduced * 2048 >= 36 else 2048
    em = round(reduced * p)
    width, cap = font.measure(text, em)
    w = width / p * 10 ** divisions
    h = cap / p * 10 ** divisions
    a = math.radians(angle)
    s, c = math.sin(a), math.cos(a)
    if v_align == 1:
        x, y = x - c * h / 2, y + s * h / 2
    elif v_align == 2:
        x, y = x - c * h, y + s * h
    if h_align == 1:
        x, y = x - s * w / 2, y - c * w / 2
    elif h_align == 2:
        x, y = x - s * w, y - c * w
    xs = [x, x + s * w, x + c * h, x + s * w + c * h]
    ys = [y, y + c * w, y - s * h, y + c * w - s * h]
    return [min(xs), min(ys), max(xs), max(ys)]


def decode(path, font=None):
    data = open(path, "rb").read()
    result = {"size": len(data), "records": [], "error": None}
    pos = 0
    while pos < len(data):
        if len(data) - pos < 4:
            result["error"] = "header cut short at %d" % pos
            break
        rtype, length = struct.unpack_from("<HH", data, pos)
        payload = data[pos + 4:pos + 4 + length]
        if len(payload) < length:
            result["error"] = "payload cut short at %d" % pos
            break
        record = {"type": rtype, "offset": pos, "length": length}
        end = pos + 4 + length
        kind = KINDS.get(rtype)
        if kind is not None:
            name, size, fields, blob_field, element = kind
            record["kind"] = name
            if length >= size:
                record["fields"] = decode_fields(payload, fields)
            if blob_field is not None:
                blob_size = struct.unpack_from("<Q", payload, blob_field)[0]
                blob = data[end:end + blob_size]
                if len(blob) < blob_size:
                    result["error"] = "blob cut short at %d" % pos
                    break
                record["blob_size"] = blob_size
                record["blob"] = decode_blob(element, blob)
                end += blob_size
            if font is not None and rtype == 37 and "fields" in record:
                f = record["fields"]
                record["expected_box"] = text_box(font, round(f["angle"]), f["height"], f["h_align"],
                                                  f["v_align"], f["text"], f["x"], f["y"])
        result["records"].append(record)
        pos = end
    return result


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    font = None
    if "--font" in argv:
        font = TrueTypeFont(argv[argv.index("--font") + 1])
    # Non-finite doubles are written as strings so that the output stays JSON.
    def clean(value):
        if isinstance(value, float) and not math.isfinite(value):
            return repr(value)
        if isinstance(value, dict):
            return {k: clean(v) for k, v in value.items()}
        if isinstance(value, list):
            return [clean(v) for v in value]
        return value
    json.dump(clean(decode(argv[1], font)), sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
