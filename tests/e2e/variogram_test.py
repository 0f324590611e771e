"""OV2006 running the variogram commands from a command file (vario.kcl
/HIDE) over an ASCII point file: GEOSTAT writes its rose grid and output
grid and the profile plot "Vario1", decoded here by the outside plot
decoder and checked against spokes and bands binned here from the points;
GEOSTAT_2D writes the pair, lag, model and output grid files, and
GEOSTAT_3D its pair and lag files and the range table. Every class count
and mean of the lag files is recomputed here from the pair files."""
import json
import math
import os
import struct
import subprocess
import unittest

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")
GRID_READER = os.path.join(HERE, "..", "gridding", "read_grd.py")


def real(v):
    """A number of the point file: "." whatever the locale."""
    return "%.6f" % v


def points_2d():
    return [(10.0 * i, 10.0 * j, 0.05 * (10 * i) ** 2 + 0.2 * (10 * j) + (i * j) % 3) for i in range(6)
            for j in range(5)]


def points_3d():
    return [(10.0 * i, 5.0 * j, -4.0 * k, (i * 3 + j * 2 + k * 5) % 7 + 0.5 * i) for i in range(4)
            for j in range(3) for k in range(3)]


def read_lags(path, three_d):
    """The lag file's class lists: one value a line after the header."""
    with open(path, encoding="ascii") as f:
        lines = f.read().split("\n")
    assert lines[0] == ("3D LAGS - VERSION 1.0" if three_d else "2D LAGS - VERSION 1.0"), lines[0]
    at = 1

    def take(n, kinds):
        nonlocal at
        out = []
        for _ in range(n):
            out.append([k(lines[at + m]) for m, k in enumerate(kinds)])
            at += len(kinds)
        return out

    def count():
        nonlocal at
        at += 1
        return int(lines[at - 1])

    parent = [float, float, float, int, int]
    inclinations = take(count(), parent) if three_d else [[0, -1e300, 1e300, 0, None]]
    bearings = take(count(), parent)
    distances = take(count(), [float, float, float, float, int, float, float])
    if not three_d:
        inclinations[0][4] = len(bearings) - 1
    return inclinations, bearings, distances


def recount(pairs, inclinations, bearings, distances, minimum):
    """Counts and means of every distance class from the pairs, by the
    class limits of the lag file (limits included)."""
    counts = [0] * len(distances)
    sums = [0.0] * len(distances)
    for inc, bear, dist, sv in pairs:
        for ic in inclinations:
            if not ic[1] <= inc <= ic[2]:
                continue
            for b in range(ic[3], ic[4] + 1):
                bc = bearings[b]
                if not bc[1] <= bear <= bc[2]:
                    continue
                for d in range(bc[3], bc[4] + 1):
                    if distances[d][1] <= dist <= distances[d][2]:
                        counts[d] += 1
                        sums[d] += sv
    out = []
    for c, s in zip(counts, sums):
        out.append((0, 0.0) if c < minimum or c == 0 else (c, s / c))
    return out


