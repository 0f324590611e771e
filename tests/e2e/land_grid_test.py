"""OV2006 running the land-grid commands from a command file on a table of
four sections: SPOT_POINTS and SPOT_LEASE into the datasheet (exported by
QU2TXT) agree with python3 locating the same descriptions on the corners
as cs2cs converts them to UTM; SECTION_MAP and LEASE_MAP plots decode with
the section outlines at the table's corners; SPOT_WELLS and
LON_LAT_TO_UTM_BOREHOLES write the enabled boreholes of a project
database, read back with sqlite3, and leave the disabled ones alone."""
import json
import os
import sqlite3
import subprocess
import unittest

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")
FOOT = 0.3048006096012192
DX, DY = 0.0188, 0.0145  # a section in degrees near 104 W, 40 N

# Sections 1, 2, 11 and 12 of township 1N, range 3W (1 and 12 on its east edge).
SECTIONS = {1: (1, 0), 2: (0, 0), 11: (0, -1), 12: (1, -1)}


def corners(section):
    c, r = SECTIONS[section]
    x0, y0 = -104 + c * DX, 40 + r * DY
    return [(x0, y0), (x0, y0 + DY), (x0 + DX, y0 + DY), (x0 + DX, y0)]  # SW NW NE SE


def to_utm(points):
    text = "".join("%.9f %.9f\n" % p for p in points)
    done = subprocess.run(["cs2cs", "-f", "%.6f", "+proj=longlat +datum=WGS84", "+to", "+proj=utm +zone=13 +datum=WGS84"],
                          input=text, capture_output=True, text=True, check=True)
    return [tuple(float(v) for v in line.split()[:2]) for line in done.stdout.splitlines()]


def bilinear(q, u, v):
    sw, nw, ne, se = q
    return tuple((1 - u) * (1 - v) * sw[k] + (1 - u) * v * nw[k] + u * v * ne[k] + u * (1 - v) * se[k] for k in range(2))


def crossing(a, b, c, d):
    t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / \
        ((b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0]))
    return a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])


class LandGridCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Ranch")
        os.makedirs(self.folder)
        self.point = decimal_point()

    def path(self, name):
        return os.path.join(self.folder, name)

    def number(self, text):
        thousands = "." if self.point == "," else ","
        return float(text.replace(thousands, "").replace(self.point, "."))

    def write_table(self):
        """The table where TABLES/LAND_GRID_TABLE points by default (the
        samples folder beside the user folder), after a first run has made
        the user's folders."""
        self.run_commands([])
        samples = os.path.join(os.path.dirname(self.run_.user_folder), "Samples")
        with open(os.path.join(samples, "land_grid.tab"), "w", newline="") as f:
            for s in sorted(SECTIONS):
                # A table's numbers have "." whatever the locale.
                cells = ["3W", "1N", str(s)] + ["%.6f" % v for p in corners(s) for v in p]
                f.write("\t".join(cells + ["640.00", "0", ""]) + "\r\n")

    def run_commands(self, lines):
        # The log of an earlier run would read as this run's end.
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(self.path("land.kcl"), "\n".join(
            ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F",
             "DEFINE: GENERAL UTM_DATUM 23",
             "DEFINE: GENERAL UTM_AUTOZONE T"] + lines + ["EXIT:", ""]), timeout=120)
        self.assertEqual(rc, 0, out)
        return log

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return json.loads(done.stdout)["records"]

    def test_spots_leases_and_maps(self):
        self.write_table()
        rows = [("3W", "1N", "1", "NE/SW"), ("3W", "1N", "12", "660 FNL, 1980 FWL"), ("3W", "1N", "2", "ALL"),
                ("3W", "1N", "11", "N2")]
        with open(self.path("wells.atd"), "w", newline="") as f:
            f.write("\r\n".join("\t".join(r) for r in rows) + "\r\n")
        table = self.path("spots.txt")
        log = self.run_commands([
            "DATASHEET: " + self.path("wells.atd"),
            "DEFINE: SPOT OUTPUT_UNITS 2", "DEFINE: SPOT X_OFFSET 0", "DEFINE: SPOT Y_OFFSET 0",
            "EXECUTE: SPOT_POINTS",
            "DEFINE: SPOT_LEASE X_SW_COLUMN 7", "DEFINE: SPOT_LEASE Y_SW_COLUMN 8",
            "DEFINE: SPOT_LEASE X_NW_COLUMN 9", "DEFINE: SPOT_LEASE Y_NW_COLUMN 10",
            "DEFINE: SPOT_LEASE X_NE_COLUMN 11", "DEFINE: SPOT_LEASE Y_NE_COLUMN 12",
            "DEFINE: SPOT_LEASE X_SE_COLUMN 13", "DEFINE: SPOT_LEASE Y_SE_COLUMN 14",
            "EXECUTE: SPOT_LEASE",
            "DEFINE: QU2TXT OUTPUT_FILE " + table, "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no", "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT",
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("sections.vs6"),
            "DEFINE: LAND_MAP PLOT_SECTION_BORDERS T", "DEFINE: LAND_MAP PLOT_TOWNSHIP_BORDERS F",
            "EXECUTE: SECTION_MAP",
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("leases.vs6"),
            "DEFINE: LEASE_MAP X_SW_COLUMN 7", "DEFINE: LEASE_MAP Y_SW_COLUMN 8",
            "DEFINE: LEASE_MAP X_NW_COLUMN 9", "DEFINE: LEASE_MAP Y_NW_COLUMN 10",
            "DEFINE: LEASE_MAP X_NE_COLUMN 11", "DEFINE: LEASE_MAP Y_NE_COLUMN 12",
            "DEFINE: LEASE_MAP X_SE_COLUMN 13", "DEFINE: LEASE_MAP Y_SE_COLUMN 14",
            "DEFINE: LEASE_MAP CAPTION_COLUMN 4", "DEFINE: LEASE_MAP PATTERN_COLUMN 15",
            "EXECUTE: LEASE_MAP"])
        with open(table, encoding="utf-8") as f:
            out = [line.split("\t") for line in f.read().splitlines() if line.strip()]
        self.assertEqual(len(out), 4, log)
        utm = {s: to_utm(corners(s)) for s in SECTIONS}
        # NE/SW: the centre of the SW quarter's NE quarter, bilinear 3/8, 3/8.
        want = bilinear(utm[1], 3 / 8, 3 / 8)
        for k in range(2):
            self.assertAlmostEqual(self.number(out[0][4 + k]), want[k], delta=0.051)
        # The footage call: the west side 1980 ft east, the north side 660 ft south.
        sw, nw, ne, se = utm[12]
        a, b = (nw[0] + 1980 * FOOT, nw[1]), (sw[0] + 1980 * FOOT, sw[1])
        c, d = (nw[0], nw[1] - 660 * FOOT), (ne[0], ne[1] - 660 * FOOT)
        want = crossing(a, b, c, d)
        for k in range(2):
            self.assertAlmostEqual(self.number(out[1][4 + k]), want[k], delta=0.051)
        # SPOT_LEASE: ALL is the section's corners; N2 its north half.
        for k, p in enumerate(utm[2]):
            self.assertAlmostEqual(self.number(out[2][6 + 2 * k]), p[0], delta=0.051)
            self.assertAlmostEqual(self.number(out[2][7 + 2 * k]), p[1], delta=0.051)
        half = to_utm([(corners(11)[0][0], 40 - DY / 2), corners(11)[1], corners(11)[2], (corners(11)[3][0], 40 - DY / 2)])
        for k, p in enumerate(half):
            self.assertAlmostEqual(self.number(out[3][6 + 2 * k]), p[0], delta=0.5)
            self.assertAlmostEqual(self.number(out[3][7 + 2 * k]), p[1], delta=0.5)

        # The section map: four sides a section, at the corners in UTM metres.
        lines = [r["fields"] for r in self.decode(self.path("sections.vs6")) if r.get("kind") == "line"]
        self.assertEqual(len(lines), 16)
        first = lines[0]
        self.assertAlmostEqual(first["x1"], utm[1][0][0], delta=0.01)
        self.assertAlmostEqual(first["y1"], utm[1][0][1], delta=0.01)
        texts = [r["fields"]["text"] for r in self.decode(self.path("sections.vs6")) if r.get("kind") == "text"]
        self.assertEqual(sorted(texts), ["1", "11", "12", "2"])
        # The lease map: one polygon a row with corners (the footage call
        # gave SPOT_LEASE none), captions from column 4.
        records = self.decode(self.path("leases.vs6"))
        self.assertEqual(sum(1 for r in records if r.get("kind") == "polyfill"), 3)
        self.assertEqual(sorted(r["fields"]["text"] for r in records if r.get("kind") == "text"), ["ALL", "N2", "NE/SW"])

    def test_boreholes_from_legal_descriptions_and_longitudes(self):
        self.write_table()
        sql = ["INSERT INTO Location (Name, Easting, Northing, Elevation, TotalDepth, Enabled, Range, Township, "
               "Section, Legal, Longitude, Latitude) VALUES ('%s', 1, 2, 100, 30, %d, '%s', '%s', %s, '%s', %r, %r);"
               % row for row in [
                   ("W-1", 1, "3W", "1N", "1", "NE/SW", -104.1, 40.1),
                   ("W-2", 0, "3W", "1N", "2", "NE/SW", -104.1, 40.1),
                   ("W-3", 1, "3W", "1N", "36", "NE/SW", -101.5, 40.2)]]
        self.run_commands(["SQL:"] + sql + ["SQL-END", "DEFINE: SPOT_WELLS OUTPUT_UNITS 2",
                                            "DEFINE: SPOT_WELLS X_OFFSET 0", "DEFINE: SPOT_WELLS Y_OFFSET 0",
                                            "EXECUTE: SPOT_WELLS"])
        database = self.path("Ranch.sqlite")
        db = sqlite3.connect(database)
        got = {name: (e, n, flag) for name, e, n, flag in
               db.execute("SELECT Name, Easting, Northing, NeedXYZCalc FROM Location")}
        db.close()
        want = bilinear(to_utm(corners(1)), 3 / 8, 3 / 8)
        self.assertAlmostEqual(got["W-1"][0], want[0], delta=0.001)
        self.assertAlmostEqual(got["W-1"][1], want[1], delta=0.001)
        self.assertEqual(got["W-2"][:2], (1, 2), "disabled: untouched")
        self.assertEqual(got["W-3"][:2], (1, 2), "no section 36 in the table: kept")

        self.run_commands(["DEFINE: GENERAL UTM_METRIC F", "EXECUTE: LON_LAT_TO_UTM_BOREHOLES"])
        db = sqlite3.connect(database)
        got = {name: (e, n) for name, e, n in db.execute("SELECT Name, Easting, Northing FROM Location")}
        db.close()
        # W-3 lies in zone 14 but takes the zone of the first enabled borehole.
        for name, lon, lat in [("W-1", -104.1, 40.1), ("W-3", -101.5, 40.2)]:
            e, n = to_utm([(lon, lat)])[0]
            self.assertAlmostEqual(got[name][0], e / FOOT, delta=0.01)
            self.assertAlmostEqual(got[name][1], n / FOOT, delta=0.01)
        self.assertEqual(got["W-2"], (1, 2))


if __name__ == "__main__":
    unittest.main()
