"""OV2006 running the water-chemistry commands and the hydrograph from a
command file: IONBAL and TDS recomputed by python3 from the datasheet that
QU2TXT exports, the Piper symbols where a ternary formula written here
puts them, one Stiff polygon per sample across the pages, and the
hydrograph's date ticks at the days python3's datetime counts from 30
December 1899."""
import datetime
import json
import math
import os
import subprocess
import unittest

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
DECODER = os.path.join(HERE, "..", "plotfile", "decode_plot.py")

FACTORS = [0.0435, 0.02558, 0.0499, 0.08229, 0.02821, 0.01639, 0.03333, 0.02082]
# 25 samples: Na, K, Ca, Mg, Cl, HCO3, CO3, SO4 in whole mg/L (whole, so
# that no locale reads them differently).
SAMPLES = [[20 + 7 * i, 2 + i % 5, 30 + 3 * i, 10 + 2 * (i % 7), 25 + 5 * i, 100 + 4 * i, i % 3, 40 + 6 * (i % 9)]
           for i in range(25)]
BLANK_AFTER = {4, 11, 17}  # a blank row after these samples
RISE = math.sqrt(3) / 2


def ternary(b, c, d):
    t = b + c + d
    return (0.5, 0.5) if t == 0 else ((b + d / 2) / t, 0.866 * d / t)


def diamond(cx, cy, ax, ay):
    s = (ax + 1 - cx) + (ay - cy) / (2 * RISE)
    return cx + s / 2 + 0.1, cy + RISE * s + 0.175


class WaterCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "water")
        os.makedirs(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def decode(self, plot):
        done = subprocess.run(["/usr/bin/python3", DECODER, plot], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        decoded = json.loads(done.stdout)
        self.assertIsNone(decoded["error"])
        return decoded["records"]

    def write_sheets(self):
        lines = []
        for i, ions in enumerate(SAMPLES):
            lines.append("\t".join(["W%d" % (i + 1), "5/Red"] + [str(v) for v in ions]))
            if i in BLANK_AFTER:
                lines.append("")
        with open(self.path("water.atd"), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
        start = datetime.datetime(2021, 3, 1, 6, 0)
        self.levels = [(start + datetime.timedelta(days=k, hours=3 * (k % 4)), 100 + 10 * math.sin(k / 3))
                       for k in range(40)]
        with open(self.path("levels.atd"), "w", newline="") as f:
            f.write("\r\n".join("%s\t%d" % (when.strftime("%Y-%m-%dT%H:%M:%S"), round(level))
                                for when, level in self.levels) + "\r\n")

    def test_chemistry_and_hydrograph(self):
        self.write_sheets()
        table = self.path("water.txt")
        lines = [
            "DEFINE: GENERAL 2D_DISPLAY F",
            "DATASHEET: " + self.path("water.atd"),
            "EXECUTE: IONBAL", "EXECUTE: TDS",
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("piper.vs6"),
            "DEFINE: PIPER PLOT_INDEX F",
            "EXECUTE: PIPER",
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("stiff.vs6"),
            "DEFINE: STIFF POLYGONS_PER_PAGE 10",
            "EXECUTE: STIFF",
            "DEFINE: QU2TXT OUTPUT_FILE " + table, "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no", "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT",
            "DATASHEET: " + self.path("levels.atd"),
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("hydrograph.vs6"),
            "DEFINE: HYDROGRAPH DATE_COLUMN 1", "DEFINE: HYDROGRAPH D1_COLUMN 2", "DEFINE: HYDROGRAPH D2_COLUMN 3",
            "DEFINE: HYDROGRAPH TICK_STYLE 4", "DEFINE: HYDROGRAPH TICK_INTERVAL 1",
            "DEFINE: HYDROGRAPH LABEL_STYLE 4", "DEFINE: HYDROGRAPH LABEL_INTERVAL 7",
            "DEFINE: HYDROGRAPH WIDTH 10", "DEFINE: HYDROGRAPH HEIGHT 5",
            "EXECUTE: HYDROGRAPH",
            "EXIT:", ""]
        rc, out, log = self.run_.run_command_file(self.path("water.kcl"), "\n".join(lines), timeout=120)
        self.assertEqual(rc, 0, out)
        point = decimal_point()
        thousands = "." if point == "," else ","

        def number(text):
            return float(text.replace(thousands, "").replace(point, "."))

        # IONBAL (column 19) and TDS (column 20) beside the factors.
        with open(table, encoding="utf-8") as f:
            rows = [line.split("\t") for line in f.read().splitlines()]
        samples = [r for r in rows if any(cell.strip() for cell in r[:10])]
        self.assertEqual(len(samples), 25, log)
        for ions, row in zip(SAMPLES, samples):
            meq = [v * f for v, f in zip(ions, FACTORS)]
            c, a = sum(meq[:4]), sum(meq[4:])
            self.assertAlmostEqual(number(row[18]), round((c - a) / (c + a) * 100, 1), places=6)
            self.assertAlmostEqual(number(row[19]), float(sum(ions)), places=6)

        # Piper: three symbols a sample, in sample order.
        symbols = [(r["fields"]["x"], r["fields"]["y"]) for r in self.decode(self.path("piper.vs6"))
                   if r.get("kind") == "symbol"]
        self.assertEqual(len(symbols), 75)
        for k, ions in enumerate(SAMPLES):
            meq = [v * f for v, f in zip(ions, FACTORS)]
            cx, cy = ternary(meq[0] + meq[1], meq[2], meq[3])
            ax, ay = ternary(meq[4], meq[5] + meq[6], meq[7])
            expected = [(cx, cy), (ax + 1.2, ay), diamond(cx, cy, ax, ay)]
            for got, want in zip(symbols[3 * k:3 * k + 3], expected):
                self.assertAlmostEqual(got[0], want[0], delta=1e-9)
                self.assertAlmostEqual(got[1], want[1], delta=1e-9)

        # Stiff: pages of 10, 10 and 5 polygons, blank rows among the samples.
        pages = [self.path(name) for name in ("stiff.vs6", "stiff_2.vs6", "stiff_3.vs6")]
        counts = [sum(1 for r in self.decode(p) if r.get("kind") == "polyfill") for p in pages]
        self.assertEqual(counts, [10, 10, 5], log)

        # Hydrograph: date ticks (default-type lines from y 0 down) at every
        # midnight within the widened dates.
        zero = datetime.datetime(1899, 12, 30)
        days = [(when - zero) / datetime.timedelta(days=1) for when, _ in self.levels]
        d0, d1 = min(days), max(days)
        for _ in range(2):
            by = (d1 - d0) * 0.01
            d0, d1 = d0 - by, d1 + by
        expected = [(c - d0) / (d1 - d0) * 10 for c in range(math.ceil(d0), math.ceil(d1))]
        ticks = [r["fields"]["x1"] for r in self.decode(self.path("hydrograph.vs6"))
                 if r.get("kind") == "line" and r["fields"]["y1"] == 0 and r["fields"]["y2"] < 0]
        self.assertEqual(len(ticks), len(expected), log)
        for got, want in zip(ticks, expected):
            self.assertAlmostEqual(got, want, delta=1e-9)


if __name__ == "__main__":
    unittest.main()
