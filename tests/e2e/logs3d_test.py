"""End-to-end runs of LOG_FENCE and STRIPLOG_3D on the shared fixture
project (tests/data/projects/fixture_project.kcl) with every interval
column on: xmllint validates each scene against the viewer's DTD; Python's
XML parser checks the interval cylinders against positions worked out here
from the collar, the survey and the column's offset, the clip window, the
depth-bar ticks and labels, the group names and the legends; the real
viewer draws one of the scenes."""
import math
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET
import zlib

from ov_run import CommandFileLog, ProgramRun, assert_no_sql_error, fixture_project_lines, replace_setting

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")
SCALE_TABLE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_scale.tab")

# Added to the fixture: fill percentages, one aquifer and one special
# pattern in the vertical BH-1 and the deviated BH-5, and BH-5's casing
# and screen.
EXTRA_SQL = [
    "SQL:",
    "UPDATE LithType SET FillPercent = 100;",
    "UPDATE StratType SET FillPercent = 100;",
    "INSERT INTO Aquifer (BhId, Depth1, Depth2, Date) VALUES (1, 10, 25.5, '2026-05-01'), (5, 10, 25.5, '2026-05-02');",
    "INSERT INTO Pattern (BhId, Depth1, Depth2, Background, Comment) VALUES (1, 30, 40, 255, 'Fill'), (5, 30, 40, 255, 'Fill');",
    "INSERT INTO WellConstruction (BhId, WellConstTypeId, Depth1, Depth2, Diameter1, Diameter2) VALUES",
    " (5, 1, 0, 50, 0.1, 0.2), (5, 2, 50, 70, 0.1, 0.1);",
    "SQL-END",
]

# A diagram size of 1000: per cent values are tenths of scene units x 100.
SETTINGS = [
    ("GENERAL", "DIAGRAM_UNIT_SCHEME", "3"), ("GENERAL", "CUSTOM_DIAGRAM_SIZE", "1000"),
    ("GENERAL", "3D_DISPLAY", "no"),
    ("LOG_OPS", "AUTOMATIC_RESOLUTION", "no"), ("LOG_OPS", "RESOLUTION", "5"),
    ("3D_LOGS", "GROUP_TITLE", "Fence logs"),
    ("LOG3D", "PLOT_TITLE", "yes"), ("LOG3D", "PLOT_AXIS", "yes"), ("LOG3D", "AXIS_POLYLINE", "no"),
    ("LOG3D", "AUTOMATIC_DEPTHBAR", "no"), ("LOG3D", "DEPTHBAR_INTERVAL", "20"),
    ("LOG3D", "DEPTHBAR_PLOT", "yes"), ("LOG3D", "LITH_PLOT", "yes"), ("LOG3D", "STRAT_PLOT", "yes"),
    ("LOG3D", "CONSTRUCTION_PLOT", "yes"), ("LOG3D", "AQUIFER_PLOT", "yes"), ("LOG3D", "PATTERN_PLOT", "yes"),
    ("LOG3D", "LITH_LABEL_INTERVALS", "yes"),
    ("LOG3D", "AQUIFER_OFFSET_DIRECTION", "0"), ("LOG3D", "AQUIFER_OFFSET_DISTANCE", "2"),
    ("LOG3D", "AQUIFER_COLUMN_RADIUS", "1"), ("LOG3D", "AQUIFER_COLOR", "255"),
    ("3D_LITH_LEGEND", "INCLUDE", "yes"), ("3D_STRAT_LEGEND", "INCLUDE", "yes"),
    ("3D_WELL_CONST_LEGEND", "INCLUDE", "no"),
]

CLIP_OFF = [("LOG_CLIP", "ACTIVE", "no")]
CLIP_ON = [("LOG_CLIP", "ACTIVE", "yes"), ("LOG_CLIP", "BASE_ELEVATION", "200"), ("LOG_CLIP", "TOP_ELEVATION", "235")]
# The setting follows the Borehole Manager's current borehole, which every
# command goes back to at its end: it is defined just before the command.
BH5 = [("GENERAL", "BOREHOLE_NAME", "BH-5")]


def validate(test, path):
    done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    test.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))


def hole_point(name, depth):
    """The fixture's path at a depth: BH-1 straight down from (100, 100,
    250), BH-5 from (500, 550, 248) toward azimuth 45, 60 degrees down."""
    if name == "BH-1":
        return (100.0, 100.0, 250.0 - depth)
    h = depth * math.cos(math.radians(60))
    return (500 + h * math.sin(math.radians(45)), 550 + h * math.cos(math.radians(45)),
            248 - depth * math.sin(math.radians(60)))


