"""OV2006 running the outside well imports from command files: IHS_2_BM and
TOBIN2DB into one project, PDATA_COLOG, FUGRO2LITH and FUGRO2PDATA into the
current borehole of another. Python's sqlite3 reads the rows back. No
outside reader of these formats exists: the files are laid out here from
the published record layouts, field by field."""
import os
import re
import sqlite3
import unittest

from ov_run import ProgramRun


def pad(text, width):
    return text + " " * (width - len(text))


def ihs_comma_file():
    header = (pad("WELL DATA EXCHANGE", 20) + pad("PI/DWIGHTS WELLS", 20) + pad("297", 12) + "1.1 " +
              pad("Comma", 7) + "2006/03/14" + "000001")
    return "\r\n".join([
        header,
        'STA,"W1"',
        'A,"4212345678",31.5,-97.25,WFMP,SPRB,D,O,OIL,2650,KB,9000,20060228,G',
        "BC,N,5,W,12,SEC,14,NENE,06,INDIAN,42,301",
        'C,"SMITH, JONES & CO",RIDGE,2A',
        "ET,A,10", "ET,B,20", "ET,C,30", "EB,A,25",
        "U2,1,0,0,0,45", "U2,1,100,99,5.5,90",
        'END,"W1"', ""])


WCS_COLUMNS = [(2, 3), (4, 6), (7, 11), (12, 13), (14, 14), (15, 44), (45, 74), (75, 80), (81, 110), (111, 116),
               (117, 119), (120, 120), (121, 139), (140, 145), (146, 150), (151, 153), (154, 154), (155, 155),
               (156, 163), (164, 165), (166, 175), (176, 185), (186, 192), (193, 200), (201, 201), (202, 206)]


def wcs_record(fields):
    line = ["2"] + [" "] * 205
    for index, value in fields.items():
        first, last = WCS_COLUMNS[index - 1]
        assert len(value) <= last - first + 1
        line[first - 1:first - 1 + len(value)] = list(value)
    return "".join(line)


def tobin_file():
    well = {1: "42", 2: "301", 3: "12345", 5: "A", 6: "ACME OIL", 7: "RIDGE", 8: "2A", 9: "WILDCAT",
            10: "850101", 14: "991231", 15: "8500", 16: "D&A", 17: "3", 18: "6", 21: "1234567", 22: "7654321",
            23: "3012345", 24: "09712345", 26: "2650"}
    return "1 TOBIN WCS HEADER\r\n" + wcs_record(well) + "\r\n\r\n4 TRAILER\r\n"


def query(database, sql):
    db = sqlite3.connect(database)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


