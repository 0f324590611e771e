"""OV2006 running LAS_BULK_IMP from a command file on a folder of LAS 2.0
files: Python's sqlite3 reads the Point rows back and compares them with
the non-null values that the npm reader las-js finds in the same files.
A second run leaves one set of rows; a file without its borehole and one
without the requested curves write nothing; with LINK_NAME off the
boreholes are found by their API number, APIN before API."""
import os
import shutil
import sqlite3
import subprocess
import unittest

from ov_run import ProgramRun

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data", "las")
LAS_JS = os.path.join(HERE, "..", "las_js")

NO_CURVES = ("~V\n VERS. 2.0 : v\n~W\n STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : st\n WELL. AAAAA_2 : w\n"
             "~C\n DEPT.M : d\n CALI.MM : caliper\n~A\n1 200\n2 201\n")
ORPHAN = ("~V\n VERS. 2.0 : v\n~W\n STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : st\n WELL. NOBODY : w\n"
          "~C\n DEPT.M : d\n DT.US/M : dt\n~A\n1 200\n2 201\n")
BY_API = ("~V\n VERS. 2.0 : v\n~W\n STRT.M 1 : s\n STOP.M 2 : e\n STEP.M 1 : st\n WELL. FILE NAME : w\n"
          " API. 11-111 : api\n~P\n APIN. 42-999 : api number\n~C\n DEPT.M : d\n GR.API : g\n"
          "~A\n1 10.5\n2 -999.25\n3 12\n")


def las_js_values(path):
    """{mnemonic: [(depth, value), ...]} of the non-null values las-js
    reads, with the file's null value."""
    out = subprocess.run(["node", os.path.join(LAS_JS, "read_las.js"), path], capture_output=True, text=True,
                         check=True).stdout
    curves, rows = [], []
    for line in out.splitlines():
        cells = line.split("\t")
        if cells[0] == "CURVE":
            curves.append(cells[1])
        elif cells[0] == "ROW":
            rows.append([float(c) for c in cells[1:]])
    with open(path, encoding="utf-8") as f:
        null = next(float(l.split(".", 1)[1].split(":")[0]) for l in f if l.strip().upper().startswith("NULL"))
    return {name.upper(): [(r[0], r[i]) for r in rows if r[i] != null] for i, name in enumerate(curves) if i > 0}


def points(database):
    db = sqlite3.connect(database)
    try:
        return db.execute("SELECT l.Name, t.Name, p.Depth, p.Value FROM Point p JOIN Location l USING (BhId) "
                          "JOIN PointType t USING (PointTypeId) ORDER BY 1, 2, 3").fetchall()
    finally:
        db.close()


class LasBulkImport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "Logs")
        self.las = os.path.join(self.runs, "las")
        os.makedirs(self.project)
        os.makedirs(self.las)

    def run_commands(self, name, lines):
        # A run is over when its own log shows EXIT:, so an earlier log goes.
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=120)
        self.assertEqual(rc, 0, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("not available", log)
        return log

    def import_lines(self, link_name, curves):
        lines = ["PROJECT: " + self.project,
                 "DEFINE: LAS_BIMPORT DATA_FOLDER " + self.las,
                 "DEFINE: LAS_BIMPORT LINK_NAME " + ("T" if link_name else "F"),
                 "DEFINE: LAS_BIMPORT ADD_WELLS F"]
        for curve in curves:
            lines += ["DEFINE: LAS_BIMPORT CURVE " + curve, "EXECUTE: LAS_BULK_IMP"]
        return lines

    def test_rows_equal_the_outside_readers_values_and_a_second_run_keeps_one_set(self):
        if not (shutil.which("node") and os.path.exists(os.path.join(LAS_JS, "node_modules", "las-js"))):
            self.skipTest("las-js is not installed in tests/las_js (scripts/install-deps)")
        for name in ("plain20.las", "wrapped20.las", "nulls20.las"):
            shutil.copy(os.path.join(DATA, name), self.las)
        with open(os.path.join(self.las, "NOCURVES.LAS"), "w") as f:
            f.write(NO_CURVES)
        with open(os.path.join(self.las, "orphan.las"), "w") as f:
            f.write(ORPHAN)
        boreholes = ["SQL:",
                     "INSERT INTO Location (Name, Enabled, Easting, Northing, Elevation, TotalDepth) VALUES "
                     "('AAAAA_2', 1, 0, 0, 0, 0), ('wrap-7', 1, 0, 0, 0, 0), ('BH-NULLS 01', 1, 0, 0, 0, 0);",
                     "SQL-END"]
        self.run_commands("first.kcl", ["PROJECT: " + self.project] + boreholes +
                          self.import_lines(True, ["DT", "nphi", "GR", "SP"]))
        database = os.path.join(self.project, "Logs.sqlite")
        found = points(database)

        expected = []
        wells = {"plain20.las": "AAAAA_2", "wrapped20.las": "wrap-7", "nulls20.las": "BH-NULLS 01"}
        for name, well in wells.items():
            values = las_js_values(os.path.join(DATA, name))
            for curve, type_name in (("DT", "DT"), ("NPHI", "nphi"), ("GR", "GR"), ("SP", "SP")):
                expected += [(well, type_name, d, v) for d, v in values.get(curve, [])]
        self.assertEqual(sorted(found), sorted(expected))
        self.assertGreater(len(found), 10)
        # NOBODY was not added and the caliper-only file wrote nothing.
        db = sqlite3.connect(database)
        try:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM Location").fetchone()[0], 3)
            self.assertEqual(db.execute("SELECT COUNT(*) FROM PointType WHERE Name = 'CALI'").fetchone()[0], 0)
            self.assertEqual(db.execute("SELECT COUNT(*) FROM Location WHERE NeedXYZCalc").fetchone()[0], 3)
        finally:
            db.close()

        self.run_commands("second.kcl", self.import_lines(True, ["DT", "nphi", "GR", "SP"]))
        self.assertEqual(sorted(points(database)), sorted(found))

    def test_boreholes_found_by_api_number_with_apin_first(self):
        with open(os.path.join(self.las, "api.las"), "w") as f:
            f.write(BY_API)
        self.run_commands("api.kcl", ["PROJECT: " + self.project, "SQL:",
                                      "INSERT INTO Location (Name, API, Enabled, Easting, Northing, Elevation, "
                                      "TotalDepth) VALUES ('By API', '42-999', 1, 0, 0, 0, 0), "
                                      "('Old API', '11-111', 1, 0, 0, 0, 0);",
                                      "SQL-END"] + self.import_lines(False, ["GR"]))
        self.assertEqual(points(os.path.join(self.project, "Logs.sqlite")),
                         [("By API", "GR", 1.0, 10.5), ("By API", "GR", 3.0, 12.0)])


if __name__ == "__main__":
    unittest.main()