def aquifer_point(name, depth):
    """The aquifer column's centre: 20 units from the hole in the hole's
    azimuth, square to the path (turned up by 90 degrees)."""
    x, y, z = hole_point(name, depth)
    if name == "BH-1":
        return (x, y + 20, z)  # azimuth 0: north
    up = math.radians(-60 + 90)
    h = 20 * math.cos(up)
    return (x + h * math.sin(math.radians(45)), y + h * math.cos(math.radians(45)), z + 20 * math.sin(up))


def vertices(element):
    return [tuple(float(v.findtext(a)) for a in "XYZ") for v in element.iter("VERTEX_3D")]


def group(parent, name):
    found = [g for g in parent.findall("GROUP") if g.get("Name") == name]
    return found


def write_png(path, width, height):
    """A grey picture of the size, written here without any library."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes([128]) * width for _ in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def picture_size(path):
    out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True).stdout
    w, h = out.split()
    return int(w), int(h)


def descendants(element, tag):
    return list(element.iter(tag))


# BH-1 is vertical at (100, 100, 250), azimuth 0: a column turned by 90
# lies east of it, by 180 south, by 270 west. A diagram size of 1000 makes
# one per cent 10 units.
DATA_COLUMNS = {
    # name: (offset distance, radius) in per cent
    "IDATA_1": (4, 1), "IDATA_2": (7, 1), "IDATA_3": (10, 1), "IDATA_4": (13, 1),
    "PDATA_1": (16, 1), "PDATA_2": (19, 1), "PDATA_3": (22, 1), "PDATA_4": (25, 1),
    "FRACTURE": (28, 1),
}
DATA_SETTINGS = [("GENERAL", "BOREHOLE_NAME", "BH-1"), ("LOG3D", "PLOT_COLUMN_BORDERS", "yes")]
for _prefix, (_distance, _radius) in DATA_COLUMNS.items():
    DATA_SETTINGS += [("LOG3D", _prefix + "_PLOT", "yes"), ("LOG3D", _prefix + "_OFFSET_DIRECTION", "90"),
                      ("LOG3D", _prefix + "_OFFSET_DISTANCE", str(_distance)),
                      ("LOG3D", _prefix + "_COLUMN_RADIUS", str(_radius))]
for _n in range(1, 5):
    DATA_SETTINGS += [("LOG3D", "IDATA_%d_TRACK" % _n, "1"), ("LOG3D", "IDATA_%d_FILTER_DATA" % _n, "no"),
                      ("LOG3D", "IDATA_%d_RESAMPLE" % _n, "no"), ("LOG3D", "IDATA_%d_SHAPE" % _n, "1"),
                      ("LOG3D", "IDATA_%d_MIN" % _n, "0"), ("LOG3D", "IDATA_%d_MAX" % _n, "5"),
                      ("LOG3D", "IDATA_%d_FILL_STYLE" % _n, "3"),
                      ("LOG3D", "PDATA_%d_TRACK" % _n, "1" if _n == 1 else "9"),
                      ("LOG3D", "PDATA_%d_FILTER_DATA" % _n, "no"), ("LOG3D", "PDATA_%d_RESAMPLE" % _n, "no"),
                      ("LOG3D", "PDATA_%d_AUTOSCALE" % _n, "no"), ("LOG3D", "PDATA_%d_MIN" % _n, "0"),
                      ("LOG3D", "PDATA_%d_MAX" % _n, "40"), ("LOG3D", "PDATA_%d_FILL" % _n, "yes"),
                      ("LOG3D", "PDATA_%d_LINE" % _n, "yes"), ("LOG3D", "PDATA_%d_DISCS" % _n, "yes")]
DATA_SETTINGS += [
    # Scale type 0 from the left, 1 unclipped from the right, 2 by the
    # table, and oblates on the fourth.
    ("LOG3D", "IDATA_1_SCALE_TYPE", "0"), ("LOG3D", "IDATA_1_TUBE_LEFT_TO_RIGHT", "yes"),
    ("LOG3D", "IDATA_1_CLIP", "yes"), ("LOG3D", "IDATA_1_LABEL_INTERVALS", "yes"), ("LOG3D", "IDATA_1_DECIMALS", "1"),
    ("LOG3D", "IDATA_2_SCALE_TYPE", "1"), ("LOG3D", "IDATA_2_TUBE_LEFT_TO_RIGHT", "no"), ("LOG3D", "IDATA_2_CLIP", "no"),
    ("LOG3D", "IDATA_3_SCALE_TYPE", "2"), ("LOG3D", "IDATA_3_TUBE_LEFT_TO_RIGHT", "yes"),
    ("TABLES", "IDATA_3_SCALE_TABLE", SCALE_TABLE),
    ("LOG3D", "IDATA_4_SCALE_TYPE", "1"), ("LOG3D", "IDATA_4_SHAPE", "4"), ("LOG3D", "IDATA_4_CLIP", "yes"),
    ("LOG3D", "FIXED_FRACTURE_DIMENSIONS", "no"),
    ("LOG3D", "VECTOR_PLOT", "yes"), ("LOG3D", "VECTOR_OFFSET_DIRECTION", "270"),
    ("LOG3D", "VECTOR_OFFSET_DISTANCE", "4"), ("LOG3D", "VECTOR_COLUMN_RADIUS", "2"),
    ("LOG3D", "VECTOR_FIXED_LENGTH", "no"), ("LOG3D", "VECTOR_PERCENTAGE_BASED", "yes"),
    ("LOG3D", "VECTOR_VARIABLE_INCLINATION", "yes"), ("LOG3D", "VECTOR_CONE_HEIGHT", "0.4"),
    ("LOG3D", "VECTOR_TUBE_RADIUS", "0.1"), ("LOG3D", "VECTOR_CONE_RADIUS", "0.2"),
    ("LOG3D", "BITMAP_PLOT", "yes"), ("LOG3D", "BITMAP_OFFSET_DIRECTION", "180"),
    ("LOG3D", "BITMAP_OFFSET_DISTANCE", "5"), ("LOG3D", "BITMAP_COLUMN_RADIUS", "2"),
    ("LOG3D", "BITMAP_BORDER", "yes"), ("LOG3D", "BITMAP_BORDER_RADIUS", "0.05"),
    ("LOG3D", "SYMBOL_PLOT", "yes"), ("LOG3D", "SYMBOL_OFFSET_DIRECTION", "0"),
    ("LOG3D", "SYMBOL_OFFSET_DISTANCE", "4"), ("LOG3D", "SYMBOL_COLUMN_RADIUS", "1"),
    ("LOG3D", "PLOT_SYMBOL_CAPTIONS", "yes"),
]


def scale_table_percent(value):
    """The percent of the last row of the fixture's table holding the value."""
    percent = None
    with open(SCALE_TABLE) as f:
        for line in f:
            low, high, p = (float(x) for x in line.split("\t")[:3])
            if low <= value <= high:
                percent = p
    return percent or 0.0


