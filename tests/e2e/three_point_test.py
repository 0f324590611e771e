"""OV2006 running the three-point and lineation commands from a command file
(planes.kcl /HIDE): 3POINT's directions and dips, exported with QU2TXT, equal
the plane numpy's cross product gives to the written decimal; LINMAP draws
exactly the lines that the same filters keep in python; 3POINT_CONTOUR with
elevations 100, 150 and 200 draws the levels 125, 150 and 175, labels only
150, and its legend rows equal numpy's strike, dip and dip direction;
LOGS2ROSE and ROSE_MAP count the fractures of the enabled boreholes only."""
import json
import math
import os
import subprocess
import unittest

import numpy

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")

# Three points a row: x1 y1 z1 x2 y2 z2 x3 y3 z3.
PLANES = [
    [0, 0, 0, 1, 0, -1, 0, 1, -1],
    [100, 200, 50, 180, 210, 35, 130, 260, 20],
    [5, 5, 10, 25, 10, 12, 10, 30, 15],
    [0, 0, 0, 1, 1, 1, 2, 2, 2],
    [-50, 20, 300, 10, -40, 280, 60, 70, 260],
]
# Lines a row: x1 y1 x2 y2, in columns 12 to 15.
LINES = [
    [0, 0, 10, 10], [10, 10, 0, 0], [0, 0, 0, 5], [0, 0, 30, 0], [0, 0, -3, 4], [5, 5, 5, 5],
    [100, 100, 103, 96], [0, 0, 40, 41], [100, 100, 101, 110], [0, 0, 0, 40],
]


def plane(p):
    """Dip and dip direction of the plane through three points."""
    a, b, c = (numpy.array(p[i:i + 3], dtype=float) for i in (0, 3, 6))
    n = numpy.cross(b - a, c - a)
    if not n.any():
        return 0.0, 90.0
    if n[2] < 0:
        n = -n
    dip = math.degrees(math.atan2(math.hypot(n[0], n[1]), n[2]))
    direction = math.degrees(math.atan2(n[0], n[1])) % 360
    return dip, direction


