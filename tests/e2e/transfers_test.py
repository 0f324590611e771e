"""The transfers between the datasheet and the borehole database from
command files on the shared fixture project
(tests/data/projects/fixture_project.kcl): BM_2_GU and QU2TXT write the
stratigraphy sheet, which python reads and edits (one top changed, a new
borehole, an elevation that is no number); ASCII2ATD loads it again and
GU_2_BM stores it; GU_LOC_2_BM stores a location sheet; LITH_2_IDATA
fills an I-Data track from a value table that lacks one lithology. sqlite3
reads the database afterwards."""
import csv
import math
import os
import subprocess
import unittest

from ov_run import CommandFileLog, ProgramRun, decimal_point

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIXTURE = os.path.join(SOURCE, "tests", "data", "projects", "fixture_project.kcl")


def number(text):
    """A number as the program shows it (the locale's decimal point)."""
    return float(text.replace(decimal_point(), "."))


def shown(value):
    """A number written as a person in this locale types it."""
    return ("%g" % value).replace(".", decimal_point())


class Transfers(CommandFileLog, unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        self.runs = os.path.join(self.run_.home, "runs")
        os.makedirs(self.runs)
        os.makedirs(os.path.join(self.runs, "fixture"))
        self.database = os.path.join(self.runs, "fixture", "fixture.sqlite")

    def run_file(self, lines, with_fixture):
        if os.path.exists(self.log):
            os.remove(self.log)
        head = ["PROJECT: fixture"]
        if with_fixture:
            with open(FIXTURE, newline="") as f:
                head = f.read().replace("\r\n", "\n").rstrip("\n").split("\n")
        path = os.path.join(self.runs, "transfers.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(head + ["DEFINE: GENERAL 2D_DISPLAY no"] + lines + ["EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.wait_for_end_of_run(timeout=90)
        rc, out = self.run_.terminate()
        self.assertEqual(rc, 0, out)
        return "\n".join(self.log_lines())

    def sqlite(self, sql):
        done = subprocess.run(["sqlite3", "-separator", "|", self.database, sql], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        return [line.split("|") for line in done.stdout.splitlines()]

    def import_lines(self, path):
        return ["DEFINE: ASCII2ATD INPUT_FILE " + path, "DEFINE: ASCII2ATD INPUT_FORMAT 3",
                "DEFINE: ASCII2ATD INCLUDES_HEADER yes", "DEFINE: ASCII2ATD PROCESS_HEADER yes",
                "DEFINE: ASCII2ATD DECIMATION_INTERVAL 1", "EXECUTE: ASCII2ATD"]

    def test_sheet_round_trip_lithology_track_and_locations(self):
        sheet = os.path.join(self.runs, "strat.txt")
        self.run_file(["EXECUTE: BM_2_GU", "DEFINE: QU2TXT OUTPUT_FILE " + sheet, "DEFINE: QU2TXT DELIMITER 3",
                       "DEFINE: QU2TXT EXPORT_TITLES yes", "DEFINE: QU2TXT REMOVE_COMMAS no",
                       "DEFINE: QU2TXT EDIT_FILE no", "EXECUTE: QU2TXT"], True)
        with open(sheet, newline="", encoding="utf-8") as f:
            rows = [r for r in csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE)]
        units = ["Topsoil", "Silt -- upper", "Sand", "Bedrock"]
        titles = ["Name", "Easting", "Northing", "Elevation", "Symbol"] + \
            [p + u for u in units for p in ("Top:", "Base:")]
        self.assertEqual(rows[0][:len(titles)], titles)
        by_name = {r[0]: r for r in rows[1:] if r and r[0]}
        self.assertEqual(sorted(by_name), ["BH-%d" % i for i in range(1, 7)])
        # BH-1 is vertical: top and base elevations are 250 less the depths.
        self.assertEqual([number(v) for v in by_name["BH-1"][5:13]], [250, 248, 248, 230, 230, 205, 205, 190])
        # BH-5 runs 60 degrees down: elevations fall by sin 60 per unit depth.
        drop = math.sin(math.radians(60))
        for got, depth in zip(by_name["BH-5"][5:13], (0, 2, 2, 20, 20, 60, 60, 90)):
            self.assertAlmostEqual(number(got), 248 - depth * drop, delta=0.006)
        self.assertEqual(by_name["BH-4"][7:9], ["", ""], "no Silt in BH-4")

        # The edits: BH-1's Sand top from 230 to 228.5, BH-6's elevation
        # unreadable, a new BH-9 with Topsoil and Bedrock.
        by_name["BH-1"][9] = shown(228.5)
        by_name["BH-6"][3] = "23x8"
        new = ["BH-9", "900", "100", "230", "3/255"] + [""] * 8
        new[5:7] = ["230", "228"]
        new[11:13] = ["210", "200"]
        edited = os.path.join(self.runs, "edited.txt")
        with open(edited, "w", newline="", encoding="utf-8") as f:
            for r in [rows[0]] + [by_name["BH-%d" % i] for i in range(1, 7)] + [new]:
                f.write("\t".join(r[:13]) + "\r\n")
        values = os.path.join(self.runs, "lith_values.txt")
        with open(values, "w", newline="") as f:
            f.write("clay\t1.5\r\nSAND & GRAVEL\t2.5\r\n")
        locations = os.path.join(self.runs, "locations.txt")
        with open(locations, "w", newline="", encoding="utf-8") as f:
            f.write("\t".join("Name Skip Easting Northing Elevation TotalDepth Longitude Latitude Range Township "
                              "Section Legal API Symbol".split()) + "\r\n")
            f.write("\t".join(["BH-8", "x", "600", "700", "241", "55", "0" + decimal_point() + "0", shown(45.5),
                               "R1", "T2", "0", "L8", "API-8", "5/65280"]) + "\r\n")

        log = self.run_file(
            ["SQL:", "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (4, 'Lith value');",
             "INSERT INTO Interval (IntervalTypeId, BhId, Depth1, Depth2, [Value]) VALUES (4, 6, 0, 1, 99);",
             "SQL-END"]
            + self.import_lines(edited) + ["EXECUTE: GU_2_BM"]
            + self.import_lines(locations) + ["EXECUTE: GU_LOC_2_BM",
                                              "DEFINE: LITH2IDATA TABLE_NAME " + values, "DEFINE: LITH2IDATA TRACK 4",
                                              "EXECUTE: LITH_2_IDATA"], False)

        self.assertIn("Row 6, column 4 (Elevation): \"23x8\" is not a number; the row was skipped.", log)
        # The changed top, and BH-1's other units as they were.
        self.assertEqual(self.sqlite("SELECT T.Name, Depth1, Depth2 FROM Stratigraphy S JOIN StratType T ON "
                                     "S.StratTypeId = T.StratTypeId WHERE BhId = 1 ORDER BY Depth1"),
                         [["Topsoil", "0.0", "2.0"], ["Silt -- upper", "2.0", "20.0"], ["Sand", "21.5", "45.0"],
                          ["Bedrock", "45.0", "60.0"]])
        # BH-2's two Sand rows became one: its surplus row went.
        self.assertEqual(self.sqlite("SELECT COUNT(*) FROM Stratigraphy WHERE BhId = 2"), [["4"]])
        # BH-6 was skipped whole: its elevation and stratigraphy as before.
        self.assertEqual(self.sqlite("SELECT Elevation FROM Location WHERE Name = 'BH-6'"), [["238.0"]])
        self.assertEqual(self.sqlite("SELECT COUNT(*) FROM Stratigraphy WHERE BhId = 6"), [["4"]])
        # The new borehole and its stratigraphy.
        self.assertEqual(self.sqlite("SELECT Easting, Northing, Elevation, TotalDepth, SymbolTypeId, Color, "
                                     "NeedXYZCalc FROM Location WHERE Name = 'BH-9'"),
                         [["900.0", "100.0", "230.0", "0.0", "3", "255", "0"]])
        self.assertEqual(self.sqlite("SELECT T.Name, Depth1, Depth2, Z1, Z2 FROM Stratigraphy S JOIN StratType T ON "
                                     "S.StratTypeId = T.StratTypeId JOIN Location L ON S.BhId = L.BhId "
                                     "WHERE L.Name = 'BH-9' ORDER BY Depth1"),
                         [["Topsoil", "0.0", "2.0", "230.0", "228.0"], ["Bedrock", "20.0", "30.0", "210.0", "200.0"]])
        # The track: Clay 1.5 and Sand & gravel 2.5, no Limestone; BH-6's
        # old value gone; the boreholes with lithology flagged.
        lith = self.sqlite("SELECT L.BhId, Depth1, Depth2, T.Name FROM Lithology L JOIN LithType T ON "
                           "L.LithTypeId = T.LithTypeId WHERE T.Name <> 'Limestone' ORDER BY L.BhId, Depth1")
        track = self.sqlite("SELECT BhId, Depth1, Depth2, Value FROM Interval WHERE IntervalTypeId = 4 "
                            "ORDER BY BhId, Depth1")
        self.assertEqual(track, [[b, d1, d2, "1.5" if n == "Clay" else "2.5"] for b, d1, d2, n in lith])
        self.assertEqual(self.sqlite("SELECT Name FROM Location WHERE NeedXYZCalc = 1 ORDER BY Name"),
                         [["BH-%d" % i] for i in range(1, 7)])
        # The location sheet's new row with its null rules.
        self.assertEqual(self.sqlite("SELECT Easting, Northing, Elevation, TotalDepth, quote(Longitude), Latitude, "
                                     "Range, Township, quote(Section), Legal, API, SymbolTypeId, Color FROM "
                                     "Location WHERE Name = 'BH-8'"),
                         [["600.0", "700.0", "241.0", "55.0", "NULL", "45.5", "R1", "T2", "NULL", "L8", "API-8",
                           "5", "65280"]])
        self.assertEqual(self.sqlite("SELECT COUNT(*) FROM Location"), [["9"]])


if __name__ == "__main__":
    unittest.main()
