"""Two OV2006, each of its own user, importing folders of LAS files into
one project at the same time (LAS_BULK_IMP adding the boreholes), five
times over fresh projects: Python's sqlite3 finds every borehole once and
every value of both folders, and neither run reports a database error."""
import os
import sqlite3
import threading
import unittest

from ov_run import ProgramRun

WELLS = 12
ROWS = 400
REPEATS = 5
# Each program's folder: the same wells, a curve of its own.
CURVES = {"A": "GR", "B": "DT"}


def las_text(well, curve, offset):
    lines = ["~V", " VERS. 2.0 : v", " WRAP. NO : w", "~W",
             " STRT.M 0 : s", " STOP.M %d : e" % (ROWS - 1), " STEP.M 1 : st", " NULL. -999.25 : n",
             " WELL. %s : w" % well, "~C", " DEPT.M : d", " %s.U : c" % curve, "~A"]
    lines += ["%d %.2f" % (d, offset + d * 0.25) for d in range(ROWS)]
    return "\n".join(lines) + "\n"


def value(name, d):
    return (100.0 if name == "A" else 500.0) + d * 0.25


class TwoLasImports(unittest.TestCase):
    def setUp(self):
        self.runs = {name: ProgramRun(os.environ["OV2006"]) for name in CURVES}
        for run in self.runs.values():
            self.addCleanup(run.cleanup)
            run.mark_system_files_current()
        self.shared = self.runs["A"].home
        self.folders = {}
        for name, curve in CURVES.items():
            folder = os.path.join(self.shared, "las_" + name)
            os.makedirs(folder)
            for w in range(WELLS):
                with open(os.path.join(folder, "well%02d.las" % w), "w") as f:
                    f.write(las_text("WELL-%02d" % w, curve, 100.0 if name == "A" else 500.0))
            self.folders[name] = folder

    def import_file(self, name, project):
        return "\n".join(["PROJECT: " + project,
                          "DEFINE: LAS_BIMPORT DATA_FOLDER " + self.folders[name],
                          "DEFINE: LAS_BIMPORT LINK_NAME T",
                          "DEFINE: LAS_BIMPORT ADD_WELLS T",
                          "DEFINE: LAS_BIMPORT CURVE " + CURVES[name],
                          "EXECUTE: LAS_BULK_IMP", "EXIT:", ""])

    def test_two_imports_at_once_add_each_borehole_once_and_lose_no_value(self):
        projects = [os.path.join(self.shared, "project%d" % k) for k in range(REPEATS)]
        # The projects are made first, by one program.
        for project in projects:
            os.makedirs(project)
        rc, out, log = self.runs["A"].run_command_file(
            os.path.join(self.shared, "make.kcl"), "\n".join("PROJECT: " + p for p in projects) + "\nEXIT:\n")
        self.assertEqual(rc, 0, out)
        for project in projects:
            results = {}

            def run(name):
                results[name] = self.runs[name].run_command_file(
                    os.path.join(self.runs[name].home, "import.kcl"), self.import_file(name, project), timeout=120)

            threads = [threading.Thread(target=run, args=(name,)) for name in CURVES]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            for name, (rc, out, log) in results.items():
                self.assertEqual(rc, 0, out)
                self.assertIn('Primary Command = "EXIT:"', log, name)
                for bad in ("LAS import:", "database is locked", "Unprocessed LAS Files", "Error"):
                    self.assertNotIn(bad, log, "%s in %s" % (name, project))

            db = sqlite3.connect(os.path.join(project, os.path.basename(project) + ".sqlite"))
            try:
                wells = db.execute("SELECT Name, COUNT(*) FROM Location GROUP BY Name ORDER BY Name").fetchall()
                self.assertEqual(wells, [("WELL-%02d" % w, 1) for w in range(WELLS)], project)
                types = db.execute("SELECT Name, COUNT(*) FROM PointType WHERE Name IN ('GR', 'DT') "
                                   "GROUP BY Name ORDER BY Name").fetchall()
                self.assertEqual(types, [("DT", 1), ("GR", 1)], project)
                for name, curve in CURVES.items():
                    rows = db.execute("SELECT l.Name, p.Depth, p.Value FROM Point p JOIN Location l USING (BhId) "
                                      "JOIN PointType t USING (PointTypeId) WHERE t.Name = ? ORDER BY 1, 2",
                                      (curve,)).fetchall()
                    expected = [("WELL-%02d" % w, float(d), round(value(name, d), 2))
                                for w in range(WELLS) for d in range(ROWS)]
                    self.assertEqual(len(rows), len(expected), (project, curve))
                    self.assertEqual([(n, d, round(v, 2)) for n, d, v in rows], expected, (project, curve))
            finally:
                db.close()


if __name__ == "__main__":
    unittest.main()
