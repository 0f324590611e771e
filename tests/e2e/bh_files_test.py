"""OV2006 writing borehole text files of a project (BM_2_BH) and reading
them into another project (BH_2_BM) in command-file runs: Python's sqlite3
compares the two databases table by table, an independent reader of the
file format (bh_reference.py) checks the written files against the source
database, and a set of bad files fills the borehole error log, checked
entry by entry, and fails its BH_2_BM line."""
import os
import re
import sqlite3
import struct
import unittest
import zlib

from bh_reference import number, read_bh
from ov_run import ProgramRun

SOURCE_ROWS = [
    "INSERT INTO LithType (LithTypeId, Name) VALUES (1, 'Sand'), (2, 'Clay');",
    "INSERT INTO StratType (StratTypeId, Name) VALUES (1, 'Upper'), (2, 'Lower');",
    "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu'), (2, 'Zn');",
    "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');",
    "INSERT INTO Location (BhId, Name, Enabled, Easting, Northing, Elevation, TotalDepth, Longitude, Latitude, "
    "Range, Township, Section, Legal, SymbolTypeId, Color, Comments) VALUES "
    "(1, 'BH-1', 1, 1234.5, 0.1, 100.25, 50, -104.5, 51.25, 'R1', 'T2', 7, 'L3', 3, 255, 'one line'), "
    "(2, 'BH-2', 0, 2000, 3000.75, 95, 30.5, 0, 0, '', '', 0, '', 14, 0, 'first' || char(13, 10) || 'second');",
    "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (1, 0, 45, -80), (1, 20, 47.5, -79);",
    "INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (1, 1, 0, 12.5), (1, 2, 12.5, 50), "
    "(2, 2, 0, 30.5);",
    "INSERT INTO Stratigraphy (BhId, StratTypeId, Depth1, Depth2) VALUES (1, 1, 0, 20), (1, 2, 20, 50);",
    "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES (1, 1, 1, 2, 0.1), "
    "(1, 2, 1, 2, 3e-7), (1, 2, 5, 6, 1e20), (2, 1, 3, 4, 0.333333333333333);",
    "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES (1, 1, 3.25, 77), (1, 2, 3.25, 12.5), "
    "(1, 2, 4, 13);",
    "INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Color, Radius, Aperture) VALUES "
    "(1, 4, 120, 30, 65280, 2, 0.5);",
    "INSERT INTO Aquifer (BhId, Date, Depth1, Depth2) VALUES (1, '2021-06-30 12:00:00', 3, 4);",
    "INSERT INTO Symbol (BhId, Depth, SymbolTypeId, Color, Comment) VALUES (1, 7, 12, 255, 'a symbol');",
    "INSERT INTO Pattern (BhId, Depth1, Depth2, PatternTypeId, PatternSize, Background, Foreground, "
    "PatternThick, Comment) VALUES (1, 8, 9, 4, 2.5, 65535, 255, 3, 'a pattern');",
    "INSERT INTO Bitmap (BhId, Depth1, Depth2, Header, Footer, Filename, DataOk) VALUES "
    "(1, 10, 20, 2, 18, 'log.png', 1);",
    "INSERT INTO Vector (BhId, Depth, Azimuth, Inclination, Color, Value) VALUES (1, 6, 90, 10, 16711680, 2.5);",
]

