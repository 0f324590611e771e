"""OV2006 running BOREHOLE_MAP from a command file: boreholes go in
through an SQL: block (vertical, straight, deviated and a disabled one),
the map with the collar surface is read back by the outside plot decoder
(tests/plotfile/decode_plot.py) and compared with the collars and with the
stations the program stored for the deviated hole, read with Python's
sqlite3; and the message of a project without an enabled borehole."""
import json
import math
import os
import sqlite3
import subprocess
import unittest

from ov_run import ProgramRun

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")

BOREHOLES = [
    # BhId, name, easting, northing, elevation, total depth, enabled, path mode, symbol, colour
    (1, "Vert", 1000.0, 2000.0, 300.0, 50.0, 1, 1, 3, 255),
    (2, "Straight", 1300.0, 2050.0, 320.0, 80.0, 1, 2, 5, 65280),
    (3, "Deviated", 1150.0, 2300.0, 310.0, 115.0, 1, 3, 7, 16711680),
    (4, "Off", 900.0, 1900.0, 290.0, 30.0, 0, 1, 9, 0),
    (5, "North", 1050.0, 2400.0, 330.0, 20.0, 1, 1, 11, 0),
]
STRAIGHT = (2, 0.0, 90.0, -30.0)
# Depth 0 to 110 by 10, turning east and flattening.
DEVIATED = [(3, 10.0 * k, (20.0 * k) % 360.0, -85.0 + 3.0 * k) for k in range(12)]