class Variograms(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "vario")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_points(self, name, points):
        with open(self.path(name), "w", newline="") as f:
            for p in points:
                f.write(" ".join(real(v) for v in p) + "\n")
        return self.path(name)

    def run_commands(self, lines):
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
                          "DEFINE: PROJECT CONFIRM_DIMENSIONS F", "DEFINE: PROJECT HARDWIRE_DIMENSIONS F"] +
                         lines + ["EXIT:", ""])
        rc, out, log = self.run_.run_command_file(self.path("vario.kcl"), text, timeout=110)
        self.assertEqual(rc, 0, out)
        return log

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    def read_grid(self, path):
        done = subprocess.run(["/usr/bin/python3", GRID_READER, path], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        out = done.stdout.split("\n")
        ncols, nrows = (int(v) for v in out[0].split())
        values = [float(v) for v in out[5:5 + ncols * nrows]]
        return ncols, nrows, [values[i * nrows:(i + 1) * nrows] for i in range(ncols)]

    def test_geostat_grids_and_profile_plot(self):
        points = points_2d()
        source = self.write_points("points.txt", points)
        g = "DEFINE: GEOSTAT "
        log = self.run_commands([
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("vario1.vs6"),
            # The map of the output grid goes to a scene, so that the
            # profile plot keeps the 2D output file.
            "DEFINE: GRIDMAP 2D F",
            g + "DATASHEET_SOURCE F", g + "ASCII_FILE " + source, g + "ASCII_X_COLUMN 1", g + "ASCII_Y_COLUMN 2",
            g + "ASCII_Z_COLUMN 3", g + "ASCII_DELIMITER 2", g + "SHOW_SUGGESTIONS F",
            g + "DISTANCE_INCREMENT 10", g + "DISTANCE_TOLERANCE 5", g + "MAX_DISTANCE 40",
            g + "SPOKE_INCREMENT 45", g + "SPOKE_TOLERANCE 22",
            g + "VARIOGRAM_GRID " + self.path("rose.grd"), g + "SMOOTH_VARIOGRAM F",
            g + "KRIGED_GRID " + self.path("kriged.grd"),
            g + "X_MIN_GRID 0", g + "X_MAX_GRID 50", g + "Y_MIN_GRID 0", g + "Y_MAX_GRID 40", g + "X_GRID_SPACING 5",
            g + "SEARCH_WEDGES 4", g + "SEARCH_NEIGHBORS 3", g + "MIN_EXPONENT 1", g + "MAX_EXPONENT 3",
            "EXECUTE: GEOSTAT",
        ])
        ncols, nrows, rose = self.read_grid(self.path("rose.grd"))
        self.assertEqual((ncols, nrows), (100, 100), log)
        inside = [v for col in rose for v in col if v >= 0]
        self.assertTrue(inside and min(inside) >= 1 - 1e-9 and max(inside) <= 3 + 1e-9)
        self.assertEqual(rose[0][0], -1.0)
        ncols, nrows, kriged = self.read_grid(self.path("kriged.grd"))
        self.assertEqual((ncols, nrows), (11, 9))
        for x, y, z in points:
            self.assertAlmostEqual(kriged[int(x / 5)][int(y / 5)], z, places=9)
        # The point and pair work files are gone from the user folder.
        left = [n for _, _, names in os.walk(self.run_.home) for n in names if n.startswith("GEO") and n.endswith(".tmp")]
        self.assertEqual(left, [])

        # The bands binned here from every ordered pair.
        spokes = []
        for centre in range(0, 360, 45):
            bands = [0] * 5
            lower, upper = centre - 22, centre + 22
            for a in points:
                for b in points:
                    if a is b:
                        continue
                    dx, dy = a[0] - b[0], a[1] - b[1]
                    az = math.degrees(math.atan2(dx, dy)) % 360
                    d = math.hypot(dx, dy)
                    if d > 40:
                        continue
                    lo, hi = lower + 360 if lower < 0 else lower, upper
                    inside_window = (az >= lo or az <= hi) if lower < 0 else lo <= az <= hi
                    if not inside_window:
                        continue
                    for k in range(5):
                        if 10 * k - 5 <= d <= 10 * k + 5:
                            bands[k] += 1
            spokes.append(bands)
        records = self.decode(self.path("vario1.vs6"))
        texts = [r["fields"] for r in records if r.get("kind") == "text"]
        labels = [t["text"] for t in texts if t["text"].endswith(" degrees")]
        self.assertEqual(labels, ["0 degrees", "45 degrees", "90 degrees", "135 degrees"])
        marks = [t for t in texts if t["text"] == "x"]
        self.assertEqual(len(marks), sum(1 for bands in spokes[:4] for c in bands if c > 0))
        # Panels 110 apart, five a row; a band's mark at its centre.
        for panel, bands in enumerate(spokes[:4]):
            xs = sorted(round(t["x"] - 110 * panel, 6) for t in marks if 110 * panel - 1 <= t["x"] <= 110 * panel + 101)
            self.assertEqual(xs, [25.0 * k for k in range(5) if bands[k] > 0])

    def test_geostat_2d_and_3d_class_counts_from_the_pair_files(self):
        source2 = self.write_points("points2.txt", points_2d())
        source3 = self.write_points("points3.txt", points_3d())
        two, three = "DEFINE: GEOSTAT_2D ", "DEFINE: GEOSTAT_3D "
        common = ["AZIMUTH_INCREMENT 45", "AZIMUTH_TOLERANCE 30", "DISTANCE_INCREMENT 10", "DISTANCE_TOLERANCE 5",
                  "MAX_DISTANCE 40", "MINIMUM_PAIRS_PER_LAG 2", "COMPUTE_VARIOPAIRS T", "COMPUTE_VARIOLAGS T",
                  "DATASHEET_SOURCE F", "ASCII_X_COLUMN 1", "ASCII_Y_COLUMN 2", "ASCII_Z_COLUMN 3",
                  "ASCII_DELIMITER 2", "CONVERT_TO_LOG10 F"]
        log = self.run_commands(
            ["DEFINE: VGRAM PLOT_VARIOGRAMS F", "DEFINE: GRIDMAP CREATE_DIAGRAM F",
             "DEFINE: GRIDSIZE DIMENSIONING_METHOD 2", "DEFINE: GRIDSIZE NODE_DENSITY 11",
             "DEFINE: DECLUSTER DECLUSTER F"] +
            [two + c for c in common] +
            [two + "ASCII_FILE " + source2, two + "VARIOPAIR_FILE_NAME " + self.path("v2.pair"),
             two + "VARIOLAG_FILE_NAME " + self.path("v2.lag"), two + "VARIOMODEL_FILE_NAME " + self.path("model.grd"),
             two + "COMPUTE_VARIOMODEL T", two + "SMOOTH_VARIOMODEL F", two + "PLOT_VARIOSURFACE F",
             two + "ADD_PERIMETER_POINTS F", two + "DENSIFY F",
             two + "KRIG_GRID_MODEL T", two + "KRIGED_GRID_FILE_NAME " + self.path("kriged2.grd"),
             two + "MINIMUM_EXPONENT 1", two + "MAXIMUM_EXPONENT 3", two + "SECTOR_SEARCH T",
             two + "SEARCH_WEDGES 4", two + "SEARCH_NEIGHBORS 4",
             "EXECUTE: GEOSTAT_2D"] +
            [three + c for c in common] +
            [three + "ASCII_FILE " + source3, three + "ASCII_G_COLUMN 4", three + "SAMPLING_INTERVAL 1",
             three + "INCLINATION_INCREMENT 45", three + "INCLINATION_TOLERANCE 30",
             three + "VARIOPAIR_FILE_NAME " + self.path("v3.pair"), three + "VARIOLAG_FILE_NAME " + self.path("v3.lag"),
             three + "CREATE_RANGE_TABLE T", three + "RANGE_TABLE_NAME " + self.path("ranges.txt"),
             "DEFINE: XYZG_FILTER FILTER F",
             "EXECUTE: GEOSTAT_3D"])
        for three_d, pair_file, lag_file, size in ((False, "v2.pair", "v2.lag", 24), (True, "v3.pair", "v3.lag", 32)):
            with open(self.path(pair_file), "rb") as f:
                data = f.read()
            self.assertEqual(len(data) % size, 0, log)
            records = [struct.unpack_from("<%dd" % (size // 8), data, k) for k in range(0, len(data), size)]
            pairs = [r if three_d else (0.0,) + r for r in records]
            inclinations, bearings, distances = read_lags(self.path(lag_file), three_d)
            expected = recount(pairs, inclinations, bearings, distances, 2)
            self.assertEqual([d[4] for d in distances], [e[0] for e in expected], lag_file)
            for d, e in zip(distances, expected):
                self.assertAlmostEqual(d[5], e[1], places=9)
            self.assertTrue(any(d[4] > 0 for d in distances))
        # Every unordered pair of the 2D points within 40 once.
        pts = points_2d()
        within = sum(1 for i in range(len(pts)) for j in range(i + 1, len(pts))
                     if math.hypot(pts[i][0] - pts[j][0], pts[i][1] - pts[j][1]) <= 40)
        self.assertEqual(os.path.getsize(self.path("v2.pair")), 24 * within)
        ncols, nrows, model = self.read_grid(self.path("model.grd"))
        self.assertEqual((ncols, nrows), (101, 101))
        self.assertEqual(model[0][0], -1e-7)
        self.assertTrue(os.path.exists(self.path("kriged2.grd")), log)
        with open(self.path("ranges.txt"), encoding="utf-8") as f:
            rows = [line.split("\t") for line in f.read().splitlines()]
        inclinations, bearings, _ = read_lags(self.path("v3.lag"), True)
        self.assertEqual(len(rows), len(bearings))
        point = decimal_point()
        self.assertEqual(rows[0][:4], [("%.1f" % v).replace(".", point)
                                       for v in (-120 + 11, -60 - 11, -30 + 11, 30 - 11)])


if __name__ == "__main__":
    unittest.main()
