"""OV2006 running every datasheet conversion from a command file (/HIDE)
on one sheet and exporting it with QU2TXT: the hand-worked cases, the
UTM projections against PROJ's cs2cs, ROTATE_PLANES against
scipy.spatial.transform.Rotation, BETA_PAIRS and the BETA_INTERSECTIONS
file against numpy's cross product; and the DXF vertex commands on a
drawing written by ezdxf, checked against the vertices ogrinfo lists.

Runs under /usr/bin/python3, the interpreter that numpy, scipy and
ezdxf serve."""
import math
import os
import re
import subprocess
import unittest

import ezdxf
import numpy
from scipy.spatial.transform import Rotation

from ov_run import ProgramRun, decimal_point

ROWS = 3
# Longitudes and latitudes inside UTM zone 13, the first row's zone.
LON_LAT = [(-105.5, 40.2), (-104.1, 39.7), (-106.9, 41.0)]
PLANES = [(30, 40, 200, 65), (310, 15, 95, 50), (10, 20, 10, 20)]
ROTATION = {"AXIS_BEARING": 40, "AXIS_PLUNGE": 30, "ROTATION_AMOUNT": 70}


def cs2cs(args, points):
    text = "".join("%r %r\n" % p for p in points)
    out = subprocess.run(["cs2cs", "-f", "%.10f"] + args.split(), input=text, capture_output=True, text=True,
                         check=True).stdout
    return [tuple(float(v) for v in line.split()[:2]) for line in out.splitlines()]


def beta_line(p1, p2):
    """The common line of two planes (strike by the right-hand rule, dip)
    as the cross product of their poles; (trend, plunge) pointing down."""
    def pole(strike, dip):
        trend, plunge = math.radians(strike + 90 + 180), math.radians(90 - dip)
        return numpy.array([math.cos(plunge) * math.sin(trend), math.cos(plunge) * math.cos(trend),
                            -math.sin(plunge)])
    v = numpy.cross(pole(*p1), pole(*p2))
    if numpy.linalg.norm(v) < 1e-9:
        return None
    if v[2] > 0:
        v = -v
    v = v / numpy.linalg.norm(v)
    return math.degrees(math.atan2(v[0], v[1])) % 360, math.degrees(math.asin(-v[2]))


def angle_difference(a, b):
    return abs((a - b + 180) % 360 - 180)


