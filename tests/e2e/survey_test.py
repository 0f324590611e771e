"""OV2006 running the survey commands from a command file: SURVEY2XYZ on a
traverse (forward and reverse chains, a back-sight, zenith angles,
heights, a three-point panel) agrees with a python3 reduction written
apart; SURVEY_2D decodes and SURVEY_3D's scene passes xmllint with the
viewer's DTD; XY_SETUP, SHOTPOINTS, TIME_MERGE and TRISURV are checked
from the datasheet that QU2TXT exports."""
import json
import math
import os
import subprocess
import unittest

from ov_run import ProgramRun, decimal_point

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
DECODER = os.path.join(SOURCE, "tests", "plotfile", "decode_plot.py")
DTD = os.path.join(SOURCE, "app", "vistrex3d2006", "Vistrex3D2006.dtd")

# control, x, y, z | from, to, bearing, zenith, distance, hi, ht
CONTROL = [(1, 5000.0, 8000.0, 250.0)]
SHOTS = [(3, 4, 200.0, 95.0, 40.0, 1.4, 1.6),   # needs the second pass
         (1, 2, 45.0, 88.0, 120.0, 1.5, 1.5),
         (2, 3, 120.0, 90.0, 75.5, 1.5, 2.0),
         (5, 4, 10.0, 92.5, 33.0, 1.2, 1.0)]     # a back-sight onto 4


def reduce():
    """The stations from the control by two passes over the shots."""
    st = {n: (x, y, z) for n, x, y, z in CONTROL}
    for _ in range(2):
        for f, t, b, zen, d, hi, ht in SHOTS:
            i = math.radians(90 - zen)
            if f in st and t not in st:
                x, y, z = st[f]
                h = math.cos(i) * d
                st[t] = (x + h * math.sin(math.radians(b)), y + h * math.cos(math.radians(b)), z + hi + math.sin(i) * d - ht)
            elif t in st and f not in st:
                x, y, z = st[t]
                h = math.cos(-i) * d
                back = math.radians(b - 180)
                st[f] = (x + h * math.sin(back), y + h * math.cos(back), z + ht + math.sin(-i) * d - hi)
    return st