def decode(path):
    done = subprocess.run(["/usr/bin/python3", DECODER, path], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    return json.loads(done.stdout)["records"]


class ThreePointCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "planes")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def run_commands(self, lines):
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(self.path("planes.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log

    def test_planes_and_lineations_of_a_datasheet(self):
        rows = []
        for i in range(max(len(PLANES), len(LINES))):
            cells = [str(v) for v in PLANES[i]] if i < len(PLANES) else [""] * 9
            cells += ["", ""]
            cells += [str(v) for v in LINES[i]] if i < len(LINES) else [""] * 4
            rows.append(cells)
        with open(self.path("planes.atd"), "w", newline="") as f:
            # A file without a header: every line is a data row.
            f.write("\r\n".join("\t".join(r) for r in rows) + "\r\n")
        out = self.path("planes.txt")
        plot = self.path("lines.vs6")
        log = self.run_commands([
            "DATASHEET: " + self.path("planes.atd"),
            "EXECUTE: 3POINT",
            "DEFINE: LINMAP X1_COLUMN 12", "DEFINE: LINMAP Y1_COLUMN 13",
            "DEFINE: LINMAP X2_COLUMN 14", "DEFINE: LINMAP Y2_COLUMN 15",
            "DEFINE: LINMAP OVERRIDE T",
            "DEFINE: LENGTH_FILTER MIN_LENGTH_FILTER T", "DEFINE: LENGTH_FILTER MIN_LENGTH 5",
            "DEFINE: LENGTH_FILTER MAX_LENGTH_FILTER T", "DEFINE: LENGTH_FILTER MAX_LENGTH 40",
            "DEFINE: AZIMUTH_FILTER FILTER_1 T", "DEFINE: AZIMUTH_FILTER FILTER_1_MIN 30",
            "DEFINE: AZIMUTH_FILTER FILTER_1_MAX 60",
            "DEFINE: AZIMUTH_FILTER FILTER_2 T", "DEFINE: AZIMUTH_FILTER FILTER_2_MIN 170",
            "DEFINE: AZIMUTH_FILTER FILTER_2_MAX 190",
            "DEFINE: GENERAL 2D_OUTPUT " + plot,
            "EXECUTE: LINMAP",
            "DEFINE: QU2TXT OUTPUT_FILE " + out, "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT"])
        self.assertTrue(os.path.exists(out), log)
        with open(out, encoding="utf-8") as f:
            exported = [line.split("\t") for line in f.read().splitlines() if line.strip()]
        self.assertGreaterEqual(len(exported), len(PLANES), exported)
        for i, p in enumerate(PLANES):
            dip, direction = plane(p)
            self.assertEqual(exported[i][9], "%.1f" % direction, "row %d" % (i + 1))
            self.assertEqual(exported[i][10], "%.1f" % dip, "row %d" % (i + 1))

        def kept(x1, y1, x2, y2):
            length = math.hypot(x2 - x1, y2 - y1)
            if length < 1e-7 or not 5 <= length <= 40:
                return False
            a = math.degrees(math.atan2(x2 - x1, y2 - y1)) % 360
            a = a + 180 if a < 180 else a
            a = a - 180 if a > 180 else a
            return any(lo <= d <= hi for d in (a, (a + 180) % 360) for lo, hi in ((30, 60), (170, 190)))

        want = [tuple(float(v) for v in l) for l in LINES if kept(*l)]
        got = [(r["fields"]["x1"], r["fields"]["y1"], r["fields"]["x2"], r["fields"]["y2"])
               for r in decode(plot) if r["type"] == 43]
        self.assertEqual(got, want)

    def test_contours_of_one_triangle(self):
        points = [(0, 0, 100), (100, 0, 150), (0, 100, 200)]
        plot = self.path("three.vs6")
        lines = []
        for n, (x, y, z) in enumerate(points, 1):
            lines += ["DEFINE: 3POINT_CONTOUR X%d %d" % (n, x), "DEFINE: 3POINT_CONTOUR Y%d %d" % (n, y),
                      "DEFINE: 3POINT_CONTOUR Z%d %d" % (n, z)]
        log = self.run_commands(lines + [
            "DEFINE: 3POINT_CONTOUR CONTOUR_INTERVAL 25", "DEFINE: 3POINT_CONTOUR LABEL_INTERVAL 50",
            "DEFINE: 3POINT_CONTOUR PLOT_STATISTICS T", "DEFINE: 3POINT_CONTOUR PLOT_ELEVATIONS F",
            "DEFINE: GENERAL 2D_OUTPUT " + plot,
            "EXECUTE: 3POINT_CONTOUR"])
        self.assertTrue(os.path.exists(plot), log)
        records = decode(plot)
        # z = 100 + 0.5 x + y: the level z meets the low-high edge at y = z - 100.
        levels = sorted(round(r["fields"]["y1"] + 100, 9) for r in records if r["type"] == 43)
        self.assertEqual(levels, [125, 150, 175])
        labels = [r["fields"]["text"] for r in records if r["type"] == 37]
        self.assertEqual(labels, ["150" + decimal_point() + "0"])
        tables = [r["blob"] for r in records if r["type"] == 45]
        self.assertEqual(len(tables), 1)
        rows = dict((left, float(right.replace(",", "."))) for left, right in tables[0])
        low, mid, high = (numpy.array(p, dtype=float) for p in points)
        dip, direction = plane(list(low) + list(mid) + list(high))
        self.assertAlmostEqual(rows["Dip:"], dip, delta=0.0005)
        self.assertAlmostEqual(rows["Dip Direction:"], direction, delta=0.0005)
        self.assertAlmostEqual(rows["Strike:"], (direction - 90) % 360, delta=0.0005)


class FractureRoseCommands(unittest.TestCase):
    """LOGS2ROSE and ROSE_MAP over a project of three boreholes, one of them
    disabled: the pooled rose counts the enabled fractures only, and the map
    holds one rose per enabled borehole inside its rectangle."""

    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "roses")
        os.makedirs(self.folder)

    def run_roses(self, pooled, rose_map):
        lines = ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F",
                 "SQL:",
                 "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES "
                 "(1, 'North', 1000, 9000, 10, 50, 1), (2, 'South', 1000, 1000, 10, 50, 1), "
                 "(3, 'Off', 5000, 5000, 10, 50, 0);",
                 "INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination) VALUES "
                 "(1, 1, 45.5, 10), (1, 2, 44.5, 10), (2, 1, 120, 10), (3, 1, 300, 10), (3, 2, 301, 10);",
                 "SQL-END",
                 "DEFINE: ROSE PLOT_LEGEND T", "DEFINE: ROSE PLOT_TITLE T",
                 "DEFINE: ROSE_MAP ROSE_WIDTH 10", "DEFINE: ROSE_MAP ROSE_HEIGHT 10",
                 "DEFINE: GENERAL 2D_OUTPUT " + pooled, "EXECUTE: LOGS2ROSE",
                 "DEFINE: GENERAL 2D_OUTPUT " + rose_map, "EXECUTE: ROSE_MAP", "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(os.path.join(self.folder, "roses.kcl"), "\n".join(lines),
                                                  timeout=90)
        self.assertEqual(rc, 0, out)
        for plot in (pooled, rose_map):
            self.assertTrue(os.path.exists(plot), log)
        return decode(pooled), decode(rose_map)

    @staticmethod
    def legends(records):
        return [dict((left, right) for left, right in r["blob"]) for r in records if r["type"] == 45]

    def test_pooled_rose_and_map(self):
        pooled_plot, records = self.run_roses(os.path.join(self.folder, "pooled.vs6"),
                                              os.path.join(self.folder, "map.vs6"))
        pooled = self.legends(pooled_plot)
        self.assertEqual(len(pooled), 1)
        self.assertEqual(pooled[0]["Population:"], "3")

        maps = self.legends(records)
        self.assertEqual([m["Population:"] for m in maps], ["2", "1"])  # North, then South
        titles = {r["fields"]["text"]: (r["fields"]["x"], r["fields"]["y"]) for r in records if r["type"] == 37}
        self.assertNotIn("Off", titles)
        # Both titles sit near their collars, far from each other.
        self.assertLess(abs(titles["North"][1] - 9000), abs(titles["North"][1] - 1000))
        self.assertLess(abs(titles["South"][1] - 1000), abs(titles["South"][1] - 9000))
        # The run's scratch plots are gone.
        self.assertEqual([f for f in os.listdir(self.run_.user_folder) if f.lower().startswith(("rose", "rmap"))], [])


if __name__ == "__main__":
    unittest.main()
