"""OV2006 running the fixed-column imports (NEIC_IMPORT, SEGP1_IMP,
DNEST_IMP) and the workbook exchange (XLS_2_GU, GU_2_XLS) from command
files; the sheet is read back through QU2TXT, the workbook written by
openpyxl and ogrinfo, and the workbooks read are made by openpyxl and xlwt
and compared with what openpyxl and xlrd read of them."""
import csv
import json
import os
import re
import shutil
import subprocess
import unittest

from ov_run import ProgramRun, decimal_point


def at_columns(parts):
    line = ""
    for column, text in parts:
        line = line.ljust(column - 1 + len(text))
        line = line[:column - 1] + text + line[column - 1 + len(text):]
    return line


class DatasheetExchange(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.project = os.path.join(self.run_.home, "project")
        os.makedirs(self.project)
        self.point = decimal_point()

    def write(self, name, text):
        path = os.path.join(self.project, name)
        with open(path, "w", newline="") as f:
            f.write(text)
        return path

    def run_commands(self, lines, *expected_files, status=0):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        text = "\n".join(["PROJECT: %s" % self.project] + lines + ["EXIT:", ""])
        rc, out, body = self.run_.run_command_file(os.path.join(self.project, "run.kcl"), text)
        self.assertEqual(rc, status, out)
        for path in expected_files:
            self.assertTrue(os.path.exists(path), "%s was not written; log:\n%s" % (path, body))
        return body

    def export_lines(self, out):
        return ["DEFINE: QU2TXT OUTPUT_FILE %s" % out, "DEFINE: QU2TXT DELIMITER 3",
                "DEFINE: QU2TXT EXPORT_TITLES yes", "DEFINE: QU2TXT REMOVE_COMMAS no",
                "DEFINE: QU2TXT EDIT_FILE no", "EXECUTE: QU2TXT"]

    @staticmethod
    def outside(script, path):
        """What Debian's python3 with openpyxl and xlrd makes of the file:
        the script's value out, through JSON."""
        text = "import json, sys, openpyxl, xlrd\n" + script + "print(json.dumps(out))\n"
        done = subprocess.run(["/usr/bin/python3", "-c", text, path], capture_output=True, text=True, check=True)
        return json.loads(done.stdout)

    @staticmethod
    def rows(path):
        with open(path, newline="", encoding="utf-8") as f:
            return list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))

    def num(self, text):
        return text.replace(".", self.point) if self.point != "." else text

    def test_fixed_column_imports(self):
        neic = self.write("events.txt", "\r\n".join([
            at_columns([(1, "30.0"), (9, "-97.0"), (18, "33"), (24, "4.5"), (32, "2")]),
            at_columns([(1, "31.0"), (9, "-96.0"), (18, "0"), (32, "2.1")]),
        ]) + "\r\n")
        shots = ["H" + " header"] + ["header %d" % k for k in range(2, 21)]
        for line in ("L1", "L2"):
            for p in range(1, 6):
                shots.append(at_columns([(1, "S"), (2, line), (18, str(p)), (27, "3015305N"),
                                         (36, "0971234W"), (46, "%8.1f" % (1000 + 10 * p)), (54, "%8.1f" % 500)]))
        segp1 = self.write("shots.sp1", "\r\n".join(shots) + "\r\n")
        dnest = self.write("dnest.txt", "\r\n".join([
            "Drillnest export", "KEY:", "layout", " 1 10 Easting", "11 20 Northing", "21 22 Symbol", "--", "--",
            "30 45 Formation top", "END-KEY:",
            at_columns([(1, "1000"), (11, "2000"), (21, "3"), (30, "New York")]),
            ": a comment",
            at_columns([(1, "1010"), (11, "2010"), (21, "4"), (30, "Boston")]),
        ]) + "\r\n")
        out_neic, out_seg, out_dnest = (os.path.join(self.project, n) for n in ("neic.tab", "seg.tab", "dnest.tab"))
        columns = {"LAT": (1, 8), "LON": (9, 9), "DEPTH": (18, 6), "MB": (24, 4), "MS": (28, 4), "MAG1": (32, 4),
                   "MAG2": (36, 4)}
        lines = ["DEFINE: NEIC INPUT_FILE %s" % neic, "DEFINE: NEIC MAX_DEPTH 100"]
        for key, (start, length) in columns.items():
            lines += ["DEFINE: NEIC %s_START %d" % (key, start), "DEFINE: NEIC %s_LENGTH %d" % (key, length)]
        lines += ["EXECUTE: NEIC_IMPORT"] + self.export_lines(out_neic)
        lines += ["DEFINE: SEG_P1_IMPORT INPUT_FILE %s" % segp1, "DEFINE: SEG_P1_IMPORT MINIMUM_DISTANCE 15",
                  "DEFINE: SEG_P1_IMPORT STARTING_POINT_SYMBOL 5/0", "DEFINE: SEG_P1_IMPORT ENDPOINT_SYMBOL 6/0",
                  "DEFINE: SEG_P1_IMPORT LABELED_POINTS_SYMBOL 1/0",
                  "DEFINE: SEG_P1_IMPORT UNLABELED_POINTS_SYMBOL 2/0",
                  "EXECUTE: SEGP1_IMP"] + self.export_lines(out_seg)
        lines += ["DEFINE: DRILLNEST_IMPORT FILE_NAME %s" % dnest, "EXECUTE: DNEST_IMP"] + self.export_lines(out_dnest)
        self.run_commands(lines, out_neic, out_seg, out_dnest)

        rows = self.rows(out_neic)
        self.assertEqual(rows[0][:10], ["Longitude", "Latitude", "Color", "Symbol", "Depth", "Magnitude", "Easting",
                                        "Northing", "Elevation", "Size"])
        self.assertEqual(rows[1][4], self.num("-33.0"))
        thousands = "." if self.point == "," else ","
        self.assertEqual(rows[1][8], "-33%s000" % thousands)
        self.assertEqual(rows[1][9], "3%s000" % thousands)
        self.assertEqual(rows[2][9], "5%s000" % thousands)
        self.assertEqual(rows[1][5], self.num("4.5"))
        # 30N 97W in zone 14 on WGS-84 as cs2cs gives it: 692915.11 3320469.29.
        self.assertEqual(rows[1][6].replace(thousands, ""), "692915")
        self.assertEqual(rows[1][7].replace(thousands, ""), "3320469")

        rows = self.rows(out_seg)
        self.assertEqual(rows[0][:8], ["Line#", "Point#", "Symbol", "label", "Longitude", "Latitude", "Easting",
                                       "Northing"])
        body = [r for r in rows[1:] if any(r)]
        self.assertEqual(len(body), 10)
        self.assertEqual([(r[2], r[3]) for r in body[:5]],
                         [("5/0", "L1-1"), ("2/0", ""), ("1/0", "3"), ("2/0", ""), ("6/0", "L1-5")])
        self.assertEqual((body[5][2], body[5][3]), ("5/0", "L2-1"))
        self.assertEqual((body[0][4], body[0][5]), ("-097.1234", "30.15305"))

        rows = self.rows(out_dnest)
        self.assertEqual(rows[0][:4], ["Easting", "Northing", "Symbol", "Formation top"])
        self.assertEqual(rows[1][:4], ["1000", "2000", "3", "NewYork"])
        self.assertEqual(rows[2][:4], ["1010", "2010", "4", "Boston"])

    def test_workbooks(self):
        script = (
            "import openpyxl, xlwt, sys\n"
            "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'one'\n"
            "ws['B2'] = 'Name'; ws['C2'] = 'Depth'; ws['B3'] = 'well A'; ws['C3'] = 12.5\n"
            "wb.create_sheet('two')['A1'] = 'alone'\n"
            "wb.save(sys.argv[1] + '/in.xlsx')\n"
            "x = xlwt.Workbook(); s = x.add_sheet('first'); x.add_sheet('second').write(0, 0, 'x')\n"
            "s.write(0, 0, 'Title A'); s.write(0, 1, 'Title B'); s.write(1, 0, 'r1'); s.write(1, 1, 'v1')\n"
            "x.save(sys.argv[1] + '/in.xls')\n")
        subprocess.run(["/usr/bin/python3", "-c", script, self.project], check=True)
        xlsx, xls = os.path.join(self.project, "in.xlsx"), os.path.join(self.project, "in.xls")
        out_a, out_b = os.path.join(self.project, "a.tab"), os.path.join(self.project, "b.tab")
        written = os.path.join(self.project, "Orvane Data.xlsx")
        lines = ["DEFINE: XLS2DATAGRID INPUT_FILE %s" % xlsx, "DEFINE: XLS2DATAGRID DATASHEET 1",
                 "DEFINE: XLS2DATAGRID INCLUDES_HEADER no", "DEFINE: XLS2DATAGRID PROCESS_HEADER no",
                 "EXECUTE: XLS_2_GU"] + self.export_lines(out_a)
        lines += ["DEFINE: XLS2DATAGRID INPUT_FILE %s" % xls, "DEFINE: XLS2DATAGRID INCLUDES_HEADER yes",
                  "DEFINE: XLS2DATAGRID PROCESS_HEADER yes", "EXECUTE: XLS_2_GU",
                  "DEFINE: DATAGRID2XLS HEADER yes", "EXECUTE: GU_2_XLS"] + self.export_lines(out_b)
        lines += ["DEFINE: XLS2DATAGRID DATASHEET 3", "EXECUTE: XLS_2_GU"]
        # The worksheet that is not there fails its line, and the /HIDE run
        # ends with status 1; the lines before it did not fail.
        log = self.run_commands(lines, out_a, out_b, written, status=1)
        self.assertIn("ERROR: The DataSheet index (3) exceeds the DataSheet count (2).", log)
        self.assertEqual(re.findall(r"EXECUTE: (\S+) in line (\d+) failed\.", log), [("XLS_2_GU", str(len(lines) + 1))])

        # B2:C3 is read from A1: what openpyxl reads of the sheet from A1.
        block = self.outside(
            "wb = openpyxl.load_workbook(sys.argv[1])\n"
            "out = [['' if v is None else str(v) for v in row]"
            " for row in wb.active.iter_rows(min_row=1, min_col=1, values_only=True)]\n", xlsx)
        self.assertEqual(block[0], ["", "", ""])
        rows = self.rows(out_a)
        # QU2TXT leaves out the empty first row.
        self.assertEqual([r[:3] for r in rows[1:]], [[self.num(v) for v in r] for r in block[1:]])

        # The .xls with its header row as the titles, as xlrd reads it.
        first = self.outside(
            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
            "out = [s.row_values(r) for r in range(s.nrows)]\n", xls)
        rows = self.rows(out_b)
        self.assertEqual(rows[0][:2], first[0])
        self.assertEqual(rows[1][:2], first[1])

        # The workbook written: one worksheet "Orvane Data", the titles first.
        names, cells = self.outside(
            "wb = openpyxl.load_workbook(sys.argv[1])\n"
            "out = [wb.sheetnames, [list(r) for r in wb.active.iter_rows(values_only=True)]]\n", written)
        self.assertEqual(names, ["Orvane Data"])
        self.assertEqual(cells[0][:3], ["Title A", "Title B", "3"])
        self.assertEqual(cells[1][:3], ["r1", "v1", None])
        self.assertEqual(cells[2][:3], [None, "Name", "Depth"])
        # A number of a workbook comes into the sheet in the locale's form.
        self.assertEqual(cells[3][:3], [None, "well A", self.num("12.5")])
        self.assertEqual(len(cells), 4)
        if shutil.which("ogrinfo"):
            info = subprocess.run(["ogrinfo", "-ro", "-al", written], capture_output=True, text=True).stdout
            self.assertIn("Orvane Data", info)
            self.assertIn("well A", info)

    def test_xls_is_read_by_the_reader_program_beside_ov2006(self):
        program = os.environ["OV2006"]
        reader = os.path.join(os.path.dirname(program), "ov_xls_reader")
        self.assertTrue(os.access(reader, os.X_OK), reader)

        def needed(path):
            dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
            return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]

        # The main program loads the .xls library neither itself nor through
        # any library it loads; the reader program does.
        self.assertFalse([n for n in needed(program) if "freexl" in n], needed(program))
        loaded = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
        self.assertNotIn("freexl", loaded)
        self.assertTrue([n for n in needed(reader) if "freexl" in n], needed(reader))

        # A damaged workbook: the command says so naming the file, its line
        # (the file's fourth) fails, the run goes on to the next line, and
        # the /HIDE run ends with status 1.
        damaged = self.write("damaged.xls", "\xd0\xcf\x11\xe0 not a workbook")
        out = os.path.join(self.project, "after.tab")
        lines = ["DEFINE: XLS2DATAGRID INPUT_FILE %s" % damaged, "DEFINE: XLS2DATAGRID DATASHEET 1",
                 "EXECUTE: XLS_2_GU"] + self.export_lines(out)
        log = self.run_commands(lines, out, status=1)
        self.assertIn("ERROR: The workbook %s cannot be read as an .xls file." % damaged, log)
        self.assertEqual(re.findall(r"EXECUTE: (\S+) in line (\d+) failed\.", log), [("XLS_2_GU", "4")])


    def test_a_well_file_line_that_cannot_be_read_fails_tobin2gu(self):
        # A header record, then a record of a kind the format does not have:
        # the message names the file and its line, the command's line (the
        # file's third) fails, the line after it runs, and the /HIDE run ends
        # with status 1.
        wells = self.write("wells.wcs", "1 header\r\n9 no such record\r\n")
        out = os.path.join(self.project, "after.tab")
        lines = ["DEFINE: TOBIN2GU INPUT_FILE %s" % wells, "EXECUTE: TOBIN2GU"] + self.export_lines(out)
        log = self.run_commands(lines, out, status=1)
        self.assertIn("ERROR: Unknown record kind '9' in \"%s\" line 2." % wells, log)
        self.assertEqual(re.findall(r"EXECUTE: (\S+) in line (\d+) failed\.", log), [("TOBIN2GU", "3")])


if __name__ == "__main__":
    unittest.main()
