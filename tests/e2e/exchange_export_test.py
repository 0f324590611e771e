"""OV2006 exporting a project in command-file runs: BM_2_TEXT as one tagged
file and as a file set, for the three borehole scopes with and without
coordinates, and BM_2_XLS. Python's csv module reads the text files and
openpyxl the workbook; Python's sqlite3 runs the export queries on the
project database. A new project then imports both exports back."""
import csv
import os
import shutil
import struct
import unittest
import zlib

import openpyxl

from bh_files_test import query
from ov_run import ProgramRun

TITLES = ["Name", "Pattern", "Size", "Background", "Foreground", "Thickness", "Percent", "Density", "G-Value"]
LOCATION_TITLES = ["Bore", "File", "Enabled", "Range", "Township", "Section", "Legal", "Longitude", "Latitude",
                   "Easting", "Northing", "Elevation", "TD", "Symbol", "Color"]


def block(tag, rows):
    return "<%s>\r\n%s\r\n</%s>\r\n\r\n" % (tag, "\r\n".join("\t".join(r) for r in rows), tag)


def png(path, width, height):
    raw = b"".join(b"\x00" + b"\x80" * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


FIXTURE = (
    block("DIMENSIONS", [["X-Min"], ["500000.25", "500900.5", "10", "6000000", "6000800", "20", "-50", "300.125",
                                     "2.5", "91", "41", "141"]]) +
    block("LITH TYPE", [TITLES, ["Sand", "5", "2.5", "16777215", "255", "1", "100", "2.65", "1"],
                        ["Clay", "7", "3", "0", "65280", "2", "80", "1.9", "2"]]) +
    block("STRAT TYPE", [TITLES, ["Upper", "2", "3", "16777215", "0", "1", "100", "2", "1"],
                         ["Lower", "3", "3", "16777215", "0", "1", "100", "1", "2"]]) +
    block("WELL CONST TYPE", [TITLES, ["Casing", "1", "3", "16777215", "0", "1", "100", "1.5", "1"]]) +
    block("INTERVAL TYPE", [["Name"], ["Cu"], ["Porosity"]]) + block("POINT TYPE", [["Name"], ["Gamma"]]) +
    block("LOCATIONS", [LOCATION_TITLES,
                        ["BH-1", "BH-1", "1", "R1", "T2", "7", "L3", "-104.123456789012", "51.0000000001",
                         "500123.123456789", "6000123.987654321", "812.004", "120.5", "12", "255"],
                        ["BH-2", "BH-2", "0", "", "", "", "", "", "", "500200", "6000200", "800", "80", "3", "0"],
                        ["BH-3", "BH-3", "1", "", "", "", "", "", "", "500300.5", "6000300.25", "790.1", "60", "4",
                         "65280"]]) +
    block("ORIENTATION", [["Bore", "Depth", "Azimuth", "Inclination"], ["BH-1", "0", "45", "-90"],
                          ["BH-1", "50", "47.5", "-89.25"]]) +
    block("LITHOLOGY", [["Bore", "Depth1", "Depth2", "Lithology", "Comment"], ["BH-1", "0", "10.004", "Sand", "fine"],
                        ["BH-1", "10.004", "30", "Clay", ""], ["BH-2", "0", "5", "Clay", "x"],
                        ["BH-3", "1", "2", "Sand", "y"]]) +
    block("STRATIGRAPHY", [["Bore", "Depth1", "Depth2", "Stratigraphy"], ["BH-1", "0", "20", "Upper"],
                           ["BH-3", "5", "50", "Lower"]]) +
    block("WELLCONSTRUCTION", [["Bore", "Diameter1", "Diameter2", "Offset", "Depth1", "Depth2", "WellConstruction",
                                "Comment"], ["BH-1", "0.1", "0.15", "0", "0", "40", "Casing", "steel"]]) +
    block("I-DATA", [["Bore", "Type", "Depth1", "Depth2", "Value"], ["BH-1", "Cu", "1", "2", "0.004"],
                     ["BH-1", "Porosity", "1", "2", "0.3"], ["BH-2", "Cu", "3", "4", "5"]]) +
    block("P-DATA", [["Bore", "Type", "Depth", "Value"], ["BH-1", "Gamma", "1.5", "1234.5678"],
                     ["BH-3", "Gamma", "2", "-0.1"]]) +
    block("FRACTURES", [["Bore", "Depth", "Azimuth", "Inclination", "Color", "Radius", "Aperture"],
                        ["BH-1", "5", "120", "30", "255", "2", "0.5"]]) +
    block("VECTORS", [["Bore", "Depth", "Azimuth", "Inclination", "Color", "Value"], ["BH-1", "6", "90", "10", "3", "2.5"]]) +
    block("AQUIFERS", [["Bore", "Date", "Depth1", "Depth2"], ["BH-1", "2024-05-06 07:08:09", "-10", "-5"],
                       ["BH-3", "", "1", "2"]]) +
    block("SYMBOLS", [["Bore", "Depth", "Symbol", "Color", "Comment"], ["BH-1", "8", "12", "255", "note"]]) +
    block("PATTERNS", [["Bore", "Depth1", "Depth2", "Pattern", "Size", "Background", "Foreground", "Thickness",
                        "Comment"], ["BH-1", "1", "2", "5", "2.5", "255", "0", "2", "one"]]) +
    block("BITMAPS", [["Bore", "Depth1", "Depth2", "Header", "Footer", "Filename"],
                      ["BH-1", "5", "13", "10", "90", "log.png"]]) +
    block("COMMENTS", [["Bore", "Comments"], ["BH-1", "first line"], ["BH-1", "second line"], ["BH-1", "third line"]]))

# The export queries, block by block: (block, SQL lines, coordinates allowed, point layout).
J = " INNER JOIN [Location] L ON (a1.BhId=L.BhId)"
GEO = ("SELECT [Name], [PatternTypeId] AS [Pattern], [PatternSize] AS [Size], [Background], [Foreground], "
       "[PatternThick] AS [Thickness], [FillPercent] AS [Percent], [Density], [G-Value]")
QUERIES = [
    ("Lith Type", [GEO, "  FROM [LithType] ", " ORDER BY 1"], False, False),
    ("Strat Type", [GEO, "  FROM [StratType] ", " ORDER BY 8"], False, False),
    ("Well Const Type", [GEO, "  FROM [WellConstructionType] ", " ORDER BY 8"], False, False),
    ("Interval Type", ["SELECT [Name]", "  FROM [IntervalType] ", " ORDER BY 1"], False, False),
    ("Point Type", ["SELECT [Name]", "  FROM [PointType] ", " ORDER BY 1"], False, False),
    ("Locations", ["SELECT [Name] as [Bore], [Name] as [File], [Enabled], [Range], [Township], [Section], [Legal], "
                   "[Longitude], [Latitude], [Easting], [Northing],  [Elevation], [TotalDepth] as [TD], "
                   "[SymbolTypeId] AS [Symbol], [Color]", "  FROM [Location] L", " ORDER BY [Name]"], False, True),
    ("Orientation", ["SELECT L.[Name] as [Bore], [Depth], [Azimuth], [Inclination]", "  FROM [Orientation] a1" + J,
                     " ORDER BY 1, 2"], False, True),
    ("Lithology", ["SELECT L.[Name] as [Bore], [Depth1], [Depth2], lt.[Name] as [Lithology], [Comment]",
                   " FROM ([Lithology] a1" + J + ")  INNER JOIN [LithType] lt ON (a1.LithTypeId=lt.LithTypeId)",
                   " ORDER BY 1, 2, 3"], True, False),
    ("Stratigraphy", ["SELECT L.[Name] as [Bore], [Depth1], [Depth2], st.[Name] as [Stratigraphy]",
                      " FROM ([Stratigraphy] a1" + J + ")  INNER JOIN [StratType] st ON (a1.StratTypeId=st.StratTypeId)",
                      " ORDER BY 1, 2, 3"], True, False),
    ("Well Construction", ["SELECT L.[Name] as [Bore], Diameter1, Diameter2, Offset, [Depth1], [Depth2], st.[Name] as "
                           "[WellConstruction], [Comment]",
                           " FROM ([WellConstruction] a1" + J + ")  INNER JOIN [WellConstructionType] st ON "
                           "(a1.WellConstTypeId=st.WellConstTypeId)", " ORDER BY 1, 2, 3"], True, False),
    ("Interval", ["SELECT L.[Name] as [Bore], it.[Name] as [Type], [Depth1], [Depth2], [Value]",
                  " FROM ([Interval] a1" + J + ")  INNER JOIN [IntervalType] it ON (a1.IntervalTypeId=it.IntervalTypeId)",
                  " ORDER BY 1, 2, 3"], True, False),
    ("Point", ["SELECT L.[Name] as [Bore], pt.[Name] as [Type], [Depth], [Value]",
               " FROM ([Point] a1" + J + ")  INNER JOIN [PointType] pt ON (a1.PointTypeId=pt.PointTypeId)",
               " ORDER BY 1, 2, 3"], True, True),
    ("Fracture", ["SELECT L.[Name] as [Bore], [Depth], [Azimuth], [Inclination], a1.[Color], [Radius], [Aperture]",
                  "  FROM [Fracture] a1" + J, " ORDER BY 1, 2, 3"], True, True),
    ("Vector", ["SELECT L.[Name] as [Bore], [Depth], [Azimuth], [Inclination], a1.[Color], [Value]",
                "  FROM [Vector] a1" + J, " ORDER BY 1, 2"], True, True),
    ("Aquifer", ["SELECT L.[Name] as [Bore], [Date], [Depth1], [Depth2]", "  FROM [Aquifer] a1" + J,
                 " ORDER BY 1, 2, 3"], True, False),
    ("Symbol", ["SELECT L.[Name] as [Bore], [Depth], a1.[SymbolTypeId] as [Symbol], a1.[Color], [Comment]",
                "  FROM [Symbol] a1" + J, " ORDER BY 1, 2"], True, True),
    ("Pattern", ["SELECT L.[Name] as [Bore], [Depth1], [Depth2],  [PatternTypeId] as [Pattern], [PatternSize] as "
                 "[Size],  [Background], [Foreground], [PatternThick] as [Thickness], [Comment]",
                 "  FROM [Pattern] a1" + J, " ORDER BY 1, 2, 3"], True, False),
    ("Bitmap", ["SELECT L.[Name] as [Bore], [Depth1], [Depth2], [Header], [Footer], [Filename]",
                "  FROM [Bitmap] a1" + J, " ORDER BY 1, 2, 3"], True, False),
    ("Comments", ["SELECT [Name], [Comments]", "  FROM [Location] L", " ORDER BY 1"], False, True),
]
TYPE_BLOCKS = {"Lith Type", "Strat Type", "Well Const Type", "Interval Type", "Point Type"}


def cell(v):
    if v is None:
        return ""
    if isinstance(v, float):
        text = repr(v)
        return text[:-2] if text.endswith(".0") else text
    return str(v)


def expected_rows(database, name, lines, coordinates, point, xyz, scope):
    lines = list(lines)
    data = name not in TYPE_BLOCKS
    if data and xyz and coordinates:
        lines[0] += ", X, Y, Z" if point else (", X1 AS [X-Top] , Y1 AS [Y-Top] , Z1 AS [Z-Top] , "
                                                 "X2 AS [X-Base], Y2 AS [Y-Base], Z2 AS [Z-Base]")
    if data and scope == 2:
        lines.insert(2, " WHERE L.[Enabled] = 1")
    db_rows = query(database, "\n".join(lines))
    import sqlite3
    db = sqlite3.connect(database)
    names = [d[0] for d in db.execute("\n".join(lines)).description]
    db.close()
    rows = [names]
    for r in db_rows:
        if name == "Comments":
            rows += [[r[0], line] for line in (r[1] or "").strip().splitlines()]
        else:
            rows.append([cell(v) for v in r])
    return rows


class ExchangeExport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.files = os.path.join(self.runs, "files")
        os.makedirs(self.files)
        png(os.path.join(self.files, "log.png"), 10, 100)

    def run_commands(self, name, lines):
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=90)
        self.assertEqual(rc, 0, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("not available", log)
        return log

    def test_exports_read_back_and_import_again(self):
        project = os.path.join(self.runs, "Project")
        os.makedirs(project)
        database = os.path.join(project, "Project.sqlite")
        fixture = os.path.join(self.files, "fixture.txt")
        with open(fixture, "w", newline="") as f:
            f.write(FIXTURE)
        lines = ["PROJECT: " + project,
                 "DEFINE: BM_EXCHANGE REPLACE_MODE 2", "DEFINE: BM_EXCHANGE INCLUDE_COLUMN_TITLES T",
                 "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T", "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + fixture,
                 "EXECUTE: TEXT_2_BM"]
        # Scopes 2 (enabled) and 3 (all), coordinates on and off, as sets.
        cases = [(scope, xyz) for scope in (2, 3) for xyz in ("F", "T")]
        for scope, xyz in cases:
            lines += ["DEFINE: BM_EXCHANGE EXPORT_TO_ONE_FILE F",
                      "DEFINE: BM_EXCHANGE DATA_FOLDER " + self.files,
                      "DEFINE: BM_EXCHANGE ROOT_NAME S%d%s" % (scope, xyz),
                      "DEFINE: BM_EXCHANGE EXPORT_ALL_LOGS %d" % scope,
                      "DEFINE: BM_EXCHANGE INCLUDE_XYZ " + xyz, "EXECUTE: BM_2_TEXT"]
        lines += ["DEFINE: BM_EXCHANGE EXPORT_TO_ONE_FILE T", "DEFINE: BM_EXCHANGE EXPORT_ALL_LOGS 3",
                  "DEFINE: BM_EXCHANGE INCLUDE_XYZ F",
                  "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + os.path.join(self.files, "all.dat"), "EXECUTE: BM_2_TEXT",
                  "DEFINE: BM_EXCHANGE EXPORT_ALL_LOGS 1",
                  "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + os.path.join(self.files, "current.txt"),
                  "EXECUTE: BM_2_TEXT",
                  "DEFINE: BM_2_XLS ALL_LOGS 3", "DEFINE: BM_2_XLS INCLUDE_XYZ F", "EXECUTE: BM_2_XLS"]
        self.run_commands("export.kcl", lines)
        self.assertEqual(query(database, "SELECT count(*) FROM Location"), [(3,)])

        for scope, xyz in cases:
            for name, sql, coordinates, point in QUERIES:
                with self.subTest(block=name, scope=scope, xyz=xyz):
                    with open(os.path.join(self.files, "S%d%s_%s.txt" % (scope, xyz, name)), newline="") as f:
                        got = list(csv.reader(f, delimiter="\t"))
                    self.assertEqual(got, expected_rows(database, name, sql, coordinates, point, xyz == "T", scope))
        with open(os.path.join(self.files, "all.txt"), newline="") as f:
            text = f.read()
        self.assertTrue(text.startswith("<DIMENSIONS>\r\nX-Min\tX-Max\tX-Spacing\tY-Min"))
        self.assertIn("\r\n500000.25\t500900.5\t10\t6000000\t6000800\t20\t-50\t300.125\t2.5\t91\t41\t141\r\n", text)
        self.assertFalse(os.path.exists(os.path.join(self.files, "all.dat")))
        # The one current borehole (none in a command file) exports no borehole rows.
        self.assertTrue(os.path.exists(os.path.join(self.files, "current.txt")))

        book = openpyxl.load_workbook(os.path.join(project, "Untitled.xlsx"))
        self.assertEqual(book.sheetnames, ["Location", "Bitmap", "Pattern", "Symbol", "Aquifer", "Vector", "Fracture",
                                           "Point", "Interval", "Well Construction", "Stratigraphy", "Lithology",
                                           "Orientation", "Point Type", "Interval Type", "Well Const Type",
                                           "Strat Type", "Lith Type", "Dimensions", "Sheet1"])
        aquifer = [[c.value for c in r] for r in book["Aquifer"].iter_rows()]
        self.assertEqual(aquifer, [["Bore", "Date", "Depth1", "Depth2"], ["BH-1", "2024-05-06 07:08:09", -10, -5],
                                   ["BH-3", None, 1, 2]])
        self.assertEqual(book["Location"]["O2"].value, "first line\nsecond line\nthird line")

        # Both exports imported into new projects give the tables back.
        shutil.copy(os.path.join(self.files, "log.png"), os.path.join(project, "log.png"))
        again = [os.path.join(self.runs, n) for n in ("FromText", "FromBook")]
        for folder in again:
            os.makedirs(folder)
        self.run_commands("import.kcl", [
            "PROJECT: " + again[0], "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T",
            "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + os.path.join(self.files, "all.txt"), "EXECUTE: TEXT_2_BM",
            "PROJECT: " + again[1], "DEFINE: XLS_TO_BM XLS_FILE_NAME " + os.path.join(project, "Untitled.xlsx"),
            "EXECUTE: XLS_2_BM"])
        for folder in again:
            for name, sql, coordinates, point in QUERIES:
                # The workbook carries no Enabled column and no comments.
                if folder.endswith("FromBook") and name in ("Locations", "Comments"):
                    continue
                with self.subTest(project=folder, block=name):
                    copy = os.path.join(folder, os.path.basename(folder) + ".sqlite")
                    self.assertEqual(query(copy, "\n".join(sql)), query(database, "\n".join(sql)))
        self.assertEqual(query(os.path.join(again[1], "FromBook.sqlite"),
                               "SELECT Name, Longitude, Latitude, Easting, Northing, Elevation, TotalDepth, "
                               "SymbolTypeId, Color FROM Location ORDER BY Name"),
                         query(database, "SELECT Name, Longitude, Latitude, Easting, Northing, Elevation, TotalDepth, "
                                         "SymbolTypeId, Color FROM Location ORDER BY Name"))


if __name__ == "__main__":
    unittest.main()
