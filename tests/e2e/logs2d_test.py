"""End-to-end runs of STRIPLOG_2D and LOG_PROFILE on the shared fixture
project (tests/data/projects/fixture_project.kcl) with vectors, symbols,
patterns, fractures and two PNG pictures added to BH-1 and a bargraph
scaling table beside it, and every 2D striplog column on. The outside plot
decoder reads both plots: the I-Data bars of the three scale types, the
P-Data curve and the tadpole centres equal what is worked out here from
the values sqlite3 reads, the column edges and the ranges; the picture
records carry the sizes ImageMagick's identify reports and, with the
elevation window of LOG_PROFILE, the crop rectangles worked out from them;
the borehole beyond the profile's clip band writes nothing along its
path."""
import json
import math
import os
import subprocess
import unittest

from ov_run import CommandFileLog, ProgramRun, replace_setting

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")

EXTRA_SQL = [
    "SQL:",
    # BH-1's own rows of these tables in the fixture give way to this run's.
    "DELETE FROM Fracture WHERE BhId = 1;", "DELETE FROM Vector WHERE BhId = 1;",
    "DELETE FROM Symbol WHERE BhId = 1;", "DELETE FROM Pattern WHERE BhId = 1;", "DELETE FROM Bitmap WHERE BhId = 1;",
    "INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination) VALUES (1, 30, 90, 45), (1, 50, 0, -90);",
    "INSERT INTO Vector (BhId, Depth, Azimuth, Inclination) VALUES (1, 15, 90, 30), (1, 35, 270, -60);",
    "INSERT INTO Symbol (BhId, Depth, Comment, SymbolTypeId, Color) VALUES (1, 25, 'pump', 3, 255);",
    "INSERT INTO Pattern (BhId, Depth1, Depth2, Background, Foreground, PatternTypeId, PatternSize, PatternThick,"
    " Comment) VALUES (1, 5, 15, 65535, 0, 4, 2, 1, 'shells');",
    "INSERT INTO Bitmap (BhId, Depth1, Depth2, Filename, Depth1Adj, Depth2Adj, BitmapWidth, BitmapHeight, DataOk)"
    " VALUES (1, 10, 20, 'core1.png', 10, 20, 1, 1, 1), (1, 30, 50, 'core2.png', 30, 50, 1, 1, 1),"
    " (1, 52, 58, 'core1.png', 52, 58, 1, 1, 0);",
    "SQL-END",
]
PICTURES = {"core1.png": (40, 100), "core2.png": (20, 80)}

# The slots of the layout in index order (6 and 7 have no keys).
STEMS = ["DEPTHBAR", "AXIS", "LITH", "LITH_TEXT", "STRAT", "STRAT_TEXT", "CONSTRUCTION", "CONSTRUCTION_TEXT",
         "IDATA_1", "IDATA_1_TEXT", "IDATA_2", "IDATA_2_TEXT", "IDATA_3", "IDATA_3_TEXT", "IDATA_4", "IDATA_4_TEXT",
         "PDATA_1", "PDATA_2", "PDATA_3", "PDATA_4", "FRACTURES", "FRACTURE_TEXT", "AQUIFERS", "AQUIFER_TEXT",
         "VECTORS", "VECTOR_TEXT", "BITMAPS", "PATTERNS", "PATTERN_TEXT", "SYMBOLS", "SYMBOL_TEXT"]
# The columns with a grid of their own.
GRID_STEMS = ["IDATA_1", "IDATA_2", "IDATA_3", "IDATA_4", "PDATA_1", "PDATA_2", "PDATA_3", "PDATA_4", "FRACTURES",
              "VECTORS"]
# A diagram size of 1000: a width of 2 % is 20 plot units.
SCALE = 10.0
WIDTH = 2 * SCALE
RADIUS = 0.5 * SCALE


def column_edges():
    """Every column 20 wide in slot order, the axis (width 0) first: the
    left edge of each from the path."""
    edges, x = {}, 0.0
    for stem in STEMS:
        if stem == "AXIS":
            continue
        edges[stem] = (x, x + WIDTH)
        x += WIDTH
    return edges


EDGES = column_edges()


