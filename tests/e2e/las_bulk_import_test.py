"""OV2006 running LAS_BULK_IMP from a command file on a folder of LAS 2.0
files: Python's sqlite3 reads the Point rows back and compares them with
the non-null values that the npm reader las-js finds in the same files.
A second run leaves one set of rows; a file without its borehole and one
without the requested curves write nothing; with LINK_NAME off the
boreholes are found by their API number, APIN before API. The field files
of tests/data/las (several logs in one file, rows of the wrong length,
repeated and dotted mnemonics, no well name, other encodings, decimal
commas, LAS 3.0, a broken header line) are compared the same way, each
through a plain copy that las-js reads right."""
import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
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


def las_js_reading(text):
    """(well, [curve names], [rows]) that las-js reads from a LAS text."""
    with tempfile.NamedTemporaryFile("w", suffix=".las", encoding="utf-8", delete=False) as f:
        f.write(text)
    try:
        out = subprocess.run(["node", os.path.join(LAS_JS, "read_las.js"), f.name], capture_output=True,
                             text=True, check=True).stdout
    finally:
        os.remove(f.name)
    well, curves, rows = None, [], []
    for line in out.splitlines():
        cells = line.split("\t")
        if cells[0] == "WELL":
            well = cells[1]
        elif cells[0] == "CURVE":
            curves.append(cells[1])
        elif cells[0] == "ROW":
            rows.append([float(c) for c in cells[1:]])
    return well, curves, rows


