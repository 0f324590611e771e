"""Labels drawn over one another in plots and in a scene's legends.

    label_overlaps.py FILE[:EXAGGERATION]... | FOLDER

Prints, for each plot (.vs6) or scene (.xml) named, or each of those in
the folder (the First Look folder: its section drawn at an exaggeration of
4), the number of label pairs that overlap and each pair. A plot's labels are its text records,
boxed from Liberation Sans by the outside plot decoder, and the labels its
scale bars draw; a short text that touches a longer one, set off its
line (a subscript, a superscript, a charge sign), is part of that label. Two labels overlap when their rotated boxes reach into each other,
along every side's direction, by more than a fifth of the smaller label's
height.

A scene's labels are its legends as the viewer lays them out in a view of
1,600 x 900 pixels: a picture at the legend's location and offsets (the
raster position, in the view's -1 to 1 units), as wide as its title or
its widest entry and as high as its 512 rows, at half its SCALER.

Runs under /usr/bin/python3."""
import math
import os
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "plotfile"))
import decode_plot  # noqa: E402

FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
VIEW = (1600, 900)
REACH = 0.2

_font = None


def font():
    global _font
    if _font is None:
        _font = decode_plot.TrueTypeFont(FONT)
    return _font


class Label:
    """A rotated rectangle: an origin corner, its unit directions along
    (u) and across (v) the text, its length and height."""

    def __init__(self, text, origin, u, length, height, line=None):
        self.text = text
        self.line = height if line is None else line
        self.origin = origin
        self.u = u
        self.v = (-u[1], u[0])
        self.length = length
        self.height = height

    def corners(self):
        ox, oy = self.origin
        (ux, uy), (vx, vy) = self.u, self.v
        L, H = self.length, self.height
        return [(ox, oy), (ox + ux * L, oy + uy * L), (ox + ux * L + vx * H, oy + uy * L + vy * H),
                (ox + vx * H, oy + vy * H)]

    def box(self):
        xs, ys = zip(*self.corners())
        return min(xs), min(ys), max(xs), max(ys)


def text_label(fields):
    """The rotated box of a text record, worked out as the decoder's
    expected box is (the same font measure and alignment rules)."""
    height, angle = fields["height"], round(fields["angle"])
    reduced, divisions = abs(height), 0
    while reduced > 200:
        reduced /= 10
        divisions += 1
    p = 256 / 9 if reduced * 2048 >= 36 else 2048
    em = round(reduced * p)
    width, cap = font().measure(fields["text"], em)
    w = width / p * 10 ** divisions
    h = cap / p * 10 ** divisions
    a = math.radians(angle)
    s, c = math.sin(a), math.cos(a)
    x, y = fields["x"], fields["y"]
    if fields["v_align"] == 1:
        x, y = x - c * h / 2, y + s * h / 2
    elif fields["v_align"] == 2:
        x, y = x - c * h, y + s * h
    if fields["h_align"] == 1:
        x, y = x - s * w / 2, y - c * w / 2
    elif fields["h_align"] == 2:
        x, y = x - s * w, y - c * w
    # The text runs along (s, c) and its height stands along (c, -s):
    # with u = (s, c) that is -v, so the origin moves to the top corner.
    origin = (x + c * h, y - s * h)
    return Label(fields["text"], origin, (s, c), w, h)


def reach(a, b):
    """How far the two rectangles reach into each other: the smallest
    overlap of their projections over the four side directions (0 when
    they are apart)."""
    ca, cb = a.corners(), b.corners()
    least = math.inf
    for axis in (a.u, a.v, b.u, b.v):
        pa = [x * axis[0] + y * axis[1] for x, y in ca]
        pb = [x * axis[0] + y * axis[1] for x, y in cb]
        overlap = min(max(pa), max(pb)) - max(min(pa), min(pb))
        if overlap <= 0:
            return 0.0
        least = min(least, overlap)
    return least


def touches(small, big):
    x1, y1, x2, y2 = small.box()
    X1, Y1, X2, Y2 = big.box()
    gap = 0.25 * big.height
    return x1 <= X2 + gap and X1 - gap <= x2 and y1 <= Y2 + gap and Y1 - gap <= y2


def centre(label):
    xs, ys = zip(*label.corners())
    return sum(xs) / 4, sum(ys) / 4


def is_index(small, big):
    """A subscript, superscript or charge of the neighbour's label: at most
    three letters, digits or signs, no taller than the neighbour's text,
    set off its line by at least 0.15 of its height."""
    text = small.text.strip()
    if len(text) > 3 or not all(ch.isalnum() or ch in "+-" for ch in text):
        return False
    if len(big.text.strip()) <= len(text) or small.height > big.height * 1.0001:
        return False
    (sx, sy), (bx, by) = centre(small), centre(big)
    across = (sx - bx) * big.v[0] + (sy - by) * big.v[1]
    return abs(across) >= 0.15 * big.height