def clamped(z1, z2, window):
    """The two elevations ordered upward and cut to the window (or None
    when the interval lies outside it)."""
    a, b = sorted((z1, z2))
    if window is None:
        return a, b
    base, top = window
    if a >= top or b <= base:
        return None
    return max(a, base), min(b, top)


class Logs3D(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def run_file(self, name, lines):
        """Runs the command file of these lines unattended to its end."""
        if os.path.exists(self.log):
            os.remove(self.log)
        path = os.path.join(self.runs, name)
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)

    def run_logs(self, scenes):
        """Runs the fixture with the extra rows, then each (command, scene
        file, settings) in turn, in one command file named logs3d.kcl. The
        Tables tab's settings are not defined by command files: a first run
        leaves the settings file, which is given them."""
        tables = [s for _, _, settings in scenes for s in settings if s[0] == "TABLES"]
        if tables:
            self.run_file("settings.kcl", [])
            for _, key, value in tables:
                replace_setting(os.path.join(self.run_.user_folder, "MenuSettings.ini"), key, value)
        lines = fixture_project_lines() + EXTRA_SQL + ["DEFINE: %s %s %s" % s for s in SETTINGS]
        for command, scene, settings in scenes:
            lines += ["DEFINE: %s %s %s" % s for s in settings if s[0] != "TABLES"]
            lines += ["DEFINE: GENERAL 3D_OUTPUT %s" % scene, "EXECUTE: %s" % command]
        self.run_file("logs3d.kcl", lines)
        assert_no_sql_error(self, self.log_lines())
        for _, scene, _ in scenes:
            validate(self, scene)
        return [ET.parse(scene).getroot() for _, scene, _ in scenes]

    def assert_point(self, actual, expected, places=4):
        self.assertEqual(len(actual), len(expected))
        for a, e in zip(actual, expected):
            self.assertAlmostEqual(a, e, places=places)

    def test_log_fence_and_striplog_3d_without_and_with_clipping(self):
        scenes = [os.path.join(self.project, n) for n in ("fence.xml", "bh5.xml", "fence_clipped.xml", "bh5_clipped.xml")]
        fence, bh5, fence_clipped, bh5_clipped = self.run_logs([
            ("LOG_FENCE", scenes[0], CLIP_OFF), ("STRIPLOG_3D", scenes[1], CLIP_OFF + BH5),
            ("LOG_FENCE", scenes[2], CLIP_ON), ("STRIPLOG_3D", scenes[3], CLIP_ON + BH5)])
        self.assertFalse(os.path.exists(os.path.join(self.project, "parasite.xml")))

        # LOG_FENCE: one group of the title holding every enabled borehole.
        top = fence.find("GROUP")
        logs = group(top, "Fence logs")
        self.assertEqual(len(logs), 1)
        self.assertEqual([g.get("Name") for g in logs[0].findall("GROUP")],
                         ["BH-1", "BH-2", "BH-3", "BH-4", "BH-5", "BH-6"])

        # The vertical hole's aquifer 10 to 25.5 is one capped cylinder.
        bh1 = group(logs[0], "BH-1")[0]
        aquifer = group(group(bh1, "Aquifers")[0], "2026-05-01")[0]
        cylinders = aquifer.findall("CYLINDERS")
        self.assertEqual([c.findtext("NAME") for c in cylinders], ["10.0 - 25.5"])
        self.assertEqual(cylinders[0].find("CAPPED").get("Enabled"), "y")
        ends = vertices(cylinders[0].find("CYLINDER"))
        self.assert_point(ends[0], aquifer_point("BH-1", 10))
        self.assert_point(ends[1], aquifer_point("BH-1", 25.5))
        self.assertAlmostEqual(float(cylinders[0].find("CYLINDER").findtext("RADIUS")), 10)

        # The deviated hole's: one cylinder per path increment of 5, the
        # last ending at the base.
        for root in (fence, bh5):
            holes = [g for g in root.iter("GROUP") if g.get("Name") == "BH-5"]
            self.assertEqual(len(holes), 1)
            aquifer = group(group(holes[0], "Aquifers")[0], "2026-05-02")[0]
            names = [c.findtext("NAME") for c in aquifer.findall("CYLINDERS")]
            self.assertEqual(names, ["10.0 - 15.0", "15.0 - 20.0", "20.0 - 25.0", "25.0 - 25.5"])
            last = vertices(aquifer.findall("CYLINDERS")[-1].find("CYLINDER"))
            self.assert_point(last[1], aquifer_point("BH-5", 25.5))
            self.assert_point(vertices(aquifer.findall("CYLINDERS")[0].find("CYLINDER"))[0],
                              aquifer_point("BH-5", 10))

        # STRIPLOG_3D: the one borehole, its construction groups by name and
        # depths, the depth bar's ticks and labels every 20 (minor every 4).
        top = bh5.find("GROUP")
        self.assertEqual([g.get("Name") for g in top.findall("GROUP")], ["BH-5"])
        log = top.find("GROUP")
        construction = group(log, "Well Construction")[0]
        self.assertEqual([g.get("Name") for g in construction.findall("GROUP")],
                         ["Column Title", "Casing (0.0 to 50.0)", "Screen (50.0 to 70.0)"])
        bar = group(log, "Depth Bar")[0]
        ticks = bar.findall("LINES")
        self.assertEqual([len(vertices(t)) // 2 for t in ticks], [23, 5])
        labels = [t.findtext("CAPTION") for t in bar.iter("TEXT_DATA")]
        self.assertEqual(labels, ["0", "20", "40", "60", "80"])
        self.assertEqual([b.findtext("NAME") for b in log.findall("BMPTEXT")], ["BH-5"])

        # Legends: LOG_FENCE by the lithology and stratigraphy columns (both
        # on), STRIPLOG_3D by the legends' own settings.
        self.assertEqual([p.get("Type") for p in fence.find("LEGENDS").findall("PATLEGEND")],
                         ["LITHOLOGY", "STRATIGRAPHY"])
        self.assertEqual([p.get("Type") for p in bh5.find("LEGENDS").findall("PATLEGEND")],
                         ["LITHOLOGY", "STRATIGRAPHY"])

        # Clipped to 200..235: no cylinder piece with an end outside the
        # window; BH-1's aquifer (240 to 224.5) crosses the top and goes
        # whole; BH-5 keeps the pieces from depth 20 down.
        for root in (fence_clipped, bh5_clipped):
            for hole in [g for g in root.iter("GROUP") if g.get("Name") in ("BH-1", "BH-5")]:
                for c in hole.iter("CYLINDERS"):
                    m = re.fullmatch(r"(\S+) - (\S+)", c.findtext("NAME"))
                    if not m:
                        continue
                    for depth in (float(m.group(1)), float(m.group(2))):
                        z = hole_point(hole.get("Name"), depth)[2]
                        self.assertTrue(200 <= z <= 235, (hole.get("Name"), c.findtext("NAME"), z))
        logs = group(fence_clipped.find("GROUP"), "Fence logs")[0]
        bh1 = group(logs, "BH-1")[0]
        self.assertEqual(group(group(bh1, "Aquifers")[0], "2026-05-01")[0].findall("CYLINDERS"), [])
        bh5_log = bh5_clipped.find("GROUP").find("GROUP")
        aquifer = group(group(bh5_log, "Aquifers")[0], "2026-05-02")[0]
        self.assertEqual([c.findtext("NAME") for c in aquifer.findall("CYLINDERS")], ["20.0 - 25.0", "25.0 - 25.5"])
        # Ticks and labels inside the window: depths 13.3 to 55.4.
        bar = group(bh5_log, "Depth Bar")[0]
        self.assertEqual([len(vertices(t)) // 2 for t in bar.findall("LINES")], [10, 2])
        self.assertEqual([t.findtext("CAPTION") for t in bar.iter("TEXT_DATA")], ["20", "40"])

    def test_data_point_and_image_columns_against_the_database(self):
        pictures = {"log_a.png": (20, 80), "log_b.png": (10, 40)}
        for name, (w, h) in pictures.items():
            write_png(os.path.join(self.project, name), w, h)
        names = ("bh1.xml", "bh1_clipped.xml", "fence_data.xml", "fence_data_clipped.xml")
        scenes = [os.path.join(self.project, n) for n in names]
        bh1, bh1_clipped, fence, fence_clipped = self.run_logs([
            ("STRIPLOG_3D", scenes[0], DATA_SETTINGS + CLIP_OFF), ("STRIPLOG_3D", scenes[1], DATA_SETTINGS + CLIP_ON),
            ("LOG_FENCE", scenes[2], DATA_SETTINGS + CLIP_OFF), ("LOG_FENCE", scenes[3], DATA_SETTINGS + CLIP_ON)])
        # Every setting was taken and every table and picture found.
        troubles = [line for line in self.log_lines()
                    if re.search(r"KCL Error|Unable to locate|bargraph scaling table|cannot be read", line)]
        self.assertEqual(troubles, [])
        db = sqlite3.connect(os.path.join(self.project, "fixture.sqlite"))
        self.addCleanup(db.close)
        low, high = db.execute("SELECT min(Value), max(Value) FROM Interval WHERE IntervalTypeId = 1").fetchone()
        intervals = db.execute("SELECT Depth1, Depth2, Value FROM Interval WHERE BhId = 1 AND IntervalTypeId = 1 "
                               "AND Value IS NOT NULL ORDER BY Depth1, Depth2").fetchall()
        points = db.execute("SELECT Depth, Value FROM Point WHERE BhId = 1 AND PointTypeId = 1 "
                            "AND Value IS NOT NULL ORDER BY Depth").fetchall()
        vectors = db.execute("SELECT Depth, Azimuth, Inclination, Value FROM Vector WHERE BhId = 1 "
                             "ORDER BY Depth").fetchall()
        images = db.execute("SELECT Filename, Depth1Adj, Depth2Adj, BitmapWidth, BitmapHeight FROM Bitmap "
                            "WHERE BhId = 1 AND DataOk ORDER BY Depth1, Depth2").fetchall()
        self.assertEqual(len(images), 2)

        def z_of(depth):
            return 250.0 - depth

        def in_window(z, window):
            return window is None or window[0] <= z <= window[1]

        for root, window in ((bh1, None), (bh1_clipped, (200.0, 235.0))):
            log = root.find("GROUP").find("GROUP")
            self.assertEqual(log.get("Name"), "BH-1")

            # I-Data: tubes (scale types 0, 1 and 2) and oblates, from the
            # records whose mid elevation lies in the window, each at the
            # middle of its two stations cut to the window.
            bar = {
                1: lambda g: (min(g, high) - low) / (high - low) * 10,
                2: lambda g: g / 5 * 10,
                3: lambda g: scale_table_percent(g) * 0.01 * 10,
                4: lambda g: min(g, 5) / 5 * 10,
            }
            for n in range(1, 5):
                column = group(log, "I-Data #%d" % n)
                self.assertEqual(len(column), 1, n)
                kept = [(d1, d2, g) for d1, d2, g in intervals if in_window(z_of((d1 + d2) / 2), window)]
                if n < 4:
                    tubes = column[0].findall("CYLINDERS")
                    self.assertEqual([t.findtext("NAME") for t in tubes], ["Tubes"])
                    items = tubes[0].findall("CYLINDER")
                else:
                    items = column[0].find("OBLATES").findall("SPHERE")
                self.assertEqual(len(items), len(kept), n)
                for item, (d1, d2, g) in zip(items, kept):
                    a, b = clamped(z_of(d1), z_of(d2), window)
                    zm = (a + b) / 2
                    length = bar[n](g)
                    if n == 1:
                        self.assert_point(vertices(item)[0], (130, 100, zm))
                        self.assert_point(vertices(item)[1], (130 + 2 * length, 100, zm))
                    elif n == 2:
                        self.assert_point(vertices(item)[0], (180, 100, zm))
                        self.assert_point(vertices(item)[1], (180 - 2 * length, 100, zm))
                    elif n == 3:
                        self.assert_point(vertices(item)[1], (190 + 2 * length, 100, zm))
                    if n < 4:
                        self.assertAlmostEqual(float(item.findtext("RADIUS")), abs(d2 - d1) / 2, places=6)
                    else:
                        self.assert_point(vertices(item)[0], (230, 100, zm))
                        radii = [float(r.text) for r in item.findall("RADIUS")]
                        self.assertAlmostEqual(radii[0], length, places=6)
                        self.assertAlmostEqual(radii[1], b - a, places=6)
            labels = [t.findtext("CAPTION") for t in group(log, "I-Data #1")[0].iter("TEXT_DATA")]
            self.assertIn("3.5", labels)

            # P-Data: the curve point at the inner edge + 2 s, s = value / 40
            # of the radius 10; the tracks without points draw nothing.
            column = group(log, "P-Data #1")
            self.assertEqual(len(column), 1)
            for n in (2, 3, 4):
                self.assertEqual(group(log, "P-Data #%d" % n), [])
            shown = [(d, g) for d, g in points if in_window(z_of(d), window)]
            strip = vertices(column[0].find("TRI_LIST"))
            trace = vertices(column[0].find("POLYLINE"))
            self.assertEqual(len(strip), 2 * len(shown))
            self.assertEqual(len(trace), len(shown))
            for i, (d, g) in enumerate(shown):
                curve = 250 + 2 * g / 40 * 10
                self.assert_point(strip[2 * i], (250, 100, z_of(d)))
                self.assert_point(strip[2 * i + 1], (curve, 100, z_of(d)))
                self.assert_point(trace[i], (curve, 100, z_of(d)))
            discs = [c for c in column[0].findall("CYLINDERS") if c.findtext("NAME") == "Discs"]
            self.assertEqual(len(discs), 1)
            if window is None:
                pieces = discs[0].findall("CYLINDER")
                self.assertEqual(len(pieces), len(points) - 1)
                for piece, (above, _), (d, g) in zip(pieces, points, points[1:]):
                    self.assert_point(vertices(piece)[0], (260, 100, z_of(above)))
                    self.assert_point(vertices(piece)[1], (260, 100, z_of(d)))
                    self.assertAlmostEqual(float(piece.findtext("RADIUS")), g / 40 * 10, places=6)

            # Fractures: the one of BH-1 at 12.34 (elevation 237.66, above
            # the clipped window) named with one decimal.
            disks = group(log, "Fractures")[0].findall("DISKS")
            if window is None:
                self.assertEqual([d.findtext("NAME") for d in disks], ["12.3"])
                disk = disks[0].find("DISK")
                self.assert_point(vertices(disk)[0], (380, 100, z_of(12.34)))
                self.assertAlmostEqual(float(disk.findtext("RADIUS")), 2, places=6)
                self.assertAlmostEqual(float(disk.findtext("THICKNESS")), 0.05, places=6)
            else:
                self.assertEqual(disks, [])

            # Vectors: 40 west of the hole, Value % of the radius 20 long, a
            # shaft to 4 short of the tip and a cone to the tip.
            shafts = group(log, "Vectors")[0].findall("CYLINDERS")
            cones = group(log, "Vectors")[0].findall("CONES")
            shown = [v for v in vectors if in_window(z_of(v[0]), window)]
            self.assertEqual(len(shafts), len(shown))
            self.assertEqual(len(cones), len(shown))
            for shaft, cone, (d, azimuth, inclination, value) in zip(shafts, cones, shown):
                length = value * 0.01 * 20
                u = (math.cos(math.radians(inclination)) * math.sin(math.radians(azimuth)),
                     math.cos(math.radians(inclination)) * math.cos(math.radians(azimuth)),
                     math.sin(math.radians(inclination)))
                q = (60, 100, z_of(d))
                end = tuple(q[k] + (length - 4) * u[k] for k in range(3))
                tip = tuple(q[k] + length * u[k] for k in range(3))
                ends = vertices(shaft.find("CYLINDER"))
                self.assert_point(ends[0], q)
                self.assert_point(ends[1], end)
                self.assert_point(vertices(cone.find("CONE"))[1], tip)

            # Raster images: 50 south of the hole, 40 wide; with the window
            # the pixel rows above its top are cut by the picture's height
            # per unit of elevation.
            bitmaps = group(log, "Bitmap")
            self.assertEqual(len(bitmaps), 2)
            for element, (name, top, base, width, height) in zip(bitmaps, images):
                self.assertEqual(picture_size(os.path.join(self.project, name)), (width, height))
                z_top, z_base = z_of(top), z_of(base)
                lower, upper = clamped(z_base, z_top, window)
                picture = element.find("CLIP_BITMAP" if window else "BITMAP")
                self.assertEqual(picture.findtext("NAME"), name)
                corners = vertices(picture)
                self.assert_point(corners[0], (100, 30, upper))
                self.assert_point(corners[1], (100, 70, upper))
                self.assert_point(corners[2], (100, 30, lower))
                self.assert_point(corners[3], (100, 70, lower))
                if window:
                    per_unit = height / (z_top - z_base)
                    want_top = round((z_top - window[1]) * per_unit) if window[1] < z_top else 0
                    want_bottom = height - round((window[0] - z_base) * per_unit) if window[0] > z_base else height
                    pixels = picture.find("PIXELS")
                    self.assertEqual((int(pixels.get("LEFT")), int(pixels.get("TOP")), int(pixels.get("RIGHT")),
                                      int(pixels.get("BOTTOM"))), (0, want_top, width, want_bottom))
                border = group(element, "Border")[0]
                self.assertEqual([c.findtext("NAME") for c in border.findall("CYLINDERS")],
                                 ["Left", "Top", "Right", "Base"])
            if window:
                self.assertEqual(int(group(log, "Bitmap")[0].find("CLIP_BITMAP").find("PIXELS").get("TOP")), 40)

            # Special symbols in groups of their comments.
            symbols = group(log, "Special Symbols")[0]
            self.assertEqual([g.get("Name") for g in symbols.findall("GROUP")],
                             ["Spring", ""] if window is None else [""])
            captions = [t.findtext("CAPTION") for t in symbols.iter("TEXT_DATA")]
            self.assertEqual(captions, ["Spring"] if window is None else [])

            # Nothing of these columns outside the window (the column titles
            # stand above it on purpose).
            if window:
                for g in log.findall("GROUP"):
                    if not re.match(r"(I-Data|P-Data) #\d|Fractures|Vectors|Bitmap|Special Symbols", g.get("Name")):
                        continue
                    titles = {id(v) for t in g.iter("GROUP") if t.get("Name") == "Column Title"
                              for v in t.iter("VERTEX_3D")}
                    for v in g.iter("VERTEX_3D"):
                        if id(v) in titles:
                            continue
                        z = float(v.findtext("Z"))
                        self.assertTrue(200 - 1e-6 <= z <= 235 + 1e-6, (g.get("Name"), z))

        # LOG_FENCE draws the same columns in every enabled borehole's log.
        for root in (fence, fence_clipped):
            logs = group(root.find("GROUP"), "Fence logs")[0]
            bh1_log = group(logs, "BH-1")[0]
            present = [g.get("Name") for g in bh1_log.findall("GROUP")]
            for name in ("I-Data #1", "I-Data #2", "I-Data #3", "I-Data #4", "P-Data #1", "Fractures", "Vectors",
                         "Bitmap", "Special Symbols"):
                self.assertIn(name, present)

    def test_the_named_borehole_stays_current_for_the_next_striplog(self):
        # BH-5 is named once; the second striplog, and the settings saved
        # at the end of the run, still name it (BH-1 heads the list).
        first, second = (os.path.join(self.project, n) for n in ("first.xml", "second.xml"))
        roots = self.run_logs([("STRIPLOG_3D", first, BH5), ("STRIPLOG_3D", second, [])])
        self.assertEqual([[g.get("Name") for g in root.find("GROUP").findall("GROUP")] for root in roots],
                         [["BH-5"], ["BH-5"]])
        with open(os.path.join(self.run_.user_folder, "MenuSettings.ini"), encoding="utf-8") as f:
            self.assertIn("BOREHOLE_NAME=BH-5", f.read().split())

    def test_legends_follow_the_columns_in_log_fence_only_and_a_missing_name_draws_nothing(self):
        fence = os.path.join(self.project, "fence.xml")
        nobody = os.path.join(self.project, "nobody.xml")
        columns_off = [("LOG3D", "LITH_PLOT", "no"), ("LOG3D", "STRAT_PLOT", "no"),
                       ("3D_WELL_CONST_LEGEND", "INCLUDE", "yes")]
        fence_root, nobody_root = self.run_logs([
            ("LOG_FENCE", fence, CLIP_OFF + columns_off),
            ("STRIPLOG_3D", nobody, [("GENERAL", "BOREHOLE_NAME", "Nobody")])])
        self.assertEqual(fence_root.find("LEGENDS").findall("PATLEGEND"), [])
        self.assertEqual([p.get("Type") for p in nobody_root.find("LEGENDS").findall("PATLEGEND")],
                         ["LITHOLOGY", "STRATIGRAPHY", "WELL-CONSTRUCTION"])
        self.assertEqual(list(nobody_root.find("GROUP")), [])


class Logs3DInTheViewer(unittest.TestCase):
    """The real viewer on a private X server draws a STRIPLOG_3D scene: the
    red aquifer column, made wide, shows on its screen."""

    def setUp(self):
        if shutil.which("Xvfb") is None or shutil.which("import") is None:
            self.skipTest("Xvfb or ImageMagick is not installed")
        if "VISTREX3D2006" not in os.environ:
            self.skipTest("the viewer is not given")

    def test_the_viewer_draws_the_log(self):
        from viewer_program_test import ViewerRun, poll
        run = ProgramRun(os.environ["OV2006"])
        self.addCleanup(run.cleanup)
        project = os.path.join(run.home, "fixture")
        os.makedirs(project)
        scene = os.path.join(run.home, "bh5.xml")
        settings = SETTINGS + BH5 + [("LOG3D", "AQUIFER_COLUMN_RADIUS", "5"), ("LOG3D", "PLOT_TITLE", "no")]
        lines = fixture_project_lines() + EXTRA_SQL + ["DEFINE: %s %s %s" % s for s in settings] + [
            "DEFINE: GENERAL 3D_OUTPUT %s" % scene, "EXECUTE: STRIPLOG_3D"]
        rc, out, log = run.run_command_file(os.path.join(run.home, "logs3d.kcl"), "\n".join(lines + ["EXIT:", ""]))
        self.assertEqual(rc, 0, out)
        assert_no_sql_error(self, log)
        self.assertTrue(os.path.exists(scene), out)

        viewer = ViewerRun()
        self.addCleanup(viewer.cleanup)
        viewer.start(scene)
        shot = os.path.join(viewer.home, "log.png")

        def red_share():
            if subprocess.run(["import", "-window", "root", shot], env=viewer.env(), capture_output=True).returncode:
                return 0
            out = subprocess.run(["convert", shot, "-fuzz", "25%", "-fill", "black", "+opaque", "red", "-fill", "white",
                                  "-opaque", "red", "-format", "%[fx:mean]", "info:"],
                                 capture_output=True, text=True).stdout
            try:
                return float(out) if float(out) > 0.0005 else 0
            except ValueError:
                return 0

        if not poll(red_share):
            # What the viewer was doing: running or ended, its window, its output.
            running = viewer.proc.poll() is None
            window = viewer.window_line()
            status, output = viewer.terminate()
            self.fail("no red aquifer column on the screen; viewer %s, window %r, status %r, output %r"
                      % ("running" if running else "ended", window, status, output[-4000:]))
        status, output = viewer.terminate()
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
