"""OV2006 running STEREO from a command file (stereo.kcl, /HIDE) over a
datasheet of planes (right-hand-rule strike and dip): the poles as point
symbols on the Schmidt and the Wulff net, the statistics report against
numpy.linalg.eigh of the orientation tensor, and the density as colour fill
and contours inside the primitive circle. The plot is read back by the
outside plot decoder (tests/plotfile/decode_plot.py).

Runs under /usr/bin/python3, the interpreter that python3-numpy serves."""
import json
import math
import os
import subprocess
import unittest

import numpy

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")
RAD = 0.017453293

# Strike (right-hand rule), dip: a cluster of planes dipping west to
# north-west, and the plane of strike 0, dip 30 whose pole is at trend 270.
PLANES = [(0, 30), (10, 35), (350, 25), (20, 40), (5, 32), (340, 28), (15, 38), (355, 33), (30, 45), (0, 60)]


class StereoCommand(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "stereo")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","
        rows = [[str(s), str(d).replace(".", self.point)] for s, d in PLANES]
        rows.insert(3, ["", "20"])      # no strike: left out
        rows.insert(5, ["45", "steep"])  # a dip that is no number: left out
        self.sheet = os.path.join(self.folder, "planes.atd")
        with open(self.sheet, "w", newline="") as f:
            f.write("".join("\t".join(r) + "\r\n" for r in rows))

    def number(self, text):
        return float(text.replace(self.grouping, "").replace(self.point, "."))

    def stereo(self, settings):
        plot = os.path.join(self.folder, "stereo.vs6")
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        values = {"GENERAL 2D_OUTPUT": plot, "GENERAL 2D_DISPLAY": "F", "STEREO DATA_TYPE": "1",
                  "STEREO RIGHT_HAND_RULE": "T", "STEREO STRIKE_COLUMN": "1", "STEREO DIP_COLUMN": "2",
                  "STEREO PLOT_STATISTICS": "T", "STEREO PLOT_MEAN": "T", "STEREO BEST_FIT_CIRCLE": "T",
                  "CONTOURS INCLUDE_CONTOURS": "F", "COLORFILL INCLUDE_COLORFILL": "F",
                  "CONTOURS CONFIRM": "F", "COLORFILL CONFIRM_INTERVAL": "F",
                  "SYMAP PLOT_SYMBOLS": "T", "SYMAP PLOT_UNISYM": "T", "SYMAP PLOT_COLMSYM": "F",
                  "SYMAP PLOT_CIRCSYM": "F", "SYMAP PLOT_TABSYM": "F", "SYMAP UNISYM_FIXED": "T",
                  "SYMAP UNISYM_FIXED_SIZE": "1", "RADLAB PLOT_LABELS": "F"}
        values.update(settings)
        lines = ["DATASHEET: " + self.sheet] + ["DEFINE: %s %s" % kv for kv in values.items()]
        rc, out, _ = self.run_.run_command_file(os.path.join(self.folder, "stereo.kcl"),
                                                "\n".join(lines + ["EXECUTE: STEREO", "EXIT:", ""]), timeout=90)
        self.assertEqual(rc, 0, out)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    @staticmethod
    def symbol_points(records):
        return [(r["fields"]["x"], r["fields"]["y"]) for r in records if r["kind"] == "symbol"]

    def test_a_column_of_station_names_is_refused_by_name(self):
        # The strike column holds station names: no plane is drawn at
        # azimuth 0; the run names the column and writes no plot.
        sheet = os.path.join(self.folder, "stations.atd")
        with open(sheet, "w", newline="") as f:
            f.write("".join("ST-%d\t%d\t%d\r\n" % (i, s, d) for i, (s, d) in enumerate(PLANES)))
        plot = os.path.join(self.folder, "stations.vs6")
        lines = ["DATASHEET: " + sheet, "DEFINE: GENERAL 2D_OUTPUT " + plot, "DEFINE: GENERAL 2D_DISPLAY F",
                 "DEFINE: STEREO DATA_TYPE 1", "DEFINE: STEREO STRIKE_COLUMN 1", "DEFINE: STEREO DIP_COLUMN 3",
                 "EXECUTE: STEREO", "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(os.path.join(self.folder, "stations.kcl"), "\n".join(lines),
                                                  timeout=90)
        # The refused command fails its line, and the /HIDE run ends with 1.
        self.assertEqual(rc, 1, out)
        self.assertRegex(log, r'The Strike or Trend Column \(column #1, "[^"]*"\) holds no number in any row\. '
                              r'The stereonet was not drawn\.')
        self.assertIn("<<KCL>>EXECUTE: STEREO in line %d failed." % (lines.index("EXECUTE: STEREO") + 1), log)
        self.assertFalse(os.path.exists(plot))

    def test_a_damaged_overlay_fails_the_line_with_its_file_and_line(self):
        # The overlay's fourth line (the empty one is not counted) is no
        # line style: the net is still drawn with the overlay's records
        # before that line, and the message names the file and the line.
        overlay = os.path.join(self.folder, "damaged.agl")
        with open(overlay, "w", newline="") as f:
            f.write("POLYLINE:\r\n0 0\r\n1 1\r\n\r\nLINESTYLE: x\r\n")
        plot = os.path.join(self.folder, "overlaid.vs6")
        lines = ["DATASHEET: " + self.sheet, "DEFINE: GENERAL 2D_OUTPUT " + plot, "DEFINE: GENERAL 2D_DISPLAY F",
                 "DEFINE: STEREO DATA_TYPE 1", "DEFINE: STEREO STRIKE_COLUMN 1", "DEFINE: STEREO DIP_COLUMN 2",
                 "DEFINE: STEREO OVERLAY_AGL T", "DEFINE: STEREO AGL_FILE_NAME " + overlay,
                 "EXECUTE: STEREO", "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(os.path.join(self.folder, "overlay.kcl"), "\n".join(lines),
                                                  timeout=90)
        self.assertEqual(rc, 1, out)
        self.assertIn("The overlay [%s] was added up to its error: Invalid entry on line 4:" % overlay, log)
        self.assertIn("<<KCL>>EXECUTE: STEREO in line %d failed." % (lines.index("EXECUTE: STEREO") + 1), log)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        overlaid = [r["blob"] for r in json.loads(done.stdout)["records"]
                    if r["kind"] == "polyline" and len(r["blob"]) == 2]
        self.assertIn(((0, 0), (1, 1)), [tuple(tuple(p[:2]) for p in b) for b in overlaid], overlaid[:3])

    def test_a_legend_whose_index_table_is_missing_fails_the_line(self):
        # The symbol index of the legend block names a table that is not
        # there: the net is still drawn and shown, the line fails.
        missing = os.path.join(self.folder, "no_such_index.tab")
        plot = os.path.join(self.folder, "legend.vs6")
        lines = ["DATASHEET: " + self.sheet, "DEFINE: GENERAL 2D_OUTPUT " + plot, "DEFINE: GENERAL 2D_DISPLAY F",
                 "DEFINE: STEREO DATA_TYPE 1", "DEFINE: STEREO STRIKE_COLUMN 1", "DEFINE: STEREO DIP_COLUMN 2",
                 "DEFINE: STEREO PLOT_SYMBOL_INDEX T", "DEFINE: LEGEND PLOT_SYMBOLS T",
                 "DEFINE: TABLES SYMBOL_INDEX_TABLE " + missing, "EXECUTE: STEREO", "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(os.path.join(self.folder, "legend.kcl"), "\n".join(lines),
                                                  timeout=90)
        self.assertEqual(rc, 1, out)
        self.assertIn(missing, log)
        self.assertIn("<<KCL>>EXECUTE: STEREO in line %d failed." % (lines.index("EXECUTE: STEREO") + 1), log)
        self.assertTrue(os.path.getsize(plot) > 0)

    def test_poles_on_both_nets(self):
        for equal_area, expected_x in (("T", 500 - 701.344 * math.sin(15 * RAD)),
                                       ("F", 500 - 500 * math.tan(15 * RAD))):
            records = self.stereo({"STEREO EQUAL_AREA": equal_area, "STEREO PLOT_MEAN": "F"})
            points = self.symbol_points(records)
            self.assertEqual(len(points), len(PLANES))
            self.assertAlmostEqual(points[0][0], expected_x, delta=0.01)
            self.assertAlmostEqual(points[0][1], 500, delta=0.01)

    def test_the_report_against_numpy(self):
        records = self.stereo({"STEREO EQUAL_AREA": "T"})
        tables = [r for r in records if r["kind"] == "text_table"]
        self.assertEqual(len(tables), 1)
        rows = dict(tables[0]["blob"])
        self.assertEqual(rows["Number of Sample Points:"], str(len(PLANES)))
        cosines = []
        for strike, dip in PLANES:
            trend = ((strike - 90) % 360) * RAD
            plunge = 1.5705 - dip * RAD
            cosines.append([math.cos(plunge) * math.cos(trend), math.cos(plunge) * math.sin(trend),
                            math.sin(plunge)])
        v = numpy.array(cosines)
        tensor = v.T @ v
        e = numpy.linalg.eigh(tensor / numpy.trace(tensor))[0]
        for label, value in (("1st Eigenvalue:", e[2]), ("2nd Eigenvalue:", e[1]), ("3rd Eigenvalue:", e[0])):
            self.assertAlmostEqual(self.number(rows[label]), value, delta=0.0006, msg=label)
        spherical = (len(v) - numpy.linalg.norm(v.sum(axis=0))) / len(v)
        self.assertAlmostEqual(self.number(rows["Spherical Variance:"]), spherical, delta=0.00006)

    def test_density_fill_and_contours_stay_on_the_net(self):
        records = self.stereo({"CONTOURS INCLUDE_CONTOURS": "T", "COLORFILL INCLUDE_COLORFILL": "T",
                               "2D_COLOR_LEGEND ACTIVE": "F", "STEREO STEP_FUNCTION": "F",
                               "STEREO GAUSSIAN_WEIGHTING_FACTOR": "50", "STEREO STD_UNITS": "F",
                               "COLORFILL SKIP_LOW_VALUES": "F", "CONTOURS REGULAR_INTERVALS": "T",
                               "CONTOURS CONTOUR_INTERVAL": "10", "COLORFILL CONTOUR_INTERVAL": "10",
                               "CONTOURS SMOOTHING_FACTOR": "0"})
        fills = [r for r in records if r["kind"] == "color_fill"]
        self.assertEqual(len(fills), 1)
        corners = numpy.array(fills[0]["blob"]).reshape(-1, 3)
        self.assertGreater(len(corners), 1000)
        radius = numpy.hypot(corners[:, 0] - 500, corners[:, 1] - 500)
        self.assertLessEqual(radius.max(), 500 + 1e-6)
        # Contour lines of the density, inside the net too.
        lines = [r for r in records if r["kind"] == "polyline" and r["fields"]["line_type.colour"] != 8421504
                 and len(r["blob"]) > 3]
        self.assertTrue(lines)
        for r in lines:
            pts = numpy.array(r["blob"])
            self.assertLessEqual(numpy.hypot(pts[:, 0] - 500, pts[:, 1] - 500).max(), 500 + 1e-3)


if __name__ == "__main__":
    unittest.main()