def join_parts(labels):
    """Each index that touches a longer label is part of that label: the
    pair is never counted."""
    owner = list(range(len(labels)))
    for i, small in enumerate(labels):
        best = None
        for j, big in enumerate(labels):
            if i == j or not touches(small, big) or not is_index(small, big):
                continue
            if best is None or big.height > labels[best].height:
                best = j
        if best is not None:
            owner[i] = best
    return owner


def overlapping_pairs(labels):
    owner = join_parts(labels)
    pairs = []
    boxes = [label.box() for label in labels]
    for i in range(len(labels)):
        for j in range(i + 1, len(labels)):
            if owner[i] == j or owner[j] == i or (owner[i] == owner[j] and owner[i] not in (i, j)):
                continue
            bi, bj = boxes[i], boxes[j]
            if bi[0] > bj[2] or bj[0] > bi[2] or bi[1] > bj[3] or bj[1] > bi[3]:
                continue
            a, b = labels[i], labels[j]
            if reach(a, b) > REACH * min(a.line, b.line):
                pairs.append((a.text, b.text))
    return pairs


THRESHOLDS = [
    (0.0001, 0.0002, 0.001), (0.0002, 0.00025, 0.001), (0.00025, 0.0005, 0.002), (0.0005, 0.001, 0.005),
    (0.001, 0.002, 0.01), (0.002, 0.0025, 0.01), (0.0025, 0.005, 0.025), (0.005, 0.01, 0.05),
    (0.01, 0.02, 0.1), (0.02, 0.025, 0.1), (0.025, 0.05, 0.25), (0.05, 0.1, 0.5), (0.1, 0.2, 1),
    (0.2, 0.25, 1), (0.25, 0.5, 2), (0.5, 1, 5), (1, 2, 10), (2, 5, 25), (5, 10, 50), (10, 20, 100),
    (20, 25, 100), (25, 50, 200), (50, 100, 500), (100, 200, 1000), (200, 250, 1000), (250, 500, 2000),
    (500, 1000, 5000), (1000, 2000, 10000), (2000, 2500, 10000), (2500, 5000, 20000), (5000, 10000, 50000),
    (10000, 20000, 100000), (20000, 25000, 100000), (25000, 50000, 200000), (50000, 100000, 500000),
    (100000, 200000, 1000000), (200000, 250000, 1000000), (250000, 500000, 2000000),
    (500000, 1000000, 5000000)]


def axis_intervals(divisions, a, b):
    """The fine and coarse tick intervals that the program picks (its
    threshold table: the last threshold the step exceeds wins)."""
    if divisions == 0:
        return 1.0, 1.0
    step = abs(b - a) / divisions
    if step < 1e-8:
        step = 1
    fine, coarse = step, 5 * step
    for limit, f, c in THRESHOLDS:
        if step > limit:
            fine, coarse = f, c
    return fine, coarse


def decimals_for_range(a, b):
    d = abs(a - b)
    if d == 0:
        return 6
    n = 0
    while n < 11 and 10.0 ** (3 - n) >= d:
        n += 1
    return n


def text_width(text, height):
    return text_label({"height": height, "angle": 90, "x": 0, "y": 0, "h_align": 0, "v_align": 0,
                       "text": text}).length


def toward(p, azimuth, distance):
    a = math.radians(azimuth)
    return p[0] + distance * math.sin(a), p[1] + distance * math.cos(a)


def multiples(lo, hi, step):
    if not step > 0:
        return []
    q = math.trunc(lo / step) * step
    while q > lo:
        q -= step
    while q < lo:
        q += step
    values = [q]
    while q + len(values) * step <= hi + 1e-9 * abs(step):
        values.append(q + len(values) * step)
    return values


def scalebar_texts(f, exaggeration=1.0):
    """The labels a scale bar record draws, as text fields; the bar is
    laid out where it is drawn, its ends moved by the exaggeration and its
    sizes not."""
    start = (f["start_x"], f["start_y"] * exaggeration)
    end = (f["end_x"], f["end_y"] * exaggeration)
    v1, v2, right = f["start_value"], f["end_value"], bool(f["labels_right"])
    if v1 > v2:
        start, end, v1, v2, right = end, start, v2, v1, not right
    axis = math.degrees(math.atan2(end[0] - start[0], end[1] - start[1])) % 360
    side = (axis + 90 if right else axis - 90) % 360
    length = math.hypot(end[0] - start[0], end[1] - start[1])
    per_value = length / (v2 - v1) if v2 != v1 else 1
    dec = f["decimals"] if f["manual_decimals"] else decimals_for_range(v1, v2)
    size = f["label_size"]
    label = lambda v: "{:,.{}f}".format(v, dec)
    tick_interval, label_interval = f["tick_interval"], f["label_interval"]
    if not f["manual_intervals"]:
        w = max(text_width(label(v1), size), text_width(label(v2), size))
        n = round(length / w) if w > 0 else 0
        divisions = 10 if n == 0 else round(n * 1.5)
        tick_interval, label_interval = axis_intervals(divisions, v1, v2)
    texts = []
    if not f["plot_labels"]:
        return texts
    tick = f["tick_size"]
    readable = lambda a: a - 180 if a >= 180 else a
    for v in multiples(v1, v2, label_interval):
        at = toward(start, axis, (v - v1) * per_value)
        style = f["tick_style"]
        if style == 2:
            outer = toward(at, side, 1.5 * tick)
        elif style == 3:
            outer = toward(at, side, 0.75 * tick)
        else:
            outer = at
        at = toward(outer, side, 0.5 * tick)
        if f["labels_parallel"]:
            v_align = (2 if axis >= 180 else 0) if right else (0 if axis >= 180 else 2)
            texts.append({"x": at[0], "y": at[1], "height": size, "angle": readable(axis), "h_align": 1,
                          "v_align": v_align, "text": label(v)})
        else:
            texts.append({"x": at[0], "y": at[1], "height": size, "angle": readable(side),
                          "h_align": 2 if side >= 180 else 0, "v_align": 1, "text": label(v)})
    return texts