class WellImports(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        os.makedirs(self.runs)

    def write(self, name, text):
        path = os.path.join(self.runs, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def run_commands(self, name, lines):
        log_file = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log_file):
            os.remove(log_file)
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name), "\n".join(lines + ["EXIT:", ""]),
                                                  timeout=120)
        self.assertEqual(rc, 0, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("not available", log)
        self.assertNotIn("Error", log)
        return log

    def test_ihs_and_tobin_wells_become_boreholes(self):
        project = os.path.join(self.runs, "Wells")
        os.makedirs(project)
        ihs = self.write("wells.ihs", ihs_comma_file())
        wcs = self.write("wells.wcs", tobin_file())
        self.run_commands("wells.kcl", [
            "PROJECT: " + project,
            "DEFINE: IHS_2_BM FILE_NAME " + ihs,
            "DEFINE: IHS_2_BM CLEANSTRAT T",
            "DEFINE: BM_EXCHANGE REPLACE_MODE 1",
            "EXECUTE: IHS_2_BM",
            "DEFINE: TOBIN2DB INPUT_FILE " + wcs,
            "DEFINE: TOBIN2DB COUNTY_INCLUDE F",
            "EXECUTE: TOBIN2DB"])
        database = os.path.join(project, "Wells.sqlite")
        # The symbols come from the shipped well-status table: OIL 12/Green,
        # D&A 14/Black, the colours from the colour names.
        self.assertEqual(query(database, "SELECT Name, API, Latitude, Longitude, SymbolTypeId, Color, Elevation, "
                                         "TotalDepth, Township FROM Location ORDER BY BhId"),
                         [("W1", "4212345678", 31.5, -97.25, 12, 32768, 2650.0, 9000.0, "N 5"),
                          ("12345 RIDGE", "12345", 30.12345, -97.12345, 14, 0, 2650.0, 8500.0, None)])
        comments = dict(query(database, "SELECT Name, Comments FROM Location"))
        ihs_lines = comments["W1"].split("\r\n")
        self.assertIn("Well Status ................. Oil well (OIL)", ihs_lines)
        self.assertIn("State ....................... Texas", ihs_lines)
        self.assertIn("Elevation Reference ......... Kelley Bushing (KB)", ihs_lines)
        self.assertIn("Operator Name ............... SMITH, JONES & CO", ihs_lines)
        # County is kept without a column: a comment line, dots to column 20.
        self.assertEqual(comments["12345 RIDGE"], "County ............ 301\r\n")
        self.assertEqual(query(database, "SELECT t.Name, s.Depth1, s.Depth2 FROM Stratigraphy s "
                                         "JOIN StratType t USING (StratTypeId) ORDER BY s.Depth1"),
                         [("A", 10.0, 20.0), ("B", 20.0, 30.0), ("C", 30.0, 30.0)])
        self.assertEqual(query(database, "SELECT Depth, Azimuth, Inclination FROM Orientation ORDER BY Depth"),
                         [(0.0, 45.0, -90.0), (100.0, 90.0, -84.5)])
        columns = {row[1] for row in query(database, "PRAGMA table_info(Location)")}
        for added in ("Completion", "DataSource", "Field", "Generation", "LastUpdate", "Lease", "Metadata",
                      "LocationType", "Operator", "Status", "State", "TobinGrid", "WellNumber"):
            self.assertIn(added, columns)
        self.assertNotIn("County", columns)
        self.assertEqual(query(database, "SELECT Completion, LastUpdate, DataSource, Metadata, LocationType, State, "
                                         "Status FROM Location WHERE Name = '12345 RIDGE'"),
                         [("1999-12-31 00:00:00", "1985-01-01 00:00:00", "State",
                           "Location determined by ground survey", "Texas Survey", "Texas", "D&A")])

    def test_colog_and_fugro_files_fill_the_current_borehole(self):
        project = os.path.join(self.runs, "Logs")
        os.makedirs(project)
        # A first run makes the user folder; then the P-Data sheet gets the
        # columns Gamma and Resistivity, as the Borehole Manager keeps them.
        self.run_commands("first.kcl", ["PROJECT: " + project])
        tab_columns = os.path.join(self.run_.user_folder, "TabColumn.xml")
        with open(tab_columns, encoding="utf-8") as f:
            xml = f.read()
        anchor = re.search(r'<ROW ColumnId="58" TabId="6"', xml)
        self.assertIsNotNone(anchor)
        rows = ('<ROW ColumnId="901" TabId="6" ColIndex="10" Width="80" Visible="TRUE" FieldName="Gamma" '
                'Caption="Gamma"/>\n<ROW ColumnId="902" TabId="6" ColIndex="11" Width="80" Visible="TRUE" '
                'FieldName="Resistivity" Caption="Resistivity"/>\n')
        with open(tab_columns, "w", encoding="utf-8") as f:
            f.write(xml[:anchor.start()] + rows + xml[anchor.start():])

        colog = self.write("log.txt", "COLOG export\r\nDEPTH GR RES\r\n100.0  45.5  2.5 \r\n"
                                      "100.5 -10000 3.0\r\n101.0 50 3.5\r\n")
        cpt = self.write("cpt.txt", "Date of test: 2006-03-14\r\nProject: Harbour\r\nLocation: CPT 12\r\n"
                                    "4\r\n5\r\n6\r\nDepth Tip Sleeve Ratio Piezo Description\r\n"
                                    "1 10 0.1 1 0 Sand\r\n2 11 0.2 1 0 Sand\r\n3 12 0.3 1 0 Sand\r\n"
                                    "4 13 0.4 2 0 Clay\r\n5 14 0.5 2 0 Clay\r\n")
        self.run_commands("logs.kcl", [
            "PROJECT: " + project,
            "SQL:",
            "INSERT INTO Location (BhId, Name, Enabled, Easting, Northing, Elevation, TotalDepth) VALUES "
            "(1, 'B-1', 1, 100, 200, 50, 120);",
            "INSERT INTO PointType (PointTypeId, Name, RangeChecking) VALUES (101, 'Gamma', 0), (102, 'Resistivity', 0),"
            " (103, 'Tip', 0), (104, 'Sleeve', 0);",
            "SQL-END",
            "DEFINE: COLOG_IMPORT INPUT_FILE " + colog,
            "DEFINE: COLOG_IMPORT HEADER_LINES 2",
            "DEFINE: COLOG_IMPORT MISSING_VALUE -999.25",
            "EXECUTE: PDATA_COLOG",
            "DEFINE: FUGRO2LITH FILE_NAME " + cpt,
            "EXECUTE: FUGRO2LITH",
            "DEFINE: FUGRO2PDATA FILE_NAME " + cpt,
            "DEFINE: FUGRO2PDATA INCLUDE_TIP_DATA T",
            "DEFINE: FUGRO2PDATA TIP_TRACK 103",
            "DEFINE: FUGRO2PDATA INCLUDE_SLEEVE_DATA T",
            "DEFINE: FUGRO2PDATA SLEEVE_TRACK 104",
            "DEFINE: FUGRO2PDATA INCLUDE_F_RATIO_DATA F",
            "DEFINE: FUGRO2PDATA INCLUDE_PIEZO_DATA F",
            "EXECUTE: FUGRO2PDATA"])
        database = os.path.join(project, "Logs.sqlite")
        points = query(database, "SELECT t.Name, p.Depth, p.Value FROM Point p JOIN PointType t USING (PointTypeId) "
                                 "WHERE p.BhId = 1 ORDER BY p.PointId")
        self.assertEqual(points[:6], [("Gamma", 101.0, 50.0), ("Resistivity", 101.0, 3.5),
                                      ("Gamma", 100.5, -999.25), ("Resistivity", 100.5, 3.0),
                                      ("Gamma", 100.0, 45.5), ("Resistivity", 100.0, 2.5)])
        self.assertEqual(sorted(points[6:]), sorted([("Tip", d, 9.0 + d) for d in (1.0, 2.0, 3.0, 4.0, 5.0)] +
                                                    [("Sleeve", d, d / 10) for d in (1.0, 2.0, 3.0, 4.0, 5.0)]))
        self.assertEqual(query(database, "SELECT t.Name, l.Depth1, l.Depth2 FROM Lithology l "
                                         "JOIN LithType t USING (LithTypeId) WHERE l.BhId = 1 ORDER BY l.Depth1"),
                         [("Sand", 0.0, 3.5), ("Clay", 3.5, 5.0)])
        # No temporary file of the COLOG import is left.
        self.assertEqual([n for n in os.listdir(self.run_.user_folder) if n.startswith("Colo")], [])


if __name__ == "__main__":
    unittest.main()
