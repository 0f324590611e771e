"""OV2006 importing exchange sources in command-file runs: a tagged text
file, a multi-file set, a workbook written by openpyxl and a penetrometer
file. Python's sqlite3 reads the project database afterwards."""
import os
import unittest

import openpyxl

from bh_files_test import query
from ov_run import ProgramRun

LOCATION_TITLES = ["Bore", "File", "Enabled", "Range", "Township", "Section", "Legal", "Longitude", "Latitude",
                   "Easting", "Northing", "Elevation", "TD", "Symbol", "Color"]


def block(tag, rows):
    return "<%s>\r\n%s\r\n</%s>\r\n\r\n" % (tag, "\r\n".join("\t".join(r) for r in rows), tag)


class ExchangeImport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.runs = os.path.join(self.run_.home, "runs")
        self.project = os.path.join(self.runs, "Project")
        self.files = os.path.join(self.runs, "files")
        for folder in (self.project, self.files):
            os.makedirs(folder)
        self.database = os.path.join(self.project, "Project.sqlite")

    def run_commands(self, name, lines):
        rc, out, log = self.run_.run_command_file(os.path.join(self.runs, name),
                                                  "\n".join(["PROJECT: " + self.project] + lines + ["EXIT:", ""]),
                                                  timeout=90)
        self.assertEqual(rc, 0, out)
        self.assertIn('Primary Command = "EXIT:"', log)
        self.assertNotIn("not available", log)
        return log

    def write(self, name, text):
        path = os.path.join(self.files, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def test_text_file_set_workbook_and_penetrometer(self):
        text = self.write("one.txt",
                          block("DIMENSIONS", [["X-Min", "X-Max", "X-Spacing", "Y-Min", "Y-Max", "Y-Spacing", "Z-Min",
                                                "Z-Max", "Z-Spacing", "X-Nodes", "Y-Nodes", "Z-Nodes"],
                                               ["0", "500", "50", "0", "400", "40", "-10", "90", "5", "", "9", "21"]]) +
                          block("LITH TYPE", [["Name", "Pattern"], ["Sand", "5/2.5/255/0/1"], ["Clay", ""]]) +
                          block("STRAT_UNITS", [["Name"], ["Upper"]]) +
                          block("LOCATIONS", [LOCATION_TITLES,
                                              ["BH-1", "BH-1", "Y", "R1", "", "7", "", "", "", "100", "200", "50", "40",
                                               "12/255", ""],
                                              ["BH-2", "BH-2", "", "", "", "", "", "", "", "110", "210", "51", "-5",
                                               "word", "0"]]) +
                          block("COMMENTS", [["Bore", "Comments"], ["BH-1", "first"], ["BH-1", "second"]]) +
                          block("P-DATA_TITLES", [["Name"], ["Gamma"]]))
        set_folder = os.path.join(self.files, "set")
        os.makedirs(set_folder)
        with open(os.path.join(set_folder, "Site_Locations.txt"), "w", newline="") as f:
            f.write("\t".join(LOCATION_TITLES) + "\r\n" +
                    "\t".join(["BH-1", "", "", "", "", "", "", "", "", "1", "2", "3", "4", "", ""]) + "\r\n")
        with open(os.path.join(set_folder, "Site_Lith_Units.txt"), "w", newline="") as f:
            f.write("Name\r\nGravel\r\n")
        book = os.path.join(self.files, "book.xlsx")
        wb = openpyxl.Workbook()
        ws = wb.active
        ws.title = "Location"
        ws.append(["Bore", "File", "Range", "Township", "Section", "Legal", "Longitude", "Latitude", "Easting",
                   "Northing", "Elevation", "TD", "Symbol", "Color", "Comments"])
        ws.append(["XL-1", "XL-1", "R", "T", 3, "L", -1.5, 2.5, 10, 20, 30, 40.5, 5, 65280, "not read"])
        wb.create_sheet("Strat Units").append(["Name"])
        wb["Strat Units"].append(["Lower"])
        wb.save(book)
        pen = self.write("pt.csv", "Sounding log\r\nSoil: silty clay\r\n"
                                   "Longitude,Latitude,X,Y,Z,0.5\r\n"
                                   "1000.5, 2000.25, N= PT-7, 0, 3.5, 4.0\r\n")
        log = self.run_commands("exchange.kcl", [
            "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T",
            "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + text,
            "DEFINE: BM_EXCHANGE REPLACE_MODE 4",
            "DEFINE: BM_EXCHANGE INCLUDE_COLUMN_TITLES T",
            "DEFINE: BM_EXCHANGE INCLUDE_STRAT_UNITS F",
            "DEFINE: BM_EXCHANGE MULTIPLY_DEPTHS T",
            "DEFINE: BM_EXCHANGE DEPTH_MULTIPLIER 2",
            "EXECUTE: TEXT_2_BM",
            "DEFINE: BM_EXCHANGE MULTIPLY_DEPTHS F",
            "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE F",
            "DEFINE: BM_EXCHANGE DATA_FOLDER " + set_folder,
            "DEFINE: BM_EXCHANGE ROOT_NAME Site",
            "EXECUTE: TEXT_2_BM",
            "DEFINE: BM_EXCHANGE INCLUDE_STRAT_UNITS T",
            "DEFINE: XLS_TO_BM XLS_FILE_NAME " + book,
            "EXECUTE: XLS_2_BM",
            "DEFINE: SC9000_IMPORT INPUT_FILE " + pen,
            "EXECUTE: PEN_IMPORT"])
        self.assertEqual(
            query(self.database, "SELECT Name, Enabled, Range, Section, Easting, Northing, Elevation, TotalDepth, "
                                 "SymbolTypeId, Color, Comments FROM Location ORDER BY BhId"),
            # Section is a text column of the dictionary.
            [("BH-1", 1, "R1", "7", 100.0, 200.0, 50.0, 80.0, 12, 255, "first\r\nsecond"),
             ("BH-2", 0, "", None, 110.0, 210.0, 51.0, -10.0, 1, 0, None),
             # The set's BH-1 came in under a numbered name.
             ("BH-1_1", 1, "", None, 1.0, 2.0, 3.0, 4.0, 1, 0, None),
             ("XL-1", 1, "R", "3", 10.0, 20.0, 30.0, 40.5, 5, 65280, None),
             ("PT-7", 1, "", None, 1000.5, 2000.25, 0.0, 1.5, 14, 0, None)])
        self.assertEqual(query(self.database, "SELECT Longitude, Latitude FROM Location WHERE Name = 'XL-1'"),
                         [(-1.5, 2.5)])
        self.assertEqual(query(self.database, "SELECT Name, PatternTypeId, PatternSize, Background, Foreground, "
                                              "PatternThick FROM LithType ORDER BY LithTypeId"),
                         [("Sand", 5, 2.5, 255, 0, 1), ("Clay", 1, 3.0, 16777215, 0, 1), ("Gravel", 1, 3.0, 16777215, 0, 1)])
        # The text file's STRAT_UNITS block was switched off; the workbook's was not.
        self.assertEqual(query(self.database, "SELECT Name FROM StratType"), [("Lower",)])
        # The command's own update of the map extent after the import
        # leaves the depth axis as the Dimensions block gave it.
        self.assertEqual(query(self.database, "SELECT [Value] FROM ProjectInfo WHERE Category = 'Dimensions' "
                                              "AND Item = 'Znodes'"), [("21",)])
        zmin = query(self.database, "SELECT [Value] FROM ProjectInfo WHERE Category = 'Dimensions' AND Item = 'Zmin'")
        self.assertAlmostEqual(float(zmin[0][0]), -20.0)
        self.assertEqual(query(self.database, "SELECT l.Name, p.Depth, p.Value, t.Name, t.MinValue, t.MaxValue "
                                              "FROM Point p JOIN Location l USING (BhId) "
                                              "JOIN PointType t USING (PointTypeId) ORDER BY 2"),
                         [("PT-7", 0.5, 3.5, "Soil: silty clay", 3.5, 4.0),
                          ("PT-7", 1.0, 4.0, "Soil: silty clay", 3.5, 4.0)])
        self.assertEqual(query(self.database, "SELECT Name FROM PointType ORDER BY PointTypeId"),
                         [("Gamma",), ("Soil: silty clay",)])

    def test_the_import_dialog_asks_for_its_file(self):
        # The options dialog names the file it reads: a file that has gone
        # since the last export is refused before anything is imported; a
        # multi-file set needs no such file.
        gone = os.path.join(self.files, "last_export.txt")
        set_folder = os.path.join(self.files, "set")
        os.makedirs(set_folder)
        with open(os.path.join(set_folder, "Site_Locations.txt"), "w", newline="") as f:
            f.write("\t".join(LOCATION_TITLES) + "\r\n" +
                    "\t".join(["SET-1", "", "", "", "", "", "", "", "", "1", "2", "3", "4", "", ""]) + "\r\n")
        path = os.path.join(self.runs, "refused.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(["PROJECT: " + self.project, "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T",
                                  "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + gone, "MENU: TEXT_2_BM",
                                  "EXECUTE: TEXT_2_BM", "EXIT:", ""]))
        self.run_.start(path, "/HIDE")
        self.assertEqual(self.run_.proc.wait(timeout=90), 1)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), errors="replace") as f:
            log = f.read()
        self.assertIn("The file Exchange Text File: %s does not exist." % gone, log)
        self.assertNotIn("Executing Subroutine: TEXT_2_BM", log)
        log = self.run_commands("set.kcl", [
            "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE F", "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + gone,
            "DEFINE: BM_EXCHANGE DATA_FOLDER " + set_folder, "DEFINE: BM_EXCHANGE ROOT_NAME Site",
            "MENU: TEXT_2_BM", "EXECUTE: TEXT_2_BM"])
        self.assertNotIn("does not exist", log)
        self.assertEqual(query(self.database, "SELECT Name FROM Location"), [("SET-1",)])

    def test_a_row_of_a_borehole_the_project_lacks_fails_its_line_and_the_run_goes_on(self):
        # The comments of BH-9 come before any Location of it: the rows are
        # refused (told in the error log), what came before stays, and the
        # line fails; the good import after it does not, and a /HIDE run
        # ends with status 1.
        bad = self.write("bad.txt", block("LOCATIONS", [LOCATION_TITLES, ["BH-1", "", "", "", "", "", "", "", "",
                                                                          "1", "2", "3", "4", "", ""]]) +
                         block("COMMENTS", [["Bore", "Comments"], ["BH-9", "orphan"]]))
        good = self.write("good.txt", block("LOCATIONS", [LOCATION_TITLES, ["BH-2", "", "", "", "", "", "", "", "",
                                                                            "5", "6", "7", "8", "", ""]]))
        lines = ["PROJECT: " + self.project, "DEFINE: BM_EXCHANGE IMPORT_ONE_FILE T",
                 "DEFINE: BM_EXCHANGE REPLACE_MODE 1", "DEFINE: BM_EXCHANGE INCLUDE_LOCATIONS T",
                 "DEFINE: BM_EXCHANGE INCLUDE_COMMENTS T",
                 "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + bad, "EXECUTE: TEXT_2_BM",
                 "DEFINE: BM_EXCHANGE ASCII_FILE_NAME " + good, "EXECUTE: TEXT_2_BM", "EXIT:", ""]
        path = os.path.join(self.runs, "orphan.kcl")
        with open(path, "w", newline="") as f:
            f.write("\r\n".join(lines))
        self.run_.start(path, "/HIDE")
        self.assertEqual(self.run_.proc.wait(timeout=90), 1)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), errors="replace") as f:
            log = f.read()
        with open(os.path.join(self.run_.user_folder, "Error.log"), newline="") as f:
            self.assertIn('Borehole "BH-9" does not exist.', f.read())
        self.assertIn("EXECUTE: TEXT_2_BM in line %d failed." % (lines.index("EXECUTE: TEXT_2_BM") + 1), log)
        self.assertNotIn("EXECUTE: TEXT_2_BM in line %d failed." % (len(lines) - 2), log)
        self.assertEqual(query(self.database, "SELECT Name FROM Location ORDER BY 1"), [("BH-1",), ("BH-2",)])


if __name__ == "__main__":
    unittest.main()
