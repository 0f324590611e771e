"""OV2006 running utility commands from a command file (/HIDE): the
deviated borehole survey and the DXF line import written into the
datasheet and exported with QU2TXT, the stations checked against their
own coordinates and the segments against those ezdxf reads from its own
drawing; and a
starburst map written as the batch plot file, read back by the outside
plot decoder (tests/plotfile/decode_plot.py).

Runs under /usr/bin/python3, the interpreter that ezdxf serves."""
import json
import math
import os
import subprocess
import unittest

import ezdxf

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")


class UtilityRunners(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Work")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","

    def path(self, name):
        return os.path.join(self.folder, name)

    def number(self, text):
        return float(text.replace(self.grouping, "").replace(self.point, "."))

    def run_commands(self, lines):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        rc, out, log_text = self.run_.run_command_file(self.path("run.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log_text

    @staticmethod
    def define(section, keys):
        return ["DEFINE: %s %s %s" % (section, k, v) for k, v in keys.items()]

    def test_survey_stations_and_dxf_segments_in_the_datasheet(self):
        doc = ezdxf.new("R12")
        msp = doc.modelspace()
        msp.add_line((1.5, 2.25), (-3.125, 4))
        msp.add_polyline2d([(0, 0), (10, 0.5), (10, 20)])
        dxf = self.path("lines.dxf")
        doc.saveas(dxf)
        want_segments = []
        for e in ezdxf.readfile(dxf).modelspace():
            if e.dxftype() == "LINE":
                want_segments.append((e.dxf.start[0], e.dxf.start[1], e.dxf.end[0], e.dxf.end[1]))
            elif e.dxftype() == "POLYLINE":
                p = [v.dxf.location for v in e.vertices]
                want_segments += [(a[0], a[1], b[0], b[1]) for a, b in zip(p, p[1:])]
        export = self.path("sheet.txt")
        # The survey table is the installation's sample (TABLES is not set
        # from command files).
        lines = self.define("BOREHOLE_SURVEY", {"COLLAR_X": 1000, "COLLAR_Y": 2000, "COLLAR_Z": 500,
                                                 "TOTAL_DEPTH": 25, "INCREMENT": 10, "SAVE_DATA": "T",
                                                 "DECIMALS": 4, "CREATE_DIAGRAM": "F", "ORIENTATION": 1,
                                                 "WIDTH": 1})
        lines += ["EXECUTE: BOREHOLE_SURVEY"]
        lines += self.define("DXF2LINES", {"FILE_NAME": dxf, "X1_COLUMN": 10, "Y1_COLUMN": 11, "X2_COLUMN": 12,
                                           "Y2_COLUMN": 13})
        lines += ["EXECUTE: IMPORT_DXFLIN"]
        lines += self.define("QU2TXT", {"OUTPUT_FILE": export, "DELIMITER": 3, "EXPORT_TITLES": "yes",
                                        "REMOVE_COMMAS": "no", "EDIT_FILE": "no"})
        lines += ["EXECUTE: QU2TXT"]
        self.run_commands(lines)
        with open(export, encoding="utf-8") as f:
            rows = [line.rstrip("\r\n").split("\t") for line in f]
        self.assertEqual(rows[0][:8], ["Depth", "X", "Y", "Z", "H-Distance", "True Depth", "Bearing", "Inclination"])
        # Stations every 10 m from the collar down to the last multiple not
        # beyond the total depth of 25 m; the horizontal distance and the
        # true depth agree with the X, Y and Z written beside them, and each
        # step along the hole is as long as the depth step.
        depths = [0, 10, 20]
        previous = None
        for r, d in enumerate(depths, start=1):
            depth, x, y, z, h, true_depth = [self.number(t) for t in rows[r][:6]]
            self.assertEqual(depth, d)
            self.assertAlmostEqual(h, math.hypot(x - 1000, y - 2000), places=3)
            self.assertAlmostEqual(true_depth, 500 - z, places=3)
            if previous is None:
                self.assertEqual((x, y, z), (1000, 2000, 500))
            else:
                step = math.dist((x, y, z), previous[1:])
                self.assertAlmostEqual(step, d - previous[0], delta=0.01 * (d - previous[0]))
            previous = (d, x, y, z)
        self.assertEqual(len(rows), len(depths) + 1)
        got_segments = [tuple(self.number(t) for t in rows[r][9:13]) for r in range(1, len(want_segments) + 1)]
        self.assertEqual(got_segments, want_segments)

    def test_a_starburst_map_in_the_batch_plot_file(self):
        # Extent (0, 0) to (30, 40): 1 % of the diagonal is 0.5.
        with open(self.path("points.atd"), "w", newline="") as f:
            f.write("0\t0\t1\t1\t1\r\n30\t40\t2\t4\t9\r\n")
        plot = self.path("burst.vs6")
        keys = {"X_COLUMN": 1, "Y_COLUMN": 2, "PLOT_LABELS": "F", "RADIAL_LABELS": "F",
                "LABEL_FONT": "Arial/2/Black/90", "LABEL_OFFSET": 0, "INNER_RADIUS": 10, "AUTOSCALE": "T",
                "MAX_RADIUS": 20, "SYMBOL_INDEX": "F", "INDEX_X_OFFSET": 0, "INDEX_Y_OFFSET": 0}
        for i in range(1, 10):
            keys.update({"C%d_COLUMN" % i: i + 2, "PLOT_C%d" % i: "T" if i <= 3 else "F",
                         "C%d_COLOR" % i: 100 + i, "C%d_SCALER" % i: 1})
        lines = ["DATASHEET: " + self.path("points.atd"), "DEFINE: GENERAL 2D_OUTPUT " + plot,
                 "DEFINE: MAP_BORDER PLOT_BORDER F"] + self.define("BURSTMAP", keys) + ["EXECUTE: BURSTMAP"]
        self.run_commands(lines)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        fills = [r for r in decoded["records"] if r["type"] == 36]
        self.assertEqual(len(fills), 6)
        # The second row's sectors reach from the inner radius 5 to 5 + 10
        # (every value is its slot's maximum), 120 degrees each.
        for k, record in enumerate(fills[3:]):
            self.assertEqual(record["fields"]["fill_colour"], 101 + k)
            radii = [math.hypot(x - 30, y - 40) for x, y in record["blob"]]
            self.assertAlmostEqual(max(radii), 15, places=9)
            self.assertAlmostEqual(min(radii), 5, places=9)
            x, y = record["blob"][0]
            self.assertAlmostEqual(math.degrees(math.atan2(x - 30, y - 40)) % 360, 120 * k, places=6)


if __name__ == "__main__":
    unittest.main()
