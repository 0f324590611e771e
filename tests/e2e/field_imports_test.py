"""OV2006 importing delimited text and field instrument files into the
datasheet from command files; every cell exported with QU2TXT is checked
against an independent reading of the fixture, and UTM positions against
PROJ's cs2cs."""
import csv
import io
import math
import os
import struct
import subprocess
import unittest

from ov_run import ProgramRun, decimal_point

DP = decimal_point()
GROUP = "." if DP == "," else ","


def num(text):
    return float(text.replace(GROUP, "").replace(DP, "."))


def real(value):
    """A real for a DEFINE: line, in the locale's form."""
    return repr(float(value)).replace(".", DP)


def cs2cs_utm(lon, lat, zone):
    args = ["cs2cs", "-f", "%.4f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=utm", "+zone=%d" % zone,
            "+datum=WGS84"] + (["+south"] if lat < 0 else [])
    out = subprocess.run(args, input="%.10f %.10f\n" % (lon, lat), capture_output=True, text=True, check=True)
    e, n = out.stdout.split()[:2]
    return float(e), float(n)


class FieldImports(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "field")
        os.makedirs(self.folder)

    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return path

    def import_and_export(self, defines, command):
        """Runs the import with its DEFINE: lines and exports the sheet as
        TAB text with titles: the rows, each as columns 1 to 99."""
        out = os.path.join(self.folder, "out.txt")
        lines = ["DEFINE: %s" % d for d in defines] + [
            "EXECUTE: " + command,
            "DEFINE: QU2TXT OUTPUT_FILE " + out,
            "DEFINE: QU2TXT DELIMITER 3",
            "DEFINE: QU2TXT EXPORT_TITLES yes",
            "DEFINE: QU2TXT REMOVE_COMMAS no",
            "DEFINE: QU2TXT EDIT_FILE no",
            "EXECUTE: QU2TXT",
            "EXIT:",
        ]
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        rc, text, body = self.run_.run_command_file(os.path.join(self.folder, "run.kcl"), "\n".join(lines) + "\n")
        self.assertEqual(rc, 0, text)
        self.assertTrue(os.path.exists(out), body)
        with open(out, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
        return rows, body

    def test_delimited_text_comma_quotes_and_decimation(self):
        lines = ["Name,X,Y"] + ["p%d,%d,\"New York\"" % (i, i * 10) for i in range(1, 11)]
        lines[2] = "p2,20,New York"
        lines[3] = "p3,,\"say \"\"hi\"\"\""
        path = self.write("in.csv", "\r\n".join(lines) + "\r\n")
        rows, _ = self.import_and_export(
            ["ASCII2ATD INPUT_FILE " + path, "ASCII2ATD INPUT_FORMAT 1", "ASCII2ATD DELIMITER ,",
             "ASCII2ATD INCLUDES_HEADER yes", "ASCII2ATD PROCESS_HEADER yes", "ASCII2ATD DECIMATION_INTERVAL 3"],
            "ASCII2ATD")
        self.assertEqual(rows[0][:4], ["Name", "X", "Y", ""])
        # Data lines 1, 4, 7 and 10 into rows 1 to 4, read by python's csv;
        # an empty field is kept as one blank.
        data = list(csv.reader(io.StringIO("\n".join(lines[1:]))))
        expected = [data[i] for i in (0, 3, 6, 9)]
        self.assertEqual(len(rows), 5)
        for got, want in zip(rows[1:], expected):
            self.assertEqual(got[:3], [c if c else " " for c in want])
            self.assertEqual(got[3], "")

    def test_delimited_text_unquoted_blank_splits_the_field(self):
        path = self.write("in.txt", "1,New York,3\n1,\"New York\",3\n")
        rows, _ = self.import_and_export(
            ["ASCII2ATD INPUT_FILE " + path, "ASCII2ATD INPUT_FORMAT 1", "ASCII2ATD INCLUDES_HEADER no",
             "ASCII2ATD PROCESS_HEADER no", "ASCII2ATD DECIMATION_INTERVAL 1"], "ASCII2ATD")
        self.assertEqual(rows[1][:5], ["1", "New", "York", "3", ""])
        self.assertEqual(rows[2][:4], ["1", "New York", "3", ""])

    def test_laser_rangefinder_records(self):
        records = [(10.0, 90.0, 90.0), (12.5, 45.0, 80.0), (7.25, 300.0, 95.5)]
        text = "".join("$LA1KA,%s,F,%s,X,Y,%s,extra\n" % r for r in records) + "$LA1KA,3\n"
        path = self.write("survey.txt", text)
        x0, y0, z0 = 1000, 2000, 100
        defines = ["LA_IMPORT SOURCE_FILE " + path, "LA_IMPORT X_INSTRUMENT %d" % x0,
                   "LA_IMPORT Y_INSTRUMENT %d" % y0, "LA_IMPORT Z_INSTRUMENT %d" % z0, "LA_IMPORT X_COLUMN 1",
                   "LA_IMPORT Y_COLUMN 2", "LA_IMPORT Z_COLUMN 3", "LA_IMPORT ID_COLUMN 4", "LA_IMPORT SAVE_IDS yes",
                   "LA_IMPORT STARTING_ID 100", "LA_IMPORT SAVE_SYMBOL no", "LA_IMPORT STARTING_ROW 1",
                   "LA_IMPORT DECIMALS 3", "LA_IMPORT SHOW_ERRORS no", "LA_IMPORT LA_FORMAT no"]
        rows, _ = self.import_and_export(defines, "LASER_IMP")
        for i, (d, az, inc) in enumerate(records):
            e = math.radians(90 - inc)
            h = d * math.cos(e)
            want = (x0 + h * math.sin(math.radians(az)), y0 + h * math.cos(math.radians(az)), z0 + d * math.sin(e))
            got = rows[1 + i]
            for k in range(3):
                self.assertAlmostEqual(num(got[k]), want[k], delta=0.0006)
            self.assertEqual(got[3], str(100 + i))
        self.assertEqual(len(rows), 4)

    def test_delorme_log_against_struct_and_cs2cs(self):
        points = [(40.5, -105.25, 1600.25, 10.5, 43200), (40.6, -104.9, 1601.0, 20.0, 43260)]
        data = b"".join(b"\x00" * 8 + struct.pack("<dddd", *p[:4]) + b"\x00" * 8 + struct.pack("<I", p[4]) +
                        b"\x00" * 4 for p in points)
        path = self.write("track.gpl", data)
        defines = ["DELORME_GPL INPUT_FILE " + path, "DELORME_GPL INCLUDE_TIME yes",
                   "DELORME_GPL TIME_FORMAT yyyy-MM-dd hh:mm:ss", "DELORME_GPL GMT_OFFSET -7",
                   "DELORME_GPL INCLUDE_LON_LAT yes", "DELORME_GPL INCLUDE_UTM yes", "DELORME_GPL X_OFFSET 0",
                   "DELORME_GPL Y_OFFSET 0", "DELORME_GPL INCLUDE_ELEVATION yes", "DELORME_GPL INCLUDE_HEADING yes",
                   "GENERAL UTM_DATUM 23", "GENERAL UTM_AUTOZONE yes", "GENERAL UTM_ZONE 1", "GENERAL UTM_METRIC yes"]
        rows, _ = self.import_and_export(defines, "DELORME")
        self.assertEqual(rows[0][:7], ["Time", "Longitude", "Latitude", "Easting", "Northing", "Elevation", "Heading"])
        self.assertEqual(rows[1][0], "1970-01-01 05:00:00")
        self.assertEqual(rows[2][0], "1970-01-01 05:01:00")
        for row, (lat, lon, elev, heading, _) in zip(rows[1:], points):
            self.assertAlmostEqual(num(row[1]), lon, delta=5e-7)
            self.assertAlmostEqual(num(row[2]), lat, delta=5e-7)
            e, n = cs2cs_utm(lon, lat, 13)  # the zone of the first point
            self.assertAlmostEqual(num(row[3]), e, delta=0.051)
            self.assertAlmostEqual(num(row[4]), n, delta=0.051)
            self.assertAlmostEqual(num(row[5]), elev, delta=0.051)
            self.assertAlmostEqual(num(row[6]), heading, delta=0.051)

    def test_garmin_waypoints_in_the_southern_hemisphere(self):
        text = ("Header\tName\tDescription\tType\tPosition\tAltitude\tDepth\n"
                "Waypoint\tW1\tCamp\t\tS33.5 W70.6\t812 m\tx\n"
                "Waypoint\tW2\tRidge\t\tS33.25 W70.75\t1000 m\tx\n")
        path = self.write("garmin.txt", text)
        rows, _ = self.import_and_export(
            ["GARMIN_TXT INPUT_FILE " + path, "GARMIN_TXT IMPORT_WAYPOINTS yes", "GENERAL UTM_DATUM 23",
             "GENERAL UTM_AUTOZONE yes", "GENERAL UTM_ZONE 1", "GENERAL UTM_METRIC yes"], "GARMIN_TXT")
        self.assertEqual(rows[0][:7], ["ID", "Description", "Easting", "Northing", "Elevation", "Longitude",
                                       "Latitude"])
        for row, (ident, desc, lat, lon, alt) in zip(rows[1:], [("W1", "Camp", -33.5, -70.6, 812),
                                                                  ("W2", "Ridge", -33.25, -70.75, 1000)]):
            self.assertEqual(row[:2], [ident, desc])
            e, n = cs2cs_utm(lon, lat, 19)
            self.assertAlmostEqual(num(row[2]), e, delta=0.051)  # half the last digit + 1 mm
            self.assertAlmostEqual(num(row[3]), n, delta=0.006)
            self.assertEqual(num(row[4]), alt)
            self.assertAlmostEqual(num(row[5]), lon, delta=5e-7)
            self.assertAlmostEqual(num(row[6]), lat, delta=5e-7)

    def test_garmin_track_points_and_their_times(self):
        text = ("Trackpoint\tN40.5 W71.9\t6/1/2006 3:45:07 PM\t120.4 m\t10 m\t\n"
                "Trackpoint\tN40.5\t6/1/2006 3:45:08 PM\t1 m\tx\n"
                "Trackpoint\tN40.6 W72.1\t6/1/2006 12:10:00 AM\t5 m\tx\n"
                "Trackpoint\tN40.7 W72.2\t6/1/2006 12:10:00 PM\t5 m\tx\n")
        path = self.write("track.txt", text)
        rows, _ = self.import_and_export(
            ["GARMIN_TXT INPUT_FILE " + path, "GARMIN_TXT IMPORT_WAYPOINTS no", "GENERAL UTM_DATUM 23",
             "GENERAL UTM_AUTOZONE yes", "GENERAL UTM_ZONE 1", "GENERAL UTM_METRIC no"], "GARMIN_TXT")
        self.assertEqual(rows[0][:6], ["Time", "Easting", "Northing", "Elevation", "Longitude", "Latitude"])
        self.assertEqual([r[0] for r in rows[1:]], ["15:45:7", "0:10:0", "12:10:0"])
        feet = 3.2808333333333333
        for row, (lat, lon, alt) in zip(rows[1:], [(40.5, -71.9, 120.4), (40.6, -72.1, 5), (40.7, -72.2, 5)]):
            e, n = cs2cs_utm(lon, lat, 19)  # zone 19 of the first point, in US survey feet
            # Half the last written digit, plus 1 mm.
            self.assertAlmostEqual(num(row[1]), e * feet, delta=0.05 + 0.001 * feet)
            self.assertAlmostEqual(num(row[2]), n * feet, delta=0.005 + 0.001 * feet)
            self.assertEqual(num(row[3]), round(alt * feet))

    def test_geonics_dump_columns(self):
        lines = ["header %d" % i for i in range(3)]
        values = [("12.345678", "13:45:07.25"), ("-0.5", "13:45:08.00")]
        for magnitude, time in values:
            lines.append(" " * 18 + magnitude.ljust(11) + time)
        path = self.write("dump.txt", "\n".join(lines) + "\n")
        rows, _ = self.import_and_export(["GEONICS_EM38 INPUT_FILE " + path], "GEONICS_EM38")
        self.assertEqual(rows[0][:2], ["Time", "Magnitude"])
        self.assertEqual([r[:2] for r in rows[1:]],
                         [[l[29:40].strip(), l[18:28].strip()] for l in lines[3:]])

    def test_magnetometer_dumps(self):
        gsm = "GSM-19 v7\n100N  250E\n120000  55123.4  55120.1\n\n120010  55124.0\n200N 250E\n120020 55125 55126\n"
        path = self.write("gsm.txt", gsm)
        rows, _ = self.import_and_export(
            ["GSM_IMPORT INPUT_FILE " + path, "GSM_IMPORT INCLUDE_IDS yes", "GSM_IMPORT ID_COLUMN 4",
             "GSM_IMPORT INCLUDE_TIME yes", "GSM_IMPORT TIME_COLUMN 1", "GSM_IMPORT INCLUDE_MAG1 yes",
             "GSM_IMPORT MAG1_COLUMN 2", "GSM_IMPORT INCLUDE_MAG2 yes", "GSM_IMPORT MAG2_COLUMN 3"], "GSM19_IMP")
        self.assertEqual([r[:4] for r in rows[1:]], [["120000", "55123.4", "55120.1", "100N 250E "],
                                                     ["120010", "55124.0", "55120.1", "100N 250E "],
                                                     ["120020", "55125", "55126", "200N 250E "]])
        os.remove(os.path.join(self.folder, "out.txt"))
        scintrex = "Scintrex\n10:00:01 55000.1 0.02 1.5\n   \n10:00:02  55000.3 0.01 1.6\n"
        path = self.write("sc.txt", scintrex)
        rows, _ = self.import_and_export(["SCINTREX_IMPORT INPUT_FILE " + path], "SCINTREX")
        self.assertEqual(rows[0][:4], ["Time", "Total", "Noise", "Gradient"])
        self.assertEqual([r[:4] for r in rows[1:]], [l.split() for l in scintrex.splitlines()[1:] if l.strip()])

    def test_em38_line_survey(self):
        lines = self.write("lines.txt", "1 0 0 0 100\n2 500 500 530 540\n")
        readings = {1: [1.5, 2.5, 3.5, 4.5, 5.5], 2: [10.0, 20.0, 30.0]}
        data = "EM38 survey\n" + "".join(
            "L %d\n" % line + "".join("R %d %s\n" % (line, v) for v in values) for line, values in readings.items())
        path = self.write("em38.dat", data)
        rows, _ = self.import_and_export(["EM38 LINE_FILE " + lines, "EM38 GEONICS_FILE " + path], "EM38")
        self.assertEqual(rows[0][:4], ["Line", "X", "Y", "Z"])
        ends = {1: (0, 0, 0, 100), 2: (500, 500, 530, 540)}
        expected = []
        for line, values in readings.items():
            x1, y1, x2, y2 = ends[line]
            for k, v in enumerate(values):
                t = k / (len(values) - 1)
                expected.append((line, x1 + t * (x2 - x1), y1 + t * (y2 - y1), v))
        self.assertEqual(len(rows) - 1, len(expected))
        for row, (line, x, y, v) in zip(rows[1:], expected):
            self.assertEqual(row[0], str(line))
            self.assertAlmostEqual(num(row[1]), x, delta=0.0051)
            self.assertAlmostEqual(num(row[2]), y, delta=0.0051)
            self.assertAlmostEqual(num(row[3]), v, delta=5e-7)

    def test_an_em38_survey_whose_data_file_is_missing_fails_its_line(self):
        lines = self.write("lines.txt", "1 0 0 0 100\n")
        missing = os.path.join(self.folder, "no_such_em38.dat")
        kcl = ["DEFINE: EM38 LINE_FILE " + lines, "DEFINE: EM38 GEONICS_FILE " + missing, "EXECUTE: EM38", "EXIT:"]
        rc, text, body = self.run_.run_command_file(os.path.join(self.folder, "missing.kcl"), "\n".join(kcl) + "\n")
        self.assertEqual(rc, 1, text)
        self.assertIn(missing, body)
        self.assertIn("<<KCL>>EXECUTE: EM38 in line 3 failed.", body)

    def test_hypack_layback_and_spikes(self):
        def line(kind, fields):
            text = list(kind.ljust(40))
            for column, value in fields:
                text[column - 1:column - 1 + len(value)] = value
            return "".join(text).rstrip() + "\n"
        raw = (line("POS 1 36000.00", [(17, "1000"), (28, "2000")]) + line("EC1 1 36000.10", [(17, "10")]) +
               line("POS 1 36001.00", [(17, "1000"), (28, "2010")]) + line("EC1 1 36001.10", [(17, "20")]) +
               line("POS 1 36002.00", [(17, "1000"), (28, "2020")]) + line("EC1 1 36002.10", [(17, "10")]) +
               line("POS 1 36003.00", [(17, "1000"), (28, "2030")]) + line("EC1 1 36003.10", [(17, "11")]) +
               line("POS 1 36004.00", [(17, "1000"), (28, "2040")]) + line("EC1 1 36004.10", [(17, "12")]))
        path = self.write("survey.raw", raw)
        rows, body = self.import_and_export(
            ["HYPACK MULTIFILE no", "HYPACK INPUT_FILE " + path, "HYPACK FILE_TABLE none.txt",
             "HYPACK REMOVE_DUPLICATES no", "HYPACK LAYBACK 5", "HYPACK REMOVE_ANOMALIES yes",
             "HYPACK THRESHOLD 5"], "HYPACK")
        self.assertEqual(rows[0][:3], ["X", "Y", "Z"])
        # Records 2 to 4 are examined; depth 20 between 10 and 10 is a spike.
        ys = [2010 + 5, 2020 + 5, 2030 + 5]
        zs = [20, 10, 11]
        kept = [(1000, y, z) for y, z, prev, nxt in zip(ys, zs, [10, 20, 10], [10, 11, 12])
                if abs(abs(prev - z) - abs(prev - nxt)) < 5]
        self.assertEqual(len(rows) - 1, len(kept))
        for row, want in zip(rows[1:], kept):
            self.assertEqual([num(c) for c in row[:3]], list(want))
        self.assertIn("1 single-point anomalies removed.", body)

    def test_modpath_pathlines(self):
        text = "@ [ MODPATH Version 5 ]\n1234 10.5 20.25 0.1 -3.5 0.0 1 2 3 4\n7 11 21 0.2 -4 50 1 2 3 4\n"
        path = self.write("pathline.txt", text)
        rows, _ = self.import_and_export(
            ["MODPATH_IMPORT INPUT_FILE " + path, "MODPATH_IMPORT X_OFFSET 100", "MODPATH_IMPORT Y_OFFSET 200",
             "MODPATH_IMPORT Z_OFFSET 10", "MODPATH_IMPORT XY_DECIMALS 2", "MODPATH_IMPORT Z_DECIMALS 1",
             "MODPATH_IMPORT TIME_DECIMALS 0", "MODPATH_IMPORT MAX_TIME 100", "MODPATH_IMPORT SPHERE_SIZE 2"],
            "MODPATH_IMP")
        self.assertEqual(rows[0][:7], ["Path", "X", "Y", "Z", "Time", "Color", "Size"])
        self.assertEqual(rows[1][0], "1" + GROUP + "234")
        self.assertEqual([num(c) for c in rows[1][1:5]], [110.5, 220.25, 6.5, 0])
        self.assertEqual(rows[1][5], str(255))  # time 0: red, the end of the spectrum
        self.assertEqual(num(rows[2][4]), 50)
        self.assertEqual(num(rows[2][6]), 2)


if __name__ == "__main__":
    unittest.main()