def settings():
    lines = [("GENERAL", "DIAGRAM_UNIT_SCHEME", "3"), ("GENERAL", "CUSTOM_DIAGRAM_SIZE", "1000"),
             ("GENERAL", "2D_DISPLAY", "no"), ("GENERAL", "3D_DISPLAY", "no"),
             ("LOG_OPS", "AUTOMATIC_RESOLUTION", "no"), ("LOG_OPS", "RESOLUTION", "5"),
             ("LOG2D", "VIEW_DIRECTION", "0"), ("LOG2D", "PLOT_TITLE", "yes")]
    for i, stem in enumerate(STEMS):
        axis = stem == "AXIS"
        lines += [("LOG2D", "PLOT_" + stem, "yes"), ("LOG2D", stem + "_COLUMN_POSITION", "-1" if axis else str(i)),
                  ("LOG2D", stem + "_COLUMN_MARGIN", "0"), ("LOG2D", stem + "_COLUMN_WIDTH", "0" if axis else "2")]
        if not axis:
            lines.append(("LOG2D", stem + "_COLUMN_PERIMETER", "no"))
        if stem in GRID_STEMS:
            lines.append(("LOG2D", stem + "_GRID", "no"))
    for n in range(1, 5):
        lines += [("LOG2D", "IDATA_%d_TRACK" % n, "1" if n < 4 else "2"), ("LOG2D", "IDATA_%d_FILTER_DATA" % n, "no"),
                  ("LOG2D", "IDATA_%d_RESAMPLE" % n, "no"), ("LOG2D", "IDATA_%d_LEFT_TO_RIGHT" % n, "yes"),
                  ("LOG2D", "IDATA_%d_BORDER" % n, "no"), ("LOG2D", "IDATA_%d_CLIP" % n, "no"),
                  ("LOG2D", "PDATA_%d_TRACK" % n, "1"), ("LOG2D", "PDATA_%d_FILTER_DATA" % n, "no"),
                  ("LOG2D", "PDATA_%d_RESAMPLE" % n, "no"), ("LOG2D", "PDATA_%d_FILL" % n, "no"),
                  ("LOG2D", "PDATA_%d_LINE" % n, "yes" if n == 1 else "no")]
    lines += [("LOG2D", "IDATA_1_SCALE_TYPE", "0"), ("LOG2D", "IDATA_1_FILL_STYLE", "2"),
              ("LOG2D", "IDATA_1_FILL_COLOR", "4321"),
              ("LOG2D", "IDATA_2_SCALE_TYPE", "1"), ("LOG2D", "IDATA_2_MIN", "0"), ("LOG2D", "IDATA_2_MAX", "10"),
              ("LOG2D", "IDATA_2_CLIP", "yes"), ("LOG2D", "IDATA_2_FILL_STYLE", "3"),
              ("LOG2D", "IDATA_3_SCALE_TYPE", "2"), ("LOG2D", "IDATA_3_FILL_STYLE", "4"),
              ("LOG2D", "PDATA_1_AUTOSCALE", "no"), ("LOG2D", "PDATA_1_MIN", "0"), ("LOG2D", "PDATA_1_MAX", "40"),
              ("LOG2D", "PDATA_1_LTYPE", "Solid/3/Blue"), ("LOG2D", "PDATA_1_LEFT_TO_RIGHT", "yes"),
              ("LOG2D", "FRACTURES_TADPOLE_RADIUS", "0.5"), ("LOG2D", "VECTORS_TADPOLE_RADIUS", "0.5")]
    for stem in ("FRACTURE_TEXT", "VECTOR_TEXT"):
        lines += [("LOG2D", stem + "_AZIMUTH_PREFIX", "Az"), ("LOG2D", stem + "_INCLINATION_PREFIX", "In"),
                  ("LOG2D", stem + "_SEPARATOR", "/")]
    return lines


