"""OV2006 loading datasheet files from command files and exporting them
with QU2TXT, checked with python's csv against an independent reader."""
import csv
import os
import shutil
import unittest

from atd_reader import read_atd
from ov_run import ProgramRun

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "datasheet")


class DatasheetExport(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "sheets")
        os.makedirs(self.folder)

    def copy(self, name, as_name=None):
        path = os.path.join(self.folder, as_name or name)
        shutil.copy(os.path.join(FIXTURES, name), path)
        return path

    def run_commands(self, text, *expected_files):
        command_file = os.path.join(self.folder, "export.kcl")
        with open(command_file, "w", newline="") as f:
            f.write(text.replace("\n", "\r\n"))
        rc, out, body = self.run_.run_command_file(command_file)
        self.assertEqual(rc, 0, out)
        for path in expected_files:
            self.assertTrue(os.path.exists(path), "%s was not written; log:\n%s" % (path, body))
        return body

    @staticmethod
    def csv_rows(path, **form):
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, **form))
        with open(path, "rb") as f:
            data = f.read()
        # Every line ends with CR LF.
        assert data.endswith(b"\r\n") and data.count(b"\r\n") == data.count(b"\n"), data[-20:]
        return rows

    def test_export_of_a_loaded_sheet_in_two_forms(self):
        sheet = self.copy("export_fixture.atd", "sheet.atd")
        # The same file under a name that differs only in case.
        os.symlink(sheet, os.path.join(self.folder, "SHEET.ATD"))
        tab_file = os.path.join(self.folder, "out_tab.txt")
        comma_file = os.path.join(self.folder, "out_comma.txt")
        self.run_commands(
            "DATASHEET: SHEET.ATD\n"
            "DATASHEET: sheet.atd\n"
            "DEFINE: QU2TXT OUTPUT_FILE %s\n"
            "DEFINE: QU2TXT DELIMITER 3\n"
            "DEFINE: QU2TXT EXPORT_TITLES yes\n"
            "DEFINE: QU2TXT REMOVE_COMMAS no\n"
            "DEFINE: QU2TXT EDIT_FILE no\n"
            "EXECUTE: QU2TXT\n"
            "DEFINE: QU2TXT OUTPUT_FILE %s\n"
            "DEFINE: QU2TXT DELIMITER 1\n"
            "DEFINE: QU2TXT EXPORT_TITLES no\n"
            "EXECUTE: QU2TXT\n"
            "EXIT:\n" % (tab_file, comma_file), tab_file, comma_file)

        expected = read_atd(sheet)
        titles = [expected["titles"].get(c, "") if c < expected["col_count"] else "" for c in range(1, 100)]
        data_rows = [r + [""] * (99 - len(r)) for r in expected["rows"] if any(cell.strip() for cell in r)]
        self.assertEqual(len(data_rows), 1)  # the sheet's only text is in row 5
        self.assertEqual(titles[:2], ["East", "Colour col"])
        self.assertEqual(expected["letters"][13], "C")
        self.assertEqual(data_rows[0][4], "x y")

        tab_rows = self.csv_rows(tab_file, delimiter="\t", quoting=csv.QUOTE_NONE)
        self.assertEqual(tab_rows, [titles] + data_rows)
        comma_rows = self.csv_rows(comma_file)
        self.assertEqual(comma_rows, data_rows)
        self.assertEqual(comma_rows[0][3], 'say "hi"')
        with open(comma_file, "rb") as f:
            self.assertTrue(f.read().startswith(b'"a","","1,234","say ""hi""",'))

        with open(os.path.join(self.run_.user_folder, "atd_history.txt"), "rb") as f:
            history = f.read().decode("utf-8").split("\r\n")
        self.assertEqual(history, [sheet, ""])

    def test_a_headerless_file_through_an_old_template(self):
        self.copy("old_sheet.atd")
        template = self.copy("old_columns.tem")
        out = os.path.join(self.folder, "old.txt")
        log = self.run_commands(
            "DEFINE: TEMPLATE IMPORT yes\n"
            "DEFINE: TEMPLATE FILE_NAME %s\n"
            "DATASHEET: old_sheet.atd\n"
            "DEFINE: QU2TXT OUTPUT_FILE %s\n"
            "DEFINE: QU2TXT DELIMITER 3\n"
            "DEFINE: QU2TXT EXPORT_TITLES yes\n"
            "DEFINE: QU2TXT EDIT_FILE no\n"
            "EXECUTE: QU2TXT\n"
            "EXIT:\n" % (template, out), out)
        self.assertIn("No header found.", log)
        rows = self.csv_rows(out, delimiter="\t", quoting=csv.QUOTE_NONE)
        self.assertEqual(len(rows), 4)
        # Twelve template columns, then the columns that the sheet lacks.
        self.assertEqual(rows[0][:13], ["Col %d" % i for i in range(1, 13)] + [""])
        self.assertEqual(rows[3][:13], ["r3c%d" % c for c in range(1, 13)] + [""])


if __name__ == "__main__":
    unittest.main()
