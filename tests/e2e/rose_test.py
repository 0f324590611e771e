"""OV2006 running ROSE from a command file (rose.kcl, /HIDE) over datasheet
fixtures: strikes (plain numbers, a quadrant bearing, 360, a reading on a
sector boundary) in a frequency diagram, then end-point pairs in a
length-weighted bidirectional one. The plot is read back by the outside plot
decoder (tests/plotfile/decode_plot.py): the petal radii are 500 times each
sector's share over the largest share as numpy bins the same readings, and
the legend's Population, Vector Mean and R-mag equal a numpy computation
with the same degree factor.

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
FACTOR = 0.01745329


class RoseCommand(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "rose")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","

    def path(self, name):
        return os.path.join(self.folder, name)

    def number(self, text):
        return float(text.split(" ")[0].replace(self.grouping, "").replace(self.point, "."))

    def write_sheet(self, name, rows):
        with open(self.path(name), "w", newline="") as f:
            f.write("".join("\t".join(row) + "\r\n" for row in rows))
        return self.path(name)

    def rose(self, sheet, settings):
        plot = self.path("rose.vs6")
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        values = {"GENERAL 2D_OUTPUT": plot, "GENERAL 2D_DISPLAY": "F", "ROSE PLOT_LEGEND": "T",
                  "ROSE PLOT_TITLE": "T", "ROSE TITLE": "Joints"}
        values.update(settings)
        lines = ["DATASHEET: " + sheet] + ["DEFINE: %s %s" % kv for kv in values.items()]
        text = "\n".join(lines + ["EXECUTE: ROSE", "EXIT:", ""])
        rc, out, _ = self.run_.run_command_file(self.path("rose.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    @staticmethod
    def petals(records, width):
        """The sector (1-based) and outer radius of every petal."""
        out = {}
        for r in records:
            if r["kind"] != "polyfill":
                continue
            pts = numpy.array(r["blob"]) - 500.0
            radius = numpy.hypot(pts[:, 0], pts[:, 1]).max()
            # The bearing of the petal's middle, clockwise from north.
            far = pts[numpy.hypot(pts[:, 0], pts[:, 1]) > radius * 0.99]
            bearing = math.degrees(math.atan2(far[:, 0].mean(), far[:, 1].mean())) % 360
            out[int(bearing // width) + 1] = radius
        return out

    def legend(self, records):
        tables = [r for r in records if r["kind"] == "text_table"]
        self.assertEqual(len(tables), 1)
        return dict(tables[0]["blob"])

    @staticmethod
    def expected_petals(azimuths, weights, width, bidirectional):
        sectors = numpy.zeros(360 // width + 1)
        for a, w in zip(azimuths, weights):
            sectors[int(a // width) + 1] += w
            if bidirectional:
                sectors[int((a + 180) // width) + 1] += w
        fractions = sectors / sum(weights)
        return {k: 500 * f / fractions.max() for k, f in enumerate(fractions) if f > 0}

    def test_strikes_in_a_frequency_diagram(self):
        strikes = ["10", "30", "30", "360", "45", "200", "95", "N30E", "33", "", "170", "355"]
        sheet = self.write_sheet("strikes.atd", [[s] for s in strikes])
        records = self.rose(sheet, {"ROSE ENDPOINT_BASED": "F", "ROSE STRIKE_COLUMN": "1", "ROSE CELL_WIDTH": "10",
                                    "ROSE FREQUENCY_DIAGRAM": "T", "ROSE FULL_DIAGRAM": "T",
                                    "ROSE BIDIRECTIONAL": "F", "ROSE MINIMUM_RADIUS": "0"})
        # numpy's reading: 360 is north, N30E is 30; the empty row is left out.
        azimuths = numpy.array([10, 30, 30, 0, 45, 200, 95, 30, 33, 170, 355], dtype=float)
        counts, _ = numpy.histogram(azimuths, bins=numpy.arange(0, 370, 10))
        fractions = counts / counts.sum()
        expected = {k + 1: 500 * f / fractions.max() for k, f in enumerate(fractions) if f > 0}
        got = self.petals(records, 10)
        self.assertEqual(sorted(got), sorted(expected))
        for k in expected:
            self.assertAlmostEqual(got[k], expected[k], delta=0.01, msg=k)
        rows = self.legend(records)
        self.assertEqual(rows["Population:"], "11")
        c, s = numpy.cos(azimuths * FACTOR).sum(), numpy.sin(azimuths * FACTOR).sum()
        mean = math.acos(c / math.hypot(c, s))
        if s < 0:
            mean = 2 * math.pi - mean
        self.assertAlmostEqual(self.number(rows["Vector Mean:"]), mean / FACTOR, delta=0.006)
        self.assertAlmostEqual(self.number(rows["R-mag:"]), math.hypot(c, s) / len(azimuths), delta=0.006)
        self.assertTrue(any(r["kind"] == "text" and r["fields"]["text"] == "Joints" for r in records))

    def test_end_points_in_a_bidirectional_length_diagram(self):
        pairs = [(0, 0, 3, 3), (0, 0, 0, -2), (5, 5, 2, 2), (1, 1, 1 + 4 * math.sin(math.radians(100)),
                 1 + 4 * math.cos(math.radians(100))), (0, 0, -1, 0.5)]
        rows = [["%.6f" % v for v in p] for p in pairs]
        rows = [[c.replace(".", self.point) for c in r] for r in rows]
        rows.insert(2, ["a", "0", "1", "1"])  # not a pair of points
        sheet = self.write_sheet("segments.atd", rows)
        records = self.rose(sheet, {"ROSE ENDPOINT_BASED": "T", "ROSE X1_COLUMN": "1", "ROSE Y1_COLUMN": "2",
                                    "ROSE X2_COLUMN": "3", "ROSE Y2_COLUMN": "4", "ROSE CELL_WIDTH": "30",
                                    "ROSE FREQUENCY_DIAGRAM": "F", "ROSE FULL_DIAGRAM": "T",
                                    "ROSE BIDIRECTIONAL": "T", "ROSE MINIMUM_RADIUS": "0"})
        azimuths, lengths = [], []
        for x1, y1, x2, y2 in pairs:
            a = round(math.degrees(math.atan2(x2 - x1, y2 - y1)) % 360)
            if a > 180:
                a -= 180
            if a >= 180:
                a -= 180
            azimuths.append(a)
            lengths.append(math.hypot(x2 - x1, y2 - y1))
        expected = self.expected_petals(azimuths, lengths, 30, True)
        got = self.petals(records, 30)
        self.assertEqual(sorted(got), sorted(expected))
        for k in expected:
            self.assertAlmostEqual(got[k], expected[k], delta=0.01, msg=k)
        a = numpy.array(azimuths, dtype=float) * FACTOR
        w = numpy.array(lengths)
        c, s = (w * numpy.cos(a)).sum(), (w * numpy.sin(a)).sum()
        mean = math.acos(c / math.hypot(c, s))
        if s < 0:
            mean = 2 * math.pi - mean
        mean /= FACTOR
        if 90 < mean < 180:
            mean += 180
        if 180 < mean < 270:
            mean -= 180
        if mean > 180:
            mean -= 180
        legend = self.legend(records)
        self.assertEqual(legend["Calculation Method:"], "Length")
        self.assertEqual(legend["Data Type:"], "Bidirectional")
        self.assertAlmostEqual(self.number(legend["Vector Mean:"]), mean, delta=0.006)
        self.assertAlmostEqual(self.number(legend["R-mag:"]), math.hypot(c, s) / w.sum(), delta=0.006)


if __name__ == "__main__":
    unittest.main()
