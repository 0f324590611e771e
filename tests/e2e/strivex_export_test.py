"""OV2006 writing Strivex log data files in a command-file run: BM_2_SX over
a project imported from an exchange text file, for the three borehole
scopes, with bitmaps copied and linked. A reader written here from the
file format (line kinds, sections, signs) checks every file against
Python's sqlite3 reading of the project database."""
import os
import shutil
import unittest

from bh_files_test import query
from exchange_export_test import FIXTURE, png
from ov_run import ProgramRun


def read_dat(path):
    """The blocks of a data file: (keyword, name, rows) in file order, the
    rows of a section as lists of TAB fields; the SETUP fields; the
    EDIT-TEXT values. Every line must end with CR LF."""
    with open(path, "rb") as f:
        data = f.read().decode("utf-8")
    assert data.endswith("\r\n"), path
    lines = data[:-2].split("\r\n")
    assert "\n" not in "".join(lines) and "\r" not in "".join(lines), path
    assert lines[0].startswith(":Last Modified - ") and lines[1] == "", lines[:2]
    assert lines[-2:] == ["", "END-LOG:"], lines[-2:]
    setup = None
    sections, edit_text, note = [], {}, None
    i = 2
    while i < len(lines) - 2:
        line = lines[i]
        if line == "":
            i += 1
            continue
        keyword, _, name = line.partition(":")
        name = name.lstrip("\t")
        if keyword == "SETUP":
            setup = line.split("\t")
            i += 1
        elif keyword == "EDIT-TEXT":
            edit_text[name] = lines[i + 1]
            assert lines[i + 2] == ""
            i += 3
        elif keyword == "NOTE-TEXT":
            j = i + 1
            while not lines[j].endswith("^"):
                j += 1
            note = "\r\n".join(lines[i + 1:j + 1])[:-1]
            i = j + 1
        else:
            rows = []
            i += 1
            while lines[i] != "END-DATA:":
                rows.append(lines[i].split("\t"))
                i += 1
            assert lines[i + 1] == "", (path, keyword)
            sections.append((keyword, name, rows))
            i += 2
    return setup, edit_text, note, sections


def fixed(v):
    text = "%.2f" % v
    return "0.00" if text == "-0.00" else text


def cell(v):
    if v is None:
        return ""
    if isinstance(v, float):
        text = repr(v)
        return text[:-2] if text.endswith(".0") else text
    return str(v)