class SurveyCommands(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "survey")
        os.makedirs(self.folder)
        self.point = decimal_point()

    def path(self, name):
        return os.path.join(self.folder, name)

    def local(self, value):
        return repr(value).replace(".", self.point)

    def number(self, text):
        thousands = "." if self.point == "," else ","
        return float(text.replace(thousands, "").replace(self.point, "."))

    def run_commands(self, lines):
        # The log of an earlier run would read as this run's end.
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(self.path("survey.kcl"), "\n".join(
            ["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F", "DEFINE: GENERAL 3D_DISPLAY F"] + lines +
            ["EXIT:", ""]), timeout=120)
        self.assertEqual(rc, 0, out)
        return log

    def export(self, name):
        return ["DEFINE: QU2TXT OUTPUT_FILE " + self.path(name), "DEFINE: QU2TXT DELIMITER 3",
                "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no", "DEFINE: QU2TXT EDIT_FILE no",
                "EXECUTE: QU2TXT"]

    def table(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return [line.split("\t") for line in f.read().splitlines()]

    def test_traverse_to_xyz_plan_and_scene(self):
        rows = []
        for n, x, y, z in CONTROL:
            rows.append("\t".join([str(n), self.local(x), self.local(y), self.local(z)]))
        for f, t, b, zen, d, hi, ht in SHOTS:
            rows.append("\t".join(["", "", "", "", str(f), str(t)] + [self.local(v) for v in (b, zen, d, hi, ht)]))
        rows.append("\t" * 13 + "\t".join(["1", "2", "3"]))
        with open(self.path("traverse.atd"), "w", newline="") as f:
            f.write("\r\n".join(rows) + "\r\n")
        settings = ["DEFINE: SURVEY NORMAL_INCLINATION F", "DEFINE: SURVEY INCLUDE_INSTRUMENT_HEIGHT T",
                    "DEFINE: SURVEY INCLUDE_TARGET_HEIGHT T", "DEFINE: SURVEY MANUAL_DECIMALS T",
                    "DEFINE: SURVEY XY_DECIMALS 6", "DEFINE: SURVEY Z_DECIMALS 6"]
        log = self.run_commands(settings + [
            "DATASHEET: " + self.path("traverse.atd"),
            "DEFINE: GENERAL 2D_OUTPUT " + self.path("plan.vs6"), "EXECUTE: SURVEY_2D",
            "DEFINE: GENERAL 3D_OUTPUT " + self.path("scene.xml"), "EXECUTE: SURVEY_3D",
            "EXECUTE: SURVEY2XYZ"] + self.export("xyz.txt"))
        want = reduce()
        out = [r for r in self.table("xyz.txt") if r and r[0].strip()]
        self.assertEqual(len(out), 5, log)
        for r in out:
            n = int(self.number(r[0]))
            for k in range(3):
                self.assertAlmostEqual(self.number(r[2 + k]), want[n][k], delta=1e-6, msg="station %d" % n)
        done = subprocess.run(["/usr/bin/python3", DECODER, self.path("plan.vs6")], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = [r for r in json.loads(done.stdout)["records"] if r.get("kind") == "line"]
        self.assertEqual(len(lines), 4, "one traverse line a solved shot")
        done = subprocess.run(["xmllint", "--noout", "--nonet", "--dtdvalid", DTD, self.path("scene.xml")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(done.returncode, 0, done.stdout.decode(errors="replace"))

    def test_station_grid_shotpoints_time_merge_and_triangulation(self):
        self.run_commands([
            "DEFINE: XY_SETUP X_MINIMUM 0", "DEFINE: XY_SETUP X_MAXIMUM 20", "DEFINE: XY_SETUP X_SPACING 10",
            "DEFINE: XY_SETUP Y_MINIMUM 0", "DEFINE: XY_SETUP Y_MAXIMUM 20", "DEFINE: XY_SETUP Y_SPACING 10",
            "DEFINE: XY_SETUP ORDER 9", "DEFINE: XY_SETUP DECIMALS 1", "EXECUTE: XY_SETUP"] + self.export("grid.txt"))
        got = [(self.number(r[0]), self.number(r[1])) for r in self.table("grid.txt")[:9]]
        self.assertEqual(got, [(0, 0), (0, 10), (0, 20), (10, 20), (10, 10), (10, 0), (20, 0), (20, 10), (20, 20)])

        self.run_commands([
            "DEFINE: SHOTPOINTS X1 100", "DEFINE: SHOTPOINTS Y1 200", "DEFINE: SHOTPOINTS X2 400",
            "DEFINE: SHOTPOINTS Y2 600", "DEFINE: SHOTPOINTS START_ROW 1", "DEFINE: SHOTPOINTS END_ROW 11",
            "DEFINE: SHOTPOINTS DECIMALS 3", "EXECUTE: SHOTPOINTS"] + self.export("shots.txt"))
        got = [(self.number(r[0]), self.number(r[1])) for r in self.table("shots.txt")[:11]]
        for k, (x, y) in enumerate(got):
            self.assertAlmostEqual(x, 100 + 30 * k, delta=1e-3)
            self.assertAlmostEqual(y, 200 + 40 * k, delta=1e-3)

        # The fix file is a file: its numbers have the decimal point in
        # every locale.
        with open(self.path("fixes.txt"), "w", newline="") as f:
            f.write("GPS\r\n</HEADER>\r\n11:00:00\t0.0\t0\r\n11:01:00\t120.5\t60\r\n")
        with open(self.path("readings.atd"), "w", newline="") as f:
            f.write("10:00:30\r\n10:00:00\r\n12:00:00\r\n")
        self.run_commands([
            "DATASHEET: " + self.path("readings.atd"), "DEFINE: TIME_MERGE TIME_COORD_FILE " + self.path("fixes.txt"),
            "DEFINE: TIME_MERGE TIME_COLUMN 1", "DEFINE: TIME_MERGE X_COLUMN 2", "DEFINE: TIME_MERGE Y_COLUMN 3",
            "DEFINE: TIME_MERGE DECIMALS 3", "DEFINE: TIME_MERGE HOUR_OFFSET 1", "EXECUTE: TIME_MERGE"] +
            self.export("merged.txt"))
        merged = self.table("merged.txt")
        self.assertAlmostEqual(self.number(merged[0][1]), 60.25, delta=1e-9)
        self.assertAlmostEqual(self.number(merged[0][2]), 30, delta=1e-9)
        self.assertAlmostEqual(self.number(merged[1][1]), 0, delta=1e-9)
        self.assertEqual(merged[2][1].strip(), "", "after the last fix")

        with open(self.path("sights.atd"), "w", newline="") as f:
            f.write("A\t0\t0\t100\r\nB\t100\t0\t100\r\nP\t\t\t\t2\tA\t225\t0\tB\t135\t0\r\n")
        self.run_commands([
            "DATASHEET: " + self.path("sights.atd"), "DEFINE: TRISURV DECIMALS 4", "EXECUTE: TRISURV"] +
            self.export("sights.txt"))
        p = self.table("sights.txt")[2]
        self.assertAlmostEqual(self.number(p[1]), 50, delta=1e-4)
        self.assertAlmostEqual(self.number(p[2]), 50, delta=1e-4)
        self.assertAlmostEqual(self.number(p[3]), 100, delta=1e-4)


if __name__ == "__main__":
    unittest.main()