def plot_labels(plot, exaggeration=1.0):
    """The plot's labels where a person sees them: a plot drawn with a
    vertical exaggeration stretches the positions, not the letters."""
    decoded = decode_plot.decode(plot)
    if decoded["error"]:
        raise ValueError("%s: %s" % (plot, decoded["error"]))
    shown = []
    for record in decoded["records"]:
        if record.get("kind") == "text" and "fields" in record:
            f = dict(record["fields"])
            f["y"] *= exaggeration
            shown.append(f)
        elif record.get("kind") == "scalebar" and "fields" in record:
            shown.extend(scalebar_texts(record["fields"], exaggeration))
    return [text_label(f) for f in shown if f["text"].strip() and f["height"] != 0]


def legend_labels(scene, view=VIEW):
    """The legends of a scene as the viewer places their pictures."""
    root = ElementTree.parse(scene).getroot()
    tables = {}
    for table in root.iter("TABLE"):
        names = [e.findtext("NAME", "") for e in table.findall("LEGEND_ENTRY")
                 if e.get("Show_In_Legend", "N").upper().startswith("Y")]
        tables[table.get("Type", "").upper()] = names
    labels = []
    legends = root.find("LEGENDS")
    if legends is None:
        return labels
    width, height = view
    for legend in legends:
        if legend.tag not in ("PATLEGEND", "LEGEND"):
            continue
        title = legend.findtext("NAME", "")
        location = legend.find("LOCATION")
        right = location is not None and location.get("LocType", "").lower() == "right"
        h = float(legend.findtext("HORIZONTAL_OFFSET", "0"))
        v = float(legend.findtext("VERTICAL_OFFSET", "0"))
        # The picture is drawn at half its size on the screen.
        zoom = float(legend.findtext("SCALER", "1")) / 2
        size = float(legend.find("FONT").get("Size", "10")) if legend.find("FONT") is not None else 10
        em = round(2 * size * 96 / 72)
        w_title, cap = font().measure(title, em)
        hh = em // 2
        content = w_title + 8
        if legend.tag == "PATLEGEND":
            for name in tables.get(legend.get("Type", "").upper(), []):
                content = max(content, font().measure(name, em)[0] + 45 + hh)
        else:
            content = max(content, 256 * 0.6)
        content = min(content, 256)
        x = (h + 0.55) if right else (h - 0.95)
        y = v - 0.5
        left = (x + 1) / 2 * width
        bottom = (y + 1) / 2 * height
        # The picture stands on the raster position; its entries fill its
        # 512 rows, in lines of the text's height.
        labels.append(Label(title, (left, bottom), (1.0, 0.0), content * zoom, 512 * zoom, em * zoom))
    return labels


def count(path, exaggeration=1.0):
    labels = legend_labels(path) if path.lower().endswith(".xml") else plot_labels(path, exaggeration)
    return overlapping_pairs(labels)


# The vertical exaggeration first_look.kcl draws its plots with.
FIRST_LOOK_EXAGGERATION = {"lithology_section": 4.0}


def main(argv):
    total = 0
    args = []
    for arg in argv[1:]:
        if os.path.isdir(arg):
            for name in sorted(os.listdir(arg)):
                stem, extension = os.path.splitext(name)
                if extension in (".vs6", ".xml"):
                    args.append("%s:%s" % (os.path.join(arg, name), FIRST_LOOK_EXAGGERATION.get(stem, 1.0)))
        else:
            args.append(arg)
    for arg in args:
        path, _, ve = arg.partition(":")
        pairs = count(path, float(ve) if ve else 1.0)
        total += len(pairs)
        print("%-40s %d" % (os.path.basename(path), len(pairs)))
        for a, b in pairs:
            print("    %r over %r" % (a, b))
    print("%-40s %d" % ("total", total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
