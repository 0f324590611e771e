"""IDATA_EXPORT and PDATA_EXPORT in command-file runs on the shared fixture
project (tests/data/projects/fixture_project.kcl): reports with TAB and
comma delimiters, titles, both interval ends, each resampler, windows and
cutoffs, and the datasheet written out by QU2TXT; once under C.UTF-8 and
once under de_DE.UTF-8. Python's csv module reads every file, and the
values are worked out again here from the rows of the project database
read with sqlite3."""
import csv
import math
import os
import sqlite3
import unittest

from ov_run import CommandFileLog, ProgramRun, require_locale

SOURCE = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")
DECIMALS = 12


class Hole:
    def __init__(self, row):
        self.id, self.name, self.easting, self.northing, self.elevation, self.total_depth, self.enabled, \
            self.orientation = row
        self.azimuth, self.inclination = 0.0, -90.0

    def position(self, depth):
        if self.orientation == 1:
            return self.easting, self.northing, self.elevation - depth
        a, i = math.radians(self.azimuth), math.radians(self.inclination)
        h = depth * math.cos(i)
        return self.easting + h * math.sin(a), self.northing + h * math.cos(a), self.elevation + depth * math.sin(i)


def samples(total_depth, interval):
    out, n = [], 0
    while interval / 2 + n * interval <= total_depth:
        out.append(interval / 2 + n * interval)
        n += 1
    return out


def weighted(sources, p):
    """sources: (depth, value); weights 1/d^2 with a d^2 of 0 as 1e-6."""
    num = den = 0.0
    for depth, value in sources:
        d2 = (p - depth) ** 2 or 1e-6
        num += value / d2
        den += 1 / d2
    return num / den