def decoded(path):
    """The text of a fixture, decoded by Python's own codecs."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        return data.decode("utf-16")
    if data[1:2] == b"\0":
        return data.decode("utf-16-le")
    if data[:1] == b"\0":
        return data.decode("utf-16-be")
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp1252")


def without_line(number):
    return lambda text: "".join(l for i, l in enumerate(text.splitlines(True), 1) if i != number)


# How each field file is made plain for las-js, which reads only one log,
# shifts the values of rows of the wrong length into other curves, reads no
# decimal comma and reads the data on past a later section. What our reader
# does in its place is what it should: leave the row out, read the comma,
# stop at the section. Refused files (LAS 3.0, a header line without dot
# and colon) have no plain copy: they must give no borehole.
FIELD_FILES = {
    "several_logs.las": lambda t: t,
    "short_row.las": without_line(16),
    "run_on_row.las": without_line(16),
    "two_sflu.las": lambda t: t,
    "dot_mnemonics.las": lambda t: t,
    "no_well_name.las": lambda t: t,
    "comma_decimals.las": lambda t: t.replace(",", "."),
    "after_data.las": lambda t: t[:t.index("~OTHER")],
    "utf8_bom.las": lambda t: t,
    "utf16le_bom.las": lambda t: t,
    "utf16be_bom.las": lambda t: t,
    "utf16le.las": lambda t: t,
    "utf16be.las": lambda t: t,
    "cp1252.las": lambda t: t,
    "vers21.las": lambda t: t,
    "odd_mnemonics.las": lambda t: t,
    # Rows of four values for six curves: the four curves that hold columns,
    # without the row of five.
    "short_columns.las": lambda t: "".join(l for l in t.splitlines(True)
                                           if not l.startswith((" RHOB", " DT", "102.0"))),
}
REFUSED = {"las30.las": 2, "no_dot_colon.las": 7}
# las-js names ".ILM" with an empty name: these are the names the file gives.
CURVE_NAMES = {"dot_mnemonics.las": ["DEPT", ".ILM", "ILD"],
               "odd_mnemonics.las": ["DEPT", "I. Res", ".ILM", "CURVE4", "CURVE5"]}
REQUESTED = ["GR", "RES", "NPHI", "SFLU", "SFLU:2", ".ILM", "ILD", "RHOB", "I. Res", "CURVE4", "CURVE5", "DT"]


def logs_of(text):
    """The logs of a LAS text: a "~V" line after a data section begins the next."""
    logs, current, in_data = [], [], False
    for line in text.splitlines(True):
        head = line.strip().upper()
        if head.startswith("~V") and in_data:
            logs.append("".join(current))
            current, in_data = [], False
        if head.startswith("~A"):
            in_data = True
        current.append(line)
    logs.append("".join(current))
    return logs


def field_points(name):
    """(well, type, depth, value) of the non-null values las-js reads from
    the plain copy of a field file, named as our import names them."""
    out = []
    for log in logs_of(FIELD_FILES[name](decoded(os.path.join(DATA, name)))):
        well, curves, rows = las_js_reading(log)
        if name in CURVE_NAMES:
            curves = CURVE_NAMES[name]
        # Repeated mnemonics: the second and later take ":2", ":3".
        seen = {}
        for i, c in enumerate(curves):
            seen[c.upper()] = seen.get(c.upper(), 0) + 1
            if seen[c.upper()] > 1:
                curves[i] = "%s:%d" % (c, seen[c.upper()])
        well = well or os.path.splitext(name)[0]
        null = float(re.search(r"^\s*NULL\s*\.\S*\s+(\S+)\s*:", log, re.M | re.I).group(1))
        for i, curve in enumerate(curves[1:], 1):
            if curve in REQUESTED:
                out += [(well, curve, r[0], r[i]) for r in rows if r[i] != null]
    return out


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

    def run_commands(self, name, lines, status=0):
        """Runs the lines; a run with a line that fails (a file that cannot be
        read) ends with status 1."""
        # A run is over when its own log shows EXIT:, so an earlier log goes.
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=120)
        self.assertEqual(rc, status, out)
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

    def test_several_curves_on_one_line_import_in_one_pass_and_warn_once(self):
        if not (shutil.which("node") and os.path.exists(os.path.join(LAS_JS, "node_modules", "las-js"))):
            self.skipTest("las-js is not installed in tests/las_js (scripts/install-deps)")
        for name in list(FIELD_FILES) + list(REFUSED):
            shutil.copy(os.path.join(DATA, name), self.las)
        log = self.run_commands("one_line.kcl", [
            "PROJECT: " + self.project,
            "DEFINE: LAS_BIMPORT DATA_FOLDER " + self.las,
            "DEFINE: LAS_BIMPORT LINK_NAME T",
            "DEFINE: LAS_BIMPORT ADD_WELLS T",
            "DEFINE: LAS_BIMPORT CURVE " + ";".join(REQUESTED),
            "EXECUTE: LAS_BULK_IMP"], status=1)
        expected = []
        for name in FIELD_FILES:
            expected += field_points(name)
        self.assertEqual(sorted(points(os.path.join(self.project, "Logs.sqlite"))), sorted(expected))
        for text in ('Line 16 of "short_row.las": 2 values for 3 curves; the row is left out.',
                     '"short_columns.las": the rows hold 4 values for 6 curves; the curves RHOB, DT have no values.',
                     'Line 20 of "short_columns.las": 5 values for 6 curves where the other rows hold 4; the row is '
                     'left out.',
                     '[las30.las] Fatal Error: '):
            self.assertEqual(log.count(text), 1, text)
        self.assertEqual(log.count('Line 2 of "vers21.las": LAS version 2.1 is read as 2.0.'), 1)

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


    def test_field_files_import_what_las_js_reads_from_their_plain_copies(self):
        if not (shutil.which("node") and os.path.exists(os.path.join(LAS_JS, "node_modules", "las-js"))):
            self.skipTest("las-js is not installed in tests/las_js (scripts/install-deps)")
        for name in list(FIELD_FILES) + list(REFUSED):
            shutil.copy(os.path.join(DATA, name), self.las)
        lines = ["PROJECT: " + self.project,
                 "DEFINE: LAS_BIMPORT DATA_FOLDER " + self.las,
                 "DEFINE: LAS_BIMPORT LINK_NAME T",
                 "DEFINE: LAS_BIMPORT ADD_WELLS T"]
        for curve in REQUESTED + ["GR,RES,NPHI"]:
            lines += ["DEFINE: LAS_BIMPORT CURVE " + curve, "EXECUTE: LAS_BULK_IMP"]
        log = self.run_commands("field.kcl", lines, status=1)
        database = os.path.join(self.project, "Logs.sqlite")
        expected = []
        for name in FIELD_FILES:
            expected += field_points(name)
        found = points(database)
        self.assertEqual(sorted(found), sorted(expected))
        # Every field file gave its rows: a file read as nothing would hide
        # behind the others.
        wells = {w for w, _, _, _ in expected}
        self.assertEqual(len(wells), 18)
        self.assertEqual({w for w, _, _, _ in found}, wells)

        # The refused files are named with the line of their fault, made no
        # borehole, and the run went on past them; so are the short rows.
        for name, line in REFUSED.items():
            self.assertIn('[%s] Fatal Error: ' % name, log)
            self.assertIn('on line %d of import file "%s".' % (line, name), log)
        self.assertIn("LAS 3.0 is not read", log)
        # Every line read the folder with its refused files: each failed.
        self.assertEqual(len(re.findall(r"EXECUTE: LAS_BULK_IMP in line \d+ failed\.", log)), len(REQUESTED) + 1, log)
        # One line per curve reads the folder once a line; each fault is
        # said once in the run all the same.
        self.assertEqual(log.count('Line 16 of "short_row.las": 2 values for 3 curves; the row is left out.'), 1)
        self.assertEqual(log.count('Line 16 of "run_on_row.las": 4 values for 3 curves; the row is left out.'), 1)
        for name in REFUSED:
            self.assertEqual(log.count('[%s] Fatal Error: ' % name), 1, name)
        self.assertIn("Curve >GR,RES,NPHI< is in no LAS file of the folder: no P-Data type made.", log)
        db = sqlite3.connect(database)
        try:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM Location WHERE Name IN ('THREE-1', 'BROKEN-1')")
                             .fetchone()[0], 0)
            self.assertEqual(db.execute("SELECT COUNT(*) FROM PointType WHERE Name = 'GR,RES,NPHI'").fetchone()[0], 0)
            boreholes = db.execute("SELECT COUNT(*) FROM Location").fetchone()[0]
        finally:
            db.close()
        self.assertEqual(boreholes, 18)

        # The same folder again: the file without a well name finds its
        # borehole of the first run, and every set of rows is there once.
        self.run_commands("again.kcl", lines, status=1)
        self.assertEqual(sorted(points(database)), sorted(expected))
        db = sqlite3.connect(database)
        try:
            self.assertEqual(db.execute("SELECT COUNT(*) FROM Location").fetchone()[0], boreholes)
            self.assertEqual(db.execute("SELECT COUNT(*) FROM Location WHERE Name = 'no_well_name'").fetchone()[0], 1)
        finally:
            db.close()


if __name__ == "__main__":
    unittest.main()
