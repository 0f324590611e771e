"""OV2006 running BOGUS_SAND_GRAVEL from a command file (bogus.kcl, /HIDE)
over a project of four boreholes (C3 disabled; total depths 100 and 400)
with the interval types SAND, GRAVEL and CLAY. The database is read back
with Python's sqlite3: the disabled borehole keeps nothing, the contacts
rise to the total depth, sand, gravel and clay add up to 100 in every
interval, equal neighbours form one lithology row, a backup lies in the
project's Backup folder, and the first borehole's contacts equal a
re-implementation of the generator's draws from seed 0 (the shared 32-bit
linear congruential generator the program starts with)."""
import math
import os
import sqlite3
import unittest

from ov_run import ProgramRun

BOREHOLES = [(1, "A1", 100.0, 100.0, 100.0, 1), (2, "B2", 900.0, 300.0, 400.0, 1),
             (3, "C3", 500.0, 500.0, 400.0, 0), (4, "D4", 400.0, 800.0, 400.0, 1)]
RANGES = [(-5, 10), (0, 35), (5, 55), (15, 65), (25, 75), (35, 85), (45, 95), (55, 105), (65, 115),
          (100, 150), (160, 200), (200, 250), (220, 290), (280, 325), (300, 350)]


class Generator:
    """The program's generator: seed := seed * 134775813 + 1 (mod 2^32);
    an integer below n is the high 32 bits of seed * n."""

    def __init__(self):
        self.seed = 0

    def below(self, n):
        self.seed = (self.seed * 134775813 + 1) & 0xFFFFFFFF
        return (self.seed * n) >> 32

    def between(self, low, high):
        if high == low:
            return low
        return low + self.below(10000) * abs(high - low) / 10000


def line_distance(x1, y1, x2, y2, px, py):
    dx, dy = x2 - x1, y2 - y1
    return abs(dy * (px - x1) - dx * (py - y1)) / math.hypot(dx, dy)


def first_contacts():
    """b1..b15 of A1, the first borehole of the list (by name)."""
    diagonal = math.hypot(1000, 1000)
    ratios = [math.hypot(e - 500, n - 500) / diagonal for _, _, e, n, _, on in BOREHOLES if on]
    low, spread = min(ratios), max(ratios) - min(ratios)
    _, _, e, n, td, _ = BOREHOLES[0]
    q = line_distance(200, 0, 800, 1000, e, n) / diagonal
    shift = 4 * round((q - low) / spread * 100)
    g = Generator()
    out = []
    for k, (lo, hi) in enumerate(RANGES):
        v = round(g.between(lo, hi)) - shift
        if k == 0:
            v = max(v, 0)
        elif v < out[-1]:
            v = out[-1]
        out.append(min(v, math.trunc(td)))
    return out


class BogusSandGravel(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.project = os.path.join(self.run_.home, "Quarry")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Quarry.sqlite")

    def test_every_enabled_borehole_gets_synthetic_logs(self):
        rows = ", ".join("(%d, '%s', %r, %r, 10, %r, %d)" % b for b in BOREHOLES)
        text = "\n".join([
            "PROJECT: " + self.project,
            "DIMENSIONS: 0 1000 50 0 1000 50",
            "SQL:",
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled) VALUES %s;" % rows,
            "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'SAND'), (2, 'GRAVEL'), (3, 'CLAY');",
            "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Old');",
            "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (3, 1, 0, 10);",
            "SQL-END",
            "DEFINE: LOG_OPS AUTOMATIC_RESOLUTION F",
            "DEFINE: LOG_OPS RESOLUTION 1",
            "EXECUTE: BOGUS_SAND_GRAVEL",
            "EXIT:", ""])
        rc, out, log = self.run_.run_command_file(os.path.join(self.run_.home, "bogus.kcl"), text, timeout=120)
        self.assertEqual(rc, 0, out)
        self.assertIn('Creating "A1" bogus data ...', log)
        self.assertNotIn("not available", log)

        db = sqlite3.connect(self.database)
        self.addCleanup(db.close)
        for table in ("Lithology", "Stratigraphy", "Hydrostratigraphy", "Interval"):
            self.assertEqual(db.execute("SELECT COUNT(*) FROM %s WHERE BhId = 3" % table).fetchone()[0], 0, table)

        strat = db.execute("SELECT s.Depth1, s.Depth2, t.Name FROM Stratigraphy s JOIN StratType t "
                           "ON s.StratTypeId = t.StratTypeId WHERE s.BhId = 1 ORDER BY s.rowid").fetchall()
        self.assertEqual(len(strat), 16)
        self.assertEqual(strat[0][2], "A-Horizon")
        self.assertEqual(strat[15][2], "Basement")
        self.assertEqual([d2 for _, d2, _ in strat[:15]], first_contacts())
        for bh, _, _, _, td, on in BOREHOLES:
            if not on:
                continue
            depths = db.execute("SELECT Depth1, Depth2 FROM Stratigraphy WHERE BhId = ? ORDER BY rowid",
                                (bh,)).fetchall()
            self.assertEqual(depths[-1][1], td)
            for (a1, a2), (b1, _) in zip(depths, depths[1:]):
                self.assertLessEqual(a1, a2)
                self.assertEqual(a2, b1)

        sums = db.execute("SELECT BhId, Depth1, SUM(Value), COUNT(*) FROM Interval GROUP BY BhId, Depth1, Depth2"
                          ).fetchall()
        self.assertTrue(sums)
        for bh, depth, total, count in sums:
            self.assertEqual((total, count), (100, 3), (bh, depth))

        for bh in (1, 2, 4):
            lith = db.execute("SELECT t.Name, l.Comment, l.Depth1, l.Depth2 FROM Lithology l JOIN LithType t "
                              "ON l.LithTypeId = t.LithTypeId WHERE l.BhId = ? AND t.Name NOT IN ('Soil', 'Granite') "
                              "ORDER BY l.Depth1", (bh,)).fetchall()
            for a, b in zip(lith, lith[1:]):
                self.assertNotEqual(a[:2], b[:2], "neighbours with one name and description are one row")
                self.assertEqual(a[3], b[2])
        backups = os.listdir(os.path.join(self.project, "Backup"))
        self.assertTrue(any(name.startswith("Quarry") for name in backups), backups)


if __name__ == "__main__":
    unittest.main()