class Tracks(CommandFileLog, unittest.TestCase):
    def fresh_run(self, **env):
        """A program run in a HOME of its own, with the locale variables."""
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.run_.extra_env.update(env)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "fixture")
        os.makedirs(self.project)

    def out(self, name):
        return os.path.join(self.project, name)

    def run_tracks(self, lines):
        if os.path.exists(self.log):
            os.remove(self.log)
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        path = os.path.join(self.runs, "tracks.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(fixture + lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run()
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        return self.log_lines()

    # ---- the database, read here ----

    def holes(self):
        db = sqlite3.connect(os.path.join(self.project, "fixture.sqlite"))
        self.addCleanup(db.close)
        holes = [Hole(r) for r in db.execute(
            "SELECT BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation FROM Location "
            "ORDER BY Name COLLATE NOCASE")]
        for hole in holes:
            for azimuth, inclination in db.execute(
                    "SELECT Azimuth, Inclination FROM Orientation WHERE BhId = ?", (hole.id,)):
                hole.azimuth, hole.inclination = azimuth, inclination
            hole.intervals = list(db.execute(
                "SELECT Depth1, Depth2, Value FROM Interval WHERE BhId = ? AND IntervalTypeId = 1 AND Value IS NOT "
                "NULL ORDER BY Depth1, Depth2", (hole.id,)))
            hole.points = list(db.execute(
                "SELECT Depth, Value FROM Point WHERE BhId = ? AND PointTypeId = 1 AND Value IS NOT NULL "
                "ORDER BY Depth", (hole.id,)))
        return holes

    def hole(self, name):
        return next(h for h in self.holes() if h.name == name)

    # ---- the files, read with csv ----

    def read_report(self, name, delimiter):
        with open(self.out(name), newline="", encoding="ascii") as f:
            text = f.read()
        self.assertTrue(text.endswith("\r\n"), text[-20:])
        self.assertNotIn("\r\n\r\n", text)
        with open(self.out(name), newline="", encoding="ascii") as f:
            return list(csv.reader(f, delimiter=delimiter))

    def expect_rows(self, rows, want, exact_columns, tolerance=1e-9):
        self.assertEqual(len(rows), len(want), rows)
        for got, expected in zip(rows, want):
            self.assertEqual(len(got), len(expected), got)
            for n, (text, value) in enumerate(zip(got, expected)):
                if n in exact_columns:
                    self.assertEqual(text, "%.*f" % (DECIMALS, value), got)
                else:
                    self.assertAlmostEqual(float(text), value, delta=tolerance, msg=got)

    def commands(self):
        i = ["DEFINE: IDATA_EXPORT TRACK 1", "DEFINE: IDATA_EXPORT DECIMALS %d" % DECIMALS,
             "DEFINE: IDATA_EXPORT EDIT_FILE F", "DEFINE: IDATA_EXPORT OUTPUT_TYPE 2"]
        p = ["DEFINE: PDATA_EXPORT TRACK 1", "DEFINE: PDATA_EXPORT DECIMALS %d" % DECIMALS,
             "DEFINE: PDATA_EXPORT EDIT_FILE F", "DEFINE: PDATA_EXPORT OUTPUT_TYPE 2"]
        return ["DEFINE: LOG_OPS AUTOMATIC_RESOLUTION F", "DEFINE: LOG_OPS RESOLUTION 1"] + i + p + [
            # Every enabled hole's interval mids, TAB, titles.
            "DEFINE: IDATA_EXPORT DELIMITER 9", "DEFINE: IDATA_EXPORT INCLUDE_TITLES T",
            "DEFINE: IDATA_EXPORT REPORT_NAME " + self.out("mids.txt"), "EXECUTE: IDATA_EXPORT",
            # One hole named in another case, both ends, weighted samples, comma.
            "DEFINE: IDATA_EXPORT SINGLE_LOG T", "DEFINE: IDATA_EXPORT LOG_NAME bh-1",
            "DEFINE: IDATA_EXPORT VERBOSE T", "DEFINE: IDATA_EXPORT DELIMITER 44",
            "DEFINE: IDATA_EXPORT RESAMPLE T", "DEFINE: IDATA_EXPORT RESAMPLE_INTERVAL 10",
            "DEFINE: IDATA_EXPORT WEIGHTED_AVERAGE T",
            "DEFINE: IDATA_EXPORT REPORT_NAME " + self.out("weighted.csv"), "EXECUTE: IDATA_EXPORT",
            # Containing samples of BH-2 through a Z window and both cutoffs,
            # no titles.
            "DEFINE: IDATA_EXPORT LOG_NAME Bh-2", "DEFINE: IDATA_EXPORT VERBOSE F",
            "DEFINE: IDATA_EXPORT WEIGHTED_AVERAGE F", "DEFINE: IDATA_EXPORT INCLUDE_TITLES F",
            "DEFINE: IDATA_EXPORT FILTER_DATA T", "DEFINE: IDATA_EXPORT FILTER_Z T",
            "DEFINE: IDATA_EXPORT Z_MIN_FILTER 170", "DEFINE: IDATA_EXPORT Z_MAX_FILTER 230",
            "DEFINE: IDATA_EXPORT TRUNCATE_DATA T", "DEFINE: IDATA_EXPORT MINIMUM_FILTER T",
            "DEFINE: IDATA_EXPORT MINIMUM_CUTOFF 1", "DEFINE: IDATA_EXPORT MINIMUM_REPLACEMENT 0.5",
            "DEFINE: IDATA_EXPORT MAXIMUM_FILTER T", "DEFINE: IDATA_EXPORT MAXIMUM_CUTOFF 1.9",
            "DEFINE: IDATA_EXPORT MAXIMUM_REPLACEMENT 9",
            "DEFINE: IDATA_EXPORT REPORT_NAME " + self.out("containing.csv"), "EXECUTE: IDATA_EXPORT",
            # Every enabled hole's points, TAB, titles.
            "DEFINE: PDATA_EXPORT DELIMITER 9", "DEFINE: PDATA_EXPORT INCLUDE_TITLES T",
            "DEFINE: PDATA_EXPORT REPORT_NAME " + self.out("points.txt"), "EXECUTE: PDATA_EXPORT",
            # Nearest samples of BH-3.
            "DEFINE: PDATA_EXPORT SINGLE_LOG T", "DEFINE: PDATA_EXPORT LOG_NAME bh-3",
            "DEFINE: PDATA_EXPORT RESAMPLE T", "DEFINE: PDATA_EXPORT RESAMPLE_INTERVAL 20",
            "DEFINE: PDATA_EXPORT DELIMITER 44",
            "DEFINE: PDATA_EXPORT REPORT_NAME " + self.out("nearest.csv"), "EXECUTE: PDATA_EXPORT",
            # Weighted samples of every enabled hole through a value window
            # (tested before the cutoff) and the minimum cutoff.
            "DEFINE: PDATA_EXPORT SINGLE_LOG F", "DEFINE: PDATA_EXPORT WEIGHTED_AVERAGE T",
            "DEFINE: PDATA_EXPORT RESAMPLE_INTERVAL 10", "DEFINE: PDATA_EXPORT FILTER_DATA T",
            "DEFINE: PDATA_EXPORT FILTER_G T", "DEFINE: PDATA_EXPORT G_MIN_FILTER 11",
            "DEFINE: PDATA_EXPORT G_MAX_FILTER 25", "DEFINE: PDATA_EXPORT TRUNCATE_DATA T",
            "DEFINE: PDATA_EXPORT MINIMUM_FILTER T", "DEFINE: PDATA_EXPORT MINIMUM_CUTOFF 15",
            "DEFINE: PDATA_EXPORT MINIMUM_REPLACEMENT -1",
            "DEFINE: PDATA_EXPORT REPORT_NAME " + self.out("pweighted.csv"), "EXECUTE: PDATA_EXPORT",
            # The datasheet, written out by QU2TXT (TAB, titles).
            "DEFINE: QU2TXT DELIMITER 3", "DEFINE: QU2TXT EXPORT_TITLES T", "DEFINE: QU2TXT REMOVE_COMMAS F",
            "DEFINE: QU2TXT EDIT_FILE F",
            "DEFINE: IDATA_EXPORT SINGLE_LOG F", "DEFINE: IDATA_EXPORT RESAMPLE F",
            "DEFINE: IDATA_EXPORT FILTER_DATA F", "DEFINE: IDATA_EXPORT TRUNCATE_DATA F",
            "DEFINE: IDATA_EXPORT DECIMALS 3", "DEFINE: IDATA_EXPORT OUTPUT_TYPE 1", "EXECUTE: IDATA_EXPORT",
            "DEFINE: QU2TXT OUTPUT_FILE " + self.out("sheet_idata.txt"), "EXECUTE: QU2TXT",
            "DEFINE: PDATA_EXPORT RESAMPLE F", "DEFINE: PDATA_EXPORT FILTER_DATA F",
            "DEFINE: PDATA_EXPORT TRUNCATE_DATA F", "DEFINE: PDATA_EXPORT DECIMALS 2",
            "DEFINE: PDATA_EXPORT OUTPUT_TYPE 1", "EXECUTE: PDATA_EXPORT",
            "DEFINE: QU2TXT OUTPUT_FILE " + self.out("sheet_pdata.txt"), "EXECUTE: QU2TXT",
        ]

    def check_run(self, decimal, group):
        lines = self.run_tracks(self.commands())
        self.assertEqual(sum('<<KCL>>Executing "IDATA_EXPORT" ... ' == line for line in lines), 4, lines)
        self.assertFalse([line for line in lines if "Error" in line or "not available" in line], lines)
        holes = self.holes()
        enabled = [h for h in holes if h.enabled]
        self.assertIn("BH-7", [h.name for h in holes if not h.enabled])

        # Interval mids of every enabled hole; vertical holes exactly.
        rows = self.read_report("mids.txt", "\t")
        self.assertEqual(rows[0], ["X", "Y", "Z", "G"])
        want, exact = [], []
        for h in enabled:
            for d1, d2, g in h.intervals:
                a, b = h.position(d1), h.position(d2)
                want.append(((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, g))
                exact.append(h.orientation == 1)
        self.assertEqual(len(rows) - 1, len(want))
        for row, w, e in zip(rows[1:], want, exact):
            self.expect_rows([row], [w], {0, 1, 2, 3} if e else {3}, tolerance=1e-6)

        # BH-1 found as "bh-1": both ends of weighted samples every 10.
        rows = self.read_report("weighted.csv", ",")
        self.assertEqual(rows[0], ["X1", "Y1", "Z1", "X2", "Y2", "Z2", "G"])
        h = self.hole("BH-1")
        mids = [((d1 + d2) / 2, g) for d1, d2, g in h.intervals]
        want = [h.position(p - 5) + h.position(p + 5) + (weighted(mids, p),) for p in samples(h.total_depth, 10)]
        self.assertEqual([w[2] for w in want], [250.0, 240.0, 230.0, 220.0, 210.0, 200.0])
        self.expect_rows(rows[1:], want, {0, 1, 2, 3, 4, 5})

        # BH-2: the containing interval's value, Z window 170 to 230 (both
        # ends kept), then the cutoffs in order.
        rows = self.read_report("containing.csv", ",")
        h = self.hole("BH-2")
        want = []
        for p in samples(h.total_depth, 10):
            g = next((g for d1, d2, g in h.intervals if d1 <= p <= d2), None)
            x, y, z = h.position(p)
            if g is None or not 170 <= z <= 230:
                continue
            g = 0.5 if g < 1 else g
            g = 9.0 if g > 1.9 else g
            want.append((x, y, z, g))
        self.assertEqual([w[2] for w in want][:1] + [w[2] for w in want][-1:], [230.0, 170.0])
        self.expect_rows(rows, want, {0, 1, 2, 3})

        # Points of every enabled hole.
        rows = self.read_report("points.txt", "\t")
        self.assertEqual(rows[0], ["X", "Y", "Z", "G"])
        want = [h.position(d) + (g,) for h in enabled for d, g in h.points]
        exact = [h.orientation == 1 for h in enabled for _ in h.points]
        self.assertEqual(len(rows) - 1, len(want))
        for row, w, e in zip(rows[1:], want, exact):
            self.expect_rows([row], [w], {0, 1, 2, 3} if e else {3}, tolerance=1e-6)

        # BH-3's nearest points every 20 (the title line is still asked for).
        rows = self.read_report("nearest.csv", ",")
        self.assertEqual(rows[0], ["X", "Y", "Z", "G"])
        h = self.hole("BH-3")
        want = []
        for p in samples(h.total_depth, 20):
            best = min(h.points, key=lambda s: abs(p - s[0]))  # the first of equals
            want.append(h.position(p) + (best[1],))
        self.expect_rows(rows[1:], want, {0, 1, 2, 3})

        # Weighted samples through the value window, then the cutoff.
        rows = self.read_report("pweighted.csv", ",")
        want, exact = [], []
        for h in enabled:
            if not h.points:
                continue
            for p in samples(h.total_depth, 10):
                g = weighted(h.points, p)
                if not 11 <= g <= 25:
                    continue
                want.append(h.position(p) + (-1.0 if g < 15 else g,))
                exact.append(h.orientation == 1)
        self.assertTrue(any(w[3] == -1.0 for w in want) and any(w[3] > 15 for w in want))
        self.assertEqual(len(rows) - 1, len(want))
        for row, w, e in zip(rows[1:], want, exact):
            self.expect_rows([row], [w], {0, 1, 2} if e else set(), tolerance=1e-6)

        # The datasheets as QU2TXT wrote them: the cells keep the locale's
        # separators.
        def number(text):
            return float(text.replace(group, "").replace(decimal, "."))

        for name, titles, want, places in [
                ("sheet_idata.txt", ["X", "Y", "Z", "G"],
                 [((h.position(d1)[0] + h.position(d2)[0]) / 2, (h.position(d1)[1] + h.position(d2)[1]) / 2,
                   (h.position(d1)[2] + h.position(d2)[2]) / 2, g) for h in enabled for d1, d2, g in h.intervals], 3),
                ("sheet_pdata.txt", ["X", "Y", "Z", "G"],
                 [h.position(d) + (g,) for h in enabled for d, g in h.points], 2)]:
            with open(self.out(name), newline="", encoding="utf-8") as f:
                rows = [[cell for cell in row] for row in csv.reader(f, delimiter="\t")]
            self.assertEqual(rows[0][:4], titles, name)
            data = [row[:4] for row in rows[1:]]
            self.assertEqual(len(data), len(want), name)
            for got, expected in zip(data, want):
                for text, value in zip(got, expected):
                    self.assertAlmostEqual(number(text), value, delta=0.6 * 10 ** -places, msg=(name, got))
            if name == "sheet_idata.txt":
                self.assertIn("1%s234%s5" % (group, decimal), [row[3] for row in data])
        reports = {}
        for name in ("mids.txt", "weighted.csv", "containing.csv", "points.txt", "nearest.csv", "pweighted.csv"):
            with open(self.out(name), "rb") as f:
                reports[name] = f.read()
        return reports

    def test_reports_and_datasheets(self):
        self.fresh_run(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        plain = self.check_run(".", ",")
        # Under German settings the reports are the same bytes; the
        # datasheet cells take the German separators.
        require_locale(self, "de_DE.UTF-8")
        self.fresh_run(LANG="de_DE.UTF-8", LC_ALL="de_DE.UTF-8")
        german = self.check_run(",", ".")
        self.assertEqual(plain, german)

    def test_a_report_that_cannot_be_written_fails_its_line(self):
        """IDATA_EXPORT and PDATA_EXPORT into a folder that is not there
        write nothing: the error names the file, each command's line counts
        as failed (it used to count as done), the later line still runs,
        and HALT: ends the program with status 1."""
        self.fresh_run()
        missing = os.path.join(self.project, "no such folder", "report.txt")
        kept = self.out("kept.txt")
        body = ["DEFINE: IDATA_EXPORT TRACK 1", "DEFINE: IDATA_EXPORT OUTPUT_TYPE 2",
                "DEFINE: IDATA_EXPORT EDIT_FILE F", "DEFINE: IDATA_EXPORT REPORT_NAME " + missing,
                "EXECUTE: IDATA_EXPORT",
                "DEFINE: PDATA_EXPORT TRACK 1", "DEFINE: PDATA_EXPORT OUTPUT_TYPE 2",
                "DEFINE: PDATA_EXPORT EDIT_FILE F", "DEFINE: PDATA_EXPORT REPORT_NAME " + missing,
                "EXECUTE: PDATA_EXPORT",
                "DEFINE: PDATA_EXPORT REPORT_NAME " + kept, "EXECUTE: PDATA_EXPORT"]
        with open(FIXTURE, newline="") as f:
            fixture = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        lines = fixture + body
        rc, out, log, failed = self.run_to_halt_file(os.path.join(self.runs, "halt.kcl"), lines)
        self.assertEqual(rc, 1, out)
        self.assertEqual(len([l for l in log if missing in l and "Unable to create" in l]), 2, log)
        idata_line = 1 + lines.index("EXECUTE: IDATA_EXPORT")
        pdata_line = 1 + lines.index("EXECUTE: PDATA_EXPORT")
        self.assertEqual(failed,
                         ["<<KCL>>EXECUTE: IDATA_EXPORT in line %d failed." % idata_line,
                          "<<KCL>>EXECUTE: PDATA_EXPORT in line %d failed." % pdata_line])
        self.assertFalse(os.path.exists(os.path.dirname(missing)))
        self.assertTrue(os.path.exists(kept), log)


if __name__ == "__main__":
    unittest.main()