# What the two projects must agree on: location, survey, lithology and
# stratigraphy by type name, interval and point values by column
# position (their types' names in id order), fractures, aquifers,
# symbols, patterns (thickness back to 1) and pictures.
COMPARED = {
    "Location": "SELECT Name, Enabled, Easting, Northing, Elevation, TotalDepth, Longitude, Latitude, Range, "
                "Township, Section, Legal, SymbolTypeId, Color, Comments FROM Location ORDER BY Name",
    "Orientation": "SELECT l.Name, Depth, Azimuth, Inclination FROM Orientation JOIN Location l USING (BhId) "
                   "ORDER BY 1, 2",
    "Lithology": "SELECT l.Name, Depth1, Depth2, t.Name FROM Lithology JOIN Location l USING (BhId) "
                 "JOIN LithType t USING (LithTypeId) ORDER BY 1, 2",
    "Stratigraphy": "SELECT l.Name, Depth1, Depth2, t.Name FROM Stratigraphy JOIN Location l USING (BhId) "
                    "JOIN StratType t USING (StratTypeId) ORDER BY 1, 2",
    "Interval": "SELECT l.Name, Depth1, Depth2, (SELECT count(*) FROM IntervalType u WHERE u.IntervalTypeId <= "
                "i.IntervalTypeId), Value FROM Interval i JOIN Location l USING (BhId) ORDER BY 1, 2, 3, 4",
    "Point": "SELECT l.Name, Depth, (SELECT count(*) FROM PointType u WHERE u.PointTypeId <= p.PointTypeId), "
             "Value FROM Point p JOIN Location l USING (BhId) ORDER BY 1, 2, 3",
    "Fracture": "SELECT l.Name, f.Depth, f.Azimuth, f.Inclination, f.Color, f.Radius, f.Aperture FROM Fracture f "
                "JOIN Location l USING (BhId)",
    "Aquifer": "SELECT l.Name, Date, Depth1, Depth2 FROM Aquifer JOIN Location l USING (BhId)",
    "Symbol": "SELECT l.Name, s.Depth, s.SymbolTypeId, s.Color, s.Comment FROM Symbol s JOIN Location l USING (BhId)",
    "Pattern": "SELECT l.Name, Depth1, Depth2, PatternTypeId, PatternSize, Background, Foreground, Comment "
               "FROM Pattern JOIN Location l USING (BhId)",
    "Bitmap": "SELECT l.Name, Depth1, Depth2, Header, Footer, Filename, DataOk FROM Bitmap "
              "JOIN Location l USING (BhId)",
    "Vector": "SELECT l.Name, v.Depth, v.Azimuth, v.Inclination, v.Color, v.Value FROM Vector v "
              "JOIN Location l USING (BhId)",
}


def png(width, height):
    """A white RGB picture in PNG form."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + b"\xff" * (3 * width) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def query(database, sql):
    db = sqlite3.connect(database)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


def log_entries(path):
    """(severity, file name, line number, line contents, message) of each
    entry of the borehole error log."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    entry = re.compile(r"(Infomation|Warning|Error)[^\r\n]*\r\n\r\n   File = ([^\r\n]*)\r\n   Line Number = (\d+)"
                       r"\r\n   Line Contents = \"(.*?)\"(?:\r\n(.*?))?\r\n\r\n(?=Infomation|Warning|Error|$)", re.S)
    return [(m.group(1), os.path.basename(m.group(2)), int(m.group(3)), m.group(4), (m.group(5) or "").rstrip("\r\n"))
            for m in entry.finditer(text)]