class StrivexExport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "Project")
        os.makedirs(self.project)
        self.database = os.path.join(self.project, "Project.sqlite")

    def run_commands(self, name, lines):
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=90)
        self.assertEqual(rc, 0, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("not available", log)
        return log

    def expected_sections(self, bh, fracture_value, bitmap_name):
        q = lambda sql: query(self.database, sql.replace("?", str(bh)))
        out = []

        def add(keyword, name, rows):
            if rows:
                out.append((keyword, name, rows))
        add("ORIENTATION", "Orientation", [[fixed(-d), cell(a), cell(i)] for d, a, i in
                                           q("SELECT Depth, Azimuth, Inclination FROM Orientation WHERE BhId=? "
                                             "ORDER BY 1")])
        for table, type_table, key, name, order in (
                ("Lithology", "LithType", "LithTypeId", "Lithology", "1, 2"),
                ("Stratigraphy", "StratType", "StratTypeId", "Stratigraphy", "[G-Value]")):
            rows = q("SELECT Depth1, Depth2, t.Name, Comment FROM %s a JOIN %s t USING (%s) WHERE BhId=? ORDER BY %s"
                     % (table, type_table, key, order))
            # A comment puts the end-of-text character on a line of its own.
            lines = []
            for d1, d2, n, c in rows:
                if c is None:
                    lines.append([fixed(-d1), fixed(-d2), n + "^"])
                else:
                    lines += [[fixed(-d1), fixed(-d2), n], [c + "^"]]
            add("LITH", name, lines)
        for (n,) in q("SELECT DISTINCT t.Name FROM Interval a JOIN IntervalType t USING (IntervalTypeId) "
                      "WHERE BhId=? ORDER BY 1"):
            add("HISTOGRAM", n, [[fixed(-d1), fixed(-d2), cell(v)] for d1, d2, v in
                                 q("SELECT Depth1, Depth2, Value FROM Interval a JOIN IntervalType t "
                                   "USING (IntervalTypeId) WHERE BhId=? AND t.Name='%s' ORDER BY 1, 2" % n)])
        for (n,) in q("SELECT DISTINCT t.Name FROM Point a JOIN PointType t USING (PointTypeId) WHERE BhId=? "
                      "ORDER BY 1"):
            add("CURVE", n, [[fixed(-d), cell(v)] for d, v in
                             q("SELECT Depth, Value FROM Point a JOIN PointType t USING (PointTypeId) "
                               "WHERE BhId=? AND t.Name='%s' ORDER BY 1, 2" % n)])
        add("TADPOLE", "Fractures", [[fixed(-r[0])] + [cell(v) for v in r[1:]] for r in
                                     q("SELECT Depth, Azimuth, Inclination, Color, %s FROM Fracture WHERE BhId=? "
                                       "ORDER BY 1" % fracture_value)])
        add("TEXT-COLUMN", "Water Levels", [[fixed(-d), cell(t) + "^"] for d, t in
                                            q("SELECT Depth1, [Date] FROM Aquifer WHERE BhId=? ORDER BY 1, 2")])
        symbols = q("SELECT Depth, SymbolTypeId, Color, Comment FROM Symbol WHERE BhId=? ORDER BY 1, 2")
        add("SYMBOL-COLUMN", "Symbols", [[fixed(-d), "%s\\%s" % (s, c), "0.75", ""] for d, s, c, _ in symbols])
        add("TEXT-COLUMN", "Symbols Description", [[fixed(-r[0]), r[-1] + "^"] for r in symbols
                                                   if (r[-1] or "").strip()])
        patterns = q("SELECT Depth1, Depth2, Comment FROM Pattern WHERE BhId=? ORDER BY 1, 2")
        add("FILLBAR", "Patterns", [[fixed(-d1), fixed(-d2), ""] for d1, d2, _ in patterns])
        add("TEXT-COLUMN", "Patterns Description", [[fixed(-r[0]), r[-1] + "^"] for r in patterns
                                                    if (r[-1] or "").strip()])
        add("BITMAP", "Bitmaps", [[fixed(-d1), fixed(-d2), bitmap_name(f)] for d1, d2, f in
                                  q("SELECT Depth1, Depth2, Filename FROM Bitmap WHERE BhId=? ORDER BY 1, 2")])
        add("TADPOLE", "Vectors", [[fixed(-r[0])] + [cell(v) for v in r[1:]] for r in
                                   q("SELECT Depth, Azimuth, Inclination, Color, Value FROM Vector WHERE BhId=? "
                                     "ORDER BY 1")])
        wells = q("SELECT Depth1, Depth2, Diameter2, Diameter1, t.Name, Comment FROM WellConstruction a "
                  "JOIN WellConstructionType t USING (WellConstTypeId) WHERE BhId=? ORDER BY 1, 2")
        add("WELL-COLUMN", "Well Construction", [[fixed(-d1), cell(d2), cell(a), cell(b), n]
                                                 for d1, d2, a, b, n, _ in wells])
        add("TEXT-COLUMN", "Well Construction Description", [[fixed(-r[0]), r[-1] + "^"] for r in wells
                                                             if (r[-1] or "").strip()])
        return out

    def test_three_scopes_and_bitmaps(self):
        fixture = os.path.join(self.runs, "fixture.txt")
        with open(fixture, "w", newline="") as f:
            f.write(FIXTURE)
        # The import checks the picture beside the fixture; the export
        # copies the project's.
        png(os.path.join(self.runs, "log.png"), 10, 100)
        png(os.path.join(self.project, "log.png"), 10, 100)
        lines = ["PROJECT: " + self.project,
                 "DEFINE: BM_EXCHANGE REPLACE_MODE 2", "DEFINE: BM_EXCHANGE INCLUDE_COLUMN_TITLES T",
                 "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T", "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + fixture,
                 "EXECUTE: TEXT_2_BM", "SQL:", "UPDATE Symbol SET Comment = NULL;",
                 "UPDATE Location SET Name = 'A:1*' WHERE Name = 'BH-1';", "SQL-END",
                 "DEFINE: BM_2_SX FRACT_FIELD 3", "DEFINE: BM_2_SX SYMBOL_SIZE 0.75",
                 "DEFINE: BM_2_SX TEXT_END ^"]
        folders = {}
        for scope, copy in ((1, "T"), (2, "F"), (3, "T")):
            folders[scope] = os.path.join(self.runs, "out%d" % scope)
            os.makedirs(folders[scope])
            lines += ["DEFINE: BM_2_SX DATA_FOLDER " + folders[scope], "DEFINE: BM_2_SX ALL_LOGS %d" % scope,
                      "DEFINE: BM_2_SX BITMAP_CPY " + copy, "EXECUTE: BM_2_SX"]
        self.run_commands("export.kcl", lines)

        names = {n: bh for bh, n in query(self.database, "SELECT BhId, Name FROM Location")}
        self.assertIn("A:1*", names)
        enabled = {n for (n,) in query(self.database, "SELECT Name FROM Location WHERE Enabled = 1")}
        # The current borehole of a command file is the first by name. The
        # file name is the borehole name without the characters a file
        # name cannot hold, then "_".
        file_of = lambda n: n.replace(":", "").replace("*", "") + "_.dat"
        self.assertEqual(sorted(os.listdir(folders[1])), ["A1_.dat", "log.png"])
        self.assertEqual(sorted(os.listdir(folders[2])), sorted(file_of(n) for n in enabled))
        self.assertEqual(sorted(os.listdir(folders[3])), sorted([file_of(n) for n in names] + ["log.png"]))
        with open(os.path.join(folders[3], "log.png"), "rb") as a, \
                open(os.path.join(self.project, "log.png"), "rb") as b:
            self.assertEqual(a.read(), b.read())

        for scope, folder in folders.items():
            for file in os.listdir(folder):
                if not file.endswith(".dat"):
                    continue
                name = [n for n in names if file_of(n) == file][0]
                bh = names[name]
                with self.subTest(scope=scope, file=file):
                    setup, edit_text, note, sections = read_dat(os.path.join(folder, file))
                    td, e, n, z = query(self.database, "SELECT TotalDepth, Easting, Northing, Elevation "
                                                       "FROM Location WHERE BhId=%d" % bh)[0]
                    self.assertEqual(setup, ["SETUP:", "0", fixed(-td), fixed(e), fixed(n), fixed(z), ""])
                    linked = (lambda f: os.path.join(self.project, f)) if scope == 2 else (lambda f: f)
                    self.assertEqual(sections, self.expected_sections(bh, "Aperture", linked))
                    comments = query(self.database, "SELECT Comments FROM Location WHERE BhId=%d" % bh)[0][0]
                    self.assertEqual(note, comments)
                    if name == "A:1*":
                        self.assertEqual(edit_text.get("Range"), "R1")
                        kinds = [s[0] for s in sections]
                        for kind in ("ORIENTATION", "LITH", "HISTOGRAM", "CURVE", "TADPOLE", "TEXT-COLUMN",
                                     "SYMBOL-COLUMN", "FILLBAR", "BITMAP", "WELL-COLUMN"):
                            self.assertIn(kind, kinds)
                        # Symbols without captions: no companion section.
                        self.assertNotIn("Symbols Description", [s[1] for s in sections])
                        self.assertIn("Patterns Description", [s[1] for s in sections])
                        well = [s for s in sections if s[0] == "WELL-COLUMN"][0][2]
                        self.assertEqual(well[0][:2], ["0.00", "40"])


if __name__ == "__main__":
    unittest.main()