class BoreholeMapCommand(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.project = os.path.join(self.run_.home, "runs", "Wells")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Wells.sqlite")
        self.plot = os.path.join(self.project, "wellmap.vs6")
        self.grid = os.path.join(self.project, "collars.grd")

    def run_commands(self, lines, status=0):
        """The log of the lines' run; status 1 when a line of them is to fail."""
        text = "\n".join(["PROJECT: %s" % self.project, "DEFINE: GENERAL 2D_DISPLAY F",
                          "DEFINE: GENERAL 2D_OUTPUT %s" % self.plot] + lines + ["EXIT:", ""])
        rc, out, log = self.run_.run_command_file(os.path.join(self.project, "wellmap.kcl"), text, timeout=90)
        self.assertEqual(rc, status, out)
        return log

    def boreholes(self):
        rows = ", ".join("(%d, '%s', %r, %r, %r, %r, %d, %d, %d, %d, 1)" % b for b in BOREHOLES)
        survey = ", ".join("(%d, %r, %r, %r)" % s for s in [STRAIGHT] + DEVIATED)
        return ["SQL:",
                "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation, "
                "SymbolTypeId, Color, NeedXYZCalc) VALUES %s;" % rows,
                "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES %s;" % survey,
                "SQL-END"]

    def settings(self, **extra):
        values = {
            "LOG_OPS AUTOMATIC_RESOLUTION": "F", "LOG_OPS RESOLUTION": "5",
            "BOREHOLE_MAP INCLUDE_SYMBOLS": "T", "BOREHOLE_MAP SYMBOL_SIZE": "2",
            "BOREHOLE_MAP SYMBOL_THICKNESS": "2", "BOREHOLE_MAP INCLUDE_TITLES": "T",
            "BOREHOLE_MAP TITLE_FONT": "Arial/1.5/Black/270", "BOREHOLE_MAP INCLUDE_TRACES": "T",
            "BOREHOLE_MAP TRACE_LTYPE": "Dash/2/Blue", "BOREHOLE_MAP SURFACE_CONTOURS": "T",
            "BOREHOLE_MAP GRID_NAME": self.grid,
            "GRIDDING METHOD": "1", "DECLUSTER DECLUSTER": "F", "PROJECT HARDWIRE_DIMENSIONS": "F",
            "PROJECT CONFIRM_DIMENSIONS": "F", "GRIDSIZE DIMENSIONING_METHOD": "2", "GRIDSIZE NODE_DENSITY": "21",
            "COLORFILL INCLUDE_COLORFILL": "T", "COLORFILL CONFIRM_INTERVAL": "F",
            "CONTOURS INCLUDE_CONTOURS": "T", "CONTOURS CONFIRM": "F", "CONTOURS REGULAR_INTERVALS": "T",
            "FAULTMAP INCLUDE": "F", "CELLMAP INCLUDE": "F", "2D_COLOR_LEGEND ACTIVE": "T",
        }
        values.update({k.replace("__", " "): v for k, v in extra.items()})
        return ["DEFINE: %s %s" % item for item in values.items()]

    def decode(self):
        done = subprocess.run(["/usr/bin/python3", DECODER, self.plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    def test_map_of_collars_traces_names_and_surface(self):
        log = self.run_commands(self.boreholes() + self.settings() + ["EXECUTE: BOREHOLE_MAP"])
        self.assertTrue(os.path.exists(self.grid), log)
        records = self.decode()
        kinds = [r.get("kind") for r in records]
        # The surface first: colour fill, then contours, then the holes.
        self.assertIn("color_fill", kinds, log)
        self.assertLess(kinds.index("color_fill"), kinds.index("symbol"))
        fill = [r for r in records if r.get("kind") == "color_fill"][0]
        self.assertEqual((fill["fields"]["z_min"], fill["fields"]["z_max"]), (300.0, 330.0))
        self.assertIn("color_legend", kinds)

        enabled = sorted((b for b in BOREHOLES if b[6]), key=lambda b: b[1])
        symbols = [r["fields"] for r in records if r.get("kind") == "symbol"]
        self.assertEqual([(s["x"], s["y"], s["number"], s["line_type.colour"]) for s in symbols],
                         [(b[2], b[3], b[8], b[9]) for b in enabled])
        size = symbols[0]["width"]

        # Names: 0.75 symbol sizes west of the collar, at 90 degrees, end-aligned.
        texts = [r["fields"] for r in records if r.get("kind") == "text"]
        names = {t["text"]: t for t in texts}
        for b in enabled:
            t = names[b[1]]
            self.assertAlmostEqual(t["x"], b[2] - 0.75 * size, places=6)
            self.assertAlmostEqual(t["y"], b[3], places=6)
            self.assertEqual((t["angle"], t["h_align"]), (90.0, 2))
        self.assertNotIn("Off", names)

        traces = [r for r in records if r.get("kind") in ("line", "polyline") and r["fields"]["line_type.width"] == 2
                  and r["fields"]["line_type.style"] == 1]
        # The straight hole: one line to its bottom, 80 cos 30 east.
        lines = [r["fields"] for r in traces if r["kind"] == "line"]
        self.assertEqual(len(lines), 1)
        self.assertAlmostEqual(lines[0]["x1"], 1300.0)
        self.assertAlmostEqual(lines[0]["x2"], 1300.0 + 80.0 * math.cos(math.radians(30)), places=6)
        self.assertAlmostEqual(lines[0]["y2"], 2050.0, places=6)
        # The deviated hole: through the stations the program stored.
        polylines = [r for r in traces if r["kind"] == "polyline"]
        self.assertEqual(len(polylines), 1)
        db = sqlite3.connect(self.database)
        try:
            stations = db.execute("SELECT X, Y, Depth FROM Ouroboros WHERE BhId = 3 ORDER BY Depth").fetchall()
        finally:
            db.close()
        above = [(x, y) for x, y, depth in stations if depth < 115.0]
        blob = polylines[0]["blob"]
        self.assertEqual(len(blob), len(above) + 1)
        for (x, y), (bx, by) in zip(above, blob):
            self.assertAlmostEqual(bx, x, places=6)
            self.assertAlmostEqual(by, y, places=6)
        self.assertEqual(polylines[0]["fields"]["caption"], "")

    def test_boreholes_imported_earlier_in_the_run_are_mapped(self):
        # The import writes the database on a connection of its own; the
        # map on the next line must see what it wrote.
        titles = ["Bore", "File", "Enabled", "Range", "Township", "Section", "Legal", "Longitude", "Latitude",
                  "Easting", "Northing", "Elevation", "TD", "Symbol", "Color"]
        rows = [["Imp-A", "", "Y", "", "", "", "", "", "", "500", "700", "40", "25", "4/0", ""],
                ["Imp-B", "", "Y", "", "", "", "", "", "", "900", "650", "45", "30", "4/0", ""]]
        source = os.path.join(self.project, "collars.txt")
        with open(source, "w", newline="") as f:
            f.write("<LOCATIONS>\r\n" + "\r\n".join("\t".join(r) for r in [titles] + rows) + "\r\n</LOCATIONS>\r\n")
        log = self.run_commands(["DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T",
                                 "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + source,
                                 "DEFINE: BM_EXCHANGE INCLUDE_COLUMN_TITLES T",
                                 "EXECUTE: TEXT_2_BM"]
                                + self.settings(BOREHOLE_MAP__SURFACE_CONTOURS="F", BOREHOLE_MAP__INCLUDE_TRACES="F")
                                + ["EXECUTE: BOREHOLE_MAP"])
        self.assertNotIn("Unable to extract XYZ data", log)
        symbols = sorted((r["fields"]["x"], r["fields"]["y"]) for r in self.decode() if r.get("kind") == "symbol")
        self.assertEqual(symbols, [(500.0, 700.0), (900.0, 650.0)], log)

    def test_no_enabled_borehole_is_reported(self):
        log = self.run_commands(self.boreholes() + ["SQL:", "UPDATE Location SET Enabled = 0;", "SQL-END"]
                                + self.settings() + ["EXECUTE: BOREHOLE_MAP"], status=1)
        self.assertIn("Unable to extract XYZ data from borehole locations.", log)
        # The map that is not made fails its line.
        self.assertRegex(log, r"EXECUTE: BOREHOLE_MAP in line \d+ failed\.")
        self.assertFalse(os.path.exists(self.grid))


if __name__ == "__main__":
    unittest.main()