class Logs2D(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)
        for name, (w, h) in PICTURES.items():
            done = subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:red", os.path.join(self.project, name)],
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
        self.table = os.path.join(self.runs, "copper.tab")
        with open(self.table, "w", newline="") as f:
            f.write("0\t2\t25\r\n2\t5\t50\r\n5\t2000\t100\r\n")

    def run_lines(self, lines):
        path = os.path.join(self.runs, "logs2d.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)

    def use_scaling_table(self):
        """The tables are chosen on the Tables tab, not by command files:
        the settings file of a first run is given the table."""
        self.run_lines([])
        replace_setting(os.path.join(self.run_.user_folder, "MenuSettings.ini"), "IDATA_3_SCALE_TABLE", self.table)
        os.remove(self.log)

    def run_plots(self, runs):
        """The fixture with the extra rows, then each (command, plot,
        settings) in turn in one command file."""
        self.use_scaling_table()
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        lines = fixture + EXTRA_SQL + ["DEFINE: %s %s %s" % s for s in settings()]
        for command, plot, more in runs:
            lines += ["DEFINE: %s %s %s" % s for s in more]
            lines += ["DEFINE: GENERAL 2D_OUTPUT " + plot, "EXECUTE: " + command]
        self.run_lines(lines)
        # Every option the logs read is defined; nothing went wrong.
        self.assertEqual([line for line in self.log_lines() if "Error" in line], [])
        decoded = []
        for _, plot, _ in runs:
            self.assertTrue(os.path.exists(plot), "\n".join(self.log_lines()))
            done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            result = json.loads(done.stdout)
            self.assertIsNone(result["error"])
            decoded.append(result["records"])
        return decoded

    def sql(self, query):
        done = subprocess.run(["sqlite3", os.path.join(self.project, "fixture.sqlite"), query],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [line.split("|") for line in done.stdout.split("\n") if line]

    def identify(self, name):
        done = subprocess.run(["identify", "-format", "%w %h", os.path.join(self.project, name)],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return tuple(int(v) for v in done.stdout.split())

    def of(self, records, kind):
        return [r for r in records if r.get("kind") == kind]

    def in_column(self, records, kind, stem, collar_x):
        """The records of a kind whose points all lie in the column."""
        left, right = EDGES[stem]
        out = []
        for r in self.of(records, kind):
            xs = [p[0] for p in r["blob"]] if kind in ("polyfill", "polyline") else [r["fields"]["x"]]
            if xs and min(xs) >= collar_x + left - 1e-6 and max(xs) <= collar_x + right + 1e-6:
                out.append(r)
        return out

    def expected_tadpoles(self, collar_x, elevation, window=None):
        centres = []
        for table in ("Fracture", "Vector"):
            stem = "FRACTURES" if table == "Fracture" else "VECTORS"
            for depth, azimuth, inclination in self.sql(
                    "SELECT Depth, Azimuth, Inclination FROM %s WHERE BhId = 1 ORDER BY Depth;" % table):
                z = elevation - float(depth)
                if window and not window[0] <= z <= window[1]:
                    continue
                x = collar_x + EDGES[stem][0] + abs(float(inclination) / 90) * WIDTH
                a = math.radians(float(azimuth))
                centres.append((round(x, 6), round(z, 6), round(x + 3 * RADIUS * math.sin(a), 6),
                                round(z + 3 * RADIUS * math.cos(a), 6)))
        return sorted(centres)

    def found_tadpoles(self, records):
        tails = {(round(r["fields"]["x1"], 6), round(r["fields"]["y1"], 6)): r["fields"]
                 for r in self.of(records, "line")}
        found = []
        for c in self.of(records, "circle"):
            f = c["fields"]
            self.assertAlmostEqual(f["radius"], RADIUS, places=9)
            tail = tails[(round(f["x"], 6), round(f["y"], 6))]
            found.append((round(f["x"], 6), round(f["y"], 6), round(tail["x2"], 6), round(tail["y2"], 6)))
        return sorted(found)

    def test_the_named_borehole_stays_current_for_the_next_striplog(self):
        # BH-5 is named once (in other case); the second striplog still
        # draws it, though BH-1 heads the list.
        first, second = (os.path.join(self.runs, n) for n in ("first.vs6", "second.vs6"))
        plots = self.run_plots([("STRIPLOG_2D", first, [("GENERAL", "BOREHOLE_NAME", "bh-5")]),
                                ("STRIPLOG_2D", second, [])])
        self.assertEqual([[r["fields"]["text"] for r in self.of(records, "text") if r["fields"]["text"].startswith("BH-")]
                          for records in plots], [["BH-5"], ["BH-5"]])

    def test_striplog_2d_and_log_profile(self):
        striplog = os.path.join(self.runs, "striplog.vs6")
        profile = os.path.join(self.runs, "profile.vs6")
        window = (215.0, 235.0)
        logs, logs_on_profile = self.run_plots([
            ("STRIPLOG_2D", striplog, [("LOG_CLIP", "ACTIVE", "no"), ("GENERAL", "BOREHOLE_NAME", "bh-1")]),
            ("LOG_PROFILE", profile, [
                ("LOG_CLIP", "ACTIVE", "yes"), ("LOG_CLIP", "BASE_ELEVATION", "%g" % window[0]),
                ("LOG_CLIP", "TOP_ELEVATION", "%g" % window[1]), ("LOG_PROFILE", "CLIP_DISTANCE", "25"),
                ("FENCELOC", "STYLE", "2"), ("FENCELOC", "SHOW_MAP", "no"),
                ("PROFILE", "X1", "0"), ("PROFILE", "Y1", "100"), ("PROFILE", "X2", "1000"), ("PROFILE", "Y2", "100"),
                ("PROFILE_MAP", "INCLUDE", "yes"), ("PROFILE_MAP", "INCLUDE_BOREHOLES", "no")])])

        # STRIPLOG_2D: BH-1 (collar 100, 100 at 250, vertical) seen from the
        # south, its path at plot x 1,500,000.
        cx, elevation = 1500000.0, 250.0
        titles = [r["fields"]["text"] for r in self.of(logs, "text") if r["fields"]["text"].startswith("BH-")]
        self.assertEqual(titles, ["BH-1"])
        intervals = [(float(d1), float(d2), float(v)) for d1, d2, v in self.sql(
            "SELECT Depth1, Depth2, Value FROM Interval WHERE BhId = 1 AND IntervalTypeId = 1"
            " AND Value IS NOT NULL ORDER BY Depth1;")]
        low, high = (float(v) for v in self.sql("SELECT MIN(Value), MAX(Value) FROM Interval WHERE IntervalTypeId = 1;")[0])
        table = [(0, 2, 25), (2, 5, 50), (5, 2000, 100)]

        def percent(value):
            found = [p for a, b, p in table if a <= value <= b]
            return found[-1] if found else 0

        lengths = {
            "IDATA_1": [(v - low) / (high - low) * WIDTH for _, _, v in intervals],
            "IDATA_2": [min(v, 10) / 10 * WIDTH for _, _, v in intervals],
            "IDATA_3": [percent(v) / 100 * WIDTH for _, _, v in intervals],
        }
        for stem, expected in lengths.items():
            bars = self.in_column(logs, "polyfill", stem, cx)
            self.assertEqual(len(bars), len(intervals), stem)
            for bar, (d1, d2, _), length in zip(bars, intervals, expected):
                xs = [p[0] for p in bar["blob"]]
                ys = [p[1] for p in bar["blob"]]
                self.assertAlmostEqual(min(xs), cx + EDGES[stem][0], places=6)
                self.assertAlmostEqual(max(xs), cx + EDGES[stem][0] + length, places=6, msg=stem)
                self.assertAlmostEqual(max(ys), elevation - d1, places=6)
                self.assertAlmostEqual(min(ys), elevation - d2, places=6)
        fills = [b["fields"] for b in self.in_column(logs, "polyfill", "IDATA_1", cx)]
        self.assertEqual({(f["fill"], f["fill_colour"], f["pattern"]) for f in fills}, {(1, 4321, 0)})
        self.assertTrue(all(b["fields"]["pattern"] == 1 for b in self.in_column(logs, "polyfill", "IDATA_3", cx)))
        # Zinc has no intervals in BH-1: no bars.
        self.assertEqual(self.in_column(logs, "polyfill", "IDATA_4", cx), [])

        # The P-Data curve: the points with a value, offset by value / 40.
        points = [(float(d), float(v)) for d, v in self.sql(
            "SELECT Depth, Value FROM Point WHERE BhId = 1 AND Value IS NOT NULL ORDER BY Depth;")]
        curves = [r for r in self.of(logs, "polyline") if r["fields"]["line_type.width"] == 3
                  and r["fields"]["line_type.colour"] == 16711680]
        self.assertEqual(len(curves), 1)
        self.assertEqual(len(curves[0]["blob"]), len(points))
        for (x, y), (d, v) in zip(curves[0]["blob"], points):
            self.assertAlmostEqual(x, cx + EDGES["PDATA_1"][0] + v / 40 * WIDTH, places=6)
            self.assertAlmostEqual(y, elevation - d, places=6)

        expected = self.expected_tadpoles(cx, elevation)
        self.assertEqual(len(expected), 4)
        self.assertEqual(self.found_tadpoles(logs), expected)

        # The pictures over their adjusted depths, whole; the row that is
        # not usable is not drawn.
        rasters = [r["fields"] for r in self.of(logs, "raster")]
        self.assertEqual(len(rasters), 2)
        for raster, (name, d1, d2) in zip(rasters, [("core1.png", 10, 20), ("core2.png", 30, 50)]):
            self.assertTrue(raster["file_name"].endswith("/" + name))
            self.assertAlmostEqual(raster["x_min"], cx + EDGES["BITMAPS"][0], places=6)
            self.assertAlmostEqual(raster["x_max"], cx + EDGES["BITMAPS"][1], places=6)
            self.assertAlmostEqual(raster["y_min"], elevation - d2, places=6)
            self.assertAlmostEqual(raster["y_max"], elevation - d1, places=6)
            self.assertEqual(raster["clipped"], 0)

        symbols = [r["fields"] for r in self.of(logs, "symbol")]
        self.assertEqual(len(symbols), 1)
        self.assertAlmostEqual(symbols[0]["x"], cx + sum(EDGES["SYMBOLS"]) / 2, places=6)
        self.assertAlmostEqual(symbols[0]["y"], elevation - 25, places=6)
        self.assertAlmostEqual(symbols[0]["width"], WIDTH / 2, places=6)
        self.assertEqual(symbols[0]["number"], 3)
        texts = [r["fields"]["text"] for r in self.of(logs, "text")]
        for label in ("pump", "shells", "Az90/In45", "Az270/In-60", "Az90/In30"):
            self.assertIn(label, texts)

        # LOG_PROFILE along y = 100: BH-1 on the line (plot x 100) and BH-3
        # 20 off it are drawn; BH-2, 50 off it, writes nothing.
        profile_titles = sorted(r["fields"]["text"] for r in self.of(logs_on_profile, "text")
                                if r["fields"]["text"].startswith("BH-"))
        self.assertEqual(profile_titles, ["BH-1", "BH-3"])
        expected = self.expected_tadpoles(100.0, elevation, window)
        self.assertEqual(len(expected), 3, "the fracture at 50 lies below the window")
        self.assertEqual(self.found_tadpoles(logs_on_profile), expected)

        # The pictures cropped to the window, in whole pixel rows.
        rasters = [r["fields"] for r in self.of(logs_on_profile, "raster")]
        self.assertEqual(len(rasters), 2)
        for raster, (name, d1, d2) in zip(rasters, [("core1.png", 10, 20), ("core2.png", 30, 50)]):
            width, height = self.identify(name)
            z_top, z_bottom = elevation - d1, elevation - d2
            per_unit = height / (z_top - z_bottom)
            crop_top = round((z_top - window[1]) * per_unit) if z_top > window[1] else 0
            crop_bottom = height - (round((window[0] - z_bottom) * per_unit) if z_bottom < window[0] else 0)
            self.assertEqual(raster["clipped"], 1)
            self.assertEqual((raster["clip.left"], raster["clip.top"], raster["clip.right"], raster["clip.bottom"]),
                             (0, crop_top, width, crop_bottom), name)
            self.assertAlmostEqual(raster["y_max"], min(z_top, window[1]), places=6)
            self.assertAlmostEqual(raster["y_min"], max(z_bottom, window[0]), places=6)
            self.assertAlmostEqual(raster["x_min"], 100 + EDGES["BITMAPS"][0], places=6)
        self.assertTrue(os.path.exists(os.path.join(self.runs, "profile_IndexMap.vs6")))


if __name__ == "__main__":
    unittest.main()