class SheetRun(unittest.TestCase):
    def setUp(self):
        self.run_ = ProgramRun(os.environ["OV2006"])
        self.addCleanup(self.run_.cleanup)
        self.folder = os.path.join(self.run_.home, "Work")
        os.makedirs(self.folder)
        self.point = decimal_point()
        self.grouping = "." if self.point == "," else ","

    def path(self, name):
        return os.path.join(self.folder, name)

    def number(self, text):
        return float(text.replace(self.grouping, "").replace(self.point, "."))

    def run_commands(self, lines):
        log = os.path.join(self.run_.user_folder, "OV2006_Log.txt")
        if os.path.exists(log):
            os.remove(log)
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        rc, out, log_text = self.run_.run_command_file(self.path("run.kcl"), text, timeout=90)
        self.assertEqual(rc, 0, out)
        return log_text

    def export(self, name):
        return ["DEFINE: QU2TXT OUTPUT_FILE " + self.path(name), "DEFINE: QU2TXT DELIMITER 3",
                "DEFINE: QU2TXT EXPORT_TITLES no", "DEFINE: QU2TXT REMOVE_COMMAS no",
                "DEFINE: QU2TXT EDIT_FILE no", "EXECUTE: QU2TXT"]

    def read_rows(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return [line.rstrip("\r\n").split("\t") for line in f]

    @staticmethod
    def commands(section, command, keys):
        return ["DEFINE: %s %s %s" % (section, k, v) for k, v in keys.items()] + ["EXECUTE: " + command]


class Conversions(SheetRun):
    def test_every_conversion_on_one_sheet(self):
        p = self.point
        # Columns as the commands below use them; 9 and 10 stay empty for
        # XYZ_TO_POLAR's distances less and plus 3.
        sheet = {
            1: ["225", "30", "x"], 3: ["-12", "45", ""], 4: ["30", "15", ""], 5: ["0", "27", ""],
            7: ["300", "N10E", ""], 11: ["10", "0", "3"], 12: ["0", "10", "4"],
            15: ["JUN/1998", "Jan-98", ""], 17: ["31/12/1999", "1/3/2000", ""],
            19: [str(lon).replace(".", p) for lon, _ in LON_LAT], 20: [str(lat).replace(".", p) for _, lat in LON_LAT],
            25: [str(q[0]) for q in PLANES], 26: [str(q[1]) for q in PLANES], 27: [str(q[2]) for q in PLANES],
            28: [str(q[3]) for q in PLANES], 35: ["-12" + p + "5", "45" + p + "2575", ""], 39: ["S45W", "N60W", ""],
            41: ["0", "90", ""], 42: ["10", "10", ""], 47: ["0", "3", "3"], 48: ["0", "4", "4"], 49: ["0", "0", "-12"],
            57: ["100", "-250", ""], 58: ["-50", "30", ""], 64: ["end"] * ROWS,
        }
        with open(self.path("sheet.atd"), "w", newline="") as f:
            for r in range(ROWS):
                f.write("\t".join(sheet.get(c, [""] * ROWS)[r] for c in range(1, 65)) + "\r\n")
        beta_file = self.path("beta.txt")
        lines = ["DATASHEET: " + self.path("sheet.atd"),
                 "DEFINE: GENERAL UTM_DATUM 23", "DEFINE: GENERAL UTM_AUTOZONE T", "DEFINE: GENERAL UTM_ZONE 20",
                 "DEFINE: GENERAL UTM_METRIC T", "DEFINE: GENERAL NORTHERN_HEMISPHERE T"]
        lines += self.commands("AZIMUTH_TO_QUADRANT", "AZIMUTH_TO_QUADRANT",
                               {"AZIMUTH_COLUMN": 1, "QUADRANT_COLUMN": 2, "DECIMALS": 0})
        lines += self.commands("DMS_TO_DECIMAL", "DMS_TO_DECIMAL",
                               {"DEG_COLUMN": 3, "MIN_COLUMN": 4, "SEC_COLUMN": 5, "OUTPUT_COLUMN": 6, "DECIMALS": 4})
        lines += self.commands("STRIKE_TO_DIP_DIRECTION", "STRIKE_TO_DIP_DIRECTION",
                               {"STRIKE_COLUMN": 7, "DIP_DIRECTION_COLUMN": 8})
        lines += self.commands("ROTATE_XY", "ROTATE_XY", {"X_INPUT": 11, "Y_INPUT": 12, "X_OUTPUT": 13, "Y_OUTPUT": 14,
                                                          "X_ORIGIN": 0, "Y_ORIGIN": 0, "ANGLE": 90, "DECIMALS": 3})
        lines += self.commands("STARDATE", "STARDATE", {"INPUT_COLUMN": 15, "OUTPUT_COLUMN": 16, "INPUT_FORMAT": 1,
                                                        "PREVIOUS_CENTURY": "T", "DECIMALS": 4})
        lines += self.commands("STARDATE", "STARDATE", {"INPUT_COLUMN": 17, "OUTPUT_COLUMN": 18, "INPUT_FORMAT": 2})
        lines += self.commands("LONLAT2UTM", "LON_LAT_TO_UTM", {"LON_COLUMN": 19, "LAT_COLUMN": 20, "X_COLUMN": 21,
                                                                "Y_COLUMN": 22, "DECIMALS": 4})
        # The zone of row 1 served above; the way back reads the zone set.
        lines += ["DEFINE: GENERAL UTM_ZONE 13"]
        lines += self.commands("UTM2LONLAT", "UTM_TO_LON_LAT", {"X_COLUMN": 21, "Y_COLUMN": 22, "LON_COLUMN": 23,
                                                                "LAT_COLUMN": 24, "DECIMALS": 9})
        lines += self.commands("BETA_PAIRS", "BETA_PAIRS", {"RIGHT_HAND_RULE": "T", "DIR_1_COLUMN": 25,
                                                            "DIP_1_COLUMN": 26, "DIR_2_COLUMN": 27, "DIP_2_COLUMN": 28,
                                                            "BEARING_COLUMN": 29, "PLUNGE_COLUMN": 30})
        lines += self.commands("ROTATE_PLANES", "ROTATE_PLANES", dict(
            {"INPUT_DIRECTION_COLUMN": 25, "INPUT_DIP_COLUMN": 26, "OUTPUT_DIRECTION_COLUMN": 31,
             "OUTPUT_DIP_COLUMN": 32, "RIGHT_HANDED_INPUT": "T", "RIGHT_HANDED_OUTPUT": "T"}, **ROTATION))
        lines += self.commands("BETA_INTERSECTIONS", "BETA_INTERSECTIONS", {
            "DIR_COLUMN": 25, "DIP_COLUMN": 26, "RIGHT_HAND_RULE": "T", "OUTPUT_FILE": beta_file, "VIEW_OUTPUT": "F"})
        lines += self.commands("DECIMAL_TO_DMS", "DECIMAL_TO_DMS", {"INPUT_COLUMN": 35, "DEG_COLUMN": 36,
                                                                    "MIN_COLUMN": 37, "SEC_COLUMN": 38, "DECIMALS": 1})
        lines += self.commands("QUADRANT_TO_AZIMUTH", "QUADRANT_TO_AZIMUTH",
                               {"QUADRANT_COLUMN": 39, "AZIMUTH_COLUMN": 40, "DECIMALS": 1})
        lines += self.commands("POLAR_TO_XY", "POLAR_TO_XY", {
            "BEARING_COLUMN": 41, "DISTANCE_COLUMN": 42, "EASTING_COLUMN": 43, "NORTHING_COLUMN": 44,
            "COLUMN_BASED_ORIGIN": "F", "X_ORIGIN": 100, "Y_ORIGIN": 200, "ORIGIN_X_COLUMN": 1, "ORIGIN_Y_COLUMN": 1,
            "DECIMALS": 2})
        lines += self.commands("XY_2_POLAR", "XY_TO_POLAR", {"X_COLUMN": 11, "Y_COLUMN": 12, "BEARING_COLUMN": 45,
                                                             "DISTANCE_COLUMN": 46, "X_ORIGIN": 0, "Y_ORIGIN": 0,
                                                             "DECIMALS": 2})
        lines += self.commands("XYZ_TO_POLAR", "XYZ_TO_POLAR", {
            "X_COLUMN": 47, "Y_COLUMN": 48, "Z_COLUMN": 49, "DISTANCE_COLUMN": 50, "BEARING_COLUMN": 51,
            "INCLINATION_COLUMN": 52, "DISTANCE_DECIMALS": 1, "BEARING_DECIMALS": 2, "INCLINATION_DECIMALS": 1})
        lines += self.commands("SHIFT_XY", "SHIFT_XY", {"X_INPUT": 11, "Y_INPUT": 12, "X_OUTPUT": 53, "Y_OUTPUT": 54,
                                                        "X_OFFSET": 5, "Y_OFFSET": -5, "DECIMALS": 2})
        lines += self.commands("RESCALE_XY", "RESCALE_XY", {"X_INPUT": 11, "Y_INPUT": 12, "X_OUTPUT": 55,
                                                            "Y_OUTPUT": 56, "X_SCALER": 2, "Y_SCALER": 3, "DECIMALS": 2})
        lines += ["DEFINE: OFFSET_2_UTM DECIMALS 4"]
        lines += self.commands("OFFSET_to_UTM", "LON_LAT_OFFSET_TO_UTM", {
            "LONGITUDE_COLUMN": 19, "LATITUDE_COLUMN": 20, "EW_OFFSET_COLUMN": 57, "NS_OFFSET_COLUMN": 58,
            "EASTING_COLUMN": 59, "NORTHING_COLUMN": 60, "OUTPUT_UNITS": 2})
        log = self.run_commands(lines + self.export("out.txt"))
        self.assertNotIn("not available in this build", log)
        rows = self.read_rows("out.txt")
        cell = lambda c, r: rows[r][c - 1] if c - 1 < len(rows[r]) else ""
        num = lambda c, r: self.number(cell(c, r))

        # The hand-worked cases.
        self.assertEqual([cell(2, r) for r in range(3)], ["S45W", "N30E", ""])
        self.assertEqual(cell(6, 0), "-12" + p + "5")
        self.assertAlmostEqual(num(6, 1), 45.2575, places=4)
        self.assertEqual([cell(8, r) for r in range(2)], ["30" + p + "0", "100" + p + "0"])
        self.assertEqual((cell(13, 0), cell(14, 0)), ("0" + p + "0", "-10" + p + "0"))
        self.assertAlmostEqual(num(16, 0), 1998.4578, places=4)
        self.assertAlmostEqual(num(16, 1), 1998 + 0 / 12 + 15 / 365, places=4)
        self.assertAlmostEqual(num(18, 0), 1999.999, places=6)
        self.assertAlmostEqual(num(18, 1), 2000 + 2 / 12 + 1 / 365, places=4)
        self.assertEqual([cell(c, 0) for c in (36, 37, 38)], ["-12", "30", "0" + p + "0"])
        self.assertEqual([cell(c, 1) for c in (36, 37, 38)], ["45", "15", "27" + p + "0"])
        self.assertEqual([cell(40, r) for r in range(2)], ["225" + p + "0", "300" + p + "0"])
        self.assertEqual([(num(43, r), num(44, r)) for r in range(2)], [(100, 210), (110, 200)])
        self.assertEqual([(num(45, r), num(46, r)) for r in range(3)], [(90, 10), (0, 10), (36.87, 5)])
        self.assertEqual([num(50, r) for r in range(3)], [0, 5, 17])
        self.assertEqual([num(52, r) for r in range(3)], [-90, 0, -90])
        self.assertEqual([(num(9, r), num(10, r)) for r in range(3)], [(-3, 3), (2, 8), (14, 20)])
        self.assertEqual([(num(53, r), num(54, r)) for r in range(3)], [(15, -5), (5, 5), (8, -1)])
        self.assertEqual([(num(55, r), num(56, r)) for r in range(3)], [(20, 0), (0, 30), (6, 12)])

        # UTM both ways against PROJ, to 1 mm and the degrees of 1 mm.
        utm = cs2cs("+proj=longlat +datum=WGS84 +to +proj=utm +zone=13 +datum=WGS84", LON_LAT)
        for r, (e, n) in enumerate(utm):
            self.assertAlmostEqual(num(21, r), e, delta=0.001)
            self.assertAlmostEqual(num(22, r), n, delta=0.001)
        back = cs2cs("+proj=utm +zone=13 +datum=WGS84 +to +proj=longlat +datum=WGS84",
                     [(num(21, r), num(22, r)) for r in range(ROWS)])
        for r, (lon, lat) in enumerate(back):
            self.assertAlmostEqual(num(23, r), lon, delta=1e-8)
            self.assertAlmostEqual(num(24, r), lat, delta=1e-8)
        # The origin plus the offsets in metres.
        for r in range(2):
            self.assertAlmostEqual(num(59, r), utm[r][0] + float(sheet[57][r]), delta=0.002)
            self.assertAlmostEqual(num(60, r), utm[r][1] + float(sheet[58][r]), delta=0.002)

        # Beta lines against numpy's cross product of the poles; the
        # identical planes of row 3 give empty cells.
        for r, q in enumerate(PLANES):
            want = beta_line(q[:2], q[2:])
            if want is None:
                self.assertEqual((cell(29, r), cell(30, r)), ("", ""))
                continue
            self.assertLess(angle_difference(num(29, r), want[0]), 0.01)
            self.assertAlmostEqual(num(30, r), want[1], delta=0.01)
        pairs = []
        for i in range(ROWS):
            for j in range(i + 1, ROWS):
                line = beta_line(PLANES[i][:2], PLANES[j][:2])
                if line:
                    pairs.append(line)
        with open(beta_file) as f:
            written = [tuple(float(v) for v in line.split("\t")) for line in f.read().splitlines()]
        self.assertEqual(len(written), len(pairs))
        for (t, pl), (wt, wp) in zip(written, pairs):
            self.assertLess(angle_difference(t, wt), 0.01)
            self.assertAlmostEqual(pl, wp, delta=0.01)

        # Planes turned by scipy: the pole, in east-north-up, about the axis
        # (pointing down its plunge) by the amount, clockwise seen down it.
        def down(trend, plunge):
            t, pl = math.radians(trend), math.radians(plunge)
            return numpy.array([math.cos(pl) * math.sin(t), math.cos(pl) * math.cos(t), -math.sin(pl)])
        axis = down(ROTATION["AXIS_BEARING"], ROTATION["AXIS_PLUNGE"])
        turn = Rotation.from_rotvec(math.radians(ROTATION["ROTATION_AMOUNT"]) * axis)
        for r, (strike, dip, _, _) in enumerate(PLANES):
            v = turn.apply(down(strike + 270, 90 - dip))
            if v[2] > 0:
                v = -v
            trend = math.degrees(math.atan2(v[0], v[1])) % 360
            plunge = math.degrees(math.asin(-v[2]))
            self.assertLess(angle_difference(num(31, r), trend + 90), 0.01, r)
            self.assertAlmostEqual(num(32, r), 90 - plunge, delta=0.01)


def ogr_vertices(path):
    out = subprocess.run(["ogrinfo", "-al", "-q", path], capture_output=True, text=True, check=True).stdout
    points = []
    for geometry in re.findall(r"(?:LINESTRING|POINT) Z \(([^)]*)\)", out):
        for vertex in geometry.split(","):
            points.append(tuple(float(v) for v in vertex.split()))
    return points


def decimated(points, interval):
    """Repeated points (x and y as the last written one) dropped, then
    every interval-th of the rest, the first always."""
    out, counter, last = [], interval - 1, None
    for x, y, z in points:
        if last == (x, y):
            continue
        counter += 1
        if counter >= interval:
            out.append((x, y, z))
            last = (x, y)
            counter = 0
    return out


class FailedConversions(SheetRun):
    def test_a_conversion_that_fails_fails_its_line_and_the_run_goes_on(self):
        # Row 2 of the date column is no date; the drawing is not there.
        with open(self.path("sheet.atd"), "w", newline="") as f:
            f.write("JUN/1998\t225\r\nsoon\t30\r\nJan-98\t\r\n")
        drawing = self.path("no such drawing.dxf")
        lines = ["DATASHEET: " + self.path("sheet.atd")]
        lines += self.commands("STARDATE", "STARDATE", {"INPUT_COLUMN": 1, "OUTPUT_COLUMN": 3, "INPUT_FORMAT": 1,
                                                        "PREVIOUS_CENTURY": "F", "DECIMALS": 2})
        lines += self.commands("DXF2XYZ", "DXF_2_XYZB", {"INPUT_FILE": drawing, "X_COLUMN": 4, "Y_COLUMN": 5,
                                                         "Z_COLUMN": 6, "STARTING_ROW": 1,
                                                         "DECIMATION_INTERVAL": 1})
        lines += self.commands("AZIMUTH_TO_QUADRANT", "AZIMUTH_TO_QUADRANT",
                               {"AZIMUTH_COLUMN": 2, "QUADRANT_COLUMN": 7, "DECIMALS": 0})
        lines += self.export("out.txt")
        text = "\n".join(["PROJECT: " + self.folder, "DEFINE: GENERAL 2D_DISPLAY F"] + lines + ["EXIT:", ""])
        with open(self.path("run.kcl"), "w", newline="") as f:
            f.write(text.replace("\n", "\r\n"))
        self.run_.start(self.path("run.kcl"), "/HIDE")
        rc, out = self.run_.wait_for_exit(90)
        self.assertEqual(rc, 1, out)
        with open(os.path.join(self.run_.user_folder, "OV2006_Log.txt"), encoding="utf-8", errors="replace") as f:
            log = f.read()
        first = 3  # the file's line of lines[0]

        def failed(command):
            return "EXECUTE: %s in line %d failed." % (command, first + lines.index("EXECUTE: " + command))

        self.assertIn("Row 2: 'soon' is not a valid date.", log)
        self.assertIn(failed("STARDATE"), log)
        self.assertIn(drawing, log)
        self.assertIn(failed("DXF_2_XYZB"), log)
        self.assertNotIn(failed("AZIMUTH_TO_QUADRANT"), log)
        # The rows before the bad date stay converted, and the line after
        # the failures ran.
        rows = self.read_rows("out.txt")
        self.assertAlmostEqual(self.number(rows[0][2]), 1998.46)
        self.assertEqual(rows[1][2], "")
        self.assertEqual([r[6] for r in rows[:2]], ["S45W", "N30E"])


class DxfVertices(SheetRun):
    def test_vertices_of_an_ezdxf_drawing_and_a_geo_point(self):
        doc = ezdxf.new("R2000")
        msp = doc.modelspace()
        msp.add_line((0, 0, 0), (10, 5, 1))
        msp.add_polyline3d([(1, 2, 3), (4, 5, 6), (4, 5, 7), (7.25, 8, 9), (1, 1, 1)])
        msp.add_lwpolyline([(0, 0), (2, 0), (2, 3.5), (-1, 3.5)], dxfattribs={"elevation": 5})
        msp.add_line((20, 21, 22), (23, 24, 25))
        dxf = self.path("drawing.dxf")
        doc.saveas(dxf)
        geo = self.path("geo.dxf")
        with open(geo, "w") as f:
            f.write("GEO_POINT\nX\n1.5\nY\n-2.25\nZ\n300\nGEO_POINT\nX\n1.5\nY\n-2.25\nZ\n301\n")
        vertices = ogr_vertices(dxf)
        self.assertEqual(len(vertices), 13)

        lines = []
        for interval in (1, 2):
            txt = self.path("vertices%d.txt" % interval)
            lines += ["DEFINE: DXF2XYZ_ASCII INPUT_FILE " + dxf, "DEFINE: DXF2XYZ_ASCII ASCII_FILE " + txt,
                      "DEFINE: DXF2XYZ_ASCII DECIMATION_INTERVAL %d" % interval,
                      "DEFINE: DXF2XYZ_ASCII DELIMITER 44", "EXECUTE: DXF_2_XYZA"]
        lines += ["DEFINE: DXF2XYZ INPUT_FILE " + dxf, "DEFINE: DXF2XYZ X_COLUMN 2", "DEFINE: DXF2XYZ Y_COLUMN 3",
                  "DEFINE: DXF2XYZ Z_COLUMN 4", "DEFINE: DXF2XYZ STARTING_ROW 1",
                  "DEFINE: DXF2XYZ DECIMATION_INTERVAL 2", "EXECUTE: DXF_2_XYZB",
                  "DEFINE: DXF2XYZ INPUT_FILE " + geo, "DEFINE: DXF2XYZ X_COLUMN 6", "DEFINE: DXF2XYZ Y_COLUMN 7",
                  "DEFINE: DXF2XYZ Z_COLUMN 8", "DEFINE: DXF2XYZ DECIMATION_INTERVAL 1", "EXECUTE: DXF_2_XYZB"]
        self.run_commands(lines + self.export("grid.txt"))
        for interval in (1, 2):
            with open(self.path("vertices%d.txt" % interval)) as f:
                got = [tuple(float(v) for v in line.split(",")) for line in f.read().splitlines()]
            self.assertEqual(got, decimated(vertices, interval), interval)
        rows = self.read_rows("grid.txt")
        want = decimated(vertices, 2)
        got = [tuple(self.number(rows[r][c]) for c in (1, 2, 3)) for r in range(len(want))]
        self.assertEqual(got, want)
        self.assertTrue(all(not any(row[1:4]) for row in rows[len(want):]))
        self.assertEqual(rows[0][5:8], ["1" + self.point + "5", "-2" + self.point + "25", "300" + self.point + "0"])
        self.assertEqual(rows[1][5:8], ["", "", ""])


if __name__ == "__main__":
    unittest.main()
