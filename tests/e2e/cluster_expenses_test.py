"""OV2006 running CLUSTER, EXPENSES and the borehole track statistics
from a command file (/HIDE): the cluster file of three samples worked out
by hand, the expense report against a golden text, and IDATA_STATS and
PDATA_STATS over a project filled by SQL checked against numpy.

Runs under /usr/bin/python3, the interpreter that python3-numpy serves."""
import math
import os
import unittest

import numpy

from ov_run import ProgramRun, decimal_point


class ClusterExpensesTracks(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Work")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_sheet(self, name, rows):
        with open(self.path(name), "w", newline="") as f:
            f.write("".join("\t".join(row) + "\r\n" for row in rows))
        return self.path(name)

    def run_commands(self, lines):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        rc, out, log_text = self.run_.run_command_file(self.path("run.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log_text

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read().decode("utf-8")

    def test_cluster_and_expenses(self):
        cluster = self.write_sheet("cluster.atd", [["A", "0"], ["", "1000"], ["B", "1"], ["C", "3"]])
        expenses = self.write_sheet("expenses.atd", [
            ["1", "12" + self.point + "5", "ov-travel", "y"],
            ["2", "100", "OV-TRAVEL", "N"],
            ["3", "1" + self.grouping + "234" + self.point + "5", "RR-Repairs", "Y"],
            ["4", "7", "OV-TRAVEL", "Yes"],
            ["5", "50", "Other", "Y"],
        ])
        empty = self.write_sheet("empty.atd", [["", "5", "OV-X", "Y"]])
        self.run_commands([
            "DATASHEET: " + cluster,
            "DEFINE: CLUSTER ID_COLUMN 1", "DEFINE: CLUSTER START_COLUMN 2", "DEFINE: CLUSTER END_COLUMN 2",
            "DEFINE: CLUSTER OUTPUT_FILE " + self.path("cluster.txt"),
            "EXECUTE: CLUSTER",
            "DATASHEET: " + expenses, "EXECUTE: EXPENSES",
        ])
        p = self.point
        self.assertEqual(self.read("cluster.txt"),
                         "A\tB\t0{0}0\r\nB\tC\t0{0}5\r\nA\tC\t1{0}0\r\nnodes\r\n"
                         "A\tB\tB\tC\t0{0}25\r\nA\tB\tA\tC\t0{0}5\r\nB\tC\tA\tC\t0{0}75\r\n".format(p))
        heading = ("{0}\r\n{1}\r\n" + " " * 40 + "Non\r\n" + " " * 29 + "Reimbur  Reimbur\r\n" + " " * 8 +
                   "Category      Total  -sable   -sable\r\n   " + "-" * 16 + " -------- -------- --------\r\n")
        rule = " " * 20 + "-------- -------- --------\r\n"
        want = (heading.format("Quenmark Expenses", "-" * 17) +
                "   OV-TRAVEL" + " " * 8 + "  119.50    12.50   107.00\r\n" + rule +
                "            Totals:   119.50    12.50   107.00\r\n\r\n" +
                heading.format("Real-Estate Expenses", "-" * 20) +
                "   RR-REPAIRS" + " " * 7 + " 1234.50  1234.50     0.00\r\n" + rule +
                "            Totals:  1234.50  1234.50     0.00\r\n\r\n")
        self.assertEqual(self.read("report.txt"), want)

        self.run_commands(["DATASHEET: " + empty, "EXECUTE: EXPENSES"])
        totals = rule + "            Totals:     0.00     0.00     0.00\r\n\r\n"
        self.assertEqual(self.read("report.txt"),
                         heading.format("Quenmark Expenses", "-" * 17) + totals +
                         heading.format("Real-Estate Expenses", "-" * 20) + totals)

    def report_values(self):
        values = {}
        for line in self.read("Untitled.txt").splitlines():
            if " ..." in line and line.startswith("   "):
                label, value = line.strip().split(" ..", 1)
                values[label.strip()] = float(value.strip(" .").replace(self.grouping, "").replace(self.point, "."))
        return values

    def test_track_statistics_over_enabled_boreholes(self):
        rng = numpy.random.default_rng(125)
        # Three boreholes, the last disabled; every borehole holds interval
        # and point values of type 1, some null, some zero.
        sql = ["INSERT INTO Location (BhId, Name, Easting, Northing, Enabled) VALUES "
               "(1, 'B-2', 10, 10, 1), (2, 'B-1', 20, 20, 1), (3, 'B-3', 30, 30, 0);",
               "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Gold');",
               "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Ph');"]
        kept = {"i": [], "p": []}
        rows_i, rows_p = [], []
        for bh in (1, 2, 3):
            for k in range(12):
                v = round(float(rng.normal(5, 2)), 4)
                text = "NULL" if k % 5 == 0 else ("0" if k % 7 == 0 else repr(v))
                rows_i.append("(%d, 1, %d, %d, %s)" % (bh, k, k + 1, text))
                if bh != 3 and text != "NULL":
                    kept["i"].append(0.0 if text == "0" else v)
                w = round(float(rng.uniform(4, 9)), 3)
                text = "NULL" if k % 4 == 1 else repr(w)
                rows_p.append("(%d, 1, %d, %s)" % (bh, 30 - k, text))
                if bh != 3 and text != "NULL":
                    kept["p"].append(w)
        sql.append("INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES " +
                   ", ".join(rows_i) + ";")
        sql.append("INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES " + ", ".join(rows_p) + ";")
        settings = ["DEFINE: UNIVARIATE MIN_FILTER F", "DEFINE: UNIVARIATE MAX_FILTER F"]
        for command, key in (("IDATA_STATS", "i"), ("PDATA_STATS", "p")):
            lines = ["SQL:"] + sql + ["SQL-END"] if key == "i" else []
            log = self.run_commands(lines + settings + [
                "DEFINE: %s TRACK 1" % command, "DEFINE: %s PRIMARY_TITLE %s" % (command, command),
                "DEFINE: %s SECONDARY_TITLE " % command, "EXECUTE: " + command])
            text = self.read("Untitled.txt")
            self.assertTrue(text.startswith(command + "\n"), text[:80])
            values = self.report_values()
            data = numpy.array(kept[key])
            self.assertEqual(values["Population"], len(data), command)
            for label, want in (("Mean", data.mean()), ("Minimum Value", data.min()),
                                ("Maximum Value", data.max()), ("Sum", data.sum()),
                                ("Standard Deviation", math.sqrt(numpy.var(data, ddof=1))),
                                ("Median", numpy.median(data))):
                self.assertLessEqual(abs(values[label] - want), max(1e-12 * abs(want), 5.01e-7),
                                     "%s %s" % (command, label))
            os.remove(self.path("Untitled.txt"))


if __name__ == "__main__":
    unittest.main()