class BoreholeTextFiles(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.source = os.path.join(self.runs, "Source")
        self.target = os.path.join(self.runs, "Target")
        self.files = os.path.join(self.runs, "bhfiles")
        for folder in (self.source, self.target, self.files):
            os.makedirs(folder)

    def run_commands(self, name, lines, status=0):
        """The run's log; a run with a failed line ends with status 1."""
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name), "\n".join(lines + ["EXIT:", ""]))
        self.assertEqual(rc, status, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        return log

    def test_export_then_import_into_a_new_project(self):
        with open(os.path.join(self.files, "log.png"), "wb") as f:
            f.write(png(10, 20))
        log = self.run_commands("roundtrip.kcl", [
            "PROJECT: " + self.source,
            "SQL:"] + SOURCE_ROWS + ["SQL-END",
            "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + os.path.join(self.files, "export.txt"),
            "EXECUTE: BM_2_BH",
            "PROJECT: " + self.target,
            "DEFINE: BM_EXCHANGE BH_IMPORT_FOLDER " + self.files,
            "DEFINE: BM_EXCHANGE BH_IMPORT_DIMENSIONS F",
            "EXECUTE: BH_2_BM"])
        self.assertNotIn("not available", log)
        source_db = os.path.join(self.source, "Source.sqlite")
        target_db = os.path.join(self.target, "Target.sqlite")
        for table, sql in COMPARED.items():
            self.assertEqual(query(target_db, sql), query(source_db, sql), table)
        self.assertEqual(query(target_db, "SELECT PatternThick FROM Pattern"), [(1,)])
        self.assertEqual(query(target_db, "SELECT Depth1Adj, Depth2Adj FROM Bitmap"), [(8.75, 21.25)])
        # A clean run leaves no borehole error log.
        self.assertFalse(os.path.exists(os.path.join(self.run_.user_folder, "BhImportErrors.txt")))

        # The written files, read by the independent reader, hold the
        # source's values.
        with open(os.path.join(self.files, "IData_Column_Titles.txt"), "rb") as f:
            self.assertEqual(f.read(), b"Cu\r\nZn\r\n")
        with open(os.path.join(self.files, "PData_Column_Titles.txt"), "rb") as f:
            self.assertEqual(f.read(), b"Gamma\r\nRes\r\n")
        interval_ids = [r[0] for r in query(source_db, "SELECT IntervalTypeId FROM IntervalType ORDER BY 1")]
        point_ids = [r[0] for r in query(source_db, "SELECT PointTypeId FROM PointType ORDER BY 1")]
        for bh_id, name in query(source_db, "SELECT BhId, Name FROM Location"):
            header, blocks = read_bh(os.path.join(self.files, name + ".bh"))
            loc = query(source_db, "SELECT Enabled, Easting, Northing, Elevation, TotalDepth, Longitude, Latitude, "
                                   "Range, Township, Section, Legal, SymbolTypeId, Color, Comments FROM Location "
                                   "WHERE BhId = %d" % bh_id)[0]
            self.assertEqual(header["ENABLED"], "YES" if loc[0] else "NO")
            self.assertEqual(header["ID"], name)
            for tag, value in zip(["EASTING", "NORTHING", "ELEVATION", "TD", "LONGITUDE", "LATITUDE"], loc[1:7]):
                self.assertEqual(number(header[tag]), value, tag)
            self.assertEqual([header["RANGE"], header["TOWNSHIP"], header["SECTION"], header["LEGAL"]],
                             [str(v) for v in loc[7:11]])
            self.assertEqual(header["SYMBOL"], "%d/%d" % (loc[11], loc[12]))
            self.assertEqual("\r\n".join(blocks["COMMENTS"]), loc[13].strip())
            self.assertEqual(sorted((number(r[0]), number(r[1]), r[2]) for r in blocks["LITHOLOGY"]),
                             query(source_db, "SELECT Depth1, Depth2, t.Name FROM Lithology JOIN LithType t "
                                              "USING (LithTypeId) WHERE BhId = %d ORDER BY 1" % bh_id))
            self.assertEqual(sorted(tuple(map(number, r)) for r in blocks["SURVEY"]),
                             query(source_db, "SELECT Depth, Azimuth, Inclination FROM Orientation "
                                              "WHERE BhId = %d ORDER BY 1" % bh_id))
            cells = sorted((number(r[0]), number(r[1]), interval_ids[c], number(v))
                           for r in blocks["GEOCHEMISTRY"] for c, v in enumerate(r[2:]) if v != "")
            self.assertEqual(cells, query(source_db, "SELECT Depth1, Depth2, IntervalTypeId, Value FROM Interval "
                                                     "WHERE BhId = %d ORDER BY 1, 2, 3" % bh_id))
            cells = sorted((number(r[0]), point_ids[c], number(v))
                           for r in blocks["ELOGS"] for c, v in enumerate(r[1:]) if v != "")
            self.assertEqual(cells, query(source_db, "SELECT Depth, PointTypeId, Value FROM Point "
                                                     "WHERE BhId = %d ORDER BY 1, 2" % bh_id))
            self.assertEqual([[number(r[1]), number(r[2])] + r[0].split("T") for r in blocks["WATER"]],
                             [[d1, d2] + date.split(" ") for date, d1, d2 in
                              query(source_db, "SELECT Date, Depth1, Depth2 FROM Aquifer WHERE BhId = %d" % bh_id)])
            self.assertEqual([[number(r[0]), r[1], r[2]] for r in blocks["SYMBOLS"]],
                             [[d, "%d/%d" % (s, c), t] for d, s, c, t in
                              query(source_db, "SELECT Depth, SymbolTypeId, Color, Comment FROM Symbol "
                                               "WHERE BhId = %d" % bh_id)])
            self.assertEqual([[number(r[0]), number(r[1]), r[2], r[3]] for r in blocks["PATTERNS"]],
                             [[a, b, "%d/%s/%d/%d" % (n, ("%r" % s).rstrip("0").rstrip("."), bg, fg), t]
                              for a, b, n, s, bg, fg, t in
                              query(source_db, "SELECT Depth1, Depth2, PatternTypeId, PatternSize, Background, "
                                               "Foreground, Comment FROM Pattern WHERE BhId = %d" % bh_id)])

    def test_bad_files_fill_the_error_log(self):
        header = ("<ENABLED>\r\n%s\r\n</ENABLED>\r\n<ID>\r\n%s\r\n</ID>\r\n<EASTING>\r\n1\r\n</EASTING>\r\n"
                  "<NORTHING>\r\n2\r\n</NORTHING>\r\n<ELEVATION>\r\n3\r\n</ELEVATION>\r\n<TD>\r\n%s\r\n</TD>\r\n")
        files = {
            "a.bh": header % ("yes", "Lower", "50"),
            "b.bh": "<ENABLED>\r\n<ID>\r\nIgnored\r\n</ID>\r\n",
            "c.bh": header % ("YES", "Zero", "0"),
            "d.bh": header % ("YES", "Minus", "-5"),
            # Rows: a lithology row below TD, an interval row with a third
            # value column for two titles and a negative value, an elog
            # row above the top, and an end tag without its start.
            "e.bh": header % ("YES", "Rows", "50") +
            "<LITHOLOGY>\r\n60\t70\tSand\r\n</LITHOLOGY>\r\n<GEOCHEMISTRY>\r\n1\t2\t-4\t5\t6\r\n</GEOCHEMISTRY>\r\n"
            "<ELOGS>\r\n-1\t3\r\n</ELOGS>\r\n</SURVEY>\r\n",
        }
        for name, text in files.items():
            with open(os.path.join(self.files, name), "wb") as f:
                f.write(text.encode())
        with open(os.path.join(self.files, "Chem_Titles.txt"), "wb") as f:
            f.write(b"Cu\r\nZn\r\n")
        log = self.run_commands("bad.kcl", [
            "PROJECT: " + self.target,
            "DEFINE: BM_EXCHANGE BH_IMPORT_FOLDER " + self.files,
            "DEFINE: GENERAL NEGATIVE_BEHAVIOR 1",
            "EXECUTE: BH_2_BM"], status=1)
        # The errors among the problems fail the line, and the /HIDE run
        # ends with status 1.
        self.assertIn("<<KCL>>EXECUTE: BH_2_BM in line 4 failed.", log)
        # The execution log holds the import's summary: what came in, the
        # first problems and the error file.
        self.assertIn("Boreholes imported: 5 (1 enabled, 4 disabled)", log)
        self.assertIn("Data rows imported: 2", log)
        self.assertIn("Errors and warnings: 6", log)
        self.assertIn('C.BH, line 16: "TD" (Total Depth) is zero.  Borehole will be disabled.', log)
        self.assertIn(os.path.join(self.run_.user_folder, "BhImportErrors.txt"), log)
        expected = [
            ("Warning", "C.BH", 16, "0", '"TD" (Total Depth) is zero.  Borehole will be disabled.'),
            ("Error", "D.BH", 16, "-5", '"TD" (Total Depth) is less than zero.  Borehole will be disabled.'),
            ("Error", "E.BH", 27, "</SURVEY>", "</SURVEY> has no start tag: the block was not read."),
            ("Error", "E.BH", 19, "60\t70\tSand", "Lithology:Interval is below log total depth"),
            ("Warning", "E.BH", 22, "1\t2\t-4\t5\t6", "I-Data: Negative value discarded for Cu"),
            ("Error", "E.BH", 25, "-1\t3", "P-Data: Point is above top of log"),
        ]
        self.assertEqual(log_entries(os.path.join(self.run_.user_folder, "BhImportErrors.txt")), expected)
        database = os.path.join(self.target, "Target.sqlite")
        self.assertEqual(query(database, "SELECT Name, Enabled FROM Location ORDER BY BhId"),
                         [("Lower", 0), ("B", 0), ("Zero", 0), ("Minus", 0), ("Rows", 1)])
        self.assertEqual(query(database, "SELECT t.Name, Value FROM Interval JOIN IntervalType t "
                                         "USING (IntervalTypeId) ORDER BY 1"),
                         [("Interval Type 3", 6.0), ("Zn", 5.0)])


if __name__ == "__main__":
    unittest.main()
